#pragma once
// The main window's report box (Text2): an editable multi-line box that a
// run rewrites after every pair.
//
// Every rewrite the run asks for has the form "head + the report as it
// stands", and the report only ever grows at the top. So the box keeps a
// byte copy of what it shows (a short head and the report lines below it,
// oldest first) and brings its document up to that copy with small edits at
// the top: O(1) per pair however long the report. The byte copy also keeps
// the text exact for names that are not valid UTF-8.
//
// The document follows the copy within kSyncIntervalMs (a timer, so also
// while a modal dialog holds the run), and at once before any input reaches
// the box; so the user sees the report at a sensible rate, edits the current
// text, and painting costs nothing per pair. The progress head that a run
// sets before a pair and takes away after it never reaches the document:
// taking text away from the widest line would make the text layout measure
// every line again.
//
// Once the user edits the box, the document is the truth: Text() reads it
// back, and the next rewrite renders the whole text once and goes back to
// small edits.
//
// A run that reports lines quickly (kBuildAsideFrom lines not yet in the
// document, within one sync interval) gets its document built aside, on a
// thread of its own (DocumentBuilder): taking in a line costs the document
// as much as the rest of a small pair's work in the window. Meanwhile the
// box shows as many of the newest lines as its view holds. The whole
// document is put in place once: at the next sync that is not the timer's
// (the run's summary, input reaching the box or its scroll bars, a line
// looked up, the text read back), or at a timer sync that finds no new line
// (the run is held: a dialog, a large file). From then on the box goes back
// to small edits for the rest of the report. A box whose caret or view the
// user moved, one the user edited, and a process under a limit on its
// memory never build aside.
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compare/RunReport.h"

namespace veltrane::ui {

class DocumentBuilder;

class ReportBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit ReportBox(QWidget* parent = nullptr);
  ~ReportBox() override;

  // The box's text as shown, as bytes with CR LF line ends.
  std::string Text() const;
  // Whether Text() gives the bytes the box was given, not its document read
  // back: a byte that is not UTF-8 reads back as U+FFFD, and a line break
  // inside a name as CR LF.
  bool TextIsExact() const;
  // What the document gives back for text put into it (AsReadBack of its
  // own result is itself).
  static std::string AsReadBack(std::string_view text);
  // The text read back from the document, brought up to date first (what
  // Text() gives after an edit).
  std::string DocumentText();
  bool EditedByUser() const { return editedByUser_; }
  // How often the whole text was rendered (after user edits, or when the
  // report was replaced); a run alone renders nothing whole.
  int WholeRenders() const { return wholeRenders_; }

  // The box becomes empty.
  void Clear();
  // The box becomes head + report.Text(); head may be empty.
  void ShowWithHead(std::string_view head, const compare::RunReport& report);
  // The box becomes text + its current text.
  void PutOnTop(std::string_view text);

  // Brings the document up to the text now.
  void SyncDocument();
  static constexpr int kSyncIntervalMs = 50;
  // How long the document may lag behind the text (kSyncIntervalMs unless
  // set); input, a line looked up and the text read back sync it at once.
  void SetSyncInterval(int ms) { syncTimer_.setInterval(ms); }
  // kBuildAsideFrom lines not yet in the document (within one sync
  // interval: 40,000 lines a second) start building it aside; the builder
  // is handed the lines kHandOverLines at a time.
  static constexpr std::size_t kBuildAsideFrom = 2048;
  static constexpr std::size_t kHandOverLines = 512;
  bool BuildingAside() const { return builder_ != nullptr; }

  // The pair named by the line at pos (viewport coordinates): the report's
  // own paths while the box shows the report as written, else the line's
  // text taken apart by the readers' rules. False for a line of no pair.
  bool PairAt(const QPoint& pos, std::string& path1, std::string& path2);
  // The standard context menu with "Show Details" added, for the line at pos.
  QMenu* CreateContextMenu(const QPoint& pos);

 signals:
  // "Show Details" was chosen on the line of this pair.
  void showDetailsRequested(const std::string& path1, const std::string& path2);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Input reaches the document only when it is up to date.
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  // The same for input reaching the scroll bars.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class OwnChange;
  static bool IsInput(const QEvent* event);

  void Render(std::string_view head, const compare::RunReport& report);
  bool BodyFollows(const compare::RunReport& report) const;
  void MoveCaretToStart();
  void UpdateDocument();
  std::string ReadDocument() const;
  void InsertAt(int position, const QString& text);
  void WatchDocument();

  // The timer's sync: while the document is built aside, hands the builder
  // the new lines and shows the newest ones.
  void TimerSync();
  void StartBuilding();
  void HandNewLines();
  void ShowNewestLines();
  void PutBuiltInPlace();
  // The report's lines [from, to) of the oldest, newest first, each + CR LF,
  // as the document shows them (C1 and bidirectional controls replaced).
  std::string LinesNewestFirst(std::size_t from, std::size_t to) const;

  // The oldest shownLines_ lines of the report, still those of generation
  // shownGeneration_, or none.
  bool ShowsReportLines() const;
  const std::string& ShownLine(std::size_t oldest) const { return report_->Oldest(oldest).text; }

  // The text: head_, then the oldest shownLines_ lines of report_ newest
  // first, each + CR LF. The lines are the report's own, never copied: the
  // report only grows at its newest end while the box follows it.
  std::string head_;
  const compare::RunReport* report_ = nullptr;
  std::uint64_t shownGeneration_ = 0;
  std::size_t shownLines_ = 0;
  // What the document holds of it: documentHead_, then the oldest
  // documentLines_ lines.
  std::string documentHead_;
  int documentHeadPositions_ = 0;
  std::size_t documentLines_ = 0;
  bool editedByUser_ = false;
  int ownChanges_ = 0;  // > 0 while the box edits its own document
  int wholeRenders_ = 0;
  bool caretBackToStart_ = false;  // the caret was at the start before own edits pushed it

  QTimer syncTimer_;
  std::unique_ptr<DocumentBuilder> builder_;
  std::size_t builderLines_ = 0;  // the oldest lines handed to builder_
  std::size_t tickLines_ = 0;     // shownLines_ at the last timer sync
  bool buildTried_ = false;       // at most once per report shown
};

// Document positions a text takes: QTextDocument makes one block break of a
// CR LF pair.
int DocumentPositions(const QString& text);

}  // namespace veltrane::ui
