// The software-update screen offscreen against the simulated ECU on the fake line: its load
// and layout, AGGIORNA's refusals, the condition check, and whole runs from AGGIORNA to the
// end text with the ECU's flash, identity and maps checked afterwards.
#include "ConfrontoSet.h"
#include "DifettiDisposizione.h"
#include "ConsegnaDimostrativa.h"
#include "FileProvaAggiornamento.h"
#include "Officina.h"
#include "SondaCorsa.h"
#include "Supporto.h"
#include "screens/GuidaUtente.h"

#include "Ambiente.h"
#include "EcuSimulata.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/FileLavoro.h"
#include "ecu/Interprete.h"
#include "ecu/Stato.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/ConversioniDownload.h"
#include "ecu/images/FileULP.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "platform/Paths.h"
#include "kline/AccessoSicuro.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "platform/ProfileFile.h"
#include "platform/forms/Pointer.h"
#include "programming/Aggiornamento.h"
#include "programming/Preparazione.h"
#include "screens/programming/ProgUPG.h"
#include "screens/programming/SoftwareCorto.h"
#include "screens/shell/MDISeqF.h"
#include "screens/shell/SeqFasato.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"
#include "support/PercorsoMostrato.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace progupgtest {

using namespace programming;
using supporto::S2;

namespace {

constexpr auto Standard = provaaggiornamento::SoftwareStandard;

QString Testo(const char *sezione, const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
}

void Registro()
{
    ecu::statoProgrammazione().reset();
    ecu::statoLettura().reset();
    ecu::CollegoAlLink();
    ecu::AzzeroBracci();
    ecu::PreparoLettura();
    PreparoProgrammazione();
    shell::AzzeroRegistroVideate();
    shell::RegistroVideata(QString::fromLatin1(shell::NomeMenuPrincipale),
                           [](QWidget *parent) { return std::make_unique<platform::Form>(parent); });
    screens::RegistroProgUPG();
}

QByteArray Letto(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A shipped profile, changed by ritocco.
ecusim::ProfiloEcu ProfiloDi(const char *nome, const std::function<void(ecusim::ProfiloEcu &)> &ritocco)
{
    ecusim::ProfiloEcu p = *ecusim::Profilo(QString::fromLatin1(nome));
    if (ritocco)
        ritocco(p);
    return p;
}

class Schermo
{
public:
    explicit Schermo(const char *profilo = "caricatore10", const char *lingua = "INGLESE",
                     const std::function<void(ecusim::ProfiloEcu &)> &ritocco = {})
        : ecu(ProfiloDi(profilo, ritocco)), ponte(ambiente, ecu)
    {
        QFile testi(QStringLiteral(CARTELLA_DATI "/") + QLatin1String(lingua) + QStringLiteral(".L93"));
        EXPECT_TRUE(testi.open(QIODevice::ReadOnly));
        ambiente.cartella.write(QLatin1String(lingua) + QStringLiteral(".L93"), testi.readAll());
        shell::stato().Lingua = QString::fromLatin1(lingua);
        ambiente.cartella.write(QStringLiteral("VARODEX93.INI"),
                                "[SERIALE]\r\nCHIAVEACCESSO=12345678\r\n" + provaaggiornamento::SezioneSchema());
        ecu.chiaveAccesso = 0x12345678;
        Registro();
        kline::AvvioCollegamento();
        ponte.avanzo(1500);
        EXPECT_TRUE(kline::stato().Collegato);
        Avanzo(3000, [] { return kline::stato().PossoInviare; });
    }
    ~Schermo()
    {
        platform::resetPointer();
        shell::AzzeroRegistroVideate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kline::agganci().reset();
        ecu::AzzeroBracci();
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
    }
    screens::ProgUPG &Apro()
    {
        p = dynamic_cast<screens::ProgUPG *>(shell::AproVideata(QStringLiteral("ProgUPG")));
        EXPECT_NE(p.data(), nullptr);
        p->resize(1000, 700);
        p->show();
        QApplication::setActiveWindow(p);
        return *p;
    }
    // The test loaders, the standard software and the products file in the program folder.
    void InstalloFile(const QByteArray &righeStandard = {})
    {
        EXPECT_TRUE(provaaggiornamento::InstalloFile(ambiente.cartella.path(), shell::edizione().FileProdotti, righeStandard));
    }
    // The fake clock on by ms, the condition timer ticking every 500 ms and the screen's look
    // at its run every 250 ms, until fine holds.
    bool Avanzo(int ms, const std::function<bool()> &fine = [] { return false; })
    {
        for (int t = 0; t < ms && !fine(); t += 10) {
            ponte.avanzo(10);
            if (p && p->ControlloCondizioni.isRunning() && t % 500 == 0)
                p->ControlloCondizioni.elapse();
            if (p && t % screens::IntervalloAvanzamento == 0)
                p->Avanzamento.Controllo.elapse();
        }
        return fine();
    }
    // AGGIORNA and the run until the screen is enabled with nothing in flight; passo runs at
    // every step of it.
    bool Aggiorno(int ms = 600000, const std::function<void()> &passo = {})
    {
        p->Aggiorna.Click();
        Avanzo(600);
        return Avanzo(ms, [this, &passo] {
            if (passo)
                passo();
            const kline::StatoLink &s = kline::stato();
            return s.Collegato && s.PossoInviare && p->isEnabled() && !p->ControlloCondizioni.isRunning()
                   && s.MessaggioDifferito.Messaggio.isEmpty() && (s.CodiceRichiesta == -1 || s.CodiceRichiesta == 1);
        });
    }
    QString Cartella() const { return ambiente.cartella.path() + QStringLiteral("/TEMP/SN000000042"); }
    // The failure text once the calibration is backed up: where it is kept, and that AGGIORNA
    // goes on from it.
    QString FallitoConBackup() const
    {
        return Testo("ProgUPG", "SEGNALAZIONE1.27").arg(QDir::toNativeSeparators(Cartella()));
    }
    int Richieste(const char *hex) const { return int(ecu.richieste.count(QByteArray::fromHex(hex))); }

    provalink::Ambiente ambiente{QStringLiteral("93 KPW")};
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte;
    QPointer<screens::ProgUPG> p;
};

// One answer of the simulated ECU made wrong once: the (salta+1)-th request of the service
// (and LID, -1 any) gets the fault.
void GuastoUnaVolta(ecusim::EcuSimulata &ecu, std::uint8_t servizio, int lid, int salta, ecusim::TipoGuasto tipo,
                    int parametro = 0)
{
    ecusim::RegolaGuasto r;
    r.servizio = servizio;
    r.lid = lid;
    r.salta = salta;
    r.volte = 1;
    r.tipo = tipo;
    r.parametro = parametro;
    ecu.aggiungoRegola(r);
}

TEST(ProgUPGLoad, SetsUpTheScreenTheStatusPollAndThePresetWords)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        SCOPED_TRACE(lingua);
        Schermo s("caricatore10", lingua);
        screens::ProgUPG &p = s.Apro();
        const kline::StatoLink &l = kline::stato();
        EXPECT_EQ(shell::stato().VideataAttiva, screens::CodiceProgUPG);
        EXPECT_EQ(p.Caption(), Testo("ProgUPG", "CAPTION"));
        EXPECT_FALSE(p.Caption().isEmpty());
        EXPECT_EQ(p.Segnalazione.text(), Testo("ProgUPG", "SEGNALAZIONE.0"));
        EXPECT_EQ(p.Aggiorna.text(), Testo("TASTI", "AGGIORNA"));
        EXPECT_EQ(p.Esci.text(), Testo("TASTI", "ESCI"));
        EXPECT_FALSE(p.BarraPercentuale.isVisible());
        EXPECT_FALSE(p.ControlloCondizioni.isRunning());
        EXPECT_EQ(p.ControlloCondizioni.Interval(), 500);
        EXPECT_EQ(l.MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x21\xA7", 2)));
        EXPECT_TRUE(l.MessaggiCiclici[1].isEmpty());
        EXPECT_EQ(l.IntervalloCiclico, l.Parametri.Distanza_TP);
        EXPECT_EQ(l.TimeOutCiclico, l.Parametri.Tempo_TP);
        EXPECT_EQ(ecu::stato().DatiTempoReale[0].Stato[0], -1);
        EXPECT_EQ(ecu::stato().DatiTempoReale[0].Stato[1], 1);
        EXPECT_EQ(provaschermi::DifettiDisposizione(p), QStringList());
        s.Avanzo(7000);
        EXPECT_GE(s.Richieste("21a7"), 1) << "the status read is polled";
        EXPECT_EQ(ecu::stato().DatiTempoReale[0].Stato[0], 2) << "the answer fills the words";
    }
}

TEST(ProgUPGAggiorna, RefusesWithoutItsFilesOrABackupAtLevel14)
{
    {
        SCOPED_TRACE("no files");
        Schermo s;
        screens::ProgUPG &p = s.Apro();
        const qsizetype prima = s.ecu.richieste.size();
        p.Aggiorna.Click();
        // The loader the ECU needs first, with the folder it is looked for in.
        EXPECT_EQ(p.Segnalazione1.text(),
                  Testo("ProgUPG", "SEGNALAZIONE1.1")
                      .arg(Testo("SEGNALAZIONI", "CARICATORE_MANCANTE.12")
                               .arg(testsupport::PercorsoMostrato(s.ambiente.cartella.file(QStringLiteral("CARICATORE"))))));
        EXPECT_FALSE(p.ControlloCondizioni.isRunning());
        s.Avanzo(2000);
        for (qsizetype i = prima; i < s.ecu.richieste.size(); ++i)
            EXPECT_EQ(s.ecu.richieste[i].toHex(), "21a7");
    }
    {
        SCOPED_TRACE("a corrupted line in the standard software");
        Schermo s;
        s.InstalloFile(supporto::Testo({supporto::Intestazione(QString::fromLatin1(Standard)), QStringLiteral("0102"),
                                        QStringLiteral("01X2")}));
        screens::ProgUPG &p = s.Apro();
        p.Aggiorna.Click();
        // The file named with its reason.
        EXPECT_EQ(p.Segnalazione1.text(),
                  ecu::images::TestoScarto(shell::PercorsoProgramma(QStringLiteral("SOFTWARE\\STD.S19")), {3, ecu::images::MotivoScarto::NonEsadecimale}));
        EXPECT_FALSE(p.ControlloCondizioni.isRunning());
        EXPECT_FALSE(QDir(s.Cartella()).exists()) << "nothing made";
    }
    {
        SCOPED_TRACE("level 14 without a backup");
        Schermo s("principale");
        s.InstalloFile();
        screens::ProgUPG &p = s.Apro();
        p.Aggiorna.Click();
        EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.20"));
        EXPECT_FALSE(p.ControlloCondizioni.isRunning());
    }
}

// A file of the run missing: the refusal says which, naming the folder or the file looked
// in, and nothing is made or sent.
TEST(ProgUPGAggiorna, AMissingFile_NamedWithWhereItWasLookedFor)
{
    struct Caso
    {
        const char *nome;
        std::function<void(Schermo &)> tolgo;
        std::function<QString(Schermo &)> motivo;
    };
    const auto mostrato = [](Schermo &s, const char *relativo) {
        return testsupport::PercorsoMostrato(s.ambiente.cartella.file(QLatin1String(relativo)));
    };
    const Caso casi[] = {
        {"the best loader", [](Schermo &s) {
             for (const char *livello : {"14", "15", "16"})
                 QFile::remove(s.ambiente.cartella.file(QStringLiteral("CARICATORE/JRM93_%1.S19").arg(QLatin1String(livello))));
         }, [&](Schermo &s) { return Testo("SEGNALAZIONI", "CARICATORE_MANCANTE.14").arg(mostrato(s, "CARICATORE")); }},
        {"the standard software's entry", [](Schermo &s) {
             platform::ProfileFile(s.ambiente.cartella.file(shell::edizione().FileProdotti))
                 .removeKey(QString::fromLatin1(provaaggiornamento::CodiceHardware), QStringLiteral("STANDARD"));
         }, [&](Schermo &s) {
             return Testo("SEGNALAZIONI", "STANDARD_NON_INDICATO")
                 .arg(testsupport::PercorsoMostrato(s.ambiente.cartella.file(shell::edizione().FileProdotti)),
                      QLatin1String(provaaggiornamento::CodiceHardware));
         }},
        {"the standard software's file", [](Schermo &s) {
             QFile::remove(s.ambiente.cartella.file(QStringLiteral("SOFTWARE/STD.S19")));
         }, [&](Schermo &s) { return Testo("SEGNALAZIONI", "FILE_MANCANTE").arg(mostrato(s, "SOFTWARE/STD.S19")); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Schermo s;
        s.InstalloFile();
        c.tolgo(s);
        screens::ProgUPG &p = s.Apro();
        const qsizetype prima = s.ecu.richieste.size();
        p.Aggiorna.Click();
        EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.1").arg(c.motivo(s)));
        EXPECT_FALSE(p.ControlloCondizioni.isRunning());
        EXPECT_FALSE(QDir(s.Cartella()).exists()) << "nothing made";
        for (qsizetype i = prima; i < s.ecu.richieste.size(); ++i)
            EXPECT_EQ(s.ecu.richieste[i].toHex(), "21a7");
    }
}

// The working folder of the update that cannot be made is named with the disk's reason.
TEST(ProgUPGAggiorna, AWorkingFolderThatCannotBeMade_NamedWithTheReason)
{
    Schermo s;
    s.InstalloFile();
    // A file where the working folder goes.
    s.ambiente.cartella.write(QStringLiteral("TEMP/SN000000042"), "x");
    screens::ProgUPG &p = s.Apro();
    p.Aggiorna.Click();
    const QString testo = Testo("ProgUPG", "SEGNALAZIONE1.29");
    const QString atteso = testo.left(testo.indexOf(QLatin1String("%2"))).arg(testsupport::PercorsoMostrato(s.Cartella()));
    EXPECT_TRUE(p.Segnalazione1.text().startsWith(atteso)) << p.Segnalazione1.text().toStdString();
    EXPECT_FALSE(p.Segnalazione1.text().contains(QLatin1String("()"))) << "the disk's reason";
    EXPECT_FALSE(p.ControlloCondizioni.isRunning());
}

// The level-12 loader an ECU below level 12 needs, checked whole before anything is made or
// erased: a record outside the loader area, or writing bytes a record before it wrote, stops
// AGGIORNA with the file and the line; nothing but the status read goes to the ECU and its
// loader area stays as it was.
TEST(ProgUPGAggiorna, ALevel12LoaderWithARecordOutsideItsAreaOrTwice_RefusedNamedBeforeAnyErase)
{
    struct Caso
    {
        const char *nome;
        std::function<void(QStringList &)> danno;   // on the lines of the laid loader
        int riga;
        ecu::images::MotivoScarto motivo;
    };
    const ecu::images::SchemaCaricatore schema = supporto::SchemaDiProva();
    const Caso casi[] = {
        {"ARecordPastTheArea", [&](QStringList &r) { r.back() = supporto::Cifro(S2(0xE8000, supporto::Sequenza(12)), schema); },
         7, ecu::images::MotivoScarto::FuoriArea},
        {"ARecordBelowTheArea", [&](QStringList &r) { r[2] = supporto::Cifro(S2(0xE3FD8, supporto::Sequenza(40)), schema); },
         3, ecu::images::MotivoScarto::FuoriArea},
        {"ALineDoubled", [](QStringList &r) { r.insert(3, r[2]); }, 4, ecu::images::MotivoScarto::Sovrapposizione},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Schermo s;
        s.InstalloFile();
        const QString caricatore = s.ambiente.cartella.file(QStringLiteral("CARICATORE/JRM93_12.S19"));
        QStringList righe = supporto::Righe(Letto(caricatore));
        ASSERT_EQ(righe.size(), 7) << "the name line and six records";
        c.danno(righe);
        s.ambiente.cartella.write(QStringLiteral("CARICATORE/JRM93_12.S19"), supporto::Testo(righe));
        const QByteArray area = s.ecu.flash().Leggo(0xE4000, 0x4001);
        screens::ProgUPG &p = s.Apro();
        const qsizetype prima = s.ecu.richieste.size();
        p.Aggiorna.Click();
        EXPECT_EQ(p.Segnalazione1.text(), ecu::images::TestoScarto(caricatore, {c.riga, c.motivo}));
        EXPECT_FALSE(p.ControlloCondizioni.isRunning());
        s.Avanzo(3000);
        EXPECT_FALSE(QDir(s.Cartella()).exists()) << "nothing made";
        for (qsizetype i = prima; i < s.ecu.richieste.size(); ++i)
            EXPECT_EQ(s.ecu.richieste[i].toHex(), "21a7");
        EXPECT_EQ(s.ecu.flash().Leggo(0xE4000, 0x4001), area);
        EXPECT_TRUE(p.isEnabled());
    }
}

// A standard software whose bytes end before the flash does may be cut short: AGGIORNA asks,
// naming it, where its bytes end and where the flash ends, No the default. No starts nothing
// (no working folder, no backup read, nothing erased) and says the file was not sent; Yes
// runs the update to its end.
TEST(ProgUPGAggiorna, AStandardSoftwareEndingBeforeTheFlashIsAsked_NoStartsNothing_YesRuns)
{
    for (const bool si : {false, true}) {
        SCOPED_TRACE(si ? "Yes" : "No");
        Schermo s;
        s.InstalloFile();
        const QString standard = s.ambiente.cartella.file(QStringLiteral("SOFTWARE/STD.S19"));
        const supporto::SoftwareTagliato meta = supporto::MetaSoftware(supporto::Righe(Letto(standard)));
        s.ambiente.cartella.write(QStringLiteral("SOFTWARE/STD.S19"), supporto::Testo(meta.righe));
        supporto::Domande domande(si);
        screens::ProgUPG &p = s.Apro();
        const qsizetype prima = s.ecu.richieste.size();
        if (si) {
            ASSERT_TRUE(s.Aggiorno());
            EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.3"));
        } else {
            p.Aggiorna.Click();
            s.Avanzo(3000);
            EXPECT_EQ(p.Segnalazione1.text(), screens::TestoSoftwareNonInviato(standard));
            EXPECT_FALSE(p.ControlloCondizioni.isRunning());
            EXPECT_FALSE(QDir(s.Cartella()).exists()) << "nothing made";
            for (qsizetype i = prima; i < s.ecu.richieste.size(); ++i)
                EXPECT_EQ(s.ecu.richieste[i].toHex(), "21a7");
        }
        EXPECT_EQ(domande.testi, QStringList{DomandaSoftwareCorto(standard, meta.misura)});
        EXPECT_EQ(domande.predefinito, 1) << "No, the second button, is the default";
    }
}

// Without the security-access key the update does not start: the screen says the key is
// missing and where it is set, no working folder is made and only the status read goes out.
TEST(ProgUPGAggiorna, NoAccessKey_TellsWhereTheKeyIsSet_NothingIsMadeOrSent)
{
    Schermo s;
    s.InstalloFile();
    s.ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\n" + provaaggiornamento::SezioneSchema());
    screens::ProgUPG &p = s.Apro();
    const qsizetype prima = s.ecu.richieste.size();
    const int beep = platform::beepCount();
    p.Aggiorna.Click();
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(p.Segnalazione1.text(), kline::TestoChiaveMancante());
    EXPECT_TRUE(p.Segnalazione1.text().contains(QStringLiteral("CHIAVEACCESSO")));
    EXPECT_FALSE(p.ControlloCondizioni.isRunning());
    s.Avanzo(3000);
    EXPECT_FALSE(QDir(s.Cartella()).exists()) << "nothing made";
    for (qsizetype i = prima; i < s.ecu.richieste.size(); ++i)
        EXPECT_EQ(s.ecu.richieste[i].toHex(), "21a7");
    EXPECT_TRUE(p.isEnabled());
}

TEST(ProgUPGCondizioni, TheRunWaitsWithABeepWhileTheConditionsAreUnmet)
{
    Schermo s;
    s.InstalloFile();
    s.ecu.live().statoCentralina = {2, 1, 0, 0, 0, 0};
    screens::ProgUPG &p = s.Apro();
    p.Aggiorna.Click();
    EXPECT_TRUE(p.ControlloCondizioni.isRunning());
    const int beep = platform::beepCount();
    s.Avanzo(4000);
    EXPECT_GT(platform::beepCount(), beep);
    EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.17"));
    EXPECT_TRUE(p.ControlloCondizioni.isRunning());
    EXPECT_EQ(s.Richieste("21f000000e32") + s.Richieste("2701"), 0) << "nothing started";
    // Word 0 at 0 lets the run start whatever word 1 holds.
    s.ecu.live().statoCentralina = {0, 1, 0, 0, 0, 0};
    s.Avanzo(4000, [&] { return !p.ControlloCondizioni.isRunning(); });
    EXPECT_FALSE(p.ControlloCondizioni.isRunning());
    s.Avanzo(50);
    EXPECT_EQ(s.Richieste("21f000000e32"), 1) << "the parameter backup starts";
}

// The update sends each file as its check read it: both loaders and the standard software
// removed or rewritten once AGGIORNA's check has taken them, the map backup cut to 10 lines
// while its restore goes and the parameter backup cut to 10 lines once the check of the backups
// before the erase has taken them, and FILEULP.ULP removed once its first line has gone change
// nothing that reaches the ECU: the run ends as the level-10 run does, the calibration kept, its
// maps as they were. The read-back is compared with the backups as they were checked, not
// with what the disk holds by then.
TEST(ProgUPGCorsa, FilesChangedAfterTheirCheckChangeNothingThatReachesTheEcu)
{
    Schermo s;
    s.InstalloFile();
    const QByteArray parametri = s.ecu.flash().Leggo(0xE0000, ecusim::MemoriaEcu::ByteParametri);
    screens::ProgUPG &p = s.Apro();
    const QString backup = s.Cartella() + QStringLiteral("/SN000000042") + shell::edizione().EstImmagine;
    const QString ulp = s.ambiente.cartella.file(QStringLiteral("TEMP/FILEULP.ULP"));
    const QString mappe = s.Cartella() + QStringLiteral("/SN000000042") + shell::edizione().EstMappe;
    const QString mappeControllate = s.ambiente.cartella.file(QStringLiteral("CONTROLLATE.A93"));
    QByteArray controllato;
    bool caricatori = false, tagliato = false, tolto = false, mappeTagliate = false;
    ASSERT_TRUE(s.Aggiorno(600000, [&] {
        const int codice = kline::stato().CodiceRichiesta;
        const ecu::StatoProgrammazione &corsa = ecu::statoProgrammazione();
        if (codice == 1044 && !caricatori) {
            QFile::remove(platform::nativePath(corsa.PercorsoCaricatore12));
            QFile::remove(platform::nativePath(corsa.PercorsoCaricatore14));
            QFile f(platform::nativePath(corsa.PercorsoSoftwareStandard));
            caricatori = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("V93\r\n0A0B\r\n") > 0;
        }
        if (codice == 1084 && !tagliato) {
            QFile f(backup);
            if (f.open(QIODevice::ReadOnly))
                controllato = f.readAll();
            f.close();
            tagliato = !controllato.isEmpty() && f.open(QIODevice::WriteOnly | QIODevice::Truncate)
                       && f.write(controllato.split('\n').mid(0, 10).join('\n')) > 0;
        }
        if (codice == 1150 && !mappeTagliate) {
            QFile f(mappe);
            const QByteArray righe = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            f.close();
            QFile copia(mappeControllate);
            mappeTagliate = !righe.isEmpty() && copia.open(QIODevice::WriteOnly) && copia.write(righe) == righe.size()
                            && f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(righe.split('\n').mid(0, 10).join('\n')) > 0;
        }
        if (codice == 1087 && !tolto)
            tolto = QFile::remove(ulp);
    })) << p.Segnalazione1.text().toStdString();
    EXPECT_TRUE(caricatori);
    EXPECT_TRUE(tagliato);
    EXPECT_TRUE(tolto);
    EXPECT_TRUE(mappeTagliate);
    EXPECT_EQ(ecusim::ConfrontoMappe(s.ecu, mappeControllate), QString()) << "the maps restored as checked";
    EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.3"));
    EXPECT_EQ(kline::stato().LivelloCaricatore, 16);
    EXPECT_EQ(kline::stato().IdentificazioneECU.SoftwareCentralina, QString::fromLatin1(Standard));
    QByteArray attesi = parametri;
    attesi.replace(4, 11, Standard);
    EXPECT_EQ(s.ecu.flash().Leggo(0xE0000, ecusim::MemoriaEcu::ByteParametri), attesi);
}

TEST(ProgUPGCorsa, ALevel10RunEndsWithTheBestLoaderTheStandardSoftwareAndTheCalibrationKept)
{
    Schermo s;
    s.InstalloFile();
    const QByteArray parametri = s.ecu.flash().Leggo(0xE0000, ecusim::MemoriaEcu::ByteParametri);
    screens::ProgUPG &p = s.Apro();
    // The backup's parameter member as the run made it (the working folder goes at the end).
    const QString membro = s.Cartella() + QStringLiteral("/SN000000042") + shell::edizione().EstParametri;
    QByteArray backup;
    ASSERT_TRUE(s.Aggiorno(600000, [&] {
        QFile f(membro);
        if (backup.isEmpty() && f.open(QIODevice::ReadOnly))
            backup = f.readAll();
    }));
    EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.3"));
    EXPECT_FALSE(p.Aggiorna.isEnabled());
    EXPECT_FALSE(QDir(s.Cartella()).exists()) << "working folder removed";
    EXPECT_EQ(kline::stato().LivelloCaricatore, 16);
    EXPECT_EQ(kline::stato().IdentificazioneECU.SoftwareCentralina, QString::fromLatin1(Standard));
    // The backup written back by the run's own download: the parameter area as it was, with
    // the new software's identifier.
    QByteArray attesi = parametri;
    attesi.replace(4, 11, Standard);
    EXPECT_EQ(s.ecu.flash().Leggo(0xE0000, ecusim::MemoriaEcu::ByteParametri), attesi);
    EXPECT_EQ(s.Richieste("340e4000000e8000"), 1) << "the level-12 loader";
    EXPECT_EQ(s.Richieste("340e4000050e8000"), 1) << "the best loader";
    // The folder went only after the ECU was read back: the backup's read and the read-back.
    EXPECT_EQ(s.Richieste("21f000000e32"), 2);
    EXPECT_EQ(s.Richieste("21b760091" "0"), 2);

    // Read back by the tool, the parameters are the backup's words record for record, but for
    // the new software's identifier (records 3 to 8) and the calibration code's second word,
    // which the image read clears (record 2). The two reads write some words in other forms
    // (the backup signed, the image read 481-489 unsigned): words are compared.
    ASSERT_FALSE(backup.isEmpty()) << "the backup's parameter member was made";
    // The reading screen's parameter read (its map read is not asked for: mode 0 after it).
    shell::stato().ModoLettura = 0;
    ecu::CaricoLetturaOrb(1);
    const QString lavoro = ecu::FileParametri::PercorsoLavoro();
    ASSERT_TRUE(s.Avanzo(120000, [&] { return QFileInfo(lavoro).size() == qint64(backup.size()); }))
        << QFileInfo(lavoro).size() << " of " << backup.size() << " bytes";
    QFile letto(lavoro);
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    const QList<QByteArray> righe = letto.readAll().split('\n'), attese = backup.split('\n');
    ASSERT_EQ(righe.size(), attese.size());
    const auto parola = [](const QByteArray &riga) { return std::uint16_t(riga.left(6).trimmed().toInt()); };
    int diverse = 0;
    for (qsizetype n = 1; n < righe.size(); ++n)
        if ((n == 1 || n > 8) && parola(righe[n - 1]) != parola(attese[n - 1]) && ++diverse < 5)
            ADD_FAILURE() << "record " << n << ": " << righe[n - 1].toStdString() << " instead of " << attese[n - 1].toStdString();
    EXPECT_EQ(diverse, 0);
}

} // namespace

namespace {

// One of the tools that lay the simulator's files, run as the guide names it.
void Eseguo(const QString &programma, const QStringList &argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    ASSERT_TRUE(p.waitForFinished(30000)) << programma.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << programma.toStdString() << ": " << p.readAllStandardError().toStdString();
}

} // namespace

// The software update as the simulator's guide runs it: on a program folder that holds the
// demonstration delivery, the two commands that scripts/run --simulator runs lay what the
// update needs, the delivery's products section kept; with the key the README sets, Update
// then runs to its end.
TEST(ProgUPGCorsa, Recipe_TheDocumentedCommandsLayTheUpdateBesideTheDelivery)
{
    Schermo s;
    const QString programma = s.ambiente.cartella.path();
    QTemporaryDir consegna;
    ASSERT_TRUE(consegna.isValid());
    Eseguo(QStringLiteral(CONSEGNA_DIMOSTRATIVA), {consegna.path()});
    // The delivery installed: the data update copies its products file over the program
    // folder's.
    const QString prodotti = shell::edizione().FileProdotti;
    ASSERT_TRUE(QFile::copy(consegna.filePath(prodotti), s.ambiente.cartella.file(prodotti)));
    s.ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\nCHIAVEACCESSO=12345678\r\n");
    Eseguo(QStringLiteral(INSTALLO_AGGIORNAMENTO), {programma});
    if (HasFatalFailure())
        return;
    const platform::ProfileFile file(s.ambiente.cartella.file(prodotti));
    EXPECT_EQ(file.readString(QString::fromLatin1(consegna::Sezione), QStringLiteral("STANDARD")),
              QString::fromLatin1(consegna::FileSoftware)) << "the delivery's section kept";
    EXPECT_EQ(file.readString(QString::fromLatin1(provaaggiornamento::CodiceHardware), QStringLiteral("STANDARD")),
              QString::fromLatin1(provaaggiornamento::Prodotti));

    screens::ProgUPG &p = s.Apro();
    ASSERT_TRUE(s.Aggiorno());
    EXPECT_EQ(p.Segnalazione1.text(), QStringLiteral("Software update complete: the ECU is ready."));
    EXPECT_EQ(kline::stato().IdentificazioneECU.SoftwareCentralina, QString::fromLatin1(Standard));

    // Both guides name the screen by its title.
    const QString titolo = Testo("ProgUPG", "CAPTION");
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral("opens the ") + titolo
                                                  + QStringLiteral(" screen at link-up (the name is the main window's title; the "
                                                                   "screen itself shows none)")));
    EXPECT_EQ(p.Caption(), titolo);
    // The guide names that software wherever it names the update's.
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/simulator.md"));
    ASSERT_TRUE(guida.open(QIODevice::ReadOnly));
    const QByteArray testo = guida.readAll();
    EXPECT_TRUE(QString::fromUtf8(testo).simplified().contains(QStringLiteral("the ") + titolo + QStringLiteral(" screen opens by itself")));
    // Its top line, which the guide sets apart from what the update takes.
    EXPECT_TRUE(QString::fromUtf8(testo).simplified().contains(QStringLiteral("the software update's \"") + p.Indicazioni(0).Caption()
                                                               + QStringLiteral(": ") + p.StatiMacchina(0).Caption() + QStringLiteral("\".")));
    EXPECT_TRUE(testo.contains(QByteArray("software `") + Standard + '`'));
    EXPECT_EQ(testo.count("V93AA026"), testo.count(Standard)) << "another name of the update's software in docs/simulator.md";

