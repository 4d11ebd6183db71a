#pragma once

#include <QAction>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QStatusBar>
#include <QTableView>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "daylist/date_text.h"
#include "daylist/day_list.h"
#include "daylist/moment.h"
#include "window/auto_close_timer.h"
#include "window/day_list_model.h"
#include "window/day_turn_watcher.h"
#include "window/folder_watcher.h"
#include "window/pending_reload.h"
#include "window/people_warning.h"
#include "window/window_environment.h"
#include "writing/working_folder.h"

namespace Ui {
class Form1;
}

namespace kalmora {

// The window's first load, begun on a thread of its own before Qt starts, so
// that large files are read while Qt sets itself up. The environment's clock
// is read when it begins, and its folder is the one read.
class TFolderPreload {
 public:
  struct TResult {
    TMoment now;
    TLoadedFolder loaded;
    bool settingsTaken = false;  // the settings were read before any error
    std::exception_ptr error;
  };

  TFolderPreload(const TDateConventions& conventions, const TWindowEnvironment& environment);
  // Waits for the load, which waits for nothing without a bound.
  TResult Take();

 private:
  std::future<TResult> result_;
};

// Kalmora's one window: the day list, its status bar and the auto-close timer.
// Its names are those of the window's design: the form, its widgets and its
// handlers (FormCreate, Timer1Timer, Edit1Click, Reload1Click) keep them, so
// that the design and the code read side by side.
class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // Shows the files of the environment's working folder, going by its clock
  // and showing errors in its error box. Runs the load sequence before it
  // returns; its errors are shown at once. With `preload`, its load is the
  // first one.
  TForm1(const TDateConventions& conventions, TWindowEnvironment environment, bool startSwitch,
         QWidget* parent = nullptr, TFolderPreload* preload = nullptr);
  ~TForm1() override;

  // The load sequence, at creation and on "Reload".
  void FormCreate();
  void Timer1Timer();
  void Edit1Click();
  void Reload1Click();
  // "Nová poznámka…": the dialog on the current row's date; OK adds the
  // note to the notes file and reloads.
  void NewNote1Click();
  // "Narozeniny…": the dialog on the birthday of the settings; OK writes it
  // into the settings file and reloads.
  void Birthday1Click();
  // The files changed on disk: loaded again, the current row's date kept.
  void FollowFiles();
  // The local date moved on: loaded again as Reload does, today current.
  void TurnDay();

  // The size the load asked for, frame included, as the screen can hold it.
  QSize OuterSize() const;
  // How much larger than the designed text the desktop's text is.
  double TextScale() const { return scale_; }
  bool StayOpen() const { return stayOpen_; }
  QString StatusPanelText() const { return statusPanel_->text(); }

  QTableView* report;
  QStatusBar* StatusBar1;
  TAutoCloseTimer* Timer1;
  QMenu* PopupMenu1;
  QAction* Edit1;
  QAction* Reload1;
  QAction* NewNote1;
  QAction* Birthday1;
  QList<QPixmap> ImageList1;  // the today arrow, the weekend asterisk, the holiday flag

 protected:
  bool event(QEvent* event) override;

 private:
  void SetUpList();
  void SetUpStatusBar();
  void SetUpMenu();
  void FollowDayAndFiles();
  std::int64_t Scaled(std::int64_t pixels) const;
  QSize Scaled(QSize designed) const;
  QSize AvailableArea() const;
  void SetOuterHeight(std::int64_t height);
  void SetNotesColumnAndOuterWidth(std::int64_t notesWidth);
  void ApplyWindowSize();
  void PopupMenuAtCurrentRow();
  void PopupMenuAt(QPoint inList);
  void FormCreateFrom(TFolderPreload::TResult preloaded);
  void TakeSettings(TMoment now);
  void ShowLoaded(TMoment now);
  void ShowCopiesMerged();
  static QString NewDayNotice(const TDayListView& rows, std::int64_t index);
  void ShowDayList(const TDayListView& rows, TMoment today);
  void MakeCurrent(TMoment date);
  std::string FolderPath() const;
  void Guarded(const std::function<void()>& handler) const;

  std::unique_ptr<Ui::Form1> ui_;
  TDateConventions conventions_;
  TWindowEnvironment environment_;
  bool startSwitch_;
  TLoadedFolder loaded_;
  TPeopleWarning peopleWarning_;
  bool stayOpen_ = false;
  QString stayingNotice_;  // what a new day that keeps the window open says
  TDayListModel* model_;
  QLabel* statusPanel_;
  double scale_ = 1.0;
  QSize designedClient_;
  std::optional<int> outerWidth_;
  std::optional<int> outerHeight_;
  QMargins appliedFrame_;
  TFolderWatcher* fileWatcher_ = nullptr;
  TDayTurnWatcher* dayWatcher_ = nullptr;
  TPendingReload* pendingReload_ = nullptr;
};

// Whether the first argument is "-start", byte for byte.
bool IsStartSwitch(int argc, char** argv);

}  // namespace kalmora
