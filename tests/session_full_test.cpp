// Whole runs of the built `linden`: the complete output and the exit status for an input.
#include <gtest/gtest.h>

#include "compare.h"
#include "expected.h"
#include "session.h"

namespace {

using namespace expect;

// Ties the SessionCase rows to the parameterised test below. It has no set-up or shared state
// because each row starts its own process, so contacts, points and names never carry over from one
// row to the next.
class FullSessionTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(FullSessionTest, Transcript) {
  // Expect is called with its defaults, so besides the text each row also requires exit status 0
  // and an empty standard error, including the rows whose input ends early. A program that reads
  // past its input without noticing the end comes back as kStillRunning, which is -1, and cannot
  // match.
  EXPECT_OUTCOME(RunProgram(Program::Full, GetParam().input), Expect(GetParam().expected));
}

// The login and first menu that open each row where bob gets as far as the menu. Rows with another
// name, or with no name at all, have to spell out their own beginning.
const std::string kBob = Login("bob") + FullMenu("bob");
// Input is read word by word, and a pause uses up no word: in "2 4 cid 2" the 2 lists, the 4 goes
// straight to find and the last 2 leaves it. "\f" stands where the screen is cleared before the
// next drawing; without it the menu lands under the old text, so adding or dropping one changes
// what a row claims. In NoRestoreAfterLeaving the second 6 clears an already empty book, so its
// restore brings back nothing and the list shows cid alone.
INSTANTIATE_TEST_SUITE_P(
    Table, FullSessionTest,
    ::testing::Values(
        SessionCase{"FirstChoiceZero", "bob\n0\n", kBob + Farewell()},
        SessionCase{"NameAndChoiceOnOneLine", "bob 2\n0\n",
                    kBob + kEmptyList + FullMenu("bob") + Farewell()},
        SessionCase{"NameIsOneWordAsTyped", "\xd5\xc5\xc8\xfd\t0",
                    Login("\xd5\xc5\xc8\xfd") + FullMenu("\xd5\xc5\xc8\xfd") + Farewell()},
        SessionCase{"UnknownNumbersRedrawUnderTheMenu", "bob 10 11 -1 7 2147483648 0",
                    kBob + FullMenu("bob") + FullMenu("bob") + FullMenu("bob") + FullMenu("bob") +
                        FullMenu("bob") + Farewell()},
        SessionCase{"NonNumbersRedrawTheMenu", "bob x -- \xd5\xc5 0",
                    kBob + FullMenu("bob") + FullMenu("bob") + FullMenu("bob") + Farewell()},
        SessionCase{"EndOfInputAtLogin", "", kLoginPrompt + Farewell()},
        SessionCase{"EndOfInputAtTheMenu", "bob", kBob + Farewell()},
        SessionCase{
            "EndOfInputInsideAdd", "bob 1 ann 1",
            kBob + Head(kAdd) + "请输入姓名:\n" + kSexQuestion + "请输入年龄:\n" + Farewell()},
        SessionCase{"AddListFindModifyDelete",
                    "bob 1 ann 2 30 555 street 1 cid 1 41 666 lane 2 "
                    "2 4 cid 2 5 cid dan 1 42 777 road 2 3 ann 2 2 0",
                    kBob + Added("ann") + Added("cid") + "\f" + FullMenu("bob") + Head(kList) +
                        Record("ann", 2, 30, "555", "street") +
                        Record("cid", 1, 41, "666", "lane") + kPause + "\f" + FullMenu("bob") +
                        Head(kFind) + "输入需要查找的联系人的姓名:\n※※已找到联系人!※※\n\n" +
                        Record("cid", 1, 41, "666", "lane") + "\n" + kFindPrompt + "\f" +
                        FullMenu("bob") + Head(kModify) +
                        "输入需要修改的联系人的姓名:\n\n※※正在修改联系人<cid>※※\n"
                        "请输入修改后的姓名:\n请输入修改后的性别:\n1:男性    2:女性\n"
                        "请输入修改后的年龄:\n请输入修改后的电话号码:\n请输入修改后的家庭住址:\n" +
                        Head(kModify) + "※※已经成功修改联系人:<cid>为<dan>!※※\n\n" + kModifyPrompt +
                        "\f" + FullMenu("bob") + Head(kDelete) + "输入需要删除的联系人的姓名:\n" +
                        Head(kDelete) + "※※已删除联系人<ann>!※※\n\n" + kDeletePrompt + "\f" +
                        FullMenu("bob") + Head(kList) + Record("dan", 1, 42, "777", "road") +
                        kPause + "\f" + FullMenu("bob") + Farewell()},
        SessionCase{"ClearThenRestoreThroughTheMenu", "bob 1 ann 1 1 1 1 2 6 1 2 0",
                    kBob + Added("ann") + "\f" + FullMenu("bob") + Head(kClean) +
                        "※※联系人已清空!※※\n\n" + kCleanPrompt + Head(kClean) +
                        "※※联系人已恢复!※※\n\n" + kPause + "\f" + FullMenu("bob") + Head(kList) +
                        Record("ann", 1, 1, "1", "1") + kPause + "\f" + FullMenu("bob") +
                        Farewell()},
        SessionCase{"NoRestoreAfterLeaving", "bob 1 ann 1 1 1 1 2 6 2 6 1 1 cid 2 2 2 2 2 2 0",
                    kBob + Added("ann") + "\f" + FullMenu("bob") + Head(kClean) +
                        "※※联系人已清空!※※\n\n" + kCleanPrompt + "\f" + FullMenu("bob") +
                        Head(kClean) + "※※联系人已清空!※※\n\n" + kCleanPrompt + Head(kClean) +
                        "※※联系人已恢复!※※\n\n" + kPause + "\f" + FullMenu("bob") + Added("cid") +
                        "\f" + FullMenu("bob") + Head(kList) + Record("cid", 2, 2, "2", "2") +
                        kPause + "\f" + FullMenu("bob") + Farewell()},
        SessionCase{"CenterZeroClearsBackToTheMenu", "bob 9 0 0",
                    kBob + kCenterScreen + "\f" + FullMenu("bob") + Farewell()},
        SessionCase{"CenterNegativeLeavesTheMenuUnderIt", "bob 9 -1 0",
                    kBob + kCenterScreen + FullMenu("bob") + Farewell()},
        SessionCase{"RenameShowsOnDetailsAndMenu", "bob 9 1 1 rob -1 0",
                    kBob + kCenterScreen + Details("bob") + Renamed("rob") + Details("rob") +
                        FullMenu("rob") + Farewell()},
        SessionCase{"DetailsNegativeLeavesTheMenuUnderThem", "bob 9 1 -1 0",
                    kBob + kCenterScreen + Details("bob") + FullMenu("bob") + Farewell()},
        SessionCase{"DetailsTwoReachesTheCenter", "bob 9 1 2 0 0",
                    kBob + kCenterScreen + Details("bob") + Invalid(kCenter) + kPause +
                        kCenterScreen + "\f" + FullMenu("bob") + Farewell()},
        SessionCase{"MarketZeroLeavesTheMenuUnderTheBreadcrumb", "bob 8 0 0",
                    kBob + MarketEntry() + FullMenu("bob") + Farewell()},
        SessionCase{"MarketWithoutPoints", "bob 8 1 3 2 0",
                    kBob + MarketEntry() + NotEnoughPoints(0) + kMarketPrompt + MarketInvalid() +
                        kMarketPrompt + "\f" + FullMenu("bob") + Farewell()},
        SessionCase{"MarketOtherNumbersGoStraightToTheFollowUp", "bob 8 3 2 8 -1 2 0",
                    kBob + MarketEntry() + kMarketPrompt + "\f" + FullMenu("bob") + MarketEntry() +
                        kMarketPrompt + "\f" + FullMenu("bob") + Farewell()},
        SessionCase{"MarketSuperNeedsAdvanced", "bob 8 2 1 0 0",
                    kBob + MarketEntry() + "\t!!你不是高级会员☆☆,无法升级为超级会员!!\n\n" +
                        kMarketPrompt + MarketEntry() + FullMenu("bob") + Farewell()},
        SessionCase{"EndOfInputInTheMarket", "bob 8 1",
                    kBob + MarketEntry() + NotEnoughPoints(0) + kMarketPrompt + Farewell()}),
    SessionName);

// Fills the book to its limit of 1000 contacts through the menu alone, then tries one more. Input
// and expected output grow in step, so a change to one append needs the matching change to the
// other.
TEST(FullSessionLimits, FullBookDrawsTheMenuUnderTheMessage) {
  std::string input = "bob";
  std::string expected = kBob;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "p" + std::to_string(i);
    // The words are menu choice 1, the name, then sex, age, phone and address all as 1, and a
    // final 2 that goes back to the menu. For i = 0 this gives " 1 p0 1 1 1 1 2". With a final 1
    // the program would ask for another contact instead.
    input += " 1 " + name + " 1 1 1 1 2";
    expected += Added(name) + "\f" + FullMenu("bob");
  }
  // The 1001st add is refused before a name is asked for, so no answers follow the 1. If the
  // program did prompt, it would take the 0 as the name and the farewell would then come from the
  // end of input, after different text.
  input += " 1 0";
  expected += Head(kAdd) + "※※通讯录已满！已无法添加!※※\n" + FullMenu("bob") + Farewell();
  EXPECT_OUTCOME(RunProgram(Program::Full, input), Expect(expected));
}

