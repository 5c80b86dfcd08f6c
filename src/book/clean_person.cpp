#include "console.h"
#include "contact_screens.h"

// The undo of the clear; see contact_screens.h.
int Restore = 0;

void ResetContactScreens() {
  Restore = 0;
}

void CleanPerson(Book* abs) {
  ScreenHead(crumb::Clean);
  // No confirmation; the records stay in their slots, hidden, so the count can be put back.
  abs->Size = 0;
  print("※※联系人已清空!※※", blank);
  if (FollowUp("1:恢复联系人   2:返回主菜单", [] { ShowInvalidChoice(crumb::Clean); })) {
    abs->Size = Restore;
    ScreenHead(crumb::Clean);
    print("※※联系人已恢复!※※", blank);
    pauseScreen();
    clearScreen();
  }
}
