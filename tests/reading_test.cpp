// The input primitives: what a number or a word read takes, and what it leaves for the next.
#include <climits>
#include <new>

#include "compare.h"
#include "expected.h"
#include "screen_fixture.h"

namespace {

// One input with what readNumber must return and store, and the word that shows where it stopped.
struct NumberCase {
  std::string input;
  int value;
  bool is_number;
  std::string next_word;  // what the following word read gets
};

void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.input);
}

class ReadNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumberTest, ReadsValueAndLeavesTheRest) {
  const NumberCase& c = GetParam();
  // No case expects -99, so a read that leaves the variable untouched fails the comparison. Even a
  // read that finds no number must store 0.
  int value = -99;
  bool is_number = false;
  std::string next;
  std::string out = RunScreen(c.input, [&] {
    is_number = readNumber(value);
    // The word read proves how much the number read took: "12abc x" leaves "abc", while "abc12 x"
    // loses its whole first word and leaves "x".
    readWord(next);
  });
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(is_number, c.is_number);
  EXPECT_EQ(next, c.next_word);
  // Reading by itself writes nothing, not even an echo.
  EXPECT_EQ(out, "");
}

// A number out of range still counts as a number and is clamped: 2147483648, one above INT_MAX,
// gives INT_MAX and true. Digits end at the first other byte, so "5-3" gives 5 and leaves "-3". A
// sign with no digit right after it is no number, and white space ends that failed word: "- 5"
// gives 0 and false, and the 5 is left for the next read.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ReadNumberTest,
    ::testing::Values(NumberCase{"42 x", 42, true, "x"},
                      NumberCase{" \t\r\n\v\f 7\nx", 7, true, "x"},
                      NumberCase{"+5 x", 5, true, "x"}, NumberCase{"-0 x", 0, true, "x"},
                      NumberCase{"-17 x", -17, true, "x"},
                      NumberCase{"0000000000000000000000042 x", 42, true, "x"},
                      NumberCase{"2147483647 x", INT_MAX, true, "x"},
                      NumberCase{"2147483648 x", INT_MAX, true, "x"},
                      NumberCase{"99999999999999999999 x", INT_MAX, true, "x"},
                      NumberCase{"-2147483648 x", INT_MIN, true, "x"},
                      NumberCase{"-2147483649 x", INT_MIN, true, "x"},
                      NumberCase{"-99999999999999999999 x", INT_MIN, true, "x"},
                      NumberCase{"12abc x", 12, true, "abc"}, NumberCase{"5-3 x", 5, true, "-3"},
                      NumberCase{"abc x", 0, false, "x"}, NumberCase{"abc12 x", 0, false, "x"},
                      NumberCase{"--5 x", 0, false, "x"}, NumberCase{"+-5 x", 0, false, "x"},
                      NumberCase{"- 5", 0, false, "5"}, NumberCase{"-\n5", 0, false, "5"},
                      NumberCase{"\xd5\xc5 x", 0, false, "x"}, NumberCase{"1\r\nx", 1, true, "x"}));

struct WordCase {
  std::string input;
  std::string first;
  std::string second;
};

void PrintTo(const WordCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.input);
}

class ReadWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(ReadWordTest, ReadsUpToWhiteSpace) {
  const WordCase& c = GetParam();
  std::string first, second;
  // The second read starts at the white space that ended the first word, so it also checks that
  // leading white space is skipped.
  RunScreen(c.input, [&] {
    readWord(first);
    readWord(second);
  });
  EXPECT_EQ(first, c.first);
  EXPECT_EQ(second, c.second);
}

// A NUL byte is part of a word. That case passes lengths to std::string because a plain literal
// would end at the NUL: 5 bytes go in, the first word takes 3 of them, and "x" is left. Bytes of
// 0x80 and above come through unchanged, and a sign has no special meaning here.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ReadWordTest,
    ::testing::Values(WordCase{"hello world", "hello", "world"},
                      WordCase{"  \n\tone\ttwo\n", "one", "two"}, WordCase{"a\vb", "a", "b"},
                      WordCase{"a\fb", "a", "b"}, WordCase{"a\r\nb\r\n", "a", "b"},
                      WordCase{std::string("n\0l x", 5), std::string("n\0l", 3), "x"},
                      WordCase{"\xd5\xc5\xc8\xfd \xff\xfe\x80", "\xd5\xc5\xc8\xfd", "\xff\xfe\x80"},
                      WordCase{"-5 +x", "-5", "+x"}));

