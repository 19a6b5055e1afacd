/*
 * Gathers the registration calls of five programming screens into a single function.
 */
#include "screens/programming/Preparazione.h"

#include "screens/programming/CancECU.h"
#include "screens/programming/ProgUPG.h"
#include "screens/programming/FineTunnel.h"
#include "screens/programming/InizioTunnel.h"
#include "screens/programming/TaraturaA.h"

namespace screens {

void PreparoVideateProgrammazione()
{
    RegistroTaraturaA();
    RegistroCancECU();
    // Also ties the update's whole code band to RinunciaAggiornamento, besides the time-out and
    // resume steps.
    RegistroProgUPG();
    RegistroInizioTunnel();
    RegistroFineTunnel();
}

} // namespace screens
