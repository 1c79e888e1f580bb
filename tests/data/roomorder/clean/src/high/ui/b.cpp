/*
 * Defines high() by calling low() and returning its result unchanged.
 */
#include "high/ui/b.h"

#include "low/core/a.h"
#include <vector>

int high() { return low(); }
