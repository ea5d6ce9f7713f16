#include "ui/common/DesktopOpen.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace veltrane::ui {

bool OpenWithDesktop(const std::string& path) {
  // A file URL, never a string the desktop might take for a command line
  // or another scheme: a name like "-x" or "http:x" stays a file's name.
  const QString local = QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
  return QDesktopServices::openUrl(QUrl::fromLocalFile(local));
}

}  // namespace veltrane::ui
