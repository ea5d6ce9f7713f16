// The viewer's Qt-free helpers alone, for timing them:
//   report_driver words [LINES] [LENGTH]
// marks the changed words of LINES pairs of LENGTH-character lines (a
// screenful), for a few kinds of change, and prints the time of each;
//   report_driver tree FILE
// indexes FILE and builds its folder tree, and prints the time of each;
//   report_driver html FILE PAGE
// writes the HTML report of FILE to PAGE (index, tree and page), and prints
// its time and size. Times are the median of five runs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ReadOnlyFile.h"
#include "records/ChangedWords.h"
#include "records/FolderTree.h"
#include "records/HtmlReport.h"
#include "records/RecordIndex.h"

namespace {

using Clock = std::chrono::steady_clock;
using veltrane::records::FindChangedWords;
using veltrane::records::LineChanges;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A line of words and punctuation, as a CSV row or a minified script has.
std::string WordLine(std::size_t length, unsigned seed) {
  std::string line;
  std::uint32_t x = seed * 2654435761u + 1;
  while (line.size() < length) {
    x = x * 1103515245u + 12345u;
    line += "w" + std::to_string(x >> 20);
    line += (x >> 8) % 3 == 0 ? ", " : (x >> 8) % 3 == 1 ? ";" : " ";
  }
  line.resize(length);
  return line;
}

struct Kind {
  const char* name;
  // The new line made from the old one.
  std::string (*change)(const std::string&, unsigned);
};

std::string OneWord(const std::string& line, unsigned) {
  std::string changed = line;
  changed[changed.size() / 2] = changed[changed.size() / 2] == 'Q' ? 'R' : 'Q';
  return changed;
}
std::string FewApart(const std::string& line, unsigned) {
  std::string changed = line;
  for (std::size_t at = changed.size() / 8; at < changed.size(); at += changed.size() / 4) changed[at] = '#';
  return changed;
}
std::string AllOther(const std::string& line, unsigned seed) { return WordLine(line.size(), seed + 7777); }
// The worst the bounds let through: a middle as long as they take, of
// other words throughout.
std::string OtherMiddle(const std::string& line, unsigned seed) {
  std::string changed = line;
  const std::size_t length = std::min(line.size(), veltrane::records::kMostMiddle - 256);
  changed.replace((line.size() - length) / 2, length, WordLine(length, seed + 999));
  return changed;
}
std::string LongToken(const std::string& line, unsigned) {
  std::string changed(line.size(), 'a');
  changed[changed.size() / 3] = 'b';
  return changed;
}

int Words(std::size_t lines, std::size_t length) {
  const Kind kinds[] = {{"one change in the middle", OneWord},
                        {"four changes apart", FewApart},
                        {"every word other", AllOther},
                        {"a middle of other words", OtherMiddle},
                        {"one long token, one character", LongToken}};
  double worst = 0;
  for (const Kind& kind : kinds) {
    std::vector<std::string> olds, news;
    for (unsigned i = 0; i < lines; ++i) {
      olds.push_back(kind.change == LongToken ? std::string(length, 'a') : WordLine(length, i));
      news.push_back(kind.change(olds.back(), i));
    }
    double best = 1e30;
    std::size_t stretches = 0, whole = 0;
    for (int round = 0; round < 5; ++round) {
      const Clock::time_point start = Clock::now();
      stretches = whole = 0;
      for (std::size_t i = 0; i < lines; ++i) {
        const LineChanges changes = FindChangedWords(olds[i], news[i]);
        stretches += changes.removed.size() + changes.added.size();
        whole += changes.wholeMiddle ? 1 : 0;
      }
      const double ms = MillisecondsSince(start);
      if (ms < best) best = ms;
    }
    if (best > worst) worst = best;
    std::printf("words: %zu lines of %zu: %s: %.2f ms (%zu stretches, %zu marked whole)\n", lines, length, kind.name,
                best, stretches, whole);
  }
  std::printf("words: worst %.2f ms\n", worst);
  return 0;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int Tree(const char* path) {
  veltrane::platform::ReadOnlyFile file;
  if (const veltrane::platform::Status opened = file.Open(path); !opened.ok()) {
    std::fprintf(stderr, "%s: %s\n", path, opened.description.c_str());
    return 2;
  }
  veltrane::records::RecordIndex index(file);
  Clock::time_point start = Clock::now();
  if (!index.Update().status.ok()) return 2;
  const double indexMs = MillisecondsSince(start);
  veltrane::records::FolderTree tree;
  std::vector<double> times;
  for (int round = 0; round < 5; ++round) {
    start = Clock::now();
    if (!veltrane::records::FolderTree::Build(index, tree).ok()) return 2;
    times.push_back(MillisecondsSince(start));
  }
  const double treeMs = Median(times);
  const auto& counts = tree.Root().counts;
  std::printf(
      "tree: %zu records, index %.1f ms, folder tree %.1f ms, %zu folders, root %s: %llu different, %llu "
      "one-sided, %llu same\n",
      index.Count(), indexMs, treeMs, tree.NodeCount(), tree.Root().path.c_str(),
      static_cast<unsigned long long>(counts.different), static_cast<unsigned long long>(counts.oneSided),
      static_cast<unsigned long long>(counts.same));
  return 0;
}

int Html(const char* path, const char* page) {
  std::vector<double> times;
  for (int round = 0; round < 5; ++round) {
    const Clock::time_point start = Clock::now();
    const veltrane::platform::Status written = veltrane::records::WriteHtmlReportFile(path, page, {.outputName = path});
    if (!written.ok()) {
      std::fprintf(stderr, "%s: %s\n", page, written.description.c_str());
      return 2;
    }
    times.push_back(MillisecondsSince(start));
  }
  std::uint64_t size = 0;
  if (veltrane::platform::ReadOnlyFile file; file.Open(page).ok()) file.Size(size);
  std::printf("html: %.1f ms, %llu bytes\n", Median(times), static_cast<unsigned long long>(size));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "words") == 0) {
    const std::size_t lines = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 60;
    const std::size_t length = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 100000;
    return Words(lines, length);
  }
  if (argc == 3 && std::strcmp(argv[1], "tree") == 0) return Tree(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "html") == 0) return Html(argv[2], argv[3]);
  std::fprintf(stderr, "usage: %s words [LINES] [LENGTH] | tree FILE | html FILE PAGE\n", argv[0]);
  return 64;
}
