#pragma once
// For benchmarks that show the real error box: closes every message box
// right after its first paint.
#include <QMessageBox>
#include <QObject>
#include <QTimer>

namespace kalmora::bench {

class TBoxCloser : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      if (auto* box = qobject_cast<QMessageBox*>(watched))
        QTimer::singleShot(0, box, &QMessageBox::accept);
    return false;
  }
};

}  // namespace kalmora::bench
