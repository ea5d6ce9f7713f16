// Deterministic input pairs for the engine benchmarks.
//
//   gen_engine_inputs binary DIR [MIB]         DIR/bin_a, bin_same (identical),
//                                              bin_last (last byte differs); default 16 MiB
//   gen_engine_inputs text DIR [MB] [PERMILLE] DIR/text_a and DIR/text_b_<PERMILLE>:
//                                              source-like lines, PERMILLE of them
//                                              changed (1 = 0.1%, 300 = 30%); default 4 MB, 1
//
// The same arguments always give the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The SplitMix64 generator: its whole state is one 64-bit number, so the seed fixes every value
// drawn after it. Adding, removing or reordering a draw shifts those that follow and so changes
// the files.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must not be 0.
  unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }
};

bool WriteAll(FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// Returns 0 when the three files are written and closed, nonzero when one cannot be opened,
// written or closed. The folder must exist already, as fopen creates none.
int Binary(const std::string& dir, uint64_t mib) {
  Random random{42};
  std::string block(1 << 20, '\0');
  FILE* a = std::fopen((dir + "/bin_a").c_str(), "wb");
  FILE* same = std::fopen((dir + "/bin_same").c_str(), "wb");
  FILE* last = std::fopen((dir + "/bin_last").c_str(), "wb");
  if (!a || !same || !last) return 1;
  for (uint64_t m = 0; m < mib; ++m) {
    // One draw fills eight bytes, lowest first whatever the machine's byte order. The writes stay
    // inside the block because its size, 1048576, is a multiple of 8.
    for (size_t i = 0; i < block.size(); i += 8) {
      uint64_t value = random.Next();
      for (int k = 0; k < 8; ++k) block[i + k] = static_cast<char>(value >> (8 * k));
    }
    if (!WriteAll(a, block) || !WriteAll(same, block)) return 1;
    // The flip comes after bin_a and bin_same got the last block, so only bin_last has it.
    // Inverting all the bits guarantees another value, such as 0x41 becoming 0xBE.
    if (m + 1 == mib) block.back() = static_cast<char>(~block.back());
    if (!WriteAll(last, block)) return 1;
  }
  // The plain | closes all three files even if the first close fails, where || would stop early.
  // Buffered bytes that cannot be written show up here.
  return std::fclose(a) | std::fclose(same) | std::fclose(last);
}

// The lengths of these three lists are repeated in SourceLine as Below(7), Below(16) and Below(8),
// so a list and its number must change together.
const char* const kTypes[] = {"int", "size_t", "auto", "const char*", "double", "bool", "uint64_t"};
const char* const kNames[] = {"count", "index", "buffer", "length", "result", "value", "offset", "node",
                              "entry", "total", "first",  "limit",  "state",  "table", "cursor", "left"};
const char* const kCalls[] = {"Update", "Reset", "Append", "Lookup", "Flush", "Check", "Merge", "Split"};

std::string Indent(unsigned depth) { return std::string(4 * depth, ' '); }

// A line of C-like source; roughly 60 bytes on average.
std::string SourceLine(Random& random, uint64_t serial) {
  unsigned depth = 3 + random.Below(4);
  const char* name = kNames[random.Below(16)];
  const char* other = kNames[random.Below(16)];
  // Cases 0 to 6 take one value each and the default takes 7 to 13, so about half the lines are
  // calls.
  switch (random.Below(14)) {
    case 0:
      return "";
    case 1:
      return Indent(depth - 1) + "}";
    case 2:
      return Indent(depth) + "// " + kCalls[random.Below(8)] + " the " + name + " before the " + other + " is read";
    case 3:
      return Indent(depth) + "if (" + name + " > " + std::to_string(random.Below(1000)) + ") {";
    case 4:
      return Indent(depth) + "return " + name + " + " + other + ";";
    case 5:
      return Indent(depth) + kTypes[random.Below(7)] + " " + name + "_" + std::to_string(serial % 9973) + " = " +
             other + "[" + std::to_string(random.Below(64)) + "];";
    case 6:
      return Indent(depth) + "for (size_t i = 0; i < " + name + ".size(); ++i) {";
    default:
      return Indent(depth) + name + "." + kCalls[random.Below(8)] + "(" + other + ", " +
             std::to_string(random.Below(100000)) + ", \"" + kNames[random.Below(16)] + "\", " +
             kNames[random.Below(16)] + "_" + std::to_string(random.Below(100)) + "); // " + kCalls[random.Below(8)];
  }
}

int Text(const std::string& dir, uint64_t megabytes, unsigned permille) {
  // The lines of text_a come from base alone, so for one size it is the same whatever the
  // permille, and several text_b files can be paired with it.
  Random base{7};
  Random edits{1000 + permille};
  std::string pathB = dir + "/text_b_" + std::to_string(permille);
  FILE* a = std::fopen((dir + "/text_a").c_str(), "wb");
  FILE* b = std::fopen(pathB.c_str(), "wb");
  if (!a || !b) return 1;
  const uint64_t target = megabytes * 1000 * 1000;
  uint64_t written = 0, serial = 0;
  std::string outA, outB;
  while (written < target) {
    std::string line = SourceLine(base, serial++) + "\n";
    written += line.size();
    outA += line;
    // The draw is 0 to 999: permille 0 changes nothing, 1 only the lines that draw 0, and 1000 all
    // of them.
    if (edits.Below(1000) < permille) {
      // Most changes edit a line in place; some insert or delete.
      unsigned kind = edits.Below(10);
      // Of the ten kinds, 0 to 6 edit, 7 and 8 insert, and 9 adds nothing to outB.
      if (kind < 7) {
        outB += line.substr(0, line.size() - 1) + " /* " + std::to_string(edits.Below(1000000)) + " */\n";
      } else if (kind < 9) {
        outB += line;
        // The inserted line is drawn from edits; taking it from base would shift the later lines
        // of text_a.
        outB += SourceLine(edits, serial) + " // added\n";
      }  // else deleted
    } else {
      outB += line;
    }
    if (outA.size() > (1 << 20)) {
      if (!WriteAll(a, outA) || !WriteAll(b, outB)) return 1;
      outA.clear();
      outB.clear();
    }
  }
  if (!WriteAll(a, outA) || !WriteAll(b, outB)) return 1;
  return std::fclose(a) | std::fclose(b);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s binary DIR [MIB] | text DIR [MB] [PERMILLE]\n", argv[0]);
    return 64;
  }
  std::string kind = argv[1], dir = argv[2];
  if (kind == "binary") return Binary(dir, argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 16);
  if (kind == "text")
    return Text(dir, argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 4,
                argc > 4 ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)) : 1);
  std::fprintf(stderr, "%s: unknown kind '%s'\n", argv[0], kind.c_str());
  return 64;
}
