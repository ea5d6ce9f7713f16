#pragma once
// The program's side of the comparison engine library.
#include <string>

#include "compare/PairResult.h"

namespace veltrane::compare {

// One pair as the walk hands it to the engine.
struct PairRequest {
  const std::string& file1;
  const std::string& file2;
  const std::string& output;
  const std::string& engineOptions;
  int mode;       // 0 text, 1 binary
  int sameLines;  // the same-line count
};

// Compares one pair. The walk calls it once per pair, in report order.
class PairComparer {
 public:
  virtual ~PairComparer() = default;
  virtual PairResult Compare(const PairRequest& pair) = 0;
  // A hint: this pair will soon be compared, in the order of the hints, so
  // its files may be read ahead. Changes no result.
  virtual void Expect(const std::string& file1, const std::string& file2) {
    (void)file1;
    (void)file2;
  }
};

// Calls the engine library directly.
class EngineComparer : public PairComparer {
 public:
  PairResult Compare(const PairRequest& pair) override;
  // The engine reads the files of coming pairs ahead on helper threads.
  void Expect(const std::string& file1, const std::string& file2) override;
};

// The verdict the engine gives for the pair as it stands now, with nothing
// written anywhere.
PairResult VerdictNow(const std::string& file1, const std::string& file2, const std::string& engineOptions, int mode,
                      int sameLines);

// The engine's version text when it has at least 4 characters, else "".
std::string GetEngineVersion();

// How many accounts the engine failed to write to an output file so far.
int EngineOutputFaults();

// For the length of a run, the engine appends the records for output to fd
// (fd < 0: writes them nowhere, counting each as a fault) and never opens
// the path itself; the release waits until every record is written.
void BindEngineOutput(const std::string& output, int fd);
void ReleaseEngineOutput(const std::string& output);

}  // namespace veltrane::compare
