#pragma once
// The program's side of the comparison engine library.
#include <optional>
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
  // Compare, for a pair already compared ahead (Expect) and so done in a
  // moment; none for any other pair, which Compare is then called for.
  virtual std::optional<PairResult> CompareIfAhead(const PairRequest& pair) {
    (void)pair;
    return std::nullopt;
  }
  // A hint: Compare will soon be called with this very pair, in the order
  // of the hints, so it may be compared ahead. Changes no result.
  virtual void Expect(const PairRequest& pair) { (void)pair; }
  // The hints given and not yet followed by their Compare calls will not be
  // (the walk stopped early).
  virtual void ForgetExpected() {}
  // Asks a Compare under way on another thread to end early, with
  // PairResult::Stopped unless its verdict is settled; the request holds for
  // later Compare calls too, until ResumeCompare. From any thread.
  virtual void StopCompare() {}
  virtual void ResumeCompare() {}
};

// Calls the engine library directly.
class EngineComparer : public PairComparer {
 public:
  PairResult Compare(const PairRequest& pair) override;
  std::optional<PairResult> CompareIfAhead(const PairRequest& pair) override;
  // The engine compares coming pairs ahead on worker threads.
  void Expect(const PairRequest& pair) override;
  void ForgetExpected() override;
  void StopCompare() override;
  void ResumeCompare() override;
};

// EngineComparer's StopCompare for a signal handler (Ctrl-C): one atomic
// store in the engine.
void StopEngineCompare() noexcept;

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

// Writes the records the engine has gathered for a batch, so that the
// output file holds every pair reported so far: before a follow-up dialog
// opens or the viewer starts in the middle of a run.
void WriteGatheredRecords();

}  // namespace veltrane::compare
