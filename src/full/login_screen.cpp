#include "account_state.h"
#include "console.h"
#include "full_edition.h"

namespace full {

void Login_screen() {
  // The first thing the program prints: no clear before it.
  print(crumb::Login, blank);
  print("※※输入你的用户名※※");
  write("    ");
  readWord(User_Name);
  clearScreen();
  newLine();
  newLine();
  print("\t※欢迎回家※");
  write("\t   ");
  print(User_Name, blank);
  Login = true;
  pauseScreen();
  clearScreen();
}

}  // namespace full
