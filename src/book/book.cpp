#include "book.h"

#include <algorithm>

int isExist(Book* abs, const std::string& m_Name) {
  for (int i = 0; i < abs->Size; ++i) {
    if (abs->PresonArray[i].Name == m_Name) return i;
  }
  return -1;
}

void RemoveAt(Book* abs, int index) {
  Preson* slots = abs->PresonArray;
  const int last = abs->Size - 1;
  if (index < last) {
    // Each slot takes the record after it. Moving saves copying the strings; only the last
    // record is copied, so that it stays behind in its slot.
    std::move(slots + index + 1, slots + last, slots + index);
    slots[last - 1] = slots[last];
  }
  --abs->Size;
}
