#include "console.h"
#include "full_edition.h"

int main() {
  OpenStandardConsole();
  return RunToFarewell(full::Run);
}
