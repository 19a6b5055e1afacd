#include "high/High.h"

namespace low {

int screen() { return high::high(); }

} // namespace low
