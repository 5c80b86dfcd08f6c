/*
 * Keeps the account as plain globals, with one reset for all four and two tables of level names
 * read through a shared range check, so that an outside level yields empty text.
 */
#include "account_state.h"

std::string User_Name;
int Membership_Level = 0;
int Bonds = 0;
bool Login = false;

void ResetAccount() {
  User_Name.clear();
  Membership_Level = 0;
  Bonds = 0;
  Login = false;
}

namespace {

Text Label(int level, const Text (&labels)[3]) {
  return level >= 0 && level <= 2 ? labels[level] : Text("");
}

}  // namespace

Text MenuLevelLabel(int level) {
  static constexpr Text labels[3] = {"普通会员※", "高级会员☆☆", "超级会员★★★"};
  return Label(level, labels);
}

Text DetailsLevelLabel(int level) {
  static constexpr Text labels[3] = {"普通会员※ ※※", "高级会员☆☆ ※※", "超级会员★★★ ※※"};
  return Label(level, labels);
}
