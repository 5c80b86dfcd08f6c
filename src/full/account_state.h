// The one account the full edition keeps for the run.
#pragma once

#include <string>

#include "console.h"

// The name shown on the menu and the account screens; set at login, replaced by renaming.
extern std::string User_Name;
// 0 ordinary, 1 advanced, 2 super member; only the market raises it, one step at a time.
extern int Membership_Level;
// The point balance. Nothing adds points; the market lowers it by the price of a purchase.
extern int Bonds;
// Set by the login screen; main shows the login screen only while it is false.
extern bool Login;

// Puts the account back to its start, as at the start of a run: no name, an ordinary member with
// no points, not logged in.
void ResetAccount();

// The level as the main menu names it, and as the account details name it. Empty for a level
// outside 0 to 2, which never arises.
Text MenuLevelLabel(int level);
Text DetailsLevelLabel(int level);
