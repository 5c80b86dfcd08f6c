// The keys as terminals send them, for the tests that type at the line editor.
#pragma once

#include <string>

namespace keys {

inline const std::string kLeft = "\x1b[D", kRight = "\x1b[C", kUp = "\x1b[A", kDown = "\x1b[B";
inline const std::string kHome = "\x1b[H", kEnd = "\x1b[F", kDelete = "\x1b[3~";
inline const std::string kCtrlLeft = "\x1b[1;5D", kCtrlRight = "\x1b[1;5C";
inline const std::string kPaste = "\x1b[200~", kPasteEnd = "\x1b[201~";

// `key` typed `count` times.
inline std::string Times(int count, const std::string& key) {
  std::string typed;
  for (int i = 0; i < count; ++i)
    typed += key;
  return typed;
}

}  // namespace keys
