// The six contact screens both editions run from their main menus. Each screen runs to its end
// and leaves a cleared console, except where its comment says otherwise.
#pragma once

#include "book.h"

// The number of contacts the book held when the current menu was drawn: the main loops set it
// before every menu, and the clear screen puts it back as its undo.
extern int Restore;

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

// Runs the contact screen that menu number `choice` (1 to 6, the same in both editions) opens;
// any other number runs nothing.
void OpenContactScreen(int choice, Book* abs);

// The main loop of both editions, over the one book of the run. Before every menu it sets
// Restore to the book's count; it draws the menu with `show_menu`, reads the choice and hands it
// to `open_screen`. A word that is no number is no choice: the menu is drawn again below, as for
// numbers no screen takes. Choice 0 ends the loop with the farewell.
void MenuLoop(void (*show_menu)(), void (*open_screen)(int choice, Book* abs));
