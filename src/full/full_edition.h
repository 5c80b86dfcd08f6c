// The full edition: login, the account line above the menu, the account center and the market.
#pragma once

namespace full {

// Asks for the user name and greets the user; sets User_Name and Login.
void Login_screen();

// Draws the main menu on whatever the last screen left, under the account line.
void ShowMenu();

// The program's main loop (main.cpp): the login screen once, then the menu over the one book of
// the run until choice 0, which shows the farewell. Run it through RunToFarewell.
void Run();

}  // namespace full
