#include "window/startup.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "window/Unit1.h"
#include "window/locale_conventions.h"

// The shipped icon is compiled into the window library; a static library
// needs its resources registered by hand.
static void RegisterResources() { Q_INIT_RESOURCE(resources); }

namespace kalmora {
namespace {

// Quits the application right after the first paint of the watched widget.
class TFirstPaintQuitter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return false;
  }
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
// entry's StartupWMClass), the Wayland app_id the entry's own name.
void SetApplicationIdentity() {
  RegisterResources();
  QApplication::setApplicationName("Kalmora");
  QGuiApplication::setDesktopFileName("cz.kalmora.Kalmora");
  QIcon shipped;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    shipped.addFile(QStringLiteral(":/icons/%1").arg(size), QSize(size, size));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kalmora"), shipped));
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
  QApplication application(argc, argv);
  SetApplicationIdentity();
  if (options.beforeWindow) options.beforeWindow();

  TForm1 form(ConventionsFromLocale(QLocale::system()), startSwitch);
  TFirstPaintQuitter quitter;
  if (options.quitAfterFirstPaint) form.report->viewport()->installEventFilter(&quitter);
  CentreOnScreen(form);
  form.show();
  return QApplication::exec();
}

}  // namespace kalmora
