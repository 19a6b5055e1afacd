#include "ListeSeguite.h"

#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "kline/RisposteNegative.h"
#include "kline/Servizi.h"
#include "kline/Traccia.h"
#include "kline/Trama.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>

#include <utility>

Q_DECLARE_LOGGING_CATEGORY(logLink)

namespace kline {

namespace {

constexpr int TimeOutRilettura = 2000;

OsservatoreScritture osservatore;

// What of the write queue went out to the ECU over all its attempts (each sends it again whole
// from entry 0): entries 0..fino-1 went in one attempt or another; the writes of a queue it
// took the place of that went out without an answer (service and LID) may have reached the ECU
// for an entry of their set.
struct InviiCoda
{
    int fino = 0;
    QList<QByteArray> sostituite;
};
InviiCoda invii;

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

// The writes among entries da..voci-1 of a followed list's copy.
QList<QByteArray> ScrittureDa(const ListaSeguita &seguita, int da)
{
    QList<QByteArray> scritture;
    for (int i = std::max(0, da); i < seguita.Voci; ++i) {
        const QByteArray &payload = seguita.Copia.MessaggioLista[std::size_t(i)];
        if (Scrittura(payload))
            scritture << payload;
    }
    return scritture;
}

// Entries da..a-1 of the write queue have been accepted: its screen learns each write.
void ComunicoConfermate(const ListaSeguita &coda, int da, int a)
{
    if (!osservatore.Confermata)
        return;
    for (int i = std::max(0, da); i < std::min(a, coda.Voci); ++i) {
        const QByteArray &payload = coda.Copia.MessaggioLista[std::size_t(i)];
        if (Scrittura(payload))
            osservatore.Confermata(coda.Videata, payload);
    }
}

int VociDi(const ListaRichieste &lista)
{
    int n = 0;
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
    const int tentativi = seguita.Tentativi;
    const int perse = seguita.RispostePerse;
    seguita.reset();
    seguita.Attiva = true;
    seguita.Videata = shell::stato().VideataAttiva;
    seguita.Copia = lista;
    seguita.Copia.PosizioneLista = -1;
    seguita.Voci = voci;
    seguita.Tentativi = tentativi;
    seguita.RispostePerse = perse;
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
    for (int i = da; i < voci; ++i)
        insiemi << lista.MessaggioLista[std::size_t(i)].left(2);
    return insiemi;
}

void ComunicoScrittureMancanti(const QStringList &nomi, const QString &motivo)
{
    if (!nomi.isEmpty())
        AvvisoInterruzione(TestoInterruzione("SCRITTURE", {nomi.join(QStringLiteral(", ")), motivo}));
}

// Whether entry i of the write queue may have reached the ECU: sent in one of its attempts, or
// of a set whose write went out unanswered in the queue it took the place of.
bool Partita(const ListaSeguita &coda, int i)
{
    return i < invii.fino || invii.sostituite.contains(coda.Copia.MessaggioLista[std::size_t(i)].left(2));
}

// The writes of the write queue given up from entry da on (those prese takes), in order, and
// how many of them, from the first, may have reached the ECU: up to the last one that may
// have; the rest never went in any attempt.
struct Abbandonate
{
    QList<QByteArray> scritture;
    int partite = 0;
};
Abbandonate AbbandonateDa(const ListaSeguita &coda, int da, const std::function<bool(const QByteArray &)> &prese = {})
{
    Abbandonate a;
    for (int i = std::max(0, da); i < coda.Voci; ++i) {
        const QByteArray &payload = coda.Copia.MessaggioLista[std::size_t(i)];
        if (!Scrittura(payload) || (prese && !prese(payload)))
            continue;
        a.scritture << payload;
        if (Partita(coda, i))
            a.partite = int(a.scritture.size());
    }
    return a;
}

// The entry of the write queue in flight went out: over every attempt, the furthest one sent.
void SegnoInviata(const ListaSeguita &coda)
{
    const auto &s = stato();
    const ListaRichieste &c = s.CodaMessaggi;
    const int i = c.PosizioneLista;
    if (!coda.Attiva || s.RichiestaCiclica || i < 0 || i >= coda.Voci)
        return;
    if (s.UltimaRichiesta.Messaggio == c.MessaggioLista[std::size_t(i)] && s.CodiceRichiesta == c.CodiceLista[std::size_t(i)])
        invii.fino = std::max(invii.fino, i + 1);
}

// Writes given up: their screen tells the installer, or else the link names their sets.
void ComunicoNonPrese(int videata, const Abbandonate &abbandonate, MotivoAbbandono tipo, const QString &motivo)
{
    const QList<QByteArray> &scritture = abbandonate.scritture;
    if (scritture.isEmpty())
        return;
    if (osservatore.NonPrese && osservatore.NonPrese(videata, scritture, abbandonate.partite, tipo, motivo))
        return;
    QStringList nomi;
    for (const QByteArray &payload : scritture) {
        const QString nome = NomeInsieme(payload);
        if (!nomi.contains(nome))
            nomi << nome;
    }
    ComunicoScrittureMancanti(nomi, motivo);
}

// A followed list whose list was stopped some other way (a screen emptying it itself) is
// forgotten without a word: only a list still running, or waiting to go again, is told.
void AbbandonoCoda(ListaSeguita &coda, MotivoAbbandono tipo, const QString &motivo)
{
    if (!coda.Attiva)
        return;
    const bool inCorso = coda.DaRipetere || stato().CodaMessaggi.PosizioneLista >= 0;
    const Abbandonate scritture = AbbandonateDa(coda, coda.Confermate);
    const int videata = coda.Videata;
    coda.reset();
    if (inCorso)
        ComunicoNonPrese(videata, scritture, tipo, motivo);
}

void AbbandonoSequenza(ListaSeguita &sequenza, const QString &motivo)
{
    if (!sequenza.Attiva)
        return;
    const bool inCorso = stato().SequenzaMessaggi.PosizioneLista >= 0;
    // A start list that reads nothing (a command or a reset held there to go again after a
    // rebuild) leaves no screen on the working files' values: nothing to tell.
    bool legge = false;
    for (int i = 0; i < sequenza.Voci; ++i)
        legge = legge || Lettura(sequenza.Copia.MessaggioLista[std::size_t(i)]);
    const QStringList nomi = legge ? NomiNonConfermati(sequenza, &Qualsiasi) : QStringList();
    sequenza.reset();
    if (inCorso && !nomi.isEmpty())
        AvvisoInterruzione(TestoInterruzione("LETTURE", {nomi.join(QStringLiteral(", ")), motivo}));
}

ListaSeguita *SeguitaDi(const ListaRichieste &lista)
{
    auto &s = stato();
    if (&lista == &s.CodaMessaggi)
        return &s.CodaSeguita;
    if (&lista == &s.SequenzaMessaggi)
        return &s.SequenzaSeguita;
    return nullptr;
}

void Concludo(ListaSeguita &seguita)
{
    const bool riparata = seguita.Tentativi > 0;
    const bool coda = &seguita == &stato().CodaSeguita;
    const int videata = seguita.Videata;
    seguita.reset();
    if (riparata) {
        TraccioEvento(QStringLiteral("write queue confirmed after the rebuild"));
        emit avvisi().segnalazione(TestoStatoCollegato(), ColoreCollegato());
    }
    if (coda && osservatore.Conclusa)
        osservatore.Conclusa(videata);
}

// The next read-back of a write given up, or the end of the read-backs: sending allowed, the
// screen enabled, code -1. A write whose set cannot be read is told as not read back.
void ProssimaRilettura()
{
    auto &s = stato();
    while (!s.Riletture.isEmpty()) {
        const QByteArray richiesta = RichiestaRilettura(s.Riletture.first());
        if (!richiesta.isEmpty()) {
            InvioRichiesta(richiesta, CodiceRilettura, TimeOutRilettura);
            return;
        }
        const QByteArray scrittura = s.Riletture.takeFirst();
        if (osservatore.Riletta)
            osservatore.Riletta(s.VideataRiletture, scrittura, EsitoRilettura::NonRiletta);
    }
    s.CodiceRichiesta = -1;
    s.PossoInviare = true;
    emit avvisi().videataAbilitata(true);
    emit avvisi().puntatoreOccupato(false);
    if (osservatore.Conclusa)
        osservatore.Conclusa(s.VideataRiletture);
}

// The read-backs left are given up: none of them is read back. Told one by one, those after it
// still waiting, so that the screen learns the last before it takes its writes as over.
void AbbandonoRiletture()
{
    auto &s = stato();
    if (s.Riletture.isEmpty())
        return;
    TraccioEvento(QStringLiteral("read-back of %1 writes given up").arg(s.Riletture.size()));
    const int videata = s.VideataRiletture;
    while (!s.Riletture.isEmpty()) {
        const QByteArray scrittura = s.Riletture.takeFirst();
        if (osservatore.Riletta)
            osservatore.Riletta(videata, scrittura, EsitoRilettura::NonRiletta);
    }
    if (osservatore.Conclusa)
        osservatore.Conclusa(videata);
}

void RipetoCoda();

// Whether a read-back answer holds what the write carried. The answer carries the set as the
// write did (0x61 against 0x3B, the rest byte for byte), except the sets read with more than
// they are written with: the light line, read with the cylinders and the correction factor
// between the displacement and the two byte copies; the tank, read with the copy of the
// installation word (record 161) after the copies of 163 and 164.
bool Tenuta(const QByteArray &lettura, const QByteArray &scrittura)
{
    // A span of the write (from its LID on) and where the answer carries it.
    struct Tratto
    {
        int daScrittura, daLettura, lunghezza;
    };
    struct Disposizione
    {
        std::uint8_t lid;
        int scrittura, lettura;   // payload lengths, service byte included
        std::array<Tratto, 2> tratti;
    };
    static constexpr std::array<Disposizione, 2> Disposizioni{{
        {0xD0, 16, 20, {{{1, 1, 13}, {14, 18, 2}}}},
        {0xB6, 20, 21, {{{1, 1, 19}, {0, 0, 0}}}},
    }};
    if (scrittura.size() >= 2)
        for (const Disposizione &d : Disposizioni) {
            if (std::uint8_t(scrittura[1]) != d.lid || scrittura.size() != d.scrittura)
                continue;
            return lettura.size() == d.lettura && std::all_of(d.tratti.begin(), d.tratti.end(), [&](const Tratto &t) {
                       return lettura.mid(t.daLettura, t.lunghezza) == scrittura.mid(t.daScrittura, t.lunghezza);
                   });
        }
    return lettura.mid(1) == scrittura.mid(1);
}

} // namespace

QString TestoInterruzione(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("INTERRUZIONI"), QString::fromLatin1(chiave));
}

