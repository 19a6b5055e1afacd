/*
 * Routes each answer from the control unit to the handlers registered for its LID and steps the
 * request lists those handlers serve. The entry points pick one of three registries, built on
 * first use, and run it through Gestisco, which holds the failure handling. Arms made by
 * CreoBraccio test the screen and request code, store the data, then send the next request or
 * close the list. Time-out, request code and lists are shared through richieste(), so the order of
 * those calls matters.
 */
#include "ecu/Interprete.h"

#include "ecu/Conferme.h"
#include "ecu/FileLavoro.h"
#include "ecu/StatoCentralina.h"
#include "ecu/Videata.h"
#include "kline/ListeSeguite.h"
#include "platform/Clock.h"
#include "shell/Stato.h"

#include <algorithm>
#include <exception>

namespace ecu {

void RegistroBracci::Registro(std::uint8_t lid, Braccio braccio)
{
    bracci_[lid].push_back(std::move(braccio));
}

bool RegistroBracci::HaBraccio(std::uint8_t lid) const
{
    // Registro alone creates keys and fills them at once, so a key present means at least one arm.
    return bracci_.count(lid) != 0;
}

Esito RegistroBracci::Eseguo(const Risposta &risposta) const
{
    auto trovato = bracci_.find(risposta.Lid());
    if (trovato == bracci_.end())
        return Esito::NonMia;
    // A declining arm may already have stopped the time-out or stored data before the next one is
    // tried, so registration order matters.
    for (const Braccio &braccio : trovato->second) {
        if (braccio(risposta) == Esito::Gestita)
            return Esito::Gestita;
    }
    return Esito::NonMia;
}

namespace {

RegistroBracci lettura, scrittura, definizione;
bool pronti = false;

void Preparo()
{
    if (pronti)
        return;
    // Set before the registrations, so one that asks for a registry gets it back instead of
    // starting the build again.
    pronti = true;
    RegistroBraccioStato(lettura);
    RegistroConfermeVideate(scrittura);
    RegistroDefinizioniDati(definizione);
}

// Runs the arms of one handler inside its failure path. An answer that every arm declined
// after one of them had stopped the answer time-out gets it back at 200 ms: the request in
// flight must never be left without one.
void Gestisco(const RegistroBracci &registro, const QByteArray &payload, bool chiudoFile)
{
    ServiziRichieste &r = richieste();
    // Read before any arm runs, since arms can change the code and the failure path needs the one
    // at entry.
    const int codiceIngresso = r.CodiceRichiesta();
    try {
        const Risposta risposta(payload);
        if (risposta.Lunghezza() < 2)
            return;   // no LID: nothing to select
        // A time-out already stopped at entry stays stopped; only one stopped by a declining arm
        // is restarted.
        const bool timeOutAttivo = r.TimeOutAttivo();
        if (registro.Eseguo(risposta) == Esito::NonMia && timeOutAttivo && !r.TimeOutAttivo())
            r.RiarmoTimeOut(TimeOutFallimento);
    } catch (const ErroreFile &e) {
        PercorsoFallimento(codiceIngresso, chiudoFile, kline::TestoInterruzione("MOTIVO.FILE", {e.motivo()}));
    } catch (...) {
        PercorsoFallimento(codiceIngresso, chiudoFile);
    }
}

} // namespace

RegistroBracci &BracciLettura()
{
    Preparo();
    return lettura;
}

RegistroBracci &BracciScrittura()
{
    Preparo();
    return scrittura;
}

RegistroBracci &BracciDefinizione()
{
    Preparo();
    return definizione;
}

void AzzeroBracci()
{
    // Registro appends, so rebuilding without emptying first would leave every built-in arm
    // registered twice.
    lettura.Svuoto();
    scrittura.Svuoto();
    definizione.Svuoto();
    pronti = false;
    Preparo();
}

void InterpretoLetturaParametri(const QByteArray &risposta)
{
    Gestisco(BracciLettura(), risposta, true);
}

void ProseguoDopoScrittura(const QByteArray &risposta)
{
    Gestisco(BracciScrittura(), risposta, true);
}

void GestiscoDefinizioneDati(const QByteArray &risposta)
{
    Gestisco(BracciDefinizione(), risposta, false);
}

bool LidDatiTempoReale(std::uint8_t lid)
{
    // 0xA2, 0xA5 and 0xA7 are gaps, so the cases can't be folded into a range.
    switch (lid) {
    case 0x37: case 0x38: case 0xA1: case 0xA3: case 0xA4: case 0xA6:
    case 0xA8: case 0xA9: case 0xAA: case 0xAB: case 0xC7: case 0xEF:
        return true;
    default:
        return false;
    }
}

Esito RiarmoDopoRifiuto()
{
    // Open files and the request code stay as they are, unlike in PercorsoFallimento.
    richieste().SegnaloFallimento(QString());
    richieste().RiarmoTimeOut(TimeOutFallimento);
    return Esito::Gestita;
}

void PercorsoFallimento(int codiceIngresso, bool chiudoFile, const QString &motivo)
{
    ServiziRichieste &r = richieste();
    if (chiudoFile)
        r.ChiudoFileAperti();
    // Undoes a change made before the exception: with 12 at entry, ConcludoLista sets -1, and a
    // throw in the arm's final step brings back 12.
    r.ImpostoCodiceRichiesta(codiceIngresso);
    r.SegnaloFallimento(motivo);
    r.RiarmoTimeOut(TimeOutFallimento);
}

bool ProseguoLista(Lista lista, bool pausa)
{
    ServiziRichieste &r = richieste();
    // Spent at the end of a list too, because only the send attempt tells whether a request is
    // left.
    if (pausa)
        platform::Attendo(r.PausaTraMessaggi());
    return r.InvioProssimaRichiesta(lista);
}

void ConcludoLista(Lista lista)
{
    ServiziRichieste &r = richieste();
    videataInFronte().VisualizzoDati();
    r.ImpostoCodiceRichiesta(-1);
    r.ChiudoLista(lista);
    videataInFronte().Abilito();
    r.PuntatorePredefinito();
    // Last, so sending reopens only once the list is closed and the code is -1.
    r.ImpostoPossoInviare(true);
}

Braccio CreoBraccio(FormaBraccio forma)
{
    return [forma = std::move(forma)](const Risposta &risposta) {
        ServiziRichieste &r = richieste();
        auto accettata = [&] {
            const bool videataGiusta = forma.videata == QualsiasiVideata
                                       || shell::stato().VideataAttiva == forma.videata;
            const bool codiceGiusto = forma.codici.empty()
                                      || std::find(forma.codici.begin(), forma.codici.end(),
                                                   r.CodiceRichiesta()) != forma.codici.end();
            return videataGiusta && codiceGiusto;
        };
        auto rifiuto = [&] { return forma.riarmoSeRifiutata ? RiarmoDopoRifiuto() : Esito::NonMia; };

        // Here the data is stored even when the test then fails; in the other branch a refusal
        // stores nothing and leaves the time-out running.
        if (forma.memorizzoPrimaDelTest) {
            r.FermoTimeOut();
            if (forma.decodifico)
                forma.decodifico(risposta);
            if (!accettata())
                return rifiuto();
        } else {
            if (!accettata())
                return rifiuto();
            r.FermoTimeOut();
            if (forma.decodifico)
                forma.decodifico(risposta);
        }
        if (forma.accettata)
            forma.accettata();
        // If one arm serves a list of three requests, the first two answers end here and only the
        // third reaches the closing steps.
        if (ProseguoLista(forma.lista, forma.pausa))
            return Esito::Gestita;
        if (forma.conclusione)
            forma.conclusione();
        ConcludoLista(forma.lista);
        if (forma.fine)
            forma.fine();
        return Esito::Gestita;
    };
}

} // namespace ecu
