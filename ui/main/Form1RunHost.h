#pragma once
// What a comparison run needs of the main window: the report box, the
// inputs to lock, the message boxes, and the processing of pending events
// after every pair.
#include <functional>

#include "compare/RunHost.h"
#include "compare/RunReport.h"
#include "ui/main/ReportBox.h"

namespace veltrane::ui {

class Form1RunHost : public compare::CommandHost {
 public:
  Form1RunHost(ReportBox& box, const compare::RunReport& report, platform::MessageBox& messages,
               std::function<void(bool)> setInputsEnabled);

  void ShowProgress(std::string_view pairText) override;
  void ShowReport() override;
  void ProcessEvents() override;
  void ClearReportBox() override;
  void PutSummaryOnTop(const std::string& summary) override;
  void SetInputsEnabled(bool enabled) override;
  platform::MessageBox& Messages() override { return messages_; }

 private:
  ReportBox& box_;
  const compare::RunReport& report_;
  platform::MessageBox& messages_;
  std::function<void(bool)> setInputsEnabled_;
};

}  // namespace veltrane::ui
