#pragma once
// What a comparison run needs of the main window: the report box, the
// inputs to lock, the message boxes, and the processing of pending events
// after every pair.
#include <chrono>
#include <functional>

#include "compare/BackgroundComparer.h"
#include "compare/RunHost.h"
#include "compare/RunReport.h"
#include "ui/main/ReportBox.h"

namespace veltrane::ui {

class Form1RunHost : public compare::CommandHost, public compare::PairWaiter {
 public:
  Form1RunHost(ReportBox& box, const compare::RunReport& report, platform::MessageBox& messages,
               std::function<void(bool)> setInputsEnabled);

  void ShowProgress(std::string_view pairText) override;
  void ShowReport() override;
  // An event pass, left out while the last one found nothing to do and
  // less than kQuietPassInterval has gone by since (see the .cpp).
  void ProcessEvents() override;
  void ClearReportBox() override;
  void PutSummaryOnTop(const std::string& summary) override;
  void SetInputsEnabled(bool enabled) override;
  platform::MessageBox& Messages() override { return messages_; }
  // While a pair is compared on the run's compare thread: the window's
  // events are handled as they come, so it answers and repaints, and Stop
  // is seen.
  void WaitForEvents() override;
  void WakeWaiter() override;

  static constexpr std::chrono::microseconds kQuietPassInterval{1000};

 private:
  ReportBox& box_;
  const compare::RunReport& report_;
  platform::MessageBox& messages_;
  std::function<void(bool)> setInputsEnabled_;
  std::chrono::steady_clock::time_point lastPass_{};
  bool lastPassBusy_ = true;
};

}  // namespace veltrane::ui
