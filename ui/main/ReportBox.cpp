#include "ui/main/ReportBox.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/Threads.h"
#include "text/TextHelpers.h"
#include "ui/common/QtText.h"
#include "ui/main/DocumentBuilder.h"

namespace veltrane::ui {

namespace {

// A C1 or bidirectional control in a name would act unseen (a bidirectional
// one reorders the rest of its line): the box shows U+FFFD for it, as for a
// byte that is not UTF-8. The report's lines keep them.
constexpr std::string_view kStandIn = "\xef\xbf\xbd";

QString Shown(std::string text) {
  text::ReplaceC1AndBidiControls(text, kStandIn);
  return ToQt(text);
}

}  // namespace

int DocumentPositions(const QString& text) {
  int positions = static_cast<int>(text.size());
  for (qsizetype i = 0; i + 1 < text.size(); ++i)
    if (text[i] == u'\r' && text[i + 1] == u'\n') --positions, ++i;
  return positions;
}

// Marks the box's own edits, so that only the user's count as edits, and
// keeps them out of the undo history: an undo must never take back a report
// line, and the history must not grow with every pair.
//
// Small edits form one edit block: the document lays out once at its end,
// and the editing cursor does not measure its place after every insertion.
// Replacing the whole content is left outside any block.
class ReportBox::OwnChange {
 public:
  enum Kind { SmallEdits, WholeContent };
  explicit OwnChange(ReportBox& box, Kind kind = SmallEdits) : box_(box) {
    const QTextCursor caret = box_.textCursor();
    caretAtStart_ = box_.caretBackToStart_ || (caret.position() == 0 && !caret.hasSelection());
    if (box_.ownChanges_++ == 0) box_.document()->setUndoRedoEnabled(false);
    if (kind == SmallEdits) {
      block_ = QTextCursor(box_.document());
      block_.beginEditBlock();
    }
  }
  ~OwnChange() {
    if (!block_.isNull()) block_.endEditBlock();
    if (--box_.ownChanges_ == 0) box_.document()->setUndoRedoEnabled(true);
    // Putting the caret back costs a layout of the top line: it waits for
    // the next sync of the document.
    if (caretAtStart_ && box_.textCursor().position() != 0) box_.caretBackToStart_ = true;
  }
  OwnChange(const OwnChange&) = delete;
  OwnChange& operator=(const OwnChange&) = delete;

 private:
  ReportBox& box_;
  QTextCursor block_;
  bool caretAtStart_ = false;
};

ReportBox::ReportBox(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  syncTimer_.setSingleShot(true);
  syncTimer_.setInterval(kSyncIntervalMs);
  connect(&syncTimer_, &QTimer::timeout, this, &ReportBox::TimerSync);
  WatchDocument();
  verticalScrollBar()->installEventFilter(this);
  horizontalScrollBar()->installEventFilter(this);
}

ReportBox::~ReportBox() = default;

void ReportBox::WatchDocument() {
  connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
    if (ownChanges_ == 0 && (removed != 0 || added != 0)) editedByUser_ = true;
  });
}

bool ReportBox::ShowsReportLines() const {
  return report_ != nullptr && report_->Generation() == shownGeneration_ && report_->LineCount() >= shownLines_;
}

bool ReportBox::TextIsExact() const {
  // An edited document is always current; so is one whose report lines
  // were cleared behind the box, as far as it was synced.
  return !editedByUser_ && !(shownLines_ > 0 && !ShowsReportLines());
}

std::string ReportBox::Text() const {
  if (!TextIsExact()) return ReadDocument();
  std::string text;
  text.reserve(head_.size() + (report_ != nullptr ? report_->TextSize() : 0));
  text += head_;
  for (std::size_t i = shownLines_; i-- > 0;) {
    text += ShownLine(i);
    text += compare::kLineEnd;
  }
  return text;
}

std::string ReportBox::DocumentText() {
  SyncDocument();
  return ReadDocument();
}

