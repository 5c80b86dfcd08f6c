// The screens the programs must show, spelled out here independently of the program's code so
// that a case reads like the screen it checks. Compiled with the program's GBK setting, so
// these literals hold the same bytes the programs write.
#pragma once

#include <string>

namespace expect {

inline const std::string kLoginCrumb = "当前:登录界面";
inline const std::string kAdd = "[当前:通讯录>添加联系人]";
inline const std::string kList = "[当前:通讯录>查看联系人]";
inline const std::string kFind = "[当前:通讯录>查找联系人]";
inline const std::string kDelete = "[当前:通讯录>删除联系人]";
inline const std::string kModify = "[当前:通讯录>修改联系人]";
inline const std::string kClean = "[当前:通讯录>清空联系人]";
inline const std::string kCenter = "[当前:通讯录>账户中心〤]";
inline const std::string kDetails = "[当前:通讯录>账户中心〤>账户明细]";
inline const std::string kRename = "[当前:通讯录>账户中心〤>账户明细>重命名]";
inline const std::string kMarket = "[当前:通讯录>￥$商城$￥]";

inline const std::string kPause = "请按任意键继续. . .\n";
inline const std::string kChoiceMessage = "※※无效输入 请重新输入!※※\n\n";
inline const std::string kFieldMessage = "\n※※无效输入！请重新输入!※※\n\n";

// Clear (a form feed on a redirected stream), then the breadcrumb and an empty line.
inline std::string Head(const std::string& crumb) {
  return "\f" + crumb + "\n\n";
}

// The screen after an answer that is not offered.
inline std::string Invalid(const std::string& crumb) {
  return Head(crumb) + kChoiceMessage;
}

// The list screen of an empty book, through its pause; then with the clear that ends it.
inline const std::string kEmptyListPause = Head(kList) + "※※当前无任何联系人记录！※※\n\n" + kPause;
inline const std::string kEmptyList = kEmptyListPause + "\f";

inline std::string Farewell() {
  return "\f\n欢迎下次使用!\n\n" + kPause;
}

// The login screen as it waits for the name.
inline const std::string kLoginPrompt = kLoginCrumb + "\n\n※※输入你的用户名※※\n    ";

// The greeting for `user`, through its pause.
inline std::string Greeting(const std::string& user) {
  return "\f\n\n\t※欢迎回家※\n\t   " + user + "\n\n" + kPause;
}

inline std::string Login(const std::string& user) {
  return kLoginPrompt + Greeting(user) + "\f";
}

inline std::string FullMenu(const std::string& user, const std::string& level = "普通会员※",
                            int points = 0) {
  return "[当前:通讯录]\n\n用户:" + user + "    会员等级:" + level +
         "\n点券:" + std::to_string(points) +
         "\n\n"
         "┌----------------┐\n"
         "※ ①:添加联系人 ※\n"
         "※ ②:显示联系人 ※\n"
         "※ ③:删除联系人 ※\n"
         "※ ④:查找联系人 ※\n"
         "※ ⑤:修改联系人 ※\n"
         "※ ⑥:清空联系人 ※\n"
         "※ ⑧:￥$商城$￥ ※\n"
         "※ ⑨:账户中心〤 ※\n"
         "※ 〇:退出通讯录 ※\n"
         "└----------------┘\n";
}

inline const std::string kLiteMenu =
    "当前:通讯录\n\n"
    "┌---------------┐\n"
    "※ 1:添加联系人 ※\n"
    "※ 2:显示联系人 ※\n"
    "※ 3:删除联系人 ※\n"
    "※ 4:查找联系人 ※\n"
    "※ 5:修改联系人 ※\n"
    "※ 6:清空联系人 ※\n"
    "※ 0:退出通讯录 ※\n"
    "└---------------┘\n";

// A contact's line on the list and find screens; sex 1 is "男", anything else "女".
inline std::string Record(const std::string& name, int sex, int age, const std::string& phone,
                          const std::string& address) {
  return "姓名:" + name + "\t性别:" + (sex == 1 ? "男" : "女") + "\t年龄:" + std::to_string(age) +
         "\t电话号码:" + phone + "\t家庭住址:" + address + "\n";
}

// The questions of the add screen, when the sex is answered right the first time: the name's,
// then the rest.
inline const std::string kSexQuestion = "请输入性别:\n1:男性    2:女性\n";
inline const std::string kQuestionsAfterTheName =
    kSexQuestion + "请输入年龄:\n请输入电话号码:\n请输入家庭住址:\n";
inline const std::string kAddQuestions = "请输入姓名:\n" + kQuestionsAfterTheName;

// The add screen as it asks for the name.
inline const std::string kAddNamePrompt = Head(kAdd) + "请输入姓名:\n";

// The add screen once a contact named `name` is added, up to the follow-up prompt.
inline std::string AddedScreen(const std::string& name) {
  return Head(kAdd) + "※※已经成功添加联系人:<" + name + ">!※※\n\n1:继续添加    2:返回主菜单\n";
}

// One whole visit of the add screen for a contact named `name`, up to the follow-up prompt.
inline std::string Added(const std::string& name) {
  return kAddNamePrompt + kQuestionsAfterTheName + AddedScreen(name);
}

inline const std::string kFindPrompt = "1:继续查找    2:返回主菜单\n";
inline const std::string kDeletePrompt = "1:继续删除    2:返回主菜单\n";
inline const std::string kModifyPrompt = "1:继续修改    2:返回主菜单\n";
inline const std::string kCleanPrompt = "1:恢复联系人   2:返回主菜单\n";

inline std::string NotFound(const std::string& crumb, const std::string& name) {
  return Head(crumb) + "※※未找到联系人<" + name + ">!※※\n\n";
}

inline const std::string kCenterScreen = Head(kCenter) +
                                         "┌----------------┐\n"
                                         "※ ①: 账户明细  ※\n"
                                         "※ 〇:返回通讯录 ※\n"
                                         "└----------------┘\n";

inline std::string Details(const std::string& user, const std::string& level = "普通会员※ ※※",
                           int points = 0) {
  return Head(kDetails) + "※※用户名:" + user + "    ①:重命名※※\n\n※※会员等级:" + level +
         "\n\n※※点券余额:" + std::to_string(points) + "\n\n〇:返回上一层\n";
}

// The rename screens, from the question to the pause, for a new name `user`.
inline std::string Renamed(const std::string& user) {
  return Head(kRename) + "\t※※输入新的用户名※※\n\t    " + Head(kRename) +
         "\t※※修改成功※※\n\t你的新用户名:" + user + "\n" + kPause;
}

// The market's entry display with a balance of `points`, as it waits for the choice.
inline std::string MarketDisplay(int points = 0) {
  return "\f" + kMarket + "\n点券:" + std::to_string(points) +
         "\n\n"
         "\t※※综合※※\n"
         "①:升级为高级会员☆☆                          5000点券\n"
         "②:升级为超级会员★★★(需先拥有高级会员☆☆)+10000点券\n"
         "〇:返回主菜单\n";
}

// The entry display and the head shown once the choice is read.
inline std::string MarketEntry(int points = 0) {
  return MarketDisplay(points) + Head(kMarket);
}

inline const std::string kMarketPrompt = "\t1:继续购买    2:返回主菜单\n";

inline std::string MarketInvalid(int points = 0) {
  return "\f" + kMarket + "\n点券:" + std::to_string(points) + "\n\n" + kChoiceMessage;
}

// The question before a purchase, with the balance worked out: buying the advanced level from
// 5000 and from 15000 points, the super level from 10000 and from 12000.
inline const std::string kBuyQuestion = "\t确定要购买吗?\n\t购买后余额:\n";
inline const std::string kYesNo = "\t①:是       ②:否\n";
inline const std::string kAdvancedAt5000 = kBuyQuestion +
                                           "\t        5000\n"
                                           "\t  -     5000\n"
                                           "\t  ----------\n"
                                           "\t           0\n" +
                                           kYesNo;
inline const std::string kAdvancedAt15000 = kBuyQuestion +
                                            "\t       15000\n"
                                            "\t  -     5000\n"
                                            "\t  ----------\n"
                                            "\t       10000\n" +
                                            kYesNo;
inline const std::string kSuperAt10000 = kBuyQuestion +
                                         "\t       10000\n"
                                         "\t  -    10000\n"
                                         "\t  ----------\n"
                                         "\t           0\n" +
                                         kYesNo;
inline const std::string kSuperAt12000 = kBuyQuestion +
                                         "\t       12000\n"
                                         "\t  -    10000\n"
                                         "\t  ----------\n"
                                         "\t        2000\n" +
                                         kYesNo;

inline std::string Bought(int points_left) {
  return Head(kMarket) + "\t★★购买成功★★\n\t目前剩余点券:" + std::to_string(points_left) + "\n";
}

inline std::string NotEnoughPoints(int points) {
  return "\t!!点券不足 请充值后再购买!!\n\t   你目前的点券数目为:" + std::to_string(points) + "\n";
}

}  // namespace expect
