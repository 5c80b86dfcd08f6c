// Puts the state of every module of the programs back to its start, as at the start of a run, so
// that several runs can share one process. Each module resets its own; the console's starts
// anew with every OpenStandardConsole.
#pragma once

#include "account_state.h"
#include "contact_screens.h"

inline void ResetProgramState() {
  ResetContactScreens();
  ResetAccount();
}
