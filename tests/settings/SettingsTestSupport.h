#pragma once
// Small helpers of the settings tests: a message box that records what it
// was asked to show, temporary folders, and byte-exact file access.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RecordingMessageBox.h"
#include "TempTree.h"

namespace veltrane::settings::support {

using testsupport::ShownBox;
using RecordingMessageBox = testsupport::RecordingMessageBox<>;

using testsupport::TempTree;

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The entries of a list, in order.
template <class List>
std::vector<std::string> Entries(const List& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

// A test name made of letters and digits only.
inline std::string RowName(std::string name) {
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

}  // namespace veltrane::settings::support
