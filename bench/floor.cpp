// The floor for start-up benchmarks: a bare Qt window with a status bar and a
// list of 367 rows and 4 columns, which quits right after the list's first
// paint.
#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

namespace {

class TQuitAfterPaint : public QObject {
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

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  auto* list = new QTableWidget(367, 4, &window);
  for (int row = 0; row < 367; ++row)
    for (int column = 0; column < 4; ++column)
      list->setItem(row, column, new QTableWidgetItem(QString::number(row * 4 + column)));
  window.setCentralWidget(list);
  window.statusBar()->showMessage("floor");
  window.resize(505, 213);
  TQuitAfterPaint quitter;
  list->viewport()->installEventFilter(&quitter);
  window.show();
  return QApplication::exec();
}
