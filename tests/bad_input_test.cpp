// Hostile and odd input through the built programs: each case with its exact outcome.
#include "compare.h"
#include "expected.h"
#include "session.h"

namespace {

using namespace expect;

// Every run starts at the login, so each input begins with the word bob and each expected text
// with the login and the first menu.
const std::string kBob = Login("bob") + FullMenu("bob");
// One more drawing of the menu, as after a finished screen or a word the menu does not accept.
const std::string kMenu = FullMenu("bob");
// The last menu and the farewell that choice 0 brings. For "bob --5 0" the text is kBob + kEnd:
// --5 only has the menu drawn again, then 0 ends the run.
const std::string kEnd = kMenu + Farewell();

// Adds one contact called `name` with the given age, then lists the book.
std::string AddAndList(const std::string& name, int age = 1) {
  // Matches the input "1 ann 1 1 1 1 2 2": 1 opens adding, ann is the name, the next four words
  // are the sex, the age and two text fields, 2 leaves the adding screen and the second 2 lists
  // the book. The sex is fixed at 1 and both text fields at "1", so a case that types anything
  // else there must spell out its own text. The result ends with the clear after the list, so the
  // caller has to add the next menu.
  return Added(name) + "\f" + kMenu + Head(kList) + Record(name, 1, age, "1", "1") + kPause + "\f";
}

class BadInputTest : public ::testing::TestWithParam<SessionCase> {};

// The input is the program's whole input, so a case without a final 0 also checks what happens
// when it runs out.
TEST_P(BadInputTest, Transcript) {
  EXPECT_OUTCOME(RunProgram(Program::Full, GetParam().input), Expect(GetParam().expected));
}

// The NUL case passes its length, 23, because a plain literal would be cut at the NUL. Number
// words are read up to the first character that does not fit: 2abc opens the list, then abc has
// the menu drawn again. At the menu a number too large for an int opens nothing, while an age is
// clamped to 2147483647 or to the lowest int, written -2147483647 - 1 since 2147483648 does not
// fit an int. An age with no digits that count, as in the full-width case, becomes 0. Where input
// ends early, the farewell follows directly on the last text shown.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInputTest,
    ::testing::Values(
        SessionCase{"EmptyInput", "", kLoginPrompt + Farewell()},
        SessionCase{"OnlyWhiteSpace", " \t\r\n\v\f \n", kLoginPrompt + Farewell()},
        SessionCase{"NulBytesInsideAWord", std::string("bob 1 a\0b 1 1 1 1 2 2 0", 23),
                    kBob + AddAndList(std::string("a\0b", 3)) + kEnd},
        SessionCase{"InvalidGbkKeptAsTyped", "bob 1 \xff\xfe\x81 1 1 1 1 2 2 0",
                    kBob + AddAndList("\xff\xfe\x81") + kEnd},
        SessionCase{"InvalidUtf8KeptAsTyped", "bob 1 \xc3\x28\xed\xa0\x80\xc0 1 1 1 1 2 2 0",
                    kBob + AddAndList("\xc3\x28\xed\xa0\x80\xc0") + kEnd},
        SessionCase{"CrLfLineEnds", "bob\r\n1\r\nann\r\n1\r\n1\r\n1\r\n1\r\n2\r\n2\r\n0\r\n",
                    kBob + AddAndList("ann") + kEnd},
        SessionCase{"ManyLeadingZeros", "bob 000000000000000000000000002 0000",
                    kBob + kEmptyList + kEnd},
        SessionCase{"PlusSign", "bob +2 +0", kBob + kEmptyList + kEnd},
        SessionCase{"MinusZeroIsZero", "bob -0", kBob + Farewell()},
        SessionCase{"DoubleMinusIsNoNumber", "bob --5 0", kBob + kEnd},
        SessionCase{"LoneMinusIsNoNumber", "bob - 0", kBob + kEnd},
        SessionCase{"JustAboveTheLimits", "bob 2147483648 -2147483649 0", kBob + kMenu + kEnd},
        SessionCase{"FarBeyondTheLimits", "bob 99999999999999999999 -99999999999999999999 0",
                    kBob + kMenu + kEnd},
        SessionCase{"DigitsGluedToLetters", "bob 2abc 0", kBob + kEmptyList + kMenu + kEnd},
        SessionCase{"LettersGluedToDigits", "bob abc2 0", kBob + kEnd},
        SessionCase{"SignedBeyondTheLimitsAtTheMenu", "bob +99999999999999999999 0", kBob + kEnd},
        // 2 more than 2 to the 64th: a reader that let its count wrap around would open the list.
        SessionCase{"TwoPastTwoToTheSixtyFourth",
                    "bob 18446744073709551618 -18446744073709551618 0", kBob + kMenu + kEnd},
        // What an input method in full-width mode types: no number, and not white space.
        SessionCase{"FullWidthDigitsAreNoNumber", "bob １ 1 ann 1 ２５ 1 1 2 2 0",
                    kBob + kMenu + AddAndList("ann", 0) + kEnd},
        SessionCase{"FullWidthSpaceStaysInsideAName", "bob 1 张　三 1 1 1 1 2 2 0",
                    kBob + AddAndList("张　三") + kEnd},
        SessionCase{"UnitAfterAnAgeAnswersTheNextQuestion", "bob 1 ann 1 25岁 1 2 2 0",
                    kBob + Added("ann") + "\f" + kMenu + Head(kList) +
                        Record("ann", 1, 25, "岁", "1") + kPause + "\f" + kEnd},
        SessionCase{"HugeAgeIsClamped", "bob 1 ann 1 99999999999999999999 1 1 2 2 0",
                    kBob + AddAndList("ann", 2147483647) + kEnd},
        SessionCase{"HugeNegativeAgeIsClamped", "bob 1 ann 1 -99999999999999999999 1 1 2 2 0",
                    kBob + AddAndList("ann", -2147483647 - 1) + kEnd},
        SessionCase{"BeyondTheLimitsAtAFollowUp",
                    "bob 4 ann 99999999999999999999 -99999999999999999999 2 0",
                    kBob + Head(kFind) + "输入需要查找的联系人的姓名:\n" + NotFound(kFind, "ann") +
                        kFindPrompt + Invalid(kFind) + kFindPrompt + Invalid(kFind) + kFindPrompt +
                        "\f" + kEnd},
        SessionCase{"BeyondTheLimitsAtTheAccountCenter",
                    "bob 9 99999999999999999999 -99999999999999999999 0",
                    kBob + kCenterScreen + Invalid(kCenter) + kPause + kCenterScreen + kEnd},
        SessionCase{"BeyondTheLimitsAtTheDetails",
                    "bob 9 1 +99999999999999999999 -99999999999999999999 0",
                    kBob + kCenterScreen + Details("bob") + Invalid(kDetails) + kPause +
                        Details("bob") + kEnd},
        SessionCase{"BeyondTheLimitsAtTheMarket",
                    "bob 8 99999999999999999999 2 8 -99999999999999999999 2 0",
                    kBob + MarketEntry() + kMarketPrompt + "\f" + kMenu + MarketEntry() +
                        kMarketPrompt + "\f" + kEnd},
        SessionCase{"SignedAnswersAtPrompts", "bob 1 ann +1 -5 1 1 +2 2 0",
                    kBob + AddAndList("ann", -5) + kEnd},
        SessionCase{"MinusZeroAtAPromptIsInvalid", "bob 4 ann -0 2 0",
                    kBob + Head(kFind) + "输入需要查找的联系人的姓名:\n" + NotFound(kFind, "ann") +
                        kFindPrompt + Invalid(kFind) + kFindPrompt + "\f" + kEnd},
        SessionCase{"EndInsideAWord", "bob 1", kBob + Head(kAdd) + "请输入姓名:\n" + Farewell()},
        SessionCase{
            "EndInsideANumber", "bob 1 ann 2",
            kBob + Head(kAdd) + "请输入姓名:\n" + kSexQuestion + "请输入年龄:\n" + Farewell()},
        SessionCase{"EndInTheSexLoop", "bob 1 ann 1 1 1 1 2 5 ann amy 7",
                    kBob + Added("ann") + "\f" + kMenu + Head(kModify) +
                        "输入需要修改的联系人的姓名:\n\n※※正在修改联系人<ann>※※\n"
                        "请输入修改后的姓名:\n请输入修改后的性别:\n1:男性    2:女性\n" +
                        kFieldMessage + "请输入修改后的性别:\n1:男性    2:女性\n" + Farewell()},
        SessionCase{"EndAtAFollowUpPrompt", "bob 6",
                    kBob + Head(kClean) + "※※联系人已清空!※※\n\n" + kCleanPrompt + Farewell()},
        SessionCase{"EndAtTheAccountCenter", "bob 9", kBob + kCenterScreen + Farewell()},
        SessionCase{"EndAtTheDetails", "bob 9 1",
                    kBob + kCenterScreen + Details("bob") + Farewell()},
        SessionCase{"EndAtTheNewName", "bob 9 1 1",
                    kBob + kCenterScreen + Details("bob") + Head(kRename) +
                        "\t※※输入新的用户名※※\n\t    " + Farewell()},
        SessionCase{"EndAtTheMarketChoice", "bob 8", kBob + MarketDisplay() + Farewell()}),
    SessionName);

// Guards against any fixed buffer or length limit between reading a name and listing it: a
// shortened word would make the two texts differ.
TEST(BadInputLimits, FiftyMegabyteWordIsStoredAndListedWhole) {
  // 50 << 20 is 52428800 bytes; the single repeated letter holds no white space, so it is read as
  // one word.
  const std::string word(50 << 20, 'w');
  EXPECT_OUTCOME(RunProgram(Program::Full, "bob 1 " + word + " 1 1 1 1 2 2 0"),
                 Expect(kBob + AddAndList(word) + kEnd));
}

}  // namespace
