// "Nová poznámka…" by keyboard alone: Insert on the list, the text typed,
// Shift+Tab to how often, Enter; the note is in the file and the list shows
// it.
#include "window/note_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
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
  // Keys as a person types them: characters one by one, and {Name} for a
  // key that types none: {A-d} and {A-t} (Alt and a label's letter),
  // {Tab}, {S-Tab}, {Left}, {Right}, {Down}, {Bksp}, {KP,} (the keypad's
  // decimal key, a comma on a Czech layout) and {Ret}.
  static void Keys(QDialog& dialog, const QString& script) {
    // The labels' letters reach the fields of the active window only.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 5000));
    static const QMap<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> named{
        {"A-d", {Qt::Key_D, Qt::AltModifier}},    {"A-t", {Qt::Key_T, Qt::AltModifier}},
        {"Tab", {Qt::Key_Tab, Qt::NoModifier}},   {"S-Tab", {Qt::Key_Backtab, Qt::ShiftModifier}},
        {"Left", {Qt::Key_Left, Qt::NoModifier}}, {"Right", {Qt::Key_Right, Qt::NoModifier}},
        {"Down", {Qt::Key_Down, Qt::NoModifier}}, {"Bksp", {Qt::Key_Backspace, Qt::NoModifier}},
        {"Ret", {Qt::Key_Return, Qt::NoModifier}}};
    for (qsizetype at = 0; at < script.size(); ++at) {
      if (script[at] != '{') {
        QChar c = script[at];
        if (c.unicode() < 0x80)
          QTest::keyClick(Focused(dialog), c.toLatin1());
        else
          Type(dialog, c);
        continue;
      }
      qsizetype end = script.indexOf('}', at);
      QString name = script.mid(at + 1, end - at - 1);
      at = end;
      if (name == "KP,") {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Comma, Qt::KeypadModifier, ",");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Comma, Qt::KeypadModifier, ",");
        QApplication::sendEvent(Focused(dialog), &press);
        QApplication::sendEvent(Focused(dialog), &release);
        continue;
      }
      ASSERT_TRUE(named.contains(name)) << name.toStdString();
      Key(dialog, named[name].first, named[name].second);
    }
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
  PinClock([] { return MakeDate(2026, 12, 24) + 0.5; });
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
    Type(dialog, "Dárky");                          // OK, off without a text, takes no focus
    dialog.DateEdit->setFocus(Qt::TabFocusReason);  // all of it selected, as Tab leaves it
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

