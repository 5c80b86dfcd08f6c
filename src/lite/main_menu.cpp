/*
 * Prints the lite edition's menu as fixed text; it reads no state, only output goes through the
 * console.
 */
#include "console.h"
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

}  // namespace lite
