#include "book.h"

int isExist(Book* abs, const std::string& m_Name) {
  for (int i = 0; i < abs->Size; ++i) {
    if (abs->PresonArray[i].Name == m_Name) return i;
  }
  return -1;
}

void RemoveAt(Book* abs, int index) {
  for (int j = index; j < abs->Size - 1; ++j) {
    abs->PresonArray[j] = abs->PresonArray[j + 1];
  }
  --abs->Size;
}
