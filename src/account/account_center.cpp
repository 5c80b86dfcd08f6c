#include "account_screens.h"
#include "account_state.h"
#include "console.h"

namespace {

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

}  // namespace

// Each pass is one account center screen. Every way out of a center returns through all the
// centers and details that opened it, so a center opened from within is one more pass here.
void AccountCenter() {
  for (;;) {
    ScreenHead(crumb::Center);
    print("┌----------------┐");
    print("※ ①: 账户明细  ※");
    print("※ 〇:返回通讯录 ※");
    print("└----------------┘");
    readNumber(a);
    if (a == 0) {
      clearScreen();
      return;
    }
    if (a == 1) {
      AccountDetails();
      if (a == 0) continue;  // the details asked for a new center
    }
    // A negative number goes back under this screen; above 1 (from the details: 2) is refused.
    if (a < 0) return;
    ShowInvalidChoice(crumb::Center);
    pauseScreen();
  }
}

// Each pass is one account details screen; renaming and a refused number show new details.
void AccountDetails() {
  for (;;) {
    ScreenHead(crumb::Details);
    print("※※用户名:", User_Name, "    ①:重命名※※", blank);
    write("※※会员等级:");
    print(DetailsLevelLabel(Membership_Level), blank);
    print("※※点券余额:", Bonds, blank);
    print("〇:返回上一层");
    readNumber(a);
    if (a == 1) {
      Rename();
    } else if (a > 2) {
      ShowInvalidChoice(crumb::Details);
      pauseScreen();
    } else {
      return;
    }
  }
}
