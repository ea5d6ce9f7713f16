#include "ui/main/Form1RunHost.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace veltrane::ui {

Form1RunHost::Form1RunHost(ReportBox& box, const compare::RunReport& report, platform::MessageBox& messages,
                           std::function<void(bool)> setInputsEnabled)
    : box_(box), report_(report), messages_(messages), setInputsEnabled_(std::move(setInputsEnabled)) {}

void Form1RunHost::ShowProgress(std::string_view pairText) {
  box_.ShowWithHead(compare::ProgressPrefix(pairText), report_);
}

void Form1RunHost::ShowReport() { box_.ShowWithHead({}, report_); }

void Form1RunHost::ProcessEvents() {
  // A pass that finds nothing costs a poll of the event sources, more than
  // comparing a small pair. So after a pass that had nothing to do the next
  // ones are left out until kQuietPassInterval has gone by: an event that
  // comes in the meantime (a press of Stop, a timer) waits that long at
  // most. After a pass that handled something the next pair is followed by
  // a pass again, as long as there is something to handle: events come in
  // bursts (a click, then the repaint it asks for), and a handler that wants
  // to act between two pairs, a timer of no delay, still gets every pair.
  const auto now = std::chrono::steady_clock::now();
  if (!lastPassBusy_ && now - lastPass_ < kQuietPassInterval) return;
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    lastPassBusy_ = dispatcher->processEvents(QEventLoop::AllEvents);
  } else {
    QCoreApplication::processEvents();
    lastPassBusy_ = true;
  }
  lastPass_ = std::chrono::steady_clock::now();
}

void Form1RunHost::WaitForEvents() {
  if (QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher())
    dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  else
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  lastPassBusy_ = true;  // the next pair is followed by a pass again
}

void Form1RunHost::WakeWaiter() {
  // The window thread's dispatcher: this is called on the compare thread.
  if (QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher()) dispatcher->wakeUp();
}

void Form1RunHost::ClearReportBox() { box_.Clear(); }

void Form1RunHost::PutSummaryOnTop(const std::string& summary) {
  box_.PutOnTop(summary + std::string(compare::kLineEnd));
}

void Form1RunHost::SetInputsEnabled(bool enabled) { setInputsEnabled_(enabled); }

}  // namespace veltrane::ui
