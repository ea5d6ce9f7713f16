#include "ui/main/Form1RunHost.h"

#include <QCoreApplication>

namespace veltrane::ui {

Form1RunHost::Form1RunHost(ReportBox& box, const compare::RunReport& report, platform::MessageBox& messages,
                           std::function<void(bool)> setInputsEnabled)
    : box_(box), report_(report), messages_(messages), setInputsEnabled_(std::move(setInputsEnabled)) {}

void Form1RunHost::ShowProgress(std::string_view pairText) {
  box_.ShowWithHead(compare::ProgressPrefix(pairText), report_);
}

void Form1RunHost::ShowReport() { box_.ShowWithHead({}, report_); }

void Form1RunHost::ProcessEvents() { QCoreApplication::processEvents(); }

void Form1RunHost::ClearReportBox() { box_.Clear(); }

void Form1RunHost::PutSummaryOnTop(const std::string& summary) {
  box_.PutOnTop(summary + std::string(compare::kLineEnd));
}

void Form1RunHost::SetInputsEnabled(bool enabled) { setInputsEnabled_(enabled); }

}  // namespace veltrane::ui
