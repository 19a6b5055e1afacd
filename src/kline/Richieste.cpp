/*
 * Sends one request at a time over the link and moves through request lists. InvioRichiesta
 * records what it sent in the shared StatoLink and clears PossoInviare; InvioProssimaRichiesta
 * hands it the next list entry, and ConcludoLista sets PossoInviare again when a list is over. The
 * other functions pace the answer handlers, hold the answer time-out off, and store or look up the
 * screens' hooks in agganci().
 */
#include "Richieste.h"

#include "kline/Collegamento.h"
#include "kline/ListeSeguite.h"
#include "kline/Trama.h"
#include "platform/Clock.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <algorithm>
#include <cmath>

namespace kline {

void InvioRichiesta(const QByteArray &payload, int codice, int timeOutMs)
{
    auto &s = stato();
    // Written before any state changes: if framing throws, UltimaRichiesta and the time-out still
    // belong to the previous request.
    InvioPayload(payload);
    s.UltimaRichiesta = {payload, codice, timeOutMs};
    s.CodiceRichiesta = codice;
    s.TimeOutReq.avvio(timeOutMs);
    s.PossoInviare = false;
    s.RichiestaCiclica = false;
}

bool InvioProssimaRichiesta(ListaRichieste &lista)
{
    if (lista.PosizioneLista == -1)
        return false;
    // Runs before the increment, while PosizioneLista is still the entry sent last.
    SeguoConferma(lista);
    ++lista.PosizioneLista;
    // The bound is tested first: a list with all 121 entries used has no -1 mark and ends at
    // position 121 without reading past the array.
    if (lista.PosizioneLista >= NumeroVociLista || lista.CodiceLista[lista.PosizioneLista] == -1)
        return false;
    const int i = lista.PosizioneLista;
    InvioRichiesta(lista.MessaggioLista[i], lista.CodiceLista[i], lista.TimeOutLista[i]);
    return true;
}

void FermoSequenze()
{
    auto &s = stato();
    s.SequenzaMessaggi.Fermo();
    s.CodaMessaggi.Fermo();
    s.MessaggioDifferito = RichiestaDifferita();
}

double PausaDopoRisposta()
{
    const auto &s = stato();
    const double pausa = PausaTraMessaggi();
    if (!s.RispostaInGestione || pausa <= 0)
        return pausa;
    // With a pause of 0.05 s and 0.03 s gone since the later of the two times, 0.02 s remain;
    // after 0.08 s the result is 0.
    const qint64 ultimo = std::max(s.ArrivoRispostaUs, s.UltimoInvioUs);
    const double trascorso = double(AdessoUs() - ultimo) / 1e6;
    return std::clamp(pausa - trascorso, 0.0, pausa);
}

void ImpostoIntervalloInvio(int ms)
{
    auto &t = stato().InvioMessaggio;
    const bool attivo = t.enabled();
    t.setInterval(ms);
    t.setEnabled(attivo);
}

void ConcludoLista(ListaRichieste &lista)
{
    auto &s = stato();
    const int avvii = lista.Avvii;
    SeguoFineLista(lista);
    s.CodiceRichiesta = -1;
    // The end's own observers may start the list again (a leaving that waited for the write in
    // flight sends its exit writes once it is confirmed): the new list keeps its position, so
    // that its answers are followed as its own. Its first request is only pending yet.
    if (lista.Avvii == avvii)
        lista.PosizioneLista = -1;
    s.PossoInviare = true;
    emit avvisi().videataAbilitata(true);
    emit avvisi().puntatoreOccupato(false);
}

bool ControlloTempoScaduto(double inizio, double limite)
{
    double trascorso = platform::clock().secondsSinceMidnight() - std::floor(inizio * 100.0) / 100.0;
    // Started at 86399.50 and read at 0.50, the difference is -86399, which becomes 1 s.
    if (trascorso < 0)
        trascorso += 86400.0;
    return trascorso >= limite;
}

SospendoTimeOut::SospendoTimeOut() : attivo_(stato().TimeOutReq.enabled())
{
    stato().TimeOutReq.fermo();
}

SospendoTimeOut::SospendoTimeOut(InterruttoreTimeOut &interruttore, bool attivo)
    : interruttore_(&interruttore), tenuto_(attivo), attivo_(attivo && interruttore.TimeOutAttivo())
{
    if (tenuto_)
        interruttore_->AbilitoTimeOut(false);
}

SospendoTimeOut::~SospendoTimeOut()
{
    // Nothing was switched off, so there is nothing to give back.
    if (!tenuto_)
        return;
    if (interruttore_)
        interruttore_->AbilitoTimeOut(attivo_);
    else
        stato().TimeOutReq.setEnabled(attivo_);
}

void RegistroPassiVideata(int videata, PassiVideata passi)
{
    // Registering a screen again replaces its earlier steps.
    agganci().Videate[videata] = std::move(passi);
}

void RegistroBandaNegativa(int minimo, int massimo, std::function<void(int codice)> rinuncia)
{
    // Bands add up: RinuncioRichiesta runs each one whose range holds the code, both ends
    // included.
    agganci().Bande.push_back({minimo, massimo, std::move(rinuncia)});
}

void ProseguoDopoCollegamento()
{
    const auto &s = stato();
    const int videata = shell::stato().VideataAttiva;
    if (videata == shell::CodiceVideata::VisInf || videata == shell::CodiceVideata::ProgUPG)
        return;
    if (s.LivelloCaricatore < 14) {
        // Cleared before the signal, so its observers find no request code.
        stato().CodiceRichiesta = -1;
        emit avvisi().aperturaProgUPG();
    } else if (s.VersioneSoftware >= 1 && s.VersioneSoftware <= 10) {
        // Version 0, the value after a reset, lies outside 1..10 and closes nothing.
        emit avvisi().chiusuraVideata(shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_83")));
    }
}

void RiprendoOperazione()
{
    // Looked up with find, since operator[] would add an empty entry for a screen without steps.
    const auto it = agganci().Videate.find(shell::stato().VideataAttiva);
    if (it != agganci().Videate.end() && it->second.Ripresa)
        it->second.Ripresa(stato().CodiceRichiesta);
}

} // namespace kline
