#pragma once

#include <functional>
#include <string>

namespace kalmora::testing {

// The shipped data's folder: svatky.ini, poznamky.ini.
inline const std::string kData = KALMORA_DATA_DIR;

// A fresh folder under the system's temporary folder, removed afterwards.
class TTestFolder {
 public:
  TTestFolder();
  ~TTestFolder();
  TTestFolder(const TTestFolder&) = delete;
  TTestFolder& operator=(const TTestFolder&) = delete;

  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Root() const { return path_; }

  // Writes the bytes to `name`; gives its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

  // The shipped name days, and a notes file of the notes' lines and -1.
  void ShipFiles(const std::string& notes = "") const;

  // The names in the folder, sorted, separated by blanks.
  std::string Listing() const;

 private:
  std::string path_;
};

// The bytes of a file.
std::string ReadFile(const std::string& path);

// Runs `body` in a child process and returns what it reported: "ok", or the
// message of the error it raised. `prepare` changes the child first (drops
// privileges, sets limits); a `prepare` that returns false gives "skipped".
std::string InChild(const std::function<bool()>& prepare, const std::function<void()>& body);

// As root, becomes the unprivileged user "nobody"; as anyone else, stays.
bool DropRoot();

}  // namespace kalmora::testing
