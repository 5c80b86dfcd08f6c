// The lite edition: the contact screens under a seven-line menu, with no login and no account.
#pragma once

namespace lite {

// Draws the lite menu on whatever the last screen left.
void ShowMenu();

// The program: the menu loop over one book until choice 0, which shows the farewell. Run it
// through RunToFarewell.
void Run();

}  // namespace lite
