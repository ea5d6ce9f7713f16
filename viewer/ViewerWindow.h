#pragma once
// The viewer's window: the records of an output file on the left, the
// selected record on the right. The file is indexed in slices between
// events, so the first record shows at once and the list fills behind it.
#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <string>

#include "platform/MessageBox.h"
#include "platform/ReadOnlyFile.h"
#include "records/ChangedWords.h"
#include "records/FolderTree.h"
#include "records/RecordIndex.h"
#include "records/RecordLines.h"
#include "records/RecordSearch.h"
#include "records/RelativeBase.h"
#include "records/SideBySide.h"
#include "ui/common/DesktopOpen.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QTableWidget;

namespace veltrane::viewer {

class LinesView;
class RecordListModel;

class ViewerWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit ViewerWindow(platform::MessageBox& messages, QWidget* parent = nullptr);
  ~ViewerWindow() override;

  // Opens path and starts indexing it; false, after one message, when it
  // cannot be read.
  bool Open(const std::string& path);
  // The folder the run was started from: records' relative paths are read
  // from there. Without it, from the output file's folder or the current
  // folder, whichever holds the record's files.
  void SetBase(const std::string& folder) { base_ = folder; }
  // The run's option letters (docs/ENGINE.md): its ignore options decide
  // what counts as a changed word.
  void SetRunOptions(const std::string& options);
  // Where the relative paths of the record shown are read from.
  const records::PathBase& ShownBase() const { return shownBase_; }
  // What opens the files and folders of the list's context menu.
  void SetOpener(ui::PathOpener opener) { opener_ = std::move(opener); }
  // The list's context menu for row (owned by the caller).
  QMenu* RecordMenu(int row, QWidget* parent);
  // What the status bar says of the record shown, beside the counts: where
  // its relative paths are read from, line ends that differ.
  QString RecordNote() const;
  // Shows the record of this pair once the index has come to it.
  void GoToPair(const std::string& path1, const std::string& path2);
  // F5: records added since are indexed; a file made anew is read anew.
  void Reload();
  // Runs the slices of indexing and scanning to their end (tests, timing).
  void FinishLoading();
  bool Loading() const;

  // The record shown (index in the file), or -1.
  long long ShownRecord() const { return shown_; }
  const records::RecordIndex* Index() const { return index_.get(); }
  RecordListModel* Model() const { return model_; }
  LinesView* Lines() const { return lines_; }
  // The records by folder, with their counts; choosing a folder there
  // filters the list to it.
  QTreeView* FolderView() const { return folderView_; }
  const records::FolderTree* Folders() const { return treeBuilt_ ? &tree_ : nullptr; }
  // What the right side says when it shows no lines (same files, a reason).
  QString MessageText() const;
  QTableWidget* BinaryTable() const { return binary_; }
  // Where the record shown is drawn, whatever its kind.
  QWidget* RecordPane() const;

  void SetFilters(bool different, bool oneSided, bool same);
  void SetNameFilter(const QString& text);
  // A filter runs in steps between events on a large index.
  bool Filtering() const;
  void NextRecord(bool forward);
  void NextHunk(bool forward);
  void SetSideBySide(bool on);
  // Searches the record shown for text, from the line found last (or the
  // top line) on, in slices between events: the status bar tells how far
  // it got, Esc or a new search stops it. The match is marked and shown.
  void StartFind(const QString& text, bool forward);
  void StopFind();
  bool Finding() const { return search_ != nullptr || recordsSearch_ != nullptr; }
  // What the find bar says of the last search: where the match is among
  // the record's lines holding the text, or that it is not found.
  QString FindNote() const;
  // StartFind run to its end at once: whether it found text.
  bool Find(const QString& text, bool forward);

 signals:
  void loaded();