    // Started by hand: the guide's block lays the files with the same tool on the program
    // folder and starts ecusim on the ECU this run plays (its loader needs the update), with
    // the key above.
    const QString guidaTesto = QString::fromUtf8(testo);
    const qsizetype mano = guidaTesto.indexOf(QStringLiteral("By hand, without `scripts/run --simulator`"));
    ASSERT_GE(mano, 0);
    const qsizetype blocco = guidaTesto.indexOf(QStringLiteral("```sh\n"), mano);
    ASSERT_GE(blocco, 0);
    const QStringList comandi =
        guidaTesto.mid(blocco + 6, guidaTesto.indexOf(QStringLiteral("\n```"), blocco + 1) - blocco - 6).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(comandi.size(), 2);
    const QStringList posa = comandi[0].split(u' ');
    ASSERT_EQ(posa.size(), 2);
    EXPECT_TRUE(QStringLiteral(INSTALLO_AGGIORNAMENTO).endsWith(posa[0].mid(int(qstrlen("build")))))
        << posa[0].toStdString() << " is not " << INSTALLO_AGGIORNAMENTO;
    EXPECT_EQ(posa[1], QStringLiteral("build/program"));
    EXPECT_EQ(comandi[1], QStringLiteral("build/tests/simulator/ecusim --profile caricatore10"));
    EXPECT_TRUE(guidaTesto.simplified().contains(QStringLiteral("`CHIAVEACCESSO=12345678`, and `scripts/run` in a second terminal")));
}

