// Reading the engine option text into the normalisation it asks for.
#pragma once

#include <string>

namespace veltrane::engine {

struct CompareOptions {
  bool ignoreCase = false;     // 'u': ASCII letters compare without case
  bool ignoreSpace = false;    // 's': blanks and tabs inside lines do not count
  std::string commentMarker;   // 'c' + marker; empty: no comment handling
  bool absentIsEmpty = false;  // 'N': a file that does not exist stands for an empty one

  // True when lines must be normalised before they are compared.
  bool normalises() const { return ignoreCase || ignoreSpace || !commentMarker.empty(); }
};

// Letters are read one by one: 'u', 's' and 'N' switch their option on, 'c' takes
// the rest of the text, trailing blanks removed, as the comment marker and
// ends the reading. Every other character is passed over. A null text is empty.
CompareOptions ParseOptions(const char* text);

}  // namespace veltrane::engine
