/*
 * Passes pair requests to the engine's global functions as C strings and turns their integer
 * results into PairResult through PairResultOf. Expect queues a pair that CompareIfAhead can
 * collect later, while Compare serves a pair whether or not it was queued. EngineComparer holds no
 * state of its own: the queue and the stop request live in the engine, so StopEngineCompare needs
 * no object.
 */
#include "compare/PairComparer.h"

#include <cstring>

#include "veltrane/engine.h"

namespace veltrane::compare {

PairResult EngineComparer::Compare(const PairRequest& pair) {
  return PairResultOf(::MatchPair(pair.file1.c_str(), pair.file2.c_str(), pair.output.c_str(),
                                  pair.engineOptions.c_str(), pair.mode, pair.sameLines));
}

std::optional<PairResult> EngineComparer::CompareIfAhead(const PairRequest& pair) {
  const int32_t result = ::MatchQueuedPair(pair.file1.c_str(), pair.file2.c_str(), pair.output.c_str(),
                                           pair.engineOptions.c_str(), pair.mode, pair.sameLines);
  // Tested before the conversion, because PairResultOf would turn a value it does not know into
  // Different.
  if (result < 0) return std::nullopt;
  return PairResultOf(result);
}

void EngineComparer::Expect(const PairRequest& pair) {
  ::QueuePair(pair.file1.c_str(), pair.file2.c_str(), pair.output.c_str(), pair.engineOptions.c_str(), pair.mode,
              pair.sameLines);
}

PairResult VerdictNow(const std::string& file1, const std::string& file2, const std::string& engineOptions, int mode,
                      int sameLines) {
  return PairResultOf(::PairVerdict(file1.c_str(), file2.c_str(), engineOptions.c_str(), mode, sameLines));
}

void EngineComparer::ForgetExpected() { ::ForgetQueuedPairs(); }

void EngineComparer::StopCompare() { ::StopPairs(); }

void EngineComparer::ResumeCompare() { ::ResumePairs(); }

void StopEngineCompare() noexcept { ::StopPairs(); }

std::string GetEngineVersion() {
  char buffer[256];
  std::memset(buffer, 0, sizeof buffer);
  ::DllVer(buffer);
  const void* nul = std::memchr(buffer, '\0', sizeof buffer);
  // With no terminator in the 256 bytes, the text has no known end.
  if (nul == nullptr) return {};
  const auto length = static_cast<std::size_t>(static_cast<const char*>(nul) - buffer);
  // "1.2" has 3 characters and gives "", while "1.10" has 4 and is kept.
  return length >= 4 ? std::string(buffer, length) : std::string();
}

int EngineOutputFaults() { return ::OutputFaultCount(); }

void BindEngineOutput(const std::string& output, int fd) { ::BindOutput(output.c_str(), fd); }

void ReleaseEngineOutput(const std::string& output) { ::ReleaseOutput(output.c_str()); }

void WriteGatheredRecords() { ::WriteGatheredRecords(); }

}  // namespace veltrane::compare
