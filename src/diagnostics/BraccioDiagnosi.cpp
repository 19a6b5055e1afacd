/*
 * Registers a handler for the installation answer that declines it unless the diagnostics screen
 * is in front, and otherwise takes it, either allowing sending again or carrying the request list
 * on.
 */
#include "diagnostics/BraccioDiagnosi.h"

#include "diagnostics/MemoriaGuasti.h"
#include "diagnostics/SensoriDiagnosi.h"
#include "ecu/installation/Installazione.h"
#include "shell/Stato.h"

namespace diagnostics {

void RegistroBraccioImpiantoDiagnosi(ecu::RegistroBracci &registro)
{
    registro.Registro(ecu::LidImpianto, [](const ecu::Risposta &) {
        if (shell::stato().VideataAttiva != shell::CodiceVideata::Diagnostica)
            return ecu::Esito::NonMia;
        ecu::ServiziRichieste &r = ecu::richieste();
        if (r.CodiceRichiesta() != CodiceLetturaGuasti) {
            r.ImpostoPossoInviare(true);
            return ecu::Esito::Gestita;
        }
        LeggoSensoriDiagnosi();
        // The list is closed only when ProseguoLista reports that it did not go on.
        if (!ecu::ProseguoLista(ecu::Lista::SequenzaMessaggi))
            ecu::ConcludoLista(ecu::Lista::SequenzaMessaggi);
        return ecu::Esito::Gestita;
    });
}

} // namespace diagnostics
