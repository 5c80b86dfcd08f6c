#include "contacts.h"

#include "console.h"

int Restore = 0;

void OpenContactScreen(int choice, Book* abs) {
  switch (choice) {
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

void MenuLoop(void (*show_menu)(), void (*open_screen)(int choice, Book* abs)) {
  Book abs;
  int chose = 0;
  for (;;) {
    Restore = abs.Size;
    show_menu();
    if (!readNumber(chose)) continue;
    if (chose == 0) break;
    open_screen(chose, &abs);
  }
  Farewell();
}
