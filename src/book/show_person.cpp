/*
 * Lists the contacts in slot order, or says there are none.
 */
#include "console.h"
#include "contact_screens.h"
#include "record.h"

void ShowPerson(Book* abs) {
  ScreenHead(crumb::List);
  if (abs->Size == 0) {
    print("※※当前无任何联系人记录！※※", blank);
  } else {
    for (int i = 0; i < abs->Size; ++i)
      PrintRecord(abs->PresonArray[i]);
  }
  // Holds the list on a terminal until a key is pressed; the clear would otherwise wipe it at
  // once.
  pauseScreen();
  clearScreen();
}
