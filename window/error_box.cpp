#include "window/error_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStringList>

#include "daylist/error_text.h"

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

QString PathText(const std::string& path) {
  return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
}

}  // namespace

void ShowErrorBox(const QString& text, const QString& file, std::uint64_t line) {
  QString place = PlaceText(file, line);
  QString shown = place.isEmpty() ? text : text + "\n\n" + place;
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), shown,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);  // a text from a file is never markup
  box.setWindowModality(Qt::ApplicationModal);
  MakeRoomForTheTitle(box);
  box.exec();
}

QString PlaceText(const QString& file, std::uint64_t line) {
  QStringList place;
  if (!file.isEmpty()) place << "Soubor: " + file;
  if (line > 0) place << QString("řádek %1").arg(line);
  return place.join('\n');
}

void RunGuarded(const TErrorBox& box, const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    std::exception_ptr error = std::current_exception();
    TErrorPlace place = PlaceOfError(error);
    box(QString::fromStdString(ErrorText(error)), PathText(place.File()), place.Line());
  }
}

}  // namespace kalmora
