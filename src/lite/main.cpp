// linden-lite, the contacts-only edition: the main menu over the one book of the run until
// choice 0, with no login and no account.
#include "book.h"
#include "console.h"
#include "contact_screens.h"
#include "lite_edition.h"

namespace lite {

void ShowMenu() {
  print(crumb::LiteMenu, blank);
  print("┌---------------┐");
  print("※ 1:添加联系人 ※");
  print("※ 2:显示联系人 ※");
  print("※ 3:删除联系人 ※");
  print("※ 4:查找联系人 ※");
  print("※ 5:修改联系人 ※");
  print("※ 6:清空联系人 ※");
  print("※ 0:退出通讯录 ※");
  print("└---------------┘");
}

void Run() {
  Book abs;
  int chose = 0;
  for (;;) {
    if (!ReadMenuChoice(&abs, ShowMenu, chose)) continue;
    if (chose == 0) {
      Farewell();
      return;
    }
    RunContactChoice(chose, &abs);
  }
}

}  // namespace lite

// The in-process harnesses (screen tests, fuzzer, the test build with points) run this loop
// under a main of their own, and build this file with LINDEN_LOOP_ONLY.
#ifndef LINDEN_LOOP_ONLY
int main() {
  OpenStandardConsole();
  return RunToFarewell("linden-lite", lite::Run);
}
#endif
