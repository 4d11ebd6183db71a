// The window under the desktops people use: other colour schemes, fonts and
// styles, a screen reader and the keyboard.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>
#include <QToolTip>
#include <cmath>
#include <cstdio>
#include <map>

#include "daylist/day_list.h"
#include "files/loaders.h"
#include "window/day_list_model.h"
#include "window/tests/form_fixture.h"
#include "window/tests/ink.h"

namespace kalmora {
namespace {

// The list's protected painting, reached the way a subclass would.
struct TViewAccess : QTableView {
  using QTableView::initViewItemOption;
};
struct THeaderAccess : QHeaderView {
  using QHeaderView::paintSection;
};

// A dark scheme as qt6ct's "darker" sets it.
QPalette DarkPalette() {
  QPalette palette;
  palette.setColor(QPalette::WindowText, Qt::white);
  palette.setColor(QPalette::Button, QColor(0x42, 0x42, 0x45));
  palette.setColor(QPalette::Window, QColor(0x42, 0x42, 0x45));
  palette.setColor(QPalette::Base, QColor(0x3d, 0x3d, 0x3d));
  palette.setColor(QPalette::AlternateBase, QColor(0x30, 0x2f, 0x2e));
  palette.setColor(QPalette::Text, Qt::white);
  palette.setColor(QPalette::ButtonText, Qt::white);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Highlight, QColor(0x12, 0x60, 0x8a));
  palette.setColor(QPalette::HighlightedText, QColor(0xf9, 0xf9, 0xf9));
  return palette;
}

// WCAG 2 relative luminance and contrast ratio.
double Luminance(QColor colour) {
  auto channel = [](double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

double Contrast(QColor a, QColor b) {
  double lighter = std::max(Luminance(a), Luminance(b)),
         darker = std::min(Luminance(a), Luminance(b));
  return (lighter + 0.05) / (darker + 0.05);
}

// The contrast of the text drawn in a cell against the cell's background:
// the most common colour is the background, the colour farthest from it the
// text's.
double TextContrast(const QImage& image, const QRect& cell) {
  std::map<QRgb, int> counts;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) ++counts[image.pixel(x, y)];
  QRgb background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                      return a.second < b.second;
                    })->first;
  double best = 1;
  for (const auto& [pixel, count] : counts)
    best = std::max(best, Contrast(QColor(pixel), QColor(background)));
  return best;
}

// Restores the application's font, style and palette after a test that
// changes them.
class TAppearance {
 public:
  TAppearance() : font_(QApplication::font()), style_(QApplication::style()->name()) {}
  ~TAppearance() {
    QApplication::setStyle(QStyleFactory::create(style_));
    QApplication::setFont(font_);
    QApplication::setPalette(QApplication::style()->standardPalette());
  }

 private:
  QFont font_;
  QString style_;
};

class DesktopTest : public FormFixture {};

TEST_F(DesktopTest, DatesStayReadableUnderALightAndADarkScheme) {
  ShipFiles();
  TAppearance restore;
  for (bool dark : {false, true}) {
    QApplication::setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());
    auto form = Open();
    form->show();
    form->report->selectRow(1);
    QImage image = form->report->viewport()->grab().toImage();
    for (int row : {0, 1, 2}) {
      QRect cell = form->report->visualRect(form->report->model()->index(row, 1));
      double contrast = TextContrast(image, cell);
      EXPECT_GE(contrast, 4.5) << (dark ? "dark" : "light") << " row " << row;
      std::printf("%s scheme, %s row: contrast %.1f : 1\n", dark ? "dark" : "light",
                  row == 1 ? "selected" : "plain", contrast);
    }
    // The rest of the window follows the scheme.
    QPalette scheme = QApplication::palette();
    EXPECT_EQ(form->report->horizontalHeader()->palette().color(QPalette::ButtonText),
              scheme.color(QPalette::ButtonText));
    EXPECT_EQ(form->StatusBar1->palette().color(QPalette::WindowText),
              scheme.color(QPalette::WindowText));
    EXPECT_EQ(form->PopupMenu1->palette().color(QPalette::Text), scheme.color(QPalette::Text));
  }
}

using testing::Ink;

QImage PaintCell(const QTableView& view, const QModelIndex& index, int width) {
  QStyleOptionViewItem option;
  (view.*&TViewAccess::initViewItemOption)(&option);
  int gridLine = view.showGrid() ? 1 : 0;
  option.rect = QRect(0, 0, width - gridLine, view.rowHeight(index.row()) - gridLine);
  QImage image(option.rect.size(), QImage::Format_RGB32);
  image.fill(view.palette().color(QPalette::Base));
  QPainter painter(&image);
  view.itemDelegate()->paint(&painter, option, index);
  return image;
}

