#include "window/first_use.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>

namespace kalmora {

bool IsUse(const QObject& receiver, const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
    // A key that is a shortcut (Insert, Shift+F10) reaches the window only
    // as this, not as a key press.
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::ContextMenu:
      return true;
    case QEvent::Show:
      // A menu or dialog can be opened without a key or click reaching the
      // window first (an error box after a load); it is in use all the same.
      return qobject_cast<const QMenu*>(&receiver) || qobject_cast<const QDialog*>(&receiver);
    default:
      return false;
  }
}

TFirstUse::TFirstUse(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installEventFilter(this);
}

bool TFirstUse::eventFilter(QObject* watched, QEvent* event) {
  if (IsUse(*watched, *event)) {
    QCoreApplication::instance()->removeEventFilter(this);
    emit Used();
  }
  return false;
}

}  // namespace kalmora
