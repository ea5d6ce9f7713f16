#include "Options.h"

namespace veltrane::engine {

CompareOptions ParseOptions(const char* text) {
  CompareOptions options;
  if (text == nullptr) return options;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == 'u') {
      options.ignoreCase = true;
    } else if (*p == 's') {
      options.ignoreSpace = true;
    } else if (*p == 'N') {
      options.absentIsEmpty = true;
    } else if (*p == 'c') {
      std::string marker(p + 1);
      // Forced text mode appends two blanks; they are not part of the marker.
      while (!marker.empty() && marker.back() == ' ') marker.pop_back();
      options.commentMarker = std::move(marker);
      break;
    }
  }
  return options;
}

}  // namespace veltrane::engine
