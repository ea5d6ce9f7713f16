#pragma once
// The folder a record's relative paths are read from. A run writes paths
// as they were given to it, so a relative path names a file from the folder
// the run was started in; a viewer opened from elsewhere must be told that
// folder (--base) or find it: the output file's folder first (a run started
// where it wrote its output), then the viewer's own current folder.
#include <functional>
#include <string>

namespace veltrane::records {

struct PathBase {
  enum class Source {
    NotNeeded,      // both paths are absolute
    Given,          // the folder the run was started from, handed over
    OutputFolder,   // the output file's folder: the record's files are there
    CurrentFolder,  // the viewer's current folder: the record's files are there
    NotFound,       // neither holds them: the paths are taken as they are
  };
  Source source = Source::NotNeeded;
  std::string folder;  // with a trailing separator; "" for NotNeeded and NotFound
};

// Where the relative ones of path1 and path2 are read from. A given base
// (non-empty) is used whatever it holds; otherwise the first of
// outputFolder and currentFolder in which a relative one of the two names a
// file (exists): a one-sided record has only one side anywhere.
PathBase ChooseBase(const std::string& given, const std::string& outputFolder, const std::string& currentFolder,
                    const std::string& path1, const std::string& path2,
                    const std::function<bool(const std::string&)>& exists);

// path as read from base: itself when absolute or without a base folder.
std::string FromBase(const PathBase& base, const std::string& path);

// What the status bar says of the base ("" for NotNeeded).
std::string DescribeBase(const PathBase& base);

}  // namespace veltrane::records
