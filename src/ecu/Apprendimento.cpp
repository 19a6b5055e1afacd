#include "ecu/Apprendimento.h"

namespace ecu {

StatoApprendimento &statoApprendimento()
{
    static StatoApprendimento s;
    return s;
}

} // namespace ecu
