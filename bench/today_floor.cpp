// The floor for `kalmora --today`: a bare C++ program that reads the three
// files of the working folder and prints one line.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main() {
  std::string bytes;
  for (const char* name : {"setup.ini", "svatky.ini", "poznamky.ini"}) {
    std::ifstream in(name, std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::printf("%zu bytes\n", bytes.size());
}
