// The contacts of lide/ in the window: a friend's name day in the notes
// column as a screen reader reads it too, a birthday that keeps a -start
// window open, and one warning for a card that cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>

#include "window/columns.h"
#include "window/tests/form_fixture.h"

namespace kalmora {
namespace {

class PeopleTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    // Saturday 26 December 2026; rows 2 to 4 are the 26th to the 28th.
    PinClock([] { return MakeDate(2026, 12, 26) + 15.0 / 24; });
    ASSERT_EQ(::mkdir(folder_.Path("lide").c_str(), 0700), 0);
  }
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == "PeopleWarning") delete widget;
    FormFixture::TearDown();
  }

  static int WarningsShown() {
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == "PeopleWarning" && widget->isVisible()) ++shown;
    return shown;
  }
};

TEST_F(PeopleTest, AFriendsNameDayIsInTheRowAndReadAloud) {
  ShipFiles("12\n26\nKoledy\n");
  folder_.Write(
      "lide/kontakty.vcf",
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Malý;Štěpán;;;\r\nFN:Štěpán Malý\r\nEND:VCARD\r\n");
  auto form = Open();
  form->show();
  EXPECT_EQ(Cell(*form, 2, kNotesColumn), "Koledy | svátek: Štěpán Malý");
  EXPECT_EQ(Cell(*form, 2, kNameDayColumn), "Štěpán");  // the calendar's own
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->report);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->tableInterface(), nullptr);
  EXPECT_EQ(list->tableInterface()->cellAt(2, kNotesColumn)->text(QAccessible::Name),
            "Koledy | svátek: Štěpán Malý");
  EXPECT_EQ(WarningsShown(), 0);
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(PeopleTest, ABirthdayInTheWatchedRowsKeepsAStartWindowOpen) {
  ShipFiles();  // no notes
  EXPECT_FALSE(Open(true)->StayOpen());
  folder_.Write("lide/petr.vcf",
                "BEGIN:VCARD\nVERSION:4.0\nFN:Petr Novák\nBDAY:19801228\nEND:VCARD\n");
  auto form = Open(true);
  EXPECT_EQ(Cell(*form, 4, kNotesColumn), "narozeniny: Petr Novák (46)");
  EXPECT_TRUE(form->StayOpen());
}

TEST_F(PeopleTest, ACardThatCannotBeReadIsToldOnceNotAsAnError) {
  ShipFiles();
  std::string file =
      folder_.Write("lide/zly.vcf",
                    "BEGIN:VCARD\nVERSION:3.0\nFN:Zlý\n\x01\nEND:VCARD\n"
                    "BEGIN:VCARD\nVERSION:3.0\nFN:Eva Malá\nBDAY:--1227\nEND:VCARD\n");
  auto form = Open();
  form->show();
  EXPECT_EQ(Cell(*form, 3, kNotesColumn), "narozeniny: Eva Malá");
  ASSERT_EQ(WarningsShown(), 1);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (!box || !box->isVisible()) continue;
    EXPECT_EQ(box->text().toStdString(),
              "Kontakt v souboru " + file +
                  " na řádku 4 nelze přečíst: řádek karty není vlastnost (chybí název nebo "
                  "dvojtečka).");
  }
  form->Reload1Click();
  EXPECT_EQ(WarningsShown(), 1);  // the same warning is not told again
  EXPECT_TRUE(errors_.isEmpty());
}

}  // namespace
}  // namespace kalmora
