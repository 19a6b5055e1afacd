#include "RisposteNegative.h"

#include "kline/AccessoSicuro.h"
#include "kline/Avvisi.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "shell/Testi.h"

#include <algorithm>
#include <stdexcept>

namespace kline {

namespace {

template <std::size_t N>
bool Contiene(const std::array<int, N> &codici, int codice)
{
    return std::find(codici.begin(), codici.end(), codice) != codici.end();
}

// The late-answer path takes over this soon.
constexpr int TimeOutRicostruzione = 200;

} // namespace

QString TestoRispostaNegativa(int codice)
{
    const QString sezione = QStringLiteral("ERRORI");
    const QString esa = QStringLiteral("%1").arg(codice, 2, 16, QLatin1Char('0')).toUpper();
    // A code the language file does not name is told as a negative answer, with its code.
    const QString chiave = shell::EsisteTesto(sezione, esa) ? esa : QStringLiteral("SCONOSCIUTO");
    return shell::LeggoTesto(sezione, chiave) + QStringLiteral(" (cod. ") + esa + QStringLiteral("H)");
}

void InterpretoRispostaNegativa(const QByteArray &payload)
{
    if (payload.size() < 3)
        throw std::out_of_range("negative answer without its code");
    auto &s = stato();
    const auto servizio = std::uint8_t(payload[1]);
    const auto nrc = std::uint8_t(payload[2]);
    const int codice = s.CodiceRichiesta;

    s.TimeOutReq.fermo();
    s.UltimoCodiceNegativo = nrc;
    const QString testo = TestoRispostaNegativa(nrc);
    emit avvisi().puntatoreOccupato(false);
    emit avvisi().segnalazione1(testo);
    s.DurataNeg.avvio(5000);

    // A read-back of a write given up, refused: the next read-back goes.
    if (codice == CodiceRilettura && !s.RichiestaCiclica) {
        RiletturaRifiutata();
        return;
    }

    const bool ripeto = servizio == 0x33
        && ((nrc == 0x21 && Contiene(CodiciRipetoOccupato, codice))
            || (nrc == 0x78 && Contiene(CodiciRipetoInAttesa, codice)));
    if (ripeto && s.ContaRitentativi < MassimoRitentativi && !s.UltimaRichiesta.Messaggio.isEmpty()) {
        ++s.ContaRitentativi;
        const RichiestaDifferita r = s.UltimaRichiesta;
        InvioRichiesta(r.Messaggio, r.Codice, r.TimeOut);
        return;
    }
    // A refused security access: the ECU is reset and the run starts again after the
    // reconnection, under the same code; refused once too often, the run gives up.
    if (servizio == ServizioAccessoSicuro && nrc == 0x22 && RitentoAccessoRifiutato()) {
        InvioRichiesta(RichiestaReset(), codice, 2000);
        return;
    }

    RinuncioRichiesta(codice, testo);
}

void RinuncioRichiesta(int codice, const QString &motivo, MotivoAbbandono tipo)
{
    auto &s = stato();
    s.MotivoRinuncia = motivo;
    // A refused periodic request belongs to no list: a list started since and still pending
    // goes on.
    const bool ciclica = s.RichiestaCiclica;
    s.RichiestaCiclica = false;
    const RichiestaDifferita attesa = s.MessaggioDifferito;
    if (!ciclica)
        AbbandonoListe(tipo);
    for (const auto &banda : agganci().Bande)
        if (codice >= banda.minimo && codice <= banda.massimo && banda.Rinuncia)
            banda.Rinuncia(codice);
    // A list a screen started while it was told (a leaving's write, sent once the refused edit
    // had ended) is a new one: it goes on, and its outcome reaches the screen.
    const RichiestaDifferita &nuova = s.MessaggioDifferito;
    const bool richiestaNuova = !nuova.Messaggio.isEmpty()
                                && (nuova.Messaggio != attesa.Messaggio || nuova.Codice != attesa.Codice);
    const auto avviataOra = [&](const ListaRichieste &lista) {
        return richiestaNuova && lista.PosizioneLista == 0 && lista.MessaggioLista[0] == nuova.Messaggio
               && lista.CodiceLista[0] == nuova.Codice;
    };

    // A periodic request runs under whatever code was left (1 after the session start): its
    // refusal always lets the sending go on, or the link would stand still.
    if (ciclica) {
        emit avvisi().videataAbilitata(true);
        s.PossoInviare = true;
    } else if (codice == CodiceResetDopoRinuncia && s.CodiceRichiesta == CodiceResetDopoRinuncia) {
        // The ECU refused the reset that follows a refused request: it stays as that request
        // left it, and the link would wait for ever. It is rebuilt as after a lost answer, so
        // the session starts again and the screen in front takes it from there.
        s.ResetRifiutato = true;
        s.TimeOutReq.avvio(TimeOutRicostruzione);
    } else if (s.CodiceRichiesta != CodiceResetDopoRinuncia && s.CodiceRichiesta != 1) {
        emit avvisi().videataAbilitata(true);
        for (ListaRichieste *lista : {&s.SequenzaMessaggi, &s.CodaMessaggi})
            if (!avviataOra(*lista))
                lista->PosizioneLista = -1;
        s.CodiceRichiesta = -1;
        s.PossoInviare = true;
    }
}

} // namespace kline
