#pragma once
// The one place where the core's byte strings meet Qt's strings. Paths and
// texts are in the locale's 8-bit encoding (UTF-8 here).
#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace veltrane::ui {

inline QString ToQt(std::string_view bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string ToBytes(const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A local file path from Qt (a drop, a dialog) as the file system's bytes.
inline std::string PathToBytes(const QString& path) {
  const QByteArray bytes = QFile::encodeName(path);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace veltrane::ui
