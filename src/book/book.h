// The address book: a fixed array of contact records and the count of those in use.
#pragma once

#include <string>

// Capacity of the book.
constexpr int MAX = 1000;

// One contact. The screens only ever store 1 (male) or 2 (female) as Sex.
struct Preson {
  std::string Name;
  int Sex = 0;
  int Age = 0;
  std::string Phone;
  std::string Address;
};

// Slots 0 to Size-1 hold the contacts in the order they were added. Slots from Size upward are
// never erased: lowering Size hides records, which is what lets a clear be undone, and adding a
// contact writes over whatever the slot beyond Size still holds.
struct Book {
  Preson PresonArray[MAX];
  int Size = 0;
};

// The index of the first record among slots 0 to Size-1 whose Name equals m_Name byte for
// byte, or -1 when there is none.
int isExist(Book* abs, const std::string& m_Name);

// Removes the record at `index` (0 to Size-1), keeping the order of the others. The record that
// was last stays, as a stale copy, in the slot just beyond the new Size.
void RemoveAt(Book* abs, int index);
