#include "window/startup.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "window/Unit1.h"
#include "window/locale_conventions.h"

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

void CentreOnScreen(QWidget& window) {
  QScreen* screen = window.screen();
  if (!screen) return;
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace

int RunKalmora(int argc, char** argv, const TStartupOptions& options) {
  // Read before Qt takes its own options out of the arguments.
  bool startSwitch = IsStartSwitch(argc, argv);
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kalmora");

  TForm1 form(ConventionsFromLocale(QLocale::system()), startSwitch);
  TFirstPaintQuitter quitter;
  if (options.quitAfterFirstPaint) form.report->viewport()->installEventFilter(&quitter);
  CentreOnScreen(form);
  form.show();
  return QApplication::exec();
}

}  // namespace kalmora
