/*
 * Shows a load's warnings in a box that leaves the window usable, unless there are none or they
 * equal the last ones told.
 */
#include "window/people_warning.h"

#include <QApplication>
#include <QMessageBox>

namespace kalmora {
namespace {

// A folder of many broken files is told by its first few.
constexpr std::size_t kWarningsShown = 5;

}  // namespace

void TPeopleWarning::Tell(QWidget* window, const std::vector<std::string>& warnings) {
  if (warnings.empty() || warnings == told_) return;
  // Reached only with a new list: an empty one leaves told_ alone, so the same warnings after a
  // clean load stay untold.
  told_ = warnings;
  QString text;
  for (std::size_t i = 0; i < warnings.size() && i < kWarningsShown; ++i)
    text += QString::fromStdString(warnings[i]) + "\n";
  if (warnings.size() > kWarningsShown)
    text += QString("… a další (%1)\n").arg(warnings.size() - kWarningsShown);
  auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationName(), text.trimmed(),
                              QMessageBox::Ok, window);
  box->setObjectName("PeopleWarning");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

}  // namespace kalmora
