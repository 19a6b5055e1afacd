/*
 * Gathers the programming group's hooks into one call, to be made before the start-up steps that
 * use them.
 */
#include "Preparazione.h"

#include "Routine.h"
#include "Trasferimento.h"

#include "ecu/images/FileSoftware.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "shell/Avvio.h"

namespace programming {

void PreparoProgrammazione()
{
    // The state is looked up inside the lambda, so when the initialisation runs, not while it is
    // registered.
    shell::RegistroInizializzazione([] { ecu::statoProgrammazione().reset(); });
    shell::RegistroCaricamento(&ecu::images::ControlloFileSoftware);
    ecu::ImpostoConversioneImmagine(&ecu::images::ConvertoImmagineInS19);
    RegistroTrasferimento();
    RegistroRoutine();
    ecu::images::RegistroInvioMappa();
    ecu::RegistroBracciProgrammazione();
}

} // namespace programming