namespace {

// Block breaks as CR LF; every other character as it stands. The raw text
// is read, not the plain text, which would turn a no-break space into a
// blank and a line separator (U+2028) into a line break, so that a line of
// a name holding one would no longer name its file.
std::string WithCrLfBlocks(const QString& raw) {
  QString lines = raw;
  lines.replace(QChar::ParagraphSeparator, u'\n');
  const std::string bytes = ToBytes(lines);
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16);
  for (const char c : bytes) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

}  // namespace

std::string ReportBox::ReadDocument() const { return WithCrLfBlocks(document()->toRawText()); }

std::string ReportBox::AsReadBack(std::string_view text) {
  // The document makes one block break of CR LF, CR, LF and U+2029 alike.
  QString shown = Shown(std::string(text));
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(u'\r', u'\n');
  return WithCrLfBlocks(shown);
}

void ReportBox::Clear() {
  syncTimer_.stop();
  builder_.reset();
  buildTried_ = false;
  OwnChange own(*this, OwnChange::WholeContent);
  clear();
  head_.clear();
  report_ = nullptr;
  shownLines_ = 0;
  documentHead_.clear();
  documentHeadPositions_ = 0;
  documentLines_ = 0;
  editedByUser_ = false;
  caretBackToStart_ = false;
}

bool ReportBox::BodyFollows(const compare::RunReport& report) const {
  // The report grows only at its newest end; the box follows it as long as
  // the lines it shows are still the report's oldest ones.
  if (shownLines_ == 0) return true;
  return &report == report_ && ShowsReportLines();
}

void ReportBox::ShowWithHead(std::string_view head, const compare::RunReport& report) {
  if (editedByUser_ || !BodyFollows(report)) {
    Render(head, report);
    return;
  }
  head_ = head;
  if (shownLines_ == 0) {
    report_ = &report;
    shownGeneration_ = report.Generation();
  }
  shownLines_ = report.LineCount();
  if (builder_ != nullptr) {
    // Small hand-overs keep the builder close behind: at the end it has
    // little left to do while the window waits.
    if (shownLines_ >= builderLines_ + kHandOverLines) HandNewLines();
  } else if (!buildTried_ && shownLines_ >= documentLines_ + kBuildAsideFrom) {
    StartBuilding();
  }
  if (!syncTimer_.isActive()) syncTimer_.start();
}

void ReportBox::PutOnTop(std::string_view text) {
  if (text.empty()) return;
  if (editedByUser_) {
    // The document is the truth.
    {
      OwnChange own(*this);
      InsertAt(0, Shown(std::string(text)));
    }
    MoveCaretToStart();
    return;
  }
  head_.insert(0, text);
  SyncDocument();
}

void ReportBox::SyncDocument() {
  syncTimer_.stop();
  if (builder_ != nullptr) PutBuiltInPlace();
  if (!editedByUser_) UpdateDocument();
  MoveCaretToStart();
}

std::string ReportBox::LinesNewestFirst(std::size_t from, std::size_t to) const {
  std::string lines;
  for (std::size_t i = to; i-- > from;) {
    lines += ShownLine(i);
    lines += compare::kLineEnd;
  }
  text::ReplaceC1AndBidiControls(lines, kStandIn);
  return lines;
}

void ReportBox::TimerSync() {
  if (builder_ == nullptr || !ShowsReportLines() || shownLines_ == tickLines_) {
    SyncDocument();  // no new line since the last tick: the run is held
    return;
  }
  tickLines_ = shownLines_;
  HandNewLines();
  ShowNewestLines();
  syncTimer_.start();  // ticks on, to see the run held
}

