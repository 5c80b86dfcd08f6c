#include "contacts.h"

int Restore = 0;

bool OpenContactScreen(int choice, Book* abs) {
  switch (choice) {
    case 1:
      addPeson(abs);
      return true;
    case 2:
      ShowPerson(abs);
      return true;
    case 3:
      DeletePerson(abs);
      return true;
    case 4:
      FindPerson(abs);
      return true;
    case 5:
      ModifyPerson(abs);
      return true;
    case 6:
      CleanPerson(abs);
      return true;
    default:
      return false;
  }
}
