#include "window/desktop_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "window/tests/form_fixture.h"

namespace kalmora {
namespace {

using Arguments = std::vector<std::string>;

TEST(ExecArguments, ReadsTheDesktopEntryRules) {
  const std::string path = "/home/ja/my \"notes\"/poznamky.ini";
  const std::string url = FileUrl(path);
  struct Case {
    const char* exec;
    std::optional<Arguments> command;
  } cases[] = {
      {"gedit %U", Arguments{"gedit", url}},
      {"vim %f", Arguments{"vim", path}},
      {"mousepad", Arguments{"mousepad", path}},
      {"\"/opt/my editor/edit\" --new-window %F", Arguments{"/opt/my editor/edit", "--new-window", path}},
      {"ed \"a \\\"b\\\" \\$c \\`d\\` \\\\e\" %f", Arguments{"ed", "a \"b\" $c `d` \\e", path}},
      {"ed --file=%f", Arguments{"ed", "--file=" + path}},
      {"ed %i %c --x %% %f", Arguments{"ed", "--x", "%", path}},
      {"ed %k %f", Arguments{"ed", "/usr/share/applications/ed.desktop", path}},
      {"  ed   %f  ", Arguments{"ed", path}},
      {"ed \"\" %f", Arguments{"ed", "", path}},
      {"ed \"unterminated %f", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExecArguments(c.exec, path, "/usr/share/applications/ed.desktop"), c.command)
        << c.exec;
}

TEST(FileUrl, SpellsEveryByteThatCouldBeReadIntoIt) {
  EXPECT_EQ(FileUrl("/a b/\xB9\xE1rka\\n%\"$(x)\n/p.ini"),
            "file:///a%20b/%B9%E1rka%5Cn%25%22%24%28x%29%0A/p.ini");
}

// The desktop's editor, as a user registers one with xdg-mime for plain
// text: a script that writes the bytes of its argument to a log.
class EditorTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    if (std::system("command -v xdg-mime >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
    std::string home = desktop_.Root();
    std::filesystem::create_directories(home + "/data/applications");
    std::filesystem::create_directories(home + "/config");
    desktop_.Write("editor.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + home + "/log.tmp\"\n"
                                "mv \"" + home + "/log.tmp\" \"" + home + "/log\"\n");
    std::filesystem::permissions(desktop_.Path("editor.sh"), std::filesystem::perms::owner_all);
    desktop_.Write("data/applications/kalmora-test-editor.desktop",
                   "[Desktop Entry]\nType=Application\nName=Log\nMimeType=text/plain;\n"
                   "Exec=" + desktop_.Path("editor.sh") + " %f\n");
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP",
                             "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ASSERT_EQ(std::system("xdg-mime default kalmora-test-editor.desktop text/plain"), 0);
    SetEditorLauncher(nullptr);  // the real one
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
    std::filesystem::current_path(folder);
    auto form = Open();
    form->Edit1->trigger();
    EXPECT_EQ(Logged(), folder + "/poznamky.ini") << name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("pwned")));
  EXPECT_FALSE(std::filesystem::exists(desktop_.Path("pwned")));
}

}  // namespace
}  // namespace kalmora
