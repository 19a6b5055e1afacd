/*
 * Follows the two request lists of the link, the message queue and the start sequence, through
 * copies that record how many entries were answered. SeguoAvvioLista() takes the copy when a
 * list's first entry goes out, and SeguoConferma() and SeguoFineLista() raise the count until the
 * list is complete and forgotten. After a time-out a queue with writes is marked to go again, and
 * RipetoCodaDopoCollegamento() puts it back whole. Lists given up instead are reported by the
 * names of their unanswered sets. All of this lives in stato(), beside the live lists.
 */
#include "ListeSeguite.h"

#include "link/Avvisi.h"
#include "link/Collegamento.h"
#include "link/Richieste.h"
#include "link/RisposteNegative.h"
#include "link/Traccia.h"
#include "link/Trama.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(logLink)

namespace kline {

namespace {

constexpr std::uint8_t ServizioScrittura = 0x3B;

constexpr std::uint8_t ServizioLettura = 0x21;

} // namespace

bool Scrittura(const QByteArray &payload)
{
    return !payload.isEmpty() && std::uint8_t(payload[0]) == ServizioScrittura;
}

namespace {

bool Lettura(const QByteArray &payload)
{
    return !payload.isEmpty() && std::uint8_t(payload[0]) == ServizioLettura;
}

bool Qualsiasi(const QByteArray &)
{
    return true;
}

int VociDi(const ListaRichieste &lista)
{
    int n = 0;
    // Code -1 ends a list; a full list has no such mark, so the array size is checked first.
    while (n < NumeroVociLista && lista.CodiceLista[std::size_t(n)] != -1)
        ++n;
    return n;
}

bool ConScritture(const ListaRichieste &lista, int voci)
{
    for (int i = 0; i < voci; ++i)
        if (Scrittura(lista.MessaggioLista[std::size_t(i)]))
            return true;
    return false;
}

void Copio(ListaSeguita &seguita, const ListaRichieste &lista, int voci)
{
    // The count of attempts is saved across reset(), so a queue sent again still knows it went
    // through a rebuild.
    const int tentativi = seguita.Tentativi;
    seguita.reset();
    seguita.Attiva = true;
    seguita.Videata = shell::stato().VideataAttiva;
    seguita.Copia = lista;
    // Position -1 means not running: the copy is only a store, and the live list carries the
    // progress.
    seguita.Copia.PosizioneLista = -1;
    seguita.Voci = voci;
    seguita.Tentativi = tentativi;
}

// The names of the entries of one kind (the writes, or any) from the first one not answered,
// each set once.
QStringList NomiNonConfermati(const ListaSeguita &seguita, bool (*delTipo)(const QByteArray &))
{
    QStringList nomi;
    for (int i = seguita.Confermate; i < seguita.Voci; ++i) {
        const QByteArray &payload = seguita.Copia.MessaggioLista[std::size_t(i)];
        if (!delTipo(payload))
            continue;
        const QString nome = NomeInsieme(payload);
        if (!nomi.contains(nome))
            nomi << nome;
    }
    return nomi;
}

// The (service, LID) pairs of a list's entries.
QList<QByteArray> Insiemi(const ListaRichieste &lista, int da, int voci)
{
    QList<QByteArray> insiemi;
    // Two bytes identify a set whatever data follow, so lists can be compared by what they address
    // rather than by values.
    for (int i = da; i < voci; ++i)
        insiemi << lista.MessaggioLista[std::size_t(i)].left(2);
    return insiemi;
}

void ComunicoScrittureMancanti(const QStringList &nomi, const QString &motivo)
{
    // Names and reason go into arg() together, so a percent sign in a name is not taken for a
    // placeholder.
    if (!nomi.isEmpty())
        AvvisoInterruzione(TestoInterruzione("SCRITTURE").arg(nomi.join(QStringLiteral(", ")), motivo));
}

// A followed list whose list was stopped some other way (a screen emptying it itself) is
// forgotten without a word: only a list still running, or waiting to go again, is told.
void AbbandonoCoda(ListaSeguita &coda, const QString &motivo)
{
    if (!coda.Attiva)
        return;
    // Both the running state and the names are read before reset() clears them. The signal goes
    // out only after it, so a slot that starts a new queue does not have it wiped here.
    const bool inCorso = coda.DaRipetere || stato().CodaMessaggi.PosizioneLista >= 0;
    const QStringList nomi = NomiNonConfermati(coda, &Scrittura);
    coda.reset();
    if (inCorso)
        ComunicoScrittureMancanti(nomi, motivo);
}

void AbbandonoSequenza(ListaSeguita &sequenza, const QString &motivo)
{
    if (!sequenza.Attiva)
        return;
    const bool inCorso = stato().SequenzaMessaggi.PosizioneLista >= 0;
    // A start list that reads nothing (a command or a reset held there to go again after a
    // rebuild) leaves no screen on the working files' values: nothing to tell.
    bool legge = false;
    // One read entry is enough for the whole list to be told, and then unanswered entries of other
    // kinds are named as well.
    for (int i = 0; i < sequenza.Voci; ++i)
        legge = legge || Lettura(sequenza.Copia.MessaggioLista[std::size_t(i)]);
    const QStringList nomi = legge ? NomiNonConfermati(sequenza, &Qualsiasi) : QStringList();
    sequenza.reset();
    if (inCorso && !nomi.isEmpty())
        AvvisoInterruzione(TestoInterruzione("LETTURE").arg(nomi.join(QStringLiteral(", ")), motivo));
}

QString TestoMotivo(MotivoAbbandono motivo)
{
    switch (motivo) {
    case MotivoAbbandono::RispostaNegativa: return TestoRispostaNegativa(stato().UltimoCodiceNegativo);
    case MotivoAbbandono::VideataChiusa: return TestoInterruzione("MOTIVO.CHIUSA");
    case MotivoAbbandono::CollegamentoChiuso: return TestoInterruzione("MOTIVO.SCOLLEGATO");
    }
    return {};
}

ListaSeguita *SeguitaDi(const ListaRichieste &lista)
{
    // Lists are recognised by address, not content: a copy of the queue passed here is followed by
    // nothing and gives null.
    auto &s = stato();
    if (&lista == &s.CodaMessaggi)
        return &s.CodaSeguita;
    if (&lista == &s.SequenzaMessaggi)
        return &s.SequenzaSeguita;
    return nullptr;
}

void Concludo(ListaSeguita &seguita)
{
    // Read before reset(). Only a queue that timed out at least once restores the connected text;
    // an ordinary end stays silent.
    const bool riparata = seguita.Tentativi > 0;
    seguita.reset();
    if (riparata) {
        TraccioEvento(QStringLiteral("write queue confirmed after the rebuild"));
        emit avvisi().segnalazione(CompongoTestoCollegato(), ColoreCollegato());
    }
}

} // namespace

QString TestoInterruzione(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("INTERRUZIONI"), QString::fromLatin1(chiave));
}

