#include "console.h"
#include "contact_screens.h"
#include "record.h"

void DeletePerson(Book* abs) {
  do {
    std::string name;
    int ret = AskForContact(abs, crumb::Delete, "输入需要删除的联系人的姓名:", name);
    if (ret == -1) {
      ShowContactNotFound(crumb::Delete, name);
    } else {
      RemoveAt(abs, ret);
      ScreenHead(crumb::Delete);
      print("※※已删除联系人<", name, ">!※※", blank);
    }
  } while (FollowUp("1:继续删除    2:返回主菜单", [] { ShowInvalidChoice(crumb::Delete); }));
}
