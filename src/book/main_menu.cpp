/*
 * Reads a main menu choice and turns it into a call to one contact screen.
 */
#include "console.h"
#include "contact_screens.h"

bool ReadMenuChoice(Book* abs, void (*show_menu)(), int& chose) {
  // Must precede the screens: CleanPerson sets Size to 0 and can undo that only from this count.
  Restore = abs->Size;
  show_menu();
  return readNumber(chose);
}

void RunContactChoice(int chose, Book* abs) {
  switch (chose) {
    case 1:
      addPeson(abs);
      break;
    case 2:
      ShowPerson(abs);
      break;
    case 3:
      DeletePerson(abs);
      break;
    case 4:
      FindPerson(abs);
      break;
    case 5:
      ModifyPerson(abs);
      break;
    case 6:
      CleanPerson(abs);
      break;
    default:
      break;
  }
}
