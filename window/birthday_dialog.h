#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>

#include "daylist/moment.h"
#include "window/date_field.h"

namespace kalmora {

// "Narozeniny": the user's birthday, typed as day.month.year whatever the
// desktop's language, a date up to today; OK only for such a date, and
// below the date the dialog says why one is refused. The field behaves as
// the note's date does. Keyboard only: the date has the focus, selected to
// be typed over, Enter is OK and Escape Cancel.
class TBirthdayDialog : public QDialog {
  Q_OBJECT

 public:
  TBirthdayDialog(const TCalendarDate& birthday, const TCalendarDate& today, QWidget* parent);

  // The birthday typed; only when OK is on.
  TCalendarDate Birthday() const;

  TDateField* DateEdit;
  QLabel* RefusalLabel;
  QDialogButtonBox* Buttons;

 private:
  void EnableOk();

  TCalendarDate today_;
};

}  // namespace kalmora
