// The full edition's account screens: menu choice 9 (account center, details, renaming) and
// menu choice 8 (the membership market). Both work on the account globals and read into `a`.
#pragma once

// The account center, with the account details and renaming it leads to. Returns to the menu
// on a cleared console after 0, and under the last screen after a negative number.
void AccountCenter();

// The account details and renaming, opened by the account center. Returns when the user leaves
// them, with `a` telling the center what next: 0 a new account center, 2 the center's
// invalid-choice message, a negative number back to the menu.
void AccountDetails();

// The membership market: points buy the advanced and then the super membership.
void Market();
