#include "Trasferimento.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/FileLavoro.h"
#include "ecu/Richieste.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/FileSoftware.h"
#include "ecu/images/FileULP.h"
#include "ecu/images/RecordS19.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "ecu/programming/VideataProgrammazione.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <optional>

namespace programming {

namespace {

using ecu::SchermoProgrammazione;

constexpr std::uint8_t RispostaDownload = 0x74;
constexpr std::uint8_t RispostaDati = 0x76;
constexpr std::uint8_t DownloadAccettato = 0xFF;

// The file a RequestDownload answer opens.
enum class FileDaAprire { Parametri, Software, Caricatore12, Caricatore14, FileULP, SoftwareStandard };

// The status text shown when the file opens.
enum class TestoAvvio {
    Nessuno,
    Calibrazione,           // "SEGNALAZIONE_5"
    CalibrazioneSoftware,   // "SEGNALAZIONE_78" when the run sends software, else "SEGNALAZIONE_5"
    Caricatore,             // "SEGNALAZIONE_75"
};

struct RigaAvvio
{
    int codice;
    FileDaAprire file;
    bool intestazione;      // the first line is a name line, read and not sent
    ecu::images::FormaRiga forma;
    TestoAvvio testo;
    int prossimo;           // the code of the data lines
};

constexpr RigaAvvio TabellaAvvio[] = {
    {110, FileDaAprire::Parametri, false, ecu::images::FormaRiga::S19, TestoAvvio::CalibrazioneSoftware, 120},
    {610, FileDaAprire::Parametri, false, ecu::images::FormaRiga::S19, TestoAvvio::Calibrazione, 620},
    {810, FileDaAprire::Parametri, false, ecu::images::FormaRiga::S19, TestoAvvio::CalibrazioneSoftware, 820},
    {140, FileDaAprire::Software, true, ecu::images::FormaRiga::Esadecimale, TestoAvvio::CalibrazioneSoftware, 150},
    {170, FileDaAprire::Software, true, ecu::images::FormaRiga::Esadecimale, TestoAvvio::Caricatore, 180},
    {840, FileDaAprire::Software, true, ecu::images::FormaRiga::Esadecimale, TestoAvvio::CalibrazioneSoftware, 850},
    {1046, FileDaAprire::Caricatore12, true, ecu::images::FormaRiga::Caricatore12, TestoAvvio::Nessuno, 1047},
    {1066, FileDaAprire::Caricatore14, true, ecu::images::FormaRiga::Esadecimale, TestoAvvio::Nessuno, 1067},
    {1086, FileDaAprire::FileULP, false, ecu::images::FormaRiga::S19, TestoAvvio::Nessuno, 1087},
    {1090, FileDaAprire::SoftwareStandard, true, ecu::images::FormaRiga::Esadecimale, TestoAvvio::Nessuno, 1091},
};

// What follows the end of a file.
enum class FineFile {
    Uscita,                 // RequestTransferExit
    SoftwareDellaCorsa,     // the run's software over InizioArea..FineArea, when it has one
    SoftwareStandard,       // the standard software over the whole flash
};

struct RigaProseguo
{
    int codice;
    ecu::images::FormaRiga forma;
    FineFile fine;
    int codiceDownload;     // the code of the next RequestDownload
};

constexpr RigaProseguo TabellaProseguo[] = {
    {120, ecu::images::FormaRiga::S19, FineFile::SoftwareDellaCorsa, 140},
    {150, ecu::images::FormaRiga::Esadecimale, FineFile::Uscita, 0},
    {180, ecu::images::FormaRiga::Esadecimale, FineFile::Uscita, 0},
    {620, ecu::images::FormaRiga::S19, FineFile::Uscita, 0},
    {820, ecu::images::FormaRiga::S19, FineFile::SoftwareDellaCorsa, 840},
    {850, ecu::images::FormaRiga::Esadecimale, FineFile::Uscita, 0},
    {1047, ecu::images::FormaRiga::Caricatore12, FineFile::Uscita, 0},
    {1067, ecu::images::FormaRiga::Esadecimale, FineFile::Uscita, 0},
    {1087, ecu::images::FormaRiga::S19, FineFile::SoftwareStandard, 1090},
    {1091, ecu::images::FormaRiga::Esadecimale, FineFile::Uscita, 0},
};

template <typename Riga, std::size_t N>
const Riga *Cerco(const Riga (&tabella)[N], int codice)
{
    const auto it = std::find_if(std::begin(tabella), std::end(tabella), [codice](const Riga &r) { return r.codice == codice; });
    return it == std::end(tabella) ? nullptr : &*it;
}

QString TestoSezione(const char *sezione, const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
}

QString ConEstensione(const QString &testo)
{
    return shell::SostituiscoMarcatore(testo, QStringLiteral("Fxx"), shell::edizione().EstImmagine);
}

QString PercorsoFileULP()
{
    return shell::stato().PercorsoApp + QStringLiteral("\\TEMP\\") + QLatin1String(ecu::images::NomeFileULP);
}

QString Percorso(FileDaAprire file)
{
    const ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    switch (file) {
    case FileDaAprire::Parametri: return p.PercorsoParametri;
    case FileDaAprire::Software: return p.PercorsoSoftware;
    case FileDaAprire::Caricatore12: return p.PercorsoCaricatore12;
    case FileDaAprire::Caricatore14: return p.PercorsoCaricatore14;
    case FileDaAprire::FileULP: return PercorsoFileULP();
    case FileDaAprire::SoftwareStandard: return p.PercorsoSoftwareStandard;
    }
    return QString();
}

qint64 Lunghezza(const QString &percorso)
{
    return QFileInfo(platform::nativePath(percorso)).size();
}

// The whole of a software-update file for its progress bar: the loaders alone; FILEULP.ULP
// and the standard software together, their progress running on from one to the other.
std::int32_t TotaleAggiornamento(FileDaAprire file)
{
    if (file == FileDaAprire::FileULP || file == FileDaAprire::SoftwareStandard)
        return std::int32_t(Lunghezza(PercorsoFileULP()) + Lunghezza(ecu::statoProgrammazione().PercorsoSoftwareStandard));
    return std::int32_t(Lunghezza(Percorso(file)));
}

void TestoDiStato(SchermoProgrammazione schermo, const QString &testo)
{
    ecu::MostroStato(schermo, testo);
}

void MostroAvanzamento(SchermoProgrammazione schermo)
{
    const ecu::StatoLettura &l = ecu::statoLettura();
    ecu::videataProgrammazione(schermo).MostroBarra(shell::CalcoloPercentuale(l.ContatoreAvanzamento, l.TotaleDownload));
}

QString TestoFallimento(SchermoProgrammazione schermo)
{
    return schermo == SchermoProgrammazione::ProgUPG ? TestoSezione("ProgUPG", "SEGNALAZIONE1.2")
                                                     : TestoSezione("SEGNALAZIONI", "SEGNALAZIONE_20");
}

// A file of the run that is not there: the text, then the file and why (a path the run never
// got names no file, and the text stands alone).
QString ConFileMancante(const QString &testo, const QString &percorso)
{
    if (percorso.trimmed().isEmpty())
        return testo;
    return testo + u' ' + shell::MotivoNonLetto(percorso, QString());
}

// The run ends on its screen with nothing sent, told testo (or, as a failure, its failure,
// worded by the screen); the answer time-out stays off.
void FineSenzaInvio(SchermoProgrammazione schermo, const QString &testo, bool fallimento = false)
{
    ecu::ChiudoFileProgrammazione();
    ecu::VideataProgrammazione &v = ecu::videataProgrammazione(schermo);
    v.NascondoBarra();
    if (fallimento && schermo == SchermoProgrammazione::ProgUPG)
        v.Fallimento(testo);
    else
        TestoDiStato(schermo, testo);
    if (schermo == SchermoProgrammazione::InizioTunnel)
        v.Segnalazione1(QString());
    v.Abilito();
    ecu::richieste().PuntatorePredefinito();
    kline::StatoLink &s = kline::stato();
    s.PossoInviare = true;
    s.CodiceRichiesta = -1;
}

QFile &Apro(const QString &percorso)
{
    auto file = std::make_unique<QFile>(platform::nativePath(percorso));
    if (!file->open(QIODevice::ReadOnly))
        throw ecu::ErroreFile("cannot open the download file " + percorso.toStdString());
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    p.FileProgrammazione = std::move(file);
    return *p.FileProgrammazione;
}

// The next line, its end removed; every line read counts its length and 2 in the progress.
QString LeggoRiga(QFile &file)
{
    const QString riga = ecu::images::TestoRiga(file.readLine());
    if (file.error() != QFileDevice::NoError)
        throw ecu::ErroreFile("cannot read the download file: " + file.errorString().toStdString());
    ecu::statoLettura().ContatoreAvanzamento += std::int32_t(riga.size() + 2);
    return riga;
}

// The next data line. An S-record file's lines go through the step of the record walk
// (PassoScorrimento): a line that stands for no record is read (and counted in the progress)
// and passed over. Nothing at the end of the file.
std::optional<QString> ProssimaRiga(QFile &file, ecu::images::FormaRiga forma)
{
    while (!file.atEnd()) {
        QString riga = LeggoRiga(file);
        if (forma != ecu::images::FormaRiga::S19 || ecu::images::PassoScorrimento(riga))
            return riga;
    }
    return std::nullopt;
}

// The data bytes of a line, or nothing (logged) when it may not be sent.
std::optional<QByteArray> Preparo(const QString &riga, ecu::images::FormaRiga forma, int codice)
{
    std::optional<ecu::images::SchemaCaricatore> schema;
    if (forma == ecu::images::FormaRiga::Caricatore12)
        schema = ecu::images::LeggoSchemaCaricatore();
    ecu::images::RigaPreparata r = PreparoRigaDownload(riga, forma, schema ? &*schema : nullptr);
    if (r.valida())
        return std::move(r.byte);
    qCWarning(logProgrammazione).noquote() << "download stopped at step" << codice << "- a line of the file is"
                                           << ecu::images::DescrivoMotivo(r.motivo);
    return std::nullopt;
}

int TimeOutInCorso()
{
    return kline::stato().TimeOutReq.interval();
}

void InvioDati(const QByteArray &byte, int codice)
{
    kline::InvioRichiesta(kline::RichiestaTrasferimentoDati(byte), codice, TimeOutInCorso());
}

void Avvio(const RigaAvvio &riga)
{
    const SchermoProgrammazione schermo = *ecu::SchermoDi(riga.codice);
    const QString percorso = Percorso(riga.file);
    if (schermo == SchermoProgrammazione::ProgUPG) {
        if (!shell::EsisteFile(percorso, shell::AttributoNormale)) {
            FineSenzaInvio(schermo, ConFileMancante(TestoSezione("SEGNALAZIONI", "SEGNALAZIONE_17"), percorso));
            return;
        }
        ecu::statoLettura().TotaleDownload = TotaleAggiornamento(riga.file);
    } else if (riga.file == FileDaAprire::Parametri && QFileInfo(platform::nativePath(percorso)).isFile()
               && Lunghezza(percorso) == 0) {
        FineSenzaInvio(schermo, TestoFallimento(schermo), true);
        return;
    }

    QFile &file = Apro(percorso);
    if (riga.intestazione && !file.atEnd())
        LeggoRiga(file);
    const std::optional<QString> prima = ProssimaRiga(file, riga.forma);
    if (!prima) {
        FineSenzaInvio(schermo, TestoFallimento(schermo), true);
        return;
    }
    const std::optional<QByteArray> dati = Preparo(*prima, riga.forma, riga.codice);
    if (!dati) {
        FineSenzaInvio(schermo, TestoFallimento(schermo), true);
        return;
    }

    switch (riga.testo) {
    case TestoAvvio::Nessuno:
        break;
    case TestoAvvio::Calibrazione:
        TestoDiStato(schermo, ConEstensione(TestoSezione("SEGNALAZIONI", "SEGNALAZIONE_5")));
        break;
    case TestoAvvio::CalibrazioneSoftware:
        TestoDiStato(schermo, ConEstensione(TestoSezione("SEGNALAZIONI", ecu::statoProgrammazione().InvioSoftware
                                                                        ? "SEGNALAZIONE_78"
                                                                        : "SEGNALAZIONE_5")));
        break;
    case TestoAvvio::Caricatore:
        TestoDiStato(schermo, TestoSezione("SEGNALAZIONI", "SEGNALAZIONE_75"));
        break;
    }
    MostroAvanzamento(schermo);
    PausaTraRichieste();
    InvioDati(*dati, riga.prossimo);
}

void Proseguo(const RigaProseguo &riga)
{
    ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    if (!p.FileAperto() || !p.FileProgrammazione->isOpen())
        throw ecu::ErroreFile("TransferData answer with no download file open");
    const SchermoProgrammazione schermo = *ecu::SchermoDi(riga.codice);
    QFile &file = *p.FileProgrammazione;
    if (const std::optional<QString> linea = ProssimaRiga(file, riga.forma)) {
        const std::optional<QByteArray> dati = Preparo(*linea, riga.forma, riga.codice);
        if (!dati) {
            FineSenzaInvio(schermo, TestoFallimento(schermo), true);
            return;
        }
        MostroAvanzamento(schermo);
        PausaTraRichieste();
        InvioDati(*dati, riga.codice);
        return;
    }

    ecu::ChiudoFileProgrammazione();
    const ecu::StatoLettura &l = ecu::statoLettura();
    if (riga.fine == FineFile::SoftwareDellaCorsa && !p.PercorsoSoftware.trimmed().isEmpty()) {
        PausaTraRichieste();
        kline::InvioRichiesta(RichiestaDownload(std::uint32_t(l.InizioArea), FormatoEsadecimale, std::uint32_t(l.FineArea)),
                              riga.codiceDownload, TimeOutDownload);
        return;
    }
    if (riga.fine == FineFile::SoftwareStandard) {
        PausaTraRichieste();
        kline::InvioRichiesta(RichiestaDownload(InizioFlash, FormatoEsadecimale, FineFlash), riga.codiceDownload,
                              TimeOutDownload);
        return;
    }
    ecu::videataProgrammazione(schermo).NascondoBarra();
    if (schermo == SchermoProgrammazione::ProgUPG)
        ecu::videataProgrammazione(schermo).Segnalazione1(TestoSezione("ProgUPG", "SEGNALAZIONE1.13"));
    PausaTraRichieste();
    kline::InvioRichiesta(kline::RichiestaUscitaTrasferimento(), riga.codice + 1, TimeOutInCorso());
}

// A fault inside a handler closes every open file before the dispatcher's failure path;
// the download file stays marked open for the time-out path.
template <typename Passo>
void ConChiusuraSuErrore(Passo passo)
{
    try {
        passo();
    } catch (...) {
        ecu::richieste().ChiudoFileAperti();
        throw;
    }
}

} // namespace

void PausaTraRichieste()
{
    kline::stato().TimeOutReq.fermo();
    platform::Attendo(kline::PausaDopoRisposta());
}

QByteArray RichiestaDownload(std::uint32_t inizio, std::uint8_t formato, std::uint32_t fine)
{
    QByteArray r(1, char(kline::ServizioDownload));
    r.append(char((inizio >> 16) & 0xFF)).append(char((inizio >> 8) & 0xFF)).append(char(inizio & 0xFF));
    r.append(char(formato));
    r.append(char((fine >> 16) & 0xFF)).append(char((fine >> 8) & 0xFF)).append(char(fine & 0xFF));
    return r;
}

void AvvioTrasferimento(const QByteArray &risposta)
{
    if (risposta.size() < 2 || std::uint8_t(risposta[1]) != DownloadAccettato)
        return;
    const RigaAvvio *riga = Cerco(TabellaAvvio, kline::stato().CodiceRichiesta);
    if (!riga)
        return;
    // The file's line is read and made ready within the pause, which the send then completes.
    kline::stato().TimeOutReq.fermo();
    ConChiusuraSuErrore([riga] { Avvio(*riga); });
}

void ProseguoTrasferimento(const QByteArray &)
{
    const RigaProseguo *riga = Cerco(TabellaProseguo, kline::stato().CodiceRichiesta);
    if (!riga)
        return;
    kline::stato().TimeOutReq.fermo();
    ConChiusuraSuErrore([riga] { Proseguo(*riga); });
}

void RegistroTrasferimento()
{
    kline::RegistroGestoreServizio(RispostaDownload, &AvvioTrasferimento);
    kline::RegistroGestoreServizio(RispostaDati, &ProseguoTrasferimento);
    ecu::RegistroChiusuraFile([] {
        if (const auto &file = ecu::statoProgrammazione().FileProgrammazione)
            file->close();
    });
    // A late answer (also the one the failure path arms) drops the link: the download file
    // goes with it.
    static const QMetaObject::Connection rilascio =
        QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoPerso, &kline::avvisi(), &ecu::ChiudoFileProgrammazione);
    Q_UNUSED(rilascio);
}

} // namespace programming
