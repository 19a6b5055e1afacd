#include "low/Low.h"

namespace high {

int high();

} // namespace high
