#include "window/date_field.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace kalmora {
namespace {

// A layout may send the full stop's text alone, without its key; the Czech
// keypad's decimal key types a comma, which stands for it here.
bool IsFullStop(const QKeyEvent& event) {
  bool keypadComma = event.modifiers().testFlag(Qt::KeypadModifier) && event.text() == ",";
  return event.key() == Qt::Key_Period || event.text() == "." || keypadComma;
}

}  // namespace

TDateField::TDateField(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
  // "05.03.2027." is the longest form a date is typed in.
  setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]{0,11}"), this));
  setInputMethodHints(Qt::ImhPreferNumbers);
}

QList<TDateField::TPart> TDateField::Parts() const {
  QList<TPart> parts;
  QString date = text();
  int start = 0;
  for (int stop; (stop = static_cast<int>(date.indexOf('.', start))) >= 0; start = stop + 1)
    parts.append({start, stop - start});
  parts.append({start, static_cast<int>(date.size()) - start});
  return parts;
}

int TDateField::CurrentPart() const {
  int position = hasSelectedText() ? selectionStart() : cursorPosition();
  return static_cast<int>(text().left(position).count('.'));
}

void TDateField::SelectPart(int index) {
  TPart part = Parts().at(index);
  setSelection(part.start, part.length);
}

// Where a full stop already ends the part, the "." steps over it to the
// next part; one right after another full stop (or at the start) is
// dropped; elsewhere it is typed.
bool TDateField::TypeFullStop() {
  int current = CurrentPart();
  if (current + 1 < Parts().size()) {
    SelectPart(current + 1);
    return true;
  }
  int position = hasSelectedText() ? selectionStart() : cursorPosition();
  return position == 0 || text().at(position - 1) == '.';
}

// Left from the first part keeps it selected; Right from the last leaves
// the cursor to move on as in any text.
bool TDateField::StepToPart(int step) {
  int target = std::max(0, CurrentPart() + step);
  if (target >= Parts().size()) return false;
  SelectPart(target);
  return true;
}

void TDateField::keyPressEvent(QKeyEvent* event) {
  Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  bool handled = false;
  if (modifiers == Qt::NoModifier) {
    if (IsFullStop(*event)) {
      if (!TypeFullStop()) insert(".");
      handled = true;
    }
    if (event->key() == Qt::Key_Left) handled = StepToPart(-1);
    if (event->key() == Qt::Key_Right) handled = StepToPart(+1);
  }
  if (handled)
    event->accept();
  else
    QLineEdit::keyPressEvent(event);
}

}  // namespace kalmora