TEST(ReadWordTest, KeepsAVeryLongWordWhole) {
  // 1 << 20 is 1048576 bytes. The text after it makes the word end at a space, not at the end of
  // the input.
  const std::string word(1 << 20, 'w');
  std::string got;
  RunScreen(word + " next", [&] { readWord(got); });
  EXPECT_EQ(got, word);
}

// End of input at a read ends the run with the farewell, wherever the read is.
void ReadNumberThenMark() {
  int value;
  readNumber(value);
  // Runs only if the read returns; its text would then join the farewell and fail the comparison
  // in the test below.
  print("not reached");
}
void ReadWordThenMark() {
  std::string word;
  readWord(word);
  print("not reached");
}

TEST(EndOfInputTest, EndsTheRunWithTheFarewell) {
  // White space alone counts as no input: the read skips it, meets the end and must end the run
  // just as on empty input.
  for (const std::string input : {"", " ", " \n\t\r\n"}) {
    EXPECT_TEXT(RunSession(input, ReadNumberThenMark), expect::Farewell()) << input;
    EXPECT_TEXT(RunSession(input, ReadWordThenMark), expect::Farewell()) << input;
  }
}

// Memory running out while a screen's text is still in the output buffer: all of that text
// reaches the output, and only then is the error line written.
void WriteThenRunOutOfMemory() {
  // Nothing here flushes, and the last piece has no line end, so the text depends on the error
  // path to be written out.
  print(crumb::List, blank);
  write("请输入姓名:");
  throw std::bad_alloc();
}

TEST(OutputTest, TextWrittenBeforeAnErrorReachesTheOutputFirst) {
  memory_platform::Start("");
  OpenStandardConsole();
  EXPECT_EQ(RunToFarewell("screen_tests", WriteThenRunOutOfMemory), 1);
  EXPECT_TEXT(memory_platform::buffers.output, "[当前:通讯录>查看联系人]\n\n请输入姓名:");
  EXPECT_EQ(memory_platform::buffers.errors, "screen_tests: 运行因错误中止：std::bad_alloc\n");
  // The mark was taken at the first error byte, so its being equal to the full output size shows
  // that no output came after the error.
  EXPECT_EQ(memory_platform::buffers.output_before_errors, memory_platform::buffers.output.size());
}

// A read that fails ends the run with the reason, headed by what failed: the input, or the
// output where the read had to write first.
TEST(EndOfInputTest, FailedReadNamesWhatFailed) {
  for (const bool writing : {false, true}) {
    memory_platform::Start("");
    // Set after Start, which would clear it, and before the console is opened. Each turn of the
    // loop starts afresh, so the errors of the first run do not reach the second.
    memory_platform::buffers.read_failure = "reason";
    memory_platform::buffers.read_writes = writing;
    OpenStandardConsole();
    // A failed read gives status 1, unlike the end of the input, which RunSession expects to give
    // 0.
    EXPECT_EQ(RunToFarewell("screen_tests",
                            [] {
                              int number;
                              readNumber(number);
                            }),
              1);
    EXPECT_EQ(memory_platform::buffers.errors, writing ? "screen_tests: 输出无法写入：reason\n"
                                                       : "screen_tests: 输入无法读取：reason\n");
  }
}

// The reason reported is the failure that ended the run, also when putting the console back
// fails after it.
TEST(EndOfInputTest, FailureWhilePuttingTheConsoleBackKeepsTheFirstReason) {
  memory_platform::Start("");
  memory_platform::buffers.read_failure = "first";
  memory_platform::buffers.close_failure = "second";
  OpenStandardConsole();
  EXPECT_EQ(RunToFarewell("screen_tests",
                          [] {
                            int number;
                            readNumber(number);
                          }),
            1);
  EXPECT_EQ(memory_platform::buffers.errors, "screen_tests: 输入无法读取：first\n");
}

TEST(OutputTest, WritesPiecesInOrder) {
  // print ends its line and write does not; `blank` adds one more line end. Padding goes on the
  // left up to the width, so 42 in 6 gets four spaces, and a number wider than its field, such as
  // 1234567 in 3, is written whole.
  std::string out = RunScreen("", [] {
    write("点券:", 5, std::string("\xff"));
    newLine();
    print("x", -12, blank);
    print("[", Padded{42, 6}, "|", Padded{-7, 3}, "|", Padded{1234567, 3}, "]");
  });
  EXPECT_EQ(out, "点券:5\xff\nx-12\n\n[    42| -7|1234567]\n");
}

}  // namespace
