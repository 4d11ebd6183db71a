/*
 * Gives tests a temporary folder that lives as long as its object, and runs code in a forked
 * process whose outcome comes back as text. Files are written and read in binary, so their bytes
 * stay exact. What a child changes about itself, such as its user in DropRoot, leaves the calling
 * process as it was.
 */
#include "testing/test_folder.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace kalmora::testing {

TTestFolder::TTestFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kalmora-XXXXXX").string();
  // mkdtemp fills in the X's in place and makes the folder for its owner alone; the wider mode
  // lets a process under another user enter.
  path_ = ::mkdtemp(pattern.data());
  ::chmod(path_.c_str(), 0755);
}

TTestFolder::~TTestFolder() {
  std::error_code ignored;
  // Removing entries needs write permission on the folder, which a test may have taken away.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TTestFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(Path(name), std::ios::binary) << bytes;
  return Path(name);
}

std::string TTestFolder::Read(const std::string& name) const { return ReadFile(Path(name)); }

void TTestFolder::ShipFiles(const std::string& notes) const {
  Write("svatky.ini", ReadFile(kData + "/svatky.ini"));
  // Notes must end with a newline, or -1 joins their last line.
  Write("poznamky.ini", notes + "-1\n");
}

std::string TTestFolder::Listing() const {
  std::vector<std::string> sorted;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    sorted.push_back(entry.path().filename().string());
  // Directory iteration has no set order.
  std::sort(sorted.begin(), sorted.end());
  std::string names;
  for (const auto& name : sorted) names += (names.empty() ? "" : " ") + name;
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string InChild(const std::function<bool()>& prepare, const std::function<void()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    std::string result = "ok";
    if (!prepare()) {
      result = "skipped";
    } else {
      try {
        body();
      } catch (const std::exception& error) {
        result = error.what();
      }
    }
    ssize_t ignored = ::write(pipeFds[1], result.data(), result.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string result;
  char buffer[256];
  ssize_t got;
  // Reading to the end before waitpid keeps a child with a long result from blocking on a full
  // pipe.
  while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
    result.append(buffer, static_cast<std::size_t>(got));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return result;
}

bool DropRoot() {
  if (::geteuid() != 0) return true;
  // The group goes first: without root's user id it could no longer be changed.
  return ::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0;
}

}  // namespace kalmora::testing
