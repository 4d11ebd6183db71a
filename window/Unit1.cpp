#include "window/Unit1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <system_error>

#include "daylist/data_model.h"
#include "daylist/day_list.h"
#include "daylist/errors.h"
#include "files/conflict_copy.h"
#include "files/file_error.h"
#include "people/people_folder.h"
#include "ui_Unit1.h"
#include "window/birthday_dialog.h"
#include "window/columns.h"
#include "window/desktop_editor.h"
#include "window/error_box.h"
#include "window/first_use.h"
#include "window/keyboard_menu.h"
#include "window/note_dialog.h"
#include "window/report_delegate.h"
#include "window/text_scale.h"
#include "window/window_resources.h"
#include "writing/birthday_setting.h"
#include "writing/note_adding.h"
#include "writing/working_folder.h"

namespace kalmora {

namespace {

// The window is this much wider than the notes column.
constexpr std::int64_t kWidthBesideNotes = 205;
constexpr int kCopiesMergedShownMs = 30000;
// The notice of a new day that keeps the window open stays this long.
constexpr int kNewDayShownMs = 5 * 60 * 1000;
// How much of the coming row's notes the notice names.
constexpr std::size_t kNewDayNotesBytes = 60;

// What the window says when no editor could show the notes.
std::string EditorFailure(TEditorEnd end) {
  const std::string start = "Poznámky nelze otevřít v editoru: ";
  switch (end) {
    case eeNoAnswer:
      return start + "plocha do 30 sekund neodpověděla; zkuste to znovu.";
    default:
      return start +
             "plocha nemá pro prostý text žádný editor, který by šel spustit. Vyberte ho "
             "příkazem xdg-mime default NÁZEV.desktop text/plain, například xdg-mime default "
             "org.gnome.gedit.desktop text/plain.";
  }
}

void ShowEditorFailure(const TErrorBox& box, const std::string& message, const std::string& path) {
  RunGuarded(box, [&] {
    TFileError error(kFileNotFound, fkRefusal, message);
    error.SetFile(path);
    throw error;
  });
}

// The desktop's editor, through the helper that the window owns; the window
// hears of a failure later, from the event loop, and says so.
void OpenWithDesktop(const std::string& path, QObject& window, const TErrorBox& box) {
  bool started = OpenInTextEditor(path, &window, [path, box](TEditorEnd end) {
    ShowEditorFailure(box, EditorFailure(end), path);
  });
  if (!started)
    ShowEditorFailure(
        box, "Poznámky nelze otevřít v editoru: chybí pomocný program kalmora-editor.", path);
}

// Sizes from the settings file go to the window unchecked, but no window
// can be smaller than nothing or larger than the screen that shows it.
int WidgetSize(std::int64_t size, int largest = QWIDGETSIZE_MAX) {
  return static_cast<int>(std::clamp<std::int64_t>(size, 0, std::max(0, largest)));
}

Qt::Alignment AlignmentNamed(const QString& name) {
  return name == u"right" ? Qt::AlignRight : Qt::AlignLeft;
}

}  // namespace

bool IsStartSwitch(int argc, char** argv) {
  return argc > 1 && std::strcmp(argv[1], "-start") == 0;
}

TFolderPreload::TFolderPreload(const TDateConventions& conventions,
                               const TWindowEnvironment& environment) {
  auto load = [conventions, folder = environment.folder, cache = environment.contactCache,
               now = environment.clock()] {
    TResult result{.now = now, .loaded = {}, .settingsTaken = false, .error = {}};
    try {
      LoadWorkingFolder(folder, TSettingsAccess::saCreateWhenMissing, conventions, now,
                        result.loaded, [&] { result.settingsTaken = true; });
      LoadPeople(folder, result.loaded, cache);
    } catch (...) {
      result.error = std::current_exception();
    }
    return result;
  };
  try {
    result_ = std::async(std::launch::async, load);
  } catch (const std::system_error&) {
    // No thread to be had (a limit on processes or on memory): the files are
    // read when the window takes them, as without a preload.
    result_ = std::async(std::launch::deferred, load);
  }
}

TFolderPreload::TResult TFolderPreload::Take() { return result_.get(); }

TForm1::TForm1(const TDateConventions& conventions, TWindowEnvironment environment,
               bool startSwitch, QWidget* parent, TFolderPreload* preload)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::Form1>()),
      conventions_(conventions),
      environment_(std::move(environment)),
      startSwitch_(startSwitch) {
  RegisterWindowResources();
  ui_->setupUi(this);
  report = ui_->report;
  StatusBar1 = ui_->StatusBar1;
  Edit1 = ui_->Edit1;
  Reload1 = ui_->Reload1;
  Timer1 = new TAutoCloseTimer(this);
  ImageList1 = {QPixmap(":/markers/today"), QPixmap(":/markers/weekend"),
                QPixmap(":/markers/holiday")};

  SetUpList();
  designedClient_ = Scaled(size());
  ApplyWindowSize();
  SetUpStatusBar();
  SetUpMenu();
  connect(Timer1, &TAutoCloseTimer::Timer, this, [this] { Guarded([this] { Timer1Timer(); }); });
  // Whoever uses the window keeps it: the -start countdown ends for good.
  connect(new TFirstUse(this), &TFirstUse::Used, Timer1, &TAutoCloseTimer::StopForGood);
  FollowDayAndFiles();

  Guarded([this, preload] { preload ? FormCreateFrom(preload->Take()) : FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::Guarded(const std::function<void()>& handler) const {
  RunGuarded(environment_.errorBox, handler);
}

void TForm1::SetUpList() {
  TReportDelegate::TColours colours{report->property("textColor").value<QColor>(),
                                    report->property("selectionColor").value<QColor>(),
                                    report->property("selectedTextColor").value<QColor>()};
  report->setItemDelegate(new TReportDelegate(colours, kMarkerColumn, report));
  model_ = new TDayListModel(this);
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
  QList<int> widths;
  for (const QString& width : report->property("columnWidths").toStringList())
    widths.append(width.toInt());
  scale_ = DesktopTextScale(*report, widths);
  for (int column = 0; column < widths.size(); ++column)
    report->setColumnWidth(column, WidgetSize(Scaled(widths[column])));
  header->setSectionResizeMode(kMarkerColumn, QHeaderView::Fixed);

  QHeaderView* rows = report->verticalHeader();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(report->fontMetrics().height() + 4);
}

// The status bar's designed height grows with the desktop's text, and is
// never less than its panel needs: a cut status text loses its descenders.
void TForm1::SetUpStatusBar() {
  statusPanel_ = new QLabel(StatusBar1->property("panelText").toString(), StatusBar1);
  statusPanel_->setFixedWidth(WidgetSize(Scaled(StatusBar1->property("panelWidth").toInt())));
  StatusBar1->addWidget(statusPanel_);
  int designed = StatusBar1->maximumHeight();
  StatusBar1->setMaximumHeight(QWIDGETSIZE_MAX);
  int needed = StatusBar1->sizeHint().height();
  StatusBar1->setFixedHeight(std::max(WidgetSize(Scaled(designed)), needed));
}

void TForm1::SetUpMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->addAction(Edit1);
  PopupMenu1->addAction(Reload1);
  NewNote1 = new QAction("&Nová poznámka…", this);
  NewNote1->setShortcut(QKeySequence(Qt::Key_Insert));
  NewNote1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  report->addAction(NewNote1);
  PopupMenu1->addAction(NewNote1);
  Birthday1 = new QAction("N&arozeniny…", this);
  PopupMenu1->addAction(Birthday1);
  connect(report, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& where) { PopupMenuAt(where); });
  // Shift+F10 is the desktop's other menu key.
  auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), report);
  menuKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(menuKey, &QShortcut::activated, this, [this] { PopupMenuAtCurrentRow(); });
  new TKeyboardContextMenu(*report, [this] { PopupMenuAtCurrentRow(); });
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  connect(quit, &QShortcut::activated, this, &QWidget::close);
  connect(Edit1, &QAction::triggered, this, [this] { Guarded([this] { Edit1Click(); }); });
  connect(Reload1, &QAction::triggered, this, [this] { Guarded([this] { Reload1Click(); }); });
  connect(NewNote1, &QAction::triggered, this, [this] { Guarded([this] { NewNote1Click(); }); });
  connect(Birthday1, &QAction::triggered, this, [this] { Guarded([this] { Birthday1Click(); }); });
}

