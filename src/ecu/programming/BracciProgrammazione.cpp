#include "ecu/programming/BracciProgrammazione.h"

#include "ecu/FileLavoro.h"
#include "ecu/Interprete.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "ecu/programming/VideataProgrammazione.h"
#include "kline/Identificazione.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "platform/Clock.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <optional>

namespace ecu {

namespace {

using S = SchermoProgrammazione;

PreparazioneMappa &preparazioneMappa()
{
    static PreparazioneMappa p;
    return p;
}

// One run with a security access: its base, its screen, the clearing code after the date
// (0 when the date leads to an erase or a restore instead), and the clearing's end: the code
// of the queued map image (0: none) and the erase code.
struct Sequenza
{
    int base;
    S schermo;
    int azzeramento;
    const char *sezioneTesto;      // the clearing's status text
    const char *chiaveTesto;
    int codaMappa;
    int cancellazione;
};

constexpr Sequenza Sequenze[] = {
    {100, S::TaraturaA, 130, "SEGNALAZIONI", "SEGNALAZIONE_66", 158, 104},
    {160, S::TaraturaA, 0, nullptr, nullptr, 0, 0},
    {600, S::SalvaORB, 660, "SEGNALAZIONI", "SEGNALAZIONE_66", 650, 604},
    {800, S::InizioTunnel, 840, "SEGNALAZIONI", "SEGNALAZIONE_66", 848, 804},
    {1020, S::ProgUPG, 1200, "ProgUPG", "SEGNALAZIONE1.9", 0, 1024},
    {1040, S::ProgUPG, 0, nullptr, nullptr, 0, 0},
    {1060, S::ProgUPG, 0, nullptr, nullptr, 0, 0},
    {1080, S::ProgUPG, 0, nullptr, nullptr, 0, 0},
    {1500, S::CancECU, 1504, "SEGNALAZIONI", "SEGNALAZIONE_66", 0, 1505},
};

template <typename Campo>
const Sequenza *SequenzaDove(Campo campo, int valore)
{
    const auto it = std::find_if(std::begin(Sequenze), std::end(Sequenze),
                                 [&](const Sequenza &s) { return valore > 0 && s.*campo == valore; });
    return it == std::end(Sequenze) ? nullptr : &*it;
}

// The three map-image operations: queue code, screen, erase code, reset code.
struct OperazioneMappa
{
    int codice;
    S schermo;
    int cancellazione;
    int reset;
};

constexpr OperazioneMappa OperazioniMappa[] = {
    {158, S::TaraturaA, 104, 125},
    {650, S::SalvaORB, 604, 625},
    {848, S::InizioTunnel, 804, 825},
};

const OperazioneMappa *MappaDi(S schermo)
{
    for (const OperazioneMappa &o : OperazioniMappa)
        if (o.schermo == schermo)
            return &o;
    return nullptr;
}

const OperazioneMappa *MappaDi(int codice)
{
    for (const OperazioneMappa &o : OperazioniMappa)
        if (o.codice == codice)
            return &o;
    return nullptr;
}

constexpr int CodiceRipristino = 1150;
constexpr int CancellazioneDopoRipristino = 1084;
constexpr int LivelloRipristino = 14;

QString Testo(const char *sezione, const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
}

QString ConEstensioneMappe(const QString &testo)
{
    return shell::SostituiscoMarcatore(testo, QStringLiteral("Axx"), shell::edizione().EstMappe);
}

VideataProgrammazione &Videata(S schermo)
{
    return videataProgrammazione(schermo);
}

void TestoDiStato(S schermo, const QString &testo)
{
    MostroStato(schermo, testo);
}

// The answer timer stopped and the pause before the next request.
void Pausa()
{
    richieste().FermoTimeOut();
    platform::Attendo(richieste().PausaTraMessaggi());
}

// Framed, traced, written under the code; the time-out interval given, or the one running.
void Invio(const QByteArray &payload, int codice, std::optional<int> intervallo = std::nullopt)
{
    kline::InvioRichiesta(payload, codice, intervallo ? *intervallo : kline::stato().TimeOutReq.interval());
}

void Cancellazione(std::uint32_t inizio, std::uint32_t fine, int codice)
{
    SegnoCancellazione(inizio, fine, codice);
    Invio(RichiestaCancellazione(inizio, fine), codice, TimeOutCancellazione);
}

void CancellazioneCorsa(int codice)
{
    const StatoLettura &l = statoLettura();
    Cancellazione(std::uint32_t(l.InizioArea), std::uint32_t(l.FineArea), codice);
}

void CancellazioneTotale(int codice)
{
    Cancellazione(InizioFlashTotale, FineFlashTotale, codice);
}

void MostroAvanzamento(S schermo)
{
    const StatoLettura &l = statoLettura();
    Videata(schermo).MostroBarra(shell::CalcoloPercentuale(l.ContatoreAvanzamento, l.TotaleTrasferimento));
}

// Entry 0 of the queued map image goes out at once under its own code and time-out.
void AvvioCodaMappa(S schermo)
{
    kline::ListaRichieste &coda = kline::stato().CodaMessaggi;
    coda.PosizioneLista = 0;
    statoLettura().ContatoreAvanzamento = std::int32_t(coda.MessaggioLista[0].size());
    MostroAvanzamento(schermo);
    Invio(coda.MessaggioLista[0], coda.CodiceLista[0], coda.TimeOutLista[0]);
}

// The next queued entry, with its bytes counted in the progress; false at the queue's end.
bool ProssimaVoceMappa(S schermo)
{
    kline::ListaRichieste &coda = kline::stato().CodaMessaggi;
    if (!kline::InvioProssimaRichiesta(coda))
        return false;
    statoLettura().ContatoreAvanzamento += std::int32_t(coda.MessaggioLista[std::size_t(coda.PosizioneLista)].size());
    MostroAvanzamento(schermo);
    return true;
}

void FineCodaSenzaInvio()
{
    kline::stato().CodaMessaggi.PosizioneLista = -1;
}

// The run ends on its screen with nothing more sent.
void RestituiscoVideata(S schermo)
{
    ServiziRichieste &r = richieste();
    Videata(schermo).Abilito();
    r.ImpostoPossoInviare(true);
    r.PuntatorePredefinito();
    r.ImpostoCodiceRichiesta(-1);
}

// The send-back of the save screen is over without a parameter file: the menu group of
// LabMenu reopened, the working files dropped when they were changed, the ECU reset.
void FineRestituzione()
{
    shell::StatoShell &s = shell::stato();
    s.VideataModificata.fill(false);
    VideataProgrammazione &v = Videata(S::SalvaORB);
    v.AproGruppo(int(shell::ConvertoTestoInNumero(shell::ValidoIntero(v.LabMenu().trimmed()))));
    if (s.ParametriModificati || s.MappeModificate)
        shell::CancelloMappeTemporanee();
    v.Segnalazione1(Testo("SalvaORB", "SEGNALAZIONE1.4"));
    Invio(RichiestaReset(), 625);
}

// The end of a queued map image: the erase of the run's range when a parameter file follows,
// else the operation's own end. daLimiti: the end met at the breakpoints write, which clears
// the progress counter on the save screen only and ends the programming screen's run
// without a reset.
void FineCodaMappa(const OperazioneMappa &op, bool daLimiti)
{
    FineCodaSenzaInvio();
    Videata(op.schermo).NascondoBarra();
    if (!statoProgrammazione().PercorsoParametri.trimmed().isEmpty()) {
        if (!daLimiti || op.schermo == S::SalvaORB)
            statoLettura().ContatoreAvanzamento = 0;
        TestoDiStato(op.schermo, Testo("SEGNALAZIONI", "SEGNALAZIONE_23"));
        CancellazioneCorsa(op.cancellazione);
        return;
    }
    switch (op.schermo) {
    case S::TaraturaA:
        if (daLimiti) {
            ServiziRichieste &r = richieste();
            r.ImpostoPossoInviare(true);
            r.PuntatorePredefinito();
            Videata(S::TaraturaA).Segnalazione1(Testo("SEGNALAZIONI", "SEGNALAZIONE_19"));
            r.ImpostoCodiceRichiesta(-1);
            Videata(S::TaraturaA).Abilito();
            return;
        }
        Videata(S::TaraturaA).Segnalazione1(Testo("SEGNALAZIONI", "SEGNALAZIONE_69"));
        Invio(RichiestaReset(), op.reset);
        return;
    case S::InizioTunnel:
        Videata(S::InizioTunnel).Segnalazione1(Testo("InizioTunnel", "SEGNALAZIONE.14"));
        Videata(S::InizioTunnel).Segnalazione(QString());
        Invio(RichiestaReset(), op.reset);
        return;
    case S::SalvaORB:
        FineRestituzione();
        return;
    default:
        return;
    }
}

// The software update's map restore: the backed-up image queued (part A) and its entry 0 sent;
// without a backup the whole flash is erased; an image that cannot be queued stops the update.
// From here on the backups go into the ECU (the maps, then the erase and the parameter image):
// one damaged on the disk since the stage's security access stops the run before anything is
// written, the screen naming it.
void RipristinoOCancellazione(int codice)
{
    if (!Videata(S::ProgUPG).BackupIntegri()) {
        qWarning().noquote() << "software update stopped at" << codice << ": a backup is no longer whole";
        RestituiscoVideata(S::ProgUPG);
        return;
    }
    // The map backup as that check read it: the file is not opened again.
    const images::MappaLetta &mappa = statoProgrammazione().BackupMappe;
    if (MappaBackupAggiornamento().isEmpty() || !mappa.letta()) {
        Videata(S::ProgUPG).Segnalazione1(Testo("ProgUPG", "SEGNALAZIONE1.10"));
        CancellazioneTotale(CancellazioneDopoRipristino);
        return;
    }
    const PreparazioneMappa &prepara = preparazioneMappa();
    if (prepara && prepara(mappa, CodiceRipristino, true, false, 0, false)) {
        Videata(S::ProgUPG).Segnalazione1(Testo("ProgUPG", "SEGNALAZIONE1.15"));
        AvvioCodaMappa(S::ProgUPG);
        return;
    }
    qWarning().noquote() << "software update stopped at" << codice << ": the backed-up map image cannot be queued";
    VideataProgrammazione &v = Videata(S::ProgUPG);
    v.NascondoBarra();
    v.Segnalazione1(ConEstensioneMappe(Testo("ProgUPG", "SEGNALAZIONE1.22")));
    RestituiscoVideata(S::ProgUPG);
}

// Confirmed tester identity: the date write under B+3.
Esito ConfermoIdentita()
{
    const int codice = richieste().CodiceRichiesta();
    if (!SequenzaDove(&Sequenza::base, codice - 2))
        return Esito::NonMia;
    Pausa();
    kline::IdentitaCentralina &id = kline::stato().IdentificazioneECU;
    const QString oggi = platform::clock().today().toString(QStringLiteral("dd/MM/yyyy"));
    const DateProgrammazione date = DateDaScrivere(id.DataPrimaProgrammazione, oggi);
    id.DataPrimaProgrammazione = date.Prima;
    id.DataUltimaProgrammazione = date.Ultima;
    Invio(RichiestaData(date.Ultima), codice + 1);
    return Esito::Gestita;
}

// From its first write to the map memory or its first erase a run changes what the ECU
// holds, whatever it programs: the working files and their read flags no longer stand for
// the ECU, so they go and the next tuning option reads the ECU again (an exit write or a
// write-back would otherwise put the old image into it). The save screen's write-back is the
// exception: what it sends is the working image itself.
void LascioImmagineLavoro(S schermo)
{
    if (schermo != S::SalvaORB)
        shell::CancelloMappeTemporanee();
}

// Confirmed programming date: the clearing, an erase or the map restore, by run.
Esito ConfermoData()
{
    const int codice = richieste().CodiceRichiesta();
    const Sequenza *s = SequenzaDove(&Sequenza::base, codice - 3);
    if (!s)
        return Esito::NonMia;
    Pausa();
    LascioImmagineLavoro(s->schermo);
    if (s->azzeramento) {
        TestoDiStato(s->schermo, Testo(s->sezioneTesto, s->chiaveTesto));
        statoProgrammazione().IndirizzoAzzeramento = PrimoAzzeramento;
        Invio(RichiestaAzzeramento(PrimoAzzeramento), s->azzeramento, TimeOutCancellazione);
        return Esito::Gestita;
    }
    const kline::StatoLink &l = kline::stato();
    switch (s->base) {
    case 160: {
        Videata(S::TaraturaA).Segnalazione1(Testo("SEGNALAZIONI", "SEGNALAZIONE_23"));
        const QString software = l.IdentificazioneECU.SoftwareCentralina;
        if (!software.trimmed().isEmpty() && kline::VersioneSoftwareDa(software) <= 4
            && kline::LivelloCaricatoreDa(l.IdentificazioneECU.VersioneCaricatore) >= 10)
            CancellazioneTotale(166);
        else
            CancellazioneCorsa(164);
        break;
    }
    case 1040:
    case 1060:
        if (s->base == 1060 || l.LivelloCaricatore < LivelloRipristino) {
            Videata(S::ProgUPG).Segnalazione1(Testo("ProgUPG", "SEGNALAZIONE1.11"));
            Cancellazione(InizioCaricatore, FineCaricatore, s->base + 4);
            break;
        }
        RipristinoOCancellazione(codice);
        break;
    case 1080:
        RipristinoOCancellazione(codice);
        break;
    default:
        break;
    }
    return Esito::Gestita;
}

// Confirmed clearing write: the next one, or the clearing's end.
void ProseguoAzzeramento(const Sequenza &s)
{
    std::int32_t &indirizzo = statoProgrammazione().IndirizzoAzzeramento;
    indirizzo += PassoAzzeramento;
    if (indirizzo <= UltimoAzzeramento) {
        Invio(RichiestaAzzeramento(indirizzo), s.azzeramento);
        return;
    }
    switch (s.schermo) {
    case S::ProgUPG:
        Videata(S::ProgUPG).Segnalazione1(Testo("ProgUPG", "SEGNALAZIONE1.10"));
        CancellazioneTotale(s.cancellazione);
        return;
    case S::CancECU:
        Videata(S::CancECU).Segnalazione(Testo("SEGNALAZIONI", "SEGNALAZIONE_69"));
        CancellazioneTotale(s.cancellazione);
        return;
    default:
        break;
    }
    if (statoProgrammazione().MappeDaScrivere) {
        TestoDiStato(s.schermo, ConEstensioneMappe(Testo("SEGNALAZIONI", "SEGNALAZIONE_28")));
        AvvioCodaMappa(s.schermo);
        return;
    }
    TestoDiStato(s.schermo, Testo("SEGNALAZIONI", "SEGNALAZIONE_23"));
    CancellazioneCorsa(s.cancellazione);
}

// The map-memory writes (0xB7, 0xBD): clearing chain, queued map image or map restore.
Esito ConfermoMemoriaMappe()
{
    const int codice = richieste().CodiceRichiesta();
    const Sequenza *s = SequenzaDove(&Sequenza::azzeramento, codice);
    const OperazioneMappa *op = MappaDi(codice);
    if (!s && !op && codice != CodiceRipristino)
        return Esito::NonMia;
    Pausa();
    if (s) {
        ProseguoAzzeramento(*s);
    } else if (op) {
        if (!ProssimaVoceMappa(op->schermo))
            FineCodaMappa(*op, false);
    } else if (!ProssimaVoceMappa(S::ProgUPG)) {
        FineCodaSenzaInvio();
        Videata(S::ProgUPG).NascondoBarra();
        Videata(S::ProgUPG).Segnalazione1(Testo("ProgUPG", "SEGNALAZIONE1.10"));
        CancellazioneTotale(CancellazioneDopoRipristino);
    }
    return Esito::Gestita;
}

// The working-identifier rows (0xBC) of a queued map image.
Esito ConfermoRigheMappa()
{
    const OperazioneMappa *op = MappaDi(richieste().CodiceRichiesta());
    if (!op)
        return Esito::NonMia;
    Pausa();
    if (!ProssimaVoceMappa(op->schermo))
        FineCodaMappa(*op, false);
    return Esito::Gestita;
}

// The breakpoints write that opens part B, on the programming screens: InizioTunnel under
// 848, TaraturaA under any code, SalvaORB under 650.
Esito ConfermoLimitiProgrammazione()
{
    const int codice = richieste().CodiceRichiesta();
    std::optional<S> schermo;
    switch (shell::stato().VideataAttiva) {
    case shell::CodiceVideata::InizioTunnel:
        if (codice == 848)
            schermo = S::InizioTunnel;
        break;
    case shell::CodiceVideata::TaraturaA:
        schermo = S::TaraturaA;
        break;
    case shell::CodiceVideata::SalvaORB:
        if (codice == 650)
            schermo = S::SalvaORB;
        break;
    default:
        break;
    }
    if (!schermo)
        return Esito::NonMia;
    Pausa();
    if (!ProssimaVoceMappa(*schermo))
        FineCodaMappa(*MappaDi(*schermo), true);
    return Esito::Gestita;
}

// The changeover command written before the upload's image read (900) or by the save
// screen's refusal to send back (625).
Esito ConfermoComando()
{
    const int codice = richieste().CodiceRichiesta();
    if (codice != CodiceLettura::UploadParametri && codice != 625)
        return Esito::NonMia;
    Pausa();
    if (codice == 625) {
        Invio(RichiestaReset(), 625);
        return Esito::Gestita;
    }
    // The command is written: its queue ends here, so that nothing sends it again after a
    // rebuild (the read it starts is not resumed) and no notice calls it unconfirmed. The
    // read's requests go out by themselves, sending held.
    ServiziRichieste &r = richieste();
    r.ChiudoLista(Lista::CodaMessaggi);
    r.ImpostoPossoInviare(false);
    MostroLetturaParametriUpLoad();
    AvvioLetturaParametri(codice);
    return Esito::Gestita;
}

QByteArray Byte(std::initializer_list<int> valori)
{
    QByteArray b;
    for (int v : valori)
        b.append(char(v & 0xFF));
    return b;
}

} // namespace

DateProgrammazione DateDaScrivere(const QString &prima, const QString &oggi)
{
    if (prima.trimmed().isEmpty())
        return {oggi, oggi};
    if (shell::ConfrontoDate(oggi, prima))
        return {prima, oggi};
    return {prima, prima};
}

QByteArray RichiestaData(const QString &data)
{
    const int anno = int(shell::ConvertoTestoInNumero(data.mid(6, 4)));
    const int mese = int(shell::ConvertoTestoInNumero(data.mid(3, 2)));
    const int giorno = int(shell::ConvertoTestoInNumero(data.mid(0, 2)));
    return kline::RichiestaScrittura(LidDataProgrammazione, Byte({anno >> 8, anno, mese, giorno}));
}

QByteArray RichiestaAzzeramento(std::int32_t indirizzo)
{
    QByteArray b = kline::RichiestaScrittura(0xB7, Byte({indirizzo, indirizzo >> 8, PassoAzzeramento}));
    return b + QByteArray(PassoAzzeramento, '\0');
}

QByteArray RichiestaCancellazione(std::uint32_t inizio, std::uint32_t fine)
{
    return kline::RichiestaAvvioRoutine(
        0x02, Byte({int(inizio >> 16), int(inizio >> 8), int(inizio), int(fine >> 16), int(fine >> 8), int(fine)}));
}

void ImpostoPreparoInvioMappa(PreparazioneMappa preparazione)
{
    preparazioneMappa() = std::move(preparazione);
}

QString MappaBackupAggiornamento()
{
    const QString base = BaseBackup(statoLettura().MatricolaAggiornata);
    return base.isEmpty() ? QString() : base + shell::edizione().EstMappe;
}

void RegistroBracciProgrammazione()
{
    RegistroBracci &r = BracciScrittura();
    r.Registro(LidIdentitaTester, [](const Risposta &) { return ConfermoIdentita(); });
    r.Registro(LidDataProgrammazione, [](const Risposta &) { return ConfermoData(); });
    r.Registro(LidComandoCommutatore, [](const Risposta &) { return ConfermoComando(); });
    for (std::uint8_t lid : {std::uint8_t(0xB7), std::uint8_t(0xBD)})
        r.Registro(lid, [](const Risposta &) { return ConfermoMemoriaMappe(); });
    r.Registro(0xBC, [](const Risposta &) { return ConfermoRigheMappa(); });
    r.Registro(0xB4, [](const Risposta &) { return ConfermoLimitiProgrammazione(); });
}

} // namespace ecu
