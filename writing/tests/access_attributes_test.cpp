#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "testing/settings_file.h"
#include "testing/test_folder.h"
#include "writing/birthday_setting.h"
#include "writing/note_adding.h"

namespace kalmora {
namespace {

using testing::InChild;
using testing::TTestFolder;

// What a command prints, or "failed" where it did not end well.
std::string Output(const std::string& command) {
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "failed";
  std::string out;
  char buffer[512];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
  return ::pclose(pipe) == 0 ? out : "failed: " + out;
}

bool Succeeds(const std::string& command) { return !Output(command).starts_with("failed"); }

// The ACL as getfacl prints it, without the header of name, owner and group.
std::string AclOf(const std::string& path) {
  return Output("getfacl --omit-header --numeric --absolute-names '" + path + "'");
}

std::string UserAttributesOf(const std::string& path) {
  return Output("getfattr --dump --absolute-names --match='^user\\.' '" + path + "'");
}

bool KeepsAclsAndUserAttributes(const std::string& folder) {
  return Succeeds("setfacl -m u:65534:r '" + folder + "'") &&
         ::setxattr(folder.c_str(), "user.probe", "1", 1, 0) == 0 &&
         Succeeds("setfacl -b '" + folder + "'") &&
         ::removexattr(folder.c_str(), "user.probe") == 0;
}

// Each writer rewrites its file whole; what says who may use the file is
// the old file's, exactly as getfacl and getfattr print it, whatever the
// folder gives new files by its default entries.
TEST(Rewrite, GivesTheNewFileTheAclAndUserAttributesOfTheOld) {
  struct TWriter {
    const char* file;
    std::string bytes;
    std::function<void(const std::string&)> write;
  } writers[] = {
      {"poznamky.ini", "1\n1\nA\n-1\n",
       [](const std::string& path) {
         AddNote(path, {.day = TDay{2}, .month = TMonth{2}, .text = "B"});
       }},
      {"setup.ini", testing::TSettingsFile{}.Text(),
       [](const std::string& path) {
         SetBirthday(path, {1980, 12, 24});
       }},
  };
  // The file's ACL is set whole, as getfacl prints it (an entry a line),
  // after it took the folder's default entries when it was made.
  struct TCase {
    const char* name;
    const char* folderDefaults;  // setfacl -d -m, or none
    const char* acl;             // setfacl --set
    bool userAttributes;
  } cases[] = {
      {"a named user and a mask wider than the group", nullptr,
       "user::rw-,user:65534:rw-,group::r--,mask::rw-,other::r--", true},
      {"no ACL in a folder whose default gives a named user more", "u:65534:rwx,m::rwx",
       "user::rw-,group::r--,other::r--", false},
      {"an ACL of its own in a folder whose default gives another", "u:65534:rwx",
       "user::rw-,user:1:r--,group::---,mask::r--,other::r--", true},
  };
  TTestFolder probe;
  if (!KeepsAclsAndUserAttributes(probe.Root()))
    GTEST_SKIP() << "the temporary folder keeps no ACL or user attributes";
  for (const TWriter& writer : writers) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(writer.file) + ": " + c.name);
      TTestFolder folder;
      if (c.folderDefaults) {
        ASSERT_TRUE(Succeeds("setfacl -d -m " + std::string(c.folderDefaults) + " '" +
                             folder.Root() + "'"));
      }
      std::string path = folder.Write(writer.file, writer.bytes);
      ASSERT_TRUE(Succeeds("setfacl --set " + std::string(c.acl) + " '" + path + "'"));
      if (c.userAttributes) {
        ASSERT_TRUE(Succeeds("setfattr -n user.origin -v telefon '" + path + "'"));
        ASSERT_TRUE(Succeeds("setfattr -n user.binary -v 0x00ff0a '" + path + "'"));
      }
      std::string acl = c.acl;
      std::replace(acl.begin(), acl.end(), ',', '\n');
      acl += "\n\n";
      std::string attributes = UserAttributesOf(path);
      ASSERT_EQ(AclOf(path), acl);

      writer.write(path);
      EXPECT_NE(folder.Read(writer.file), writer.bytes);
      EXPECT_EQ(AclOf(path), acl);
      EXPECT_EQ(UserAttributesOf(path), attributes);
      EXPECT_EQ(attributes.empty(), !c.userAttributes) << attributes;
      EXPECT_EQ(folder.Listing(), writer.file);
    }
  }
}

// Setting an attribute fails from now on, as where the file system has no
// room left for it.
bool NoRoomForAttributes() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsetxattr, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSPC),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{.len = std::size(filter), .filter = filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool AsItIs() { return true; }

// Where the new file would split the file's names or have other rights,
// nothing is written: the bytes, the attributes and the folder stay.
TEST(Rewrite, RefusesAHardLinkedFileAndRightsItCannotGive) {
  struct TCase {
    const char* name;
    const char* file;
    bool (*prepare)();
    std::function<void(const std::string&)> write;
    const char* message;
  } cases[] = {
      {"a notes file of two names", "poznamky.ini", AsItIs,
       [](const std::string& path) {
         AddNote(path, {.day = TDay{2}, .month = TMonth{2}, .text = "B"});
       },
       "Poznámku nelze přidat: soubor poznámek má více pevných odkazů a nový soubor by je od "
       "sebe oddělil; nechte mu jedno jméno, nebo místo dalších použijte symbolické odkazy"},
      {"a settings file of two names", "setup.ini", AsItIs,
       [](const std::string& path) {
         SetBirthday(path, {1980, 12, 24});
       },
       "Narozeniny nelze uložit: soubor nastavení má více pevných odkazů a nový soubor by je od "
       "sebe oddělil; nechte mu jedno jméno, nebo místo dalších použijte symbolické odkazy"},
      {"attributes with no room for them", "poznamky.ini", NoRoomForAttributes,
       [](const std::string& path) {
         AddNote(path, {.day = TDay{2}, .month = TMonth{2}, .text = "B"});
       },
       "Poznámku nelze přidat: soubor poznámek má přístupová práva (ACL) nebo rozšířené "
       "atributy, které nelze přenést do nového souboru"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTestFolder folder, elsewhere;
    const std::string bytes =
        std::string(c.file) == "setup.ini" ? testing::TSettingsFile{}.Text() : "1\n1\nA\n-1\n";
    std::string path = folder.Write(c.file, bytes);
    if (c.prepare == AsItIs) {
      std::filesystem::create_hard_link(path, elsewhere.Path(c.file));
    } else if (::setxattr(path.c_str(), "user.origin", "telefon", 7, 0) != 0) {
      GTEST_SKIP() << "the temporary folder keeps no user attributes";
    }
    std::string attributes = UserAttributesOf(path);
    EXPECT_EQ(InChild(c.prepare, [&] { c.write(path); }), c.message);
    EXPECT_EQ(folder.Read(c.file), bytes);
    EXPECT_EQ(UserAttributesOf(path), attributes);
    EXPECT_EQ(folder.Listing(), c.file);
  }
}

}  // namespace
}  // namespace kalmora
