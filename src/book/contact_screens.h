// The six contact screens both editions run from their main menus. Each screen runs to its end
// and leaves a cleared console, except where its comment says otherwise.
#pragma once

#include "book.h"

// The number of contacts the book held when the current menu was drawn: the main loops set it
// before every menu, and the clear screen puts it back as its undo.
extern int Restore;

// Puts the contact screens' state (Restore) back to its start, as at the start of a run.
void ResetContactScreens();

// Asks for a new contact's five fields and appends it. On a full book it prints the full
// message and returns without clearing, so the menu is drawn under it.
void addPeson(Book* abs);

// Lists every contact, then waits for a key.
void ShowPerson(Book* abs);

// Shows the first contact with a typed name.
void FindPerson(Book* abs);

// Removes the first contact with a typed name.
void DeletePerson(Book* abs);

// Rewrites all five fields of the first contact with a typed name, in place.
void ModifyPerson(Book* abs);

// Empties the book and offers to undo that at once.
void CleanPerson(Book* abs);

// ---- What both editions' main menus share ---------------------------------------------------

// One pass of a main menu over the book: Restore set to its count, the menu drawn by
// `show_menu`, and the choice read into `chose`. A word that is no number is no choice: the
// result is false, and the loop draws the menu again below, as for numbers that open no screen.
bool ReadMenuChoice(Book* abs, void (*show_menu)(), int& chose);

// Runs the contact screen of a main menu choice, numbered alike in both editions: 1 add, 2 list,
// 3 delete, 4 find, 5 modify, 6 clear. Any other number runs nothing.
void RunContactChoice(int chose, Book* abs);
