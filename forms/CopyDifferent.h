#pragma once
// The copy dialog's decisions: its destination at opening, the refusal of a
// destination inside the first place, and Copy with the message that tells
// what could not be copied.
#include <string>

#include "compare/CopyDifference.h"
#include "forms/Module1.h"

namespace veltrane::forms {

inline constexpr const char* kCopyTitle = " Copy Different File/Veltrane";

// The dialog as it opens, from "Compare File 1" as the main window shows it.
struct CopyOpening {
  std::string baseFolder;   // the folder of what the box names, with a trailing separator, or ""
  std::string destination;  // Text1(0): baseFolder + "Modify"
};

CopyOpening CopyOpeningFor(const std::string& compareFile1);

// The dialog's controls as Copy reads them.
struct CopyControls {
  std::string destination;    // Text1(0) "Destination Folder"
  bool openErrFiles = false;  // Check1 "Open Err. Files"
  bool withFrx = false;       // Check2 " with  *.frx"
  bool keepFolders = false;   // Check3 "Keep folders": every copy below its folder in "Compare File 1"
};

// Why Copy copies nothing into destination, or "" when it may go ahead: the
// destination lies in the first place of the run that wrote the report, or,
// before any run, in the one "Compare File 1" names now (compareFile1).
std::string CopyRefusal(const Module1& module, const std::string& destination, const std::string& compareFile1);

// The main window's report box as Copy reads it.
struct ReportBoxText {
  std::string text;  // as shown: bytes, CR LF line ends
  // What a text put into the box reads back as, when text is the box's
  // document read back rather than the bytes it was given; nullptr then.
  compare::ReadBack readBack = nullptr;
};

// What one Copy tells the user.
struct CopyResult {
  std::string status;   // the dialog's status line: what it copied, kept and passed over
  std::string message;  // what could not be copied, in full, for a box titled kCopyTitle; "" none
};

// Copy: leaves the box's text as the report copy "Temp.txt" for the user,
// then copies the first files the box names (compare::CopySources against
// the run's own record) into the destination, their folders taken below
// the first place of the run (or, before any run, compareFile1).
CopyResult CopyDifferent(const Module1& module, const CopyControls& controls, const ReportBoxText& box,
                         const std::string& compareFile1 = {});

}  // namespace veltrane::forms
