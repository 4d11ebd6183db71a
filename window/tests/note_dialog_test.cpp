// "Nová poznámka…" by keyboard alone: Insert on the list, the text typed,
// Shift+Tab to how often, Enter; the note is in the file and the list shows
// it.
#include "window/note_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <type_traits>

#include "window/birthday_dialog.h"
#include "window/columns.h"
#include "window/tests/form_fixture.h"

namespace kalmora {
namespace {

class NewNoteTest : public FormFixture {
 protected:
  // Keys for the dialog that Insert opens, sent once it is up.
  template <typename Dialog = TNoteDialog>
  void OnDialog(std::type_identity_t<std::function<void(Dialog&)>> keys) {
    QTimer::singleShot(0, [keys] {
      auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      keys(*dialog);
      // Keys that do not end the dialog fail the test instead of leaving it open.
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the keys left the dialog open";
        dialog->reject();
      }
    });
  }
  // Shown and active, the list focused, as a user finds it.
  static void Activate(TForm1& form) {
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.report->setFocus();
  }
  // Typed key by key, Czech letters too, as a keyboard layout sends them.
  static void Type(QDialog& dialog, const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(Focused(dialog), &press);
      QApplication::sendEvent(Focused(dialog), &release);
    }
  }
  static void Key(QDialog& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focused(dialog), key, modifiers);
  }
  // What a screen reader is told has the focus: the focused field's name,
  // or a button's text.
  static QString FocusName(TNoteDialog& dialog) {
    QWidget* focused = Focused(dialog);
    if (!focused->accessibleName().isEmpty()) return focused->accessibleName();
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(focused);
    return field ? field->text(QAccessible::Name) : QString();
  }
  // Where the keys go; the dialog itself, with a failure, where no field has the focus.
  static QWidget* Focused(QDialog& dialog) {
    if (QWidget* focused = dialog.focusWidget()) return focused;
    ADD_FAILURE() << "no field of the dialog has the focus";
    return &dialog;
  }
};

TEST_F(NewNoteTest, KeyboardAloneAddsTheNoteAndTheListShowsIt) {
  ShipFiles("12\n24\nŠtědrý den\n");
  std::unique_ptr<TForm1> form = Open();
  Activate(*form);
  const int row = 4;
  form->report->setCurrentIndex(form->report->model()->index(row, kDateColumn));
  QString date = Cell(*form, row, kDateColumn);  // "d.m."
  QStringList dayMonth = date.split('.');
  bool accessible = false;
  OnDialog([&](TNoteDialog& dialog) {
    accessible = !dialog.DateEdit->accessibleName().isEmpty() &&
                 !dialog.HowOftenBox->accessibleName().isEmpty() &&
                 !dialog.TextEdit->accessibleName().isEmpty();
    Type(dialog, "Zalít kytky");
    Key(dialog, Qt::Key_Tab, Qt::ShiftModifier);  // how often
    Key(dialog, Qt::Key_Down);
    Key(dialog, Qt::Key_Down);  // every day of this month
    Key(dialog, Qt::Key_Return);
  });
  QTest::keyClick(form->report, Qt::Key_Insert);

  EXPECT_TRUE(accessible);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(" ").toStdString();
  EXPECT_EQ(folder_.Read("poznamky.ini"),
            "12\n24\nŠtědrý den\n" + dayMonth[1].toStdString() + "\n0\nZalít kytky\n-1\n");
  EXPECT_TRUE(Cell(*form, row, kNotesColumn).contains("Zalít kytky"));
}

