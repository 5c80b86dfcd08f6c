// The POSIX terminal the input comes from, owned by the program for the whole run: its mode, and
// the signals that stop, continue, resize or end the program. The read path (posix.cpp) asks
// for the terminal once, at the start, and gives it back at the end; in between every byte typed
// reaches the program's own editor, also while the program draws.
//
// The program's mode: non-canonical, no echo by the kernel, one byte a read, the signal keys
// the terminal's; pastes bracketed (unless TERM is unset, empty or dumb: no requests about pastes
// go to a terminal that may show them as text). The shell's mode is back, and bracketed pastes
// off:
//   - when the run ends (GiveBack), however it ends;
//   - while the program is stopped by Ctrl-Z or SIGTSTP; after any stop (SIGSTOP's, SIGTTIN's
//     too) a continue in the foreground sets the program's mode again;
//   - on every catchable signal whose default action ends the program, which then ends by that
//     same signal (a fault signal still leaves its core file).
// The mode is read and changed only while the program is in the terminal's foreground, or at
// any time where the terminal is not the program's controlling one (no job control there): in
// the background the mode is the shell's or another program's.
#pragma once

#include <termios.h>

namespace terminal_mode {

// Takes the terminal `input` for the run; `echo` is a descriptor open on it for writing. In the
// background it first waits for the foreground, with every signal's own action (kill ends it
// there, the terminal untouched). False when `input` has no terminal mode or refuses
// the program's; nothing is changed then.
bool Take(int input, int echo);

// The shell's mode, as Take found it.
const termios& ShellMode();

// Puts the terminal back as Take found it and removes the handlers. Safe to call more than once.
void GiveBack();

// Whether the terminal is the program's controlling one, whose resizes the kernel signals (to
// the foreground only: none reach the program while it is stopped or in the background).
bool Controlling();

// Whether the program may use the terminal now: it is in the terminal's foreground, or the
// terminal has no job control.
bool InForeground();

// Called when the read path finds the program in the foreground again after it saw it in the
// background: a shell brings a running job back without a continue. As a continue would, sets
// the program's mode again where the shell's is there, and asks for the row to be drawn again.
void BackInForeground();

// What the signals asked of the read path since the last call.
struct Events {
  bool continued;  // continued in the foreground after a stop: the row must be drawn again
  bool resized;    // the window has a new size
  // Stopped by the terminal's suspend key, at which the kernel drops what was typed and not yet
  // read (unless the mode says NOFLSH). A SIGTSTP sent by kill looks the same.
  bool input_dropped;
};

// A descriptor that becomes readable when there are events: wait on it beside the input, so
// that an event during the wait, or just before it, ends the wait.
int WakeDescriptor();

// Takes the events, and empties the wake descriptor.
Events TakeEvents();

}  // namespace terminal_mode
