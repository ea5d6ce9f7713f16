#include "forms/DeleteChoice.h"

namespace veltrane::forms {

DeleteChoice::DeleteChoice(Module1& module, const DeleteKind& kind)
    : module_(module), kind_(kind), walk_(compare::PairsOfKind(module.RunState.Report, kind.kind)) {
  compare::WriteReportCopy(compare::kDeleteReportCopy, module_.RunState.Report.Text());
  if (Next().empty()) actionsEnabled_ = false;
}

std::string DeleteChoice::Next() {
  candidate_ = walk_.Next(SecondSide());
  return candidate_;
}

void DeleteChoice::DeleteNamed(const std::string& name, bool withFrx, std::vector<compare::Refusal>& refusals) {
  const compare::NamedDelete done =
      compare::DeleteNamed(kind_.rule, name, walk_, SecondSide(), module_.RunState.Setup, withFrx, refusals);
  if (!done.keptBecause.empty()) status_ = {name, done.keptBecause};
}

std::string DeleteChoice::Message(const std::vector<compare::Refusal>& refusals) const {
  return refusals.empty() ? std::string() : compare::RefusalMessage("Could not delete:", refusals);
}

std::string DeleteChoice::DeleteAll(const std::string& boxName, bool withFrx) {
  status_ = {};
  SetEnableBTN(false);
  std::vector<compare::Refusal> refusals;
  // The box's name first, then each candidate as it is offered.
  DeleteNamed(boxName, withFrx, refusals);
  while (!Next().empty()) DeleteNamed(candidate_, withFrx, refusals);
  return Message(refusals);
}

std::string DeleteChoice::DeleteOne(const std::string& boxName, bool withFrx) {
  status_ = {};
  SetEnableBTN(false);
  std::vector<compare::Refusal> refusals;
  DeleteNamed(boxName, withFrx, refusals);
  if (!Next().empty()) SetEnableBTN(true);
  return Message(refusals);
}

void DeleteChoice::Skip() {
  status_ = {};
  if (Next().empty()) SetEnableBTN(false);
}

void DeleteChoice::FolderChange() {
  status_ = {};
  module_.SecondSide = module_.SecondSide == 0 ? 1 : 0;
  walk_.Restart();
  actionsEnabled_ = !Next().empty();
}

}  // namespace veltrane::forms
