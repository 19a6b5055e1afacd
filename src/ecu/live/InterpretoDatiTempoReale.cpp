/*
 * Routes a live-data answer to the body registered for its LID and the active screen. The registry
 * is one map for the whole program, filled on first use through Preparo. An exception thrown while
 * handling the answer goes to PercorsoFallimento with the request code found on entry.
 */
#include "ecu/live/InterpretoDatiTempoReale.h"

#include "ecu/Interprete.h"
#include "ecu/Richieste.h"
#include "ecu/live/BracciGrafici.h"
#include "shell/Stato.h"

namespace ecu {

namespace {

RegistroBracciLive registro;
bool pronto = false;

void Preparo()
{
    if (pronto)
        return;
    // Raised before the registration, so an arm that registers through BracciDatiTempoReale()
    // would not re-enter Preparo.
    pronto = true;
    RegistroBracciGrafici(registro);
}

} // namespace

void RegistroBracciLive::Registro(std::uint8_t lid, std::initializer_list<int> videate, CorpoLive corpo)
{
    for (int videata : videate)
        bracci_[{lid, videata}] = corpo;
}

const CorpoLive *RegistroBracciLive::Cerco(std::uint8_t lid, int videata) const
{
    auto trovato = bracci_.find({lid, videata});
    return trovato == bracci_.end() ? nullptr : &trovato->second;
}

RegistroBracciLive &BracciDatiTempoReale()
{
    Preparo();
    return registro;
}

void AzzeroBracciDatiTempoReale()
{
    registro.Svuoto();
    pronto = false;
    Preparo();
}

bool SegnalazioneDatiTempoReale(std::uint8_t lid)
{
    return lid != LidDatiArricchimento && lid != LidDatiTransitori2;
}

void InterpretoDatiTempoReale(const QByteArray &payload)
{
    if (payload.size() < 2)
        return;
    const auto lid = std::uint8_t(payload[1]);
    if (!LidDatiTempoReale(lid))
        return;

    ServiziRichieste &r = richieste();
    // Taken before the body runs, because the body may change the code.
    const int codiceIngresso = r.CodiceRichiesta();
    try {
        const Risposta risposta(payload);
        r.FermoTimeOut();
        if (const CorpoLive *corpo = BracciDatiTempoReale().Cerco(lid, shell::stato().VideataAttiva)) {
            if (SegnalazioneDatiTempoReale(lid))
                r.MostroCollegato();
            (*corpo)(risposta);
        }
        // Also reached when no arm serves the active screen: the answer is dropped, but sending
        // resumes.
        r.ImpostoPossoInviare(true);
    } catch (...) {
        PercorsoFallimento(codiceIngresso, false);
    }
}

} // namespace ecu
