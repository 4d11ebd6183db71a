#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>

#include "daylist/moment.h"
#include "daylist/note_list.h"
#include "window/date_field.h"

namespace kalmora {

// "Nová poznámka": a date, how often the note comes, and its text; OK only
// for a date and a text a note can have. The date is day and month, as a
// note has no year; below it the dialog says why a date is refused. The
// choices of how often name the typed day, and a monthly note on the 29th
// to 31st says which months it skips. Keyboard only: the text has the
// focus, Tab runs top to bottom, one press a field (Shift+Tab from the
// text to how often and the date), Alt and the labels' underlined letters
// reach each field, Enter is OK and Escape Cancel.
class TNoteDialog : public QDialog {
  Q_OBJECT

 public:
  enum THowOften { hoThisDate, hoThisDayEveryMonth, hoEveryDayThisMonth, hoEveryDay };

  TNoteDialog(const TCalendarDate& date, QWidget* parent);

  // The note as the file will hold it: 0 for "every" month or day.
  tpoznamka Note() const;
  // The date whose row shows the note: its first day on or after the date
  // the dialog offered, whatever year was typed, as the note comes every
  // year.
  TCalendarDate RowDate() const;

  TDateField* DateEdit;
  QLabel* RefusalLabel;
  QComboBox* HowOftenBox;
  QLabel* ShortMonthsLabel;
  QLineEdit* TextEdit;
  QDialogButtonBox* Buttons;

 private:
  void DateTyped();
  void ShowShortMonths();
  void EnableOk();

  TCalendarDate offered_;
  // The last date typed that a note can have; the offered one at first.
  TCalendarDate date_;
  bool dateValid_ = true;
};

}  // namespace kalmora