QImage PaintSection(const QHeaderView& header, int section, int width) {
  QImage image(width, header.height(), QImage::Format_RGB32);
  QPainter painter(&image);
  (header.*&THeaderAccess::paintSection)(&painter, QRect(0, 0, width, header.height()), section);
  return image;
}

// The caption's ink alone, framed by one pixel: the section painted with its
// caption against the same section painted blank.
QImage FramedCaption(const QHeaderView& header, TDayListModel& model, int section, int width) {
  auto [captioned, blank] =
      testing::WithAndWithoutCaptions(model, [&] { return PaintSection(header, section, width); });
  for (int y = 0; y < captioned.height(); ++y)
    for (int x = 0; x < captioned.width(); ++x)
      if (captioned.pixel(x, y) == blank.pixel(x, y)) captioned.setPixel(x, y, qRgb(255, 0, 255));
  QImage framed(captioned.width() + 2, captioned.height() + 2, QImage::Format_RGB32);
  framed.fill(qRgb(255, 0, 255));
  QPainter(&framed).drawImage(1, 1, captioned);
  return framed;
}

QImage CaptionInk(const QHeaderView& header, TDayListModel& model, int section, int width) {
  return Ink(FramedCaption(header, model, section, width));
}

// Where a column's caption has its ink within its section.
QRect CaptionInkRect(const QHeaderView& header, TDayListModel& model, int section) {
  return testing::InkRect(FramedCaption(header, model, section, header.sectionSize(section)))
      .translated(-1, -1);
}

// A text is shown whole when its cell paints the same ink as a cell wide
// enough for anything.
constexpr int kWide = 400;

// Left and right gaps between the marker image and its cell, found from the
// ink of the cell and of the image itself.
std::pair<int, int> MarkerGaps(const QTableView& view, const QModelIndex& index,
                               const QPixmap& marker) {
  QImage cell = PaintCell(view, index, view.columnWidth(0));
  QImage alone = marker.toImage();
  int imageInkLeft = alone.width(), imageInkRight = -1;
  for (int y = 0; y < alone.height(); ++y)
    for (int x = 0; x < alone.width(); ++x)
      if (qAlpha(alone.pixel(x, y)) > 0) {
        imageInkLeft = std::min(imageInkLeft, x);
        imageInkRight = std::max(imageInkRight, x);
      }
  int inkLeft = cell.width(), inkRight = -1;
  for (int y = 0; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x)
      if (QColor(cell.pixel(x, y)) == Qt::black) {
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x);
      }
  int left = inkLeft - imageInkLeft;
  int right = (cell.width() - 1) - (inkRight + (alone.width() - 1 - imageInkRight));
  return {left, right};
}

