#pragma once
// Reads the engine's output file back as records, to tell whether every
// record is whole: a header "=== <result> (<text|binary>): <file 1> <file 2>"
// and a body that matches it (the hunks of a text record hold exactly the
// lines their "@@ -a,b +c,d @@" lines count; or one of the bodies of a pair
// the engine could not compare to the end, or compared byte for byte).
#include <string>
#include <vector>

namespace veltrane::reliability {

struct OutputRecord {
  std::string result;  // "Same", "Different", "File1 Open Err.", "File2 Open Err."
  bool binary = false;
  std::string names;    // "<file 1> <file 2>"
  bool whole = false;   // the body is complete and consistent with the header
  std::string problem;  // why not, when not whole
};

// Splits the file into records. Anything before the first header, or a
// header that does not parse, makes a record that is not whole.
std::vector<OutputRecord> ReadOutputRecords(const std::string& text);

}  // namespace veltrane::reliability
