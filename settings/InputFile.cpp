/*
 * Reads a file into memory once and then hands it out by line or by field. Both kinds of reading
 * advance the same position, so they can be mixed, and each call starts just behind the line end
 * or comma that the last one consumed.
 */
#include "settings/InputFile.h"

#include "platform/FileSystem.h"

namespace veltrane::settings {

platform::Status InputFile::Open(const std::string& path) {
  pos_ = 0;
  platform::Status status = platform::ReadWholeFile(path, bytes_);
  if (!status.ok()) bytes_.clear();
  return status;
}

std::size_t InputFile::PastLineEnd(std::size_t i) const {
  if (bytes_[i] == '\r' && i + 1 < bytes_.size() && bytes_[i + 1] == '\n') return i + 2;
  return i + 1;
}

bool InputFile::SkipLine() {
  if (AtEnd()) return false;
  std::size_t i = pos_;
  while (i < bytes_.size() && !IsLineEnd(i)) ++i;
  pos_ = i < bytes_.size() ? PastLineEnd(i) : i;
  return true;
}

bool InputFile::ReadLine(std::string& line) {
  line.clear();
  const std::size_t start = pos_;
  // SkipLine moves the position past the line end, so the text is cut out afterwards from the
  // remembered start.
  if (!SkipLine()) return false;
  std::size_t end = start;
  while (end < bytes_.size() && !IsLineEnd(end)) ++end;
  line.assign(bytes_, start, end - start);
  return true;
}

bool ReadField(InputFile& file, std::string& field) {
  field.clear();
  if (file.AtEnd()) return false;
  const std::string& bytes = file.bytes_;
  const std::size_t size = bytes.size();
  std::size_t i = file.pos_;
  while (i < size && bytes[i] == ' ') ++i;

  std::size_t endOfValue;  // the field's text is [start, endOfValue)
  std::size_t start;
  if (i < size && bytes[i] == '"') {
    start = i + 1;
    const std::size_t close = bytes.find('"', start);
    endOfValue = close == std::string::npos ? size : close;
    // For "a,b" x,c with its quotes, the value is a,b; the loop below passes over the x, and the
    // next field starts at c.
    i = close == std::string::npos ? size : close + 1;
    while (i < size && bytes[i] != ',' && !file.IsLineEnd(i)) ++i;
  } else {
    start = i;
    while (i < size && bytes[i] != ',' && !file.IsLineEnd(i)) ++i;
    // Only unquoted values lose their trailing blanks; quoting is what preserves them.
    endOfValue = i;
    while (endOfValue > start && bytes[endOfValue - 1] == ' ') --endOfValue;
  }
  field.assign(bytes, start, endOfValue - start);
  // Consume the comma or line end that ended the field.
  if (i < size) i = bytes[i] == ',' ? i + 1 : file.PastLineEnd(i);
  file.pos_ = i;
  return true;
}

}  // namespace veltrane::settings
