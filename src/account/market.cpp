#include "account_screens.h"
#include "account_state.h"
#include "console.h"

namespace {

constexpr int kAdvancedPrice = 5000;
constexpr int kSuperPrice = 10000;

// How one market visit goes on after its choice.
enum class Visit { Leave, FollowUp, Declined };

void PrintPoints() {
  print("点券:", Bonds, blank);
}

void NotEnoughPoints() {
  print("\t!!点券不足 请充值后再购买!!");
  print("\t   你目前的点券数目为:", Bonds);
}

Visit Confirm(int price) {
  print("\t确定要购买吗?");
  print("\t购买后余额:");
  print("\t  ", Padded{Bonds, 10});
  print("\t  -", Padded{price, 9});
  print("\t  ----------");
  print("\t  ", Padded{Bonds - price, 10});
  print("\t①:是       ②:否");
  readNumber(a);
  // Only the breadcrumb and the message stand on the console while the answer is asked again.
  while (a != 1 && a != 2) {
    ShowInvalidChoice(crumb::Market);
    readNumber(a);
  }
  if (a == 2) return Visit::Declined;
  ScreenHead(crumb::Market);
  Bonds -= price;
  ++Membership_Level;
  print("\t★★购买成功★★");
  print("\t目前剩余点券:", Bonds);
  return Visit::FollowUp;
}

Visit MarketVisit() {
  clearScreen();
  print(crumb::Market);
  PrintPoints();
  print("\t※※综合※※");
  print("①:升级为高级会员☆☆                          5000点券");
  print("②:升级为超级会员★★★(需先拥有高级会员☆☆)+10000点券");
  print("〇:返回主菜单");
  readNumber(a);
  ScreenHead(crumb::Market);
  if (a == 0) return Visit::Leave;
  if (a == 1) {
    if (Membership_Level == 1) {
      print("!!你已经是高级会员☆☆了 无法再次购买高级会员☆☆!!");
    } else if (Membership_Level == 2) {
      print("!!你已经是超级会员★★★了 无法再次购买高级会员☆☆!!");
    } else if (Bonds >= kAdvancedPrice) {
      return Confirm(kAdvancedPrice);
    } else {
      NotEnoughPoints();
    }
  } else if (a == 2) {
    if (Membership_Level == 0) {
      print("\t!!你不是高级会员☆☆,无法升级为超级会员!!", blank);
    } else if (Membership_Level == 2) {
      print("!!你已经是超级会员★★★了 无法再次购买超级会员★★★!!");
    } else if (Bonds >= kSuperPrice) {
      return Confirm(kSuperPrice);
    } else {
      NotEnoughPoints();
    }
  }
  return Visit::FollowUp;
}

// The follow-up prompt; true when the user asks for the market again.
bool MarketFollowUp() {
  return FollowUp("\t1:继续购买    2:返回主菜单", [] {
    clearScreen();
    print(crumb::Market);
    PrintPoints();
    print(kInvalidChoice, blank);
  });
}

}  // namespace

void Market() {
  // A declined purchase opens a fresh market, and the visit that declined shows its own
  // follow-up prompt once that market has returned. Those visits only need counting.
  unsigned long long owed_follow_ups = 0;
  for (;;) {
    Visit visit = MarketVisit();
    if (visit == Visit::Declined) {
      ++owed_follow_ups;
      continue;
    }
    bool again = visit == Visit::FollowUp && MarketFollowUp();
    while (!again && owed_follow_ups > 0) {
      --owed_follow_ups;
      again = MarketFollowUp();
    }
    if (!again) return;
  }
}
