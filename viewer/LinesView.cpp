/*
 * Draws a scrollable, read-only view of text lines, either as one unified column with old and new
 * line numbers or as two halves side by side. A Show call sets one source and nulls the other, and
 * that pair of pointers decides how rows are counted, painted and read out. The vertical scroll
 * bar counts rows, not pixels, so its value is the first row fetched. Each paint reads just the
 * rows on screen from the source, turns their bytes into display text and measures them, and the
 * widest text met so far sets the horizontal range.
 */
#include "viewer/LinesView.h"

#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>
#include <algorithm>
#include <vector>

namespace veltrane::viewer {

using records::LineKind;

namespace {

// Changed rows side by side have their own entries, which hold the same values as removed on the
// left and added on the right.
struct Colours {
  QColor added{0xdd, 0xf6, 0xdd}, removed{0xfb, 0xe0, 0xe0}, hunk{0xe3, 0xec, 0xfa}, file{0xee, 0xee, 0xee};
  QColor filler{0xf4, 0xf4, 0xf4}, changedLeft{0xfb, 0xe0, 0xe0}, changedRight{0xdd, 0xf6, 0xdd};
  QColor gutter{0xf7, 0xf7, 0xf7}, number{0x90, 0x90, 0x90}, dim{0xa0, 0xa0, 0xa0}, match{0xff, 0xe0, 0x60};
};
const Colours& Palette() {
  static const Colours colours;
  return colours;
}

// Zero stands for "no line on this side" and gives a blank, not a "0".
QString Digits(std::uint64_t number) { return number == 0 ? QString() : QString::number(number); }

}  // namespace

LinesView::LinesView(QWidget* parent)
    : QAbstractScrollArea(parent), font_(QFontDatabase::systemFont(QFontDatabase::FixedFont)), metrics_(font_) {
  viewport()->setFont(font_);
  // At least 1, since VisibleRows divides by the height even if the font reports none.
  lineHeight_ = std::max(1, metrics_.height());
  charWidth_ = std::max(1, metrics_.horizontalAdvance(QLatin1Char('0')));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
}

// The view keeps the bare pointer and reads through it at every paint, so the source must outlive
// its time on show. side_ has to be nulled here, because counting and painting ask for it first.
void LinesView::ShowUnified(records::RecordLines* lines) {
  lines_ = lines;
  side_ = nullptr;
  widest_ = 0;
  // Matches no row index, so a match from the previous source is not painted on the new one.
  matchRow_ = UINT64_MAX;
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  RowsChanged();
}

void LinesView::ShowSideBySide(records::SideBySide* side) {
  side_ = side;
  lines_ = nullptr;
  widest_ = 0;
  matchRow_ = UINT64_MAX;
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  RowsChanged();
}

std::uint64_t LinesView::RowCount() const {
  if (side_ != nullptr) return side_->RowCount();
  return lines_ != nullptr ? lines_->LineCount() : 0;
}

// Whole rows that fit, and at least one even in a viewport lower than a line.
int LinesView::VisibleRows() const { return std::max(1, viewport()->height() / lineHeight_); }

std::uint64_t LinesView::TopRow() const { return static_cast<std::uint64_t>(verticalScrollBar()->value()); }

// The range is renewed first: a scroll bar clamps its value to the range, so a row added since the
// last update would otherwise be out of reach.
void LinesView::ScrollToRow(std::uint64_t row) {
  UpdateScrollBars();
  verticalScrollBar()->setValue(static_cast<int>(std::min<std::uint64_t>(row, INT32_MAX)));
  viewport()->update();
}

// Column and length count bytes of the line's text, not characters on screen. The view moves when
// the row is outside the whole rows shown, and then leaves two rows of context above: row 100 puts
// row 98 on top, row 1 puts row 0 there.
void LinesView::SetMatch(std::uint64_t row, std::size_t column, std::size_t length) {
  matchRow_ = row;
  matchColumn_ = column;
  matchLength_ = length;
  const std::uint64_t top = TopRow();
  if (row < top || row >= top + static_cast<std::uint64_t>(VisibleRows())) ScrollToRow(row > 2 ? row - 2 : 0);
  viewport()->update();
}

// Must follow a change in the source's row count. The scroll position stays, unless the new range
// no longer holds it.
void LinesView::RowsChanged() {
  UpdateScrollBars();
  viewport()->update();
}

void LinesView::UpdateScrollBars() {
  const std::uint64_t rows = RowCount();
  const int visible = VisibleRows();
  // One step past an exact fit: 100 rows with 30 visible give 71, where rows 71 to 99 are followed
  // by one blank row. When everything fits, the range is 0.
  const std::uint64_t last = rows > static_cast<std::uint64_t>(visible) ? rows - visible + 1 : 0;
  verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::uint64_t>(last, INT32_MAX)));
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setSingleStep(1);
  // Side by side, a text has half the viewport to show in, so more of it has to be scrolled.
  horizontalScrollBar()->setRange(0, std::max(0, widest_ - viewport()->width() / (side_ != nullptr ? 2 : 1)));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(charWidth_ * 4);
}

