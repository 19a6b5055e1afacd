#include "programming/screens/Preparazione.h"

#include "programming/Routine.h"
#include "programming/screens/CancECU.h"
#include "programming/screens/ProgUPG.h"
#include "programming/screens/FineTunnel.h"
#include "programming/screens/InizioTunnel.h"
#include "programming/screens/TaraturaA.h"
#include "screens/shell/SeqFasato.h"

namespace programming {

void PreparoVideateProgrammazione()
{
    RegistroTaraturaA();
    RegistroCancECU();
    RegistroProgUPG();
    RegistroInizioTunnel();
    RegistroFineTunnel();
    // A reset answer that ends the program ends it as the main menu's exit does.
    ImpostoFineProgramma(&screens::FineProgramma);
}

} // namespace programming
