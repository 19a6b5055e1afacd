#include "Preparazione.h"

#include "FileSoftware.h"
#include "ImmagineS19.h"

#include "ecu/reading/LetturaBlocchi.h"
#include "MappaImmagine.h"
#include "Routine.h"
#include "Trasferimento.h"

#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "shell/Avvio.h"

namespace programming {

void PreparoProgrammazione()
{
    shell::RegistroInizializzazione([] { ecu::statoProgrammazione().reset(); });
    shell::RegistroCaricamento(&ControlloFileSoftware);
    ecu::ImpostoConversioneImmagine(&ConvertoImmagineInS19);
    RegistroTrasferimento();
    RegistroRoutine();
    RegistroInvioMappa();
    ecu::RegistroBracciProgrammazione();
}

} // namespace programming
