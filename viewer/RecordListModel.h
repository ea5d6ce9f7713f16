#pragma once
// The records of an output file as a list: one uniform row per record that
// passes the filters, kind by colour and word, mode, and both paths
// shortened to what follows their common beginning. Paths are read from the
// file for the rows shown only.
#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "records/RecordFilter.h"
#include "records/RecordIndex.h"

namespace veltrane::viewer {

using records::RecordFilter;

class RecordListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit RecordListModel(const records::RecordIndex& index, QObject* parent = nullptr);

  // Beside Qt's roles: the kind's word, and each path as the row shows it.
  enum Role { KindRole = Qt::UserRole, Path1Role, Path2Role };

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The index grew or changed from record firstChanged on.
  void Sync(std::size_t firstChanged);
  // The index was started anew.
  void ResetAll();
  // Starts filtering anew: the rows are those that pass up to where the
  // filter has come; FilterStep goes on (a small index is done at once).
  void SetFilter(const RecordFilter& filter);
  const RecordFilter& Filter() const { return filter_; }
  // Filters on over about records more records; true once done.
  bool FilterStep(std::size_t records);
  bool Filtering() const { return pass_ != nullptr; }
  // How far the filter has come, from 0 to 1.
  double FilterProgress() const;
  static constexpr std::size_t kFilterStep = 1u << 17;

  // The record shown in row, and the row of a record (-1: not shown).
  std::size_t RecordAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  int RowOf(std::size_t record) const;

  static QString KindWord(records::RecordKind kind);
  static QColor KindColour(records::RecordKind kind);
  // The part of each path after their common beginning (up to a separator).
  static std::pair<std::string, std::string> Shortened(const std::string& path1, const std::string& path2);

 private:
  // Rows that pass from record from on, at once.
  void Append(std::size_t from);
  void AppendRows(const std::vector<std::uint32_t>& added);
  const std::pair<std::string, std::string>& Paths(std::size_t record) const;

  const records::RecordIndex& index_;
  RecordFilter filter_;
  std::vector<std::uint32_t> rows_;            // records shown, in file order
  std::unique_ptr<records::FilterPass> pass_;  // a filter under way
  mutable std::unordered_map<std::size_t, std::pair<std::string, std::string>> paths_;
};

// Draws a row with both paths whole in the width there is: each path gets
// half the room after the kind's word, shortened in its middle when it does
// not fit, so that neither loses its file name (the tooltip has them in full).
class RecordRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The two paths as drawn in width pixels after the kind's word.
  static std::pair<QString, QString> Elided(const QFontMetrics& metrics, int width, const QString& path1,
                                            const QString& path2);
  static const QString kBetween;
};

}  // namespace veltrane::viewer