// The test build that starts with points buys both levels in turn; the menu, the details and the
// market show the level and the balance after each purchase.
TEST(FullSessionPurchases, AdvancedThenSuper) {
  const std::string kAdvanced = "高级会员☆☆", kSuper = "超级会员★★★";
  // The number passed to Bought is the balance left, not the price: 15000 falls to 10000 for the
  // first level, a cost of 5000, and 10000 falls to 0 for the second. Each new level and balance
  // is checked in the menu, in the details and at the next market entry. The details show the
  // level with " ※※" after it, which the menu does not.
  const std::string expected =
      Login("bob") + FullMenu("bob", "普通会员※", 15000) + MarketEntry(15000) + kAdvancedAt15000 +
      Bought(10000) + kMarketPrompt + "\f" + FullMenu("bob", kAdvanced, 10000) + kCenterScreen +
      Details("bob", kAdvanced + " ※※", 10000) + kCenterScreen + "\f" +
      FullMenu("bob", kAdvanced, 10000) + MarketEntry(10000) + kSuperAt10000 + Bought(0) +
      kMarketPrompt + "\f" + FullMenu("bob", kSuper, 0) + kCenterScreen +
      Details("bob", kSuper + " ※※", 0) + kCenterScreen + "\f" + FullMenu("bob", kSuper, 0) +
      MarketEntry(0) + FullMenu("bob", kSuper, 0) + Farewell();
  RunOptions options;
  // Balance first, then level. Level 0 is the ordinary member, the starting point from which both
  // purchases can be made in order.
  options.args = {"15000", "0"};
  // Each round is 8 for the market, the level to buy (1, then 2), 1 to confirm, 2 back to the
  // menu, 9 and 1 for the details, and 0 twice to return. The closing "8 0 0" opens the market
  // with nothing left, leaves it and quits.
  EXPECT_OUTCOME(RunProgram(Program::Points, "bob 8 1 1 2 9 1 0 0 8 2 1 2 9 1 0 0 8 0 0", options),
                 Expect(expected));
}

}  // namespace