namespace {

// The parameter image of the simulated ECU's parameter area as a backup of the working folder.
void BackupNellaCartella(Schermo &s)
{
    const QByteArray dati = s.ecu.flash().Leggo(0xE0000, ecusim::MemoriaEcu::ByteParametri);
    QStringList righe{supporto::Record('0', 0, QByteArray("IMAGE"))};
    for (int i = 0; i < dati.size(); i += 84)
        righe << S2(0xE0000 + std::uint32_t(i), dati.mid(i, 84));
    righe << QStringLiteral("S804000000FB");
    QDir().mkpath(s.Cartella());
    s.ambiente.cartella.write(QStringLiteral("TEMP/SN000000042/SN000000042") + shell::edizione().EstImmagine, supporto::Testo(righe));
}

// The question over the parameter backup kept in the working folder: its date and the folder.
QString DomandaBackup(const Schermo &s)
{
    const QFileInfo file(s.Cartella() + QStringLiteral("/SN000000042") + shell::edizione().EstImmagine);
    return Testo("ProgUPG", "DOMANDA.0")
        .arg(file.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm")), QDir::toNativeSeparators(s.Cartella()));
}

// The parameter reads before the run's first erase: the backup's.
int LettureBackup(const Schermo &s)
{
    int n = 0;
    for (const QByteArray &r : s.ecu.richieste) {
        if (r.startsWith("\x31\x02"))
            break;
        n += r.startsWith("\x21\xF0") ? 1 : 0;
    }
    return n;
}

} // namespace

// Through the whole update, its backups, its three stages with the restarts and
// reconnections between them and its read-back, the texts are drawn readable and the bar
// moves: the backups' and the downloads' shares, a busy bar through the steps between.
TEST(ProgUPGCorsa, TheTextsStayReadableAndTheBarMovesThroughEveryStage)
{
    Schermo s;
    s.InstalloFile();
    screens::ProgUPG &p = s.Apro();
    provacorsa::SondaCorsa sonda({&p.Segnalazione, &p.Segnalazione1}, p.BarraPercentuale);
    p.Aggiorna.Click();
    bool finita = false;
    for (int ms = 0; ms < 600000 && !finita; ms += provacorsa::SondaCorsa::IntervalloMs) {
        s.Avanzo(provacorsa::SondaCorsa::IntervalloMs);
        sonda.Campiono(screens::CorsaDellaBanda(screens::PrimoCodiceAggiornamento, screens::UltimoCodiceAggiornamento));
        finita = p.Segnalazione1.text() == Testo("ProgUPG", "SEGNALAZIONE1.3");
    }
    ASSERT_TRUE(finita) << p.Segnalazione1.text().toStdString() << " code " << kline::stato().CodiceRichiesta;
    EXPECT_EQ(sonda.Difetti(), QStringList());
    EXPECT_GT(sonda.InCorsa(), 8);
    EXPECT_GT(sonda.Occupate(), 0);
    EXPECT_GT(sonda.Avanzamenti(), 0);
    EXPECT_TRUE(p.BarraPercentuale.isHidden()) << "no bar once the update is over";
}

TEST(ProgUPGCorsa, TheRunFollowsTheLoaderLevelAndTheIdentityNumbers)
{
    struct Caso
    {
        const char *profilo;
        std::function<void(ecusim::ProfiloEcu &)> ritocco;
        bool backupPrima;       // a parameter backup of this ECU already in the folder
        const char *fine;       // the end text
        int letturaParametri, caricatore12, caricatore14;
        bool cartellaResta;
    };
    const Caso casi[] = {
        {"caricatore12", {}, false, "SEGNALAZIONE1.3", 63, 0, 1, false},
        {"caricatore11", {}, false, "SEGNALAZIONE1.3", 63, 1, 1, false},
        // Both identity numbers 0xFFFF: no backup; the ECU had a software but no number 38,
        // so stage 4 does not follow and the folder stays.
        {"identffff", [](ecusim::ProfiloEcu &e) { e.versioneCaricatore = "CARV93A0010"; }, false, "SEGNALAZIONE1.21", 0, 1, 1, true},
        // From level 14 with a backup: no loader stage, straight to the calibration; the
        // backup is the calibration sent, never read over.
        {"principale", {}, true, "SEGNALAZIONE1.3", 0, 0, 0, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.profilo);
        Schermo s(c.profilo, "INGLESE", c.ritocco);
        s.InstalloFile();
        if (c.backupPrima)
            BackupNellaCartella(s);
        // The kept backup is named with its date, and taken.
        supporto::Domande domande(true);
        const QStringList chieste = c.backupPrima ? QStringList{DomandaBackup(s)} : QStringList();
        screens::ProgUPG &p = s.Apro();
        ASSERT_TRUE(s.Aggiorno());
        EXPECT_EQ(domande.testi, chieste);
        EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", c.fine));
        EXPECT_EQ(LettureBackup(s), c.letturaParametri);
        EXPECT_EQ(s.Richieste("340e4000000e8000"), c.caricatore12);
        EXPECT_EQ(s.Richieste("340e4000050e8000"), c.caricatore14);
        EXPECT_EQ(QDir(s.Cartella()).exists(), c.cartellaResta);
        if (c.cartellaResta) {
            EXPECT_EQ(s.Richieste("340e0000000fbff0"), 0) << "no calibration sent";
        } else {
            EXPECT_EQ(kline::stato().LivelloCaricatore, 16);
            EXPECT_EQ(kline::stato().IdentificazioneECU.SoftwareCentralina, QString::fromLatin1(Standard));
        }
    }
}

// One answer lost at a step of the run: the kept codes resume after the reconnection and the
// run ends complete; at any other step the failure text stays after the reconnection.
TEST(ProgUPGCorsa, ALostAnswerResumesAtTheKeptCodesAndOtherwiseLeavesTheFailureShowing)
{
    struct Passo
    {
        const char *nome;
        std::uint8_t servizio;
        int lid;
        int salta;
        bool riprende;
        bool backup = true;   // the calibration backed up by then: the text says where it is kept
    };
    const Passo passi[] = {
        {"ParameterBlock1000", 0x21, 0xF0, 3, false, false},
        {"MapBlock1010", 0x21, 0xB7, 1, false},
        {"Seed1020", 0x27, 0x01, 0, true},
        {"Key1021", 0x27, 0x02, 0, false},
        {"Erase1024", 0x31, 0x02, 0, false},
        {"Seed1040", 0x27, 0x01, 1, true},
        {"Transfer1047", 0x36, -1, 3, false},
        {"Seed1060", 0x27, 0x01, 2, true},
        {"Seed1080", 0x27, 0x01, 3, true},
    };
    for (const Passo &passo : passi) {
        SCOPED_TRACE(passo.nome);
        Schermo s;
        s.InstalloFile();
        screens::ProgUPG &p = s.Apro();
        ecusim::RegolaGuasto r;
        r.servizio = passo.servizio;
        r.lid = passo.lid;
        r.salta = passo.salta;
        r.volte = 1;
        r.tipo = ecusim::TipoGuasto::Silenzio;
        s.ecu.aggiungoRegola(r);
        ASSERT_TRUE(s.Aggiorno());
        s.Avanzo(5000);
        EXPECT_TRUE(p.isEnabled());
        EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
        EXPECT_FALSE(platform::hourglassShown());
        EXPECT_EQ(p.Segnalazione1.text(), passo.riprende ? Testo("ProgUPG", "SEGNALAZIONE1.3")
                                          : passo.backup ? s.FallitoConBackup()
                                                         : Testo("ProgUPG", "SEGNALAZIONE1.2"));
        EXPECT_EQ(QDir(s.Cartella()).exists(), !passo.riprende);
        if (passo.riprende) {
            EXPECT_EQ(s.Richieste("2701"), 5) << "the four stages' security accesses and the one sent again";
        }
    }
}

// An update stopped after its loader stages were checked but before its calibration stage
// has written the erased parameters back (its erase refused) leaves
// the ECU without a whole calibration: the state (and the status line that follows it)
// stays, and Esci says so.
TEST(ProgUPGCorsa, AnUpdateLostAfterTheLoaderCheckBeforeTheParametersAreBackKeepsTheEcuNotWhole)
{
    struct Passo
    {
        const char *nome;
        std::uint8_t servizio;
        int lid;
        int salta;
    };
    const Passo passi[] = {
        {"the calibration stage's erase", 0x31, 0x02, 3},
    };
    for (const Passo &passo : passi) {
        SCOPED_TRACE(passo.nome);
        Schermo s;
        s.InstalloFile();
        QList<bool> segni;
        ecu::OsservoEcuNonIntegra([&segni] { segni << ecu::statoProgrammazione().EcuNonIntegra; });
        const std::unique_ptr<void, void (*)(void *)> lascio(&segni, [](void *) { ecu::OsservoEcuNonIntegra({}); });
        screens::ProgUPG &p = s.Apro();
        GuastoUnaVolta(s.ecu, passo.servizio, passo.lid, passo.salta, ecusim::TipoGuasto::Negativa, 0x22);
        ASSERT_TRUE(s.Aggiorno());
        s.Avanzo(5000);
        const auto controlli = std::count_if(s.ecu.richieste.begin(), s.ecu.richieste.end(),
                                             [](const QByteArray &q) { return q.startsWith("\x31\x01"); });
        EXPECT_GE(controlli, 2) << "both loader stages checked";
        EXPECT_TRUE(ecu::statoProgrammazione().EcuNonIntegra);
        EXPECT_EQ(segni, QList<bool>{true}) << "set at the first erase, never cleared since";
        supporto::Domande domande(false);
        p.ClickEsci();
        EXPECT_EQ(domande.testi, QStringList{Testo("SEGNALAZIONI", "SEGNALAZIONE_86")});
    }
}

// A parameter backup lost in flight, then AGGIORNA again: read again when no backup of the
// ECU is in the folder; an earlier one in the folder is the calibration sent, never read over.
TEST(ProgUPGCorsa, ABackupTimeOutIsReadAgainUnlessAnEarlierBackupIsInTheFolder)
{
    for (const bool prima : {false, true}) {
        SCOPED_TRACE(prima ? "earlier backup" : "no backup");
        Schermo s;
        s.InstalloFile();
        if (prima)
            BackupNellaCartella(s);
        screens::ProgUPG &p = s.Apro();
        if (prima) {
            // The earlier backup, taken when asked, is the calibration sent: nothing is read
            // over it.
            supporto::Domande domande(true);
            const QString domanda = DomandaBackup(s);
            ASSERT_TRUE(s.Aggiorno());
            EXPECT_EQ(domande.testi, QStringList{domanda});
            EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.3"));
            EXPECT_EQ(LettureBackup(s), 0);
            continue;
        }
        ecusim::RegolaGuasto r;
        r.servizio = 0x21;
        r.lid = 0xF0;
        r.salta = 5;
        r.tipo = ecusim::TipoGuasto::Silenzio;
        s.ecu.aggiungoRegola(r);
        ASSERT_TRUE(s.Aggiorno());
        s.Avanzo(5000);
        EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.2"));
        EXPECT_TRUE(ecu::statoLettura().BackupParametriFallito);
        EXPECT_EQ(s.Richieste("2701"), 0) << "nothing erased";
        const auto letture = [&] {
            int n = 0;
            for (const QByteArray &q : s.ecu.richieste)
                n += q.startsWith("\x21\xF0") ? 1 : 0;
            return n;
        };
        const int primaLettura = letture();
        ASSERT_TRUE(s.Aggiorno());
        EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.3"));
        // The backup read whole again, and the read-back after the last reset.
        EXPECT_EQ(letture() - primaLettura, 2 * 63);
    }
}

// A refusal the link does not retry gives the run up: the failure text, the ECU reset under
// 9999, and the text still showing after the reconnection.
TEST(ProgUPGCorsa, ARefusedEraseResetsTheEcuAndLeavesTheFailureShowing)
{
    Schermo s;
    s.InstalloFile();
    screens::ProgUPG &p = s.Apro();
    ecusim::RegolaGuasto r;
    r.servizio = 0x31;
    r.lid = 0x02;
    r.tipo = ecusim::TipoGuasto::Negativa;
    r.parametro = 0x22;
    s.ecu.aggiungoRegola(r);
    ASSERT_TRUE(s.Aggiorno());
    s.Avanzo(5000);
    EXPECT_EQ(p.Segnalazione1.text(), s.FallitoConBackup());
    EXPECT_TRUE(p.isEnabled());
    EXPECT_FALSE(p.BarraPercentuale.isVisible());
    EXPECT_EQ(s.Richieste("1101"), 1) << "the reset after the refusal";
    EXPECT_EQ(s.Richieste("31020e00000fbff0"), 1);
    for (const QByteArray &q : s.ecu.richieste)
        EXPECT_FALSE(q.startsWith("\x34")) << "nothing downloaded";
    EXPECT_TRUE(QDir(s.Cartella()).exists()) << "the backups stay";
}

namespace {

// A backup of the working folder damaged on the disk between two runs of the tool.
struct DannoBackup
{
    const char *nome;
    bool mappe;                                         // the map backup, else the parameter image
    std::function<QStringList(QStringList)> danneggio;  // its lines
    ecu::images::EsitoControllo esito;
};

ecu::images::EsitoControllo Corta(std::uint32_t ultimo)
{
    ecu::images::EsitoControllo e{0, ecu::images::MotivoScarto::ImmagineCorta};
    e.ultimoByte = ultimo;
    e.fineArea = 0xE1865;
    return e;
}

// The parameter image's lines: 1 the header, 2 to 76 the 75 records, 77 the end record.
const DannoBackup DanniBackup[] = {
    {"CutAtALineEnd", false, [](QStringList r) { return r.mid(0, 41); }, {0, ecu::images::MotivoScarto::SenzaFine}},
    {"ALineLost", false, [](QStringList r) { r.removeAt(5); return r; }, {6, ecu::images::MotivoScarto::Lacuna}},
    {"ARecordTwice", false, [](QStringList r) { r.insert(6, r[5]); return r; }, {7, ecu::images::MotivoScarto::Sovrapposizione}},
    {"ItsLastDataRecordLost", false, [](QStringList r) { r.removeAt(75); return r; }, Corta(0xE1847)},
    {"ALineDamaged", false, [](QStringList r) { r[3] = supporto::ChecksumErrato(r[3]); return r; },
     {4, ecu::images::MotivoScarto::RecordErrato}},
    {"NotARecord", false, [](QStringList) { return QStringList{QStringLiteral("S2 not a record")}; },
     {1, ecu::images::MotivoScarto::RecordErrato}},
    {"AMapDigitChanged", true,
     [](QStringList r) {
         QString &cella = r[300];
         cella[4] = cella[4] == u'9' ? u'1' : u'9';
         return r;
     },
     {0, ecu::images::MotivoScarto::ChecksumMappa}},
};

QString FileDanneggiato(Schermo &s, const DannoBackup &d)
{
    BackupNellaCartella(s);
    const shell::Edizione &e = shell::edizione();
    const QString relativo = QStringLiteral("TEMP/SN000000042/SN000000042") + (d.mappe ? e.EstMappe : e.EstImmagine);
    if (d.mappe)
        s.ambiente.cartella.write(relativo, supporto::TestoMappa(supporto::MappaDiProva()));
    const QString file = s.ambiente.cartella.file(relativo);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList righe = supporto::Righe(f.readAll());
    f.close();
    s.ambiente.cartella.write(relativo, supporto::Testo(d.danneggio(righe)));
    return file;
}

QString TestoDannoBackup(const QString &file, const ecu::images::EsitoControllo &esito)
{
    return Testo("ProgUPG", "SEGNALAZIONE1.28").arg(QDir::toNativeSeparators(file), ecu::images::TestoMotivo(esito));
}

} // namespace

// A backup in the working folder cut, gapped, with a record twice or without its last
// records, or a map backup with a digit changed, is what the run would write back into the
// erased ECU: AGGIORNA stops with its name and its reason before anything is read, erased or
// sent, whatever the loader level, and the file stays as it is for the dealer.
class BackupDanneggiati : public testing::TestWithParam<DannoBackup>
{};

TEST_P(BackupDanneggiati, StopTheUpdateBeforeAnyEraseWithTheFileAndTheReason)
{
    const DannoBackup &d = GetParam();
    for (const char *profilo : {"identffff", "caricatore10"}) {
        SCOPED_TRACE(profilo);
        Schermo s(profilo);
        s.InstalloFile();
        const QString file = FileDanneggiato(s, d);
        const QByteArray danneggiato = Letto(file);
        screens::ProgUPG &p = s.Apro();
        const qsizetype prima = s.ecu.richieste.size();
        p.Aggiorna.Click();
        s.Avanzo(5000);
        EXPECT_EQ(p.Segnalazione1.text(), TestoDannoBackup(file, d.esito));
        EXPECT_FALSE(p.ControlloCondizioni.isRunning());
        EXPECT_TRUE(p.isEnabled());
        for (qsizetype i = prima; i < s.ecu.richieste.size(); ++i)
            EXPECT_EQ(s.ecu.richieste[i].toHex(), "21a7") << "nothing but the status read";
        EXPECT_EQ(Letto(file), danneggiato) << "the backup as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Aggiornamento, BackupDanneggiati, testing::ValuesIn(DanniBackup),
                         [](const testing::TestParamInfo<DannoBackup> &i) { return std::string(i.param.nome); });

namespace {

// AGGIORNA, and the file's lines changed by danno as the run reaches the request code: the
// index of the first request the ECU got after the damage (-1 when the run never reached the
// code), the file's damaged bytes in danneggiato.
qsizetype DanneggioDurante(Schermo &s, const QString &file, int codice, const std::function<void(QStringList &)> &danno,
                           QByteArray &danneggiato)
{
    qsizetype dal = -1;
    EXPECT_TRUE(s.Aggiorno(600000, [&] {
        if (dal >= 0 || kline::stato().CodiceRichiesta != codice)
            return;
        QStringList righe = supporto::Righe(Letto(file));
        danno(righe);
        danneggiato = supporto::Testo(righe);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(danneggiato);
        dal = s.ecu.richieste.size();
    }));
    return dal;
}

} // namespace

// The backup damaged while the update runs, between its loader stages and the calibration
// stage: the run stops naming the file and the reason, the flash is not erased again and
// nothing of the calibration goes; the backup stays as it is.
TEST(ProgUPGCorsa, ABackupDamagedDuringTheRunStopsItBeforeTheNextErase)
{
    Schermo s;
    s.InstalloFile();
    screens::ProgUPG &p = s.Apro();
    const QString backup = s.Cartella() + QStringLiteral("/SN000000042") + shell::edizione().EstImmagine;
    QByteArray danneggiato;
    const qsizetype dal = DanneggioDurante(s, backup, 1070, [](QStringList &righe) { righe.removeAt(75); }, danneggiato);
    ASSERT_GE(dal, 0) << "the loader stages ran";
    EXPECT_EQ(p.Segnalazione1.text(), TestoDannoBackup(backup, Corta(0xE1847)));
    for (qsizetype i = dal; i < s.ecu.richieste.size(); ++i) {
        EXPECT_FALSE(s.ecu.richieste[i].startsWith("\x31\x02")) << "no erase after the damage";
        EXPECT_FALSE(s.ecu.richieste[i].startsWith("\x34")) << "no download after the damage";
    }
    EXPECT_EQ(Letto(backup), danneggiato);
}

// The map backup damaged while the update runs: between its loader stages and the calibration
// stage, or once the calibration stage has its security access, just before the maps are
// restored from it. The run stops there, naming the file and the reason: the flash is not
// erased again, no map is written and nothing of the calibration goes; the backup stays as it
// is.
TEST(ProgUPGCorsa, AMapBackupDamagedDuringTheRunStopsItBeforeTheNextEraseAndAnyMapRestore)
{
    struct Caso
    {
        const char *nome;
        int codice;   // the request in flight when the backup is damaged
    };
    const Caso casi[] = {
        {"between the loader stages and the calibration stage", 1070},
        {"at the calibration stage's date write, before the map restore", 1083},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Schermo s;
        s.InstalloFile();
        screens::ProgUPG &p = s.Apro();
        const QString backup = s.Cartella() + QStringLiteral("/SN000000042") + shell::edizione().EstMappe;
        QByteArray danneggiato;
        const qsizetype dal = DanneggioDurante(s, backup, c.codice, [](QStringList &righe) {
            ASSERT_EQ(righe.size(), 848);
            QString &cella = righe[300];
            cella[4] = cella[4] == u'9' ? u'1' : u'9';
        }, danneggiato);
        ASSERT_GE(dal, 0) << "the run reached " << c.codice;
        EXPECT_EQ(p.Segnalazione1.text(), TestoDannoBackup(backup, {0, ecu::images::MotivoScarto::ChecksumMappa}));
        for (qsizetype i = dal; i < s.ecu.richieste.size(); ++i) {
            const QByteArray &q = s.ecu.richieste[i];
            EXPECT_FALSE(q.startsWith("\x31\x02")) << "no erase after the damage";
            EXPECT_FALSE(q.startsWith("\x34")) << "no download after the damage";
            EXPECT_FALSE(q.startsWith("\x3B\xBD") || q.startsWith("\x3B\xBC") || q.startsWith("\x3B\xB4"))
                << "no map restored: " << q.toHex().toStdString();
        }
        EXPECT_EQ(Letto(backup), danneggiato);
        EXPECT_TRUE(p.isEnabled());
    }
}

namespace {

QString FileBackup(const Schermo &s, const QString &estensione)
{
    return s.Cartella() + QStringLiteral("/SN000000042") + estensione;
}

} // namespace

// The calibration stage's check left unanswered: the update could not be completed, and the
// backup of the calibration stays whole. AGGIORNA again: the backup is sent again as it is,
// never read over from the ECU the update has erased, and the folder goes at the end.
TEST(ProgUPGRipresa, AnUpdateInterruptedAfterItsTransferIsSentAgainFromItsBackup)
{
    Schermo s;
    s.InstalloFile();
    screens::ProgUPG &p = s.Apro();
    // The two loaders' checks answered, the calibration's lost.
    ecusim::RegolaGuasto r;
    r.servizio = 0x33;
    r.lid = 0x01;
    r.salta = 2;
    r.volte = 1;
    r.tipo = ecusim::TipoGuasto::Silenzio;
    s.ecu.aggiungoRegola(r);
    ASSERT_TRUE(s.Aggiorno());
    s.Avanzo(5000);
    // The text says where the calibration is kept and that AGGIORNA goes on from it; it does.
    EXPECT_EQ(p.Segnalazione1.text(), s.FallitoConBackup());
    const QString backup = FileBackup(s, shell::edizione().EstImmagine);
    const QByteArray salvato = Letto(backup);
    ASSERT_FALSE(salvato.isEmpty());
    EXPECT_EQ(s.Richieste("340e0000000fbff0"), 1) << "the calibration was sent";

    const qsizetype prima = s.ecu.richieste.size();
    // The erase left the ECU without a whole calibration: the backup is used without asking,
    // a notice naming its date.
    const QFileInfo conservato(backup);
    const QString avviso = Testo("ProgUPG", "AVVISO.0")
                               .arg(conservato.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                    QDir::toNativeSeparators(s.Cartella()));
    supporto::Domande avvisi(false);
    ASSERT_TRUE(s.Aggiorno());
    EXPECT_EQ(avvisi.testi, QStringList{avviso});
    qsizetype letture = 0, erase = 0;
    for (qsizetype i = prima; i < s.ecu.richieste.size(); ++i) {
        erase += s.ecu.richieste[i].startsWith("\x31\x02") ? 1 : 0;
        letture += (erase == 0 && s.ecu.richieste[i].startsWith("\x21\xF0")) ? 1 : 0;
    }
    EXPECT_EQ(letture, 0) << "no backup read over the one in the folder";
    EXPECT_GE(erase, 1);
    EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.3"));
    EXPECT_FALSE(QDir(s.Cartella()).exists());
}

// The read-back after the last reset corrupted or refused: the ECU may not hold the saved
// calibration, so the working folder stays whole and the installer is told where it is.
TEST(ProgUPGVerifica, AReadBackThatDiffersOrFailsKeepsTheBackupFolderAndSaysWhere)
{
    struct Caso
    {
        const char *nome;
        std::uint8_t servizio;
        int lid;
        ecusim::TipoGuasto tipo;
        int salta, parametro, valore;
        const char *testo;
    };
    // The backup reads 63 parameter blocks and 10 map blocks before the run's erase.
    const Caso casi[] = {
        {"ParameterWordChanged", 0x21, 0xF0, ecusim::TipoGuasto::ByteCambiato, 63 + 7, 12, 0x5A, "SEGNALAZIONE1.24"},
        {"MapWordChanged", 0x21, 0xB7, ecusim::TipoGuasto::ByteCambiato, 10 + 3, 5, 0x5A, "SEGNALAZIONE1.24"},
        {"ParameterBlockRefused", 0x21, 0xF0, ecusim::TipoGuasto::Negativa, 63 + 2, 0x22, 0, "SEGNALAZIONE1.25"},
        {"ParameterBlockUnanswered", 0x21, 0xF0, ecusim::TipoGuasto::Silenzio, 63 + 20, 0, 0, "SEGNALAZIONE1.25"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Schermo s;
        s.InstalloFile();
        screens::ProgUPG &p = s.Apro();
        ecusim::RegolaGuasto r;
        r.servizio = c.servizio;
        r.lid = c.lid;
        r.tipo = c.tipo;
        r.salta = c.salta;
        r.parametro = c.parametro;
        r.valore = c.valore;
        r.volte = 1;
        s.ecu.aggiungoRegola(r);
        QByteArray salvato;
        const QString backup = s.Cartella() + QStringLiteral("/SN000000042") + shell::edizione().EstImmagine;
        ASSERT_TRUE(s.Aggiorno(600000, [&] {
            if (salvato.isEmpty() && s.Richieste("340e0000000fbff0") == 1) {
                QFile f(backup);
                if (f.open(QIODevice::ReadOnly))
                    salvato = f.readAll();
            }
        }));
        s.Avanzo(5000);
        EXPECT_EQ(s.Richieste("21f000000e32"), 2) << "the read-back started";
        const QString cartella = shell::PercorsoProgramma(QStringLiteral("TEMP\\SN000000042"));
        EXPECT_EQ(p.Segnalazione1.text(),
                  shell::SostituiscoMarcatore(Testo("ProgUPG", c.testo), QStringLiteral("Fxx"), shell::edizione().EstImmagine)
                      .arg(cartella));
        EXPECT_TRUE(QDir(s.Cartella()).exists()) << "the backup folder stays";
        ASSERT_FALSE(salvato.isEmpty());
        QFile f(backup);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), salvato) << "the backup as it was";
        EXPECT_TRUE(QFile::exists(s.Cartella() + QStringLiteral("/SN000000042") + shell::edizione().EstMappe));
        EXPECT_TRUE(p.isEnabled());
        EXPECT_TRUE(p.Aggiorna.isEnabled()) << "Update may send the backup again";
        EXPECT_FALSE(platform::hourglassShown());
        EXPECT_FALSE(QFile::exists(shell::PercorsoProgramma(QStringLiteral("TEMP\\ORBMAPPA.TMP")))) << "no read-back left";
        EXPECT_FALSE(QFile::exists(shell::PercorsoProgramma(QStringLiteral("TEMP\\MAPPA.TMP"))));
    }
}

// An ECU whose parameter area reads erased, with no backup of it: the read is no calibration;
// the update stops before anything is erased, and no backup is written.
TEST(ProgUPGBackup, AnErasedParameterAreaIsNeverTakenAsTheCalibration)
{
    Schermo s;
    s.InstalloFile();
    s.ecu.flash().Cancello(0xE0000, 0xE1865);
    screens::ProgUPG &p = s.Apro();
    ASSERT_TRUE(s.Aggiorno());
    EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.26").arg(shell::PercorsoProgramma(QStringLiteral("TEMP\\SN000000042"))));
    EXPECT_EQ(s.Richieste("21f000000e32"), 1) << "the read started";
    EXPECT_EQ(s.Richieste("2701"), 0) << "no security access: nothing erased";
    EXPECT_FALSE(QFile::exists(FileBackup(s, shell::edizione().EstImmagine)));
    EXPECT_FALSE(QFile::exists(FileBackup(s, shell::edizione().EstMappe)));
    EXPECT_TRUE(p.isEnabled());
    EXPECT_TRUE(p.Aggiorna.isEnabled());
    EXPECT_FALSE(p.BarraPercentuale.isVisible());
}

// A backup kept from an earlier update that stopped before its erase, and a calibration
// changed in the ECU since: AGGIORNA names the backup's date and asks, No by default. Yes
// sends the kept backup back; No reads the ECU again, and its own calibration goes back.
TEST(ProgUPGBackup, AKeptBackupIsNamedWithItsDate_NoTheDefaultReadsTheEcuAgain)
{
    constexpr std::uint32_t Cambiata = 0xE0200;
    for (const bool si : {true, false}) {
        SCOPED_TRACE(si ? "Yes: the kept backup" : "No: the ECU read again");
        Schermo s;
        s.InstalloFile();
        BackupNellaCartella(s);
        const std::uint16_t vecchia = std::uint16_t(std::uint8_t(s.ecu.flash().Leggo(Cambiata, 2).at(0)) << 8
                                                    | std::uint8_t(s.ecu.flash().Leggo(Cambiata, 2).at(1)));
        const std::uint16_t nuova = std::uint16_t(vecchia ^ 0x0101);
        s.ecu.memoria().ScrivoParola(Cambiata, nuova);
        const QByteArray cambiata = s.ecu.flash().Leggo(Cambiata, 2);
        supporto::Domande domande(si);
        const QString domanda = DomandaBackup(s);
        screens::ProgUPG &p = s.Apro();
        ASSERT_TRUE(s.Aggiorno());
        EXPECT_EQ(domande.testi, QStringList{domanda});
        EXPECT_EQ(domande.predefinito, 1) << "No, the second button, is the default";
        EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.3"));
        EXPECT_EQ(LettureBackup(s), si ? 0 : 63);
        if (si) {
            EXPECT_NE(s.ecu.flash().Leggo(Cambiata, 2), cambiata) << "the kept backup went back";
        } else {
            EXPECT_EQ(s.ecu.flash().Leggo(Cambiata, 2), cambiata) << "the calibration the ECU held went back";
        }
    }
}

namespace {

// An update stopped once by a lost answer after both backups were read (the key's, before
// any erase, or the erase's own): the backups stay in the working folder.
void AggiornamentoInterrotto(Schermo &s, std::uint8_t servizio, int lid)
{
    GuastoUnaVolta(s.ecu, servizio, lid, 0, ecusim::TipoGuasto::Silenzio);
    ASSERT_TRUE(s.Aggiorno());
    s.Avanzo(5000);
    ASSERT_EQ(s.p->Segnalazione1.text(), s.FallitoConBackup());
}

// The reads of one area (its LID) from the request at da to the first erase after it.
int LettureFinoAllaCancellazione(const Schermo &s, qsizetype da, char lid)
{
    int n = 0;
    for (qsizetype i = da; i < s.ecu.richieste.size(); ++i) {
        const QByteArray &r = s.ecu.richieste[i];
        if (r.startsWith("\x31\x02"))
            break;
        n += r.size() > 1 && r[0] == '\x21' && r[1] == lid ? 1 : 0;
    }
    return n;
}

QString DataBackup(const Schermo &s)
{
    const QFileInfo file(s.Cartella() + QStringLiteral("/SN000000042") + shell::edizione().EstImmagine);
    return file.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace

// Backups kept from an update stopped before its erase: Yes takes both, nothing read; No
// reads the ECU again, its maps as well as its parameters, so that older maps never go back
// over the ECU's.
TEST(ProgUPGBackup, NoToTheKeptBackupReadsTheMapsAgainToo)
{
    for (const bool si : {true, false}) {
        SCOPED_TRACE(si ? "Yes: the kept backups" : "No: the ECU read again");
        Schermo s;
        s.InstalloFile();
        screens::ProgUPG &p = s.Apro();
        ASSERT_NO_FATAL_FAILURE(AggiornamentoInterrotto(s, 0x27, 0x02));
        const qsizetype prima = s.ecu.richieste.size();
        const QString domanda = DomandaBackup(s);
        supporto::Domande domande(si);
        ASSERT_TRUE(s.Aggiorno());
        EXPECT_EQ(domande.testi, QStringList{domanda});
        EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.3"));
        EXPECT_EQ(LettureFinoAllaCancellazione(s, prima, '\xF0'), si ? 0 : 63);
        if (si) {
            EXPECT_EQ(LettureFinoAllaCancellazione(s, prima, '\xB7'), 0);
        } else {
            EXPECT_GT(LettureFinoAllaCancellazione(s, prima, '\xB7'), 0) << "the maps read again";
        }
    }
}

// After a restart the program no longer knows the ECU was erased: a kept backup is asked
// about, and when the ECU, read again, reads erased, the kept backup is offered again with its
// date, never a claim that the folder holds none. Yes sends it back; No stops with nothing
// changed, the text naming the kept backup.
TEST(ProgUPGBackup, AnErasedEcuAfterARestartIsOfferedTheKeptBackup)
{
    for (const bool si : {true, false}) {
        SCOPED_TRACE(si ? "Yes: the kept backup sent" : "No: stopped");
        Schermo s;
        s.InstalloFile();
        BackupNellaCartella(s);
        const QByteArray parametri = s.ecu.flash().Leggo(0xE0000, 0x100);
        s.ecu.flash().Cancello(0xE0000, 0xE1865);
        QStringList testi;
        shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int) {
            testi << testo;
            return testi.size() > 1 && si ? shell::Risposta::Si : shell::Risposta::No;
        });
        const QString data = DataBackup(s);
        const QString cartella = QDir::toNativeSeparators(s.Cartella());
        const QString domanda = DomandaBackup(s);
        screens::ProgUPG &p = s.Apro();
        ASSERT_TRUE(s.Aggiorno());
        EXPECT_EQ(testi, (QStringList{domanda, Testo("ProgUPG", "DOMANDA.1").arg(data, cartella)}));
        if (si) {
            EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.3"));
            EXPECT_EQ(s.ecu.flash().Leggo(0xE0000, 4), parametri.left(4)) << "the kept backup went back";
        } else {
            EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.30").arg(data, cartella));
            EXPECT_EQ(s.Richieste("2701"), 0) << "nothing erased";
            EXPECT_TRUE(QFile::exists(s.Cartella() + QStringLiteral("/SN000000042") + shell::edizione().EstImmagine));
            EXPECT_TRUE(p.Aggiorna.isEnabled());
        }
        shell::prove::ImpostoVisualizzatore({});
    }
}

// An update that erased and stopped: AGGIORNA again uses the kept backup without asking, and
// a notice names its date; the run completes and the ECU is whole again.
TEST(ProgUPGBackup, AfterAnEraseTheKeptBackupIsUsedWithANoticeNamingItsDate)
{
    Schermo s;
    s.InstalloFile();
    screens::ProgUPG &p = s.Apro();
    ASSERT_NO_FATAL_FAILURE(AggiornamentoInterrotto(s, 0x31, 0x02));
    ASSERT_TRUE(ecu::statoProgrammazione().EcuNonIntegra);
    const qsizetype prima = s.ecu.richieste.size();
    const QString avviso = Testo("ProgUPG", "AVVISO.0").arg(DataBackup(s), QDir::toNativeSeparators(s.Cartella()));
    supporto::Domande domande(false);
    ASSERT_TRUE(s.Aggiorno());
    EXPECT_EQ(domande.testi, QStringList{avviso});
    EXPECT_EQ(p.Segnalazione1.text(), Testo("ProgUPG", "SEGNALAZIONE1.3"));
    EXPECT_EQ(LettureFinoAllaCancellazione(s, prima, '\xF0'), 0) << "the erased ECU not read over its backup";
    EXPECT_FALSE(ecu::statoProgrammazione().EcuNonIntegra);
}

// An update that erased one ECU and stopped, then another ECU answers with a backup of its
// own kept from an update stopped before its erase: that ECU's calibration is whole as far as
// the session knows, so its kept backup is asked about with its date, not used without a
// word; the first ECU stays marked.
TEST(ProgUPGBackup, AnotherEcuErasedMeanwhile_TheKeptBackupOfTheEcuConnectedIsAskedAbout)
{
    Schermo s;
    s.InstalloFile();
    s.Apro();
    ASSERT_NO_FATAL_FAILURE(AggiornamentoInterrotto(s, 0x31, 0x02));
    ASSERT_TRUE(ecu::statoProgrammazione().EcuNonIntegra);
    const kline::StatoLink &l = kline::stato();
    s.ecu.muta = true;
    ASSERT_TRUE(s.Avanzo(15000, [&] { return !l.Collegato; }));
    s.ecu.profilo().matricola = "SN000000043";
    s.ecu.muta = false;
    ASSERT_TRUE(s.Avanzo(30000, [&] { return l.Collegato && l.PossoInviare && l.CodiceRichiesta == -1; }));
    ASSERT_EQ(l.IdentificazioneECU.Matricola, QStringLiteral("SN000000043"));
    const QString cartella = s.ambiente.cartella.path() + QStringLiteral("/TEMP/SN000000043");
    ASSERT_TRUE(QDir().mkpath(cartella));
    for (const QString &estensione : {shell::edizione().EstImmagine, shell::edizione().EstMappe}) {
        const QString da = s.Cartella() + QStringLiteral("/SN000000042") + estensione;
        ASSERT_TRUE(QFile::exists(da)) << estensione.toStdString();
        ASSERT_TRUE(QFile::copy(da, cartella + QStringLiteral("/SN000000043") + estensione));
    }
    const QFileInfo backup(cartella + QStringLiteral("/SN000000043") + shell::edizione().EstImmagine);
    const QString domanda = Testo("ProgUPG", "DOMANDA.0")
                                .arg(backup.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                     QDir::toNativeSeparators(cartella));
    supporto::Domande domande(false);
    s.Aggiorno();
    ASSERT_FALSE(domande.testi.isEmpty());
    EXPECT_EQ(domande.testi.first(), domanda);
    const kline::IdentitaMemorizzata prima{l.IdentificazioneECU.CodiceHardware, QStringLiteral("SN000000042"),
                                           l.IdentificazioneECU.Codice77};
    EXPECT_NE(ecu::AreeNonIntegreDi(prima), 0) << "the first ECU's mark stays";
}

// The program as it starts: an ECU below loader level 14 opens the update screen by itself at
// the link-up. The menu goes as for a screen it opens (its F4 Utilities shares the Alt letter
// of Update), the main window takes the screen's title, the focus is on Esci, not on the
// button that starts the update, and Alt+U presses Update.
TEST(ProgUPGApertura, OpenedByTheLink_TheMenuGoes_FocusOnEsci_AltUPressesUpdate)
{
    provaofficina::Officina o(*ecusim::Profilo(QStringLiteral("caricatore12")));
    o.finestra->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(o.finestra.get()));
    o.TastoMenu(Qt::Key_F2);
    // The link opens the screen through the main window's event queue.
    ASSERT_TRUE(o.Avanzo(60000, [&] {
        QCoreApplication::processEvents();
        return o.NomeInFronte() == QStringLiteral("ProgUPG") && o.Libero();
    })) << o.Stato().toStdString();
    auto *p = dynamic_cast<screens::ProgUPG *>(o.InFronte());
    ASSERT_NE(p, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(o.Menu(), nullptr) << "the menu is not left under the screen";
    EXPECT_EQ(QApplication::focusWidget(), &p->Esci);
    // The screen's title is the main window's, as for every screen the window holds.
    EXPECT_EQ(o.finestra->windowTitle(), Testo("ProgUPG", "CAPTION"));
    ASSERT_TRUE(p->Segnalazione1.Caption().isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
    // The button presses itself as a click shown on the screen: AGGIORNA runs when it comes
    // up again (the program folder holds no loader: its refusal).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p->Segnalazione1.Caption().isEmpty(); }, 2000));
    const QString rifiuto = Testo("ProgUPG", "SEGNALAZIONE1.1");
    EXPECT_TRUE(p->Segnalazione1.Caption().startsWith(rifiuto.left(rifiuto.indexOf(QLatin1String("%1")))))
        << p->Segnalazione1.Caption().toStdString();
    EXPECT_TRUE(p->Segnalazione1.Caption().contains(QStringLiteral("CARICATORE"))) << "the folder looked in";
}


// The run tells its failure as such, and the screen words it (with where the calibration is
// kept); any other text of the run is shown as it is, even worded as the plain failure.
TEST(ProgUPGFallimento, TheRunsFailureIsWordedByTheScreen_AnotherTextWordedAlikeStaysAsItIs)
{
    Schermo s;
    s.InstalloFile();
    screens::ProgUPG &p = s.Apro();
    BackupNellaCartella(s);
    ecu::statoLettura().MatricolaAggiornata = QStringLiteral("SN000000042");
    const QString uguale = Testo("ProgUPG", "SEGNALAZIONE1.2");
    struct Caso
    {
        const char *nome;
        std::function<void()> corsa;
        bool fallimento;
    };
    const Caso casi[] = {
        {"a programming text worded as the failure",
         [&] { ecu::videataProgrammazione(ecu::SchermoProgrammazione::ProgUPG).Segnalazione1(uguale); }, false},
        {"a block-read text worded as the failure",
         [&] { ecu::videataLettura(ecu::Operazione::ProgUPG).Messaggio(uguale); }, false},
        {"the programming run's failure",
         [&] { ecu::videataProgrammazione(ecu::SchermoProgrammazione::ProgUPG).Fallimento(uguale); }, true},
        {"the backups' read given up",
         [&] { ecu::videataLettura(ecu::Operazione::ProgUPG).AggiornamentoFallito(uguale); }, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        p.Segnalazione1.setText(QString());
        c.corsa();
        EXPECT_EQ(p.Segnalazione1.text(), c.fallimento ? s.FallitoConBackup() : uguale);
    }
}

// The calibration stage that cannot build its parameter file from the backup (its place taken
// by a folder that cannot be removed) ends the run as its failure: the screen words it with
// where the calibration is kept and why, nothing is downloaded and the screen is enabled.
TEST(ProgUPGFallimento, TheParameterFileNotBuiltIsTheRunsFailureWorded_WithWhereTheCalibrationIsKept)
{
    Schermo s;
    s.InstalloFile();
    screens::ProgUPG &p = s.Apro();
    const QString ulp = QStringLiteral("TEMP/") + QLatin1String(ecu::images::NomeFileULP);
    ASSERT_TRUE(QDir().mkpath(s.ambiente.cartella.file(ulp)));
    s.ambiente.cartella.write(ulp + QStringLiteral("/x"), "x");
    ASSERT_TRUE(s.Aggiorno());
    s.Avanzo(5000);
    // Then why: the file that could not be written.
    const QString testo = p.Segnalazione1.text();
    EXPECT_TRUE(testo.startsWith(s.FallitoConBackup() + u' ')) << testo.toStdString();
    EXPECT_TRUE(testo.contains(shell::PercorsoMostrato(s.ambiente.cartella.file(ulp)))) << testo.toStdString();
    EXPECT_TRUE(p.isEnabled());
    EXPECT_FALSE(p.BarraPercentuale.isVisible());
    EXPECT_EQ(s.Richieste("31020e00000fbff0"), 2) << "the calibration stage reached its erase, then gave up";
    EXPECT_EQ(s.Richieste("340e0000000fbff0"), 0) << "no parameter file downloaded";
    EXPECT_TRUE(QDir(s.Cartella()).exists()) << "the backups stay";
}

}  // namespace progupgtest
