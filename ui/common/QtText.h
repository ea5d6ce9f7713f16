#pragma once
// The one place where the core's byte strings meet Qt's strings. The core
// speaks UTF-8 on both systems (on Windows it talks UTF-16 to the system
// itself), so texts cross as UTF-8, never in Windows' ANSI code page. Bytes
// that are not UTF-8 (a Linux file name can hold any) show as U+FFFD; the
// windows keep such names as the core's bytes wherever they act on them.
#include <QString>
#include <string>
#include <string_view>

namespace veltrane::ui {

inline QString ToQt(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string ToBytes(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A local file path from Qt (a drop, a dialog, the command line) as the
// core's bytes: UTF-8, which is also what Qt decodes Linux file names from.
inline std::string PathToBytes(const QString& path) { return ToBytes(path); }

}  // namespace veltrane::ui
