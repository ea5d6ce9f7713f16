#pragma once
// The lines of a record, drawn straight from the file: only the lines in
// view are read (through records::RecordLines or records::SideBySide) and
// painted, so a record of any size opens and scrolls at once. Unified:
// added, removed, context and hunk lines coloured, old and new line numbers
// in two gutters. Side by side: file 1 left, file 2 right, changed rows
// marked. In both, what changed inside a paired removed and added line is
// marked (records::FindChangedWords), worked out for the lines on the
// screen only and kept while they stay there; a pair whose lines differ
// only in a CR before the line feed gets a small "CR LF" / "LF" tag at its
// ends, and a CR LF line end shows as any other line end.
#include <QAbstractScrollArea>
#include <QFont>
#include <QFontMetrics>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/ChangedWords.h"
#include "records/RecordLines.h"
#include "records/SideBySide.h"

namespace veltrane::viewer {

class LinesView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit LinesView(QWidget* parent = nullptr);

  // What to show; nullptr for nothing. The view does not own them.
  void ShowUnified(records::RecordLines* lines);
  void ShowSideBySide(records::SideBySide* side);
  bool IsSideBySide() const { return side_ != nullptr; }

  // The number of rows changed (lines found, a check finished).
  void RowsChanged();

  std::uint64_t TopRow() const;
  void ScrollToRow(std::uint64_t row);
  std::uint64_t RowCount() const;
  int VisibleRows() const;
  // What counts as changed inside a line (the run's ignore options).
  void SetWordIgnore(records::WordIgnore ignore);
  // A match to mark: bytes [column, column + length) of row.
  void SetMatch(std::uint64_t row, std::size_t column, std::size_t length);

  // The texts of the rows in view, as painted (tests).
  QStringList VisibleTexts();
  // The rows of the last paint as drawn: each row's text with its changed
  // stretches between \u00ab and \u00bb and a line-end tag after " \u00b7 "
  // (side by side: both sides, " | " between). For tests.
  const QStringList& PaintedRows() const { return paintedRows_; }
  // Whether the last paint showed a pair that differs only in its line end.
  bool LineEndsDifferInView() const { return lineEndsInView_; }

  static constexpr std::size_t kShownBytes = 8192;

 signals:
  void painted();
  // The screen shows (or no longer shows) a pair differing only in a CR.
  void lineEndsInViewChanged(bool differ);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateScrollBars();
  void PaintUnified(QPainter& painter);
  void PaintSideBySide(QPainter& painter);
  int TextWidth(const QString& text) const;
  QString Shown(std::string_view bytes, bool cut, bool* crAtEnd) const;
  // What changed between two lines as shown (their texts after any '-' or
  // '+'), kept for the rows of the screen under key.
  const records::LineChanges& ChangesOf(std::uint64_t key, std::string_view oldText, std::string_view newText);
  // Paints text at x, y with the stretches of it (bytes, shifted by skip)
  // marked in colour; adds what it drew to paintedRows_'s row.
  void PaintLine(QPainter& painter, int x, int y, std::string_view bytes, bool cut, std::size_t skip,
                 const std::vector<records::Stretch>* stretches, const QColor& mark, QString& painted);
  void PaintLineEndTag(QPainter& painter, int x, int y, bool cr, QString& painted);
  void SetLineEndsInView(bool differ);

  records::RecordLines* lines_ = nullptr;
  records::SideBySide* side_ = nullptr;
  QFont font_;
  QFontMetrics metrics_;  // of font_, made once: asked for every painted line
  int lineHeight_ = 16;
  int charWidth_ = 8;
  int widest_ = 0;  // widest text painted so far, for the horizontal range
  std::uint64_t matchRow_ = UINT64_MAX;
  std::size_t matchColumn_ = 0, matchLength_ = 0;
  records::WordIgnore ignore_;
  std::unordered_map<std::uint64_t, records::LineChanges> changes_;  // of the rows on the screen
  QStringList paintedRows_;
  bool lineEndsInView_ = false;
};

}  // namespace veltrane::viewer
