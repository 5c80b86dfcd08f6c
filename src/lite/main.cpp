// linden-lite, the contacts-only edition: the main menu over the one book of the run until
// choice 0, with no login and no account.
#include "book.h"
#include "console.h"
#include "contacts.h"
#include "lite_edition.h"

namespace lite {

void Run() {
  Book abs;
  int chose = 0;
  for (;;) {
    Restore = abs.Size;
    ShowMenu();
    // A word that is no number is no choice: the menu is drawn again below, as for numbers that
    // open no screen.
    if (!readNumber(chose)) continue;
    switch (chose) {
      case 0:
        Farewell();
        return;
      case 1:
        addPeson(&abs);
        break;
      case 2:
        ShowPerson(&abs);
        break;
      case 3:
        DeletePerson(&abs);
        break;
      case 4:
        FindPerson(&abs);
        break;
      case 5:
        ModifyPerson(&abs);
        break;
      case 6:
        CleanPerson(&abs);
        break;
      default:
        break;
    }
  }
}

}  // namespace lite

int main() {
  OpenStandardConsole();
  return RunToFarewell("linden-lite", lite::Run);
}
