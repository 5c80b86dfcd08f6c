#include "record.h"

#include <utility>

#include "console.h"

void PrintRecord(const Preson& p) {
  print("姓名:", p.Name, "\t性别:", p.Sex == 1 ? "男" : "女", "\t年龄:", p.Age,
        "\t电话号码:", p.Phone, "\t家庭住址:", p.Address);
}

void ReadFields(Preson& record, const FieldQuestions& questions) {
  std::string m_Name, m_Phone, m_Adress;
  int m_Sex = 0, m_Age = 0;
  print(questions.name);
  readWord(m_Name);
  record.Name = std::move(m_Name);
  for (;;) {
    print(questions.sex);
    print("1:男性    2:女性");
    // The result can be ignored: an unreadable word sets 0, which fails the check below and
    // repeats the question.
    readNumber(m_Sex);
    if (m_Sex == 1 || m_Sex == 2) break;
    newLine();
    print(kInvalidField, blank);
  }
  record.Sex = m_Sex;
  print(questions.age);
  // Asked only once: an unreadable word stores 0 as the age.
  readNumber(m_Age);
  record.Age = m_Age;
  print(questions.phone);
  readWord(m_Phone);
  record.Phone = std::move(m_Phone);
  print(questions.address);
  readWord(m_Adress);
  record.Address = std::move(m_Adress);
}

int AskForContact(Book* abs, Text crumb, Text question, std::string& name) {
  ScreenHead(crumb);
  print(question);
  readWord(name);
  // With duplicate names the lowest index wins, so later ones are not reached.
  return isExist(abs, name);
}

void ShowContactNotFound(Text crumb, const std::string& name) {
  ScreenHead(crumb);
  print("※※未找到联系人<", name, ">!※※", blank);
}
