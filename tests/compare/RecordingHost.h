#pragma once
// Test stand-ins around the real engine: a host that keeps the report box as
// the window would and can press Stop at a chosen moment, and a comparer
// that records what the walk hands to the real engine.
#include <functional>
#include <string>
#include <vector>

#include "RecordingMessageBox.h"
#include "compare/PairComparer.h"
#include "compare/RunHost.h"
#include "compare/RunState.h"

namespace veltrane::compare {

// Boxes as "title|text" strings.
using RecordingMessages = testsupport::RecordingMessageBox<std::string>;

class RecordingHost : public CommandHost {
 public:
  explicit RecordingHost(RunState& state) : state_(state) {}

  void ShowProgress(std::string_view pairText) override {
    box = ProgressPrefix(pairText) + state_.Report.Text();
    progress.emplace_back(pairText);
  }
  void ShowReport() override { box = state_.Report.Text(); }
  void ProcessEvents() override {
    ++events;
    if (onEvents) onEvents(events);
  }
  void ClearReportBox() override { box.clear(); }
  void PutSummaryOnTop(const std::string& summary) override { box = summary + "\r\n" + box; }
  void SetInputsEnabled(bool enabled) override { enabledStates.push_back(enabled); }
  platform::MessageBox& Messages() override { return messages; }

  std::string box;
  std::vector<std::string> progress;
  std::vector<bool> enabledStates;
  int events = 0;
  std::function<void(int)> onEvents;  // called with the running count
  RecordingMessages messages;

 private:
  RunState& state_;
};

struct RecordedPair {
  std::string file1, file2, options;
  int mode;
  int sameLines;
  PairResult result;
};

class RecordingComparer : public PairComparer {
 public:
  PairResult Compare(const PairRequest& pair) override {
    const PairResult result = engine_.Compare(pair);
    pairs.push_back({pair.file1, pair.file2, pair.engineOptions, pair.mode, pair.sameLines, result});
    if (afterPair) afterPair(pairs.size());
    return result;
  }
  void Expect(const PairRequest& pair) override { expected.emplace_back(pair.file1, pair.file2); }
  void ForgetExpected() override { ++forgotten; }

  std::vector<RecordedPair> pairs;
  std::vector<std::pair<std::string, std::string>> expected;  // hints of coming pairs, in order
  int forgotten = 0;                                          // ForgetExpected calls
  std::function<void(std::size_t)> afterPair;

 private:
  EngineComparer engine_;
};

}  // namespace veltrane::compare
