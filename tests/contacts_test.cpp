// The six contact screens, run on an input and compared with the whole output they write.
#include <vector>

#include "compare.h"
#include "expected.h"
#include "screen_fixture.h"

namespace {

using namespace expect;

// One run of a screen on the three-contact book. The label becomes part of the test's name, so it
// may hold only letters, digits and underscores and must be unique within its table.
struct ScreenCase {
  std::string label;
  std::string input;
  std::string expected;
  // Each name is followed by a semicolon, so an empty book gives an empty string and duplicate
  // names still show how many there are.
  std::string names_after;  // the book's names, in order, once the screen has returned
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScreenCase. Without it, a failure would print the struct's raw bytes instead of the label.
void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.label;
}
std::string CaseName(const ::testing::TestParamInfo<ScreenCase>& info) {
  return info.param.label;
}

// Each table runs on a book of ann (male), bob (female) and a second ann (female).
class ContactScreenTest : public ScreenTest, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  // This override hides the base SetUp, so it has to call that itself before adding contacts.
  void SetUp() override {
    ScreenTest::SetUp();
    Add("ann", 1, 20, "110", "home");
    Add("bob", 2, -3, "120", "farm");
    Add("ann", 2, 40, "130", "city");
    // Has to follow the three calls of Add, so that it takes the full count, 3. Restore is not a
    // member declared here but state shared with the code under test.
    Restore = book->Size;
  }

  // Runs the given screen on the current case's input. Both checks are EXPECTs, so wrong output
  // does not hide a wrong book.
  void Check(void (*screen)(Book*)) {
    const ScreenCase& c = GetParam();
    EXPECT_TEXT(RunScreen(c.input, [&] { screen(book.get()); }), c.expected);
    EXPECT_EQ(Names(), c.names_after);
  }
};

// Repeats the values SetUp gives the first ann. The second ann differs in sex, age, phone and
// address, so a screen that picks the wrong duplicate fails the comparison.
const std::string kAnn = Record("ann", 1, 20, "110", "home");
const std::string kBob = Record("bob", 2, -3, "120", "farm");
// The success line without a screen head, for the cases where an invalid answer makes the screen
// write it again.
const std::string kAnnAdded = "※※已经成功添加联系人:<ann>!※※\n\n";

// ---- Add ----------------------------------------------------------------------------------

using AddTest = ContactScreenTest;
// The alias gives this screen a suite name of its own on the same fixture, which keeps its table
// apart from the other screens' tables.
TEST_P(AddTest, Screen) {
  Check(addPeson);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddTest,
    ::testing::Values(
        ScreenCase{"AddsAndReturns", "ann 2 30 555 street 2", Added("ann") + "\f",
                   "ann;bob;ann;ann;"},
        ScreenCase{"AsksSexAgainUntilOneOrTwo", "cid 3 x -1 1 30 555 street\n2",
                   Head(kAdd) + "请输入姓名:\n" + kSexQuestion + kFieldMessage + kSexQuestion +
                       kFieldMessage + kSexQuestion + kFieldMessage + kSexQuestion +
                       "请输入年龄:\n请输入电话号码:\n请输入家庭住址:\n" + AddedScreen("cid") +
                       "\f",
                   "ann;bob;ann;cid;"},
        ScreenCase{"InvalidAnswerRepeatsTheSuccessLine", "ann 1 1 1 1 5 -1 2",
                   Added("ann") + Invalid(kAdd) + kAnnAdded + "1:继续添加    2:返回主菜单\n" +
                       Invalid(kAdd) + kAnnAdded + "1:继续添加    2:返回主菜单\n\f",
                   "ann;bob;ann;ann;"},
        ScreenCase{"ContinueAddsAnother", "ann 1 1 1 1 1\ndan 2 2 2 2 2",
                   Added("ann") + Added("dan") + "\f", "ann;bob;ann;ann;dan;"}),
    CaseName);

