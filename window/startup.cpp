#include "window/startup.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "files/working_folder.h"
#include "locale/qt/locale_conventions.h"
#include "window/Unit1.h"
#include "window/shipped_icon.h"

// The shipped icon is compiled into the window library; a static library
// needs its resources registered by hand.
static void RegisterResources() { Q_INIT_RESOURCE(resources); }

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

// The name, the icon and the menu entry that docks and task switchers tie
// the window to: the X11 class is the application's name ("Kalmora", the
// entry's StartupWMClass), the Wayland app_id the entry's own name. The icon
// is the shipped one until the window is shown.
void SetApplicationIdentity() {
  RegisterResources();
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

}  // namespace

int RunKalmora(int argc, char** argv, const TStartupOptions& options) {
  if (NoDisplayToShowOn()) {
    std::fputs(
        "kalmora: Kalmora potřebuje grafickou plochu, ale žádnou nenašla: není nastavena "
        "proměnná DISPLAY (X11) ani WAYLAND_DISPLAY (Wayland).\n",
        stderr);
    return 1;
  }
  // Read before Qt takes its own options out of the arguments.
  bool startSwitch = IsStartSwitch(argc, argv);
  // The files are read while Qt starts: with many notes that is most of a
  // start. The locale's conventions are the environment's, with or without
  // an application.
  TDateConventions conventions = ConventionsFromLocale(QLocale::system());
  std::string folder = CurrentFolder();
  TFolderPreload preload(conventions, folder);
  QApplication application(argc, argv);
  SetApplicationIdentity();
  if (options.beforeWindow) options.beforeWindow();

  TForm1 form(conventions, folder, startSwitch, nullptr, &preload);
  TAfterFirstPaint themeIcon(*form.report->viewport(), kThemeIconDelay, TakeThemeIcon);
  std::optional<TAfterFirstPaint> quitter;
  if (options.quitAfterFirstPaint)
    quitter.emplace(*form.report->viewport(), std::chrono::milliseconds(0),
                    [] { QCoreApplication::quit(); });
  CentreOnScreen(form);
  form.show();
  return QApplication::exec();
}

}  // namespace kalmora
