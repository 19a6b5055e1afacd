#include "Routine.h"

#include "Trasferimento.h"

#include "ecu/Richieste.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/FileSoftware.h"
#include "ecu/images/FileULP.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "ecu/programming/VideataProgrammazione.h"
#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Traccia.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>

namespace programming {

namespace {

using S = ecu::SchermoProgrammazione;

constexpr std::uint8_t RispostaUscita = 0x77;
constexpr std::uint8_t RispostaAvvio = 0x71;
constexpr std::uint8_t RispostaRisultato = 0x73;
constexpr std::uint8_t RispostaReset = 0x51;
constexpr std::uint8_t RoutineControllo = 0x01;
constexpr std::uint8_t RoutineCancellazione = 0x02;
constexpr std::uint8_t Eseguita = 0x00;
constexpr std::uint8_t ResetAccettato = 0x01;
constexpr int RispostaInAttesa = 0x78;   // the ECU took the request and is still at work
constexpr int LivelloFormatoEsadecimale = 12;

// The codes of the transfer exits: the check routine and its deferred result follow there.
constexpr std::array CodiciUscita = {121, 151, 181, 621, 821, 851, 1048, 1068, 1092};
// The codes of the erase requests: their accepted start asks for the erase's result.
constexpr std::array CodiciCancellazione = {104, 164, 166, 604, 804, 1024, 1044, 1064, 1084, 1505};
// The codes of the check routine's result and of the erase's result.
constexpr std::array CodiciControllo = {122, 152, 182, 622, 822, 852, 1049, 1069, 1093};
constexpr std::array CodiciRisultatoCancellazione = {105, 165, 167, 605, 805, 1025, 1045, 1065, 1085, 1506};
// The codes of the resets.
constexpr std::array CodiciReset = {100, 125, 135, 160, 168, 185, 600, 625, 800, 825, 890, 925, 1020, 1030,
                                    1040, 1050, 1060, 1070, 1080, 1100, 1500, 1510, 9999};

template <typename Contenitore>
bool Contiene(const Contenitore &codici, int codice)
{
    return std::find(std::begin(codici), std::end(codici), codice) != std::end(codici);
}

std::function<void()> &fineProgramma()
{
    static std::function<void()> fine;
    return fine;
}

QString Testo(const char *sezione, const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
}

ecu::VideataProgrammazione &Videata(S schermo)
{
    return ecu::videataProgrammazione(schermo);
}

kline::StatoLink &Link()
{
    return kline::stato();
}

// The byte at a position, or the failure path for an answer too short.
std::uint8_t Byte(const QByteArray &risposta, int posizione)
{
    if (posizione >= risposta.size())
        throw std::out_of_range("answer " + risposta.toHex(' ').toStdString() + " without its byte "
                                + std::to_string(posizione + 1));
    return std::uint8_t(risposta[posizione]);
}

// The check routine acts whatever its status, and its answer may carry none: the status is
// read only where it is there.
std::optional<std::uint8_t> StatoFacoltativo(const QByteArray &risposta)
{
    if (risposta.size() <= 2)
        return std::nullopt;
    return std::uint8_t(risposta[2]);
}

// Framed, traced, written under the code; the time-out given, or the one the timer holds.
void Invio(const QByteArray &payload, int codice, std::optional<int> timeOut = std::nullopt)
{
    kline::InvioRichiesta(payload, codice, timeOut ? *timeOut : Link().TimeOutReq.interval());
}

void InvioReset(int codice, std::optional<int> timeOut = std::nullopt)
{
    Invio(kline::RichiestaReset(), codice, timeOut);
}

// TesterPresent under the code, answered within Tempo_TP: the keep-alive handler or the
// band's time-out path ends the test.
void InvioProvaCollegamento(int codice)
{
    Link().PossoInviare = false;
    Invio(kline::RichiestaMantenimento(), codice, Link().Parametri.Tempo_TP);
}

void ModificheSalvate()
{
    shell::stato().VideataModificata.fill(false);
}

// The program ends at once: the trace and the files held open closed first.
void FinePerUscita()
{
    kline::ChiudoTraccia();
    ecu::richieste().ChiudoFileAperti();
    if (fineProgramma())
        fineProgramma()();
    else
        QCoreApplication::quit();
}

// The run's end with the link kept: sending allowed, the pointer back, no request in flight.
void FineConCollegamento(S schermo)
{
    Videata(schermo).Abilito();
    Link().PossoInviare = true;
    ecu::richieste().PuntatorePredefinito();
    Link().CodiceRichiesta = -1;
}

QByteArray Indirizzo3(std::uint32_t indirizzo)
{
    QByteArray b;
    b.append(char((indirizzo >> 16) & 0xFF)).append(char((indirizzo >> 8) & 0xFF)).append(char(indirizzo & 0xFF));
    return b;
}

// The ECU restarts: the wait, then the link rebuilt under the code left for the resumption.
void Ricollego(double secondi, int codice)
{
    platform::Attendo(secondi);
    Link().TimeOutReq.fermo();
    Link().CodiceRichiesta = codice;
    kline::RicollegoDopoReset();
}

// ---- 0x77 ---------------------------------------------------------------------------------------

void Uscita(int codice)
{
    PausaTraRichieste();
    const S schermo = *ecu::SchermoDi(codice);
    ecu::MostroStato(schermo, Testo("SEGNALAZIONI", "SEGNALAZIONE_21"));
    ecu::StatoLettura &l = ecu::statoLettura();
    if (codice == 1048 || codice == 1068) {
        l.InizioArea = std::int32_t(ecu::InizioCaricatore);
        l.FineArea = std::int32_t(ecu::FineCaricatore);
    } else if (codice == 1092) {
        l.InizioArea = std::int32_t(ecu::InizioFlashTotale);
        l.FineArea = std::int32_t(ecu::FineFlashTotale);
    }
    Invio(RichiestaControllo(std::uint32_t(l.InizioArea), std::uint32_t(l.FineArea)), codice);
}

// ---- 0x73 0x01 ----------------------------------------------------------------------------------

void RisultatoControllo(int codice, std::optional<std::uint8_t> esito)
{
    Link().TimeOutReq.fermo();
    // The areas the transfer wrote over are whole in the ECU again; what an earlier run erased
    // beyond them stays marked until a run writes it back.
    const ecu::StatoLettura &area = ecu::statoLettura();
    ecu::SegnoAreaScritta(std::uint32_t(area.InizioArea), std::uint32_t(area.FineArea));
    // What the ECU computed is no code the installer can act on: it is kept in the trace and
    // the log only.
    const QString stato = esito ? QStringLiteral("check routine status %1H at step %2")
                                      .arg(QStringLiteral("%1").arg(*esito, 2, 16, QLatin1Char('0')).toUpper())
                                      .arg(codice)
                                : QStringLiteral("check routine answered without a status at step %1").arg(codice);
    kline::TraccioEvento(stato);
    qCInfo(logProgrammazione).noquote() << stato;
    switch (codice) {
    case 122:
    case 152: {
        ecu::VideataProgrammazione &v = Videata(S::TaraturaA);
        v.NascondoBarra();
        v.Disabilito();
        ModificheSalvate();
        v.Segnalazione1(Testo("SEGNALAZIONI", "SEGNALAZIONE_76"));
        InvioReset(125);
        return;
    }
    case 182: {
        platform::Attendo(5);
        Link().PossoInviare = true;
        // The run is over before its end is told: the screen is usable when the text shows.
        Link().CodiceRichiesta = -1;
        ecu::richieste().PuntatorePredefinito();
        ecu::VideataProgrammazione &v = Videata(S::TaraturaA);
        v.NascondoBarra();
        v.Abilito();
        ModificheSalvate();
        const QString fine = Testo("SEGNALAZIONI", "SEGNALAZIONE_70");
        v.SegnalazioneCar(fine);
        v.Segnalazione1(fine);
        v.NascondoProgrammaC();
        v.FuocoAnnullaCar();
        return;
    }
    case 622: {
        ecu::VideataProgrammazione &v = Videata(S::SalvaORB);
        v.NascondoBarra();
        ModificheSalvate();
        v.Segnalazione1(Testo("SEGNALAZIONI", "SEGNALAZIONE_76"));
        InvioReset(625);
        return;
    }
    case 822:
    case 852: {
        ecu::VideataProgrammazione &v = Videata(S::InizioTunnel);
        v.Segnalazione1(Testo("InizioTunnel", "SEGNALAZIONE.14"));
        v.Segnalazione(QString());
        v.NascondoBarra();
        InvioReset(825);
        return;
    }
    case 1049:
    case 1069: {
        ecu::VideataProgrammazione &v = Videata(S::ProgUPG);
        v.Segnalazione1(Testo("ProgUPG", "SEGNALAZIONE1.18"));
        v.NascondoBarra();
        Ricollego(3, codice + 1);
        return;
    }
    case 1093: {
        ecu::VideataProgrammazione &v = Videata(S::ProgUPG);
        v.Segnalazione1(Testo("ProgUPG", "SEGNALAZIONE1.18"));
        v.NascondoBarra();
        InvioReset(1100);
        return;
    }
    default:
        return;
    }
}

// ---- 0x73 0x02 0x00 -----------------------------------------------------------------------------

void AvvioDownload(std::uint32_t inizio, std::uint8_t formato, std::uint32_t fine, int codice)
{
    Invio(RichiestaDownload(inizio, formato, fine), codice, TimeOutDownload);
}

// Why FILEULP.ULP could not be built from the backed-up image, naming the file: no serial
// number to find the backup by, the backup not there or not whole at the last check of the
// backups (BackupParametri), else what PreparoFileULP told (the file not written with the
// system's reason).
QString MotivoFileULP(const QString &backup, const QString &motivo)
{
    if (backup.isEmpty())
        return Testo("SEGNALAZIONI", "BACKUP_SENZA_MATRICOLA");
    const ecu::images::ImmagineControllata &letta = ecu::statoProgrammazione().BackupParametri;
    if (letta.record.empty())
        return letta.esito.valido() || letta.esito.motivo == ecu::images::MotivoScarto::FileIllegibile
                   ? shell::MotivoNonLetto(backup, QString())
                   : ecu::images::TestoScarto(backup, letta.esito);
    return motivo;
}

// Step 1085: FILEULP.ULP built for the standard software from the backed-up parameter image as
// the last check of the backups read it (the backup is not read again after the erase), then
// its download over the whole flash; the run sends the lines written, checked as they are
// sent. Without the backup, or when the file cannot be built, the update ends with the link
// kept: the run's failure, the file named with the reason, told to the screen as its failure
// (which words it with where the calibration is kept).
void ParametriAggiornamento()
{
    PausaTraRichieste();
    Link().TimeOutReq.setInterval(TimeOutDownload);
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    const QString backup = ImmagineBackupAggiornamento();
    const std::vector<ecu::images::RecordDelFile> &record = p.BackupParametri.record;
    const QString destinazione = shell::PercorsoProgramma(QStringLiteral("TEMP\\") + QLatin1String(ecu::images::NomeFileULP));
    QString motivo;
    QStringList righe;
    p.DatiFileULP = {};
    if (!backup.isEmpty() && !record.empty()
        && ecu::images::PreparoFileULP(record, p.PercorsoSoftwareStandard, destinazione, p.SoftwareULP, &motivo, nullptr, &righe)) {
        ecu::images::DownloadControllato ulp = ecu::images::ControlloRigheDownload(righe, ecu::images::TipoFileDownload::Parametri);
        p.DatiFileULP = std::move(ulp.file);
        Videata(S::ProgUPG).Segnalazione1(Testo("ProgUPG", "SEGNALAZIONE1.16"));
        AvvioDownload(ecu::InizioFlashTotale, FormatoS19, ecu::FineFlashTotale, 1086);
        return;
    }
    motivo = MotivoFileULP(backup, motivo);
    qWarning().noquote() << "software update stopped at 1085:" << motivo;
    Videata(S::ProgUPG).NascondoBarra();
    Videata(S::ProgUPG).Fallimento(Testo("ProgUPG", "SEGNALAZIONE1.2") + u' ' + motivo, motivo);
    FineConCollegamento(S::ProgUPG);
}

void CancellazioneEseguita(int codice)
{
    const ecu::StatoLettura &l = ecu::statoLettura();
    switch (codice) {
    case 105:
    case 165:
    case 605:
    case 805:
        PausaTraRichieste();
        AvvioDownload(std::uint32_t(l.InizioArea), codice == 165 ? FormatoEsadecimale : FormatoS19,
                      std::uint32_t(l.FineArea), codice + 5);
        return;
    case 167:
        PausaTraRichieste();
        InvioReset(168);
        return;
    case 1025:
        Videata(S::ProgUPG).Segnalazione1(Testo("ProgUPG", "SEGNALAZIONE1.18"));
        InvioReset(1030, TimeOutResetBreve);
        return;
    case 1045:
    case 1065: {
        PausaTraRichieste();
        const bool esadecimale = codice == 1065 || Link().LivelloCaricatore >= LivelloFormatoEsadecimale;
        Videata(S::ProgUPG).Segnalazione1(Testo("ProgUPG", esadecimale ? "SEGNALAZIONE1.14" : "SEGNALAZIONE1.12"));
        AvvioDownload(ecu::InizioCaricatore, esadecimale ? FormatoEsadecimale : FormatoS19, ecu::FineCaricatore,
                      esadecimale ? 1066 : 1046);
        return;
    }
    case 1085:
        ParametriAggiornamento();
        return;
    case 1506:
        PausaTraRichieste();
        Videata(S::CancECU).Segnalazione(Testo("SEGNALAZIONI", "SEGNALAZIONE_76"));
        InvioReset(1510, TimeOutResetBreve);
        return;
    default:
        return;
    }
}

// ---- 0x51 0x01 ----------------------------------------------------------------------------------

void Ripartenza(int codice)
{
    kline::StatoLink &s = Link();
    switch (codice) {
    case 100: case 160: case 600: case 800: case 1020: case 1040: case 1050: case 1060: case 1070: case 1080:
    case 1100: case 168: case 9999:
        Ricollego(3, codice);
        return;
    case 1030:
        Ricollego(3, 1035);
        return;
    case 1500:
        Ricollego(5, 1500);
        return;
    case 1510:
        Ricollego(5, 1511);
        return;
    case 125:
    case 135: {
        platform::Attendo(2);
        s.TimeOutReq.fermo();
        ecu::richieste().PuntatorePredefinito();
        ecu::VideataProgrammazione &v = Videata(S::TaraturaA);
        v.NascondoBarra();
        // The check's text stays until the ECU is back: the screen says the programming is
        // complete once it is usable again.
        if (codice == 125)
            ModificheSalvate();
        v.Abilito();
        v.FuocoEsci();
        s.PossoInviare = true;
        if (codice == 135) {
            s.CodiceRichiesta = -1;
            return;
        }
        // The short time-out drops the link and rebuilds it, 126 kept for the resumption.
        s.CodiceRichiesta = 126;
        s.TimeOutReq.avvio(TimeOutRipartenza);
        return;
    }
    case 185:
        platform::Attendo(3);
        s.TimeOutReq.fermo();
        InvioProvaCollegamento(186);
        return;
    case 625:
        if (shell::ConvertoTestoInNumero(shell::ValidoIntero(Videata(S::SalvaORB).LabMenu().trimmed())) == 99) {
            FinePerUscita();
            return;
        }
        s.TimeOutReq.fermo();
        Ricollego(3, 626);
        return;
    case 825:
    case 890:
        platform::Attendo(2);
        InvioProvaCollegamento(codice + 1);
        return;
    case 925:
        if (shell::stato().UscitaRichiesta) {
            FinePerUscita();
            return;
        }
        s.InvioMessaggio.fermo();
        platform::Attendo(2);
        ecu::richieste().PuntatorePredefinito();
        InvioProvaCollegamento(-1);
        return;
    default:
        return;
    }
}

} // namespace

QByteArray RichiestaControllo(std::uint32_t inizio, std::uint32_t fine)
{
    return kline::RichiestaAvvioRoutine(RoutineControllo, Indirizzo3(inizio) + Indirizzo3(fine) + QByteArray(2, '\0'));
}

void ImpostoFineProgramma(std::function<void()> fine)
{
    fineProgramma() = std::move(fine);
}

QString ImmagineBackupAggiornamento()
{
    const QString base = ecu::BaseBackup(ecu::statoLettura().MatricolaAggiornata);
    return base.isEmpty() ? QString() : base + shell::edizione().EstImmagine;
}

void ConcludoTrasferimento(const QByteArray &)
{
    const int codice = Link().CodiceRichiesta;
    if (Contiene(CodiciUscita, codice))
        Uscita(codice);
}

void GestiscoAvvioRoutine(const QByteArray &risposta)
{
    const int codice = Link().CodiceRichiesta;
    const bool controllo = Contiene(CodiciUscita, codice);
    if (!controllo && !Contiene(CodiciCancellazione, codice))
        return;
    const std::uint8_t routine = Byte(risposta, 1);
    if (controllo && routine == RoutineControllo) {
        PausaTraRichieste();
        kline::StatoLink &s = Link();
        s.PossoInviare = true;
        s.ContaRitentativi = 0;
        kline::ImpostoMessaggioDifferito(kline::RichiestaRisultatiRoutine(RoutineControllo), codice + 1, TimeOutControllo,
                                         IntervalloControllo);
        s.CodiceRichiesta = -1;
        return;
    }
    if (!controllo && routine == RoutineCancellazione && Byte(risposta, 2) == Eseguita) {
        PausaTraRichieste();
        Link().ContaRitentativi = 0;
        Invio(kline::RichiestaRisultatiRoutine(RoutineCancellazione), codice + 1, TimeOutCancellazioneRoutine);
    }
}

void GestiscoRisultatoRoutine(const QByteArray &risposta)
{
    const int codice = Link().CodiceRichiesta;
    const bool controllo = Contiene(CodiciControllo, codice);
    if (!controllo && !Contiene(CodiciRisultatoCancellazione, codice))
        return;
    const std::uint8_t routine = Byte(risposta, 1);
    if (controllo && routine == RoutineControllo)
        RisultatoControllo(codice, StatoFacoltativo(risposta));
    else if (!controllo && routine == RoutineCancellazione && Byte(risposta, 2) == Eseguita)
        CancellazioneEseguita(codice);
}

void RiavvioDopoReset(const QByteArray &risposta)
{
    const int codice = Link().CodiceRichiesta;
    if (Contiene(CodiciReset, codice) && Byte(risposta, 1) == ResetAccettato)
        Ripartenza(codice);
}

void RegistroRoutine()
{
    kline::RegistroGestoreServizio(RispostaUscita, &ConcludoTrasferimento);
    kline::RegistroGestoreServizio(RispostaAvvio, &GestiscoAvvioRoutine);
    kline::RegistroGestoreServizio(RispostaRisultato, &GestiscoRisultatoRoutine);
    kline::RegistroGestoreServizio(RispostaReset, &RiavvioDopoReset);
    // An erase the ECU refused erased nothing: what it marked is whole again. Only the ECU's
    // answer refuses it (a request given up after answers the tool could not use is no
    // refusal), and an ECU still at work on it may have erased.
    for (int codice : CodiciCancellazione)
        kline::RegistroBandaNegativa(codice, codice, [](int rifiutato) {
            const kline::StatoLink &s = Link();
            if (s.RispostaInGestione && s.UltimoCodiceNegativo != RispostaInAttesa)
                ecu::CancellazioneRifiutata(rifiutato);
        });
}

} // namespace programming
