// How a contact is shown and how its sex is asked, shared by the contact screens.
#pragma once

#include "book.h"

// The one-line form of a contact: five labelled parts separated by tabs.
void PrintRecord(const Preson& p);

// Asks `question` and the two choices until 1 or 2 is read, and returns it.
int ReadSex(const char* question);
