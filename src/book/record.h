// How a contact is shown and how its fields are asked, shared by the contact screens.
#pragma once

#include "book.h"
#include "console.h"

// The one-line form of a contact: five labelled parts separated by tabs.
void PrintRecord(const Preson& p);

// The five questions of a screen that asks for a whole contact.
struct FieldQuestions {
  Text name;
  Text sex;
  Text age;
  Text phone;
  Text address;
};

// Asks the five questions in order and stores each answer in `record` as soon as it is read.
// The sex question is asked again until it is answered 1 or 2.
void ReadFields(Preson& record, const FieldQuestions& questions);

// The start of the find, delete and modify screens: the screen head of `crumb`, `question`, and
// the name typed into `name`. Returns the index of the first contact with that name, or -1.
int AskForContact(Book* abs, Text crumb, Text question, std::string& name);

// What find, delete and modify show for a name no contact has: the screen head of `crumb` and
// the line that says so.
void ShowContactNotFound(Text crumb, const std::string& name);