// Dates typed key by key on Saturday 26 December 2026, where Insert offers
// "26.12." selected: each lands as typed, whatever follows it, and the
// list's current row is then the note's day.
TEST_F(NewNoteTest, ADateLandsAsTyped) {
  struct {
    const char* keys;
    const char* saved;  // month, day and text
    const char* row;
  } cases[] = {
      {"{A-d}5.3.{A-t}Dárky{Ret}", "3\n5\nDárky\n", "5.3."},
      {"{A-d}5.3.2027{A-t}Dárky{Ret}", "3\n5\nDárky\n", "5.3."},
      {"{A-d}5.3.2030{A-t}Dárky{Ret}", "3\n5\nDárky\n", "5.3."},  // its row of 2027
      {"{A-d}05.03.{A-t}Dárky{Ret}", "3\n5\nDárky\n", "5.3."},
      {"{A-d}15.1.{A-t}Dárky{Ret}", "1\n15\nDárky\n", "15.1."},
      {"{A-d}24.12.{A-t}Dárky{Ret}", "12\n24\nDárky\n", "24.12."},
      {"{A-d}15.1.2027{A-t}Dárky{Ret}", "1\n15\nDárky\n", "15.1."},
      {"{A-d}24.12.2027{A-t}Dárky{Ret}", "12\n24\nDárky\n", "24.12."},
      {"{A-d}29.3.2027{A-t}Dárky{Ret}", "3\n29\nDárky\n", "29.3."},
      {"{A-d}1.1.2027{A-t}Dárky{Ret}", "1\n1\nDárky\n", "1.1."},
      {"{A-d}15012027{A-t}Dárky{Ret}", "1\n15\nDárky\n", "15.1."},
      {"{A-d}0503{A-t}Dárky{Ret}", "3\n5\nDárky\n", "5.3."},
      {"{A-d}5.3{A-t}Dárky{Ret}", "3\n5\nDárky\n", "5.3."},
      // Shift+Tab from the text reaches the date in two presses, Tab leaves it in one.
      {"Dárky{S-Tab}{S-Tab}5.3.{Ret}", "3\n5\nDárky\n", "5.3."},
      {"{A-d}5.3.{Tab}{Tab}Dárky{Ret}", "3\n5\nDárky\n", "5.3."},
      {"{A-d}{Tab}{Down}{A-t}Dárky{Ret}", "0\n26\nDárky\n", "26.12."},
      // Left selects the day, "." moves on to the month, Right selects it.
      {"{A-d}{Left}7.3{A-t}Dárky{Ret}", "3\n7\nDárky\n", "7.3."},
      {"{A-d}{Left}{Right}3{A-t}Dárky{Ret}", "3\n26\nDárky\n", "26.3."},
      {"{A-d}5..3..{A-t}Dárky{Ret}", "3\n5\nDárky\n", "5.3."},
      {"{A-d}5{KP,}3{KP,}{A-t}Dárky{Ret}", "3\n5\nDárky\n", "5.3."},
      {"{A-d}5.4{Bksp}3.{A-t}Dárky{Ret}", "3\n5\nDárky\n", "5.3."},
      {"{A-d}31.1.{Tab}{Down}{A-t}Dárky{Ret}", "0\n31\nDárky\n", "31.1."},
  };
  PinClock([] { return MakeDate(2026, 12, 26) + 0.5; });
  for (const auto& c : cases) {
    ShipFiles();
    std::unique_ptr<TForm1> form = Open();
    Activate(*form);
    OnDialog([&](TNoteDialog& dialog) { Keys(dialog, QString::fromUtf8(c.keys)); });
    QTest::keyClick(form->report, Qt::Key_Insert);
    EXPECT_EQ(folder_.Read("poznamky.ini"), std::string(c.saved) + "-1\n") << c.keys;
    EXPECT_EQ(Cell(*form, form->report->currentIndex().row(), kDateColumn), c.row) << c.keys;
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(" ").toStdString();
  }
}

// A date that is none keeps OK off, and the dialog says why, where the
// screen reader reads the field too.
TEST_F(NewNoteTest, ARefusedDateSaysWhyAndSavesNothing) {
  struct {
    const char* keys;
    const char* refusal;
  } cases[] = {
      {"{A-d}30.2.", "30.2. není den v roce"},
      {"{A-d}29.2.2027", "29.2.2027 není den v roce"},
      {"{A-d}153", "153 není datum ve tvaru den.měsíc., například 24.12."},
      {"{A-d}{Bksp}", "Napište datum jako den.měsíc., například 24.12."},
  };
  ShipFiles();
  std::unique_ptr<TForm1> form = Open();
  for (const auto& c : cases) {
    Activate(*form);
    QString shown, described;
    bool okEnabled = true, labelVisible = false;
    OnDialog([&](TNoteDialog& dialog) {
      Type(dialog, "Dárky");
      Keys(dialog, QString::fromUtf8(c.keys));
      shown = dialog.RefusalLabel->text();
      labelVisible = dialog.RefusalLabel->isVisible();
      described = dialog.DateEdit->accessibleDescription();
      okEnabled = dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled();
      Key(dialog, Qt::Key_Return);  // nothing: OK is off
      Key(dialog, Qt::Key_Escape);
    });
    QTest::keyClick(form->report, Qt::Key_Insert);
    EXPECT_EQ(shown, QString::fromUtf8(c.refusal)) << c.keys;
    EXPECT_EQ(described, shown) << c.keys;
    EXPECT_TRUE(labelVisible) << c.keys;
    EXPECT_FALSE(okEnabled) << c.keys;
  }
  EXPECT_EQ(folder_.Read("poznamky.ini"), "-1\n");
}

