// Writes the Windows-1250 table that Kalmora reads and writes its legacy
// files by (cp1250_table.cpp), from the system's iconv:
//   make_cp1250_table OUTPUT
// Each byte from 0x80 up as its code point, 0 for a byte the code page
// leaves undefined. The command is linked statically, where iconv would
// load its converters from the system's glibc of whatever version is
// installed; a table made when the program is built cannot mismatch.
#include <iconv.h>

#include <cstdint>
#include <cstdio>

namespace {

// The code point of one byte, or 0 where iconv knows none.
std::uint32_t CodePointOf(iconv_t cd, unsigned char byte) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* from = in;
  char* to = reinterpret_cast<char*>(out);
  std::size_t inLeft = 1, outLeft = sizeof out;
  if (iconv(cd, &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) || outLeft != 0)
    return 0;
  return std::uint32_t{out[0]} << 24 | std::uint32_t{out[1]} << 16 | std::uint32_t{out[2]} << 8 |
         out[3];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  iconv_t cd = iconv_open("UTF-32BE", "CP1250");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open CP1250");
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fputs(
      "// Written by make_cp1250_table from iconv when the program is built.\n"
      "#include \"files/cp1250_table.h\"\n\n"
      "namespace kalmora {\n\n"
      "const char32_t kCp1250High[128] = {\n",
      out);
  for (int byte = 0x80; byte <= 0xFF; ++byte)
    std::fprintf(out, "    0x%04X,%s",
                 static_cast<unsigned>(CodePointOf(cd, static_cast<unsigned char>(byte))),
                 byte % 8 == 7 ? "\n" : "");
  std::fputs("};\n\n}  // namespace kalmora\n", out);
  iconv_close(cd);
  return std::fclose(out) == 0 ? 0 : 1;
}
