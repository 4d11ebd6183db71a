#include "window/error_box.h"

#include <QApplication>
#include <QMessageBox>

#include "daylist/errors.h"

namespace kalmora {
namespace {

void ShowMessageBox(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

TErrorBox& CurrentErrorBox() {
  static TErrorBox box = ShowMessageBox;
  return box;
}

}  // namespace

std::string WithFullStop(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

void SetErrorBox(TErrorBox box) { CurrentErrorBox() = box ? std::move(box) : ShowMessageBox; }

void ShowError(const std::string& message) {
  CurrentErrorBox()(QString::fromStdString(WithFullStop(message)));
}

void RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const TDateError& error) {
    ShowError(error.Message());
  } catch (const std::exception& error) {
    ShowError(error.what());
  } catch (...) {
    ShowError("Unknown error");
  }
}

}  // namespace kalmora