QString TestoInterruzione(const char *chiave, const QStringList &valori)
{
    return shell::CompongoTesto(QStringLiteral("INTERRUZIONI"), QString::fromLatin1(chiave), valori);
}

QString NomeInsieme(const QByteArray &payload)
{
    const int lid = payload.size() >= 2 ? std::uint8_t(payload[1]) : 0;
    const QString esa = QStringLiteral("%1").arg(lid, 2, 16, QLatin1Char('0')).toUpper();
    // A list the language names has its own text; any other the general one with its LID.
    if (shell::EsisteTesto(QStringLiteral("INTERRUZIONI"), QStringLiteral("INSIEME.") + esa))
        return shell::LeggoTesto(QStringLiteral("INTERRUZIONI"), QStringLiteral("INSIEME.") + esa);
    return shell::CompongoTesto(QStringLiteral("INTERRUZIONI"), QStringLiteral("INSIEME"), {esa});
}

void SeguoAvvioLista(const QByteArray &payload, int codice)
{
    auto &s = stato();
    for (ListaRichieste *lista : {&s.CodaMessaggi, &s.SequenzaMessaggi}) {
        if (lista->PosizioneLista != 0 || lista->CodiceLista[0] != codice || lista->MessaggioLista[0] != payload)
            continue;
        ++lista->Avvii;
        const int voci = VociDi(*lista);
        if (lista == &s.SequenzaMessaggi) {
            Copio(s.SequenzaSeguita, *lista, voci);
            s.SequenzaSeguita.Tentativi = 0;
            continue;
        }
        if (!ConScritture(*lista, voci))
            continue;
        ListaSeguita &coda = s.CodaSeguita;
        // A new queue in place of one not confirmed: the sets it leaves out are told.
        // The writes of the old one that went out without an answer may have reached the ECU:
        // an entry of their set in the new one is read back, should it be given up unanswered.
        InviiCoda nuoviInvii;
        if (coda.Attiva) {
            const QList<QByteArray> nuovi = Insiemi(*lista, 0, voci);
            const Abbandonate mancanti = AbbandonateDa(coda, coda.Confermate, [&nuovi](const QByteArray &vecchio) {
                return !nuovi.contains(vecchio.left(2));
            });
            const Abbandonate vecchie = AbbandonateDa(coda, coda.Confermate);
            for (const QByteArray &vecchia : vecchie.scritture.first(vecchie.partite))
                nuoviInvii.sostituite << vecchia.left(2);
            ComunicoNonPrese(coda.Videata, mancanti, MotivoAbbandono::Sostituita, TestoMotivo(MotivoAbbandono::Sostituita));
        }
        invii = nuoviInvii;
        Copio(coda, *lista, voci);
        if (osservatore.Avviate)
            osservatore.Avviate(coda.Videata, ScrittureDa(coda, 0));
    }
}

