/*
 * Prints the full edition's main menu; the name, level and points are read from the account's
 * globals at each call, so every drawing shows their current values.
 */
#include "account_state.h"
#include "console.h"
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

}  // namespace full
