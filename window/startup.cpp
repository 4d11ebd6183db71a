#include "window/startup.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "locale/qt/locale_conventions.h"
#include "userfolder/user_folder.h"
#include "window/Unit1.h"
#include "window/shipped_icon.h"
#include "window/single_instance.h"
#include "window/window_resources.h"
#include "writing/working_folder.h"

namespace kalmora {
namespace {

// Runs an action `delay` after the first paint of the watched widget.
class TAfterFirstPaint : public QObject {
 public:
  TAfterFirstPaint(QWidget& watched, std::chrono::milliseconds delay, std::function<void()> action)
      : delay_(delay), action_(std::move(action)) {
    watched.installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(delay_, this, action_);
    }
    return false;
  }

 private:
  std::chrono::milliseconds delay_;
  std::function<void()> action_;
};

// Qt's font database begins with fontconfig's configuration and the caches
// of every installed font, a quarter of a start's instructions, once the
// window's first widget asks for a font. Loaded on a thread of its own while
// the files load and Qt starts, it is there when the window asks: fontconfig
// keeps one configuration a process, which Qt's own FcInit then finds made.
// Past the bound (caches being rebuilt after an install) Qt's own FcInit
// loads one beside it, as without this; the thread is waited for at the end.
class TFontConfigLoad {
 public:
  TFontConfigLoad() {
    try {
      loaded_ = std::async(std::launch::async, [] { FcInit(); });
    } catch (const std::system_error&) {
      // No thread to be had: Qt loads the configuration itself, as without this.
    }
  }
  void Wait() const {
    if (loaded_.valid()) loaded_.wait_for(kBound);
  }

 private:
  static constexpr std::chrono::seconds kBound{5};
  std::future<void> loaded_;
};

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// Qt aborts with a hint about reinstalling when it finds no display. Where
// the platform is the desktop's own (X11 or Wayland, Qt's choice when none is
// named), say in Czech why there is no window instead; a named platform such
// as offscreen needs no display.
bool NoDisplayToShowOn() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  bool desktopPlatform = !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0 ||
                         std::strncmp(platform, "wayland", 7) == 0;
  return desktopPlatform && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY");
}

// The displays that Qt tries where the platform is the desktop's, as
// "WAYLAND_DISPLAY=…, DISPLAY=…": those set, for the platforms named.
std::string DisplaysTried() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  std::string named = platform ? platform : "";
  std::string tried;
  auto add = [&](const char* variable, const char* platformName) {
    if (!Set(variable) || (!named.empty() && !named.starts_with(platformName))) return;
    tried += (tried.empty() ? "" : ", ") + std::string(variable) + "=" + std::getenv(variable);
  };
  add("WAYLAND_DISPLAY", "wayland");
  add("DISPLAY", "xcb");
  return tried;
}

// Qt ends the program with an abort and a hint about reinstalling when no
// platform it tries can be opened: a DISPLAY with no X server behind it, or
// one that does not let us in, a Wayland socket that is gone. While the
// application is made, standard error is kept back (Qt's notes and Xlib's
// go there on the way), to go out as it was once the application is made;
// Qt's fatal message instead becomes one Czech line and status 1. A message
// handler is a plain function: it finds the one TOpeningDisplay through the
// pointer below, set only while that lives.
class TOpeningDisplay;
TOpeningDisplay* theOpeningDisplay = nullptr;

class TOpeningDisplay {
 public:
  TOpeningDisplay()
      : stderr_(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)),
        kept_(::memfd_create("kalmora-stderr", MFD_CLOEXEC)) {
    std::fflush(stderr);
    if (stderr_ >= 0 && kept_ >= 0) ::dup2(kept_, STDERR_FILENO);
    theOpeningDisplay = this;
    previous_ = qInstallMessageHandler(Handle);
  }
  ~TOpeningDisplay() {
    qInstallMessageHandler(previous_);
    theOpeningDisplay = nullptr;
    GiveBackStderr();
    char buffer[4096];
    ssize_t got;
    ::lseek(kept_, 0, SEEK_SET);
    while (kept_ >= 0 && (got = ::read(kept_, buffer, sizeof buffer)) > 0)
      if (::write(STDERR_FILENO, buffer, static_cast<std::size_t>(got)) != got) break;
    if (kept_ >= 0) ::close(kept_);
    if (stderr_ >= 0) ::close(stderr_);
  }
  TOpeningDisplay(const TOpeningDisplay&) = delete;
  TOpeningDisplay& operator=(const TOpeningDisplay&) = delete;

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
      if (theOpeningDisplay->previous_) theOpeningDisplay->previous_(type, context, text);
      return;
    }
    theOpeningDisplay->GiveBackStderr();
    std::string displays = DisplaysTried();
    std::string line = "kalmora: Kalmora nemůže otevřít okno: grafická plocha" +
                       (displays.empty() ? std::string() : " (" + displays + ")") +
                       " neodpovídá, nebo k ní nemáte přístup.\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }

  void GiveBackStderr() {
    std::fflush(stderr);
    if (stderr_ >= 0 && kept_ >= 0) ::dup2(stderr_, STDERR_FILENO);
  }

  int stderr_;
  int kept_;
  QtMessageHandler previous_;
};