namespace {

// The entry in flight of a list was accepted: refusals of its answers counted before are over.
void VoceAccettata(const ListaRichieste &lista)
{
    auto &r = stato().Rifiuti;
    const int i = lista.PosizioneLista;
    if (r.Volte > 0 && i >= 0 && i < NumeroVociLista && lista.MessaggioLista[std::size_t(i)] == r.Richiesta)
        r = {};
}

} // namespace

void SeguoConferma(const ListaRichieste &lista)
{
    VoceAccettata(lista);
    ListaSeguita *seguita = SeguitaDi(lista);
    if (!seguita || !seguita->Attiva || lista.PosizioneLista < 0)
        return;
    const int prima = seguita->Confermate;
    seguita->Confermate = std::max(seguita->Confermate, lista.PosizioneLista + 1);
    if (seguita == &stato().CodaSeguita) {
        invii.fino = std::max(invii.fino, seguita->Confermate);
        ComunicoConfermate(*seguita, prima, seguita->Confermate);
    }
}

void SeguoFineLista(const ListaRichieste &lista)
{
    auto &s = stato();
    // The start reads ended: a write queue waiting for them goes again now, unless the screen
    // sent its set anew meanwhile.
    if (&lista == &s.SequenzaMessaggi && CodaDaRipetere() && s.CodaSeguita.DopoLetture
        && s.MessaggioDifferito.Messaggio.isEmpty())
        RipetoCoda();
    VoceAccettata(lista);
    ListaSeguita *seguita = SeguitaDi(lista);
    if (!seguita || !seguita->Attiva)
        return;
    const int posizione = lista.PosizioneLista;
    if (posizione >= 0) {
        const bool inVolo = posizione < NumeroVociLista && lista.CodiceLista[std::size_t(posizione)] != -1;
        const int prima = seguita->Confermate;
        seguita->Confermate = std::max(seguita->Confermate, posizione + (inVolo ? 1 : 0));
        if (seguita == &stato().CodaSeguita) {
            invii.fino = std::max(invii.fino, seguita->Confermate);
            ComunicoConfermate(*seguita, prima, seguita->Confermate);
        }
    }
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
    auto &s = stato();
    // A read-back without answer ends the read-backs: the ECU's values stay unknown.
    if (s.CodiceRichiesta == CodiceRilettura && !s.RichiestaCiclica)
        AbbandonoRiletture();
    ListaSeguita &coda = s.CodaSeguita;
    if (!coda.Attiva)
        return false;
    SegnoInviata(coda);
    // A lost periodic answer is the link's, not the writes': it does not count towards the
    // queue's give-up.
    if (!s.RichiestaCiclica)
        ++coda.RispostePerse;
    if (coda.RispostePerse >= TentativiScrittura) {
        TraccioEvento(QStringLiteral("write queue given up after %1 lost answers").arg(coda.RispostePerse));
        s.Riletture = ScrittureDa(coda, coda.Confermate);
        s.VideataRiletture = coda.Videata;
        s.ScritturaSenzaRisposta = true;
        AbbandonoCoda(coda, MotivoAbbandono::SenzaRisposta, TestoMotivo(MotivoAbbandono::SenzaRisposta));
        return false;
    }
    coda.DaRipetere = true;
    ++coda.Tentativi;
    return true;
}

