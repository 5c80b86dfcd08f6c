// Whole runs of the built `linden-lite`: the complete output and the exit status for an input.
#include "compare.h"
#include "expected.h"
#include "session.h"

namespace {

using namespace expect;

// Separate from the full edition's fixture so that the two tables register as different suites,
// each run against its own program.
class LiteSessionTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(LiteSessionTest, Transcript) {
  // Status 0 and a silent standard error are part of each row through Expect's defaults, so
  // running out of input must still count as a normal exit.
  EXPECT_OUTCOME(RunProgram(Program::Lite, GetParam().input), Expect(GetParam().expected));
}

// There is no login here, so the first word is already a menu choice and blank input behaves like
// empty input. In UnknownNumbersAndWordsRedraw the six words before the 0 each redraw the menu,
// making seven with the first. In ClearAndRestore the 5 is refused and the prompt comes again, yet
// the 1 after it still restores both contacts; the second clear is left with 2, and the list is
// then empty.
INSTANTIATE_TEST_SUITE_P(
    Table, LiteSessionTest,
    ::testing::Values(SessionCase{"MenuFirstThenFarewell", "0\n", kLiteMenu + Farewell()},
                      SessionCase{"EmptyInput", "", kLiteMenu + Farewell()},
                      SessionCase{"OnlyWhiteSpace", " \n\t\r\n", kLiteMenu + Farewell()},
                      SessionCase{"UnknownNumbersAndWordsRedraw", "7 8 9 -1 10 x 0",
                                  kLiteMenu + kLiteMenu + kLiteMenu + kLiteMenu + kLiteMenu +
                                      kLiteMenu + kLiteMenu + Farewell()},
                      SessionCase{"AddThenList", "1 ann 2 30 555 street 2 2 0",
                                  kLiteMenu + Added("ann") + "\f" + kLiteMenu + Head(kList) +
                                      Record("ann", 2, 30, "555", "street") + kPause + "\f" +
                                      kLiteMenu + Farewell()},
                      SessionCase{"ClearAndRestore",
                                  "1 ann 1 1 1 1 1 bob 2 2 2 2 2 6 5 1 2 6 2 2 0",
                                  kLiteMenu + Added("ann") + Added("bob") + "\f" + kLiteMenu +
                                      Head(kClean) + "※※联系人已清空!※※\n\n" + kCleanPrompt +
                                      Invalid(kClean) + kCleanPrompt + Head(kClean) +
                                      "※※联系人已恢复!※※\n\n" + kPause + "\f" + kLiteMenu +
                                      Head(kList) + Record("ann", 1, 1, "1", "1") +
                                      Record("bob", 2, 2, "2", "2") + kPause + "\f" + kLiteMenu +
                                      Head(kClean) + "※※联系人已清空!※※\n\n" + kCleanPrompt + "\f" +
                                      kLiteMenu + kEmptyList + kLiteMenu + Farewell()},
                      SessionCase{"EndOfInputAtAFollowUpPrompt", "4 ann",
                                  kLiteMenu + Head(kFind) + "输入需要查找的联系人的姓名:\n" +
                                      NotFound(kFind, "ann") + kFindPrompt + Farewell()}),
    SessionName);

}  // namespace