QString NomeInsieme(const QByteArray &payload)
{
    // A payload without a second byte counts as LID 0. LID 0x0A looks up "INSIEME.0A" and, if that
    // text is empty, puts 0A into the general "INSIEME" text.
    const int lid = payload.size() >= 2 ? std::uint8_t(payload[1]) : 0;
    const QString esa = QStringLiteral("%1").arg(lid, 2, 16, QLatin1Char('0')).toUpper();
    const QString nome = shell::LeggoTesto(QStringLiteral("INTERRUZIONI"), QStringLiteral("INSIEME.") + esa);
    return nome.isEmpty() ? TestoInterruzione("INSIEME").arg(esa) : nome;
}

void SeguoAvvioLista(const QByteArray &payload, int codice)
{
    auto &s = stato();
    for (ListaRichieste *lista : {&s.CodaMessaggi, &s.SequenzaMessaggi}) {
        // A list has just started when it stands at entry 0 and that entry is the message being
        // sent. Both lists are tried, since nothing rules out the same first entry in each.
        if (lista->PosizioneLista != 0 || lista->CodiceLista[0] != codice || lista->MessaggioLista[0] != payload)
            continue;
        const int voci = VociDi(*lista);
        if (lista == &s.SequenzaMessaggi) {
            Copio(s.SequenzaSeguita, *lista, voci);
            // Copio() carries the old count over, but a start sequence is not repeated from its
            // copy, so it begins at zero.
            s.SequenzaSeguita.Tentativi = 0;
            continue;
        }
        // A queue that only reads is not followed. It also leaves the record of an earlier write
        // queue as it was.
        if (!ConScritture(*lista, voci))
            continue;
        ListaSeguita &coda = s.CodaSeguita;
        // A new queue in place of one not confirmed: the sets it leaves out are told.
        if (coda.Attiva) {
            const QList<QByteArray> nuovi = Insiemi(*lista, 0, voci);
            QStringList mancanti;
            for (int i = coda.Confermate; i < coda.Voci; ++i) {
                const QByteArray &vecchio = coda.Copia.MessaggioLista[std::size_t(i)];
                const QString nome = NomeInsieme(vecchio);
                // An unconfirmed 3B 10 AA is covered by a new 3B 10 BB, as service and LID agree,
                // but not by 21 10. A queue put back after a rebuild covers all its own sets, so
                // it reports none.
                if (Scrittura(vecchio) && !nuovi.contains(vecchio.left(2)) && !mancanti.contains(nome))
                    mancanti << nome;
            }
            ComunicoScrittureMancanti(mancanti, TestoInterruzione("MOTIVO.NUOVA"));
        }
        Copio(coda, *lista, voci);
    }
}

void SeguoConferma(const ListaRichieste &lista)
{
    ListaSeguita *seguita = SeguitaDi(lista);
    if (!seguita || !seguita->Attiva || lista.PosizioneLista < 0)
        return;
    // An answer to entry 2 makes three entries confirmed. The maximum keeps the count from going
    // back.
    seguita->Confermate = std::max(seguita->Confermate, lista.PosizioneLista + 1);
}