void ReportBox::StartBuilding() {
  buildTried_ = true;
  // Where the user moved the caret or the view, the box keeps them.
  const QTextCursor caret = textCursor();
  const bool caretAtStart = caretBackToStart_ || (caret.position() == 0 && !caret.hasSelection());
  if (!caretAtStart || verticalScrollBar()->value() != 0 || horizontalScrollBar()->value() != 0) return;
  // A thread holds on to its stack and a memory arena of address space
  // (70 MB and more), and under a limit Qt's painting waits for good for a
  // helper thread of its own that could not start.
  if (platform::MemoryLimit() != SIZE_MAX) return;
  try {
    auto builder = std::make_unique<DocumentBuilder>(document()->defaultFont(), document()->defaultTextOption());
    if (!builder->Started()) return;  // no thread: small edits, as for a slow run
    builder_ = std::move(builder);
  } catch (const std::bad_alloc&) {
    return;
  }
  builderLines_ = 0;
  tickLines_ = 0;
  HandNewLines();
}

void ReportBox::HandNewLines() {
  // Lines cleared behind the box: the document keeps what it was given.
  if (!ShowsReportLines() || builderLines_ >= shownLines_) return;
  builder_->Add(LinesNewestFirst(builderLines_, shownLines_));
  builderLines_ = shownLines_;
}

void ReportBox::ShowNewestLines() {
  if (!ShowsReportLines()) return;
  // As many as the view shows: replacing them costs the document 2.8 us a line.
  const std::size_t visible = static_cast<std::size_t>(viewport()->height() / fontMetrics().lineSpacing()) + 1;
  OwnChange own(*this, OwnChange::WholeContent);
  setPlainText(ToQt(LinesNewestFirst(shownLines_ - std::min(visible, shownLines_), shownLines_)));
}

void ReportBox::PutBuiltInPlace() {
  HandNewLines();
  std::unique_ptr<QTextDocument> built = builder_->Finish();
  builder_.reset();
  documentHead_.clear();
  documentHeadPositions_ = 0;
  caretBackToStart_ = false;
  if (built == nullptr) {
    // Built aside it could not be (no memory there): the lines go in here.
    OwnChange own(*this, OwnChange::WholeContent);
    clear();
    documentLines_ = 0;
    return;
  }
  // The box's first document belongs to its text control, which deletes it
  // when it is replaced; one built before is the box's own to delete.
  QTextDocument* const previous = document();
  const bool previousIsOwn = previous->parent() == this;
  built->setParent(this);
  ++ownChanges_;  // replaced, not edited by the user
  setDocument(built.release());
  --ownChanges_;
  if (previousIsOwn) delete previous;
  document()->setUndoRedoEnabled(true);
  WatchDocument();
  documentLines_ = builderLines_;
}

