// One MatchPair call from the command line, for timing the engine alone:
//   engine_driver FILE1 FILE2 OUTPUT OPTIONS MODE [SAME_LINES]
// MODE 0 text, 1 binary. Exit status: the engine's result (0, 1, 2, 3).
#include <cstdio>
#include <cstdlib>

#include "veltrane/engine.h"

int main(int argc, char** argv) {
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "usage: %s FILE1 FILE2 OUTPUT OPTIONS MODE [SAME_LINES]\n", argv[0]);
    return 64;
  }
  int32_t sameLines = argc == 7 ? std::atoi(argv[6]) : 7;
  int32_t faults = OutputFaultCount();
  int32_t result = MatchPair(argv[1], argv[2], argv[3], argv[4], std::atoi(argv[5]), sameLines);
  if (OutputFaultCount() != faults) std::fprintf(stderr, "engine_driver: output could not be written\n");
  return result;
}
