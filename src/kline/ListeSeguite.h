#pragma once
// The lists a screen starts, followed by the link from their start to their end, so that no
// exchange is ever given up without a word and a write queue outlives a lost link.
//
// A screen starts a list by handing its entry 0 to ImpostoMessaggioDifferito with the list's
// position at 0: the link then keeps a copy of the entries. An answer handler that sends the
// next entry (InvioProssimaRichiesta) or ends the list (ConcludoLista) has accepted the entry
// in flight, which counts as answered.
//
// The write queue (CodaMessaggi holding writes 0x3B):
// - a late answer drops the link as always, whether it belonged to one of the writes or to a
//   periodic request still pending when the queue was started; once the link is up again the
//   queue is sent again whole while the screen that queued it is in front: a leaving's queue
//   at once, ahead of the screen's start reads (a re-read would only refresh a screen about to
//   close); an edit's queue (DopoLetture) after them, the screen keeping its edits over the
//   re-read, unless the screen sends its set anew meanwhile, which takes the queue's place.
//   Until then the status line says that the write is being repeated, with the number of
//   attempts;
// - a queue whose writes go unanswered TentativiScrittura times is given up: once the link is
//   up again each write not confirmed is read back (0x21 with its LID and sub-identifier), and
//   its screen learns whether the ECU holds what the write carried, and which of them never
//   went in any attempt (the ECU holds what it held before those, whatever their read-back);
// - given up by a negative answer, by going unanswered, by its screen closing, by a new queue
//   that leaves some of its sets out, or by the link being closed: the screen that queued it
//   learns which writes did not reach the ECU and tells the installer itself, or else the link
//   tells which sets did not reach the ECU, in a notice that stays until acknowledged.
// The start list (SequenzaMessaggi) given up by a negative answer tells which sets were not
// read (the screen keeps showing the working files' values); one that reads nothing, a command
// held there to go again after a rebuild, tells nothing.
#include "kline/StatoLink.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kline {

// Why a followed list was given up.
// RispostaInutilizzabile: the ECU answered, the same way each time, with an answer the tool
// cannot use (its reason is kept in MotivoRinuncia).
enum class MotivoAbbandono { RispostaNegativa, VideataChiusa, CollegamentoChiuso, SenzaRisposta, Sostituita,
                             RispostaInutilizzabile };

// A write queue whose answers are lost this many times (its first sending and two repeats) is
// given up: the link parameters name no repeat count of their own.
constexpr int TentativiScrittura = 3;

// Why a followed list was given up, in the installer's words.
QString TestoMotivo(MotivoAbbandono motivo);

// The request code of the read-backs of writes given up without answer.
constexpr int CodiceRilettura = 9980;

// What the read-back of a write given up without answer found: the ECU holds what the write
// carried, holds something else, or could not be read (the read-back refused, unanswered,
// given up with its screen or the link, or a set the ECU only takes): what it holds is unknown.
enum class EsitoRilettura { Tenuta, NonTenuta, NonRiletta };

// What the screen that queued the writes learns of them (the screens' shared kit installs it;
// each call names the screen by its VideataAttiva):
struct OsservatoreScritture
{
    // A queue started (or one in place of another): its writes in order.
    std::function<void(int videata, const QList<QByteArray> &scritture)> Avviate;
    // One write the ECU confirmed.
    std::function<void(int videata, const QByteArray &scrittura)> Confermata;
    // Writes given up: the first refused or not answered, the rest not sent; why, in the
    // installer's words. The first partite of them may have reached the ECU (sent in one of
    // the queue's attempts, or of a set whose write went out unanswered in the queue it took
    // the place of); the rest never went in any attempt. True when the screen told the
    // installer itself.
    std::function<bool(int videata, const QList<QByteArray> &scritture, int partite, MotivoAbbandono motivo,
                       const QString &testo)>
        NonPrese;
    // A write given up without answer, read back: what the read-back found.
    std::function<void(int videata, const QByteArray &scrittura, EsitoRilettura esito)> Riletta;
    // The queue's last write confirmed, or the last read-back answered: nothing of the screen's
    // is in flight any more.
    std::function<void(int videata)> Conclusa;
};
void ImpostoOsservatoreScritture(OsservatoreScritture osservatore);

// The read request of a write's set (0x21, the LID and, for the sets by row or probe, the
// sub-identifier); empty for a set the ECU only takes, or whose read does not give back what
// its write carries.
QByteArray RichiestaRilettura(const QByteArray &scrittura);
// The answer to a read-back, and its refusal: the next read-back goes, or the list ends.
void RispostaRilettura(const QByteArray &payload);
void RiletturaRifiutata();

// A write (0x3B) request.
bool Scrittura(const QByteArray &payload);

// ImpostoMessaggioDifferito calls it for every pending request: the start of a list when the
// payload and code are its entry 0 and its position is 0.
void SeguoAvvioLista(const QByteArray &payload, int codice);
// The entry in flight of the list was accepted (before the list advances), and the end of a
// list after its last accepted answer.
void SeguoConferma(const ListaRichieste &lista);
void SeguoFineLista(const ListaRichieste &lista);

// A late answer or a failed connection attempt while a write queue is unconfirmed: marked to
// go again, one attempt more counted. True when a write queue is waiting to be repeated.
bool SeguoTimeOut();
bool SeguoTentativoFallito();
bool CodaDaRipetere();
// After the link is up again: the write queue sent again from its entry 0, or the writes given
// up without answer read back, when their screen is still in front.
void RipetoCodaDopoCollegamento();
// The status line's text while the link is up: the repeat of a write queue with its attempts,
// that the ECU does not answer a write given up, or the connected text.
QString TestoStatoCollegato();
// A good answer of the ECU to a keep-alive: the status line may say connected again.
void RispostaBuona();

// The write queue stopped and forgotten without a word, so that no rebuild sends it again:
// for a command whose effect belongs to the exchange that sent it (the image upload's
// changeover command, whose read is not resumed).
void TralascioCoda();

// The followed lists given up: a notice for every set that did not reach the ECU (write queue)
// or was not read (start list).
void AbbandonoListe(MotivoAbbandono motivo);

// A screen closes: its lists given up (with their notice), both lists stopped, the pending
// request emptied, and the keep-alive alone in the periodic list until the next screen loads
// its own. The shell calls it from ChiudoVideata.
void ChiusuraVideata();

// The language name of the set a request reads or writes: [INTERRUZIONI] "INSIEME.<LID>",
// else "INSIEME" with the LID in hex.
QString NomeInsieme(const QByteArray &payload);

// A notice about an exchange given up: traced, logged and handed to the main window, which
// shows it in a message box once the event in progress is over.
void AvvisoInterruzione(const QString &testo);

// Texts of section "INTERRUZIONI", plain or with their place markers filled with the values.
QString TestoInterruzione(const char *chiave);
QString TestoInterruzione(const char *chiave, const QStringList &valori);

} // namespace kline
