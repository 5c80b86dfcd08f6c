// Runs screens in-process on an input text and captures every byte they write.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "book.h"
#include "memory_platform.h"
#include "program_state.h"

// Runs `screen` with the console reading `input` and returns all it wrote. The input must take
// the screen to its end: running out of input throws out of the screen and fails the test.
inline std::string RunScreen(const std::string& input, const std::function<void()>& screen) {
  memory_platform::Start(input);
  OpenStandardConsole();
  screen();
  FlushConsole();
  return memory_platform::buffers.output;
}

// Runs a whole program loop the way main does, end of input included.
inline std::string RunSession(const std::string& input, void (*program)()) {
  memory_platform::Start(input);
  OpenStandardConsole();
  EXPECT_EQ(RunToFarewell("screen_tests", program), 0);
  return memory_platform::buffers.output;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }

  // Appends a contact to the book directly, as a finished add screen would.
  void Add(const std::string& name, int sex = 1, int age = 20, const std::string& phone = "110",
           const std::string& address = "home") {
    book->PresonArray[book->Size++] = Preson{name, sex, age, phone, address};
  }

  std::string Names() const {
    std::string names;
    for (int i = 0; i < book->Size; ++i)
      names += book->PresonArray[i].Name + ";";
    return names;
  }

  std::unique_ptr<Book> book = std::make_unique<Book>();
};
