#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <functional>

namespace kalmora::testing {

// Installed on the application before the start-up makes its window: once
// the day list's rows have been painted for the first time, runs `action`
// with the list's window, from the event loop.
class TAtFirstPaint : public QObject {
 public:
  TAtFirstPaint(std::function<void(QWidget& window)> action, QObject* parent)
      : QObject(parent), action_(std::move(action)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* view = watched->parent() ? qobject_cast<QAbstractItemView*>(watched->parent()) : nullptr;
    if (event->type() == QEvent::Paint && view && view->viewport() == watched &&
        view->objectName() == "report") {
      qApp->removeEventFilter(this);
      QTimer::singleShot(0, qApp, [action = action_, window = view->window()] { action(*window); });
    }
    return false;
  }

 private:
  std::function<void(QWidget& window)> action_;
};

}  // namespace kalmora::testing
