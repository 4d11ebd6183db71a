#include "window/error_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "daylist/error_text.h"
#include "files/file_error.h"

namespace kalmora {
namespace {

// A short text makes a narrow box, whose frame would cut its own title: the
// box is at least as wide as the title with room for the frame's buttons.
void MakeRoomForTheTitle(QMessageBox& box) {
  auto* layout = qobject_cast<QGridLayout*>(box.layout());
  if (!layout) return;
  QFontMetrics metrics(box.font());
  int width = metrics.horizontalAdvance(box.windowTitle()) + 12 * metrics.height();
  layout->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  layout->rowCount(), 0, 1, layout->columnCount());
}

void ShowMessageBox(const QString& text, const QString& file) {
  QString shown = file.isEmpty() ? text : text + "\n\nSoubor: " + file;
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), shown,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);  // a text from a file is never markup
  box.setWindowModality(Qt::ApplicationModal);
  MakeRoomForTheTitle(box);
  box.exec();
}

QString PathText(const std::string& path) {
  return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
}

TErrorBox& CurrentErrorBox() {
  static TErrorBox box = ShowMessageBox;
  return box;
}

}  // namespace

void SetErrorBox(TErrorBox box) { CurrentErrorBox() = box ? std::move(box) : ShowMessageBox; }

void RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    std::exception_ptr error = std::current_exception();
    CurrentErrorBox()(QString::fromStdString(ErrorText(error)), PathText(FileOfError(error)));
  }
}

}  // namespace kalmora
