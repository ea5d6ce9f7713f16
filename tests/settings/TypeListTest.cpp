/*
 * Checks how the list of file types goes from text to slots and back. TakeOverTypeList parses the
 * text into the slots, where an empty slot ends the list, and JoinTypeList turns the slots into
 * text again. KillType and PutType first take the given text over, replacing what the list held,
 * and then remove or append one entry, so even a refused edit leaves the parsed list behind. Most
 * cases are table rows run through one shared check per function or pair of functions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "settings/TypeList.h"

namespace veltrane::settings {
namespace {

using support::Entries;
using support::RecordingMessageBox;
using Strings = std::vector<std::string>;

// "e1 e2 ... eN" with entries joined by ", ".
std::string NumberedList(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? ", e" : "e") + std::to_string(i + 1);
  return text;
}

// The entries that parsing NumberedList(count) should give; the two must number alike, from e1 on.
Strings NumberedEntries(int count) {
  Strings out;
  for (int i = 0; i < count; ++i) out.push_back("e" + std::to_string(i + 1));
  return out;
}

TEST(JoinTypeList, JoinsWithCommaAndBlank) {
  TextExtensions list;
  EXPECT_EQ(JoinTypeList(list), "");
  list.Assign({"txt", "csv"});
  EXPECT_EQ(JoinTypeList(list), "txt, csv");
  list.Assign({"txt"});
  EXPECT_EQ(JoinTypeList(list), "txt");
}

TEST(JoinTypeList, StopsAtTerminatorAndAfterSlot32) {
  TextExtensions list;
  list.Assign({"a", "b"});
  // A join that looked at all slots instead of stopping at the first empty one would show this
  // entry.
  list[3] = "stale";  // behind the terminator in slot 2
  EXPECT_EQ(JoinTypeList(list), "a, b");
  std::string expected = "x";
  for (int i = 1; i < 33; ++i) expected += ", x";
  // With all slots filled no empty one ends the list, so the limit alone must stop the join after
  // slots 0 to 32, which makes 33 entries.
  for (int i = 0; i < TextExtensions::kSlots; ++i) list[i] = "x";
  EXPECT_EQ(JoinTypeList(list), expected);
}

struct TakeOverRow {
  const char* name;
  std::string listText;
  Strings entries;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type; failures then show the row's name instead of its raw bytes.
void PrintTo(const TakeOverRow& row, std::ostream* out) { *out << row.name; }

class TakeOver : public ::testing::TestWithParam<TakeOverRow> {};

TEST_P(TakeOver, ParsesListText) {
  TextExtensions list;
  // Old entries fill slots 0 to 3 so that a missing terminator shows: the row Empty would
  // otherwise still read old1 to old4.
  list.Assign({"old1", "old2", "old3", "old4"});
  TakeOverTypeList(GetParam().listText, list);
  EXPECT_EQ(Entries(list), GetParam().entries);
  EXPECT_EQ(list[list.Count()], "");
}

// Blanks, commas and line ends part entries, but a comma with nothing before it in its token ends
// the list. "txt,, csv" gives txt and stops at the second comma; "a ,b" splits at the blank into
// "a" and ",b", and the leading comma of the second ends the list. A comma after an entry, as in
// "log,", costs nothing. Entries past the 33rd are dropped without a report.
INSTANTIATE_TEST_SUITE_P(
    Rows, TakeOver,
    ::testing::Values(
        TakeOverRow{"DialogText", " txt, csv", {"txt", "csv"}}, TakeOverRow{"Empty", "", {}},
        TakeOverRow{"AllBlank", "     ", {}}, TakeOverRow{"CommaWithoutBlankPartsEntries", "txt,csv", {"txt", "csv"}},
        TakeOverRow{"CommasAndBlanksMixed", "txt,csv, log,", {"txt", "csv", "log"}},
        TakeOverRow{"EmptyEntryBetweenCommasEndsList", "txt,, csv", {"txt"}},
        TakeOverRow{"CommaFirstInTokenEndsList", "a ,b", {"a"}},
        TakeOverRow{"LineEndsPartEntries", "a\r\nb\rc\nd, e", {"a", "b", "c", "d", "e"}},
        TakeOverRow{"FortyByCommasGiveFirst33",
                    [] {
                      std::string t = "e1";
                      for (int i = 2; i <= 40; ++i) t += ",e" + std::to_string(i);
                      return t;
                    }(),
                    NumberedEntries(33)},
        TakeOverRow{"LoneCommaEndsList", "txt , csv", {"txt"}}, TakeOverRow{"LoneCommaFirst", ", txt", {}},
        TakeOverRow{"ManyBlanksBetween", "a,     b,   c", {"a", "b", "c"}},
        TakeOverRow{"TabIsPartOfToken", "a\tb, c", {"a\tb", "c"}}, TakeOverRow{"CaseKept", "TXT, txt", {"TXT", "txt"}},
        TakeOverRow{"FortyTokensGiveFirst33", NumberedList(40), NumberedEntries(33)},
        TakeOverRow{"Exactly33", NumberedList(33), NumberedEntries(33)},
        TakeOverRow{"Utf8Kept", "t\xC3\xA9xt, \xFF\xFE", {"t\xC3\xA9xt", "\xFF\xFE"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The rest of a long token is not lost: 300 letters without a separator give one entry of 256 and
// a second of 44.
TEST(TakeOver, TokenLongerThanScanIsSplitAtPosition256) {
  TextExtensions list;
  TakeOverTypeList(std::string(300, 'a'), list);
  EXPECT_EQ(Entries(list), (Strings{std::string(256, 'a'), std::string(44, 'a')}));
}

// One edit and its outcome. For KillType, result is the position of the removed entry counted from
// 1, or 0 when it is not found. For PutType it is the new count after an append and 0 when the
// type is already there; the other refusals give the count plus one, so there only message tells a
// refusal from an append.
struct EditRow {
  const char* name;
  std::string extension;
  std::string listText;
  int result;
  Strings entries;
  std::string message;  // "" when no box is shown
};
void PrintTo(const EditRow& row, std::ostream* out) { *out << row.name; }

using EditFunction = int (*)(std::string_view extension, std::string_view listText, TextExtensions& extensions,
                             platform::MessageBox& messages);

// Runs edit as the row says on an empty list and checks its result, the
// entries it leaves and the one box (titled title) it shows, or none.
void ExpectEditRow(const EditRow& row, EditFunction edit, const std::string& title) {
  TextExtensions list;
  RecordingMessageBox box;
  EXPECT_EQ(edit(row.extension, row.listText, list, box), row.result);
  EXPECT_EQ(Entries(list), row.entries);
  if (row.message.empty()) {
    EXPECT_TRUE(box.shown.empty());
  } else {
    // Must be an ASSERT, since shown[0] is read next; it leaves only this helper, which therefore
    // has to return void.
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, row.message);
    EXPECT_EQ(box.shown[0].title, title);
  }
}

class KillTypeRows : public ::testing::TestWithParam<EditRow> {};

TEST_P(KillTypeRows, RemovesOrRefuses) { ExpectEditRow(GetParam(), KillType, " KillType/Veltrane"); }

// Removal closes the gap and takes the first match only: a from "a, b, a" returns 1 and leaves b,
// a. The comparison minds case, but blanks around the extension are trimmed. In BehindLoneComma
// the parse already stopped after txt, so csv cannot be found.
INSTANTIATE_TEST_SUITE_P(
    Rows, KillTypeRows,
    ::testing::Values(EditRow{"Middle", "csv", "txt, csv, c", 2, {"txt", "c"}, ""},
                      EditRow{"ExtensionTrimmed", " csv ", "txt, csv, c", 2, {"txt", "c"}, ""},
                      EditRow{"First", "txt", "txt, csv, c", 1, {"csv", "c"}, ""},
                      EditRow{"Last", "c", "txt, csv, c", 3, {"txt", "csv"}, ""},
                      EditRow{"Only", "txt", "txt", 1, {}, ""},
                      EditRow{"CaseDiffers", "TXT", "txt, csv", 0, {"txt", "csv"}, "Error: No File Type"},
                      EditRow{"EmptyExtension", "", "txt, csv", 0, {"txt", "csv"}, "Error: No File Type"},
                      EditRow{"EmptyList", "txt", "", 0, {}, "Error: No File Type"},
                      EditRow{"BehindLoneComma", "csv", "txt , csv", 0, {"txt"}, "Error: No File Type"},
                      EditRow{"FirstOfTwins", "a", "a, b, a", 1, {"b", "a"}, ""},
                      EditRow{"LastOfFull33", "e33", NumberedList(33), 33, NumberedEntries(32), ""},
                      EditRow{"FirstOfFull33", "e1", NumberedList(33), 1,
                              [] {
                                Strings s = NumberedEntries(33);
                                s.erase(s.begin());
                                return s;
                              }(),
                              ""}),
    [](const auto& info) { return std::string(info.param.name); });

class PutTypeRows : public ::testing::TestWithParam<EditRow> {};

TEST_P(PutTypeRows, AppendsOrRefuses) { ExpectEditRow(GetParam(), PutType, " PutType/Veltrane"); }

// Takes its list by value, so the caller's entries stay as they are.
Strings With(Strings s, const std::string& extra) {
  s.push_back(extra);
  return s;
}

// An append is allowed up to 31 entries, though parsing takes 33: with 30 the new one makes 31,
// with 31 it is refused and the result is 32. The search for a present type comes before that
// limit, so e5 in a full list reports that it exists. An empty or blank extension appends nothing,
// yet it returns the count plus one and meets the same limit.
INSTANTIATE_TEST_SUITE_P(
    Rows, PutTypeRows,
    ::testing::Values(
        EditRow{"Appends", "dat", "txt, csv", 3, {"txt", "csv", "dat"}, ""},
        EditRow{"ExtensionTrimmed", "  dat ", "txt, csv", 3, {"txt", "csv", "dat"}, ""},
        EditRow{"IntoEmptyList", "dat", "", 1, {"dat"}, ""},
        EditRow{"Present", "csv", "txt, csv", 0, {"txt", "csv"}, "Error: File Type exist"},
        EditRow{"CaseDiffersIsNew", "CSV", "txt, csv", 3, {"txt", "csv", "CSV"}, ""},
        EditRow{"BlankInside", "a b", "txt", 2, {"txt", "a b"}, ""},
        EditRow{"CommaInside",
                "log,ini",
                "txt, csv",
                3,
                {"txt", "csv"},
                "Error: File Type cannot hold a comma (,) or a line break"},
        EditRow{"LineBreakInside",
                "log\nini",
                "txt,csv",
                3,
                {"txt", "csv"},
                "Error: File Type cannot hold a comma (,) or a line break"},
        EditRow{"TheThirtyFirst", "dat", NumberedList(30), 31, With(NumberedEntries(30), "dat"), ""},
        EditRow{"TooManyAt31", "dat", NumberedList(31), 32, NumberedEntries(31), "Error: Too many File Type"},
        EditRow{"TooManyAt33", "dat", NumberedList(33), 34, NumberedEntries(33), "Error: Too many File Type"},
        EditRow{"PresentInFullList", "e5", NumberedList(33), 0, NumberedEntries(33), "Error: File Type exist"},
        EditRow{"EmptyOnlyTakesOver", "", "txt, csv", 3, {"txt", "csv"}, ""},
        EditRow{"BlankOnlyTakesOver", "   ", "txt, csv", 3, {"txt", "csv"}, ""},
        EditRow{"EmptyWith31", "", NumberedList(31), 32, NumberedEntries(31), "Error: Too many File Type"},
        EditRow{"EmptyWith33", "", NumberedList(33), 34, NumberedEntries(33), "Error: Too many File Type"}),
    [](const auto& info) { return std::string(info.param.name); });

// PutType stores "a b" as one entry, but the joined text "txt, a b" no longer shows that, so
// parsing it again gives three entries.
TEST(PutType, EntryWithBlankSplitsAtNextTakeOver) {
  TextExtensions list;
  RecordingMessageBox box;
  PutType("a b", "txt", list, box);
  EXPECT_EQ(JoinTypeList(list), "txt, a b");
  PutType("", JoinTypeList(list), list, box);
  EXPECT_EQ(Entries(list), (Strings{"txt", "a", "b"}));
}

TEST(PutType, RefusalStillTakesListOver) {
  TextExtensions list;
  list.Assign({"x", "y", "z"});
  RecordingMessageBox box;
  EXPECT_EQ(PutType("txt", "txt", list, box), 0);
  EXPECT_EQ(Entries(list), Strings{"txt"});
  // The parse wrote txt to slot 0 and the terminator to slot 1, and left slot 2 alone.
  EXPECT_EQ(list[2], "z");  // stale, behind the terminator: nobody reads it
}

}  // namespace
}  // namespace veltrane::settings
