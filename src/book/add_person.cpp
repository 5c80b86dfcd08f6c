#include "console.h"
#include "contact_screens.h"
#include "record.h"

namespace {

void PrintAdded(const Preson& p) {
  print("※※已经成功添加联系人:<", p.Name, ">!※※", blank);
}

}  // namespace

void addPeson(Book* abs) {
  do {
    ScreenHead(crumb::Add);
    if (abs->Size == MAX) {
      print("※※通讯录已满！已无法添加!※※");
      return;
    }
    // The values go into the free slot as they are read; Size grows only at the end.
    Preson& slot = abs->PresonArray[abs->Size];
    ReadFields(slot,
               {"请输入姓名:", "请输入性别:", "请输入年龄:", "请输入电话号码:", "请输入家庭住址:"});
    ScreenHead(crumb::Add);
    PrintAdded(slot);
    ++abs->Size;
  } while (FollowUp("1:继续添加    2:返回主菜单", [abs] {
    ShowInvalidChoice(crumb::Add);
    PrintAdded(abs->PresonArray[abs->Size - 1]);
  }));
}
