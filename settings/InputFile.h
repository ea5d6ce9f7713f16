#pragma once
// A text file opened for sequential input, and the field reader used on it
// by the configuration reader and the report-copy readers.
//
// The whole file is read into memory at open (it is a small settings or
// scratch file); memory stays bounded by the file's size, and reading never
// copies more than the field or line asked for. Bytes are taken as they are:
// NUL bytes and invalid UTF-8 are ordinary characters.
//
// Line ends: CR LF, a lone CR or a lone LF, for fields and for whole lines
// alike, so files edited on any platform read the same.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace veltrane::settings {

class InputFile {
 public:
  InputFile() = default;
  // An input over bytes already in memory (tests, fuzzing).
  explicit InputFile(std::string bytes) : bytes_(std::move(bytes)) {}

  // Reads the whole file. Fails for a missing file, a folder, anything that
  // is not a regular file, or a read error; the input is then empty.
  platform::Status Open(const std::string& path);

  // True when nothing is left to read.
  bool AtEnd() const { return pos_ >= bytes_.size(); }

  // Reads up to the next line end, which is consumed and not part of line.
  // False (line empty) when nothing is left to read.
  bool ReadLine(std::string& line);

  // Like ReadLine, without keeping the text.
  bool SkipLine();

 private:
  friend bool ReadField(InputFile& file, std::string& field);

  // Index just past the line end that starts at index i (i < size).
  std::size_t PastLineEnd(std::size_t i) const;
  bool IsLineEnd(std::size_t i) const { return bytes_[i] == '\r' || bytes_[i] == '\n'; }

  std::string bytes_;
  std::size_t pos_ = 0;
};

// Reads the next comma- or line-delimited field:
// - blanks (U+0020) in front of the field are skipped; tabs are characters
//   of the field like any other;
// - a field that begins with a double quote runs to the next double quote;
//   the quotes are not part of it, commas, blanks and line ends between them
//   are; whatever follows the closing quote up to the next comma or line end
//   is passed over; a quote that never closes runs to the end of the file;
// - any other field runs up to the next comma or line end, which is consumed
//   with it; blanks at its end are dropped;
// - a comma or line end right at the start gives an empty field;
// - the end of the file ends a field that has begun.
// Returns false (field empty) when nothing at all was left to read.
bool ReadField(InputFile& file, std::string& field);

}  // namespace veltrane::settings
