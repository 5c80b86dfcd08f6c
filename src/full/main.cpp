// linden, the full edition: the login once, then the main menu over the one book of the run
// until choice 0.
#include "account_screens.h"
#include "account_state.h"
#include "book.h"
#include "console.h"
#include "contact_screens.h"
#include "full_edition.h"

namespace full {

void ShowMenu() {
  print(crumb::FullMenu, blank);
  write("用户:", User_Name, "    会员等级:");
  print(MenuLevelLabel(Membership_Level));
  print("点券:", Bonds, blank);
  print("┌----------------┐");
  print("※ ①:添加联系人 ※");
  print("※ ②:显示联系人 ※");
  print("※ ③:删除联系人 ※");
  print("※ ④:查找联系人 ※");
  print("※ ⑤:修改联系人 ※");
  print("※ ⑥:清空联系人 ※");
  print("※ ⑧:￥$商城$￥ ※");
  print("※ ⑨:账户中心〤 ※");
  print("※ 〇:退出通讯录 ※");
  print("└----------------┘");
}

void Run() {
  // Login is false whenever a run starts, so the login screen always shows; the loop still asks
  // the flag, as the one reader of what the login screen records: that the user has logged in.
  if (!Login) Login_screen();
  Book abs;
  int chose = 0;
  for (;;) {
    if (!ReadMenuChoice(&abs, ShowMenu, chose)) continue;
    switch (chose) {
      case 0:
        Farewell();
        return;
      case 8:
        Market();
        break;
      case 9:
        AccountCenter();
        break;
      default:
        RunContactChoice(chose, &abs);
        break;
    }
  }
}

}  // namespace full

// The in-process harnesses (screen tests, fuzzer, the test build with points) run this loop
// under a main of their own, and build this file with LINDEN_LOOP_ONLY.
#ifndef LINDEN_LOOP_ONLY
int main() {
  OpenStandardConsole();
  return RunToFarewell("linden", full::Run);
}
#endif