// The clock is read once: a load just before midnight shows one day in the
// caption, the status text and the today marker alike.
void TForm1::FormCreate() {
  model_->Clear();
  fileWatcher_->Snapshot();
  auto ownSettings = qScopeGuard([this] { fileWatcher_->TakeIfCreated(kSettingsFile); });
  TMoment now = environment_.clock();
  LoadWorkingFolder(environment_.folder, TSettingsAccess::saCreateWhenMissing, conventions_, now,
                    loaded_, [&] { TakeSettings(now); });
  LoadPeople(environment_.folder, loaded_, environment_.contactCache);
  ShowLoaded(now);
}

// The first load, as FormCreate would have made it.
void TForm1::FormCreateFrom(TFolderPreload::TResult preloaded) {
  model_->Clear();
  loaded_ = std::move(preloaded.loaded);
  if (preloaded.settingsTaken) TakeSettings(preloaded.now);
  if (preloaded.error) std::rethrow_exception(preloaded.error);
  ShowLoaded(preloaded.now);
}

void TForm1::TakeSettings(TMoment now) {
  const TSettings& settings = loaded_.settings;
  statusPanel_->setText(QString::fromStdString(StatusText(DaysLived(now, settings.birthday))));
  SetOuterHeight(Scaled(settings.windowHeight));
  SetNotesColumnAndOuterWidth(Scaled(settings.notesColumnWidth));
  Timer1->SetInterval(static_cast<std::uint32_t>(settings.autoCloseMs));
  stayOpen_ = false;
}