// The choices name the typed day and month; a monthly note on a day that
// some months lack says which it skips.
TEST_F(NewNoteTest, HowOftenNamesTheDayAndAMonthlyNoteSaysWhatItSkips) {
  struct {
    const char* date;
    QStringList choices;
    const char* skipped;  // with "každý měsíc"
  } cases[] = {
      {"26.12.",
       {"každý rok 26. prosince", "každý měsíc 26. dne", "každý den v prosinci, každý rok",
        "každý den"},
       ""},
      {"28.2.",
       {"každý rok 28. února", "každý měsíc 28. dne", "každý den v únoru, každý rok", "každý den"},
       ""},
      {"29.2.",
       {"každý rok 29. února", "každý měsíc 29. dne", "každý den v únoru, každý rok", "každý den"},
       "Únor má 29. den jen v přestupném roce, jinak se v něm poznámka neukáže."},
      {"30.7.",
       {"každý rok 30. července", "každý měsíc 30. dne", "každý den v červenci, každý rok",
        "každý den"},
       "Únor nemá 30. den, v únoru se poznámka neukáže."},
      {"31.1.",
       {"každý rok 31. ledna", "každý měsíc 31. dne", "každý den v lednu, každý rok", "každý den"},
       "Únor, duben, červen, září a listopad nemají 31. den, v nich se poznámka neukáže."},
  };
  TNoteDialog dialog(TCalendarDate{2026, 12, 26}, nullptr);
  dialog.show();
  for (const auto& c : cases) {
    dialog.DateEdit->setText(c.date);
    QStringList choices;
    for (int choice = 0; choice < dialog.HowOftenBox->count(); ++choice)
      choices << dialog.HowOftenBox->itemText(choice);
    EXPECT_EQ(choices, c.choices) << c.date;
    for (int choice = 0; choice < dialog.HowOftenBox->count(); ++choice) {
      dialog.HowOftenBox->setCurrentIndex(choice);
      bool monthly = choice == TNoteDialog::hoThisDayEveryMonth;
      QString skipped = monthly ? QString::fromUtf8(c.skipped) : QString();
      EXPECT_EQ(dialog.ShortMonthsLabel->text(), skipped) << c.date << " " << choice;
      EXPECT_EQ(dialog.ShortMonthsLabel->isVisible(), !skipped.isEmpty()) << c.date;
    }
  }
}

// Each choice of how often, in the order the box offers them, and what the
// note keeps of 24 December: 0 stands for every day or every month.
TEST_F(NewNoteTest, EachChoiceOfHowOftenKeepsItsPartOfTheDate) {
  TNoteDialog dialog(TCalendarDate{2026, 12, 24}, nullptr);
  struct {
    unsigned day, month;
  } expected[] = {{24, 12}, {24, 0}, {0, 12}, {0, 0}};
  ASSERT_EQ(dialog.HowOftenBox->count(), 4);
  dialog.TextEdit->setText("Dárky");
  for (int choice = 0; choice < 4; ++choice) {
    dialog.HowOftenBox->setCurrentIndex(choice);
    tpoznamka note = dialog.Note();
    EXPECT_EQ(unsigned{note.day}, expected[choice].day)
        << dialog.HowOftenBox->itemText(choice).toStdString();
    EXPECT_EQ(unsigned{note.month}, expected[choice].month)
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
// typed as day.month.year (one that is none says why), Enter. The settings file keeps every other
// byte, its line ends and what follows its last setting, and the status bar counts from the new
// birthday at once (16801 days from 24.12.1980 to 24.12.2026, as Python's datetime counts them).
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
  PinClock([] { return MakeDate(2026, 12, 24) + 0.5; });
  for (const auto& c : cases) {
    ShipFiles();
    folder_.Write("setup.ini", c.before);
    std::unique_ptr<TForm1> form = Open();
    Activate(*form);
    QString offered;
    QStringList refusals;
    bool okForTheFuture = true;
    OnDialog<TBirthdayDialog>([&](TBirthdayDialog& dialog) {
      offered = dialog.DateEdit->text();
      Type(dialog, "31.2.1980");
      refusals << dialog.RefusalLabel->text();
      dialog.DateEdit->selectAll();
      Type(dialog, "25.12.2026");  // tomorrow: no birthday yet
      refusals << dialog.RefusalLabel->text();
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
    EXPECT_EQ(refusals, (QStringList{"31.2.1980 není den v roce",
                                     "25.12.2026 je v budoucnosti, narozeniny mohou být "
                                     "nejpozději dnes"}))
        << c.name;
    EXPECT_EQ(folder_.Read("setup.ini"), c.after) << c.name;
    EXPECT_EQ(form->StatusPanelText(),
              "Už jsi prožil 16801 dní, což je přibližně 403224 hodin nebo 24193440 minut")
        << c.name;
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join(" ").toStdString();
  }
}

}  // namespace
}  // namespace kalmora
