// What checking every pair again right before its delete costs, and what
// the trash adds: a folder run over PLACE1 and PLACE2, then Delete All of
// Delete Same Files (the first side) through the real delete step, which
// walks down to each file, compares its pair again and moves it to the
// trash ($XDG_DATA_HOME/Trash when PLACE1 lies on its file system). For
// comparison, the same files deleted with plain unlink() on a copy of the
// first place, and through the same checked step but for good (as after
// the user's confirmation) on another copy.
//
//   delete_bench PLACE1/ PLACE2/ OUTPUT [PLAIN_COPY_OF_PLACE1/ [CHECKED_COPY_OF_PLACE1/]]
//
// The places are changed: every file found the same is deleted from PLACE1
// (into the trash) and from the copies.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "compare/CompareCommand.h"
#include "compare/FollowUp.h"
#include "compare/RunHost.h"
#include "compare/Walk.h"
#include "platform/MessageBox.h"

namespace {

using namespace veltrane;
using Clock = std::chrono::steady_clock;

class QuietHost : public compare::CommandHost {
 public:
  void ShowProgress(std::string_view) override {}
  void ShowReport() override {}
  void ProcessEvents() override {}
  void ClearReportBox() override {}
  void PutSummaryOnTop(const std::string&) override {}
  void SetInputsEnabled(bool) override {}
  platform::MessageBox& Messages() override { return messages_; }

 private:
  platform::KeptMessageBox<> messages_;
};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: delete_bench PLACE1/ PLACE2/ OUTPUT [PLAIN_COPY_OF_PLACE1/ [CHECKED_COPY_OF_PLACE1/]]\n");
    return 2;
  }
  compare::RunState state;
  QuietHost host;
  compare::EngineComparer comparer;
  settings::TextExtensions extensions;
  extensions.Assign({"txt", "csv"});
  const std::string outputName = "Def1.txt", dropped;
  compare::CompareInputs inputs;
  inputs.place1 = argv[1];
  inputs.place2 = argv[2];
  inputs.outputBox = argv[3];
  inputs.fileTypes = "*.*";
  inputs.subFolder = true;
  ::unlink(argv[3]);
  auto start = Clock::now();
  compare::RunCompare(inputs, {outputName, extensions, dropped}, state, host, comparer);
  const double run = Seconds(start);

  const auto pairs = compare::PairsOfKind(state.Report, compare::LineKind::Same);
  // The comparison again alone, as the delete step asks it.
  start = Clock::now();
  std::size_t stillSame = 0;
  for (const auto& pair : pairs) {
    const compare::EngineMode how = compare::ChooseEngineMode(pair.path1, state.Setup.optionText, extensions);
    stillSame += compare::VerdictNow(pair.path1, pair.path2, how.engineOptions, how.mode, state.Setup.sameLineCount) ==
                 compare::PairResult::Same;
  }
  const double again = Seconds(start);
  std::vector<compare::Refusal> refusals;
  std::size_t deleted = 0;
  start = Clock::now();
  for (const auto& pair : pairs)
    deleted +=
        compare::DeleteChosen(compare::DeleteRule::StillTheSame, pair.path1, &pair, state.Setup, false, refusals);
  const double trashed = Seconds(start);

  double checked = 0;
  std::size_t deletedForGood = 0;
  if (argc > 5) {
    const std::string place1 = argv[1], copy = argv[5];
    compare::RunSetup setup = state.Setup;
    setup.place1 = copy;
    std::vector<compare::CandidatePair> copies;
    for (const auto& pair : pairs) copies.push_back({copy + pair.path1.substr(place1.size()), pair.path2});
    start = Clock::now();
    for (const auto& pair : copies)
      deletedForGood += compare::DeleteChosen(compare::DeleteRule::StillTheSame, pair.path1, &pair, setup, false,
                                              refusals, compare::Removal::Permanently);
    checked = Seconds(start);
  }

  double plain = 0;
  if (argc > 4) {
    const std::string place1 = argv[1], copy = argv[4];
    start = Clock::now();
    for (const auto& pair : pairs) ::unlink((copy + pair.path1.substr(place1.size())).c_str());
    plain = Seconds(start);
  }
  std::printf("pairs: %lld, same: %zu, to the trash: %zu, for good: %zu, refused: %zu\n", state.PairCount, pairs.size(),
              deleted, deletedForGood, refusals.size());
  std::printf(
      "run: %.3f s\ncompared again: %.3f s (%zu same)\ndelete all, checked, to the trash: %.3f s\n"
      "delete all, checked, for good: %.3f s\ndelete all, plain unlink: %.3f s\n",
      run, again, stillSame, trashed, checked, plain);
  return deleted == pairs.size() ? 0 : 1;
}
