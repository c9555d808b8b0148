/*
 * Checks the steps that script text goes through on its way in: reading the file, checking the
 * bytes of a line and parsing its numbers. Each function reports refusal in its own way:
 * ParseDecimal and ParseWholeNumber return false, CheckLineBytes returns a reason that is empty
 * for a good line, and ReadScriptFile returns false and fills err. The tests share no state.
 */
#include "app/runner/ScriptInput.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace yw {
namespace {

namespace fs = std::filesystem;

// Too small and too large are treated differently: 1e-400 is accepted as 0, while 1e400 is refused
// with the range flag set. Text that is no decimal at all is refused with the flag left false.
TEST(ScriptInput, NumbersAreStrictDecimals) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    bool outOfRange;
  } cases[] = {
      {"0", true, 0, false},          {"16", true, 16, false},
      {"-2.5", true, -2.5, false},    {"+3", true, 3, false},
      {".5", true, 0.5, false},       {"5.", true, 5, false},
      {"1e3", true, 1000, false},     {"2E-2", true, 0.02, false},
      {"1e-400", true, 0, false},     {"0x10", false, 0, false},
      {"0X1p4", false, 0, false},     {"inf", false, 0, false},
      {"-infinity", false, 0, false}, {"nan", false, 0, false},
      {" 1", false, 0, false},        {"1 ", false, 0, false},
      {"", false, 0, false},          {"-", false, 0, false},
      {".", false, 0, false},         {"1e", false, 0, false},
      {"1e+", false, 0, false},       {"1.2.3", false, 0, false},
      {"--1", false, 0, false},       {"1e400", false, 0, true},
      {"-1e400", false, 0, true},     {"1e99999999999999999999", false, 0, true},
  };
  for (const auto& c : cases) {
    double v = -7;
    bool range = false;
    EXPECT_EQ(ParseDecimal(c.text, v, &range), c.ok) << c.text;
    EXPECT_EQ(range, c.outOfRange) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  // A NUL ends nothing: the number is the whole text or not a number.
  double v;
  // The literal is split because "\05" would be read as one octal escape. The length of 3 keeps
  // the NUL inside the view.
  EXPECT_FALSE(ParseDecimal(std::string_view("1\0"
                                             "5",
                                             3),
                            v));

  long long n = 0;
  // The second argument is the largest value accepted, so 1001 is refused below. Signs, points and
  // exponents are refused even where the value would be whole, as in 1.0 or 1e2.
  EXPECT_TRUE(ParseWholeNumber("120", 1000, n));
  EXPECT_EQ(n, 120);
  for (const char* bad : {"", "-1", "+1", "1.0", "1e2", "0x10", "1001", "99999999999999999999"})
    EXPECT_FALSE(ParseWholeNumber(bad, 1000, n)) << bad;
}

TEST(ScriptInput, LinesWithANulOrBytesThatAreNotUtf8AreRefusedSayingWhere) {
  EXPECT_EQ(CheckLineBytes("set Player Text.text \"héllo ✓\""), "");
  // Columns count from 1: "wait 1" fills six bytes, so the NUL is at 7.
  EXPECT_EQ(CheckLineBytes(std::string_view("wait 1\0zz", 9)), "a NUL byte at column 7");
  // The message quotes the line from the bad byte onwards, with that byte escaped.
  EXPECT_EQ(CheckLineBytes("set A T.f \"\xff\""),
            "bytes that are not UTF-8 at column 12 (\"\\xFF\"\")");
  // Overlong forms and surrogates are not UTF-8 either.
  EXPECT_NE(CheckLineBytes("\xc0\xaf"), "");
  EXPECT_NE(CheckLineBytes("\xed\xa0\x80"), "");
  // This would encode U+110000, one past the last Unicode code point.
  EXPECT_NE(CheckLineBytes("\xf4\x90\x80\x80"), "");
}

TEST(ScriptInput, OnlyARegularFileOfBoundedSizeIsRead) {
  const fs::path dir = fs::temp_directory_path() / ("yw_script_input_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string text, err;
  std::ofstream(dir / "ok.txt") << "wait 1\n";
  EXPECT_TRUE(ReadScriptFile((dir / "ok.txt").string(), text, err)) << err;
  EXPECT_EQ(text, "wait 1\n");

  EXPECT_FALSE(ReadScriptFile(dir.string(), text, err));
  EXPECT_EQ(err, "is not a regular file");
  EXPECT_FALSE(ReadScriptFile("/dev/zero", text, err));  // would read for ever
  EXPECT_EQ(err, "is not a regular file");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(ReadScriptFile((dir / "fifo").string(), text, err));  // would wait for a writer
  EXPECT_FALSE(ReadScriptFile((dir / "absent.txt").string(), text, err));
  EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;

  {
    // The inner scope closes the stream, so all the bytes are on disk before the read. The size is
    // one byte over the limit.
    std::ofstream big(dir / "big.txt");
    big << std::string(kMaxScriptBytes + 1, '#');
  }
  EXPECT_FALSE(ReadScriptFile((dir / "big.txt").string(), text, err));
  EXPECT_EQ(err, "is larger than 4 MiB");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace yw
