#pragma once

#include <QObject>

class QEvent;

namespace kalmora {

// Whether an event shows that someone uses the application: a key pressed,
// a click, a scroll, a touch, a context menu asked for, or a menu or dialog
// that opens. A pointer that only passes over a window, a window shown or
// focused, a tooltip, is no use.
bool IsUse(const QObject& receiver, const QEvent& event);

// Tells once, when the application is first used, watching every event of
// the application from its creation.
class TFirstUse : public QObject {
  Q_OBJECT

 public:
  explicit TFirstUse(QObject* parent = nullptr);

 signals:
  void Used();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kalmora
