#include "low/Low.h"

int high();