void ReportBox::UpdateDocument() {
  // Lines cleared behind the box cannot be shown any more; the document
  // keeps what it has until the box is shown anew.
  if (shownLines_ > 0 && !ShowsReportLines()) return;
  const bool sameHead = documentHead_ == head_;
  if (sameHead && documentLines_ == shownLines_) return;

  OwnChange own(*this);
  if (documentLines_ == shownLines_ && head_.size() > documentHead_.size() &&
      std::string_view(head_).substr(head_.size() - documentHead_.size()) == documentHead_) {
    // Only something new on top (the summary line).
    const QString added = Shown(head_.substr(0, head_.size() - documentHead_.size()));
    InsertAt(0, added);
    documentHeadPositions_ += DocumentPositions(added);
    documentHead_ = head_;
    return;
  }
  if (!sameHead && documentHeadPositions_ > 0) {
    QTextCursor cursor(document());
    cursor.setPosition(documentHeadPositions_, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    documentHead_.clear();
    documentHeadPositions_ = 0;
  }
  if (documentLines_ < shownLines_) {
    InsertAt(documentHeadPositions_, ToQt(LinesNewestFirst(documentLines_, shownLines_)));
    documentLines_ = shownLines_;
  }
  if (!sameHead && !head_.empty()) {
    const QString shownHead = Shown(head_);
    InsertAt(0, shownHead);
    documentHeadPositions_ = DocumentPositions(shownHead);
  }
  documentHead_ = head_;
}

void ReportBox::Render(std::string_view head, const compare::RunReport& report) {
  syncTimer_.stop();
  builder_.reset();
  buildTried_ = false;
  OwnChange own(*this, OwnChange::WholeContent);
  ++wholeRenders_;
  head_ = head;
  report_ = &report;
  shownGeneration_ = report.Generation();
  shownLines_ = report.LineCount();
  const QString shownHead = Shown(head_);
  setPlainText(shownHead + Shown(report.Text()));
  documentHead_ = head_;
  documentHeadPositions_ = DocumentPositions(shownHead);
  documentLines_ = shownLines_;
  editedByUser_ = false;
  caretBackToStart_ = false;
}

void ReportBox::InsertAt(int position, const QString& text) {
  QTextCursor cursor(document());
  cursor.setPosition(position);
  cursor.insertText(text);
}

void ReportBox::MoveCaretToStart() {
  // New lines come in at the top, where the caret usually is: it stays
  // there instead of being pushed down the box, and the view stays where
  // the user scrolled it.
  if (!caretBackToStart_) return;
  caretBackToStart_ = false;
  const int vertical = verticalScrollBar()->value();
  const int horizontal = horizontalScrollBar()->value();
  setTextCursor(QTextCursor(document()));
  verticalScrollBar()->setValue(vertical);
  horizontalScrollBar()->setValue(horizontal);
}

bool ReportBox::IsInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::FocusIn:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

bool ReportBox::event(QEvent* event) {
  if (IsInput(event)) SyncDocument();
  return QPlainTextEdit::event(event);
}

bool ReportBox::viewportEvent(QEvent* event) {
  if (IsInput(event)) SyncDocument();
  return QPlainTextEdit::viewportEvent(event);
}

bool ReportBox::eventFilter(QObject* watched, QEvent* event) {
  if (IsInput(event)) SyncDocument();
  return QPlainTextEdit::eventFilter(watched, event);
}

bool ReportBox::PairAt(const QPoint& pos, std::string& path1, std::string& path2) {
  SyncDocument();
  const QTextBlock block = cursorForPosition(pos).block();
  if (!block.isValid()) return false;
  const int headLines = static_cast<int>(std::count(documentHead_.begin(), documentHead_.end(), '\n'));
  const int line = block.blockNumber() - headLines;
  if (!editedByUser_ && ShowsReportLines() && documentLines_ == shownLines_ && line >= 0 &&
      static_cast<std::size_t>(line) < shownLines_) {
    const compare::ReportLine& shown = report_->Oldest(shownLines_ - 1 - static_cast<std::size_t>(line));
    if (shown.kind == compare::LineKind::NoFiles) return false;
    path1 = shown.path1;
    path2 = shown.path2;
    return true;
  }
  const compare::ParsedLine parsed = compare::ParseReportLine(ToBytes(block.text()));
  const bool namesAPair = std::any_of(compare::kLineKinds.begin(), compare::kLineKinds.end(), [&](const auto& words) {
    return words.kind != compare::LineKind::NoFiles && words.token == parsed.token;
  });
  if (!namesAPair) return false;
  if (parsed.path1.empty() && parsed.path2.empty()) return false;
  path1 = parsed.path1;
  path2 = parsed.path2;
  return true;
}

QMenu* ReportBox::CreateContextMenu(const QPoint& pos) {
  QMenu* menu = createStandardContextMenu(pos);
  std::string path1, path2;
  const bool pair = PairAt(pos, path1, path2);
  menu->addSeparator();
  QAction* details = menu->addAction(QStringLiteral("Show Details"));
  details->setObjectName(QStringLiteral("showDetails"));
  details->setEnabled(pair);
  connect(details, &QAction::triggered, this, [this, path1, path2] { emit showDetailsRequested(path1, path2); });
  return menu;
}

void ReportBox::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu(event->pos());
  menu->exec(event->globalPos());
  delete menu;
}

}  // namespace veltrane::ui
