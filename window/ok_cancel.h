#pragma once

#include <QDialog>
#include <QDialogButtonBox>

namespace kalmora {

// The dialogs' "OK" and "Zrušit", which accept and reject the dialog.
QDialogButtonBox* OkCancelButtons(QDialog& dialog);

}  // namespace kalmora
