#pragma once
// A fresh temporary folder made the process's working folder for as long as
// the object lives; the previous one is restored at the end.
#include <string>

#include "TempTree.h"

namespace veltrane::testsupport {

class WorkingFolder {
 public:
  // Aborts the test program when the folder cannot be entered: every test
  // after it would write into the wrong place.
  WorkingFolder();
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  TempTree& tree() { return tree_; }
  const TempTree& tree() const { return tree_; }
  // The folder's path + relative.
  std::string Path(const std::string& relative) const { return tree_.Path(relative); }

 private:
  TempTree tree_;
  std::string previous_;
};

}  // namespace veltrane::testsupport