bool SeguoTentativoFallito()
{
    ListaSeguita &coda = stato().CodaSeguita;
    if (!CodaDaRipetere())
        return false;
    ++coda.Tentativi;
    return true;
}

void RipetoCodaDopoCollegamento()
{
    auto &s = stato();
    if (!s.Riletture.isEmpty()) {
        if (shell::stato().VideataAttiva != s.VideataRiletture) {
            AbbandonoRiletture();
        } else {
            const QByteArray richiesta = RichiestaRilettura(s.Riletture.first());
            s.MessaggioDifferito = {richiesta, CodiceRilettura, TimeOutRilettura};
            TraccioEvento(QStringLiteral("writes given up without answer read back"));
            if (richiesta.isEmpty())
                ProssimaRilettura();
        }
    }
    ListaSeguita &coda = s.CodaSeguita;
    if (!CodaDaRipetere())
        return;
    if (shell::stato().VideataAttiva != coda.Videata) {
        AbbandonoCoda(coda, MotivoAbbandono::VideataChiusa, TestoInterruzione("MOTIVO.CHIUSA"));
        return;
    }
    // Ahead of the screen's start reads, so that a re-read never meets values still unwritten;
    // after them for a screen that keeps its edits over the re-read (DopoLetture): what they
    // refresh may make it send its set anew, in this queue's place.
    const ListaRichieste &letture = s.SequenzaMessaggi;
    if (coda.DopoLetture && letture.PosizioneLista >= 0 && letture.CodiceLista[0] != -1)
        return;
    RipetoCoda();
}

