#include "window/note_dialog.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "daylist/new_note.h"

namespace kalmora {
namespace {

// Each choice and what it leaves of the date.
struct THowOftenChoice {
  const char* text;
  bool keepsMonth;
  bool keepsDay;
};

// A note has no year: each choice comes again, and says so.
constexpr THowOftenChoice kChoices[] = {
    {"každý rok v tento den", true, true},
    {"každý měsíc v tento den", false, true},
    {"každý den tohoto měsíce, každý rok", true, false},
    {"každý den", false, false},
};

QDateEdit* MakeDateEdit(const TCalendarDate& date, QWidget* parent) {
  auto* edit = new QDateEdit(QDate(date.year, date.month, date.day), parent);
  edit->setDisplayFormat("d.M.yyyy");
  edit->setCalendarPopup(true);
  edit->setAccessibleName("Datum");
  return edit;
}

}  // namespace

TNoteDialog::TNoteDialog(const TCalendarDate& date, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Nová poznámka");
  DateEdit = MakeDateEdit(date, this);
  HowOftenBox = new QComboBox(this);
  for (const THowOftenChoice& choice : kChoices) HowOftenBox->addItem(choice.text);
  HowOftenBox->setAccessibleName("Jak často");
  TextEdit = new QLineEdit(this);
  TextEdit->setAccessibleName("Text poznámky");
  TextEdit->setPlaceholderText("například Zavolat babičce");
  TextEdit->setMinimumWidth(TextEdit->fontMetrics().averageCharWidth() * 40);

  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->button(QDialogButtonBox::Ok)->setText("OK");
  Buttons->button(QDialogButtonBox::Cancel)->setText("Zrušit");
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(TextEdit, &QLineEdit::textChanged, this, [this] { EnableOk(); });

  auto* form = new QFormLayout;
  form->addRow("&Datum:", DateEdit);
  form->addRow("&Jak často:", HowOftenBox);
  form->addRow("&Text:", TextEdit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(Buttons);
  // Tab goes top to bottom (the date's day, month and year, how often, the
  // text, OK, Cancel); the focus starts in the text, which a note needs.
  setTabOrder(DateEdit, HowOftenBox);
  setTabOrder(HowOftenBox, TextEdit);
  setTabOrder(TextEdit, Buttons);
  TextEdit->setFocus();
  EnableOk();
}

tpoznamka TNoteDialog::Note() const {
  const THowOftenChoice& choice = kChoices[std::max(0, HowOftenBox->currentIndex())];
  QDate date = DateEdit->date();
  return {.day = static_cast<std::uint16_t>(choice.keepsDay ? date.day() : 0),
          .month = static_cast<std::uint16_t>(choice.keepsMonth ? date.month() : 0),
          .text = TextEdit->text().toStdString()};
}

void TNoteDialog::EnableOk() {
  Buttons->button(QDialogButtonBox::Ok)
      ->setEnabled(IsValidNoteText(TextEdit->text().toStdString()));
}

}  // namespace kalmora