// On Thursday 24 December 2026: right after the start Insert offers today,
// and the list still starts at its first row; after an add the current row
// is the note's date, which the next Insert offers.
TEST_F(NewNoteTest, InsertOffersTodayAfterAStartAndTheNotesDateAfterAnAdd) {
  ShipFiles();
  SetClock([] { return MakeDate(2026, 12, 24) + 0.5; });
  std::unique_ptr<TForm1> form = Open();
  Activate(*form);
  EXPECT_EQ(form->report->rowAt(0), 0);
  QStringList offered;
  OnDialog([&](TNoteDialog& dialog) {
    offered << dialog.DateEdit->text();
    Type(dialog, "Dnes");
    Key(dialog, Qt::Key_Return);
  });
  QTest::keyClick(form->report, Qt::Key_Insert);
  Activate(*form);
  OnDialog([&](TNoteDialog& dialog) {
    offered << dialog.DateEdit->text();
    dialog.DateEdit->setText("31.12.");
    Type(dialog, "Silvestr");
    Key(dialog, Qt::Key_Return);
  });
  QTest::keyClick(form->report, Qt::Key_Insert);
  Activate(*form);
  OnDialog([&](TNoteDialog& dialog) {
    offered << dialog.DateEdit->text();
    Key(dialog, Qt::Key_Escape);
  });
  QTest::keyClick(form->report, Qt::Key_Insert);
  SetClock(nullptr);
  EXPECT_EQ(offered, (QStringList{"24.12.", "24.12.", "31.12."}));
  EXPECT_EQ(folder_.Read("poznamky.ini"), "12\n24\nDnes\n12\n31\nSilvestr\n-1\n");
  EXPECT_EQ(Cell(*form, form->report->currentIndex().row(), kDateColumn), "31.12.");
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(" ").toStdString();
}

// Tab runs top to bottom, one press a field, as a screen reader hears the
// focus move; the focus starts in the text, and Shift+Tab goes back up
// from it.
TEST_F(NewNoteTest, TabRunsFromTheDateDownToCancel) {
  ShipFiles();
  std::unique_ptr<TForm1> form = Open();
  Activate(*form);
  QStringList forward, backward;
  QString first;
  OnDialog([&](TNoteDialog& dialog) {
    first = FocusName(dialog);
    Type(dialog, "Dárky");  // OK, off without a text, takes no focus
    dialog.DateEdit->setFocus();
    forward << FocusName(dialog);
    for (int tab = 0; tab < 4; ++tab) {
      Key(dialog, Qt::Key_Tab);
      forward << FocusName(dialog);
    }
    dialog.TextEdit->setFocus();
    backward << FocusName(dialog);
    Key(dialog, Qt::Key_Tab, Qt::ShiftModifier);
    backward << FocusName(dialog);
    Key(dialog, Qt::Key_Escape);
  });
  QTest::keyClick(form->report, Qt::Key_Insert);
  EXPECT_EQ(first, "Text poznámky");
  // One Tab a field: the date's parts take none.
  EXPECT_EQ(forward, (QStringList{"Datum", "Jak často", "Text poznámky", "OK", "Zrušit"}));
  EXPECT_EQ(backward, (QStringList{"Text poznámky", "Jak často"}));
}

// Each choice of how often, in the order the box offers them, and what the
// note keeps of 24 December: 0 stands for every day or every month.
TEST_F(NewNoteTest, EachChoiceOfHowOftenKeepsItsPartOfTheDate) {
  TNoteDialog dialog(TCalendarDate{2026, 12, 24}, nullptr);
  struct {
    int day, month;
  } expected[] = {{24, 12}, {24, 0}, {0, 12}, {0, 0}};
  ASSERT_EQ(dialog.HowOftenBox->count(), 4);
  dialog.TextEdit->setText("Dárky");
  for (int choice = 0; choice < 4; ++choice) {
    dialog.HowOftenBox->setCurrentIndex(choice);
    tpoznamka note = dialog.Note();
    EXPECT_EQ(note.day, expected[choice].day) << dialog.HowOftenBox->itemText(choice).toStdString();
    EXPECT_EQ(note.month, expected[choice].month)
        << dialog.HowOftenBox->itemText(choice).toStdString();
    EXPECT_EQ(note.text, "Dárky");
  }
}

