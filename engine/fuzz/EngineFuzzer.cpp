// Fuzzing MatchPair with a pair of small files and an option text.
//
// Input layout: byte 0 picks the mode (bit 0) and the same-line count
// (bits 1-4, minus 2: -2..13); byte 1 splits the rest between the two
// files; then the option text up to the first LF (at most 12 bytes), then
// file 1 and file 2.
//
// Checks: no crash (sanitizers watch the engine); binary mode says "same"
// exactly for equal bytes; text mode without option letters says "same"
// exactly for equal line sequences, and its record, applied to file 1,
// rebuilds file 2 byte for byte.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "UnifiedPatch.h"
#include "veltrane/engine.h"

namespace {

std::string g_dir;

void WriteAll(const std::string& path, const std::string& content) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (!content.empty() && std::fwrite(content.data(), 1, content.size(), file) != content.size()) std::abort();
  std::fclose(file);
}

std::string ReadAll(const std::string& path) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[65536];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  std::fclose(file);
  return text;
}

// Lines without their line ends (LF, or CR LF).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string line : engine_test::SplitKeepingEnds(text)) {
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  if (g_dir.empty()) {
    char pattern[] = "/tmp/veltrane-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    g_dir = pattern;
  }
  const int32_t mode = data[0] & 1;
  const int32_t sameLines = ((data[0] >> 1) & 15) - 2;
  const uint8_t split = data[1];
  std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::string options;
  size_t lf = rest.find('\n');
  if (lf != std::string::npos && lf <= 12) {
    options = rest.substr(0, lf);
    rest.erase(0, lf + 1);
  }
  if (options.find('\0') != std::string::npos) options.clear();
  size_t length1 = rest.size() * split / 255;
  std::string one = rest.substr(0, length1), two = rest.substr(length1);

  const std::string path1 = g_dir + "/one", path2 = g_dir + "/two", output = g_dir + "/out";
  WriteAll(path1, one);
  WriteAll(path2, two);
  std::remove(output.c_str());
  int32_t result = MatchPair(path1.c_str(), path2.c_str(), output.c_str(), options.c_str(), mode, sameLines);
  if (result != 0 && result != 3) std::abort();
  const std::string record = ReadAll(output);
  if (record.rfind("=== ", 0) != 0) std::abort();

  if (mode == 1) {
    if ((result == 0) != (one == two)) std::abort();
    return 0;
  }
  if (options.find_first_of("usc") != std::string::npos) return 0;
  if ((result == 0) != (Lines(one) == Lines(two))) std::abort();
  if (result == 3) {
    std::string rebuilt, reason;
    if (!engine_test::ApplyUnified(one, record, rebuilt, reason) || rebuilt != two) {
      std::fprintf(stderr, "record does not rebuild file 2: %s\n%s\n", reason.c_str(), record.c_str());
      std::abort();
    }
  }
  return 0;
}
