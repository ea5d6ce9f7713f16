#include "compare/FollowUp.h"

#include <cerrno>

#include "platform/FileSystem.h"

namespace veltrane::compare {

std::vector<CandidatePair> PairsOfKind(const RunReport& report, LineKind kind) {
  std::vector<CandidatePair> pairs;
  for (std::size_t i = 0; i < report.LineCount(); ++i) {
    const ReportLine& line = report.Newest(i);
    if (line.kind == kind) pairs.push_back({line.path1, line.path2});
  }
  return pairs;
}

std::string CandidateWalk::Next(bool secondSide) {
  if (next_ >= pairs_.size()) {
    next_ = pairs_.size() + 1;  // past the end: no current pair
    return {};
  }
  const CandidatePair& pair = pairs_[next_++];
  return secondSide ? pair.path2 : pair.path1;
}

std::string FrxCompanion(std::string_view path) {
  constexpr std::string_view kForm = ".frm";
  if (path.size() < kForm.size() || path.substr(path.size() - kForm.size()) != kForm) return {};
  std::string companion(path.substr(0, path.size() - 3));
  companion += "frx";
  return companion;
}

namespace {

// Deletes an existing regular file; false when there was none to delete.
bool DeleteIfExists(const std::string& path, std::vector<Refusal>& refusals) {
  if (!platform::FileExists(path)) return false;
  const platform::Status status = platform::DeleteFile(path);
  if (status.ok()) return true;
  // Gone between the test and the delete: nothing left to do.
  if (status.systemError != ENOENT) refusals.push_back({path, status.description});
  return false;
}

}  // namespace

bool DeleteStep(const std::string& path, bool withFrx, std::vector<Refusal>& refusals) {
  if (!DeleteIfExists(path, refusals)) return false;
  if (withFrx) {
    const std::string companion = FrxCompanion(path);
    if (!companion.empty()) DeleteIfExists(companion, refusals);
  }
  return true;
}

bool DeleteSameStep(const std::string& path, const CandidatePair* pair, bool withFrx, std::vector<Refusal>& refusals) {
  const bool ofThePair = pair != nullptr && (path == pair->path1 || path == pair->path2);
  if (ofThePair && platform::FileExists(path)) {
    const std::string& counterpart = path == pair->path1 ? pair->path2 : pair->path1;
    if (!platform::FileExists(counterpart)) {
      refusals.push_back({path, "its counterpart " + counterpart + " is gone, so no copy would remain"});
      return false;
    }
    if (platform::SameFile(pair->path1, pair->path2)) {
      refusals.push_back({path, "it is the very file it was compared with, so no copy would remain"});
      return false;
    }
  }
  return DeleteStep(path, withFrx, refusals);
}

bool WriteReportCopy(const std::string& path, std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + kLineEnd.size());
  bytes += text;
  bytes += kLineEnd;
  return platform::WriteWholeFile(path, bytes).ok();
}

std::string RefusalMessage(std::string_view headline, const std::vector<Refusal>& refusals, std::size_t maxListed) {
  std::string message(headline);
  const std::size_t listed = refusals.size() < maxListed ? refusals.size() : maxListed;
  for (std::size_t i = 0; i < listed; ++i) {
    message += '\n';
    message += refusals[i].path;
    message += ": ";
    message += refusals[i].reason;
  }
  if (refusals.size() > listed) message += "\n... and " + std::to_string(refusals.size() - listed) + " more";
  return message;
}

}  // namespace veltrane::compare
