/*
 * Filters a widget's context-menu events by their reason, and picks a menu's starting item.
 */
#include "window/keyboard_menu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWidget>

namespace kalmora {

TKeyboardContextMenu::TKeyboardContextMenu(QWidget& widget, std::function<void()> open)
    : QObject(&widget), open_(std::move(open)) {
  // The widget is this object's parent too, so the filter lives as long as it does.
  widget.installEventFilter(this);
}

bool TKeyboardContextMenu::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::ContextMenu ||
      static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard)
    return false;
  open_();
  return true;
}

void MakeFirstItemCurrent(QMenu& menu) {
  // Separators, hidden and disabled items are passed over; with no other, nothing is made current.
  for (QAction* action : menu.actions())
    if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
      menu.setActiveAction(action);
      return;
    }
}

}  // namespace kalmora
