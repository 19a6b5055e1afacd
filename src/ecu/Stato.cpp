/*
 * Holds the single shared run state, built on first use.
 */
#include "ecu/Stato.h"

namespace ecu {

StatoEcu &stato()
{
    static StatoEcu s;
    return s;
}

} // namespace ecu
