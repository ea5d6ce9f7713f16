/*
 * Lists the records of an index that pass a filter, and paints each as a swatch, its kind and its
 * two paths on one line. The list holds record numbers in rising order, and both the lookup of a
 * record's row and the cutting back of changed records rely on that order. Records come in through
 * a filter pass, run at once or in steps, and each batch is announced to the views as inserted
 * rows. When records change, the rows from the first changed one on are dropped and filtered
 * again. The delegate fetches kind and paths through separate roles and shortens the paths to the
 * width in view.
 */
#include "viewer/RecordListModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "ui/common/QtText.h"

namespace veltrane::viewer {

using records::RecordKind;

namespace {

// Paths of rows recently shown; a screenful is a few dozen.
constexpr std::size_t kCachedPaths = 512;

QPixmap Swatch(const QColor& colour) {
  QPixmap pixmap(12, 12);
  // A new QPixmap has undefined content, so it is cleared before anything is drawn.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(colour.darker(130));
  painter.setBrush(colour);
  painter.drawRect(1, 1, 10, 10);
  return pixmap;
}

}  // namespace

RecordListModel::RecordListModel(const records::RecordIndex& index, QObject* parent)
    : QAbstractListModel(parent), index_(index) {}

// A list has no rows under its rows, so a valid parent gets 0.
int RecordListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QString RecordListModel::KindWord(RecordKind kind) {
  const std::string_view word = records::KindWord(kind);
  // The word is a view and need not end in a zero, so its length is passed along.
  return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}

// There is no default label, so compilers that warn about unhandled enum values point here when a
// kind is added. Until then such a kind gets the grey at the end.
QColor RecordListModel::KindColour(RecordKind kind) {
  switch (kind) {
    case RecordKind::Same:
      return QColor(0x9e, 0x9e, 0x9e);
    case RecordKind::Different:
    case RecordKind::Patch:
      return QColor(0xe0, 0x6c, 0x00);
    case RecordKind::File1OpenError:
    case RecordKind::File2OpenError:
      return QColor(0x1e, 0x6f, 0xd9);
    case RecordKind::Other:
      break;
  }
  return QColor(0x60, 0x60, 0x60);
}

// Cuts off the leading folders that both paths share, up to the last separator before they part:
// /a/b/x.c and /a/c/x.c become b/x.c and c/x.c. A separator counts only when it is the same
// character in both.
std::pair<std::string, std::string> RecordListModel::Shortened(const std::string& path1, const std::string& path2) {
  std::size_t common = 0;
  const std::size_t limit = std::min(path1.size(), path2.size());
  for (std::size_t i = 0; i < limit && path1[i] == path2[i]; ++i)
    if (path1[i] == '/' || path1[i] == '\\') common = i + 1;
  // Identical paths keep their file name.
  if (common == path1.size() || common == path2.size()) common = 0;
  // Neither part is empty unless its path was: /a/ and /a/b share 3 bytes, which is all of the
  // first, so both stay whole.
  return {path1.substr(common), path2.substr(common)};
}

// Kept by record number, so a row that moves still finds its paths. The reference points into the
// cache, which a later call may empty, so it is to be used at once.
const std::pair<std::string, std::string>& RecordListModel::Paths(std::size_t record) const {
  auto found = paths_.find(record);
  if (found != paths_.end()) return found->second;
  if (paths_.size() >= kCachedPaths) paths_.clear();
  std::pair<std::string, std::string> paths;
  index_.ReadPaths(record, paths.first, paths.second);
  return paths_.emplace(record, std::move(paths)).first->second;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  // An index held by a caller while rows went away gives an empty value instead of a read past the
  // end.
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows_.size()) return {};
  const std::size_t record = rows_[static_cast<std::size_t>(index.row())];
  // The entry only where a role needs it: At divides the header's paths
  // (a read of the file), and the view asks for many roles a row.
  switch (role) {
    // The delegate clears this text and builds the line from the roles below; this one serves
    // whatever else asks for a row's text, such as the size hint.
    case Qt::DisplayRole: {
      const records::RecordEntry entry = index_.At(record);
      const auto& [path1, path2] = Paths(record);
      QString text = KindWord(entry.kind);
      if (entry.mode == records::RecordMode::Binary) text += QStringLiteral(" (binary)");
      if (!entry.HasPaths()) return text;
      const auto [short1, short2] = Shortened(path1, path2);
      return text + QStringLiteral("  ") + ui::ToQt(short1) + RecordRowDelegate::kBetween + ui::ToQt(short2);
    }
    case KindRole: {
      const records::RecordEntry entry = index_.At(record);
      QString text = KindWord(entry.kind);
      if (entry.mode == records::RecordMode::Binary) text += QStringLiteral(" (binary)");
      return text;
    }
    // Either role needs both paths, because what is cut off depends on where the two part.
    case Path1Role:
    case Path2Role: {
      if (!index_.At(record).HasPaths()) return QString();
      const auto& [path1, path2] = Paths(record);
      const auto [short1, short2] = Shortened(path1, path2);
      return ui::ToQt(role == Path1Role ? short1 : short2);
    }
    // The row shows the paths shortened, so the whole ones are given here.
    case Qt::ToolTipRole: {
      const auto& [path1, path2] = Paths(record);
      return ui::ToQt(path1) + QLatin1Char('\n') + ui::ToQt(path2);
    }
    case Qt::DecorationRole: {
      // One pixmap for each kind, made when first asked for and shared by all models of this
      // class.
      static std::unordered_map<int, QPixmap> swatches;
      const records::RecordKind kind = index_.KindOf(record);
      const int key = static_cast<int>(kind);
      auto found = swatches.find(key);
      if (found == swatches.end()) found = swatches.emplace(key, Swatch(KindColour(kind))).first;
      return found->second;
    }
    default:
      return {};
  }
}

