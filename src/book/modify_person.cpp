#include "console.h"
#include "contact_screens.h"
#include "record.h"

void ModifyPerson(Book* abs) {
  do {
    std::string name;
    int ret = AskForContact(abs, crumb::Modify, "输入需要修改的联系人的姓名:", name);
    if (ret == -1) {
      ShowContactNotFound(crumb::Modify, name);
    } else {
      // Asked under the typed name; each field is stored as soon as it is read.
      Preson& record = abs->PresonArray[ret];
      newLine();
      print("※※正在修改联系人<", name, ">※※");
      ReadFields(record, {"请输入修改后的姓名:", "请输入修改后的性别:", "请输入修改后的年龄:",
                          "请输入修改后的电话号码:", "请输入修改后的家庭住址:"});
      ScreenHead(crumb::Modify);
      print("※※已经成功修改联系人:<", name, ">为<", record.Name, ">!※※", blank);
    }
  } while (FollowUp("1:继续修改    2:返回主菜单", [] { ShowInvalidChoice(crumb::Modify); }));
}
