#pragma once
// A single-line box that takes files dropped from the file manager. A drop
// carries file URLs; the box hands over their local paths and never inserts
// the dragged text itself. A drop without file names changes nothing.
#include <QLineEdit>
#include <QMimeData>
#include <QStringList>

namespace veltrane::ui {

class PathBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit PathBox(QWidget* parent = nullptr);

  // Whether drops are taken at all (some boxes accept none).
  void setAcceptsFileDrops(bool accepts) { acceptsFileDrops_ = accepts; }

 signals:
  // The local paths of the dropped files, in the order the shell gave them.
  void filesDropped(const QStringList& paths);
  void doubleClicked();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool acceptsFileDrops_ = true;
};

// The local paths of the file URLs a drop carries, in the system's own form
// (with \ on Windows, where the URLs carry /).
QStringList DroppedLocalPaths(const QMimeData* data);

}  // namespace veltrane::ui
