// The kalmora command: the list of days as text for terminals, status bars
// and calendar programs (--today, --find, --list, --ics) and --add, run from
// the outputs' table (output_table.cpp), and --folder, --help, --version and
// the start at login, all without a window and without Qt;
// anything else starts the window program, which lies beside it or in the
// libexec folder. It reads the user's own working folder, which it makes
// and fills on the first start, or the folder that --folder names.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/argument_error.h"
#include "cli/notify_command.h"
#include "cli/notify_timer.h"
#include "cli/output_table.h"
#include "files/file_error.h"
#include "locale/locale_table.h"
#include "userfolder/user_folder.h"
#include "writing/working_folder.h"

namespace {

// The usage: what is common to all around what the outputs' table gives.
constexpr std::string_view kSynopsisStart = "        kalmora [--folder SLOŽKA] ";

constexpr std::string_view kUsageHead = "Použití: kalmora [--folder SLOŽKA] [-start]\n";

constexpr std::string_view kUsageMiddle =
    "        kalmora [--folder SLOŽKA] --notify\n"
    "        kalmora --enable-autostart [--notify] | --disable-autostart\n"
    "\n"
    "Kalmora ukazuje seznam dnů - několik minulých, dnešek a zhruba rok dopředu -\n"
    "se jmeninami každého dne a s vašimi poznámkami.\n"
    "\n"
    "  -start          po nastavené době se okno samo zavře, pokud se neblíží žádná\n"
    "                  poznámka (pro spouštění po přihlášení)\n";

constexpr std::string_view kUsageTail =
    "  --notify        oznámení na ploše o poznámkách ve sledovaných řádcích\n"
    "                  (dnes, zítra, v pondělí 29.12.), nejvýš jednou denně\n"
    "  --folder SLOŽKA  soubory jiné složky než vaší pracovní (--folder . té, ve\n"
    "                  které je Kalmora spuštěna); nic do ní nekopíruje\n"
    "  --enable-autostart   spouštět Kalmoru po přihlášení (s -start)\n"
    "  --enable-autostart --notify  po přihlášení a denně po půlnoci jen oznámení\n"
    "                  (kalmora --notify; časovač systemd kalmora-notify.timer)\n"
    "  --disable-autostart  po přihlášení ji už nespouštět\n"
    "  -h, --help      vypíše tuto nápovědu\n"
    "  --version       vypíše verzi\n"
    "\n"
    "Kalmora čte tři soubory ze své pracovní složky ~/.local/share/kalmora (nebo\n"
    "$XDG_DATA_HOME/kalmora), ať je spuštěna odkudkoli. Při prvním spuštění ji\n"
    "vytvoří, čitelnou jen pro vás, s kopiemi dodaných jmenin a poznámek; vaše\n"
    "soubory nikdy nepřepíše, jen jmeniny, které jste neupravili, nahradí\n"
    "opravenou verzí, když ji nová verze Kalmory dodá:\n"
    "  setup.ini     nastavení; když chybí, okno ho vytvoří s výchozími hodnotami\n"
    "                (textové výstupy nic nezapisují), narozeniny v něm změní\n"
    "                Narozeniny…\n"
    "  svatky.ini    jmeniny: 31 řádků pro každý měsíc\n"
    "  poznamky.ini  poznámky: měsíc, den a text (0 = každý), na konci záporné číslo;\n"
    "                Kalmora ho zapisuje jen při přidání poznámky\n"
    "\n"
    "Kliknutím pravým tlačítkem do seznamu: Edit otevře poznámky v editoru,\n"
    "Reload načte všechny soubory znovu, Nová poznámka… (klávesa Insert) přidá\n"
    "poznámku, Narozeniny… nastaví vaše narozeniny.\n";

std::string Usage() {
  std::string usage(kUsageHead);
  kalmora::AppendSynopses(usage, kSynopsisStart);
  usage += kUsageMiddle;
  kalmora::AppendHelp(usage);
  usage += kUsageTail;
  return usage;
}

// The folder this program lies in, through any links to it.
std::string ProgramFolder() {
  char self[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "";
  return path.substr(0, path.rfind('/') + 1);
}

// A program of Kalmora's own (the window, the notification's sender):
// beside this one in a build, in the libexec folder when installed.
std::string HelperProgram(const std::string& name) {
  std::string beside = ProgramFolder() + name;
  if (::access(beside.c_str(), X_OK) == 0) return beside;
  return ProgramFolder() + KALMORA_LIBEXEC_FROM_BIN "/" + name;
}

std::string WindowProgram() { return HelperProgram("kalmora-window"); }

// The files the package ships: the name days, the starter notes, the
// autostart entry.
std::string ShippedFolder() { return ProgramFolder() + KALMORA_SHARE_FROM_BIN; }

bool IsLongOption(const std::string& argument) { return argument.starts_with("--"); }

void Tell(const std::string& message) { std::fprintf(stderr, "kalmora: %s\n", message.c_str()); }

// What is wrong, on one line, and where to read more: the whole usage would
// push the line that matters off the screen.
int WrongUsage(const kalmora::TArgumentError& error) {
  Tell(error.what());
  std::fputs("Nápověda: kalmora --help\n", stderr);
  return 2;
}

// A folder that --folder names, as a path from the root where the current
// folder can be had, so that errors name their files whole and the window
// gets a folder that does not depend on where it starts.
std::string GivenFolder(const std::string& folder) {
  if (folder.starts_with('/')) return folder;
  // getcwd itself: a path object would split the folder into its parts.
  std::unique_ptr<char, decltype(&std::free)> found(::getcwd(nullptr, 0), &std::free);
  std::string current = found ? found.get() : "";
  if (current.empty()) return folder;
  return folder == "." ? current : kalmora::InFolder(current, folder);
}

// The working folder: the one given, or the user's own, made and filled.
std::optional<std::string> ChosenFolder(const std::optional<std::string>& given) {
  if (given) return GivenFolder(*given);
  try {
    std::string folder = kalmora::UserFolderPath();
    kalmora::PrepareUserFolder(folder, ShippedFolder(), Tell);
    return folder;
  } catch (const kalmora::TFileError& error) {
    Tell(error.what());
    return std::nullopt;
  }
}

// With --notify: the daily notification's timer too, which the entry
// alone would not give while the user stays logged in past midnight.
void SwitchTimer(bool enable, bool notify) {
  std::string failed = kalmora::SwitchNotifyTimer(enable);
  if (!notify || failed.empty()) return;
  Tell("denní oznámení časovačem systemd nelze zapnout: " + failed +
       "; oznámení přijde po přihlášení, o půlnoci ho může poslat cron (crontab -e): " +
       kalmora::kCronAlternative);
}

int RunAutostart(bool enable, bool notify) {
  try {
    if (enable) {
      std::string entry = kalmora::EnableAutostart(ShippedFolder(), notify);
      std::printf(notify ? "Po přihlášení a denně po půlnoci přijde oznámení (%s).\n"
                         : "Kalmora se bude spouštět po přihlášení (%s).\n",
                  entry.c_str());
      std::fflush(stdout);
    } else {
      kalmora::DisableAutostart();
      std::printf("Kalmora se po přihlášení spouštět nebude.\n");
      std::fflush(stdout);
    }
    // The window's entry, or none: the timer goes too, where there is one.
    SwitchTimer(enable && notify, notify);
    return 0;
  } catch (const kalmora::TFileError& error) {
    Tell(std::string(enable ? "spouštění po přihlášení nelze zapnout: "
                            : "spouštění po přihlášení nelze vypnout: ") +
         kalmora::InCzech(error, "").what());
    return 1;
  }
}

// Why the window could not go into the folder, as the system says it: not
// there, not a folder, or not to be searched; 0 where it could.
int WhyNotEnterable(const std::string& folder) {
  int opened = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return errno;
  ::close(opened);
  return ::access(folder.c_str(), X_OK) == 0 ? 0 : errno;
}

// Starts the window on the working folder, with the arguments that are the
// window's own ("-start" first, where given).
int RunWindow(const std::string& folder, char* program, const std::vector<std::string>& arguments) {
  if (int reason = WhyNotEnterable(folder)) {
    Tell("do pracovní složky " + folder +
         " nelze vstoupit: " + kalmora::CzechReason(kalmora::FileErrorCode(reason)));
    return 1;
  }
  std::vector<char*> argv{program, const_cast<char*>("--folder"),
                          const_cast<char*>(folder.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::string window = WindowProgram();
  ::execv(window.c_str(), argv.data());
  std::fprintf(stderr, "kalmora: %s: %s\n", window.c_str(), std::strerror(errno));
  return 1;
}

// A mistyped option says so instead of opening the window; any other
// argument goes to the window, where only a first "-start" counts.
void CheckWindowArguments(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (!IsLongOption(argument)) continue;
    if (argument == "--folder") throw kalmora::TArgumentError("--folder je zadána dvakrát");
    if (kalmora::IsKnownOption(argument))
      throw kalmora::TArgumentError(argument + " patří na začátek (jen za --folder SLOŽKA)");
    throw kalmora::TArgumentError("neznámá volba " + kalmora::Named(argument));
  }
}

std::string GivenFolderArgument(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2 || arguments[1].empty())
    throw kalmora::TArgumentError("--folder: chybí název složky");
  return arguments[1];
}

// --help and --version, which answer whatever follows them.
std::optional<int> AnsweredAtOnce(const std::vector<std::string>& arguments) {
  std::string first = arguments.empty() ? "" : arguments[0];
  if (first == "--help" || first == "-h") {
    std::fputs(Usage().c_str(), stdout);
    return 0;
  }
  if (first == "--version") {
    std::printf("kalmora %s\n", KALMORA_VERSION);
    return 0;
  }
  return std::nullopt;
}

int Run(std::vector<std::string> arguments, char* program) {
  std::string first = arguments.empty() ? "" : arguments[0];
  if (first == "--enable-autostart" || first == "--disable-autostart") {
    bool notify =
        first == "--enable-autostart" && arguments.size() > 1 && arguments[1] == "--notify";
    std::size_t taken = notify ? 2 : 1;
    if (arguments.size() > taken) kalmora::ThrowSurplusArgument(first, arguments[taken]);
    return RunAutostart(first == "--enable-autostart", notify);
  }

  std::optional<std::string> given;
  if (first == "--folder") {
    given = GivenFolderArgument(arguments);
    arguments.erase(arguments.begin(), arguments.begin() + 2);
    if (std::optional<int> status = AnsweredAtOnce(arguments)) return *status;
  }
  first = arguments.empty() ? "" : arguments[0];

  if (kalmora::FindTextCommand(first)) {
    kalmora::TOutputWrite write = kalmora::ParseTextCommand(arguments);
    std::optional<std::string> folder = ChosenFolder(given);
    if (!folder) return 1;
    kalmora::TTextOut out(STDOUT_FILENO), err(STDERR_FILENO);
    kalmora::TDateConventions conventions = kalmora::ConventionsFromEnvironment();
    return kalmora::RunTextOutput(write, {*folder, conventions, kalmora::Now()}, out, err);
  }
  if (first == "--notify") {
    if (arguments.size() > 1) kalmora::ThrowSurplusArgument(first, arguments[1]);
    std::optional<std::string> folder = ChosenFolder(given);
    if (!folder) return 1;
    // The action "Otevřít Kalmoru" starts this command again, on the same folder.
    std::vector<std::string> open{ProgramFolder() + "kalmora"};
    if (given) open.insert(open.end(), {"--folder", *folder});
    kalmora::TTextOut err(STDERR_FILENO);
    return kalmora::RunNotify(*folder, kalmora::ConventionsFromEnvironment(), kalmora::Now(),
                              HelperProgram("kalmora-notify"), open, err);
  }
  CheckWindowArguments(arguments);
  std::optional<std::string> folder = ChosenFolder(given);
  if (!folder) return 1;
  return RunWindow(*folder, program, arguments);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (std::optional<int> status = AnsweredAtOnce(arguments)) return *status;
  try {
    return Run(std::move(arguments), argv[0]);
  } catch (const kalmora::TArgumentError& error) {
    return WrongUsage(error);
  }
}
