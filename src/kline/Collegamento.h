#pragma once
// The connection to the ECU and the session: initialisation (quick or 5 baud), session start,
// identification with the edition check, baud switch, keep-alive, the send timer and the
// answer time-out, the receive event and the answer dispatch.
//
// Everything runs on the user-interface thread. The two timers live in the link state and
// fire from EseguoTimer(): the program drives it from the event loop with AvvioMotoreTimer(),
// tests move a FakeClock and call it themselves.
#include <QByteArray>
#include <QString>

#include "kline/Avvisi.h"
#include "kline/Servizi.h"

#include <array>

namespace platform {
class SerialPort;
}

namespace kline {

// Request codes kept across a link rebuild.
constexpr std::array<int, 18> CodiciRipresa = {100, 126, 160, 168, 600, 626, 800, 826, 1020,
                                               1035, 1040, 1050, 1060, 1070, 1080, 1100, 1500, 1511};
bool CodiceDaRiprendere(int codice);

// Request code of the session start (a plain connection).
constexpr int CodiceAvvioSessione = 1;
// The link-lost dialog is asked for once per loss, by whichever comes first: failed connection
// attempts in a row, lost periodic answers (round(15000 / Distanza_TP) of them), or the ECU
// silent for as long as that many periods (about 15 s) through lost answers and failed
// attempts alike, from the first request it left unanswered. A failure that ends after that
// time asks for it; an attempt due after it is not made.
constexpr int LimiteInizializzazioniFallite = 5;
int LimiteTentativiFalliti();
qint64 LimiteSilenzioMs();
// Answers to one request of a list refused this many times in a row, for the same reason: the
// request is given up with its list instead of the link being rebuilt once more.
constexpr int LimiteRifiutiUguali = 3;

// While the link-lost dialog is shown no connection attempt is made (one under way ends as it
// ends); once it is closed the counts of failures and the silence start again from zero and,
// unless the link was closed meanwhile, the next attempt goes at once.
//
// The main window is held during a connection attempt, except while the link is retried (an
// answer lost, an attempt failed, until the link is up again): the installer can then leave
// the screen in front, or switch to offline, between and during the attempts alike.
void SospendoCollegamento();
void RiprendoCollegamento();

// The key byte the ECU sends second, in both initialisations.
constexpr std::uint8_t SecondoByteChiave = 0x8F;
// Baud of the quick and of the 5-baud initialisation.
constexpr int BaudInitVeloce = 19200;
constexpr int BaudInitCinque = 10400;

// Resets the link state for the start-up (family flags from the edition, identity empty).
void AzzeroStatoLink();

// Attaches the port the link uses (not owned) and its receive event.
void CollegoPorta(platform::SerialPort *porta);

// Opening a function group online while not linked: the keep-alive 0x3E alone in the
// periodic list (Distanza_TP, Tempo_TP) and the send timer started after 50 ms.
void ImpostoMantenimento();
void AvvioCollegamento();

// Drops the link: timers off, link and send flags cleared, receive buffer, failure count and
// list positions reset, status labels emptied, the port closed.
void ChiudoCollegamento();

// The link rebuilt after an ECU reset: sending allowed, the link down and the send timer
// restarted after 50 ms; the send timer then connects again, keeping a code of CodiciRipresa
// for RiprendoOperazione.
void RicollegoDopoReset();

// The one pending request (payload framed when sent). Throws ErroreTrama for a payload that
// cannot be framed; nothing is stored then.
void ImpostoMessaggioDifferito(const QByteArray &payload, int codice, int timeOutMs, int intervalloMs);
// The pending request goes now instead of after the send timer's interval, as the timer's
// expiry sends it: at once when the line is free, else as soon as the request in flight is
// answered or the pause after the last message on the line is over. The timer's schedule
// stays; nothing changes while the link is down or the timer stopped (the link's own attempts
// keep their times).
void AnticipoMessaggioDifferito();

// Frames, traces and writes a payload; throws ErroreTrama when it cannot be framed.
void InvioPayload(const QByteArray &payload);
// Writes a frame to the port; errors are ignored.
void InvioTrama(const QByteArray &trama);

// Timer events and the receive event.
void TickInvioMessaggio();
void ScadenzaTimeOutReq();
void RicevoByte(const QByteArray &bytes);

// Fires every timer that is due at the clock in use, in order of expiry.
void EseguoTimer();
// Next expiry in ms of the clock, -1 when both timers are off.
qint64 ProssimaScadenzaMs();
// Runs the timers from the event loop (the program and end-to-end tests).
void AvvioMotoreTimer();

// One answer payload (service first), without header and checksum.
void AnalizzoRisposta(const QByteArray &payload);

// Handlers of answers by service, and of 0x61 answers by LID. A handler that throws takes
// the failure path: CodiceRichiesta restored, TimeOutReq re-armed at 200 ms.
void RegistroGestoreServizio(std::uint8_t servizio, GestoreRisposta gestore);
void RegistroGestoreLettura(std::uint8_t lid, GestoreRisposta gestore);
void CancelloGestori();
// The failure path of a handler: code put back, TimeOutReq re-armed at 200 ms; motivo (a text
// for the installer, such as the system's reason of a failed file) says why.
void FallimentoGestore(int codicePrecedente, const QString &motivo = QString());

// The keep-alive answer 0x7E + status byte while the link is up.
void ConfermoCollegamento(const QByteArray &payload);

// "SEGNALAZIONE_6" + " (" + baud + ", " + pause in ms + " )".
QString CompongoTestoCollegato();

// Empties the identity and the values derived from it; family flags from the edition.
void AzzeroIdentificazione();
void ImpostoFamigliaDaEdizione();

} // namespace kline
