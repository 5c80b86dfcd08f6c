// The membership market, opened with a chosen level and balance.
#include "account_screens.h"
#include "compare.h"
#include "expected.h"
#include "full_edition.h"
#include "screen_fixture.h"

namespace {

using namespace expect;

// One row of the table: the level and points in force before Market runs, the words typed, and the
// exact screen text and state expected afterwards.
struct MarketCase {
  // Doubles as the test name suffix, so it has to be unique in the table and limited to letters,
  // digits and underscores.
  std::string label;
  int level, points;
  // Answers separated by spaces, one per question: "1 1 2" picks the advanced level, says yes,
  // then leaves at the follow-up prompt.
  std::string input;
  std::string expected;
  int level_after, points_after;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MarketCase for failures to print the label.
void PrintTo(const MarketCase& c, std::ostream* os) {
  *os << c.label;
}

// ScreenTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MarketTest : public ScreenTest, public ::testing::WithParamInterface<MarketCase> {};

TEST_P(MarketTest, Screens) {
  const MarketCase& c = GetParam();
  // Market works on these globals, so both are set before the screen runs.
  Membership_Level = c.level;
  Bonds = c.points;
  EXPECT_TEXT(RunScreen(c.input, Market), c.expected);
  EXPECT_EQ(Membership_Level, c.level_after);
  EXPECT_EQ(Bonds, c.points_after);
}

// The three refusals below are met with 99999 points, which shows that the level blocks the
// purchase and not the balance.
const std::string kAlreadyAdvanced = "!!你已经是高级会员☆☆了 无法再次购买高级会员☆☆!!\n";
const std::string kAlreadySuperAdvanced = "!!你已经是超级会员★★★了 无法再次购买高级会员☆☆!!\n";
const std::string kAlreadySuper = "!!你已经是超级会员★★★了 无法再次购买超级会员★★★!!\n";
const std::string kNotAdvanced = "\t!!你不是高级会员☆☆,无法升级为超级会员!!\n\n";
// The follow-up prompt answered with 2. Each market call still open owes one of these.
const std::string kLeave = kMarketPrompt + "\f";

// The boundary rows pin the prices: 5000 points buy level 1 and 4999 do not, while 12000 points at
// level 1 leave 2000 at level 2. Declining opens a nested market, and the outer call still asks
// its follow-up once the nested one returns. In "1 2 1 2 5 2 2 2", two declines open two nested
// markets, 5 goes to the innermost follow-up, and three 2s close all three calls. Answering 0 to
// the market returns without a follow-up, so "1 2 0 2" needs just one 2.
INSTANTIATE_TEST_SUITE_P(
    Table, MarketTest,
    ::testing::Values(
        MarketCase{"AdvancedWithExactly5000", 0, 5000, "1 1 2",
                   MarketEntry(5000) + kAdvancedAt5000 + Bought(0) + kLeave, 1, 0},
        MarketCase{"SuperWith12000", 1, 12000, "2 1 2",
                   MarketEntry(12000) + kSuperAt12000 + Bought(2000) + kLeave, 2, 2000},
        MarketCase{"SuperWithExactly10000", 1, 10000, "2 1 2",
                   MarketEntry(10000) + kSuperAt10000 + Bought(0) + kLeave, 2, 0},
        MarketCase{"AdvancedWith4999", 0, 4999, "1 2",
                   MarketEntry(4999) + NotEnoughPoints(4999) + kLeave, 0, 4999},
        MarketCase{"SuperWith9999", 1, 9999, "2 2",
                   MarketEntry(9999) + NotEnoughPoints(9999) + kLeave, 1, 9999},
        MarketCase{"SuperAtLevel0", 0, 99999, "2 2", MarketEntry(99999) + kNotAdvanced + kLeave, 0,
                   99999},
        MarketCase{"AdvancedAtLevel1", 1, 99999, "1 2",
                   MarketEntry(99999) + kAlreadyAdvanced + kLeave, 1, 99999},
        MarketCase{"AdvancedAtLevel2", 2, 99999, "1 2",
                   MarketEntry(99999) + kAlreadySuperAdvanced + kLeave, 2, 99999},
        MarketCase{"SuperAtLevel2", 2, 99999, "2 2", MarketEntry(99999) + kAlreadySuper + kLeave, 2,
                   99999},
        MarketCase{"YesNoAskedAgainUnderTheMessage", 0, 5000, "1 3 -1 x 1 2",
                   MarketEntry(5000) + kAdvancedAt5000 + Invalid(kMarket) + Invalid(kMarket) +
                       Invalid(kMarket) + Bought(0) + kLeave,
                   1, 0},
        MarketCase{"DeclineThenLeaveTheNestedMarket", 0, 5000, "1 2 0 2",
                   MarketEntry(5000) + kAdvancedAt5000 + MarketEntry(5000) + kLeave, 0, 5000},
        MarketCase{"DeclineTwiceOwesTwoFollowUps", 0, 5000, "1 2 1 2 5 2 2 2",
                   MarketEntry(5000) + kAdvancedAt5000 + MarketEntry(5000) + kAdvancedAt5000 +
                       MarketEntry(5000) + kLeave + kLeave + kLeave,
                   0, 5000},
        MarketCase{"DeclineThenBuyInTheNestedMarket", 0, 5000, "1 2 1 1 2 2",
                   MarketEntry(5000) + kAdvancedAt5000 + MarketEntry(5000) + kAdvancedAt5000 +
                       Bought(0) + kLeave + kLeave,
                   1, 0},
        MarketCase{"DeclineThenContinueFromTheOwedPrompt", 0, 5000, "1 2 0 1 0",
                   MarketEntry(5000) + kAdvancedAt5000 + MarketEntry(5000) + kMarketPrompt +
                       MarketEntry(5000),
                   0, 5000},
        MarketCase{"OtherChoiceGoesToTheFollowUp", 0, 0, "5 2", MarketEntry() + kLeave, 0, 0},
        MarketCase{"ZeroReturnsAtOnce", 0, 0, "0", MarketEntry(), 0, 0},
        MarketCase{"FollowUpInvalidShowsThePoints", 1, 7, "-3 7 x 2",
                   MarketEntry(7) + kMarketPrompt + MarketInvalid(7) + kMarketPrompt +
                       MarketInvalid(7) + kLeave,
                   1, 7},
        MarketCase{"NumbersBeyondTheLimitsAtEveryQuestion", 0, 5000,
                   "99999999999999999999 -99999999999999999999 +99999999999999999999 1 1 "
                   "+99999999999999999999 -99999999999999999999 1 2",
                   MarketEntry(5000) + kMarketPrompt + MarketInvalid(5000) + kMarketPrompt +
                       MarketInvalid(5000) + kMarketPrompt + MarketEntry(5000) + kAdvancedAt5000 +
                       Invalid(kMarket) + Invalid(kMarket) + Bought(0) + kLeave,
                   1, 0},
        MarketCase{"FollowUpContinueOpensTheMarketAgain", 0, 0, "5 1 5 2",
                   MarketEntry() + kMarketPrompt + MarketEntry() + kLeave, 0, 0}),
    [](const ::testing::TestParamInfo<MarketCase>& info) { return info.param.label; });

// Level 1 costs 5000 and level 2 another 10000, so 15000 ends at exactly 0. The third 1 answers
// the follow-up and reopens the market. Only the points are set, so the level must start at 0.
TEST_F(ScreenTest, BuyingBothLevelsInOneVisitChain) {
  Bonds = 15000;
  RunScreen("1 1 1 2 1 2", Market);
  EXPECT_EQ(Membership_Level, 2);
  EXPECT_EQ(Bonds, 0);
}

TEST_F(ScreenTest, EndOfInputAtTheYesNoQuestionEndsTheRun) {
  Bonds = 5000;
  const std::string start =
      expect::Login("bob") + FullMenu("bob", "普通会员※", 5000) + MarketEntry(5000);
  EXPECT_TEXT(RunSession("bob 8 1", full::Run), start + kAdvancedAt5000 + expect::Farewell());
  // Both runs are compared with the same start text, so the state is reset and the points set
  // again before the second login.
  ResetProgramState();
  Bonds = 5000;
  EXPECT_TEXT(RunSession("bob 8 1 9", full::Run),
              start + kAdvancedAt5000 + Invalid(kMarket) + expect::Farewell());
  // Input that ends before a yes must not charge the points, even after the invalid answer 9.
  EXPECT_EQ(Bonds, 5000);
}

}  // namespace