void TForm1::ShowLoaded(TMoment now) {
  dayWatcher_->ShowsDayOf(now);
  ShowCopiesMerged();
  setWindowTitle(QString::fromStdString(CaptionText(now, conventions_)));
  ShowDayList(
      TDayListView(loaded_.settings, loaded_.nameDays, loaded_.notes, now, loaded_.people.get()),
      now);
  peopleWarning_.Tell(this, loaded_.peopleWarnings);
  if (startSwitch_ && !stayOpen_) Timer1->SetEnabled(true);
}

// What the load merged into the notes, said once in the status bar, since
// a merged copy is gone at the next load.
void TForm1::ShowCopiesMerged() {
  QStringList lines;
  for (const TCopyMerge& merge : loaded_.copies)
    if (std::string text = CopyMergeText(merge); !text.empty())
      lines << QString::fromStdString(text);
  for (const std::string& copy : loaded_.unmergedCopies)
    lines << QString::fromStdString(UnmergedCopyText(copy));
  if (!lines.isEmpty()) StatusBar1->showMessage(lines.join(u"; "), kCopiesMergedShownMs);
}

// Shows every row up to where the calendar ends, then fails there, with the
// rows before it left in the list. Today's row is the current one, so that
// a new note starts on today.
void TForm1::ShowDayList(const TDayListView& rows, TMoment today) {
  model_->ShowRows(rows);
  MakeCurrent(today);
  std::optional<std::int64_t> staying = rows.FirstStayingRow();
  stayOpen_ = staying.has_value();
  stayingNotice_ = staying ? NewDayNotice(rows, *staying) : QString();
  rows.ThrowIfCut();
}

// The row of a date becomes the current one, where the list shows it; the
// list still starts at its first row where that shows the current one too.
void TForm1::MakeCurrent(TMoment date) {
  std::optional<int> row = model_->RowOfDate(date);
  if (!row) return;
  report->scrollToTop();
  report->setCurrentIndex(model_->index(*row, kDateColumn));
  report->scrollTo(report->currentIndex(), QAbstractItemView::EnsureVisible);
}

void TForm1::Timer1Timer() { close(); }

// The files and the contacts, and the day; both wait while a dialog or the
// error box is open.
void TForm1::FollowDayAndFiles() {
  pendingReload_ = new TPendingReload(this);
  fileWatcher_ = new TFolderWatcher(environment_.folder, {kSettingsFile, kNameDaysFile, kNotesFile},
                                    kPeopleFolder, this);
  dayWatcher_ = new TDayTurnWatcher(environment_.clock, this);
  connect(fileWatcher_, &TFolderWatcher::FilesChanged, this,
          [this] { pendingReload_->Ask(rrFilesChanged); });
  connect(dayWatcher_, &TDayTurnWatcher::DayTurned, this,
          [this] { pendingReload_->Ask(rrDayTurned); });
  connect(pendingReload_, &TPendingReload::FollowFiles, this,
          [this] { Guarded([this] { FollowFiles(); }); });
  connect(pendingReload_, &TPendingReload::TurnDay, this,
          [this] { Guarded([this] { TurnDay(); }); });
  // The watches end together as the program quits (see TFolderWatcher::Stop).
  if (QCoreApplication* application = QCoreApplication::instance())
    connect(application, &QCoreApplication::aboutToQuit, this, [this] {
      fileWatcher_->Stop();
      dayWatcher_->Stop();
    });
}

void TForm1::FollowFiles() {
  std::optional<TMoment> current = model_->DateOfRow(report->currentIndex().row());
  // Also where the load ends in an error, among the rows it showed.
  auto keepRow = qScopeGuard([&] {
    if (current) MakeCurrent(*current);
  });
  FormCreate();
}

// As a fresh -start on the new day would: where the day brings notes into
// the watched rows, the window keeps open and says why.
void TForm1::TurnDay() {
  bool wasStaying = stayOpen_;
  FormCreate();
  if (!stayOpen_ || wasStaying) return;
  Timer1->StopForGood();
  StatusBar1->showMessage(stayingNotice_, kNewDayShownMs);
}

// "Nový den: blíží se 27.12. Koledy", the first watched row with notes.
// Offset 0 is today's row.
QString TForm1::NewDayNotice(const TDayListView& rows, std::int64_t index) {
  std::int64_t offset = rows.Range().first + index;
  const char* when = offset == 0 ? "dnes " : offset > 0 ? "blíží se " : "";
  std::string notes = rows.NotesOf(index, kNewDayNotesBytes);
  if (rows.NotesOf(index, kNewDayNotesBytes + 1).size() > notes.size()) notes += "…";
  return QString::fromUtf8("Nový den: " + std::string(when) + rows.DateTextOf(index) + " " + notes);
}

