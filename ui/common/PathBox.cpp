/*
 * Turns a file drop on a line edit into a signal with local paths, leaving the box's text to the
 * receiver. The three drag handlers apply the same test, so what is accepted on entry is accepted
 * on drop.
 */
#include "ui/common/PathBox.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace veltrane::ui {

QStringList DroppedLocalPaths(const QMimeData* data) {
  QStringList paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths << QDir::toNativeSeparators(url.toLocalFile());
  return paths;
}

PathBox::PathBox(QWidget* parent) : QLineEdit(parent) { setAcceptDrops(true); }

void PathBox::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptsFileDrops_ && !DroppedLocalPaths(event->mimeData()).isEmpty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void PathBox::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptsFileDrops_ && !DroppedLocalPaths(event->mimeData()).isEmpty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void PathBox::dropEvent(QDropEvent* event) {
  // With drops switched off the list is empty, so both refusals share one exit.
  const QStringList paths = acceptsFileDrops_ ? DroppedLocalPaths(event->mimeData()) : QStringList();
  if (paths.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  emit filesDropped(paths);
}

void PathBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // The base handler selects the word first, so receivers of the signal find that selection made.
  QLineEdit::mouseDoubleClickEvent(event);
  emit doubleClicked();
}

}  // namespace veltrane::ui
