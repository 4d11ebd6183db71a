// The window as a person uses it: what counts as use and stops the -start
// countdown, Ctrl+Q, and the context menu by keyboard and by mouse. The
// keys and clicks of the menu come from xdotool on an X display (the Menu
// key reaches the window as the platform's own context-menu event there);
// elsewhere those tests skip.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QWheelEvent>
#include <functional>

#include "window/columns.h"
#include "window/first_use.h"
#include "window/tests/auto_close_probe.h"
#include "window/tests/form_fixture.h"

namespace kalmora {
namespace {

TEST(FirstUse, KeysClicksScrollsMenusAndDialogsAreUseAPassingPointerIsNot) {
  QWidget widget;
  QMenu menu;
  QDialog dialog;
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QKeyEvent keyUp(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
  QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Insert, Qt::NoModifier);
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QContextMenuEvent contextMenu(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
  QEvent show(QEvent::Show), focus(QEvent::FocusIn), enter(QEvent::Enter), tooltip(QEvent::ToolTip);
  struct {
    const char* what;
    const QObject& receiver;
    const QEvent& event;
    bool use;
  } cases[] = {
      {"a key pressed", widget, key, true},
      {"a key let go", widget, keyUp, false},
      {"a shortcut's key", widget, shortcut, true},
      {"a click", widget, click, true},
      {"a scroll", widget, wheel, true},
      {"a context menu asked for", widget, contextMenu, true},
      {"a menu opening", menu, show, true},
      {"a dialog opening", dialog, show, true},
      {"the window shown", widget, show, false},
      {"the window focused", widget, focus, false},
      {"the pointer passing over", widget, move, false},
      {"the pointer entering", widget, enter, false},
      {"a tooltip", widget, tooltip, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUse(c.receiver, c.event), c.use) << c.what;
}

// -start with nothing coming up: the countdown runs until the first use,
// and no Reload after it starts it again.
TEST(FirstUse, StopsTheStartCountdownForGood) {
  testing::TTestFolder folder;
  folder.ShipFiles();
  TWindowEnvironment environment;
  environment.folder = folder.Root();
  TForm1 form(CzechConventions(), environment, true);
  ASSERT_TRUE(Probe(*form.Timer1).Counting());
  QTest::keyClick(form.report, Qt::Key_Down);
  EXPECT_FALSE(Probe(*form.Timer1).Counting());
  form.Reload1Click();
  EXPECT_FALSE(Probe(*form.Timer1).Counting());
}

class UseTest : public FormFixture {
 protected:
  static void Activate(TForm1& form) {
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.report->setFocus();
  }
  static bool OnX11() { return QGuiApplication::platformName() == "xcb"; }
  // xdotool on the display, as a person's keys and clicks come.
  static void Xdotool(const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute("xdotool", arguments), 0) << arguments.join(' ').toStdString();
  }
  static bool Within(int milliseconds, const std::function<bool()>& done) {
    return QTest::qWaitFor(done, milliseconds);
  }
};

TEST_F(UseTest, CtrlQClosesTheWindowButNotUnderADialog) {
  ShipFiles();
  std::unique_ptr<TForm1> form = Open();
  Activate(*form);
  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  QTest::keyClick(form->report, Qt::Key_Insert);
  EXPECT_TRUE(form->isVisible());
  Activate(*form);
  QTest::keyClick(form->report, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(form->isVisible());
}

// The Menu key and Shift+F10 open the menu on "Edit", which Return runs; a
// right click opens it with no item current.
TEST_F(UseTest, AMenuOpenedByKeyboardStartsOnItsFirstItem) {
  if (!OnX11()) GTEST_SKIP() << "needs keys from xdotool on an X display";
  ShipFiles();
  std::unique_ptr<TForm1> form = Open();
  Activate(*form);
  for (const char* keys : {"Menu", "shift+F10"}) {
    launched_.clear();
    Xdotool({"key", keys});
    ASSERT_TRUE(Within(5000, [&] { return form->PopupMenu1->isVisible(); })) << keys;
    EXPECT_EQ(form->PopupMenu1->activeAction(), form->Edit1) << keys;
    Xdotool({"key", "Return"});
    EXPECT_TRUE(Within(5000, [&] { return !launched_.isEmpty(); })) << keys;
    EXPECT_EQ(launched_, QStringList{QString::fromStdString(folder_.Path("poznamky.ini"))}) << keys;
    Activate(*form);
  }
  QPoint row = form->report->viewport()->mapToGlobal(
      form->report->visualRect(form->report->model()->index(3, kNotesColumn)).center());
  Xdotool({"mousemove", QString::number(row.x()), QString::number(row.y()), "click", "3"});
  ASSERT_TRUE(Within(5000, [&] { return form->PopupMenu1->isVisible(); }));
  EXPECT_EQ(form->PopupMenu1->activeAction(), nullptr);
  Xdotool({"key", "Escape"});
}

}  // namespace
}  // namespace kalmora
