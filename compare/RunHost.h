#pragma once
// What a comparison run needs of the window that hosts it (the main window,
// or the command line standing in for it). All calls come on the one thread
// that runs the walk.
#include <string>
#include <string_view>

#include "platform/MessageBox.h"

namespace veltrane::compare {

class RunHost {
 public:
  virtual ~RunHost() = default;

  // The report box shows "Compare " + pairText directly followed by the
  // report as it stands (the progress text).
  virtual void ShowProgress(std::string_view pairText) = 0;
  // The report box shows the report as it stands.
  virtual void ShowReport() = 0;
  // Let the window handle pending events (Stop may be pressed here).
  virtual void ProcessEvents() = 0;
};

// The Compare command's further needs.
class CommandHost : public RunHost {
 public:
  virtual void ClearReportBox() = 0;
  // The report box becomes summary + CR LF + its current text.
  virtual void PutSummaryOnTop(const std::string& summary) = 0;
  // Locks or unlocks the three path inputs and the Compare button.
  virtual void SetInputsEnabled(bool enabled) = 0;
  virtual platform::MessageBox& Messages() = 0;
};

}  // namespace veltrane::compare