void SeguoFineLista(const ListaRichieste &lista)
{
    ListaSeguita *seguita = SeguitaDi(lista);
    if (!seguita || !seguita->Attiva)
        return;
    const int posizione = lista.PosizioneLista;
    if (posizione >= 0) {
        // A position still on a valid entry counts that entry as answered: position 2 gives 3. On
        // the end mark, or past the array, the position is itself the count.
        const bool inVolo = posizione < NumeroVociLista && lista.CodiceLista[std::size_t(posizione)] != -1;
        seguita->Confermate = std::max(seguita->Confermate, posizione + (inVolo ? 1 : 0));
    }
    // A list that ended short stays followed, so that its missing sets can still be told or sent
    // again.
    if (seguita->Confermate >= seguita->Voci)
        Concludo(*seguita);
}

bool CodaDaRipetere()
{
    const ListaSeguita &coda = stato().CodaSeguita;
    return coda.Attiva && coda.DaRipetere;
}

bool SeguoTimeOut()
{
    // Only the write queue is marked; false tells the caller that no followed queue is there to
    // repeat.
    ListaSeguita &coda = stato().CodaSeguita;
    if (!coda.Attiva)
        return false;
    coda.DaRipetere = true;
    ++coda.Tentativi;
    return true;
}

bool SeguoTentativoFallito()
{
    ListaSeguita &coda = stato().CodaSeguita;
    // Counts only while a repeat is pending, so failures with no queue waiting leave the attempts
    // alone.
    if (!CodaDaRipetere())
        return false;
    ++coda.Tentativi;
    return true;
}

void RipetoCodaDopoCollegamento()
{
    auto &s = stato();
    ListaSeguita &coda = s.CodaSeguita;
    if (!CodaDaRipetere())
        return;
    // Writes belong to the screen that asked for them and are not sent under another one.
    // DaRipetere must still be set here: AbbandonoCoda() relies on it to tell the user about a
    // queue that is no longer running.
    if (shell::stato().VideataAttiva != coda.Videata) {
        AbbandonoCoda(coda, TestoInterruzione("MOTIVO.CHIUSA"));
        return;
    }
    coda.DaRipetere = false;
    // The whole list goes again, including entries already answered. Keeping the old count would
    // let the repeated queue pass as complete too early, since the count never goes down.
    coda.Confermate = 0;
    s.CodaMessaggi = coda.Copia;
    s.CodaMessaggi.PosizioneLista = 0;
    // The deferred message must be the list's own first entry, code and payload alike, or
    // SeguoAvvioLista() would not recognise the start.
    s.MessaggioDifferito = {s.CodaMessaggi.MessaggioLista[0], s.CodaMessaggi.CodiceLista[0],
                            s.CodaMessaggi.TimeOutLista[0]};
    // The first time-out sets the count to 1, so the first repeat is traced as attempt 2.
    TraccioEvento(QStringLiteral("write queue sent again, attempt %1").arg(coda.Tentativi + 1));
}

void TralascioCoda()
{
    auto &s = stato();
    if (s.CodaSeguita.Attiva)
        TraccioEvento(QStringLiteral("write queue dropped, not to be sent again"));
    // Cleared directly instead of through AbbandonoCoda(), so the user gets no message, only the
    // trace line.
    s.CodaSeguita.reset();
    s.CodaMessaggi.Fermo();
}

void AbbandonoListe(MotivoAbbandono motivo)
{
    auto &s = stato();
    // Indexed by the value of MotivoAbbandono: the texts must stay in the order of its
    // enumerators, and a new one needs an entry here.
    static const char *const nomi[] = {"negative answer", "screen closed", "link closed"};
    if (s.CodaSeguita.Attiva || s.SequenzaSeguita.Attiva)
        TraccioEvento(QStringLiteral("lists given up: %1").arg(QLatin1String(nomi[int(motivo)])));
    // Unconfirmed writes are told whatever the reason, because the user may believe they reached
    // the ECU.
    AbbandonoCoda(s.CodaSeguita, TestoMotivo(motivo));
    // A start list the installer leaves, or one cut by the link closing, needs no word: the
    // screen is going. A refused read leaves the screen on the working files' values.
    if (motivo == MotivoAbbandono::RispostaNegativa)
        AbbandonoSequenza(s.SequenzaSeguita, TestoMotivo(motivo));
    else
        s.SequenzaSeguita.reset();
}

void ChiusuraVideata()
{
    // Comes before FermoSequenze(), since giving up reads the list positions to decide whether the
    // user must be told.
    AbbandonoListe(MotivoAbbandono::VideataChiusa);
    FermoSequenze();
    ImpostoMantenimento();
}

void AvvisoInterruzione(const QString &testo)
{
    // The trace and the log get the text before the signal, so it is recorded ahead of anything a
    // directly connected slot does.
    TraccioEvento(testo);
    qCWarning(logLink).noquote() << testo;
    emit avvisi().operazioneInterrotta(testo);
}

} // namespace kline
