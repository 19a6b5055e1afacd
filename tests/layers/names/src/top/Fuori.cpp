#include "top/Top.h"

namespace top {
int Dentro();
}

namespace base {
int Fuori();
} // namespace base