// The name, the icon and the menu entry that docks and task switchers tie
// the window to: the X11 class is the application's name ("Kalmora", the
// entry's StartupWMClass), the Wayland app_id the entry's own name. The icon
// is the shipped one until the window is shown.
void SetApplicationIdentity() {
  RegisterWindowResources();
  QApplication::setApplicationName("Kalmora");
  QGuiApplication::setDesktopFileName("cz.kalmora.Kalmora");
  QApplication::setWindowIcon(ShippedIcon());
}

// An icon theme of the desktop's own may draw Kalmora's icon its way. Looking
// it up reads the themes' indexes, a sixth of a start's work under X11: it
// is done a moment after the window shows, not before.
constexpr std::chrono::milliseconds kThemeIconDelay{300};

void TakeThemeIcon() {
  if (QIcon::hasThemeIcon(QStringLiteral("kalmora")))
    QApplication::setWindowIcon(InWindowSizes(QIcon::fromTheme(QStringLiteral("kalmora"))));
}

void CentreOnScreen(QWidget& window) {
  QScreen* screen = window.screen();
  if (!screen) return;
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

// The arguments as the command gives them: "--folder" and the folder first,
// then the window's own. The folder is taken out before Qt reads the rest,
// so that a folder named like one of Qt's options stays a folder.
struct TWindowArguments {
  std::optional<std::string> folder;
  std::vector<char*> rest;  // the program's name first, as argv has it
  int count = 0;
};

TWindowArguments SplitArguments(int argc, char** argv) {
  TWindowArguments arguments;
  int next = 1;
  if (argc > 2 && std::strcmp(argv[1], "--folder") == 0 && *argv[2]) {
    arguments.folder = argv[2];
    next = 3;
  }
  arguments.rest.push_back(argv[0]);
  for (int i = next; i < argc; ++i) arguments.rest.push_back(argv[i]);
  arguments.count = static_cast<int>(arguments.rest.size());
  arguments.rest.push_back(nullptr);
  return arguments;
}

}  // namespace

int RunKalmora(int argc, char** argv, TErrorBox errorBox) {
  TWindowArguments arguments = SplitArguments(argc, argv);
  if (!arguments.folder) {
    std::fputs("kalmora-window: chybí --folder SLOŽKA; okno Kalmory spouští příkaz kalmora.\n",
               stderr);
    return 2;
  }
  if (NoDisplayToShowOn()) {
    std::fputs(
        "kalmora: Kalmora potřebuje grafickou plochu, ale žádnou nenašla: není nastavena "
        "proměnná DISPLAY (X11) ani WAYLAND_DISPLAY (Wayland).\n",
        stderr);
    return 1;
  }
  // Read before Qt takes its own options out of the arguments.
  bool startSwitch = IsStartSwitch(arguments.count, arguments.rest.data());
  TWindowEnvironment environment{.folder = *arguments.folder,
                                 .clock = Now,
                                 .launcher = {},
                                 .errorBox = std::move(errorBox),
                                 .contactCache = UserCachePath()};
  // Where the folder's window is open already, it comes to the front, and
  // this start, -start or not, does nothing else; it needs no Qt for that.
  TSingleInstance instance(environment.folder, std::getenv("XDG_RUNTIME_DIR"),
                           std::getenv("XDG_ACTIVATION_TOKEN"));
  if (instance.StartKind() == TSingleInstance::skRaised) return 0;
  TFontConfigLoad fontConfig;
  // The files are read while Qt starts: with many notes that is most of a
  // start. The locale's conventions are the environment's, with or without
  // an application.
  TDateConventions conventions = ConventionsFromLocale(QLocale::system());
  TFolderPreload preload(conventions, environment);
  std::optional<TOpeningDisplay> opening(std::in_place);
  QApplication application(arguments.count, arguments.rest.data());
  opening.reset();
  SetApplicationIdentity();

  fontConfig.Wait();
  TForm1 form(conventions, std::move(environment), startSwitch, nullptr, &preload);
  TAfterFirstPaint themeIcon(*form.report->viewport(), kThemeIconDelay, TakeThemeIcon);
  instance.Serve(form);
  CentreOnScreen(form);
  form.show();
  return QApplication::exec();
}

}  // namespace kalmora
