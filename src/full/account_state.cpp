#include "account_state.h"

std::string User_Name;
int Membership_Level = 0;
int Bonds = 0;
bool Login = false;

namespace {

const char* Label(int level, const char* const (&labels)[3]) {
  return level >= 0 && level <= 2 ? labels[level] : "";
}

}  // namespace

const char* MenuLevelLabel(int level) {
  static const char* const labels[3] = {"普通会员※", "高级会员☆☆", "超级会员★★★"};
  return Label(level, labels);
}

const char* DetailsLevelLabel(int level) {
  static const char* const labels[3] = {"普通会员※ ※※", "高级会员☆☆ ※※", "超级会员★★★ ※※"};
  return Label(level, labels);
}
