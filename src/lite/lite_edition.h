// The lite edition: the contact screens under a seven-line menu, with no login and no account.
#pragma once

namespace lite {

// Draws the lite menu on whatever the last screen left.
void ShowMenu();

// The program's main loop (main.cpp): the menu over the one book of the run until choice 0,
// which shows the farewell. Run it through RunToFarewell.
void Run();

}  // namespace lite
