#include "window/desktop_editor.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "window/tests/form_fixture.h"

namespace kalmora {
namespace {

// The desktop's editor, as a user registers one with xdg-mime for plain
// text: a script that writes the bytes of its argument to a log. The
// system's folders of applications and their defaults are private ones,
// empty but for the MIME database, so that no editor the machine has
// installed can stand in.
class EditorTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    if (std::system("command -v xdg-mime >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
    std::string home = desktop_.Root();
    std::filesystem::create_directories(home + "/data/applications");
    std::filesystem::create_directories(home + "/config");
    std::filesystem::create_directories(home + "/system/data");
    std::filesystem::create_directories(home + "/system/config");
    std::filesystem::create_directory_symlink("/usr/share/mime", home + "/system/data/mime");
    desktop_.Write("editor.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + home +
                                    "/log.tmp\"\n"
                                    "mv \"" +
                                    home + "/log.tmp\" \"" + home + "/log\"\n");
    std::filesystem::permissions(desktop_.Path("editor.sh"), std::filesystem::perms::owner_all);
    desktop_.Write("data/applications/kalmora-test-editor.desktop",
                   "[Desktop Entry]\nType=Application\nName=Log\nMimeType=text/plain;\n"
                   "Exec=" +
                       desktop_.Path("editor.sh") + " %f\n");
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP",
                             "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "DBUS_SESSION_BUS_ADDRESS", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (home + "/system/data").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (home + "/system/config").c_str(), 1);
    ASSERT_EQ(std::system("xdg-mime default kalmora-test-editor.desktop text/plain"), 0);
    environment_.launcher = nullptr;  // the real one
  }

  void TearDown() override {
    for (const auto& [name, value] : saved_)
      value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    FormFixture::TearDown();
  }

  // What the editor got, once it has run.
  std::optional<std::string> Logged() {
    for (int wait = 0; wait < 100; ++wait) {
      if (std::filesystem::exists(desktop_.Path("log"))) {
        std::string logged = desktop_.Read("log");
        std::filesystem::remove(desktop_.Path("log"));
        return logged;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  testing::TTestFolder desktop_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(EditorTest, GetsTheExactBytesOfThePathInAnyFolder) {
  ShipFiles();
  const char* names[] = {
      "\xB9\xE1rka \xE8\xED\xF8\xEDk",  // Latin-2, not UTF-8
      "back\\slash \\n \\c \\\\",
      "new\nline",
      "\"double\" 'single' `back`",
      "$(touch pwned) ${HOME} $HOME",
      "-leading dash",
      "  blanks  around  ",
      "per%cent %f %U",
  };
  for (const char* name : names) {
    std::string folder = folder_.Path(name);
    std::filesystem::create_directory(folder);
    auto form = OpenIn(folder);
    form->Edit1->trigger();
    EXPECT_EQ(Logged(), folder + "/poznamky.ini") << name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("pwned")));
  EXPECT_FALSE(std::filesystem::exists(desktop_.Path("pwned")));
}

// A desktop entry's ID with several dashes may name a file in subfolders:
// a-b-c-d-e-f.desktop as applications/a/b/c/d/e/f.desktop.
TEST_F(EditorTest, FindsAnEntryWhoseIdStandsForSubfolders) {
  ShipFiles();
  std::filesystem::create_directories(desktop_.Path("data/applications/a/b/c/d/e"));
  desktop_.Write("data/applications/a/b/c/d/e/f.desktop",
                 "[Desktop Entry]\nType=Application\nName=Log\nMimeType=text/plain;\n"
                 "Exec=" +
                     desktop_.Path("editor.sh") + " %f\n");
  ASSERT_EQ(std::system("xdg-mime default a-b-c-d-e-f.desktop text/plain"), 0);
  auto form = Open();
  form->Edit1->trigger();
  EXPECT_EQ(Logged(), folder_.Path("poznamky.ini"));
}

// An editor that cannot be started, as an entry whose program is gone, and
// no other for plain text: the window says so in its box, in Czech, with the
// file and how to choose an editor, once the helper has ended; Edit itself
// returns at once.
TEST_F(EditorTest, SaysSoWhenNoEditorCanBeStarted) {
  ShipFiles();
  desktop_.Write("data/applications/kalmora-test-broken.desktop",
                 "[Desktop Entry]\nType=Application\nName=Broken\nMimeType=text/plain;\n"
                 "Exec=/nonexistent/kalmora-test-editor %f\n");
  ASSERT_EQ(std::system("xdg-mime default kalmora-test-broken.desktop text/plain"), 0);
  auto form = Open();
  auto start = std::chrono::steady_clock::now();
  form->Edit1->trigger();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));  // a bound
  for (int wait = 0; wait < 200 && errors_.isEmpty(); ++wait) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(
      errors_[0].startsWith("Poznámky nelze otevřít v editoru: plocha nemá pro prostý "
                            "text žádný editor"))
      << errors_[0].toStdString();
  EXPECT_TRUE(errors_[0].contains("xdg-mime default NÁZEV.desktop text/plain"));
  EXPECT_EQ(files_, QStringList{QString::fromStdString(folder_.Path("poznamky.ini"))});
}

// A session bus that takes the connection and never answers would hold
// GIO for minutes: "Edit" returns at once all the same.
TEST_F(EditorTest, ReturnsAtOnceWhenTheSessionBusNeverAnswers) {
  ShipFiles();
  std::string socketPath = desktop_.Path("bus");
  int bus = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(bus, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(bus, 16), 0);  // connections are taken, never accepted
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socketPath).c_str(), 1);
  auto form = Open();
  auto start = std::chrono::steady_clock::now();
  form->Edit1->trigger();
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(1));  // a bound, not a measurement
  std::printf("Edit with a session bus that never answers: %.1f ms\n",
              std::chrono::duration<double, std::milli>(took).count());
  ::close(bus);
}

}  // namespace
}  // namespace kalmora