TEST_F(ScreenTest, AddStoresEveryFieldAsTypedOverAHiddenSlot) {
  Add("old", 2, 99, "999", "gone");
  // Hides the contact but leaves its fields in slot 0, so a field that the screen failed to write
  // would still show the old value.
  book->Size = 0;
  // The escaped bytes are not valid UTF-8; name and address must come back byte for byte. The
  // phone keeps its plus sign and dash because it is text.
  RunScreen("\xd5\xc5 1 -7 +86-10 \xb1\xb1\xbe\xa9 2", [&] { addPeson(book.get()); });
  // An ASSERT, since the checks below mean nothing if no contact was stored in slot 0.
  ASSERT_EQ(book->Size, 1);
  const Preson& p = book->PresonArray[0];
  EXPECT_EQ(p.Name, "\xd5\xc5");
  EXPECT_EQ(p.Sex, 1);
  EXPECT_EQ(p.Age, -7);
  EXPECT_EQ(p.Phone, "+86-10");
  EXPECT_EQ(p.Address, "\xb1\xb1\xbe\xa9");
}

TEST_F(ScreenTest, AddTakesTheThousandthThenReportsTheFullBook) {
  for (int i = 0; i < MAX - 1; ++i)
    Add("p" + std::to_string(i));
  // The last 1 asks for another contact. The book is full by then, so the screen reports that and
  // returns without a form feed.
  EXPECT_TEXT(RunScreen("last 1 1 1 1 1", [&] { addPeson(book.get()); }),
              Added("last") + Head(kAdd) + "※※通讯录已满！已无法添加!※※\n");
  EXPECT_EQ(book->Size, MAX);
  EXPECT_EQ(book->PresonArray[MAX - 1].Name, "last");
  // With no input at all the result is the same report: a full book is noticed before a name is
  // asked for.
  EXPECT_TEXT(RunScreen("", [&] { addPeson(book.get()); }),
              Head(kAdd) + "※※通讯录已满！已无法添加!※※\n");
  EXPECT_EQ(book->Size, MAX);
}

// ---- List ---------------------------------------------------------------------------------

TEST_F(ScreenTest, ListOfAnEmptyBook) {
  EXPECT_TEXT(RunScreen("", [&] { ShowPerson(book.get()); }), kEmptyList);
}

TEST_F(ScreenTest, ListShowsEveryContactThenWaitsOnce) {
  std::string lines;
  for (int i = 0; i < MAX; ++i) {
    // Sexes alternate between 1 and 2 and ages run from -500 up, so negative, zero and positive
    // ages are all listed.
    Add("p" + std::to_string(i), i % 2 + 1, i - 500, "t" + std::to_string(i), "a");
    lines += Record("p" + std::to_string(i), i % 2 + 1, i - 500, "t" + std::to_string(i), "a");
  }
  // The pause comes once, after the last record, however long the list is.
  EXPECT_TEXT(RunScreen("", [&] { ShowPerson(book.get()); }), Head(kList) + lines + kPause + "\f");
}

// ---- Find ---------------------------------------------------------------------------------

const std::string kFindQuestion = Head(kFind) + "输入需要查找的联系人的姓名:\n";

using FindTest = ContactScreenTest;
TEST_P(FindTest, Screen) {
  Check(FindPerson);
}

// A match is shown under the question, while a miss starts with a fresh head. Names compare with
// case, so "Bob" does not find bob. In "zed\n1 bob\n2", bob is read from the rest of the line that
// held the answer 1.
INSTANTIATE_TEST_SUITE_P(
    Table, FindTest,
    ::testing::Values(
        ScreenCase{"FoundUnderTheQuestion", "bob 2",
                   kFindQuestion + "※※已找到联系人!※※\n\n" + kBob + "\n" + kFindPrompt + "\f",
                   "ann;bob;ann;"},
        ScreenCase{"DuplicateNamesFindTheFirst", "ann 2",
                   kFindQuestion + "※※已找到联系人!※※\n\n" + kAnn + "\n" + kFindPrompt + "\f",
                   "ann;bob;ann;"},
        ScreenCase{"MissingOnAClearedScreen", "Bob 2",
                   kFindQuestion + NotFound(kFind, "Bob") + kFindPrompt + "\f", "ann;bob;ann;"},
        ScreenCase{"ContinueWithTheNameOnTheSameLine", "zed\n1 bob\n2",
                   kFindQuestion + NotFound(kFind, "zed") + kFindPrompt + kFindQuestion +
                       "※※已找到联系人!※※\n\n" + kBob + "\n" + kFindPrompt + "\f",
                   "ann;bob;ann;"},
        ScreenCase{"InvalidAnswersAskAgain", "zed -1 x 0 2",
                   kFindQuestion + NotFound(kFind, "zed") + kFindPrompt + Invalid(kFind) +
                       kFindPrompt + Invalid(kFind) + kFindPrompt + Invalid(kFind) + kFindPrompt +
                       "\f",
                   "ann;bob;ann;"}),
    CaseName);

