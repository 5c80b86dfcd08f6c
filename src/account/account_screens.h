// The full edition's account screens: menu choice 9 (account center, details, renaming) and
// menu choice 8 (the membership market). Both work on the account globals and read into `a`.
#pragma once

// The account center, with the account details and renaming it leads to. Returns to the menu
// on a cleared console after 0, and under the last screen after a negative number.
void AccountCenter();

// The membership market: points buy the advanced and then the super membership.
void Market();
