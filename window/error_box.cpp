#include "window/error_box.h"

#include <QApplication>
#include <QMessageBox>

#include "daylist/error_text.h"

namespace kalmora {
namespace {

void ShowMessageBox(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);  // a text from a file is never markup
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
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
    CurrentErrorBox()(QString::fromStdString(ErrorText(std::current_exception())));
  }
}

}  // namespace kalmora
