/*
 * Proposes a destination for the copy dialog, checks it, and carries out the copy. The sources
 * come from the report box's text matched with the run's record, and the files passed over on the
 * way are joined to the copy's outcome before the status line and message are built.
 */
#include "forms/CopyDifferent.h"

#include <utility>
#include <vector>

namespace veltrane::forms {

CopyOpening CopyOpeningFor(const std::string& compareFile1) {
  CopyOpening opening;
  opening.baseFolder = compare::BaseFolder(compareFile1);
  opening.destination = opening.baseFolder + compare::kDefaultDestinationName;
  return opening;
}

std::string CopyRefusal(const Module1& module, const std::string& destination, const std::string& compareFile1) {
  const std::string& place1 = module.RunState.Setup.place1;
  // The run's first place goes before the box's present text; CopyDifferent makes the same choice,
  // and the two must agree on which folder they mean.
  return compare::DestinationRefusal(destination, place1.empty() ? compareFile1 : place1);
}

CopyResult CopyDifferent(const Module1& module, const CopyControls& controls, const ReportBoxText& box,
                         const std::string& compareFile1) {
  // Left for the user; the copy works from the box text itself, so a copy
  // that cannot be written changes nothing.
  compare::WriteReportCopy(compare::kCopyReportCopy, box.text);
  std::vector<compare::Refusal> passedOver;
  const auto sources =
      compare::CopySources(box.text, module.RunState.Report, controls.openErrFiles, box.readBack, &passedOver);
  const std::string& place1 = module.RunState.Setup.place1;
  const compare::CopyOptions options{controls.withFrx, controls.keepFolders, place1.empty() ? compareFile1 : place1};
  compare::CopyOutcome outcome = compare::CopyDifferentFiles(controls.destination, sources, options);
  // Must precede the return, as both texts are built from outcome.
  outcome.passedOver = std::move(passedOver);
  return {compare::CopyStatusLine(controls.destination, outcome),
          compare::CopyRefusalMessage(controls.destination, outcome)};
}

}  // namespace veltrane::forms