// The numbers added must be rising and higher than those already listed, or the binary searches in
// Sync and RowOf fail.
void RecordListModel::AppendRows(const std::vector<std::uint32_t>& added) {
  if (added.empty()) return;
  const int first = static_cast<int>(rows_.size());
  // Qt wants the inclusive range before the data changes: 10 rows and 3 added announce rows 10 to
  // 12. An empty batch would give a last row before the first, hence the return above.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(added.size()) - 1);
  rows_.insert(rows_.end(), added.begin(), added.end());
  endInsertRows();
}

void RecordListModel::Append(std::size_t from) {
  std::vector<std::uint32_t> added;
  records::FilterPass(filter_, from).Step(index_, 0, added);
  AppendRows(added);
}

// Takes the pending pass one step on and lists what it found. True means nothing is left to do,
// also when no pass was pending; until then the caller has to call again.
bool RecordListModel::FilterStep(std::size_t records) {
  if (!pass_) return true;
  std::vector<std::uint32_t> added;
  const bool done = pass_->Step(index_, records, added);
  AppendRows(added);
  if (done) pass_.reset();
  return done;
}

double RecordListModel::FilterProgress() const {
  // An empty index counts as done, which also avoids a division by zero.
  if (!pass_ || index_.Count() == 0) return 1;
  return static_cast<double>(pass_->At()) / static_cast<double>(index_.Count());
}

void RecordListModel::Sync(std::size_t firstChanged) {
  // Records from firstChanged on may have changed (the last one of the
  // last pass, which may have grown): their rows are looked at again.
  for (auto it = paths_.begin(); it != paths_.end();) it = it->first >= firstChanged ? paths_.erase(it) : ++it;
  // Since the rows are sorted, all that has to go is one tail: records 2, 5, 9 with firstChanged 5
  // keep only the 2.
  const auto keep = std::lower_bound(rows_.begin(), rows_.end(), firstChanged);
  const int kept = static_cast<int>(keep - rows_.begin());
  if (kept < static_cast<int>(rows_.size())) {
    beginRemoveRows(QModelIndex(), kept, static_cast<int>(rows_.size()) - 1);
    rows_.erase(keep, rows_.end());
    endRemoveRows();
  }
  // A filter under way goes on over the records that changed in its turn.
  if (pass_) {
    // Appending here as well would list these records twice, now and when the pass comes to them.
    pass_->RestartAt(firstChanged);
    return;
  }
  Append(firstChanged);
}

