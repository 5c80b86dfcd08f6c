// What a user types, built from what they do: the input of a whole session reads like the steps
// a person takes, and the expected screens (expected.h) are built from the same steps.
#pragma once

#include <string>

namespace typed {

inline std::string Line(const std::string& words) {
  return words + "\n";
}

inline std::string LogIn(const std::string& user) {
  return Line(user);
}

// A choice at a menu or a prompt.
inline std::string Choose(const std::string& number) {
  return Line(number);
}
inline std::string Choose(int number) {
  return Choose(std::to_string(number));
}

// Menu choice 1, the five fields, and back to the menu (2).
inline std::string AddContact(const std::string& name, int sex, int age, const std::string& phone,
                              const std::string& address) {
  return Choose(1) +
         Line(name + " " + std::to_string(sex) + " " + std::to_string(age) + " " + phone + " " +
              address) +
         Choose(2);
}

// Menu choice 2; a redirected input gives the pause no key.
inline std::string ListContacts() {
  return Choose(2);
}

inline std::string Leave() {
  return Choose(0);
}

}  // namespace typed
