#include "window/note_dialog.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "daylist/date_text.h"
#include "daylist/new_note.h"
#include "daylist/typed_date.h"
#include "window/ok_cancel.h"

namespace kalmora {
namespace {

// Each choice and what it leaves of the date.
struct THowOftenChoice {
  bool keepsMonth;
  bool keepsDay;
};

constexpr THowOftenChoice kChoices[] = {
    {true, true},    // every year on this date
    {false, true},   // this day of every month
    {true, false},   // every day of this month, every year
    {false, false},  // every day
};

// "26. prosince", "v prosinci".
constexpr const char* kMonthsGenitive[] = {"ledna",  "února",  "března",    "dubna",
                                           "května", "června", "července",  "srpna",
                                           "září",   "října",  "listopadu", "prosince"};
constexpr const char* kMonthsLocative[] = {"v lednu",  "v únoru",  "v březnu",    "v dubnu",
                                           "v květnu", "v červnu", "v červenci",  "v srpnu",
                                           "v září",   "v říjnu",  "v listopadu", "v prosinci"};

// A note has no year: each choice comes again, and says so, naming the day.
QString HowOftenText(TNoteDialog::THowOften choice, const TCalendarDate& date) {
  QString day = QString::number(date.day);
  QString genitive = QString::fromUtf8(kMonthsGenitive[date.month - 1]);
  QString locative = QString::fromUtf8(kMonthsLocative[date.month - 1]);
  switch (choice) {
    case TNoteDialog::hoThisDate:
      return "každý rok " + day + ". " + genitive;
    case TNoteDialog::hoThisDayEveryMonth:
      return "každý měsíc " + day + ". dne";
    case TNoteDialog::hoEveryDayThisMonth:
      return "každý den " + locative + ", každý rok";
    case TNoteDialog::hoEveryDay:
      break;
  }
  return "každý den";
}

// What a monthly note on a day that not every month has leaves out.
QString ShortMonthsText(int day) {
  switch (day) {
    case 29:
      return "Únor má 29. den jen v přestupném roce, jinak se v něm poznámka neukáže.";
    case 30:
      return "Únor nemá 30. den, v únoru se poznámka neukáže.";
    case 31:
      return "Únor, duben, červen, září a listopad nemají 31. den, v nich se poznámka neukáže.";
  }
  return {};
}

QLabel* MakeNoticeLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  label->hide();
  return label;
}

}  // namespace

TNoteDialog::TNoteDialog(const TCalendarDate& date, QWidget* parent)
    : QDialog(parent), offered_(date), date_(date) {
  setWindowTitle("Nová poznámka");
  DateEdit = new TDateField(QString::fromStdString(RowDateText(date)), this);
  DateEdit->setAccessibleName("Datum");
  DateEdit->setPlaceholderText("den.měsíc., například 24.12.");
  RefusalLabel = MakeNoticeLabel(this);
  HowOftenBox = new QComboBox(this);
  for (int choice = hoThisDate; choice <= hoEveryDay; ++choice)
    HowOftenBox->addItem(HowOftenText(static_cast<THowOften>(choice), date));
  HowOftenBox->setAccessibleName("Jak často");
  ShortMonthsLabel = MakeNoticeLabel(this);
  TextEdit = new QLineEdit(this);
  TextEdit->setAccessibleName("Text poznámky");
  TextEdit->setPlaceholderText("například Zavolat babičce");
  TextEdit->setMinimumWidth(TextEdit->fontMetrics().averageCharWidth() * 40);

  Buttons = OkCancelButtons(*this);
  connect(TextEdit, &QLineEdit::textChanged, this, [this] { EnableOk(); });
  connect(DateEdit, &QLineEdit::textChanged, this, [this] { DateTyped(); });
  connect(HowOftenBox, &QComboBox::currentIndexChanged, this, [this] { ShowShortMonths(); });

  auto* form = new QFormLayout;
  form->addRow("&Datum:", DateEdit);
  form->addRow(QString(), RefusalLabel);
  form->addRow("&Jak často:", HowOftenBox);
  form->addRow(QString(), ShortMonthsLabel);
  form->addRow("&Text:", TextEdit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(Buttons);
  // Tab goes top to bottom (the date, how often, the text, OK, Cancel); the
  // focus starts in the text, which a note needs.
  setTabOrder(DateEdit, HowOftenBox);
  setTabOrder(HowOftenBox, TextEdit);
  setTabOrder(TextEdit, Buttons);
  TextEdit->setFocus();
  EnableOk();
}

tpoznamka TNoteDialog::Note() const {
  const THowOftenChoice& choice = kChoices[std::max(0, HowOftenBox->currentIndex())];
  return {.day = choice.keepsDay ? DayOf(date_) : kEveryDay,
          .month = choice.keepsMonth ? MonthOf(date_) : kEveryMonth,
          .text = TextEdit->text().toStdString()};
}

TCalendarDate TNoteDialog::RowDate() const {
  return NextDateOn(DayOf(date_), MonthOf(date_), offered_).value_or(offered_);
}

// The choices follow the date typed; while it is no date they keep the
// last one, and the dialog says why.
void TNoteDialog::DateTyped() {
  TDateReading<TCalendarDate> reading = ReadNoteDate(DateEdit->text().toStdString());
  dateValid_ = reading.value.has_value();
  if (dateValid_) {
    date_ = *reading.value;
    for (int choice = hoThisDate; choice <= hoEveryDay; ++choice)
      HowOftenBox->setItemText(choice, HowOftenText(static_cast<THowOften>(choice), date_));
  }
  QString refusal = QString::fromStdString(reading.refusal);
  RefusalLabel->setText(refusal);
  RefusalLabel->setVisible(!refusal.isEmpty());
  DateEdit->setAccessibleDescription(refusal);
  ShowShortMonths();
  EnableOk();
}

void TNoteDialog::ShowShortMonths() {
  bool monthly = HowOftenBox->currentIndex() == hoThisDayEveryMonth;
  QString text = monthly ? ShortMonthsText(date_.day) : QString();
  ShortMonthsLabel->setText(text);
  ShortMonthsLabel->setVisible(!text.isEmpty());
  HowOftenBox->setAccessibleDescription(text);
}

void TNoteDialog::EnableOk() {
  Buttons->button(QDialogButtonBox::Ok)
      ->setEnabled(dateValid_ && IsValidNoteText(TextEdit->text().toStdString()));
}

}  // namespace kalmora
