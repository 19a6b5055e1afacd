/*
 * Gathers the registration calls of five programming screens behind one function, so that its
 * caller needs none of their headers.
 */
#include "programming/screens/Preparazione.h"

#include "programming/screens/CancECU.h"
#include "programming/screens/ProgUPG.h"
#include "programming/screens/FineTunnel.h"
#include "programming/screens/InizioTunnel.h"
#include "programming/screens/TaraturaA.h"

namespace programming {

void PreparoVideateProgrammazione()
{
    RegistroTaraturaA();
    RegistroCancECU();
    RegistroProgUPG();
    RegistroInizioTunnel();
    RegistroFineTunnel();
}

} // namespace programming
