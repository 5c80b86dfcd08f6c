// A test build of the full edition that starts with a given balance and level, so that whole
// runs can reach the market's purchase paths: linden-with-points POINTS LEVEL.
#include <cstdlib>

#include "account_state.h"
#include "console.h"
#include "full_edition.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  Bonds = std::atoi(argv[1]);
  Membership_Level = std::atoi(argv[2]);
  OpenStandardConsole();
  return RunToFarewell("linden", full::Run);
}
