// What the console needs from the operating system. One implementation per platform is
// chosen by the build: platform_posix.cpp or platform_windows.cpp. Only console.cpp calls it.
#pragma once

#include <ostream>
#include <string>

namespace platform {

// Prepares the process's standard streams for the console and tells how they are attached.
// On Windows a console whose output code page is not 936 is switched to 936 for the run and
// switched back when the program ends.
struct Streams {
  bool input_is_terminal;
  bool output_is_terminal;
  // The program's own texts (GBK) must pass through ToDisplay before they are written.
  bool convert_own_texts;
};
Streams OpenStandardStreams();

// The program's own GBK text `gbk` as the terminal shows it. Only called when
// OpenStandardStreams asked for conversion.
std::string ToDisplay(const std::string& gbk);

// Empties the terminal window `out` is attached to.
void ClearTerminal(std::ostream& out);

// Shows `waiting_line` (already in the terminal's character set) or the system's own waiting
// line, waits for one key typed at the terminal and ends the line. Input already buffered by
// the console's reads stays where it is; the terminal is left in the mode it had, also when a
// signal ends the program during the wait.
void PauseTerminal(std::ostream& out, const std::string& waiting_line);

}  // namespace platform
