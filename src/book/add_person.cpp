#include "console.h"
#include "contacts.h"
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
    // Each value goes into the free slot as soon as it is read; Size grows only at the end.
    Preson& slot = abs->PresonArray[abs->Size];
    std::string m_Name, m_Phone, m_Adress;
    int m_Age = 0;
    print("请输入姓名:");
    readWord(m_Name);
    slot.Name = m_Name;
    slot.Sex = ReadSex("请输入性别:");
    print("请输入年龄:");
    readNumber(m_Age);
    slot.Age = m_Age;
    print("请输入电话号码:");
    readWord(m_Phone);
    slot.Phone = m_Phone;
    print("请输入家庭住址:");
    readWord(m_Adress);
    slot.Address = m_Adress;
    ScreenHead(crumb::Add);
    PrintAdded(slot);
    ++abs->Size;
  } while (FollowUp("1:继续添加    2:返回主菜单", [abs] {
    ShowInvalidChoice(crumb::Add);
    PrintAdded(abs->PresonArray[abs->Size - 1]);
  }));
}
