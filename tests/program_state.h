// Puts every program-wide value back to its start, as at the start of a run, so that several
// runs can share one process.
#pragma once

#include "account_state.h"
#include "console.h"
#include "contact_screens.h"

inline void ResetProgramState() {
  a = 0;
  Restore = 0;
  User_Name.clear();
  Membership_Level = 0;
  Bonds = 0;
  Login = false;
}
