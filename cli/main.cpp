// The kalmora command: the list of days as text for terminals, status bars
// and calendar programs (--today, --find, --list, --ics), --help and
// --version, all without a window and without Qt; anything else
// starts the window program, which lies beside it or in the libexec folder.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/note_command.h"
#include "cli/text_outputs.h"
#include "files/working_folder.h"
#include "locale/locale_table.h"

namespace {

constexpr const char* kUsage =
    "Použití: kalmora [-start]\n"
    "        kalmora --today | --find TEXT | --list [N] [--tsv] | --ics [N]\n"
    "        kalmora --add D.M. TEXT\n"
    "\n"
    "Kalmora ukazuje seznam dnů - několik minulých, dnešek a zhruba rok dopředu -\n"
    "se jmeninami každého dne a s vašimi poznámkami.\n"
    "\n"
    "  -start          po nastavené době se okno samo zavře, pokud se neblíží žádná\n"
    "                  poznámka (pro spouštění po přihlášení)\n"
    "  --today         dnešní jmeniny a na druhém řádku dnešní poznámky, jsou-li\n"
    "                  (pro stavový panel nebo výzvu shellu)\n"
    "  --find TEXT     dny, jejichž jmeniny obsahují TEXT, bez ohledu na velikost\n"
    "                  písmen a diakritiku (sarka najde Šárka), jeden na řádek\n"
    "  --list [N]      prvních N řádků seznamu (bez N celý seznam): značka\n"
    "                  (> dnes, * víkend), datum, jmeniny, poznámky\n"
    "  --list [N] --tsv  totéž, pole oddělená tabulátory, datum jako RRRR-MM-DD\n"
    "  --ics [N]       tytéž dny jako kalendář iCalendar (RFC 5545) pro import\n"
    "                  nebo odběr v kalendáři\n"
    "  --add D.M. TEXT  přidá poznámku na den D. měsíce M. (0 = každý den nebo\n"
    "                  každý měsíc): --add 24.12. \"Štědrý den\", --add 1.0. \"Nájem\"\n"
    "  -h, --help      vypíše tuto nápovědu\n"
    "  --version       vypíše verzi\n"
    "\n"
    "Kalmora čte tři soubory z pracovní složky, ve které je spuštěna;\n"
    "spouštěč kalmora-launch používá složku ~/.local/share/kalmora:\n"
    "  setup.ini     nastavení; když chybí, okno ho vytvoří s výchozími hodnotami\n"
    "                (textové výstupy nic nezapisují)\n"
    "  svatky.ini    jmeniny: 31 řádků pro každý měsíc\n"
    "  poznamky.ini  poznámky: měsíc, den a text (0 = každý), na konci záporné číslo;\n"
    "                Kalmora ho zapisuje jen při přidání poznámky\n"
    "\n"
    "Kliknutím pravým tlačítkem do seznamu: Edit otevře poznámky v editoru,\n"
    "Reload načte všechny soubory znovu, Nová poznámka… (klávesa Insert) přidá\n"
    "poznámku.\n";

// The window program: beside this one in a build, in the libexec folder
// when installed.
std::string WindowProgram() {
  char self[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "";
  folder = folder.substr(0, folder.rfind('/') + 1);
  std::string beside = folder + "kalmora-window";
  if (::access(beside.c_str(), X_OK) == 0) return beside;
  return folder + KALMORA_LIBEXEC_FROM_BIN "/kalmora-window";
}

bool IsLongOption(const char* argument) { return std::strncmp(argument, "--", 2) == 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kalmora %s\n", KALMORA_VERSION);
    return 0;
  }
  if (argc > 1 && kalmora::IsTextOption(argv[1])) {
    std::optional<kalmora::TTextRequest> request =
        kalmora::ParseTextRequest(std::vector<std::string>(argv + 1, argv + argc));
    if (!request) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    std::ios::sync_with_stdio(false);
    return kalmora::RunTextOutput(*request, kalmora::CurrentFolder(),
                                  kalmora::ConventionsFromEnvironment(), kalmora::Now(), std::cout,
                                  std::cerr);
  }
  if (argc > 1 && std::strcmp(argv[1], "--add") == 0) {
    std::optional<kalmora::tpoznamka> note =
        kalmora::ParseAddRequest(std::vector<std::string>(argv + 2, argv + argc));
    if (!note) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    return kalmora::RunAddNote(kalmora::CurrentFolder(), *note, std::cerr);
  }
  // A mistyped option says so instead of opening the window; any other
  // argument goes to the window, where only a first "-start" counts.
  for (int i = 1; i < argc; ++i) {
    if (IsLongOption(argv[i])) {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  std::string window = WindowProgram();
  ::execv(window.c_str(), argv);
  std::fprintf(stderr, "kalmora: %s: %s\n", window.c_str(), std::strerror(errno));
  return 1;
}