namespace {

void RipetoCoda()
{
    auto &s = stato();
    ListaSeguita &coda = s.CodaSeguita;
    coda.DaRipetere = false;
    coda.Confermate = 0;
    // Sent again, the queue counts as started again.
    const int avvii = s.CodaMessaggi.Avvii;
    s.CodaMessaggi = coda.Copia;
    s.CodaMessaggi.Avvii = avvii + 1;
    s.CodaMessaggi.PosizioneLista = 0;
    s.MessaggioDifferito = {s.CodaMessaggi.MessaggioLista[0], s.CodaMessaggi.CodiceLista[0],
                            s.CodaMessaggi.TimeOutLista[0]};
    TraccioEvento(QStringLiteral("write queue sent again, attempt %1").arg(coda.Tentativi + 1));
}

} // namespace

void TralascioCoda()
{
    auto &s = stato();
    if (s.CodaSeguita.Attiva)
        TraccioEvento(QStringLiteral("write queue dropped, not to be sent again"));
    s.CodaSeguita.reset();
    s.CodaMessaggi.Fermo();
}

void AbbandonoListe(MotivoAbbandono motivo)
{
    auto &s = stato();
    static const char *const nomi[] = {"negative answer", "screen closed", "link closed", "no answer",
                                       "replaced", "answers refused"};
    if (s.CodaSeguita.Attiva || s.SequenzaSeguita.Attiva)
        TraccioEvento(QStringLiteral("lists given up: %1").arg(QLatin1String(nomi[int(motivo)])));
    if (motivo != MotivoAbbandono::RispostaNegativa && motivo != MotivoAbbandono::RispostaInutilizzabile)
        s.Rifiuti = {};
    AbbandonoCoda(s.CodaSeguita, motivo, TestoMotivo(motivo));
    const bool rifiutata = motivo == MotivoAbbandono::RispostaNegativa || motivo == MotivoAbbandono::RispostaInutilizzabile;
    if (!rifiutata)
        AbbandonoRiletture();
    // A start list the installer leaves, or one cut by the link closing, needs no word: the
    // screen is going. A refused read leaves the screen on the working files' values.
    if (rifiutata)
        AbbandonoSequenza(s.SequenzaSeguita, TestoMotivo(motivo));
    else
        s.SequenzaSeguita.reset();
}

