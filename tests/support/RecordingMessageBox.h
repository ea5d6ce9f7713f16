#pragma once
// The tests' message box: records every box instead of showing it, and
// answers a confirmation as told beforehand (OK unless set).
#include "platform/MessageBox.h"

namespace veltrane::testsupport {

using platform::ShownBox;

template <class Record = ShownBox>
using RecordingMessageBox = platform::KeptMessageBox<Record>;

}  // namespace veltrane::testsupport
