#include "window/birthday_dialog.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "daylist/new_note.h"
#include "files/birthday_setting.h"

namespace kalmora {

TBirthdayDialog::TBirthdayDialog(const TCalendarDate& birthday, const TCalendarDate& today,
                                 QWidget* parent)
    : QDialog(parent), today_(today) {
  setWindowTitle("Narozeniny");
  DateEdit = new QLineEdit(QString::fromStdString(BirthdayText(birthday)), this);
  DateEdit->setAccessibleName("Datum narození");
  DateEdit->setPlaceholderText("den.měsíc.rok, například 24.12.1980");
  DateEdit->setMinimumWidth(DateEdit->fontMetrics().averageCharWidth() * 30);

  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->button(QDialogButtonBox::Ok)->setText("OK");
  Buttons->button(QDialogButtonBox::Cancel)->setText("Zrušit");
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(DateEdit, &QLineEdit::textChanged, this, [this] { EnableOk(); });

  auto* form = new QFormLayout;
  form->addRow("&Datum narození:", DateEdit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(Buttons);
  DateEdit->setFocus();
  DateEdit->selectAll();
  EnableOk();
}

TCalendarDate TBirthdayDialog::Birthday() const {
  return BirthdayFromText(DateEdit->text().toStdString(), today_).value_or(TCalendarDate{});
}

void TBirthdayDialog::EnableOk() {
  bool date = BirthdayFromText(DateEdit->text().toStdString(), today_).has_value();
  Buttons->button(QDialogButtonBox::Ok)->setEnabled(date);
}

}  // namespace kalmora