// ---- Delete -------------------------------------------------------------------------------

const std::string kDeleteQuestion = Head(kDelete) + "输入需要删除的联系人的姓名:\n";
// Leaves out the closing form feed, which comes only when the screen returns, so that several
// deletions can be chained.
std::string Deleted(const std::string& name) {
  return kDeleteQuestion + Head(kDelete) + "※※已删除联系人<" + name + ">!※※\n\n" + kDeletePrompt;
}

using DeleteTest = ContactScreenTest;
TEST_P(DeleteTest, Screen) {
  Check(DeletePerson);
}

// "bob 1 ann 1 ann 2" removes bob, then the first ann, then the one left, and ends with an empty
// book.
INSTANTIATE_TEST_SUITE_P(
    Table, DeleteTest,
    ::testing::Values(
        ScreenCase{"DeletesTheFirstKeepingOrder", "ann 2", Deleted("ann") + "\f", "bob;ann;"},
        ScreenCase{"MissingLeavesTheBook", "ANN 2",
                   kDeleteQuestion + NotFound(kDelete, "ANN") + kDeletePrompt + "\f",
                   "ann;bob;ann;"},
        ScreenCase{"ContinueDeletesAgain", "bob 1 ann 1 ann 2",
                   Deleted("bob") + Deleted("ann") + Deleted("ann") + "\f", ""},
        ScreenCase{"InvalidAnswerAsksAgain", "bob 3 2",
                   Deleted("bob") + Invalid(kDelete) + kDeletePrompt + "\f", "ann;ann;"}),
    CaseName);

// Deleting the first contact moves every other one down a slot: p1 goes to index 0 and p999 from
// MAX - 1 to MAX - 2.
TEST_F(ScreenTest, DeleteFromAFullBook) {
  for (int i = 0; i < MAX; ++i)
    Add("p" + std::to_string(i));
  RunScreen("p0 2", [&] { DeletePerson(book.get()); });
  EXPECT_EQ(book->Size, MAX - 1);
  EXPECT_EQ(book->PresonArray[0].Name, "p1");
  EXPECT_EQ(book->PresonArray[MAX - 2].Name, "p999");
}

// ---- Modify -------------------------------------------------------------------------------

const std::string kModifyQuestion = Head(kModify) + "输入需要修改的联系人的姓名:\n";
// Kept apart from the other questions because a refused answer repeats it alone.
const std::string kModifySex = "请输入修改后的性别:\n1:男性    2:女性\n";
// The closing line names both the old and the new name, so the screen needs the old one even after
// the contact has changed.
std::string Modified(const std::string& old_name, const std::string& new_name) {
  return kModifyQuestion + "\n※※正在修改联系人<" + old_name + ">※※\n请输入修改后的姓名:\n" +
         kModifySex + "请输入修改后的年龄:\n请输入修改后的电话号码:\n请输入修改后的家庭住址:\n" +
         Head(kModify) + "※※已经成功修改联系人:<" + old_name + ">为<" + new_name + ">!※※\n\n" +
         kModifyPrompt;
}

using ModifyTest = ContactScreenTest;
TEST_P(ModifyTest, Screen) {
  Check(ModifyPerson);
}