// The working folder's path with a closing "/", as the caption shows it.
std::string TForm1::FolderPath() const { return InFolder(environment_.folder, ""); }

void TForm1::Edit1Click() {
  std::string folder = FolderPath();
  setWindowTitle(QString::fromLocal8Bit(folder.data(), static_cast<qsizetype>(folder.size())));
  std::string notes = folder + kNotesFile;
  if (environment_.launcher)
    environment_.launcher(notes);
  else
    OpenWithDesktop(notes, *this, environment_.errorBox);
}

void TForm1::Reload1Click() { FormCreate(); }

// The date of the current row, or today's where no row is current.
void TForm1::NewNote1Click() {
  std::optional<TMoment> rowDate = model_->DateOfRow(report->currentIndex().row());
  TNoteDialog dialog(SplitDate(rowDate.value_or(environment_.clock())), this);
  if (dialog.exec() != QDialog::Accepted) return;
  AddNote(InFolder(environment_.folder, kNotesFile), dialog.Note());
  Reload1Click();
  TCalendarDate date = dialog.RowDate();
  MakeCurrent(MakeDate(date.year, date.month, date.day));
}

void TForm1::Birthday1Click() {
  TBirthdayDialog dialog(SplitDate(loaded_.settings.birthday), SplitDate(environment_.clock()),
                         this);
  if (dialog.exec() != QDialog::Accepted) return;
  SetBirthday(InFolder(environment_.folder, kSettingsFile), dialog.Birthday());
  Reload1Click();
}

std::int64_t TForm1::Scaled(std::int64_t pixels) const { return ScaledPixels(pixels, scale_); }

QSize TForm1::Scaled(QSize designed) const {
  return QSize(WidgetSize(Scaled(designed.width())), WidgetSize(Scaled(designed.height())));
}

QSize TForm1::AvailableArea() const {
  QScreen* shownOn = screen();
  if (!shownOn) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  return shownOn->availableGeometry().size();
}

void TForm1::SetOuterHeight(std::int64_t height) {
  outerHeight_ = WidgetSize(height, AvailableArea().height());
  ApplyWindowSize();
}

// The window is wider than the notes column by the other columns; the notes
// column gets no more than the window, kept within the screen, can show.
void TForm1::SetNotesColumnAndOuterWidth(std::int64_t notesWidth) {
  std::int64_t besideNotes = Scaled(kWidthBesideNotes);
  outerWidth_ = WidgetSize(notesWidth + besideNotes, AvailableArea().width());
  // What is left beside the other columns; WidgetSize makes less than
  // nothing nothing.
  int left = static_cast<int>(std::max<std::int64_t>(*outerWidth_ - besideNotes, 0));
  report->setColumnWidth(kNotesColumn, WidgetSize(notesWidth, left));
  ApplyWindowSize();
}

QSize TForm1::OuterSize() const {
  QSize client = size();
  QMargins frame = appliedFrame_;
  return QSize(outerWidth_.value_or(client.width() + frame.left() + frame.right()),
               outerHeight_.value_or(client.height() + frame.top() + frame.bottom()));
}

// The sizes a load sets count the window manager's frame, which is known only
// once the window is framed; until then, and without a frame, the client
// gets them. Until a load sets them, the client keeps its designed size.
void TForm1::ApplyWindowSize() {
  QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  appliedFrame_ = frame;
  int width = outerWidth_ ? *outerWidth_ - frame.left() - frame.right() : designedClient_.width();
  int height =
      outerHeight_ ? *outerHeight_ - frame.top() - frame.bottom() : designedClient_.height();
  setFixedSize(std::max(0, width), std::max(0, height));
}

// The Menu key and Shift+F10: the menu opens on the current row, or at the
// top of the list when there is none, on its first item.
void TForm1::PopupMenuAtCurrentRow() {
  QRect row = report->visualRect(report->currentIndex());
  QPoint where = row.isValid() ? row.center() : QPoint(0, 0);
  PopupMenuAt(where);
  MakeFirstItemCurrent(*PopupMenu1);
}

void TForm1::PopupMenuAt(QPoint inList) {
  PopupMenu1->popup(report->viewport()->mapToGlobal(inList));
}

bool TForm1::event(QEvent* event) {
  bool handled = QMainWindow::event(event);
  if ((event->type() == QEvent::Move || event->type() == QEvent::Show) && windowHandle() &&
      windowHandle()->frameMargins() != appliedFrame_)
    ApplyWindowSize();
  return handled;
}

}  // namespace kalmora
