// Feeds arbitrary bytes to ReadField, ReadLine and the configuration parse,
// and checks what must hold for any file:
// - every reader moves on and stops, and no field is longer than the input;
// - at most 33 extensions are read;
// - the list operations keep the list within its 33 entries, whatever the
//   list text, and give results within their ranges;
// - settings read from any file and written again read back the same: the
//   three values always, the extension list when the settings have no
//   StorageProblem (a quoted field may give an entry that holds a comma);
// - a list taken over from any list text reads back the same after a save,
//   unless an entry begins with a double quote (the save refuses those).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/Config.h"
#include "settings/InputFile.h"
#include "settings/TypeList.h"

namespace {

using veltrane::settings::InputFile;
using veltrane::settings::Settings;

void Check(bool condition) {
  if (!condition) std::abort();
}

void FuzzFields(const std::string& bytes) {
  InputFile file(bytes);
  std::string field;
  std::size_t count = 0;
  while (ReadField(file, field)) {
    Check(field.size() <= bytes.size());
    Check(++count <= bytes.size());  // every field consumes at least one byte
  }
  Check(file.AtEnd());
}

void FuzzLines(const std::string& bytes) {
  InputFile file(bytes);
  std::string line;
  std::size_t count = 0;
  while (file.ReadLine(line)) Check(++count <= bytes.size());
  Check(file.AtEnd());
}

void FuzzConfig(const std::string& bytes) {
  InputFile file(bytes);
  Settings read;
  if (ReadConfig(file, read) != veltrane::settings::ConfigError::None) return;
  Check(read.Extensions.Count() <= 33);

  InputFile written(FormatConfig(read));
  Settings again;
  Check(ReadConfig(written, again) == veltrane::settings::ConfigError::None);
  Check(again.OutputDrive == read.OutputDrive);
  Check(again.OutputFileName == read.OutputFileName);
  Check(again.ViewerPath == read.ViewerPath);
  if (!veltrane::settings::StorageProblem(read).empty()) return;
  Check(again.Extensions.Count() == read.Extensions.Count());
  for (int i = 0; i < read.Extensions.Count(); ++i) Check(again.Extensions[i] == read.Extensions[i]);
}

// The input's first line is the extension, the rest the list text.
void FuzzTypeList(const std::string& bytes) {
  const std::size_t split = bytes.find('\n');
  const std::string extension = bytes.substr(0, split);
  const std::string listText = split == std::string::npos ? std::string() : bytes.substr(split + 1);
  veltrane::settings::TextExtensions list;
  veltrane::platform::KeptMessageBox<> box;
  const int put = veltrane::settings::PutType(extension, listText, list, box);
  Check(put >= 0 && put <= 34 && list.Count() <= 33);
  const std::string joined = veltrane::settings::JoinTypeList(list);
  const int kill = veltrane::settings::KillType(extension, joined, list, box);
  Check(kill >= 0 && kill <= 33 && list.Count() <= 33);

  Settings taken;
  veltrane::settings::TakeOverTypeList(listText, taken.Extensions);
  bool quoted = false;
  for (int i = 0; i < taken.Extensions.Count(); ++i) quoted |= taken.Extensions[i].front() == '"';
  Check(quoted || veltrane::settings::StorageProblem(taken).empty());
  if (quoted) return;
  InputFile written(FormatConfig(taken));
  Settings read;
  Check(ReadConfig(written, read) == veltrane::settings::ConfigError::None);
  Check(read.Extensions.Count() == taken.Extensions.Count());
  for (int i = 0; i < taken.Extensions.Count(); ++i) Check(read.Extensions[i] == taken.Extensions[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  FuzzFields(bytes);
  FuzzLines(bytes);
  FuzzConfig(bytes);
  FuzzTypeList(bytes);
  return 0;
}
