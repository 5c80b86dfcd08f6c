/*
 * Deletes the first contact matching a typed name, and repeats while the follow-up prompt is
 * answered 1.
 */
#include "console.h"
#include "contact_screens.h"
#include "record.h"

void DeletePerson(Book* abs) {
  do {
    std::string name;
    int ret = AskForContact(abs, crumb::Delete, "输入需要删除的联系人的姓名:", name);
    ScreenHead(crumb::Delete);
    if (ret != -1) {
      // From here slot `ret` no longer holds the deleted record, so the message uses the typed
      // `name`.
      RemoveAt(abs, ret);
      print("※※已删除联系人<", name, ">!※※", blank);
    } else {
      print("※※未找到联系人<", name, ">!※※", blank);
    }
  } while (FollowUp("1:继续删除    2:返回主菜单", [] { ShowInvalidChoice(crumb::Delete); }));
}