// The list is emptied under a reset and filled only after it has ended, so the records found
// arrive as ordinary inserts. A pass under way is replaced. With a larger index and a filter by
// name the new pass stays pending, and rows appear as FilterStep is called.
void RecordListModel::ResetAll() {
  beginResetModel();
  rows_.clear();
  paths_.clear();
  endResetModel();
  pass_ = std::make_unique<records::FilterPass>(filter_, 0);
  // A small index, or a filter by kind alone, at once.
  if (index_.Count() <= kFilterStep || filter_.name.empty()) FilterStep(0);
}

void RecordListModel::SetFilter(const RecordFilter& filter) {
  filter_ = filter;
  ResetAll();
}

// Gives -1 for a record that the filter left out or that a pending pass has not reached.
int RecordListModel::RowOf(std::size_t record) const {
  const auto found = std::lower_bound(rows_.begin(), rows_.end(), record);
  if (found == rows_.end() || *found != record) return -1;
  return static_cast<int>(found - rows_.begin());
}

// Measured by Elided and drawn by paint, so the room set aside for it fits what is drawn.
const QString RecordRowDelegate::kBetween = QStringLiteral("  \u21d4  ");

std::pair<QString, QString> RecordRowDelegate::Elided(const QFontMetrics& metrics, int width, const QString& path1,
                                                      const QString& path2) {
  const int between = metrics.horizontalAdvance(kBetween);
  const int room = std::max(0, width - between);
  const int wide1 = metrics.horizontalAdvance(path1), wide2 = metrics.horizontalAdvance(path2);
  if (wide1 + wide2 <= room) return {path1, path2};
  // The shorter one whole when it fits in its half; the other takes the rest.
  int room1 = room / 2, room2 = room - room / 2;
  // With 460 pixels of room, paths of 100 and 600 start at 230 each; the first fits, so the second
  // gets 360. At most one of the two tests can hold, since two paths that fit together have
  // returned above.
  if (wide1 < room1) room2 = room - wide1;
  if (wide2 < room2) room1 = room - wide2;
  return {metrics.elidedText(path1, Qt::ElideMiddle, room1), metrics.elidedText(path2, Qt::ElideMiddle, room2)};
}

QSize RecordRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The height of a row; its width is the list's (paths are shortened to it).
  return {1, QStyledItemDelegate::sizeHint(option, index).height()};
}

void RecordRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QString path1 = index.data(RecordListModel::Path1Role).toString();
  const QString path2 = index.data(RecordListModel::Path2Role).toString();
  const QString kind = index.data(RecordListModel::KindRole).toString();
  // The background, the selection and the swatch as the style draws them.
  item.text.clear();
  // The style finds no text to draw, as it would shorten the line as a whole and not each path.
  // Without a widget the application's style steps in.
  QStyle* style = item.widget != nullptr ? item.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
  QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
  // The row as wide as the list shows it, never wider: both paths in view.
  if (const auto* view = qobject_cast<const QAbstractItemView*>(item.widget))
    text.setRight(std::min(text.right(), view->viewport()->width() - 4));
  const QFontMetrics& metrics = item.fontMetrics;
  QString shown = kind;
  if (!path1.isEmpty() || !path2.isEmpty()) {
    // The kind keeps its full width, and the paths share what is left of the row.
    const QString head = kind + QStringLiteral("  ");
    const auto [elided1, elided2] = Elided(metrics, text.width() - metrics.horizontalAdvance(head), path1, path2);
    shown = head + elided1 + kBetween + elided2;
  }
  // The view paints its other rows with the same painter, so pen and font are put back afterwards.
  painter->save();
  const bool selected = (item.state & QStyle::State_Selected) != 0;
  painter->setPen(item.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->setFont(item.font);
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  painter->restore();
}

}  // namespace veltrane::viewer