void LinesView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// Works on UTF-8 bytes; invalid ones become replacement characters. One CR at the end is left out
// of the text and reported through crAtEnd, which must not be null.
QString LinesView::Shown(std::string_view bytes, bool cut, bool* crAtEnd) const {
  *crAtEnd = !bytes.empty() && bytes.back() == '\r';
  if (*crAtEnd) bytes.remove_suffix(1);
  QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  // Tabs to the next multiple of eight columns; other control bytes as
  // their pictures, so that nothing invisible moves the text about.
  QString shown;
  shown.reserve(text.size());
  int column = 0;
  for (const QChar c : text) {
    if (c == QLatin1Char('\t')) {
      // A tab at column 3 gives 5 blanks, up to column 8; one at column 8 gives a full 8.
      const int spaces = 8 - column % 8;
      shown += QString(spaces, QLatin1Char(' '));
      column += spaces;
      continue;
    }
    if (c.unicode() < 0x20) {
      // The Unicode control pictures lie in the order of the codes: 0x1b becomes U+241B.
      shown += QChar(0x2400 + c.unicode());
    } else if (c.unicode() == 0x7f) {
      shown += QChar(0x2421);
    } else {
      shown += c;
    }
    ++column;
  }
  if (cut) shown += QStringLiteral(" \u2026");
  return shown;
}

int LinesView::TextWidth(const QString& text) const { return metrics_.horizontalAdvance(text); }

void LinesView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(font_);
  if (side_ != nullptr) {
    PaintSideBySide(painter);
  } else if (lines_ != nullptr) {
    PaintUnified(painter);
  }
  emit painted();
}

