#pragma once
// The main window's report box (Text2): an editable multi-line box that a
// run rewrites after every pair.
//
// Every rewrite the run asks for has the form "head + the report as it
// stands", and the report only ever grows at the top. So the box keeps a
// byte copy of what it shows (a short head and the report lines below it,
// oldest first) and turns each rewrite into small edits at the top of the
// document: O(1) per pair however long the report. The byte copy also keeps
// the text exact for names that are not valid UTF-8.
//
// Once the user edits the box, the document is the truth: Text() reads it
// back, and the next rewrite renders the whole text once and goes back to
// small edits.
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <string>
#include <string_view>
#include <vector>

#include "compare/RunReport.h"

namespace veltrane::ui {

class ReportBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit ReportBox(QWidget* parent = nullptr);

  // The box's text as shown, as bytes with CR LF line ends.
  std::string Text() const;
  // The text read back from the document (what Text() gives after an edit).
  std::string DocumentText() const;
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

  // While throttled, the box repaints at most every kPaintIntervalMs; call
  // BeforeEvents before each processing of pending events.
  void SetPaintThrottled(bool throttled);
  void BeforeEvents();
  static constexpr int kPaintIntervalMs = 50;

 private:
  class OwnChange;

  void Render(std::string_view head, const compare::RunReport& report);
  bool BodyFollows(const compare::RunReport& report) const;
  void InsertAtTop(const QString& text);
  void RemoveHead();

  std::string head_;               // shown above the body
  int headPositions_ = 0;          // document positions the head takes
  std::vector<std::string> body_;  // report lines shown below the head, oldest first
  std::size_t bodyBytes_ = 0;
  bool editedByUser_ = false;
  int ownChanges_ = 0;
  int wholeRenders_ = 0;  // > 0 while the box edits its own document

  bool throttled_ = false;
  bool painting_ = true;
  QElapsedTimer paintClock_;
};

// Document positions a text takes: QTextDocument makes one block break of a
// CR LF pair.
int DocumentPositions(const QString& text);

}  // namespace veltrane::ui