TEST_F(DesktopTest, NoDateOrCaptionIsCutUnderAnyDesktopFont) {
  ShipFiles();
  TAppearance restore;
  const char* families[] = {"DejaVu Sans", "Noto Sans", "Liberation Sans", "Cantarell"};
  for (const char* styleName : {"Fusion", "Windows"}) {
    QApplication::setStyle(QStyleFactory::create(styleName));
    // The shipped name days, as the window loaded them.
    TNameDayTable nameDays;
    LoadNameDays(testing::kData + "/svatky.ini", nameDays);
    TNoteList notes;
    for (const char* family : families) {
      for (int points = 8; points <= 14; ++points) {
        QApplication::setFont(QFont(family, points));
        // The family itself, not a stand-in for one that is missing.
        ASSERT_EQ(QFontInfo(QApplication::font()).family(), family);
        auto form = Open();
        form->show();
        QTableView& view = *form->report;
        auto& model = dynamic_cast<TDayListModel&>(*view.model());
        // Every date of a leap year, from a Monday, the 1st of January 2024.
        TSettings leapYear;
        leapYear.listDays = 366;
        leapYear.pastDays = 0;
        model.ShowRows(TDayListView(leapYear, nameDays, notes, MakeDate(2024, 1, 1)));
        std::string where = std::string(styleName) + ", " + family + " " + std::to_string(points);
        int cut = 0;
        for (int row = 0; row < 366; ++row) {
          QModelIndex date = model.index(row, 1);
          if (Ink(PaintCell(view, date, view.columnWidth(1))) != Ink(PaintCell(view, date, kWide)))
            ++cut;
        }
        EXPECT_EQ(cut, 0) << where << ": dates cut";
        for (int column : {1, 2}) {
          const QHeaderView& header = *view.horizontalHeader();
          QImage shown = CaptionInk(header, model, column, header.sectionSize(column));
          EXPECT_FALSE(shown.isNull());
          EXPECT_EQ(shown, CaptionInk(header, model, column, kWide))
              << where << ": caption of column " << column << " cut";
        }
        // "Datum", at the right of its section, and "Svátek", at the left of
        // the next, are kept apart by at least a blank.
        const QHeaderView& header = *view.horizontalHeader();
        int gap = header.sectionSize(1) - 1 - CaptionInkRect(header, model, 1).right() +
                  CaptionInkRect(header, model, 2).left();
        EXPECT_GE(gap, header.fontMetrics().horizontalAdvance(' '))
            << where << ": Datum and Svátek " << gap << " px apart";
        // From Wednesday 3 January: the weekend, then today, Monday the 8th.
        TSettings aroundAWeekend;
        aroundAWeekend.listDays = 7;
        aroundAWeekend.pastDays = 5;
        model.ShowRows(TDayListView(aroundAWeekend, nameDays, notes, MakeDate(2024, 1, 8)));
        for (int row : {3, 4, 5}) {
          QModelIndex marker = model.index(row, 0);
          auto [left, right] = MarkerGaps(view, marker, form->ImageList1[row == 5 ? 0 : 1]);
          EXPECT_LE(std::abs(left - right), 1) << where << ": marker of row " << row;
        }
        // The status text, descenders included ("j", "p"), as a label
        // with room for anything paints it.
        QLabel* panel = form->StatusBar1->findChild<QLabel*>();
        ASSERT_NE(panel, nullptr);
        panel->setText(QString::fromUtf8("Už jsi prožil 9490 dní, což je přibližně 227760 hodin"));
        QApplication::processEvents();
        EXPECT_TRUE(testing::ShowsItsTextWhole(*panel)) << where << ": status text cut";
        std::printf("%s, %s %d pt: scale %.3f, date column %d px, status bar %d px\n", styleName,
                    family, points, form->TextScale(), view.columnWidth(1),
                    form->StatusBar1->height());
      }
    }
  }
}

// On Thursday 24 December 2026: from Tuesday the 22nd, today the third row
// (a public holiday), the holidays of the 25th and 26th (a Saturday),
// Sunday the 27th.
TEST_F(DesktopTest, AScreenReaderHearsTheMarkersAndTheListsName) {
  ShipFiles();
  PinClock([] { return MakeDate(2026, 12, 24) + 0.5; });
  auto form = Open();
  form->show();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->report);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->text(QAccessible::Name), "Seznam dnů");
  QAccessibleTableInterface* table = list->tableInterface();
  ASSERT_NE(table, nullptr);
  const char* expected[] = {"",
                            "",
                            "dnes, ostatní svátek: Štědrý den",
                            "ostatní svátek: 1. svátek vánoční",
                            "ostatní svátek: 2. svátek vánoční",
                            "víkend",
                            "",
                            "",
                            ""};
  for (int row = 0; row < 9; ++row) {
    QAccessibleInterface* cell = table->cellAt(row, 0);
    ASSERT_NE(cell, nullptr) << row;
    EXPECT_EQ(cell->text(QAccessible::Name), QString::fromUtf8(expected[row])) << "row " << row;
  }
  // The other cells read their texts.
  EXPECT_EQ(table->cellAt(2, 1)->text(QAccessible::Name), "24.12.");
}

// The marker's ink in a cell: the pixels that stand out from the cell's
// background as a graphic must (WCAG's 3 : 1 for what is not text).
std::vector<bool> MarkerInk(const QImage& image, const QRect& cell) {
  std::map<QRgb, int> counts;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) ++counts[image.pixel(x, y)];
  QRgb background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                      return a.second < b.second;
                    })->first;
  std::vector<bool> ink;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      ink.push_back(Contrast(QColor(image.pixel(x, y)), QColor(background)) >= 3);
  return ink;
}

