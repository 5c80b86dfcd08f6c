// The account center, details and renaming, run from the center as menu choice 9 runs them.
#include "account_screens.h"
#include "compare.h"
#include "expected.h"
#include "screen_fixture.h"

namespace {

using namespace expect;

// One run of the account center: the words typed once it is open, the whole text it must show, and
// the user name it must leave behind.
struct AccountCase {
  std::string label;
  std::string input;
  std::string expected;
  std::string user_after;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AccountCase; without it a failing case would be reported as raw bytes.
void PrintTo(const AccountCase& c, std::ostream* os) {
  *os << c.label;
}

class AccountCenterTest : public ScreenTest, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(AccountCenterTest, Screens) {
  // The expected texts are built with this name, so it must be set before the screens run.
  User_Name = "bob";
  EXPECT_TEXT(RunScreen(GetParam().input, AccountCenter), GetParam().expected);
  EXPECT_EQ(User_Name, GetParam().user_after);
}

// Both texts stop at the pause; each case adds the screen that is drawn next, which is how the
// table tells a return to the center from a return to the details.
const std::string kCenterInvalid = Invalid(kCenter) + kPause;
const std::string kDetailsInvalid = Invalid(kDetails) + kPause;

// A "\f" in an expected text is a screen clear: 0 at the center gives one, a negative number gives
// none. For "1 0 1 2 -5", 1 opens the details, 0 opens a second center, 1 its details, 2 drops
// back to that center, which reports it as invalid and draws itself again, and -5 then ends all
// the nested screens at once. The labels become test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, AccountCenterTest,
    ::testing::Values(
        AccountCase{"ZeroClears", "0", kCenterScreen + "\f", "bob"},
        AccountCase{"NegativeReturnsWithoutClearing", "-1", kCenterScreen, "bob"},
        AccountCase{"NonNumberCountsAsZero", "x", kCenterScreen + "\f", "bob"},
        AccountCase{
            "AboveOneIsInvalid", "5 2 0",
            kCenterScreen + kCenterInvalid + kCenterScreen + kCenterInvalid + kCenterScreen + "\f",
            "bob"},
        AccountCase{"DetailsZeroOpensACenter", "1 0 0",
                    kCenterScreen + Details("bob") + kCenterScreen + "\f", "bob"},
        AccountCase{"DetailsNegativeReturnsWithoutClearing", "1 -1", kCenterScreen + Details("bob"),
                    "bob"},
        AccountCase{"DetailsTwoReachesTheNearestCenter", "1 2 0",
                    kCenterScreen + Details("bob") + kCenterInvalid + kCenterScreen + "\f", "bob"},
        AccountCase{"DetailsTwoThroughNestedCenters", "1 0 1 2 -5",
                    kCenterScreen + Details("bob") + kCenterScreen + Details("bob") +
                        kCenterInvalid + kCenterScreen,
                    "bob"},
        AccountCase{"DetailsAboveTwoIsInvalid", "1 7 2147483647 -1",
                    kCenterScreen + Details("bob") + kDetailsInvalid + Details("bob") +
                        kDetailsInvalid + Details("bob"),
                    "bob"},
        AccountCase{"DetailsInvalidThenTwo", "1 3 2 0",
                    kCenterScreen + Details("bob") + kDetailsInvalid + Details("bob") +
                        kCenterInvalid + kCenterScreen + "\f",
                    "bob"},
        AccountCase{"RenameShowsTheNewName", "1 1 rob -1",
                    kCenterScreen + Details("bob") + Renamed("rob") + Details("rob"), "rob"},
        AccountCase{"RenameTwiceThenTwo", "1 1 rob\n1 \xd5\xc5 2 0",
                    kCenterScreen + Details("bob") + Renamed("rob") + Details("rob") +
                        Renamed("\xd5\xc5") + Details("\xd5\xc5") + kCenterInvalid + kCenterScreen +
                        "\f",
                    "\xd5\xc5"}),
    [](const ::testing::TestParamInfo<AccountCase>& info) { return info.param.label; });

TEST_F(ScreenTest, DetailsShowLevelAndPoints) {
  User_Name = "bob";
  Bonds = 12000;
  Membership_Level = 1;
  EXPECT_TEXT(RunScreen("1 -1", AccountCenter),
              kCenterScreen + Details("bob", "高级会员☆☆ ※※", 12000));
  // The name and the points carry over from the first run, so only the level's label may differ.
  Membership_Level = 2;
  EXPECT_TEXT(RunScreen("1 -1", AccountCenter),
              kCenterScreen + Details("bob", "超级会员★★★ ※※", 12000));
}

// Here 1 opens the details, 0 a center inside them, and -7 leaves everything; the value must
// survive the return through the nested screens.
TEST_F(ScreenTest, CenterLeavesTheLastNumberInA) {
  User_Name = "bob";
  RunScreen("1 0 -7", AccountCenter);
  EXPECT_EQ(a, -7);
}

}  // namespace
