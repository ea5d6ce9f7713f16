// Feeds arbitrary bytes to the report readers' parse rules and to
// SplitFirstToken, and checks what ReportParseChecks.h states. The input is
// also cut at its first two NUL bytes into file 1, file 2 and an option text
// to check that a line the walk writes reads back as its paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ReportParseChecks.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace checks = veltrane::compare::checks;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(checks::ParseKeepsToLine(bytes));
  Check(checks::SplittingReconstructs(bytes));

  const std::size_t cut1 = bytes.find('\0');
  if (cut1 != std::string_view::npos) {
    const std::size_t cut2 = bytes.find('\0', cut1 + 1);
    const std::string_view file1 = bytes.substr(0, cut1);
    const std::string_view file2 = bytes.substr(cut1 + 1, cut2 == std::string_view::npos ? cut2 : cut2 - cut1 - 1);
    const std::string_view options = cut2 == std::string_view::npos ? std::string_view() : bytes.substr(cut2 + 1);
    for (int result = 0; result <= 3; ++result) Check(checks::ResultLineReadsBack(result, file1, file2, options));
  }
  return 0;
}
