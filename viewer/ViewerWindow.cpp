/*
 * Shows one output file: folders and records on the left, the chosen record on the right as lines,
 * side by side, as a table of bytes or as a message. Long work is cut into slices run by
 * zero-interval timers, so that the event loop gets its turn between them; LoadSlice does the
 * index, the record's lines, the side by side check and the folder tree, in that order. Choosing a
 * row leads through RecordSelected to ShowRecord, which drops all that belonged to the record
 * before. Rows change with the filters, so shown_ and the searches hold record numbers, turned
 * into rows by the model's RowOf. The model reads index_, and index_ and the record's lines read
 * file_, so they are taken down in that order.
 */
#include "viewer/ViewerWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "records/BinaryListing.h"
#include "records/ChangedWords.h"
#include "records/HtmlReport.h"
#include "records/PathField.h"
#include "records/RecordHeader.h"
#include "records/ViewPlace.h"
#include "ui/common/QtText.h"
#include "viewer/LinesView.h"
#include "viewer/RecordListModel.h"

namespace veltrane::viewer {

using records::RecordKind;
using records::RecordMode;

namespace {

constexpr const char* kMessageTitle = " Viewer/Veltrane";
// Bytes indexed or scanned between two looks at the event queue: a few
// milliseconds of work.
constexpr std::uint64_t kSlice = 16u << 20;
// The first slice of a record, before its first lines are painted.
constexpr std::uint64_t kFirstSlice = 256u << 10;
// Bytes a search looks at between two events: a few milliseconds.
constexpr std::uint64_t kSearchSlice = 4u << 20;
constexpr std::string_view kTooLarge = "too large to diff in memory; compared byte for byte";

// The values are page numbers of stack_, so their order must be that of the addWidget calls in
// CreateRecordSide.
enum Page { kLinesPage, kMessagePage, kBinaryPage };

// Patch and Other count as lines whatever their mode; a Different record does unless its mode is
// binary.
bool ShowsLines(const records::RecordEntry& entry) {
  return entry.kind == RecordKind::Patch || entry.kind == RecordKind::Other ||
         (entry.kind == RecordKind::Different && entry.mode != RecordMode::Binary);
}

}  // namespace

ViewerWindow::ViewerWindow(platform::MessageBox& messages, QWidget* parent) : QMainWindow(parent), messages_(messages) {
  setObjectName(QStringLiteral("ViewerWindow"));
  setWindowTitle(QStringLiteral("Veltrane Viewer"));
  resize(1100, 720);
  CreateWidgets();
  CreateActions();
  // Interval 0 fires whenever the event loop comes round, so slices follow one another without
  // pause but leave room for input and paints. The timer being active also means "work left":
  // Loading and FinishLoading ask just that.
  slices_.setInterval(0);
  connect(&slices_, &QTimer::timeout, this, [this] { LoadSlice(kSlice); });
  connect(&searchSlices_, &QTimer::timeout, this, [this] { FindSlice(kSearchSlice); });
  countSlices_.setInterval(0);
  connect(&countSlices_, &QTimer::timeout, this, [this] { CountSlice(kSearchSlice); });
  filterSlices_.setInterval(0);
  connect(&filterSlices_, &QTimer::timeout, this, &ViewerWindow::FilterSlice);
  // Each key typed starts the delay anew, so the filter runs once, 150 ms after the last key, and
  // not for each letter.
  nameFilterDelay_.setSingleShot(true);
  nameFilterDelay_.setInterval(150);
  connect(&nameFilterDelay_, &QTimer::timeout, this, &ViewerWindow::ApplyFilters);
}

ViewerWindow::~ViewerWindow() {
  // The list's model reads the index: take it away first.
  if (list_ != nullptr) list_->setModel(nullptr);
  // The model was made without a parent, so it is deleted by hand. index_ is still alive here,
  // since members are destroyed after this body.
  delete model_;
}

void ViewerWindow::CreateWidgets() {
  auto* splitter = new QSplitter(this);
  QWidget* left = CreateListSide(splitter);
  QWidget* right = CreateRecordSide(splitter);
  splitter->addWidget(left);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 3);
  splitter->setSizes({340, 760});
  setCentralWidget(splitter);
  // A permanent widget of the status bar is not covered by showMessage, so this note stays in view
  // beside passing messages.
  recordNote_ = new QLabel(this);
  recordNote_->setObjectName(QStringLiteral("recordNote"));
  recordNote_->setTextFormat(Qt::PlainText);
  statusBar()->addPermanentWidget(recordNote_);
}

QWidget* ViewerWindow::CreateListSide(QWidget* parent) {
  auto* left = new QWidget(parent);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(4, 4, 4, 4);
  auto* filters = new QHBoxLayout();
  different_ = new QCheckBox(QStringLiteral("Different"), left);
  oneSided_ = new QCheckBox(QStringLiteral("One-sided"), left);
  same_ = new QCheckBox(QStringLiteral("Same"), left);
  different_->setObjectName(QStringLiteral("filterDifferent"));
  oneSided_->setObjectName(QStringLiteral("filterOneSided"));
  same_->setObjectName(QStringLiteral("filterSame"));
  // Different and one-sided records are shown at the start, the same ones not. Set before the
  // connect below, so no filtering is set off by it.
  different_->setChecked(true);
  oneSided_->setChecked(true);
  for (QCheckBox* box : {different_, oneSided_, same_}) {
    filters->addWidget(box);
    connect(box, &QCheckBox::toggled, this, &ViewerWindow::ApplyFilters);
  }
  filters->addStretch();
  leftLayout->addLayout(filters);
  nameFilter_ = new QLineEdit(left);
  nameFilter_->setObjectName(QStringLiteral("nameFilter"));
  nameFilter_->setPlaceholderText(QStringLiteral("Filter by name"));
  nameFilter_->setClearButtonEnabled(true);
  connect(nameFilter_, &QLineEdit::textChanged, this, [this] { nameFilterDelay_.start(); });
  leftLayout->addWidget(nameFilter_);
  list_ = new QListView(left);
  list_->setObjectName(QStringLiteral("records"));
  // Lets the view work out a long list from the size of one row instead of asking for each. This
  // holds only while the delegate gives rows of one height.
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setItemDelegate(new RecordRowDelegate(list_));
  // The delegate fits both paths into the width there is, so there is nothing to scroll to
  // sideways.
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = list_->indexAt(at);
    if (!index.isValid()) return;
    QMenu* menu = RecordMenu(index.row(), this);
    // popup returns at once while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list_->viewport()->mapToGlobal(at));
  });
  folderView_ = new QTreeView(left);
  folderView_->setObjectName(QStringLiteral("folders"));
  folderModel_ = new QStandardItemModel(this);
  folderModel_->setHorizontalHeaderLabels(
      {QStringLiteral("Folder"), QStringLiteral("Different"), QStringLiteral("One-sided"), QStringLiteral("Same")});
  folderView_->setModel(folderModel_);
  folderView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  folderView_->setSelectionMode(QAbstractItemView::SingleSelection);
  folderView_->setUniformRowHeights(true);
  folderView_->header()->setStretchLastSection(false);
  folderView_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column <= 3; ++column)
    folderView_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  // setModel makes a new selection model, so this connect must come after it. The folder model
  // stays the same for the window's life, so once is enough; the list gets a new model in Open and
  // is connected again there.
  connect(folderView_->selectionModel(), &QItemSelectionModel::currentChanged, this, &ViewerWindow::FolderChosen);
  // The folders above, the records below: both in view, the line between
  // them movable.
  auto* lists = new QSplitter(Qt::Vertical, left);
  lists->addWidget(folderView_);
  lists->addWidget(list_);
  lists->setStretchFactor(1, 2);
  leftLayout->addWidget(lists);
  return left;
}

