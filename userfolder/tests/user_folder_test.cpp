/*
 * Checks hashing against fixed digests, and the working folder's path against a table of HOME and
 * XDG_DATA_HOME pairs. The path depends on the process environment, so the test rewrites both
 * variables for each case and SavedVariable puts them back. The expected home is parsed straight
 * from /etc/passwd, independently of the lookup under test.
 */
#include "userfolder/user_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace kalmora {
namespace {

// The test vectors of FIPS 180-2.
TEST(Sha256Hex, GivesThePublishedDigests) {
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: with the padding byte and the 8-byte length that makes 65, so a second 64-byte block
  // is needed.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// The sixth field of the user's line in /etc/passwd, read as a person would.
std::string HomeFieldInPasswd(uid_t uid) {
  std::ifstream passwd("/etc/passwd");
  for (std::string line; std::getline(passwd, line);) {
    std::istringstream fields(line);
    std::string field[7];
    // An empty field still takes its place: "root:x:0:0::/root:/bin/sh" gives field[2] "0" and
    // field[5] "/root".
    for (std::string& each : field) std::getline(fields, each, ':');
    if (field[2] == std::to_string(uid)) return field[5];
  }
  return {};
}

class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    // Copied, since a later setenv may invalidate getenv's pointer.
    if (const char* value = std::getenv(name)) value_ = value;
  }
  ~SavedVariable() {
    // A variable that was set but empty comes back empty, not unset.
    if (value_)
      ::setenv(name_, value_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> value_;
};

// HOME counts where it is an absolute path; unset, empty or relative, the
// home folder is the one /etc/passwd gives, as for XDG_DATA_HOME.
TEST(UserFolderPath, ComesFromAnAbsoluteHomeOrElseFromPasswd) {
  SavedVariable home("HOME"), dataHome("XDG_DATA_HOME");
  const std::string inPasswd = HomeFieldInPasswd(::getuid());
  // Stops here for a user without a local entry; the destructors still restore both variables.
  ASSERT_FALSE(inPasswd.empty());
  struct {
    const char* home;
    const char* dataHome;
    std::string folder;
  } cases[] = {
      {"/somewhere/else", nullptr, "/somewhere/else/.local/share/kalmora"},
      {nullptr, nullptr, inPasswd + "/.local/share/kalmora"},
      {"", nullptr, inPasswd + "/.local/share/kalmora"},
      {"relhome", nullptr, inPasswd + "/.local/share/kalmora"},
      {"./home", "data", inPasswd + "/.local/share/kalmora"},
      {"relhome", "/data", "/data/kalmora"},
  };
  for (const auto& c : cases) {
    // Both are set or unset each round, so nothing carries over from the previous case.
    for (auto [name, value] : {std::pair{"HOME", c.home}, std::pair{"XDG_DATA_HOME", c.dataHome}})
      value ? ::setenv(name, value, 1) : ::unsetenv(name);
    EXPECT_EQ(UserFolderPath(), c.folder) << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace kalmora
