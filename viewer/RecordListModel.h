#pragma once
// The records of an output file as a list: one uniform row per record that
// passes the filters, kind by colour and word, mode, and both paths
// shortened to what follows their common beginning. Paths are read from the
// file for the rows shown only.
#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "records/RecordIndex.h"

namespace veltrane::viewer {

struct RecordFilter {
  bool different = true;  // differences (and other programs' diffs, other text)
  bool oneSided = true;   // open errors: a file missing or unreadable on one side
  bool same = false;
  std::string name;  // bytes a path must hold (ASCII letters without case); "" = any
};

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
  void SetFilter(const RecordFilter& filter);
  const RecordFilter& Filter() const { return filter_; }

  // The record shown in row, and the row of a record (-1: not shown).
  std::size_t RecordAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  int RowOf(std::size_t record) const;

  static QString KindWord(records::RecordKind kind);
  static QColor KindColour(records::RecordKind kind);
  // The part of each path after their common beginning (up to a separator).
  static std::pair<std::string, std::string> Shortened(const std::string& path1, const std::string& path2);

 private:
  bool Passes(records::RecordKind kind) const;
  void Append(std::size_t from);
  const std::pair<std::string, std::string>& Paths(std::size_t record) const;

  const records::RecordIndex& index_;
  RecordFilter filter_;
  std::vector<std::uint32_t> rows_;  // records shown, in file order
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

  // The two paths as drawn in width pixels after the kind's word.
  static std::pair<QString, QString> Elided(const QFontMetrics& metrics, int width, const QString& path1,
                                            const QString& path2);
  static const QString kBetween;
};

}  // namespace veltrane::viewer
