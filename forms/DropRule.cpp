#include "forms/DropRule.h"

#include <string_view>

#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace veltrane::forms {

std::string PathBoxAfterDrop(const std::string& dropped) {
  // Anything that is not an existing file is taken for a folder.
  return platform::FileExists(dropped) ? dropped : dropped + platform::kSeparator;
}

std::string DropOnPathBox(Module1& module, std::size_t index, const std::string& dropped) {
  module.DroppedPaths.at(index) = dropped;
  return PathBoxAfterDrop(dropped);
}

std::string ConfigBoxAfterDrop(int index, const std::string& dropped) {
  if (!platform::FileExists(dropped)) return "";
  return " " + std::string(index == 0 ? platform::FileNamePart(dropped) : std::string_view(dropped));
}

}  // namespace veltrane::forms