QWidget* ViewerWindow::CreateRecordSide(QWidget* parent) {
  auto* right = new QWidget(parent);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(4, 4, 4, 4);
  header_ = new QLabel(right);
  header_->setObjectName(QStringLiteral("recordHeader"));
  header_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  header_->setTextFormat(Qt::PlainText);
  rightLayout->addWidget(header_);
  stack_ = new QStackedWidget(right);
  lines_ = new LinesView(stack_);
  lines_->setObjectName(QStringLiteral("recordLines"));
  connect(lines_, &LinesView::lineEndsInViewChanged, this, [this](bool differ) {
    lineEndsDiffer_ = differ;
    UpdateRecordNote();
  });
  message_ = new QLabel(stack_);
  message_->setObjectName(QStringLiteral("recordMessage"));
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message_->setWordWrap(true);
  message_->setTextFormat(Qt::PlainText);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message_->setMargin(12);
  QWidget* binaryPage = CreateBinaryPage(stack_);
  stack_->addWidget(lines_);
  stack_->addWidget(message_);
  stack_->addWidget(binaryPage);
  rightLayout->addWidget(stack_, 1);

  findBar_ = new QWidget(right);
  auto* findLayout = new QHBoxLayout(findBar_);
  findLayout->setContentsMargins(0, 0, 0, 0);
  findLayout->addWidget(new QLabel(QStringLiteral("Find:"), findBar_));
  findText_ = new QLineEdit(findBar_);
  findText_->setObjectName(QStringLiteral("findText"));
  findLayout->addWidget(findText_);
  connect(findText_, &QLineEdit::returnPressed, this, [this] { StartFind(findText_->text(), true); });
  findNote_ = new QLabel(findBar_);
  findNote_->setObjectName(QStringLiteral("findNote"));
  findNote_->setTextFormat(Qt::PlainText);
  findLayout->addWidget(findNote_);
  findBar_->hide();
  rightLayout->addWidget(findBar_);
  return right;
}

QWidget* ViewerWindow::CreateBinaryPage(QWidget* parent) {
  auto* binaryPage = new QWidget(parent);
  auto* binaryLayout = new QVBoxLayout(binaryPage);
  binarySummary_ = new QLabel(binaryPage);
  binarySummary_->setTextFormat(Qt::PlainText);
  binarySummary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  binary_ = new QTableWidget(binaryPage);
  binary_->setObjectName(QStringLiteral("binaryTable"));
  binary_->setColumnCount(3);
  binary_->setHorizontalHeaderLabels({QStringLiteral("Offset"), QStringLiteral("Byte 1"), QStringLiteral("Byte 2")});
  binary_->verticalHeader()->hide();
  binary_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  binaryLayout->addWidget(binarySummary_);
  binaryLayout->addWidget(binary_);
  return binaryPage;
}

