#include "window/Unit1.h"

#include <unistd.h>

#include <QDesktopServices>
#include <QEvent>
#include <QHeaderView>
#include <QProxyStyle>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "daylist/data_model.h"
#include "daylist/day_list.h"
#include "daylist/errors.h"
#include "files/file_error.h"
#include "files/loaders.h"
#include "ui_Unit1.h"
#include "window/error_box.h"

// The marker images are compiled into this library; a static library needs
// its resources registered by hand.
static void RegisterResources() { Q_INIT_RESOURCE(resources); }

namespace kalmora {

TForm1* Form1 = nullptr;

namespace {

// The window is this much wider than the notes column.
constexpr std::int64_t kWidthBesideNotes = 205;

void OpenWithDesktop(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

TEditorLauncher& CurrentLauncher() {
  static TEditorLauncher launcher = OpenWithDesktop;
  return launcher;
}

// Sizes from the settings file go to the window unchecked, but Qt takes
// nothing below 0 or above its largest widget size.
int WidgetSize(std::int64_t size) {
  return static_cast<int>(std::clamp<std::int64_t>(size, 0, QWIDGETSIZE_MAX));
}

// The list's cells keep a margin of one pixel beside their text, as a report
// list does, so that a date such as "22.12." fits its 43-pixel column in the
// desktop's default font.
class TReportStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_FocusFrameHMargin) return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

Qt::Alignment AlignmentNamed(const QString& name) {
  return name == u"right" ? Qt::AlignRight : Qt::AlignLeft;
}

QString WorkingFolder() {
  std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
  if (!path) ThrowSystemError(errno);
  QString folder = QString::fromLocal8Bit(path.get());
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

}  // namespace

void SetEditorLauncher(TEditorLauncher launcher) {
  CurrentLauncher() = launcher ? std::move(launcher) : OpenWithDesktop;
}

bool IsStartSwitch(int argc, char** argv) {
  return argc > 1 && std::strcmp(argv[1], "-start") == 0;
}

TForm1::TForm1(const TDateConventions& conventions, bool startSwitch, QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::Form1>()),
      conventions_(conventions),
      startSwitch_(startSwitch) {
  RegisterResources();
  ui_->setupUi(this);
  report = ui_->report;
  StatusBar1 = ui_->StatusBar1;
  Edit1 = ui_->Edit1;
  Reload1 = ui_->Reload1;
  Timer1 = new TAutoCloseTimer(this);
  ImageList1 = {QPixmap(":/markers/today"), QPixmap(":/markers/weekend")};
  outerSize_ = size();
  setFixedSize(size());

  SetUpList();
  SetUpStatusBar();
  SetUpMenu();
  connect(Timer1, &TAutoCloseTimer::Timer, this, [this] { RunGuarded([this] { Timer1Timer(); }); });

  Form1 = this;
  RunGuarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::SetUpList() {
  auto* style = new TReportStyle();
  style->setParent(this);
  report->setStyle(style);
  model_ = new TDayListModel(NameDays(), Notes(), this);
  QStringList alignments = report->property("columnAlignments").toStringList();
  QList<Qt::Alignment> aligned;
  for (const QString& name : alignments) aligned.append(AlignmentNamed(name));
  model_->SetColumns(report->property("columnCaptions").toStringList(), aligned);
  model_->SetMarkers(ImageList1);
  report->setModel(model_);

  QHeaderView* header = report->horizontalHeader();
  header->setMinimumSectionSize(0);
  header->setStretchLastSection(false);
  header->setSectionsClickable(false);
  QStringList widths = report->property("columnWidths").toStringList();
  for (int column = 0; column < widths.size(); ++column)
    report->setColumnWidth(column, widths[column].toInt());
  header->setSectionResizeMode(0, QHeaderView::Fixed);

  QHeaderView* rows = report->verticalHeader();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(report->fontMetrics().height() + 4);
}

void TForm1::SetUpStatusBar() {
  statusPanel_ = new QLabel(StatusBar1->property("panelText").toString(), StatusBar1);
  statusPanel_->setFixedWidth(StatusBar1->property("panelWidth").toInt());
  StatusBar1->addWidget(statusPanel_);
}

void TForm1::SetUpMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->addAction(Edit1);
  PopupMenu1->addAction(Reload1);
  connect(report, &QWidget::customContextMenuRequested, this, [this](const QPoint& where) {
    PopupMenu1->popup(report->viewport()->mapToGlobal(where));
  });
  connect(Edit1, &QAction::triggered, this, [this] { RunGuarded([this] { Edit1Click(); }); });
  connect(Reload1, &QAction::triggered, this, [this] { RunGuarded([this] { Reload1Click(); }); });
}

void TForm1::FormCreate() {
  model_->Clear();
  TSettings& settings = Settings();
  LoadSettings("setup.ini", conventions_, Now(), settings);
  statusPanel_->setText(QString::fromStdString(StatusText(DaysLived(Now(), settings.birthday))));
  SetOuterHeight(settings.windowHeight);
  SetNotesColumnWidth(settings.notesColumnWidth);
  SetOuterWidth(static_cast<std::int64_t>(settings.notesColumnWidth) + kWidthBesideNotes);
  Timer1->SetInterval(static_cast<std::uint32_t>(settings.autoCloseMs));
  TMoment today = Now();
  stayOpen_ = false;
  LoadNameDays("svatky.ini");
  LoadNotes("poznamky.ini");
  setWindowTitle(QString::fromStdString(CaptionText(today, conventions_)));
  ShowDayList(today);
  if (startSwitch_ && !stayOpen_) Timer1->SetEnabled(true);
}

// Shows every row up to where the calendar ends, then fails there as the
// row-by-row build would, with the rows before it left in the list.
void TForm1::ShowDayList(TMoment today) {
  const TSettings& settings = Settings();
  TRowRange range = RowOffsets(settings);
  std::int64_t buildable = BuildableRowCount(range, today);
  model_->ShowRows(range.first, static_cast<int>(buildable), today);
  stayOpen_ = AnyWatchedNotes(settings, today, Notes());
  if (buildable < range.count) throw TDateEncodeError();
}

void TForm1::Timer1Timer() { close(); }

void TForm1::Edit1Click() {
  QString folder = WorkingFolder();
  setWindowTitle(folder);
  CurrentLauncher()(folder + "poznamky.ini");
}

void TForm1::Reload1Click() { FormCreate(); }

void TForm1::SetOuterHeight(std::int64_t height) {
  outerSize_.setHeight(WidgetSize(height));
  ApplyOuterSize();
}

void TForm1::SetOuterWidth(std::int64_t width) {
  outerSize_.setWidth(WidgetSize(width));
  ApplyOuterSize();
}

void TForm1::SetNotesColumnWidth(std::int64_t width) {
  report->setColumnWidth(3, WidgetSize(width));
}

// The sizes count the window manager's frame, which is known only once the
// window is framed; until then, and without a frame, the client gets them.
void TForm1::ApplyOuterSize() {
  QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  appliedFrame_ = frame;
  setFixedSize(std::max(0, outerSize_.width() - frame.left() - frame.right()),
               std::max(0, outerSize_.height() - frame.top() - frame.bottom()));
}

bool TForm1::event(QEvent* event) {
  bool handled = QMainWindow::event(event);
  if ((event->type() == QEvent::Move || event->type() == QEvent::Show) && windowHandle() &&
      windowHandle()->frameMargins() != appliedFrame_)
    ApplyOuterSize();
  return handled;
}

}  // namespace kalmora
