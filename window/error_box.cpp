#include "window/error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <new>

#include "daylist/errors.h"
#include "window/text_limits.h"

namespace kalmora {
namespace {

void ShowMessageBox(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);  // a text from a file is never markup
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

// The box quotes at most the start of a long text: a whole line of megabytes
// would take the box a minute to lay out and nobody could read it.
std::string BoxMessage(const TDateError& error) {
  std::string_view shown = Utf8Prefix(error.Text());
  if (shown.size() == error.Text().size()) return error.Message();
  return TDateError::MessageFor(std::string(shown) + "…");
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
    ShowError(BoxMessage(error));
  } catch (const std::bad_alloc&) {
    // The load ends where memory ran out; no file has been touched.
    ShowError("Nedostatek paměti: soubory jsou na dostupnou paměť příliš velké");
  } catch (const std::exception& error) {
    ShowError(error.what());
  } catch (...) {
    ShowError("Unknown error");
  }
}

}  // namespace kalmora
