#include "console.h"
#include "lite_edition.h"

int main() {
  OpenStandardConsole();
  return RunToFarewell(lite::Run);
}
