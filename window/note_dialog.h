#pragma once

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>

#include "daylist/moment.h"
#include "daylist/note_list.h"

namespace kalmora {

// "Nová poznámka": a date, how often the note comes, and its text; OK only
// for a text a note can have. Keyboard only: the text has the focus, Tab
// runs top to bottom (Shift+Tab from the text to how often and the date),
// Alt and the labels' underlined letters reach each field, Enter is OK and
// Escape Cancel.
class TNoteDialog : public QDialog {
  Q_OBJECT

 public:
  enum THowOften { hoThisDate, hoThisDayEveryMonth, hoEveryDayThisMonth, hoEveryDay };

  TNoteDialog(const TCalendarDate& date, QWidget* parent);

  // The note as the file will hold it: 0 for "every" month or day.
  tpoznamka Note() const;

  QDateEdit* DateEdit;
  QComboBox* HowOftenBox;
  QLineEdit* TextEdit;
  QDialogButtonBox* Buttons;

 private:
  void EnableOk();
};

}  // namespace kalmora
