// What only Windows can get wrong, through the real command line: file
// identity, bytes written as they are, UTF-16 names, "/" and "\" and drive
// letters, names that ignore case, device names as the output, a file held
// open without sharing, paths past MAX_PATH and files past 4 GiB.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <string>
#include <vector>

#include "RunProgram.h"
#include "TempTree.h"
#include "platform/Path.h"
#include "platform/WindowsApi.h"

namespace veltrane {
namespace {

using platform::NativeSeparators;
using testsupport::ProgramResult;
using testsupport::RunProgram;
using testsupport::TempTree;

class WindowsCli : public testing::Test {
 protected:
  ProgramResult Cli(const std::vector<std::string>& args) { return RunProgram(VELTRANE_CLI_PATH, args, tree.Root()); }
  TempTree tree;
};

// Every file once had the file number 0, so every pair was one file under
// two names and "Same" unread. Files of one size with other bytes differ;
// a hard link of a file is that file.
TEST_F(WindowsCli, FilesOfOneSizeAreToldApartAndAHardLinkIsTheFile) {
  tree.Add({{"a/x.txt", "1\n"}, {"b/x.txt", "2\n"}, {"a/y.bin", "ab"}, {"b/y.bin", "ba"}, {"a/z.txt", "z\n"}});
  ASSERT_TRUE(CreateHardLinkW(platform::windows::Widen(tree.Path("b/z.txt")).c_str(),
                              platform::windows::Widen(tree.Path("a/z.txt")).c_str(), nullptr));
  const auto result = Cli({"--output", "out.txt", "a/", "b/"});
  EXPECT_EQ(result.out, NativeSeparators("Compare  3 pair files.\n"
                                         "  Same <a/z.txt> and <b/z.txt>\n"
                                         "Different <a/y.bin> and <b/y.bin>\n"
                                         "Different <a/x.txt> and <b/x.txt>\n"));
  EXPECT_EQ(result.exitStatus, 1);
}

// Records and the report are bytes as written: no CR before an LF that the
// files do not hold, and the CR LF of a file kept as it is.
TEST_F(WindowsCli, RecordsAndReportAreTheBytesAsWritten) {
  tree.Add({{"a/lf.txt", "1\n"}, {"b/lf.txt", "2\n"}, {"a/crlf.txt", "1\r\n"}, {"b/crlf.txt", "2\r\n"}});
  const auto result = Cli({"--output", "out.txt", "a/", "b/"});
  EXPECT_EQ(result.out.find('\r'), std::string::npos) << result.out;
  EXPECT_EQ(result.err.find('\r'), std::string::npos) << result.err;
  EXPECT_EQ(testsupport::ReadFile(tree.Path("out.txt")),
            "=== Different (text): a\\crlf.txt b\\crlf.txt\n--- a\\crlf.txt\n+++ b\\crlf.txt\n@@ -1,1 +1,1 @@\n"
            "-1\r\n+2\r\n"
            "=== Different (text): a\\lf.txt b\\lf.txt\n--- a\\lf.txt\n+++ b\\lf.txt\n@@ -1,1 +1,1 @@\n-1\n+2\n");
}

// Names outside the ANSI code page are listed and opened in UTF-16, in a
// folder run and when named on the command line.
TEST_F(WindowsCli, NonAsciiNamesAreListedAndOpened) {
  const std::string e = "\xc3\xa9.txt";                  // é.txt
  const std::string japan = "\xe6\x97\xa5\xe6\x9c\xac";  // 日本
  tree.Add({{"a/" + e, "1\n"}, {"b/" + e, "1\n"}, {"a/" + japan + "/x.txt", "1\n"}, {"b/" + japan + "/x.txt", "2\n"}});
  const auto folder = Cli({"--sub", "--output", "out.txt", "a/", "b/"});
  EXPECT_EQ(folder.out, NativeSeparators("Compare  2 pair files.\n"
                                         "Different <a/" +
                                         japan + "/x.txt> and <b/" + japan +
                                         "/x.txt>\n"
                                         "  Same <a/" +
                                         e + "> and <b/" + e + ">\n"));
  EXPECT_EQ(folder.exitStatus, 1) << folder.err;
  const auto pair = Cli({"--output", japan + ".txt", "a/" + e, "b/" + e});
  EXPECT_EQ(pair.out, NativeSeparators("Compare  1 pair files.\n  Same <a/" + e + "> and <b/" + e + ">\n"));
  EXPECT_EQ(pair.exitStatus, 0) << pair.err;
  EXPECT_NE(testsupport::ReadFile(tree.Path(japan + ".txt")).find("=== Same"), std::string::npos);
}

// Places written with "/", with "\" or both, relative or from a drive
// letter, find the same pairs; the report shows "\".
TEST_F(WindowsCli, SlashBackslashAndDriveLetterPlacesFindThePairs) {
  tree.Add({{"a/s/x.txt", "1\n"}, {"b/s/x.txt", "2\n"}});
  std::string forward = tree.Root();
  for (char& c : forward)
    if (c == '\\') c = '/';
  ASSERT_EQ(forward.substr(1, 2), ":/");
  for (const auto& places : std::vector<std::vector<std::string>>{{"a/s/", "b\\s\\"},
                                                                  {"a\\s/", "b/s\\"},
                                                                  {tree.Path("a/s/"), forward + "b/s/"},
                                                                  {forward + "a\\s\\x.txt", tree.Path("b/s/x.txt")}}) {
    std::vector<std::string> args{"--output", "out.txt"};
    args.insert(args.end(), places.begin(), places.end());
    const auto result = Cli(args);
    EXPECT_EQ(result.exitStatus, 1) << testing::PrintToString(places) << result.err;
    EXPECT_NE(result.out.find("Compare  1 pair files.\nDifferent <"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find('/'), std::string::npos) << result.out;
  }
}

// The file system ignores case, and so do wildcards and the pairing.
TEST_F(WindowsCli, NamesAndWildcardsIgnoreCase) {
  tree.Add({{"a/x.txt", "1\n"}, {"b/x.txt", "1\n"}, {"a/Mixed.Txt", "m\n"}, {"b/mixed.txt", "m\n"}});
  const auto result = Cli({"--output", "out.txt", "--types", "*.TXT", "a/", "b/"});
  EXPECT_EQ(result.out, NativeSeparators("Compare  2 pair files.\n"
                                         "  Same <a/x.txt> and <b/x.txt>\n"
                                         "  Same <a/Mixed.Txt> and <b/Mixed.Txt>\n"));
  EXPECT_EQ(result.exitStatus, 0) << result.err;
}

// A device name is no file to keep details in: nothing is written there,
// and the run says so and ends in trouble.
TEST_F(WindowsCli, DeviceNamesAreRefusedAsTheOutputFile) {
  tree.Add({{"a/x.txt", "1\n"}, {"b/x.txt", "2\n"}});
  for (const char* device : {"NUL", "CON", "nul", "COM1", "a\\NUL"}) {
    const auto result = Cli({"--output", device, "a/", "b/"});
    EXPECT_EQ(result.exitStatus, 2) << device;
    EXPECT_NE(result.err.find(std::string(device) + ": the details of 1 pair(s) could not be written"),
              std::string::npos)
        << device << ": " << result.err;
    EXPECT_EQ(result.out.find("=== "), std::string::npos) << device << ": " << result.out;
  }
}

// A file another process holds open without sharing is an open error of
// its side, trouble (the file is there, whatever its name), and the run goes
// on to the next pair.
TEST_F(WindowsCli, FileHeldOpenWithoutSharingIsAnOpenError) {
  for (const std::string held : {"held.txt", "\xc3\xa9 held.txt"}) {
    TempTree tree;
    tree.Add({{"a/" + held, "1\n"}, {"b/" + held, "1\n"}, {"a/next.txt", "2\n"}, {"b/next.txt", "2\n"}});
    const HANDLE handle = CreateFileW(platform::windows::Widen(tree.Path("b/" + held)).c_str(), GENERIC_READ, 0,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    const auto result = RunProgram(VELTRANE_CLI_PATH, {"--output", "out.txt", "a/", "b/"}, tree.Root());
    CloseHandle(handle);
    // The pairs in name order, newest first: "é" sorts after "next".
    const std::string heldLine = "File2 Open Err.<a/" + held + "> and <b/" + held + ">\n";
    const std::string nextLine = "  Same <a/next.txt> and <b/next.txt>\n";
    const bool heldFirst = held < std::string("next.txt");
    EXPECT_EQ(result.out,
              NativeSeparators("Compare  2 pair files.\n" + (heldFirst ? nextLine + heldLine : heldLine + nextLine)));
    EXPECT_EQ(result.exitStatus, 2) << held;
    EXPECT_EQ(result.err, "1 same, 0 different, 0 file 1 open error, 1 file 2 open error, 0 no files, 1 unreadable\n");
  }
}

// Places and files past MAX_PATH (260 characters) are listed, opened and
// written like any other.
TEST_F(WindowsCli, PathsPastMaxPathWork) {
  std::string deep;
  while (tree.Root().size() + deep.size() < 300) deep += std::string(40, 'd') + "/";
  tree.Add({{"a/" + deep + "x.txt", "1\n"},
            {"b/" + deep + "x.txt", "2\n"},
            {"a/" + deep + "y.txt", "3\n"},
            {"c/" + deep, ""}});
  ASSERT_GT(tree.Path("a/" + deep + "x.txt").size(), 300u);
  const std::string output = tree.Path("c/" + deep + "out.txt");
  const auto folder = Cli({"--output", output, tree.Path("a/" + deep), tree.Path("b/" + deep)});
  EXPECT_EQ(folder.exitStatus, 1) << folder.err;
  EXPECT_NE(folder.out.find("Compare  2 pair files.\n"), std::string::npos) << folder.out;
  EXPECT_NE(folder.out.find("File2 Open Err.<" + tree.Path("a/" + deep + "y.txt")), std::string::npos) << folder.out;
  EXPECT_NE(folder.out.find("Different <" + tree.Path("a/" + deep + "x.txt")), std::string::npos) << folder.out;
  EXPECT_NE(testsupport::ReadFile(output).find("-1\n+2\n"), std::string::npos);
}

// A sparse pair of 5 GiB, the same but for one byte past 4 GiB: a 32-bit
// size or offset would compare the wrong bytes or never end.
TEST_F(WindowsCli, APairOfFiveGiBComparesPastFourGiB) {
  constexpr long long kSize = 5LL << 30;
  constexpr long long kAt = (4LL << 30) + 12345;
  for (const char* side : {"a/big.bin", "b/big.bin"}) {
    tree.Add(side, "");
    const HANDLE file = CreateFileW(platform::windows::Widen(tree.Path(side)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD ignored = 0;
    if (!DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr)) {
      CloseHandle(file);
      GTEST_SKIP() << "the file system cannot hold sparse files";
    }
    LARGE_INTEGER end{};
    end.QuadPart = kSize;
    bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    const char byte = side[0];
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(kAt);
    at.OffsetHigh = static_cast<DWORD>(kAt >> 32);
    DWORD written = 0;
    ok = ok && WriteFile(file, &byte, 1, &written, &at) && written == 1;
    CloseHandle(file);
    ASSERT_TRUE(ok);
  }
  const auto result = Cli({"--binary", "--output", "out.txt", "a/big.bin", "b/big.bin"});
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  EXPECT_EQ(result.out, NativeSeparators("Compare  1 pair files.\nDifferent <a/big.bin> and <b/big.bin>") + " /b\n");
  const std::string record = testsupport::ReadFile(tree.Path("out.txt"));
  EXPECT_NE(record.find("sizes: " + std::to_string(kSize) + " " + std::to_string(kSize) + "\n"), std::string::npos)
      << record;
  EXPECT_NE(record.find("first difference at offset: " + std::to_string(kAt) + "\n"), std::string::npos) << record;
  EXPECT_NE(record.find("differing bytes in the common length " + std::to_string(kSize) + ": 1\n"), std::string::npos)
      << record;
}

}  // namespace
}  // namespace veltrane
