/*
 * Feeds byte strings to InputFile and checks how ReadField and ReadLine cut them up. Both consume
 * from one shared read position, so calls can be mixed and each carries on where the last one
 * stopped. The row tests drain an input completely through AllFields and compare the list of
 * fields; the remaining tests cover whole lines and opening real files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "settings/InputFile.h"

namespace veltrane::settings {
namespace {

using Strings = std::vector<std::string>;
using namespace std::string_literals;

// Every field ReadField hands out until it reports that nothing is left.
Strings AllFields(const std::string& bytes) {
  InputFile file(bytes);
  Strings fields;
  std::string field;
  while (ReadField(file, field)) {
    fields.push_back(field);
    // Even an input of nothing but commas gives no more fields than bytes, so exceeding size + 1
    // means the position is stuck. Breaking out turns an endless loop into a failed AtEnd check.
    if (fields.size() > bytes.size() + 1) break;  // a reader that stops moving
  }
  EXPECT_TRUE(file.AtEnd());
  // The call that reports the end must also clear the field, so the last value can't be mistaken
  // for another one.
  EXPECT_EQ(field, "");
  return fields;
}

struct FieldRow {
  const char* name;
  std::string bytes;
  Strings fields;
};
void PrintTo(const FieldRow& row, std::ostream* out) { *out << row.name; }

class ReadFieldRows : public ::testing::TestWithParam<FieldRow> {};

TEST_P(ReadFieldRows, SplitsFields) { EXPECT_EQ(AllFields(GetParam().bytes), GetParam().fields); }

// A comma or line end closes a field and doesn't open another: "a," is one field and ",," is two.
// CR LF counts as one end, so "\r\r\n" gives two empty fields, not three. After a closing quote
// the rest is skipped up to the next comma or line end, which is why "junk" disappears and "more"
// is a field. The s suffix keeps the NUL bytes, at which a plain literal would be cut off.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadFieldRows,
    ::testing::Values(
        FieldRow{"Nothing", "", {}}, FieldRow{"CommasAndCrLf", "a,b\r\nc", {"a", "b", "c"}},
        FieldRow{"LoneCrAndLoneLf", "a\rb\nc\r\n", {"a", "b", "c"}}, FieldRow{"CrThenCrLf", "\r\r\n", {"", ""}},
        FieldRow{"LfThenCr", "\n\r", {"", ""}}, FieldRow{"LeadingBlanksSkipped", "   a,  b", {"a", "b"}},
        FieldRow{"TrailingBlanksDropped", "a   ,b  \r\n", {"a", "b"}}, FieldRow{"InnerBlanksKept", "a b c", {"a b c"}},
        FieldRow{"OnlyBlanks", "   ", {""}}, FieldRow{"EmptyBetweenCommas", "a,,b", {"a", "", "b"}},
        FieldRow{"TrailingCommaEndsField", "a,", {"a"}}, FieldRow{"TwoCommas", ",,", {"", ""}},
        FieldRow{"EmptyLines", "\r\n\r\n", {"", ""}}, FieldRow{"TabsAreCharacters", "\ta\t,b", {"\ta\t", "b"}},
        FieldRow{"NulIsCharacter", "a\0b,\0"s, {"a\0b"s, "\0"s}}, FieldRow{"Quoted", "\"a, b\",c", {"a, b", "c"}},
        FieldRow{"QuotedKeepsBlanks", "\"  a  \"", {"  a  "}}, FieldRow{"BlankBeforeQuote", "  \"q\",r", {"q", "r"}},
        FieldRow{"QuotedSpansLines", "\"a\r\nb\"\r\nc", {"a\r\nb", "c"}},
        FieldRow{"AfterClosingQuotePassedOver", "\"a\"junk, more\r\nc", {"a", "more", "c"}},
        FieldRow{"AfterClosingQuoteToLineEnd", "\"a\" junk\r\nc", {"a", "c"}}, FieldRow{"EmptyQuoted", "\"\"", {""}},
        FieldRow{"QuoteNeverCloses", "\"open, x\r\ny", {"open, x\r\ny"}}, FieldRow{"LoneQuote", "\"", {""}},
        FieldRow{"QuoteInsideUnquoted", "a\"b\",c", {"a\"b\"", "c"}},
        FieldRow{"NonUtf8Bytes", "\xFF\xFE,\xC3", {"\xFF\xFE", "\xC3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadLine, EndsAtAnyLineEnd) {
  // Mixes all three line ends and leaves the last line without one; it must still be returned.
  InputFile file("one\r\ntwo\rthree\nfour"s);
  std::string line;
  Strings lines;
  while (file.ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (Strings{"one", "two", "three", "four"}));
  EXPECT_TRUE(file.AtEnd());
  EXPECT_FALSE(file.ReadLine(line));
}

TEST(ReadLine, KeepsCommasQuotesAndBlanks) {
  InputFile file(" a, \"b\" \r\nnext"s);
  std::string line;
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, " a, \"b\" ");
  // ReadLine has consumed the CR LF as well, so the field starts at "next" and not with an empty
  // rest of the first line.
  ASSERT_TRUE(ReadField(file, line));
  EXPECT_EQ(line, "next");
}

TEST(ReadLine, EmptyLines) {
  InputFile file("\r\n\n"s);
  // Starting from a non-empty string shows that an empty line clears the old value.
  std::string line = "x";
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(file.ReadLine(line));
}

TEST(InputFile, OpenReadsFileAndRefusesFolder) {
  support::TempTree temp;
  support::WriteBytes(temp.Path("f.txt"), "a,b");
  InputFile file;
  ASSERT_TRUE(file.Open(temp.Path("f.txt")).ok());
  std::string field;
  ASSERT_TRUE(ReadField(file, field));
  EXPECT_EQ(field, "a");
  // The first file still has ",b" unread. A failed Open must drop that rest, so that later reads
  // can't return data from the earlier file.
  EXPECT_FALSE(file.Open(temp.Root()).ok());
  EXPECT_TRUE(file.AtEnd());
  EXPECT_FALSE(file.Open(temp.Path("missing")).ok());
}

}  // namespace
}  // namespace veltrane::settings
