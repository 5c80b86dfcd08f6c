// The account center and the account details open each other: a center opens details on 1,
// details open a new center on 0 and new details after renaming or an invalid answer, and each
// visit tests `a` again when the screen it opened returns.
//
// Those tests only ever see 0, a negative number or 2 in `a` (a center hands back 0 or a
// negative number; details also 2). On 0 and on negative numbers every waiting visit returns
// without output; a 2 is acted on by the nearest waiting center, the one that opened the
// details. So the visits run one after another in a loop, with that center's test as a step of
// its own, and the depth of repetition costs nothing.
#include "account_screens.h"
#include "account_state.h"
#include "console.h"

namespace {

enum class Next { Center, Details, CenterCheck, Menu };

// The center's test of `a` once its own choice is done.
Next CenterCheck() {
  if (a > 1) {
    ShowInvalidChoice(crumb::Center);
    pauseScreen();
    return Next::Center;
  }
  return Next::Menu;
}

Next CenterVisit() {
  ScreenHead(crumb::Center);
  print("┌----------------┐");
  print("※ ①: 账户明细  ※");
  print("※ 〇:返回通讯录 ※");
  print("└----------------┘");
  readNumber(a);
  if (a == 0) clearScreen();
  // The center tests `a` again when these details hand back.
  if (a == 1) return Next::Details;
  return Next::CenterCheck;
}

void Rename() {
  ScreenHead(crumb::Rename);
  print("\t※※输入新的用户名※※");
  write("\t    ");
  readWord(User_Name);
  ScreenHead(crumb::Rename);
  print("\t※※修改成功※※");
  print("\t你的新用户名:", User_Name);
  pauseScreen();
}

Next DetailsVisit() {
  ScreenHead(crumb::Details);
  print("※※用户名:", User_Name, "    ①:重命名※※", blank);
  write("※※会员等级:");
  print(DetailsLevelLabel(Membership_Level), blank);
  print("※※点券余额:", Bonds, blank);
  print("〇:返回上一层");
  readNumber(a);
  if (a == 0) return Next::Center;
  if (a == 1) {
    Rename();
    return Next::Details;
  }
  if (a > 2) {
    ShowInvalidChoice(crumb::Details);
    pauseScreen();
    return Next::Details;
  }
  // 2 or a negative number: back to the center that opened these details.
  return Next::CenterCheck;
}

}  // namespace

void AccountCenter() {
  for (Next next = Next::Center; next != Next::Menu;) {
    switch (next) {
      case Next::Center:
        next = CenterVisit();
        break;
      case Next::Details:
        next = DetailsVisit();
        break;
      case Next::CenterCheck:
        next = CenterCheck();
        break;
      case Next::Menu:
        break;
    }
  }
}
