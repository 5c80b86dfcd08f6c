#include "console.h"
#include "contacts.h"
#include "record.h"

void ModifyPerson(Book* abs) {
  do {
    ScreenHead(crumb::Modify);
    print("输入需要修改的联系人的姓名:");
    std::string name;
    readWord(name);
    int ret = isExist(abs, name);
    if (ret == -1) {
      ScreenHead(crumb::Modify);
      print("※※未找到联系人<", name, ">!※※", blank);
    } else {
      // Asked under the typed name; each field is stored as soon as it is read.
      Preson& record = abs->PresonArray[ret];
      std::string m_Name, m_Phone, m_Adress;
      int m_Age = 0;
      newLine();
      print("※※正在修改联系人<", name, ">※※");
      print("请输入修改后的姓名:");
      readWord(m_Name);
      record.Name = m_Name;
      record.Sex = ReadSex("请输入修改后的性别:");
      print("请输入修改后的年龄:");
      readNumber(m_Age);
      record.Age = m_Age;
      print("请输入修改后的电话号码:");
      readWord(m_Phone);
      record.Phone = m_Phone;
      print("请输入修改后的家庭住址:");
      readWord(m_Adress);
      record.Address = m_Adress;
      ScreenHead(crumb::Modify);
      print("※※已经成功修改联系人:<", name, ">为<", record.Name, ">!※※", blank);
    }
  } while (FollowUp("1:继续修改    2:返回主菜单", [] { ShowInvalidChoice(crumb::Modify); }));
}