// In ToAnExistingName, bob becomes a second ann in the middle slot; the next search for ann still
// finds slot 0, which becomes zoe. A missing name skips the field questions, so the 9 after zed is
// an invalid answer to the prompt.
INSTANTIATE_TEST_SUITE_P(
    Table, ModifyTest,
    ::testing::Values(
        ScreenCase{"ShowsOldAndNewName", "bob rob 1 44 999 far 2", Modified("bob", "rob") + "\f",
                   "ann;rob;ann;"},
        ScreenCase{"ModifiesTheFirstOfDuplicates", "ann amy 2 1 1 1 2",
                   Modified("ann", "amy") + "\f", "amy;bob;ann;"},
        ScreenCase{"ToAnExistingName", "bob ann 2 1 1 1 1 ann zoe 1 1 1 1 2",
                   Modified("bob", "ann") + Modified("ann", "zoe") + "\f", "zoe;ann;ann;"},
        ScreenCase{"SexAskedAgain", "bob rob 0 2 44 999 far 2",
                   kModifyQuestion + "\n※※正在修改联系人<bob>※※\n请输入修改后的姓名:\n" +
                       kModifySex + kFieldMessage + kModifySex +
                       "请输入修改后的年龄:\n请输入修改后的电话号码:\n请输入修改后的家庭住址:\n" +
                       Head(kModify) + "※※已经成功修改联系人:<bob>为<rob>!※※\n\n" + kModifyPrompt +
                       "\f",
                   "ann;rob;ann;"},
        ScreenCase{"MissingOnAClearedScreen", "zed 9 2",
                   kModifyQuestion + NotFound(kModify, "zed") + kModifyPrompt + Invalid(kModify) +
                       kModifyPrompt + "\f",
                   "ann;bob;ann;"}),
    CaseName);

TEST_F(ScreenTest, ModifyRewritesEveryFieldInPlace) {
  Add("ann");
  Add("bob", 2, 30, "220", "street");
  Add("cid");
  // Each typed value differs from the one stored, so a field left unwritten is caught. The contact
  // sits between two others, which must keep their names and places.
  RunScreen("bob rob 1 -1 +1 far 2", [&] { ModifyPerson(book.get()); });
  const Preson& p = book->PresonArray[1];
  EXPECT_EQ(Names(), "ann;rob;cid;");
  EXPECT_EQ(p.Sex, 1);
  EXPECT_EQ(p.Age, -1);
  EXPECT_EQ(p.Phone, "+1");
  EXPECT_EQ(p.Address, "far");
}

// ---- Clear and restore --------------------------------------------------------------------

const std::string kCleared = Head(kClean) + "※※联系人已清空!※※\n\n" + kCleanPrompt;
// Restoring ends the screen after a pause, with no further prompt, hence the form feed here and
// none in kCleared.
const std::string kRestored = Head(kClean) + "※※联系人已恢复!※※\n\n" + kPause + "\f";

using CleanTest = ContactScreenTest;
TEST_P(CleanTest, Screen) {
  Check(CleanPerson);
}

// The book is cleared before the question is asked, and 1 brings the contacts back. In "9 -2 1",
// two invalid answers come first and must not cost any contact.
INSTANTIATE_TEST_SUITE_P(
    Table, CleanTest,
    ::testing::Values(ScreenCase{"ClearsAndReturns", "2", kCleared + "\f", ""},
                      ScreenCase{"RestoresInOrder", "1", kCleared + kRestored, "ann;bob;ann;"},
                      ScreenCase{"RestoresAfterInvalidAnswers", "9 -2 1",
                                 kCleared + Invalid(kClean) + kCleanPrompt + Invalid(kClean) +
                                     kCleanPrompt + kRestored,
                                 "ann;bob;ann;"}),
    CaseName);

// With nothing to bring back, the screen still writes both messages and the count stays 0.
TEST_F(ScreenTest, RestoringAnEmptyBookKeepsItEmpty) {
  EXPECT_TEXT(RunScreen("1", [&] { CleanPerson(book.get()); }), kCleared + kRestored);
  EXPECT_EQ(book->Size, 0);
}

}  // namespace
