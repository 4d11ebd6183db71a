#pragma once

#include <QObject>
#include <functional>

class QMenu;
class QWidget;

namespace kalmora {

// A context menu that the keyboard asks for on `widget` (the Menu key; the
// platform sends it as a context-menu event) goes to `open` instead of the
// widget's own handling, which places it at the mouse pointer.
class TKeyboardContextMenu : public QObject {
 public:
  TKeyboardContextMenu(QWidget& widget, std::function<void()> open);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> open_;
};

// A menu opened by keyboard starts on its first item, as desktops' menus do,
// so that Return runs it at once.
void MakeFirstItemCurrent(QMenu& menu);

}  // namespace kalmora