TEST_F(NewNoteTest, EscapeAddsNothingAndNoBlankOrControlTextCanBeConfirmed) {
  ShipFiles();
  std::unique_ptr<TForm1> form = Open();
  Activate(*form);
  bool okEnabled = true;
  bool okForControls = true;
  OnDialog([&](TNoteDialog& dialog) {
    // Pasted, as no key types them.
    dialog.TextEdit->setText("smazat\x1B[2J\tobrazovku");
    okForControls = dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled();
    dialog.TextEdit->clear();
    Type(dialog, "   ");
    okEnabled = dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled();
    Key(dialog, Qt::Key_Return);  // nothing: OK is off
    Key(dialog, Qt::Key_Escape);
  });
  QTest::keyClick(form->report, Qt::Key_Insert);
  EXPECT_FALSE(okForControls);
  EXPECT_FALSE(okEnabled);
  EXPECT_EQ(folder_.Read("poznamky.ini"), "-1\n");
}

// The error of the add is shown in the box, Czech and with the file.
TEST_F(NewNoteTest, AFailedAddShowsItsErrorAndChangesNothing) {
  ShipFiles();
  std::unique_ptr<TForm1> form = Open();
  std::filesystem::remove(folder_.Path("poznamky.ini"));
  std::filesystem::create_directory(folder_.Path("poznamky.ini"));
  Activate(*form);
  OnDialog([&](TNoteDialog& dialog) {
    Type(dialog, "Něco");
    Key(dialog, Qt::Key_Return);
  });
  QTest::keyClick(form->report, Qt::Key_Insert);
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_EQ(errors_[0], "Poznámku nelze přidat: soubor poznámek je složka.");
  EXPECT_TRUE(std::filesystem::is_directory(folder_.Path("poznamky.ini")));
}

// "Narozeniny…" by keyboard: the menu key, its underlined letter, the date
// typed as day.month.year, Enter. The settings file keeps every other byte,
// its line ends and what follows its last setting, and the status bar
// counts from the new birthday at once (16801 days from 24.12.1980 to
// 24.12.2026, as Python's datetime counts them).
class BirthdayTest : public NewNoteTest {};

TEST_F(BirthdayTest, TheDialogWritesTheBirthdayLineAndTheStatusBarFollows) {
  const std::string numbersCrLf =
      "a\r\n367\r\nb\r\n213\r\nc\r\n2\r\nd\r\n12\r\ne\r\n300\r\nf\r\n10000\r\n";
  const std::string numbersLf = "a\n367\nb\n213\nc\n2\nd\n12\ne\n300\nf\n10000\n";
  struct {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"CR LF", numbersCrLf + "g\r\n1.1.2000\r\n", numbersCrLf + "g\r\n24.12.1980\r\n"},
      {"LF", numbersLf + "g\n1.1.2000\n", numbersLf + "g\n24.12.1980\n"},
      {"text after the last setting", numbersCrLf + "g\r\n1.1.2000\r\nmoje\r\n",
       numbersCrLf + "g\r\n24.12.1980\r\nmoje\r\n"},
  };
  SetClock([] { return MakeDate(2026, 12, 24) + 0.5; });
  for (const auto& c : cases) {
    ShipFiles();
    folder_.Write("setup.ini", c.before);
    std::unique_ptr<TForm1> form = Open();
    Activate(*form);
    QString offered;
    bool okForTheFuture = true;
    OnDialog<TBirthdayDialog>([&](TBirthdayDialog& dialog) {
      offered = dialog.DateEdit->text();
      Type(dialog, "25.12.2026");  // tomorrow: no birthday yet
      okForTheFuture = dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled();
      dialog.DateEdit->selectAll();
      Type(dialog, "24.12.1980");
      Key(dialog, Qt::Key_Return);
    });
    QTest::keyClick(form->report, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(form->PopupMenu1->isVisible());
    QTest::keyClick(form->PopupMenu1, Qt::Key_A);
    EXPECT_EQ(offered, "1.1.2000") << c.name;
    EXPECT_FALSE(okForTheFuture) << c.name;
    EXPECT_EQ(folder_.Read("setup.ini"), c.after) << c.name;
    EXPECT_EQ(form->StatusPanelText(),
              "Už jsi prožil 16801 dní, což je přibližně 403224 hodin nebo 24193440 minut")
        << c.name;
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(" ").toStdString();
  }
  SetClock(nullptr);
}

}  // namespace
}  // namespace kalmora
