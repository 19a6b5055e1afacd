#include "High.h"

int high() { return low() + 1; }
