/*
 * Starts at 0 the count that undoing a clear puts back.
 */
#include "contacts.h"

int Restore = 0;
