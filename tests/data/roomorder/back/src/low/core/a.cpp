#include "low/core/a.h"

#include "high/ui/b.h"
// #include "high/ui/b.h" stays a comment
  #  include "high/ui/b.h"

int low() { return 1; }