// On Thursday 24 December 2026 the holidays of the 25th and 26th (a
// Saturday) show a marker of their own, apart from Sunday's asterisk, and
// readable on a plain and a selected row, under the light and the dark
// scheme.
TEST_F(DesktopTest, HolidaysHaveAMarkerOfTheirOwnUnderALightAndADarkScheme) {
  ShipFiles();
  TAppearance restore;
  for (bool dark : {false, true}) {
    const char* scheme = dark ? "dark" : "light";
    QApplication::setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());
    PinClock([] { return MakeDate(2026, 12, 24) + 0.5; });
    auto form = Open();
    form->show();
    form->report->selectRow(4);
    QImage image = form->report->viewport()->grab().toImage();
    QAbstractItemModel* model = form->report->model();
    auto cell = [&](int row) { return form->report->visualRect(model->index(row, 0)); };
    std::vector<bool> holiday = MarkerInk(image, cell(3)), weekend = MarkerInk(image, cell(5));
    EXPECT_NE(std::count(holiday.begin(), holiday.end(), true), 0) << scheme;
    EXPECT_NE(holiday, weekend) << scheme;
    for (int row : {3, 4}) {
      double contrast = TextContrast(image, cell(row));
      EXPECT_GE(contrast, 3) << scheme << " row " << row;
      std::printf("%s scheme, %s holiday marker: contrast %.1f : 1\n", scheme,
                  row == 4 ? "selected" : "plain", contrast);
    }
  }
}

// The tooltip of the cell under the mouse, as a person rests the mouse on
// it; empty when none shows.
QString ToolTipAt(QTableView& view, const QModelIndex& index) {
  QToolTip::hideText();  // which takes its time
  if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 1500)) return "still showing";
  QTest::mouseMove(view.viewport(), view.visualRect(index).center());
  if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 1500)) return QString();
  return QToolTip::text();
}

// On Monday 28 September 2026, Den české státnosti: the caption, today's
// marker, its tooltip and accessible text say so; the other cells of the
// row name it in their tooltips; a cut cell shows its whole text, a cell
// shown whole and no holiday's has no tooltip.
TEST_F(DesktopTest, AHolidaysRowNamesItAndACutCellShowsItsWholeText) {
  const std::string longNote =
      "Vinobraní u babičky na Mělnicku, vezmi košík, nůžky a svetr na večer";
  ShipFiles("9\n28\n" + longNote + "\n9\n29\n" + longNote + "\n");
  PinClock([] { return MakeDate(2026, 9, 28) + 0.5; });
  auto form = Open();
  form->show();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  EXPECT_EQ(form->windowTitle(), "Dnes je 28. září 2026 - pondělí, Den české státnosti");
  QTableView& view = *form->report;
  QAbstractItemModel* model = view.model();
  const QString statehood = "státní svátek: Den české státnosti";

  EXPECT_EQ(ToolTipAt(view, model->index(2, 0)), "dnes, " + statehood);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->report);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->tableInterface()->cellAt(2, 0)->text(QAccessible::Name), "dnes, " + statehood);
  EXPECT_EQ(ToolTipAt(view, model->index(2, 2)), statehood);  // "Václav", shown whole
  QString cut = ToolTipAt(view, model->index(2, 3));
  EXPECT_TRUE(cut.contains(QString::fromStdString(longNote))) << cut.toStdString();
  EXPECT_TRUE(cut.contains(statehood)) << cut.toStdString();
  // The next day is no holiday: its cut note shows whole, its name day nothing.
  cut = ToolTipAt(view, model->index(3, 3));
  EXPECT_TRUE(cut.contains(QString::fromStdString(longNote))) << cut.toStdString();
  EXPECT_FALSE(cut.contains("svátek")) << cut.toStdString();
  EXPECT_EQ(ToolTipAt(view, model->index(3, 2)), "");
}

TEST_F(DesktopTest, ShiftF10OpensTheMenuAtTheCurrentRowAsTheMenuKeyDoes) {
  ShipFiles();
  auto form = Open();
  form->show();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->report->setFocus();
  form->report->setCurrentIndex(form->report->model()->index(4, 1));

  QTest::keyClick(form->report, Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_TRUE(form->PopupMenu1->isVisible());
  QPoint shiftF10 = form->PopupMenu1->pos();
  form->PopupMenu1->hide();
  QRect row = form->report->visualRect(form->report->currentIndex());
  EXPECT_TRUE(row.contains(form->report->viewport()->mapFromGlobal(shiftF10)));

  // The Menu key, as the desktop's platform hands it to the window.
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
  QApplication::sendEvent(form->windowHandle(), &menuKey);
  ASSERT_TRUE(form->PopupMenu1->isVisible());
  EXPECT_EQ(form->PopupMenu1->pos(), shiftF10);
  form->PopupMenu1->hide();

  // F10 alone and other keys open nothing.
  QTest::keyClick(form->report, Qt::Key_F10);
  EXPECT_FALSE(form->PopupMenu1->isVisible());
}

}  // namespace
}  // namespace kalmora
