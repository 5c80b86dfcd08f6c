#include "record.h"

#include "console.h"

void PrintRecord(const Preson& p) {
  print("姓名:", p.Name, "\t性别:", p.Sex == 1 ? "男" : "女", "\t年龄:", p.Age,
        "\t电话号码:", p.Phone, "\t家庭住址:", p.Address);
}

int ReadSex(const char* question) {
  int m_Sex = 0;
  for (;;) {
    print(question);
    print("1:男性    2:女性");
    readNumber(m_Sex);
    if (m_Sex == 1 || m_Sex == 2) return m_Sex;
    newLine();
    print(kInvalidField, blank);
  }
}