 private:
  void CreateActions();
  void CreateWidgets();
  // The filters and the list of records; the chosen record's header, its
  // pages (lines, message, byte listing) and the find bar; the byte listing.
  QWidget* CreateListSide(QWidget* parent);
  QWidget* CreateRecordSide(QWidget* parent);
  QWidget* CreateBinaryPage(QWidget* parent);
  // Indexes (or scans, or checks) about budget bytes more.
  void LoadSlice(std::uint64_t budget);
  // LoadSlice's steps: the index grown by up to budget bytes; after it, the
  // record shown kept in view and grown with its file; the pair asked for
  // on the command line looked for; the side-by-side check taken on a slice.
  void UpdateIndex(std::uint64_t budget);
  void KeepShownRecord(std::size_t shown);
  void LookForWantedPair();
  void StepSideBySide();
  void ApplyFilters();
  void FilterSlice();
  // The folder tree built on in a step, once the file is read; shown once built.
  void StepFolderTree();
  void ShowFolderTree();
  void AddFolderItems(QStandardItem* parent, records::FolderTree::NodeIndex node);
  void FolderChosen();
  // The filter is done: the record shown stays selected, or goes.
  void FilterDone();
  void RecordSelected();
  void ShowRecord(std::size_t record);
  void ShowMessage(const QString& text);
  void ShowBinary(std::string_view body);
  void StartSideBySide();
  void UpdateStatus();
  // The file changed other than by growing at its end: forgets what was
  // indexed and shown, for the slices to index it from the start.
  void ReadAnew();
  // What the status bar says before the counts, until the next refresh
  // ("" nothing).
  void SetNote(const QString& text);
  void FindSlice(std::uint64_t budget);
  // The search in the record shown, from line from on (or back).
  void StartInRecord(std::uint64_t from, bool forward, bool wrapCounts);
  // The search goes on in the other records of the list, in its order from
  // the row shown on (or back), round to it.
  void StartInOtherRecords();
  void ShowMatch(const records::RecordLines::Match& match, const QString& note);
  void NotFound();
  void CountSlice(std::uint64_t budget);
  // The record's lines are going: so is a search in them.
  void DropRecordLines();
  std::string ReadBody(std::size_t record, std::size_t limit) const;
  // The record's two paths as written, a guessed division settled on disk.
  void RecordPaths(std::size_t record, std::string& path1, std::string& path2) const;
  // The record's paths to open: relative ones from the base.
  void PathsToOpen(std::size_t record, std::string& path1, std::string& path2) const;
  // Nothing is shown, for this reason.
  void ShowNothing(const QString& reason);
  void UpdateRecordNote();

  platform::MessageBox& messages_;
  std::string path_;
  platform::ReadOnlyFile file_;
  std::unique_ptr<records::RecordIndex> index_;
  std::unique_ptr<records::RecordLines> recordLines_;
  std::unique_ptr<records::RecordLines::Search> search_;
  QString searchText_;
  bool searchForward_ = true;
  bool wrapCounts_ = true;  // a match round from the record's start (end) is taken for the next record's
  std::uint64_t searchFrom_ = 0;
  bool haveWrapped_ = false;
  records::RecordLines::Match wrapped_;  // the match round in the record shown
  std::unique_ptr<records::RecordsSearch> recordsSearch_;
  std::unique_ptr<records::MatchCount> count_;
  QTimer countSlices_;
  QLabel* findNote_ = nullptr;
  bool lastFound_ = false;
  std::unique_ptr<records::SideBySide> side_;
  bool indexDone_ = false;
  long long shown_ = -1;
  bool wantPair_ = false;
  bool pairMissing_ = false;  // the pair asked for has no record: none is chosen instead
  QString note_;
  std::string pair1_, pair2_;
  std::string side1_, side2_;  // the paths of the record shown
  std::size_t pairSearchedTo_ = 0;
  std::string base_;  // --base: the folder the run was started from
  std::string outputFolder_;
  records::PathBase shownBase_;
  ui::PathOpener opener_ = ui::OpenWithDesktop;
  // The hunk the view stood at when it was switched (a line of file 1).
  std::uint64_t switchedAtLine1_ = 0;
  std::uint64_t wentToHunk_ = UINT64_MAX;  // the hunk header row the unified view was last sent to
  bool lineEndsDiffer_ = false;
  records::WordIgnore
      wordIgnore_;  // the run's, from --options            // rows in view whose lines differ only in a CR

  RecordListModel* model_ = nullptr;
  QListView* list_ = nullptr;
  QCheckBox* different_ = nullptr;
  QCheckBox* oneSided_ = nullptr;
  QCheckBox* same_ = nullptr;
  QLineEdit* nameFilter_ = nullptr;
  QLabel* header_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  LinesView* lines_ = nullptr;
  QLabel* message_ = nullptr;
  QTableWidget* binary_ = nullptr;
  QLabel* binarySummary_ = nullptr;
  QWidget* findBar_ = nullptr;
  QLineEdit* findText_ = nullptr;
  QAction* sideBySide_ = nullptr;
  QLabel* recordNote_ = nullptr;
  QTimer slices_;
  QTimer nameFilterDelay_;
  QTimer searchSlices_;
  QTimer filterSlices_;
  records::FolderTree tree_;
  std::unique_ptr<records::FolderTree::Builder> treeBuilder_;
  bool treeBuilt_ = false;
  std::string chosenFolder_;  // the folder path the list is filtered to; "" none
  bool folderChosen_ = false;
  QTreeView* folderView_ = nullptr;
  QStandardItemModel* folderModel_ = nullptr;
  std::uint64_t findRow_ = 0;
};

}  // namespace veltrane::viewer
