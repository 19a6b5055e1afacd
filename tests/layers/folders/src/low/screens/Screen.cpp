#include "high/High.h"

int screen() { return high(); }