void ImpostoOsservatoreScritture(OsservatoreScritture o)
{
    osservatore = std::move(o);
}

QByteArray RichiestaRilettura(const QByteArray &scrittura)
{
    if (scrittura.size() < 2)
        return {};
    const auto lid = std::uint8_t(scrittura[1]);
    // Written only: the changeover command and the light correction. The actuator-test
    // settings are read as a count of injectors and written as a mask of them: their read
    // cannot tell whether the ECU holds the mask a write carried.
    if (lid == 0xCE || lid == 0x7C || lid == 0xCD)
        return {};
    // The sets by row or probe are read with their sub-identifier.
    const bool conSotto = lid == 0xB5 || lid == 0xBA || lid == 0xBC;
    if (conSotto && scrittura.size() < 3)
        return {};
    return conSotto ? RichiestaLettura(lid, std::uint8_t(scrittura[2])) : RichiestaLettura(lid);
}

void RispostaRilettura(const QByteArray &payload)
{
    auto &s = stato();
    s.TimeOutReq.fermo();
    if (s.Riletture.isEmpty()) {
        ProssimaRilettura();
        return;
    }
    const QByteArray scrittura = s.Riletture.takeFirst();
    const bool tenuta = Tenuta(payload, scrittura);
    TraccioEvento(QStringLiteral("read-back: the ECU %1 the write").arg(tenuta ? QStringLiteral("holds")
                                                                              : QStringLiteral("does not hold")));
    if (osservatore.Riletta)
        osservatore.Riletta(s.VideataRiletture, scrittura, tenuta ? EsitoRilettura::Tenuta : EsitoRilettura::NonTenuta);
    ProssimaRilettura();
}

void RiletturaRifiutata()
{
    auto &s = stato();
    s.TimeOutReq.fermo();
    if (!s.Riletture.isEmpty()) {
        const QByteArray scrittura = s.Riletture.takeFirst();
        if (osservatore.Riletta)
            osservatore.Riletta(s.VideataRiletture, scrittura, EsitoRilettura::NonRiletta);
    }
    ProssimaRilettura();
}

QString TestoStatoCollegato()
{
    const auto &s = stato();
    if (CodaDaRipetere())
        return TestoInterruzione("RIPETO", {QString::number(s.CodaSeguita.Tentativi)});
    if (s.ScritturaSenzaRisposta)
        return TestoInterruzione("NONRISPONDE", {QString::number(TentativiScrittura)});
    return CompongoTestoCollegato();
}

void RispostaBuona()
{
    stato().ScritturaSenzaRisposta = false;
}

void ChiusuraVideata()
{
    AbbandonoListe(MotivoAbbandono::VideataChiusa);
    FermoSequenze();
    ImpostoMantenimento();
}

void AvvisoInterruzione(const QString &testo)
{
    TraccioEvento(testo);
    qCWarning(logLink).noquote() << testo;
    emit avvisi().operazioneInterrotta(testo);
}

QString TestoMotivo(MotivoAbbandono motivo)
{
    switch (motivo) {
    case MotivoAbbandono::RispostaNegativa: return TestoRispostaNegativa(stato().UltimoCodiceNegativo);
    case MotivoAbbandono::VideataChiusa: return TestoInterruzione("MOTIVO.CHIUSA");
    case MotivoAbbandono::CollegamentoChiuso: return TestoInterruzione("MOTIVO.SCOLLEGATO");
    case MotivoAbbandono::SenzaRisposta:
        return TestoInterruzione("MOTIVO.TENTATIVI", {QString::number(TentativiScrittura)});
    case MotivoAbbandono::Sostituita: return TestoInterruzione("MOTIVO.NUOVA");
    case MotivoAbbandono::RispostaInutilizzabile: return stato().MotivoRinuncia;
    }
    return {};
}

} // namespace kline
