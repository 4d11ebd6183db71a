/*
 * Builds a form for one date and reads its text anew through ReadBirthday on each change; the
 * outcome sets the refusal label, the field's accessible description and the OK button together.
 * Birthday repeats that reading on the same text and the same today_, so with OK on it returns the
 * date that EnableOk accepted.
 */
#include "window/birthday_dialog.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "daylist/typed_date.h"
#include "window/ok_cancel.h"
#include "writing/birthday_setting.h"

namespace kalmora {

TBirthdayDialog::TBirthdayDialog(const TCalendarDate& birthday, const TCalendarDate& today,
                                 QWidget* parent)
    : QDialog(parent), today_(today) {
  setWindowTitle("Narozeniny");
  DateEdit = new TDateField(QString::fromStdString(BirthdayText(birthday)), this);
  DateEdit->setAccessibleName("Datum narození");
  DateEdit->setPlaceholderText("den.měsíc.rok, například 24.12.1980");
  DateEdit->setMinimumWidth(DateEdit->fontMetrics().averageCharWidth() * 30);
  RefusalLabel = new QLabel(this);
  RefusalLabel->setWordWrap(true);
  RefusalLabel->hide();

  Buttons = OkCancelButtons(*this);
  connect(DateEdit, &QLineEdit::textChanged, this, [this] { EnableOk(); });

  auto* form = new QFormLayout;
  form->addRow("&Datum narození:", DateEdit);
  form->addRow(QString(), RefusalLabel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(Buttons);
  DateEdit->setFocus();
  DateEdit->selectAll();
  // The field got its text before textChanged was connected, so the starting date is checked here.
  EnableOk();
}

TCalendarDate TBirthdayDialog::Birthday() const {
  // Refused text yields a default date, not an error, so the caller has to go by OK.
  return ReadBirthday(DateEdit->text().toStdString(), today_).value.value_or(TCalendarDate{});
}

void TBirthdayDialog::EnableOk() {
  TDateReading<TCalendarDate> reading = ReadBirthday(DateEdit->text().toStdString(), today_);
  QString refusal = QString::fromStdString(reading.refusal);
  RefusalLabel->setText(refusal);
  RefusalLabel->setVisible(!refusal.isEmpty());
  DateEdit->setAccessibleDescription(refusal);
  Buttons->button(QDialogButtonBox::Ok)->setEnabled(reading.value.has_value());
}

}  // namespace kalmora