void LinesView::PaintUnified(QPainter& painter) {
  const Colours& colours = Palette();
  std::vector<records::RecordLines::Line> shown;
  // One row more than fits whole, to fill the partly visible strip at the bottom.
  lines_->Read(TopRow(), static_cast<std::size_t>(VisibleRows() + 1), shown, kShownBytes);
  std::uint64_t highest = 1;
  for (const auto& line : shown) highest = std::max({highest, line.oldNumber, line.newNumber});
  // The width follows the highest number on screen: 1234 gives four digits plus one, five
  // characters a column, and with two columns and a spare one the gutter is eleven.
  const int numberWidth = (static_cast<int>(QString::number(highest).size()) + 1) * charWidth_;
  const int gutter = 2 * numberWidth + charWidth_;
  const int scroll = horizontalScrollBar()->value();
  const int width = viewport()->width();
  painter.fillRect(0, 0, gutter, viewport()->height(), colours.gutter);
  int y = 0;
  for (const auto& line : shown) {
    QColor background;
    switch (line.kind) {
      case LineKind::Added:
        background = colours.added;
        break;
      case LineKind::Removed:
        background = colours.removed;
        break;
      case LineKind::Hunk:
        background = colours.hunk;
        break;
      case LineKind::OldFile:
      case LineKind::NewFile:
        background = colours.file;
        break;
      default:
        break;
    }
    if (background.isValid()) painter.fillRect(gutter, y, width - gutter, lineHeight_, background);
    bool cr = false;
    const QString text = Shown(line.text, line.cut, &cr);
    painter.save();
    // Keeps text scrolled to the left from running over the line numbers.
    painter.setClipRect(gutter, y, width - gutter, lineHeight_);
    const int x = gutter + charWidth_ / 2 - scroll;
    if (line.index == matchRow_) {
      // The column is held to the text's length, as substr throws beyond it and the text may have
      // been cut short of the match. The prefix is measured in its displayed form, so that widened
      // tabs count.
      const QString before = Shown(line.text.substr(0, std::min(matchColumn_, line.text.size())), false, &cr);
      const QString found = Shown(line.text.substr(std::min(matchColumn_, line.text.size()), matchLength_), false, &cr);
      painter.fillRect(x + TextWidth(before), y, std::max(charWidth_, TextWidth(found)), lineHeight_, colours.match);
    }
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(x, y, width * 64, lineHeight_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
    const int textWidth = TextWidth(text);
    // Grows as wider lines come into view and is reset by the Show calls, so the horizontal range
    // does not jump back while scrolling.
    widest_ = std::max(widest_, textWidth + gutter + 2 * charWidth_);
    if (cr) {
      painter.setPen(colours.dim);
      painter.drawText(x + textWidth, y, charWidth_ * 2, lineHeight_, Qt::AlignLeft | Qt::AlignVCenter,
                       QString(QChar(0x240d)));
    }
    painter.restore();
    painter.setPen(colours.number);
    painter.drawText(0, y, numberWidth - charWidth_ / 2, lineHeight_, Qt::AlignRight | Qt::AlignVCenter,
                     Digits(line.oldNumber));
    painter.drawText(numberWidth, y, numberWidth - charWidth_ / 2, lineHeight_, Qt::AlignRight | Qt::AlignVCenter,
                     Digits(line.newNumber));
    y += lineHeight_;
  }
  // Updated when the range is too small; the update makes the two equal, so a repaint does not set
  // it off again.
  if (horizontalScrollBar()->maximum() < widest_ - width) UpdateScrollBars();
}

void LinesView::PaintSideBySide(QPainter& painter) {
  const Colours& colours = Palette();
  std::vector<records::SideBySide::Row> rows;
  side_->Rows(TopRow(), static_cast<std::size_t>(VisibleRows() + 1), rows, kShownBytes);
  std::uint64_t highest = 1;
  for (const auto& row : rows) highest = std::max({highest, row.left.number, row.right.number});
  const int numberWidth = (static_cast<int>(QString::number(highest).size()) + 1) * charWidth_;
  const int half = viewport()->width() / 2;
  const int scroll = horizontalScrollBar()->value();
  int y = 0;
  for (const auto& row : rows) {
    for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
      const records::SideBySide::Side& side = sideIndex == 0 ? row.left : row.right;
      const int left = sideIndex * half;
      painter.fillRect(left, y, numberWidth, lineHeight_, colours.gutter);
      QColor background;
      // A side without a line gets the filler colour, even in a changed row, and no text.
      if (side.number == 0) {
        background = colours.filler;
      } else if (row.changed) {
        background = sideIndex == 0 ? colours.changedLeft : colours.changedRight;
      }
      if (background.isValid()) painter.fillRect(left + numberWidth, y, half - numberWidth, lineHeight_, background);
      if (side.number == 0) continue;
      painter.setPen(colours.number);
      painter.drawText(left, y, numberWidth - charWidth_ / 2, lineHeight_, Qt::AlignRight | Qt::AlignVCenter,
                       Digits(side.number));
      bool cr = false;
      const QString text = Shown(side.text, side.cut, &cr);
      painter.save();
      // Each text stays within its own half; both halves move with the one horizontal scroll bar.
      painter.setClipRect(left + numberWidth, y, half - numberWidth, lineHeight_);
      painter.setPen(palette().color(QPalette::Text));
      painter.drawText(left + numberWidth + charWidth_ / 2 - scroll, y, half * 64, lineHeight_,
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
      widest_ = std::max(widest_, TextWidth(text) + numberWidth + 2 * charWidth_);
      painter.restore();
    }
    y += lineHeight_;
  }
  // Drawn last, since the right half's gutter starts at this same x and would cover it.
  painter.setPen(colours.dim);
  painter.drawLine(half, 0, half, viewport()->height());
  if (horizontalScrollBar()->maximum() < widest_ - half) UpdateScrollBars();
}

// Takes the rows through the same reading and conversion as painting, but without the partly
// visible one, and with texts in full whatever the horizontal scroll. Without a source the list is
// empty.
QStringList LinesView::VisibleTexts() {
  QStringList texts;
  bool cr = false;
  if (side_ != nullptr) {
    std::vector<records::SideBySide::Row> rows;
    side_->Rows(TopRow(), static_cast<std::size_t>(VisibleRows()), rows, kShownBytes);
    for (const auto& row : rows)
      texts << Shown(row.left.text, row.left.cut, &cr) + QStringLiteral(" | ") +
                   Shown(row.right.text, row.right.cut, &cr);
  } else if (lines_ != nullptr) {
    std::vector<records::RecordLines::Line> shown;
    lines_->Read(TopRow(), static_cast<std::size_t>(VisibleRows()), shown, kShownBytes);
    for (const auto& line : shown) texts << Shown(line.text, line.cut, &cr);
  }
  return texts;
}

}  // namespace veltrane::viewer
