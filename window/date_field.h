#pragma once

#include <QLineEdit>

namespace kalmora {

// A date typed as text, day first, in digits and full stops: the text is
// exactly what was typed, as nothing moves on by itself. A typed "." moves
// on to the next part where one follows (and is not doubled), Left and Right
// select the part before or after, Tab leaves the field in one press, and
// focus by Tab or the label's letter selects the whole date to be typed
// over. The dialogs read the text (typed_date.h).
class TDateField : public QLineEdit {
  Q_OBJECT

 public:
  TDateField(const QString& text, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct TPart {
    int start;
    int length;
  };
  QList<TPart> Parts() const;
  // The part holding the cursor, or the start of the selection.
  int CurrentPart() const;
  void SelectPart(int index);
  bool TypeFullStop();
  bool StepToPart(int step);
};

}  // namespace kalmora
