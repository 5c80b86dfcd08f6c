#include "console.h"
#include "contact_screens.h"
#include "record.h"

void FindPerson(Book* abs) {
  do {
    std::string name;
    int ret = AskForContact(abs, crumb::Find, "输入需要查找的联系人的姓名:", name);
    if (ret == -1) {
      ShowContactNotFound(crumb::Find, name);
    } else {
      // Shown under the question and the typed name, without clearing.
      print("※※已找到联系人!※※", blank);
      PrintRecord(abs->PresonArray[ret]);
      newLine();
    }
  } while (FollowUp("1:继续查找    2:返回主菜单", [] { ShowInvalidChoice(crumb::Find); }));
}
