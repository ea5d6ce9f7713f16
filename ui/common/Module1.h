#pragma once
// The program's shared state is forms::Module1; the delete dialogs still
// name it by this header until they are rewritten.
#include "forms/Module1.h"

namespace veltrane::ui {
using forms::Module1;
}  // namespace veltrane::ui
