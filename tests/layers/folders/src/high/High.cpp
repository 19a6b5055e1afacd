#include "High.h"

namespace high {

int high() { return low::low() + 1; }

} // namespace high
