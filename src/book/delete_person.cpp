#include "console.h"
#include "contacts.h"

void DeletePerson(Book* abs) {
  do {
    ScreenHead(crumb::Delete);
    print("输入需要删除的联系人的姓名:");
    std::string name;
    readWord(name);
    int ret = isExist(abs, name);
    ScreenHead(crumb::Delete);
    if (ret != -1) {
      RemoveAt(abs, ret);
      print("※※已删除联系人<", name, ">!※※", blank);
    } else {
      print("※※未找到联系人<", name, ">!※※", blank);
    }
  } while (FollowUp("1:继续删除    2:返回主菜单", [] { ShowInvalidChoice(crumb::Delete); }));
}
