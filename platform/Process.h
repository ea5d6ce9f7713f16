#pragma once
// Starting another program without a shell: no text handed over can change
// which program runs or add arguments.
#include <string>
#include <vector>

#include "platform/Status.h"

namespace veltrane::platform {

// True when program names an existing file or, having no separator, a
// program found on PATH.
bool ProgramExists(const std::string& program);

// Starts program with args, detached: not waited for, its output not taken.
Status StartDetached(const std::string& program, const std::vector<std::string>& args);

}  // namespace veltrane::platform
