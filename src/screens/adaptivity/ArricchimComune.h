#pragma once
// What the sources of the self-adaptivity screens share beside their own declarations: the
// mode they work in and the reading of an enable flag.
#include "ecu/Record.h"
#include "shell/Stato.h"

#include <cmath>

namespace screens {

// The screens edit the ECU, not a file set.
inline bool Online()
{
    return !shell::stato().ModoOffline;
}

// An enable flag on: its value rounded is 1 (the online screen and its writes).
inline bool Acceso(const ecu::ParametroCentralina &flag)
{
    return std::lround(flag.Valore) == 1;
}

// An enable flag that holds exactly 1 (the offline screen and the default maps).
inline bool ValeUno(const ecu::ParametroCentralina &flag)
{
    return flag.Valore == 1.0;
}

} // namespace screens