void ViewerWindow::CreateActions() {
  QToolBar* bar = addToolBar(QStringLiteral("Records"));
  bar->setObjectName(QStringLiteral("toolbar"));
  bar->setMovable(false);
  // Makes a button with its shortcuts and names the first of them in the tool tip: "Reload" with
  // F5 gives "Reload (F5)".
  auto add = [this, bar](const QString& text, const QList<QKeySequence>& keys, auto slot) {
    QAction* action = bar->addAction(text);
    action->setShortcuts(keys);
    action->setToolTip(text + (keys.isEmpty() ? QString() : QStringLiteral(" (") + keys.first().toString() + ")"));
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  // Plain letters can serve as shortcuts because a QLineEdit with the focus claims printable keys
  // for itself: a "p" typed into the name filter stays text.
  add(QStringLiteral("Previous"), {QKeySequence(Qt::Key_P)}, [this] { NextRecord(false); });
  add(QStringLiteral("Next"), {QKeySequence(Qt::Key_N)}, [this] { NextRecord(true); });
  bar->addSeparator();
  add(QStringLiteral("Previous Hunk"), {QKeySequence(Qt::ALT | Qt::Key_Up)}, [this] { NextHunk(false); });
  add(QStringLiteral("Next Hunk"), {QKeySequence(Qt::ALT | Qt::Key_Down)}, [this] { NextHunk(true); });
  bar->addSeparator();
  sideBySide_ = bar->addAction(QStringLiteral("Side by side"));
  sideBySide_->setCheckable(true);
  sideBySide_->setEnabled(false);
  // toggled also comes when code calls setChecked. Where the button is only to be put back without
  // switching the view, the callers block its signals; StartFind and Reload leave them on, to get
  // the switch back to plain lines.
  connect(sideBySide_, &QAction::toggled, this, &ViewerWindow::SetSideBySide);
  add(QStringLiteral("Reload"), {QKeySequence(Qt::Key_F5)}, [this] { Reload(); });
  bar->addSeparator();
  // The file shown as one HTML page, to hand on, its changed words marked
  // as the run's ignore options count them (--options; without it every
  // difference in a changed line).
  add(QStringLiteral("Save as HTML"), {QKeySequence::Save}, [this] {
    if (path_.empty()) return;
    QFileDialog dialog(this, QStringLiteral("Save as HTML"));
    dialog.setObjectName(QStringLiteral("saveAsHtml"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("HTML pages (*.html *.htm)"));
    dialog.setDefaultSuffix(QStringLiteral("html"));
    dialog.selectFile(ui::ToQt(path_ + ".html"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string html = ui::PathToBytes(dialog.selectedFiles().first());
    // The report is made from the path, not from the list: the filters set in the window are not
    // passed on. The ignore options are those SetRunOptions kept.
    const platform::Status written =
        records::WriteHtmlReportFile(path_, html, {.outputName = path_, .ignore = wordIgnore_});
    if (written.ok()) {
      statusBar()->showMessage(ui::ToQt("Saved as " + html));
    } else {
      messages_.Show("Cannot save " + html + ": " + written.description + ".", kMessageTitle);
    }
  })->setObjectName(QStringLiteral("saveAsHtmlAction"));
  auto* find = new QAction(this);
  find->setShortcut(QKeySequence::Find);
  connect(find, &QAction::triggered, this, [this] {
    findBar_->show();
    findText_->setFocus();
    findText_->selectAll();
  });
  addAction(find);
  auto* findNext = new QAction(this);
  findNext->setShortcuts(QKeySequence::FindNext);
  connect(findNext, &QAction::triggered, this, [this] { StartFind(findText_->text(), true); });
  addAction(findNext);
  auto* findPrevious = new QAction(this);
  findPrevious->setShortcuts(QKeySequence::FindPrevious);
  connect(findPrevious, &QAction::triggered, this, [this] { StartFind(findText_->text(), false); });
  addAction(findPrevious);
  // Esc stops a search wherever the focus is, and then closes the find bar.
  auto* closeFind = new QAction(this);
  closeFind->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(closeFind, &QAction::triggered, this, [this] {
    if (Finding()) {
      StopFind();
    } else {
      findBar_->hide();
    }
  });
  addAction(closeFind);
  auto* quit = new QAction(this);
  quit->setShortcuts({QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_W)});
  connect(quit, &QAction::triggered, this, &QWidget::close);
  addAction(quit);
}

// The new file is opened into a local first. When that fails, the message is shown and the file on
// view stays as it was.
bool ViewerWindow::Open(const std::string& path) {
  platform::ReadOnlyFile file;
  const platform::Status opened = file.Open(path);
  if (!opened.ok()) {
    messages_.Show("Cannot open " + path + ": " + opened.description + ".", kMessageTitle);
    return false;
  }
  // Taken down in the order of use: the list lets go of the model, the model goes before the index
  // it reads, and the record's lines and the index go before file_ is replaced under them.
  list_->setModel(nullptr);
  delete model_;
  model_ = nullptr;
  DropRecordLines();
  side_.reset();
  index_.reset();
  file_ = std::move(file);
  path_ = path;
  outputFolder_ = std::string(platform::FolderPart(path));
  // A relative output path is tied to the current folder: for "out/run.diff" the folder "out" is
  // joined to it. ChooseBase gets this folder as one of the places to read relative paths from.
  if (!platform::IsAbsolutePath(path)) outputFolder_ = platform::JoinPath(platform::CurrentFolder(), outputFolder_);
  index_ = std::make_unique<records::RecordIndex>(file_);
  model_ = new RecordListModel(*index_);
  ApplyFilters();
  list_->setModel(model_);
  // The selection model is new with each setModel, so it is connected for each file opened.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, &ViewerWindow::RecordSelected);
  indexDone_ = false;
  treeBuilt_ = false;
  treeBuilder_.reset();
  folderChosen_ = false;
  chosenFolder_.clear();
  ShowFolderTree();
  shown_ = -1;
  pairSearchedTo_ = 0;
  pairMissing_ = false;
  note_.clear();
  header_->clear();
  ShowMessage(QString());
  // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole path is the name.
  const QString name = ui::ToQt(path.substr(path.find_last_of('/') + 1));
  setWindowTitle(name + QStringLiteral(" - Veltrane Viewer"));
  // A first small slice now, so the first record is there for the first paint.
  LoadSlice(kFirstSlice);
  slices_.start();
  return true;
}

// Before Open there is no index and the pair is only noted; the slice that Open runs begins the
// search for it.
void ViewerWindow::GoToPair(const std::string& path1, const std::string& path2) {
  wantPair_ = true;
  pair1_ = path1;
  pair2_ = path2;
  pairSearchedTo_ = 0;
  if (index_) {
    LoadSlice(kFirstSlice);
    slices_.start();
  }
}

bool ViewerWindow::Loading() const { return slices_.isActive(); }

// Does the timers' work in a plain loop, without turning the event loop. LoadSlice and FilterSlice
// stop their timers when nothing is left, which ends the loop.
void ViewerWindow::FinishLoading() {
  while (slices_.isActive() || filterSlices_.isActive()) {
    if (slices_.isActive()) LoadSlice(kSlice);
    if (filterSlices_.isActive()) FilterSlice();
  }
}

// Does one piece of one job and returns; the first job not yet done is taken, so the order of the
// blocks is the order of the work. The folder tree comes last because it needs the whole index,
// and the record on view should not wait for it. The timer goes on calling until all four are
// through. The budget given applies to the index; the other jobs use their own steps.
void ViewerWindow::LoadSlice(std::uint64_t budget) {
  if (!index_) {
    slices_.stop();
    return;
  }
  if (!indexDone_) {
    UpdateIndex(budget);
    return;
  }
  if (recordLines_ && !recordLines_->Scanned()) {
    const platform::Status scanned = recordLines_->Scan(kSlice);
    if (!scanned.ok()) statusBar()->showMessage(ui::ToQt("Reading the record failed: " + scanned.description));
    // Side by side takes its rows from side_, so new lines scanned meanwhile do not alter what is
    // shown.
    if (!lines_->IsSideBySide()) lines_->RowsChanged();
    return;
  }
  if (side_ && side_->state() == records::SideBySide::State::Checking) {
    StepSideBySide();
    return;
  }
  if (!treeBuilt_) {
    StepFolderTree();
    return;
  }
  // Reached each time the work runs out, not once a file: a reload or a long record chosen later
  // starts the timer again, and loaded is emitted again.
  slices_.stop();
  UpdateStatus();
  emit loaded();
}

void ViewerWindow::UpdateIndex(std::uint64_t budget) {
  const records::RecordIndex::Pass pass = index_->Update(budget);
  // indexDone_ is still false here, so after ReadAnew the next slices index the file from its
  // first record.
  if (pass.FileChanged()) {
    // Cut short or written anew under us: what the index and the record
    // shown say is another file's. It is read anew.
    ReadAnew();
    SetNote(pass.fileShrank ? QStringLiteral("The file is shorter than it was: its records are read anew")
                            : QStringLiteral("The file was written anew in place: its records are read anew"));
    return;
  }
  if (!pass.status.ok()) statusBar()->showMessage(ui::ToQt("Reading the file failed: " + pass.status.description));
  // Kept as a record number from before Sync, since its row may be another one afterwards.
  const long long shownBefore = shown_;
  {
    // Rows taken away and put back must not show another record meanwhile.
    const QSignalBlocker blocker(list_->selectionModel());
    model_->Sync(pass.firstChanged);
  }
  // A failed read ends the indexing as well; otherwise the timer would try the same read again and
  // again.
  indexDone_ = pass.reachedEnd || !pass.status.ok();
  if (shownBefore >= 0 && static_cast<std::size_t>(shownBefore) < index_->Count())
    KeepShownRecord(static_cast<std::size_t>(shownBefore));
  if (wantPair_) LookForWantedPair();
  // Opens the first row by itself when nothing is shown. It must not do so while a pair is wanted
  // or known to be missing. The selection's signals are not blocked here, so this goes on to
  // RecordSelected and ShowRecord.
  if (shown_ < 0 && !wantPair_ && !pairMissing_ && model_->rowCount() > 0) list_->setCurrentIndex(model_->index(0));
  UpdateStatus();
}

void ViewerWindow::KeepShownRecord(std::size_t shown) {
  // The row of the record shown may have been taken away and put back.
  const int row = model_->RowOf(shown);
  if (row >= 0 && list_->currentIndex().row() != row) {
    const QSignalBlocker blocker(list_->selectionModel());
    list_->setCurrentIndex(model_->index(row));
  }
  // While the file is read on, the index may put a record's end further than it was when its lines
  // were made. The lines are told of the new end instead of being made anew by ShowRecord, which
  // would lose the place in the record.
  if (recordLines_ && recordLines_->End() < index_->End(shown)) {
    // A search knows the record as it was: it stops.
    StopFind();
    recordLines_->Grow(index_->End(shown));
  }
}

void ViewerWindow::LookForWantedPair() {
  const std::size_t found = index_->FindPair(pair1_, pair2_, pairSearchedTo_);
  // The next search begins at the last record again, not after it, as that one may not have been
  // whole yet: with 5 records indexed it goes on at number 4, the fifth.
  pairSearchedTo_ = index_->Count() > 0 ? index_->Count() - 1 : 0;
  if (found < index_->Count()) {
    wantPair_ = false;
    if (model_->RowOf(found) < 0) {
      // Filtered out: show what the pair is.
      const QSignalBlocker blocker(nameFilter_);
      nameFilter_->clear();
      // Same records are brought into the list only when the pair itself is one.
      if (index_->At(found).kind == RecordKind::Same) same_->setChecked(true);
      different_->setChecked(true);
      oneSided_->setChecked(true);
      // Needed although the boxes call it too: the name filter's signals are blocked, and a box
      // that was checked already sends no signal, so a cleared name alone would go unnoticed.
      ApplyFilters();
    }
    list_->setCurrentIndex(model_->index(model_->RowOf(found)));
  } else if (indexDone_) {
    // No other record is shown as if it were the pair's.
    wantPair_ = false;
    // Keeps UpdateIndex from opening the first record later on.
    pairMissing_ = true;
    SetNote(ui::ToQt("No record of the pair " + pair1_ + " and " + pair2_ + " in this file"));
    ShowMessage(note_);
  }
}

void ViewerWindow::StepSideBySide() {
  side_->Step(kSlice);
  if (side_->state() == records::SideBySide::State::Ready) {
    lines_->ShowSideBySide(side_.get());
    stack_->setCurrentIndex(kLinesPage);
    // The two views number their rows differently, so the place is carried over as a line of file
    // 1, noted when the button was pressed.
    lines_->ScrollToRow(records::SideTopRowOfHunk(*side_, switchedAtLine1_));
  } else if (side_->state() == records::SideBySide::State::Refused) {
    ShowMessage(ui::ToQt(side_->Refusal()));
  } else {
    // Nothing to check counts as 0 percent, which avoids a division by zero. The fraction is cut
    // off: 3 of 8 gives 37.
    const int percent = side_->ToCheck() > 0 ? static_cast<int>(100 * side_->Checked() / side_->ToCheck()) : 0;
    ShowMessage(QStringLiteral("Checking both files against the record\u2026 %1%").arg(percent));
  }
}

void ViewerWindow::UpdateStatus() {
  if (!index_ || !model_) return;
  QString text = QStringLiteral("%1 records, %2 shown").arg(index_->Count()).arg(model_->rowCount());
  if (!indexDone_) text += QStringLiteral(", reading\u2026");
  if (model_->Filtering())
    text += QStringLiteral(", filtering\u2026 %1%").arg(static_cast<int>(model_->FilterProgress() * 100));
  if (!note_.isEmpty()) text = note_ + QStringLiteral(" \u2014 ") + text;
  statusBar()->showMessage(text);
}

void ViewerWindow::SetFilters(bool different, bool oneSided, bool same) {
  // Blocked so that three changed boxes lead to one run of the filter instead of three.
  const QSignalBlocker a(different_), b(oneSided_), c(same_);
  different_->setChecked(different);
  oneSided_->setChecked(oneSided);
  same_->setChecked(same);
  ApplyFilters();
}

void ViewerWindow::SetNameFilter(const QString& text) {
  // Blocked so that the typing delay is not started; the filter runs at once, which MeasureFilter
  // in ViewerMain.cpp relies on.
  const QSignalBlocker blocker(nameFilter_);
  nameFilter_->setText(text);
  ApplyFilters();
}

void ViewerWindow::ApplyFilters() {
  if (!model_) return;
  RecordFilter filter;
  filter.different = different_->isChecked();
  filter.oneSided = oneSided_->isChecked();
  filter.same = same_->isChecked();
  filter.name = ui::ToBytes(nameFilter_->text());
  if (treeBuilt_ && folderChosen_) {
    filter.tree = &tree_;
    // The chosen folder is kept as a path and looked up each time, because node numbers hold for
    // one build of the tree only. The filter gets a pointer to tree_, not a copy.
    filter.folder = tree_.Find(chosenFolder_);
  }
  model_->SetFilter(filter);
  // SetFilter finishes a small index by itself. For a larger one the timer goes on, and
  // FilterSlice calls FilterDone at the end.
  if (model_->Filtering()) {
    filterSlices_.start();
    UpdateStatus();
    return;
  }
  FilterDone();
}

void ViewerWindow::StepFolderTree() {
  // Records a slice: the paths of 2,000,000 take about a tenth of a second.
  constexpr std::size_t kTreeStep = 1u << 18;
  if (!treeBuilder_) treeBuilder_ = std::make_unique<records::FolderTree::Builder>();
  // The builder knows how far it has come, so each call goes on from there. 600,000 records take
  // three calls, ending at 262,144, 524,288 and 600,000.
  const std::size_t from = treeBuilder_->Added();
  const platform::Status added = treeBuilder_->Add(*index_, from, std::min(index_->Count(), from + kTreeStep));
  // An error ends the building too, and the tree then holds what was added up to it.
  if (added.ok() && treeBuilder_->Added() < index_->Count()) return;
  // The model's filter may point at tree_, whose nodes are replaced here. That is why a filter by
  // folder is set again below, with the folder looked up in the new tree.
  tree_ = treeBuilder_->Finish();
  treeBuilder_.reset();
  // Set before ShowFolderTree, which leaves the view empty while this is false.
  treeBuilt_ = true;
  ShowFolderTree();
  // The list filtered by the folder chosen in the tree before.
  if (folderChosen_) ApplyFilters();
}

void ViewerWindow::AddFolderItems(QStandardItem* parent, records::FolderTree::NodeIndex node) {
  const records::FolderTree::Node& folder = tree_.At(node);
  auto* name = new QStandardItem(
      ui::ToQt(node == records::FolderTree::kRoot && folder.name.empty() ? std::string("(all records)") : folder.name));
  // The node's number lies in the first column only; ShowFolderTree and FolderChosen read it back
  // to find the folder in tree_.
  name->setData(static_cast<qulonglong>(node), Qt::UserRole);
  name->setToolTip(ui::ToQt(folder.path));
  QList<QStandardItem*> row{name};
  for (const std::uint64_t count : {folder.counts.different, folder.counts.oneSided, folder.counts.same}) {
    auto* item = new QStandardItem(QString::number(count));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row << item;
  }
  if (parent == nullptr) {
    folderModel_->appendRow(row);
  } else {
    parent->appendRow(row);
  }
  // The children hang on the name item, since in an item model the first column carries the rows
  // below. The recursion goes as deep as the folders do.
  for (const records::FolderTree::NodeIndex child : folder.children) AddFolderItems(name, child);
}

void ViewerWindow::ShowFolderTree() {
  // Clearing the tree and choosing the folder again are not the user's choice: unblocked, they
  // would call FolderChosen and set the filter while the view is half built.
  const QSignalBlocker blocker(folderView_->selectionModel());
  folderModel_->removeRows(0, folderModel_->rowCount());
  if (!treeBuilt_ || index_->Count() == 0) return;
  AddFolderItems(nullptr, records::FolderTree::kRoot);
  // Open only where something differs.
  std::vector<QStandardItem*> items{folderModel_->item(0)};
  // A stack of items left to visit stands in for recursion. Later children come off it first,
  // which does not matter, as each item is handled by itself.
  while (!items.empty()) {
    QStandardItem* item = items.back();
    items.pop_back();
    const auto node = static_cast<records::FolderTree::NodeIndex>(item->data(Qt::UserRole).toULongLong());
    if (tree_.At(node).counts.AnyDifference()) folderView_->expand(item->index());
    if (folderChosen_ && tree_.At(node).path == chosenFolder_) folderView_->setCurrentIndex(item->index());
    for (int row = 0; row < item->rowCount(); ++row) items.push_back(item->child(row));
  }
}

void ViewerWindow::FolderChosen() {
  const QModelIndex current = folderView_->currentIndex();
  if (!treeBuilt_ || !current.isValid()) return;
  // The current cell may be one of the counts, and those carry no node number.
  const QModelIndex first = current.siblingAtColumn(0);
  const auto node = static_cast<records::FolderTree::NodeIndex>(first.data(Qt::UserRole).toULongLong());
  if (node >= tree_.NodeCount()) return;
  // The top of the tree is every record: no folder filter.
  folderChosen_ = node != records::FolderTree::kRoot;
  chosenFolder_ = folderChosen_ ? tree_.At(node).path : std::string();
  ApplyFilters();
}

bool ViewerWindow::Filtering() const { return model_ != nullptr && model_->Filtering(); }

void ViewerWindow::FilterSlice() {
  if (!model_ || model_->FilterStep(RecordListModel::kFilterStep)) {
    filterSlices_.stop();
    FilterDone();
    return;
  }
  UpdateStatus();
}

void ViewerWindow::FilterDone() {
  // Keep the record shown selected when it still passes; one the list no
  // longer shows is not shown either.
  if (shown_ >= 0) {
    // RowOf gives -1 for a record the filter has taken out; ShowNothing then also sets shown_ back
    // to -1.
    const int row = model_->RowOf(static_cast<std::size_t>(shown_));
    if (row >= 0) {
      const QSignalBlocker blocker(list_->selectionModel());
      list_->setCurrentIndex(model_->index(row));
      list_->scrollTo(model_->index(row));
    } else {
      ShowNothing(QStringLiteral("The filters hide the record shown before: choose one in the list."));
    }
  }
  UpdateStatus();
}

void ViewerWindow::RecordSelected() {
  const QModelIndex current = list_->currentIndex();
  if (!current.isValid()) return;
  const std::size_t record = model_->RecordAt(current.row());
  // Choosing the record already on view does nothing; showing it anew would lose its place, its
  // search and its side by side view.
  if (static_cast<long long>(record) == shown_) return;
  ShowRecord(record);
}

std::string ViewerWindow::ReadBody(std::size_t record, std::size_t limit) const {
  const records::RecordEntry& entry = index_->At(record);
  // limit counts from the record's start, header line included, so the body returned can be
  // shorter than limit even when the record is longer.
  const std::uint64_t size = std::min<std::uint64_t>(index_->End(record) - entry.offset, limit);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  file_.ReadAt(entry.offset, bytes.data(), bytes.size(), got);
  // Cut to the bytes really read, so that a short read leaves no zero bytes at the end.
  bytes.resize(got);
  if (entry.HasHeader()) {
    const std::size_t newline = bytes.find('\n');
    // Without a line end in the bytes read, all of them belong to the header, and the body is
    // empty.
    bytes.erase(0, newline == std::string::npos ? bytes.size() : newline + 1);
  }
  return bytes;
}

void ViewerWindow::RecordPaths(std::size_t record, std::string& path1, std::string& path2) const {
  index_->ReadPaths(record, path1, path2);
  // The disk is asked only when the split was a guess. If one of the steps below does not succeed,
  // the paths from the index stay.
  if (index_->At(record).split != records::PathSplit::Guessed) return;
  // The header alone does not say where the first path ends: ask the disk.
  std::string line;
  records::HeaderFields fields;
  if (index_->ReadHeaderLine(record, line).ok() && records::ParseHeaderLine(line, fields)) {
    const std::string_view rest = std::string_view(line).substr(fields.restOffset);
    records::Division division;
    if (records::ChooseDivision(rest, division)) {
      records::RefineSplitOnDisk(rest, division);
      // The blank between the paths belongs to neither: "a b c" divided at blank 3 gives "a b" and
      // "c".
      path1 = records::DecodePathField(rest.substr(0, division.blank));
      path2 = records::DecodePathField(rest.substr(division.blank + 1));
    }
  }
}

// Works out the paths and base as ShowRecord does, but for a record that need not be the one
// shown, so side1_ and side2_ cannot serve here.
void ViewerWindow::PathsToOpen(std::size_t record, std::string& path1, std::string& path2) const {
  RecordPaths(record, path1, path2);
  const records::PathBase base =
      records::ChooseBase(base_, outputFolder_, platform::CurrentFolder(), path1, path2, platform::FileExists);
  path1 = records::FromBase(base, path1);
  path2 = records::FromBase(base, path2);
}

QMenu* ViewerWindow::RecordMenu(int row, QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("recordMenu"));
  // The caller gets a menu in any case; it is empty for a row outside the list or a record without
  // paths.
  if (!model_ || row < 0 || row >= model_->rowCount()) return menu;
  const std::size_t record = model_->RecordAt(row);
  if (!index_->At(record).HasPaths()) return menu;
  std::string path1, path2;
  PathsToOpen(record, path1, path2);
  const auto open = [this](const std::string& path) {
    if (!opener_(path)) statusBar()->showMessage(ui::ToQt("Nothing opens " + path + " on this desktop"));
  };
  const auto addOpen = [&](const QString& text, const std::string& path, bool there) {
    // open and path are copied into the action, because it is triggered after this function has
    // returned. addOpen itself may capture by reference, as it is called only here.
    QAction* action = menu->addAction(text, this, [open, path] { open(path); });
    action->setEnabled(there);
  };
  const std::string folder1(platform::FolderPart(path1)), folder2(platform::FolderPart(path2));
  addOpen(QStringLiteral("Open File 1"), path1, platform::FileExists(path1));
  addOpen(QStringLiteral("Open File 2"), path2, platform::FileExists(path2));
  // A file named without a folder has an empty folder part, which stands for the current folder,
  // ".".
  addOpen(QStringLiteral("Open Folder of File 1"), folder1.empty() ? std::string(".") : folder1,
          platform::FolderExists(folder1.empty() ? std::string(".") : folder1));
  addOpen(QStringLiteral("Open Folder of File 2"), folder2.empty() ? std::string(".") : folder2,
          platform::FolderExists(folder2.empty() ? std::string(".") : folder2));
  menu->addSeparator();
  const auto addCopy = [&](const QString& text, const std::string& path) {
    menu->addAction(text, this, [path] { QGuiApplication::clipboard()->setText(ui::ToQt(path)); });
  };
  addCopy(QStringLiteral("Copy Path 1"), path1);
  addCopy(QStringLiteral("Copy Path 2"), path2);
  return menu;
}

void ViewerWindow::SetRunOptions(const std::string& options) {
  // Kept besides being given to the lines view, since Save as HTML marks the changed words by it
  // too.
  wordIgnore_ = records::WordIgnoreFromOptions(options);
  lines_->SetWordIgnore(wordIgnore_);
}

void ViewerWindow::ShowNothing(const QString& reason) {
  shown_ = -1;
  side_.reset();
  DropRecordLines();
  // The view was given a plain pointer to the lines dropped just above, so it has to be told
  // before it next paints.
  lines_->ShowUnified(nullptr);
  header_->clear();
  {
    const QSignalBlocker blocker(sideBySide_);
    sideBySide_->setChecked(false);
  }
  sideBySide_->setEnabled(false);
  {
    const QSignalBlocker blocker(list_->selectionModel());
    list_->setCurrentIndex(QModelIndex());
    list_->clearSelection();
  }
  shownBase_ = {};
  lineEndsDiffer_ = false;
  UpdateRecordNote();
  ShowMessage(reason);
}

void ViewerWindow::UpdateRecordNote() {
  QStringList parts;
  if (lineEndsDiffer_) parts << QStringLiteral("Line ends differ (CR LF and LF)");
  const std::string base = records::DescribeBase(shownBase_);
  if (!base.empty()) parts << ui::ToQt(base);
  recordNote_->setText(parts.join(QStringLiteral(" \u2014 ")));
}

QString ViewerWindow::RecordNote() const { return recordNote_->text(); }

void ViewerWindow::ShowMessage(const QString& text) {
  message_->setText(text);
  stack_->setCurrentIndex(kMessagePage);
}

void ViewerWindow::ShowBinary(std::string_view body) {
  const records::BinaryListing listing = records::ParseBinaryListing(body);
  QStringList summary;
  for (const std::string& line : listing.otherLines) summary << ui::ToQt(line);
  if (listing.sizesKnown) summary << QStringLiteral("Sizes: %1 and %2 bytes").arg(listing.size1).arg(listing.size2);
  if (listing.firstKnown) summary << QStringLiteral("First difference at offset %1").arg(listing.firstDifference);
  if (listing.countKnown)
    summary << QStringLiteral("%1 bytes differ in the common length of %2")
                   .arg(listing.differingBytes)
                   .arg(listing.commonLength);
  binarySummary_->setText(summary.join(QLatin1Char('\n')));
  binary_->setRowCount(static_cast<int>(listing.bytes.size()));
  for (int row = 0; row < static_cast<int>(listing.bytes.size()); ++row) {
    const records::ByteRow& byte = listing.bytes[static_cast<std::size_t>(row)];
    binary_->setItem(row, 0, new QTableWidgetItem(QString::number(byte.offset)));
    // Two hexadecimal digits, filled with a zero: 10 is shown as "0a".
    binary_->setItem(row, 1, new QTableWidgetItem(QStringLiteral("%1").arg(byte.byte1, 2, 16, QLatin1Char('0'))));
    binary_->setItem(row, 2, new QTableWidgetItem(QStringLiteral("%1").arg(byte.byte2, 2, 16, QLatin1Char('0'))));
  }
  binary_->resizeColumnsToContents();
  stack_->setCurrentIndex(kBinaryPage);
}

// Clears what is left of the record before, sets header, button and base, and then picks the page:
// a message for same files and open errors, the table for binary records, lines for the rest. The
// cases that need no lines return early and leave recordLines_ empty, which StartFind, NextHunk
// and SetSideBySide take as "no lines here".
void ViewerWindow::ShowRecord(std::size_t record) {
  shown_ = static_cast<long long>(record);
  side_.reset();
  DropRecordLines();
  lines_->ShowUnified(nullptr);
  findRow_ = 0;
  switchedAtLine1_ = 0;
  // The largest value stands for no hunk gone to yet; 0 would be a row that exists.
  wentToHunk_ = UINT64_MAX;
  const records::RecordEntry& entry = index_->At(record);
  std::string path1, path2;
  RecordPaths(record, path1, path2);
  QString head = RecordListModel::KindWord(entry.kind);
  if (entry.mode != RecordMode::None)
    head += entry.mode == RecordMode::Binary ? QStringLiteral(" (binary)") : QStringLiteral(" (text)");
  if (entry.HasPaths()) head += QStringLiteral("\n1: ") + ui::ToQt(path1) + QStringLiteral("\n2: ") + ui::ToQt(path2);
  header_->setText(head);
  {
    const QSignalBlocker blocker(sideBySide_);
    sideBySide_->setChecked(false);
  }
  // Side by side reads both files, so it needs a record of lines with two paths.
  sideBySide_->setEnabled(ShowsLines(entry) && entry.HasPaths() && entry.kind != RecordKind::Other);
  // Chosen for each record, since it depends on which files exist. side1_ and side2_ below keep
  // the result for StartSideBySide.
  shownBase_ =
      entry.HasPaths() && entry.kind != RecordKind::Other
          ? records::ChooseBase(base_, outputFolder_, platform::CurrentFolder(), path1, path2, platform::FileExists)
          : records::PathBase{};
  side1_ = records::FromBase(shownBase_, path1);
  side2_ = records::FromBase(shownBase_, path2);
  lineEndsDiffer_ = false;
  UpdateRecordNote();

  switch (entry.kind) {
    case RecordKind::Same:
      ShowMessage(QStringLiteral("The files are the same."));
      return;
    case RecordKind::File1OpenError:
    case RecordKind::File2OpenError: {
      const std::string body = ReadBody(record, 64 * 1024);
      QString reason = ui::ToQt(body).trimmed();
      const QString which =
          entry.kind == RecordKind::File1OpenError ? QStringLiteral("File 1") : QStringLiteral("File 2");
      ShowMessage(which + QStringLiteral(" could not be opened.") + (reason.isEmpty() ? QString() : "\n\n" + reason));
      return;
    }
    default:
      break;
  }
  if (entry.mode == RecordMode::Binary) {
    ShowBinary(ReadBody(record, 1 << 20));
    return;
  }
  if (entry.kind == RecordKind::Different) {
    const std::string start = ReadBody(record, kTooLarge.size() + 1);
    if (std::string_view(start).starts_with(kTooLarge)) {
      ShowBinary(ReadBody(record, 1 << 20));
      sideBySide_->setEnabled(false);
      return;
    }
  }
  recordLines_ = std::make_unique<records::RecordLines>(file_, entry.offset, index_->End(record), entry.HasHeader());
  // A small slice at once, so that the first lines are there for the next paint.
  recordLines_->Scan(kFirstSlice);
  lines_->ShowUnified(recordLines_.get());
  stack_->setCurrentIndex(kLinesPage);
  // The timer may have stopped long ago, when the file was read. If the file is still being
  // indexed, LoadSlice goes on with that first and the rest of this record waits.
  if (!recordLines_->Scanned()) slices_.start();
}

void ViewerWindow::NextRecord(bool forward) {
  if (!model_ || model_->rowCount() == 0) return;
  // Without a current row it begins just outside the list: forward -1 becomes row 0, backward the
  // row count becomes the last row.
  int row = list_->currentIndex().isValid() ? list_->currentIndex().row() : (forward ? -1 : model_->rowCount());
  while (true) {
    row += forward ? 1 : -1;
    if (row < 0 || row >= model_->rowCount()) return;
    // Same records are passed over even when the list shows them. If no other is left in this
    // direction, the selection stays where it is.
    if (index_->KindOf(model_->RecordAt(row)) != RecordKind::Same) break;
  }
  list_->setCurrentIndex(model_->index(row));
  list_->scrollTo(model_->index(row));
}

void ViewerWindow::NextHunk(bool forward) {
  const std::uint64_t top = lines_->TopRow();
  if (lines_->IsSideBySide() && side_) {
    lines_->ScrollToRow(records::SideTopRowOfNextChange(*side_, top, forward));
    return;
  }
  if (!recordLines_) return;
  if (forward) {
    // Hunks further on may not be found yet.
    while (true) {
      // Fetched again on each turn, since Scan below may add hunks and so make old iterators
      // invalid.
      const auto& hunks = recordLines_->Hunks();
      // Hunks are rows in rising order. With hunks at 0, 12 and 40 and row 12 on top, upper_bound
      // gives 40; going back, lower_bound gives 12 and the one before it is 0. So the hunk on top
      // is never the answer.
      const auto next = std::upper_bound(hunks.begin(), hunks.end(), top);
      if (next != hunks.end()) {
        wentToHunk_ = *next;
        lines_->ScrollToRow(*next);
        return;
      }
      if (recordLines_->Scanned()) return;
      // Scans on within this call, without a turn of the event loop, until a hunk turns up or the
      // record is through.
      recordLines_->Scan(kSlice);
      lines_->RowsChanged();
    }
  }
  const auto& hunks = recordLines_->Hunks();
  const auto before = std::lower_bound(hunks.begin(), hunks.end(), top);
  if (before != hunks.begin()) {
    wentToHunk_ = *(before - 1);
    lines_->ScrollToRow(wentToHunk_);
  }
}

void ViewerWindow::SetSideBySide(bool on) {
  if (shown_ < 0 || !recordLines_) return;
  if (!on) {
    // Back at the hunk side by side stood at.
    std::uint64_t line1 = 0;
    // Rows are taken from side_ only when it is Ready and on view; while it is checking, a message
    // is shown and there is no place to carry back.
    if (side_ && side_->state() == records::SideBySide::State::Ready && lines_->IsSideBySide()) {
      std::vector<records::SideBySide::Row> rows;
      side_->Rows(lines_->TopRow(), static_cast<std::size_t>(lines_->VisibleRows()), rows, 1);
      // The first visible row with a line of file 1 gives the place. A row whose left number is 0
      // has no such line.
      for (const auto& row : rows)
        if (row.left.number > 0) {
          line1 = row.left.number;
          break;
        }
    }
    side_.reset();
    lines_->ShowUnified(recordLines_.get());
    stack_->setCurrentIndex(kLinesPage);
    if (line1 > 0) {
      // The hunks as far as that line are wanted.
      while (!recordLines_->Scanned() && records::HunkStartAtRow(*recordLines_, recordLines_->LineCount()) <= line1)
        recordLines_->Scan(kSlice);
      // The view must know of the lines just scanned before it can scroll to one of them.
      lines_->RowsChanged();
      wentToHunk_ = records::HunkRowOfLine1(*recordLines_, line1);
      lines_->ScrollToRow(wentToHunk_);
    }
    return;
  }
  // Taken while the plain lines are still on view, since TopRow and VisibleRows speak of those.
  // wentToHunk_ tells which hunk was last gone to.
  switchedAtLine1_ = records::HunkStartInView(*recordLines_, lines_->TopRow(),
                                              static_cast<std::uint64_t>(lines_->VisibleRows()), wentToHunk_);
  StartSideBySide();
}

void ViewerWindow::StartSideBySide() {
  const std::size_t record = static_cast<std::size_t>(shown_);
  side_ = std::make_unique<records::SideBySide>(file_, index_->At(record).offset, index_->End(record), side1_, side2_);
  // It can be refused as soon as it is made. Otherwise the timer started below leads through
  // LoadSlice to StepSideBySide, after any lines of the record still to be scanned.
  if (side_->state() == records::SideBySide::State::Refused) {
    ShowMessage(ui::ToQt(side_->Refusal()));
    return;
  }
  ShowMessage(QStringLiteral("Checking both files against the record\u2026"));
  slices_.start();
}

void ViewerWindow::StartFind(const QString& text, bool forward) {
  StopFind();
  lastFound_ = false;
  if (text.isEmpty() || !model_) return;
  searchText_ = text;
  searchForward_ = forward;
  haveWrapped_ = false;
  count_.reset();
  countSlices_.stop();
  findNote_->clear();
  if (!recordLines_) {
    // The record shown has no lines (or none is shown): the others.
    StartInOtherRecords();
    return;
  }
  // A search counts in rows of the plain lines, so the view goes back to them, and it must do so
  // before TopRow is asked below.
  if (lines_->IsSideBySide()) sideBySide_->setChecked(false);
  // Forward goes on after the last match or from the top row, whichever is further: match in row 7
  // and top row 3 give 8, top row 50 gives 50. With both at 0 it starts at 0, so that a match in
  // the first line is not skipped. Backward starts from the last match.
  const std::uint64_t from =
      forward ? (findRow_ > 0 || lines_->TopRow() > 0 ? std::max(findRow_ + 1, lines_->TopRow()) : 0) : findRow_;
  StartInRecord(from, forward, true);
}

// wrapCounts is true for a search begun in the record on view, where coming round matters, and
// false for a record entered from the others.
void ViewerWindow::StartInRecord(std::uint64_t from, bool forward, bool wrapCounts) {
  search_ = std::make_unique<records::RecordLines::Search>(ui::ToBytes(searchText_), from, forward);
  searchFrom_ = from;
  wrapCounts_ = wrapCounts;
  // A small record is searched at once; a large one goes on between events.
  FindSlice(kSearchSlice);
  if (Finding()) searchSlices_.start();
}

void ViewerWindow::StartInOtherRecords() {
  const int current = shown_ >= 0 ? model_->RowOf(static_cast<std::size_t>(shown_)) : -1;
  std::vector<std::size_t> order =
      records::SearchOrder(static_cast<std::size_t>(model_->rowCount()), current, searchForward_);
  // Rows become record numbers here, because the list may be filtered anew while the search runs.
  for (std::size_t& row : order) row = model_->RecordAt(static_cast<int>(row));
  recordsSearch_ = std::make_unique<records::RecordsSearch>(ui::ToBytes(searchText_), std::move(order));
  FindSlice(kSearchSlice);
  if (Finding()) searchSlices_.start();
}

// Works on the search in the record on view if there is one, else on the search through the other
// records. Each ends by showing a match, by handing over to the other, or in NotFound.
void ViewerWindow::FindSlice(std::uint64_t budget) {
  using State = records::RecordLines::Search::State;
  if (search_ && recordLines_) {
    recordLines_->Continue(*search_, budget);
    switch (search_->state()) {
      case State::Running:
        statusBar()->showMessage(QStringLiteral("Searching for \u201c%1\u201d\u2026 %2%")
                                     .arg(searchText_)
                                     .arg(static_cast<int>(search_->Progress() * 100)));
        return;
      case State::Found: {
        const records::RecordLines::Match match = search_->match();
        // Cleared before the next steps: StartInOtherRecords calls this method again, which would
        // otherwise take up the finished search. The match was copied for that reason.
        search_.reset();
        // A record entered at its start (end) has no match round from there.
        const bool round = wrapCounts_ && (searchForward_ ? match.line < searchFrom_ : match.line >= searchFrom_);
        if (round && model_->rowCount() > 1) {
          // Round in this record: the next record holding it comes first.
          haveWrapped_ = true;
          wrapped_ = match;
          // Followed by a return, not a break: the new search may need the timer that is stopped
          // after the switch.
          StartInOtherRecords();
          return;
        }
        ShowMatch(match, !round           ? QString()
                         : searchForward_ ? QStringLiteral("from the record's start again")
                                          : QStringLiteral("from the record's end again"));
        break;
      }
      case State::Absent:
        search_.reset();
        lines_->RowsChanged();
        if (wrapCounts_ && model_->rowCount() > 1) {
          StartInOtherRecords();
          return;
        }
        NotFound();
        break;
      case State::Failed:
        statusBar()->showMessage(ui::ToQt("Reading the record failed: " + search_->status().description));
        search_.reset();
        break;
    }
    searchSlices_.stop();
    return;
  }
  if (recordsSearch_) {
    if (!recordsSearch_->Step(*index_, file_, budget)) {
      statusBar()->showMessage(QStringLiteral("Searching the other records for \u201c%1\u201d\u2026 %2 of %3")
                                   .arg(searchText_)
                                   .arg(recordsSearch_->Looked())
                                   .arg(recordsSearch_->Count()));
      return;
    }
    const std::size_t found = recordsSearch_->FoundRecord();
    recordsSearch_.reset();
    searchSlices_.stop();
    // The record found may have been filtered out since the search began; it then has no row and
    // counts as not found.
    const int row = found != records::RecordsSearch::kNone ? model_->RowOf(found) : -1;
    if (row >= 0) {
      // That record, at its first match (backward: its last).
      haveWrapped_ = false;
      list_->setCurrentIndex(model_->index(row));
      list_->scrollTo(model_->index(row));
      // Selecting the row has already run ShowRecord, so recordLines_ is the new record's. It is
      // empty for one shown as a table or message, and the note then says only that the record
      // holds the text.
      if (recordLines_) {
        // Backward from row 0 comes round to the last match. As wrapCounts is false, that is not
        // taken for a wrap.
        StartInRecord(0, searchForward_, false);
      } else {
        lastFound_ = true;
        findNote_->setText(QStringLiteral("in this record"));
        statusBar()->clearMessage();
      }
      return;
    }
    // No other record holds the text, so the match kept when the search came round in this record
    // is shown after all.
    if (haveWrapped_) {
      haveWrapped_ = false;
      ShowMatch(wrapped_, searchForward_ ? QStringLiteral("from the record's start again")
                                         : QStringLiteral("from the record's end again"));
      return;
    }
    NotFound();
    return;
  }
  searchSlices_.stop();
}

void ViewerWindow::ShowMatch(const records::RecordLines::Match& match, const QString& note) {
  findRow_ = match.line;
  lines_->RowsChanged();
  // Column and length count bytes of the line, so the text is measured after its conversion, not
  // in QString characters.
  lines_->SetMatch(findRow_, match.column, ui::ToBytes(searchText_).size());
  statusBar()->clearMessage();
  lastFound_ = true;
  // How many lines hold it, and which of them this is.
  std::vector<records::RecordLines::Line> line;
  // Only this line's offset is wanted: the count uses it to tell the lines before the match from
  // those after.
  recordLines_->Read(match.line, 1, line, 1);
  const std::size_t record = static_cast<std::size_t>(shown_);
  count_ = std::make_unique<records::MatchCount>(ui::ToBytes(searchText_), records::BodyBegin(*index_, file_, record),
                                                 index_->End(record), line.empty() ? 0 : line[0].offset);
  findNote_->setText(QStringLiteral("counting\u2026") +
                     (note.isEmpty() ? QString() : QStringLiteral(" (") + note + ")"));
  // Kept on the label because CountSlice writes the whole text anew when the count is done.
  findNote_->setProperty("note", note);
  CountSlice(kSearchSlice);
  // CountSlice drops count_ when it has finished, so the timer starts only for records too long
  // for one slice.
  if (count_) countSlices_.start();
}

void ViewerWindow::CountSlice(std::uint64_t budget) {
  if (!count_) {
    countSlices_.stop();
    return;
  }
  if (!count_->Step(file_, budget)) return;
  const QString note = findNote_->property("note").toString();
  // The line shown is one more than those before it, and the total is never put lower than that: 4
  // before and 4 in all give "5 of 5".
  findNote_->setText(QStringLiteral("%1 of %2 lines holding it in this record")
                         .arg(count_->LinesBefore() + 1)
                         .arg(std::max<std::uint64_t>(count_->Lines(), count_->LinesBefore() + 1)) +
                     (note.isEmpty() ? QString() : QStringLiteral(" (") + note + ")"));
  count_.reset();
  countSlices_.stop();
}

void ViewerWindow::NotFound() {
  lastFound_ = false;
  findNote_->setText(QStringLiteral("Not found"));
  statusBar()->showMessage(model_->rowCount() > 1
                               ? QStringLiteral("\u201c%1\u201d is not found in the records listed").arg(searchText_)
                               : QStringLiteral("\u201c%1\u201d is not found in this record").arg(searchText_));
}

QString ViewerWindow::FindNote() const { return findNote_->text(); }

void ViewerWindow::StopFind() {
  // With no search running it leaves at once, so that it does not write "stopped" over the status.
  // A count under way goes on.
  if (!Finding()) return;
  searchSlices_.stop();
  search_.reset();
  recordsSearch_.reset();
  statusBar()->showMessage(QStringLiteral("Search for \u201c%1\u201d stopped").arg(searchText_));
}

// Ends all that reads the record's lines or counts in it, then the lines themselves. Unlike
// StopFind it says nothing in the status bar. A search through the other records ends here too, so
// choosing another record by hand stops it.
void ViewerWindow::DropRecordLines() {
  searchSlices_.stop();
  search_.reset();
  recordsSearch_.reset();
  count_.reset();
  countSlices_.stop();
  recordLines_.reset();
}

// Searches and counts to the end before it returns, calling the slices itself instead of waiting
// for the timers.
bool ViewerWindow::Find(const QString& text, bool forward) {
  StartFind(text, forward);
  while (Finding()) FindSlice(0);
  while (count_) CountSlice(0);
  return lastFound_;
}

void ViewerWindow::Reload() {
  if (path_.empty()) return;
  // What the last refresh found is told until the next one.
  SetNote(QString());
  // file_ still holds the file opened earlier, even when another now has its name; comparing the
  // two identities tells a replaced file from one that was only written on.
  if (!(platform::IdentityOf(path_) == file_.Identity())) {
    // A new run made the file anew (or it is gone): read it from the start.
    const std::string path = path_;
    // Open clears the note, so it is set afterwards. If Open fails, the old file stays on view.
    if (Open(path)) SetNote(QStringLiteral("The file was replaced by another: its records are read anew"));
    return;
  }
  indexDone_ = false;
  // The tree is built anew once the file is read (kept in view meanwhile).
  treeBuilt_ = false;
  treeBuilder_.reset();
  // The check was made against the record as it was, so its result goes. With side_ gone first,
  // the switch back finds no place to carry over and just shows the plain lines.
  if (side_) side_.reset(), sideBySide_->setChecked(false);
  slices_.start();
}

// Used when the open file itself was changed. file_ and the model stay, unlike in Open, and the
// filters with them.
void ViewerWindow::ReadAnew() {
  index_->Reset();
  treeBuilt_ = false;
  treeBuilder_.reset();
  {
    const QSignalBlocker blocker(list_->selectionModel());
    model_->ResetAll();
  }
  DropRecordLines();
  side_.reset();
  {
    const QSignalBlocker blocker(sideBySide_);
    sideBySide_->setChecked(false);
  }
  sideBySide_->setEnabled(false);
  lines_->ShowUnified(nullptr);
  // With nothing shown, UpdateIndex opens the first row again once there is one. A pair still
  // wanted is looked for from the first record.
  shown_ = -1;
  header_->clear();
  ShowMessage(QString());
  pairSearchedTo_ = 0;
  pairMissing_ = false;
}

void ViewerWindow::SetNote(const QString& text) {
  note_ = text;
  UpdateStatus();
}

QWidget* ViewerWindow::RecordPane() const { return stack_; }

QString ViewerWindow::MessageText() const {
  // The label keeps its last text while another page is shown, so the text counts only when its
  // page is on view.
  return stack_->currentIndex() == kMessagePage ? message_->text() : QString();
}

}  // namespace veltrane::viewer
