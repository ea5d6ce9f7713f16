#include "ui/main/ReportBox.h"

#include <QTextCursor>
#include <QTextDocument>

#include "ui/common/QtText.h"

namespace veltrane::ui {

int DocumentPositions(const QString& text) {
  int positions = static_cast<int>(text.size());
  for (qsizetype i = 0; i + 1 < text.size(); ++i)
    if (text[i] == u'\r' && text[i + 1] == u'\n') --positions, ++i;
  return positions;
}

// Marks the box's own edits, so that only the user's count as edits, and
// keeps them out of the undo history: an undo must never take back a report
// line, and the history must not grow with every pair.
class ReportBox::OwnChange {
 public:
  explicit OwnChange(ReportBox& box) : box_(box) {
    if (box_.ownChanges_++ == 0) box_.document()->setUndoRedoEnabled(false);
  }
  ~OwnChange() {
    if (--box_.ownChanges_ == 0) box_.document()->setUndoRedoEnabled(true);
  }
  OwnChange(const OwnChange&) = delete;
  OwnChange& operator=(const OwnChange&) = delete;

 private:
  ReportBox& box_;
};

ReportBox::ReportBox(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
    if (ownChanges_ == 0 && (removed != 0 || added != 0)) editedByUser_ = true;
  });
}

std::string ReportBox::Text() const {
  if (editedByUser_) return DocumentText();
  std::string text;
  text.reserve(head_.size() + bodyBytes_);
  text += head_;
  for (auto line = body_.rbegin(); line != body_.rend(); ++line) {
    text += *line;
    text += compare::kLineEnd;
  }
  return text;
}

std::string ReportBox::DocumentText() const {
  const std::string lines = ToBytes(toPlainText());
  std::string text;
  text.reserve(lines.size() + lines.size() / 16);
  for (const char c : lines) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

void ReportBox::Clear() {
  OwnChange own(*this);
  clear();
  head_.clear();
  headPositions_ = 0;
  body_.clear();
  bodyBytes_ = 0;
  editedByUser_ = false;
}

bool ReportBox::BodyFollows(const compare::RunReport& report) const {
  // The report grows only at its newest end; the box follows it as long as
  // the lines it shows are still the report's oldest ones.
  const std::size_t shown = body_.size();
  if (report.LineCount() < shown) return false;
  if (shown == 0) return true;
  return report.Oldest(0).text == body_.front() && report.Oldest(shown - 1).text == body_.back();
}

void ReportBox::ShowWithHead(std::string_view head, const compare::RunReport& report) {
  if (editedByUser_ || !BodyFollows(report)) {
    Render(head, report);
    return;
  }
  const std::size_t fresh = report.LineCount() - body_.size();
  if (fresh == 0 && head == head_) return;

  OwnChange own(*this);
  RemoveHead();
  if (fresh > 0) {
    std::string lines;
    for (std::size_t i = 0; i < fresh; ++i) {
      lines += report.Newest(i).text;
      lines += compare::kLineEnd;
    }
    InsertAtTop(ToQt(lines));
    for (std::size_t i = body_.size(); i < report.LineCount(); ++i) {
      body_.push_back(report.Oldest(i).text);
      bodyBytes_ += body_.back().size() + compare::kLineEnd.size();
    }
  }
  if (!head.empty()) {
    const QString shownHead = ToQt(head);
    InsertAtTop(shownHead);
    head_ = head;
    headPositions_ = DocumentPositions(shownHead);
  }
}

void ReportBox::PutOnTop(std::string_view text) {
  if (text.empty()) return;
  OwnChange own(*this);
  const QString shown = ToQt(text);
  InsertAtTop(shown);
  if (editedByUser_) return;  // the document stays the truth
  head_.insert(0, text);
  headPositions_ += DocumentPositions(shown);
}

void ReportBox::Render(std::string_view head, const compare::RunReport& report) {
  OwnChange own(*this);
  ++wholeRenders_;
  head_ = head;
  body_.clear();
  bodyBytes_ = 0;
  body_.reserve(report.LineCount());
  for (std::size_t i = 0; i < report.LineCount(); ++i) {
    body_.push_back(report.Oldest(i).text);
    bodyBytes_ += body_.back().size() + compare::kLineEnd.size();
  }
  const QString shownHead = ToQt(head_);
  headPositions_ = DocumentPositions(shownHead);
  setPlainText(shownHead + ToQt(report.Text()));
  editedByUser_ = false;
}

void ReportBox::InsertAtTop(const QString& text) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::Start);
  cursor.insertText(text);
}

void ReportBox::RemoveHead() {
  if (headPositions_ > 0) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    cursor.setPosition(headPositions_, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  head_.clear();
  headPositions_ = 0;
}

void ReportBox::SetPaintThrottled(bool throttled) {
  throttled_ = throttled;
  if (throttled) {
    paintClock_.start();
  } else if (!painting_) {
    setUpdatesEnabled(true);
    painting_ = true;
  }
}

void ReportBox::BeforeEvents() {
  if (!throttled_) return;
  if (paintClock_.elapsed() >= kPaintIntervalMs) {
    // Re-enabling schedules one repaint of the whole box for this round.
    if (!painting_) setUpdatesEnabled(true);
    painting_ = true;
    paintClock_.restart();
  } else if (painting_) {
    setUpdatesEnabled(false);
    painting_ = false;
  }
}

}  // namespace veltrane::ui
