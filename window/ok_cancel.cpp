/*
 * Builds a button row whose two signals end the dialog.
 */
#include "window/ok_cancel.h"

#include <QPushButton>

namespace kalmora {

QDialogButtonBox* OkCancelButtons(QDialog& dialog) {
  // The dialog owns the row from here; placing it in a layout is left to the caller.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText("OK");
  buttons->button(QDialogButtonBox::Cancel)->setText("Zrušit");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

}  // namespace kalmora
