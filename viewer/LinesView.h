#pragma once
// The lines of a record, drawn straight from the file: only the lines in
// view are read (through records::RecordLines or records::SideBySide) and
// painted, so a record of any size opens and scrolls at once. Unified:
// added, removed, context and hunk lines coloured, old and new line numbers
// in two gutters. Side by side: file 1 left, file 2 right, changed rows
// marked.
#include <QAbstractScrollArea>
#include <QFont>
#include <QFontMetrics>
#include <cstdint>
#include <string>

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
  // A match to mark: bytes [column, column + length) of row.
  void SetMatch(std::uint64_t row, std::size_t column, std::size_t length);

  // The texts of the rows in view, as painted (tests).
  QStringList VisibleTexts();

  static constexpr std::size_t kShownBytes = 8192;

 signals:
  void painted();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateScrollBars();
  void PaintUnified(QPainter& painter);
  void PaintSideBySide(QPainter& painter);
  int TextWidth(const QString& text) const;
  QString Shown(std::string_view bytes, bool cut, bool* crAtEnd) const;

  records::RecordLines* lines_ = nullptr;
  records::SideBySide* side_ = nullptr;
  QFont font_;
  QFontMetrics metrics_;  // of font_, made once: asked for every painted line
  int lineHeight_ = 16;
  int charWidth_ = 8;
  int widest_ = 0;  // widest text painted so far, for the horizontal range
  std::uint64_t matchRow_ = UINT64_MAX;
  std::size_t matchColumn_ = 0, matchLength_ = 0;
};

}  // namespace veltrane::viewer
