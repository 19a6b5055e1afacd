#pragma once
// The request machinery: the start list and the write queue, the pending request, one request
// outstanding at a time, the per-screen steps of the common paths, and the helpers the answer
// handlers use.
#include "kline/Avvisi.h"
#include "kline/StatoLink.h"

#include <QByteArray>

namespace kline {

// Sends a payload as the request in flight: framed, traced, written; CodiceRichiesta, the
// answer time-out armed, sending held until the answer. Throws ErroreTrama when the payload
// cannot be framed (nothing is sent then).
void InvioRichiesta(const QByteArray &payload, int codice, int timeOutMs);

// Advances the list and sends that entry; false at its end (the position stays advanced) or
// when the list is inactive (nothing changes).
bool InvioProssimaRichiesta(ListaRichieste &lista);

// Both lists stopped and the pending request emptied; the periodic list is untouched.
void FermoSequenze();

// The pause an answer handler waits before its next request: the pause between messages
// less what the handler's own work has taken since the answer arrived (or since it last
// wrote), so that the line is quiet for the pause and no longer. Outside a handler, the
// whole pause.
double PausaDopoRisposta();

// The send interval, keeping the send timer's enabled state.
void ImpostoIntervalloInvio(int ms);

// The end of a screen's list: code -1, the list inactive (unless the end's observers started it
// again: the new list goes on), the screen enabled, sending allowed.
void ConcludoLista(ListaRichieste &lista);

// True when the seconds clock has passed limite seconds since inizio (taken to the hundredth,
// rounded down; a midnight wrap adds 86400).
bool ControlloTempoScaduto(double inizio, double limite);

// The answer time-out's switch as the holders of the time-out reach it: the link's own
// (TimeOutReq), or the one a caller puts in front of it (the screens' write-queue services,
// which a test may replace).
class InterruttoreTimeOut
{
public:
    virtual ~InterruttoreTimeOut() = default;
    virtual bool TimeOutAttivo() const = 0;
    virtual void AbilitoTimeOut(bool attivo) = 0;
};

// Holds the answer time-out off during long local work (a file copied, a queue filled, a grid
// rewritten) and gives it back its enabled state afterwards: TimeOutReq itself, or through the
// switch given; a guard made with attivo false touches nothing.
class SospendoTimeOut
{
public:
    SospendoTimeOut();
    explicit SospendoTimeOut(InterruttoreTimeOut &interruttore, bool attivo = true);
    ~SospendoTimeOut();
    SospendoTimeOut(const SospendoTimeOut &) = delete;
    SospendoTimeOut &operator=(const SospendoTimeOut &) = delete;

private:
    InterruttoreTimeOut *interruttore_ = nullptr;
    bool tenuto_ = true;
    bool attivo_;
};

// A screen's steps of the time-out path and of the resumption.
void RegistroPassiVideata(int videata, PassiVideata passi);
// The give-up of negative answers for request codes minimo..massimo.
void RegistroBandaNegativa(int minimo, int massimo, std::function<void(int codice)> rinuncia);

// After every link-up: ProseguoDopoCollegamento, then RiprendoOperazione.
void ProseguoDopoCollegamento();
void RiprendoOperazione();

} // namespace kline
