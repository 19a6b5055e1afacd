// The programming screen's runs against the simulated ECU over the real link on the fake line,
// from the press of its buttons: parameters, maps and software to the reconnection after the
// reset, a maps-only run, the loader box and its run, and the faults of a run (silence after
// the reset, a negative answer mid-download, another ECU after a reconnection, leaving).
#include "AmbienteTaratura.h"

#include "ConfrontoSet.h"
#include "EcuSimulata.h"
#include "FileProvaAggiornamento.h"
#include "IstantaneaEcu.h"
#include "ImpiantoSimulato.h"
#include "SondaCorsa.h"
#include "support/TastiInstallatore.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/Interprete.h"
#include "ecu/Stato.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/images/RecordS19.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "files/StatoFile.h"
#include "kline/AccessoSicuro.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "programming/RifiutoVersioni.h"
#include "programming/Routine.h"
#include "programming/Trasferimento.h"
#include "programming/Aggiornamento.h"
#include "programming/AvvioTaratura.h"
#include "ecu/StatoCentralina.h"
#include "files/AmbienteUtilita.h"
#include "screens/actuators/TabellaAttuatori.h"
#include "screens/archive/ArchMappe.h"
#include "programming/AvvioProgrammazione.h"
#include "screens/programming/CancECU.h"
#include "screens/programming/CancECU.h"
#include "screens/programming/ProgUPG.h"
#include "screens/programming/SoftwareCorto.h"
#include "screens/programming/TaraturaA.h"
#include "screens/shell/MDISeqF.h"
#include "screens/shell/OpzioniMenu.h"
#include "screens/shell/SeqFasato.h"
#include "screens/GuidaUtente.h"
#include "platform/Paths.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace programmazionesimulatatest {

using namespace programming;
using namespace provataratura;

namespace {

// A refusal shown in capitals that names a file: the file as it is on disk, the rest of testo
// upper-cased.
void MaiuscoloConFile(const QString &mostrato, const QString &testo, const QString &file)
{
    const QString nome = shell::PercorsoMostrato(platform::nativePath(file));
    ASSERT_TRUE(testo.contains(nome)) << testo.toStdString();
    EXPECT_NE(nome, nome.toUpper()) << "a file whose name shows its case";
    EXPECT_TRUE(mostrato.contains(nome)) << mostrato.toStdString();
    EXPECT_EQ(QString(mostrato).remove(nome), QString(testo).remove(nome).toUpper());
}

constexpr auto Utente = "USER_MAPS\\LPG\\FIAT\\PUNTO\\ECU1";

QByteArray DatiSoftware() { return supporto::Sequenza(300, 0x30); }
// A software leaves the parameter area blank: its bytes begin after 0x4000 of 0xFF.
constexpr int ParteVuota = 0x4000;
QByteArray SoftwareDopoParametri() { return QByteArray(ParteVuota, char(0xFF)) + DatiSoftware(); }
// A loader's bytes begin with its identifier (the simulator's convention).
QByteArray DatiCaricatore(const char *identificativo) { return QByteArray(identificativo) + supporto::Sequenza(200, 0x10); }

// The services of the requests from one on, a run of the same request kind folded into one;
// the periodic status read and the keep-alive left out.
QString Servizi(const QList<QByteArray> &richieste, qsizetype da)
{
    QStringList s;
    for (qsizetype i = da; i < richieste.size(); ++i) {
        const QByteArray &r = richieste[i];
        if (r == QByteArray("\x21\xA7", 2) || r == QByteArray(1, char(0x3E)))
            continue;
        // Writes and routines with their LID, the rest by service.
        const int n = (r.startsWith('\x3B') || r.startsWith('\x31') || r.startsWith('\x33') || r.startsWith('\x27')) ? 2 : 1;
        const QString voce = QString::fromLatin1(r.left(n).toHex().toUpper());
        if (s.isEmpty() || s.back() != voce)
            s << voce;
    }
    return s.join(u' ');
}

// The question before the loader of the run is sent when its bytes end before the loader
// area does; "" when no loader is prepared or it fills the area.
QString DomandaCaricatoreCorto()
{
    const QString &file = ecu::statoProgrammazione().PercorsoSoftware;
    if (file.isEmpty())
        return QString();
    const ecu::images::EsitoControllo misura =
        ecu::images::ControlloFileDownload(file, ecu::images::TipoFileDownload::Software, ecu::InizioCaricatore, ecu::FineCaricatore);
    return misura.corto ? ecu::images::DomandaSoftwareCorto(file, misura) : QString();
}

class Banco
{
public:
    explicit Banco(const char *edizione = "93", const char *profilo = "principale")
        : ambiente(QString::fromLatin1(edizione)), ecu(*ecusim::Profilo(QString::fromLatin1(profilo))), ponte(ambiente, ecu)
    {
        ecu.chiaveAccesso = 0x12345678;
        impianto.memoria = ecu.memoriaCondivisa();   // the breakpoints are the ECU's map memory
        ecu.aggiungoServizio(0x3B, 0xB4, [this](ecusim::EcuSimulata &, const QByteArray &r) { return impianto.Rispondo(r); });
        provataratura::CopioTesti(ambiente.cartella);
        ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\nCHIAVEACCESSO=12345678\r\n");
        files::stato().reset();
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
        ecu::stato().reset();
        ecu::CollegoAlLink();
        ecu::AzzeroBracci();
        ecu::RegistroBracciProgrammazione();
        ecu::images::RegistroInvioMappa();
        RegistroTrasferimento();
        RegistroRoutine();
        ImpostoFineProgramma([this] { ++fini; });
        shell::AzzeroRegistroVideate();
        shell::RegistroVideata(QString::fromLatin1(shell::NomeMenuPrincipale),
                               [](QWidget *parent) { return std::make_unique<platform::Form>(parent); });
        screens::RegistroTaraturaA();
        screens::RegistroCancECU();
        screens::AzzeroVociMenu();
        // The erase's question and the one over a loader ending before its area answered Yes,
        // as the installer confirms them; every other box OK.
        shell::prove::ImpostoVisualizzatore([this](const QString &testo, int, const QString &, int) {
            messaggi << testo;
            const bool si = testo == shell::LeggoTesto(QStringLiteral("CancECU"), QStringLiteral("DOMANDA.0"))
                            || (!testo.isEmpty() && testo == DomandaCaricatoreCorto());
            return si ? shell::Risposta::Si : shell::Risposta::OK;
        });
        // The ECU catalogue gives every identified ECU a product type and marks its data as
        // changeable, at every identification as the catalogue's row of the hardware code does.
        kline::agganci().AbilitoFunzioni = [] {
            kline::stato().TipoProdottoECU = 1;
            kline::stato().CentralinaModificabile = true;
        };
        kline::AvvioCollegamento();
        EXPECT_TRUE(AvanzoFinche([] { return kline::stato().Collegato && kline::stato().PossoInviare; }, 5000));

        const QString u = QString::fromLatin1(Utente) + u'\\';
        Scrivo(ambiente.cartella, u + "SET.F93", ImmagineParametri("V93AA024001"));
        Scrivo(ambiente.cartella, u + "SET.A93", FileMappa("V93AA024001"));
        Scrivo(ambiente.cartella, "SOFTWARE\\SW25.S19",
               supporto::SoftwareIntero(QStringLiteral("V93AA025001"), SoftwareDopoParametri()));
        files::stato().PercorsoProgArchivio = QString::fromLatin1(Utente);
    }
    ~Banco()
    {
        delete t.data();
        delete c.data();
        finestra.reset();
        kline::ChiudoCollegamento();
        shell::prove::ImpostoVisualizzatore({});
        screens::AzzeroVociMenu();
        ImpostoFineProgramma(nullptr);
        shell::AzzeroRegistroVideate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ecu::AzzeroBracci();
        kline::agganci().reset();
        files::stato().reset();
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
    }

    bool AvanzoFinche(const std::function<bool()> &fine, int ms)
    {
        for (int tempo = 0; tempo < ms && !fine(); tempo += 10) {
            ponte.avanzo(10);
            // The screen's timer, between the link's steps; the main window's queued notices.
            if (tempo % 150 == 0) {
                if (t) {
                    t->EseguoOperazione();
                    t->Avanzamento.Controllo.elapse();
                }
                if (c) {
                    c->CosaFaccio.elapse();
                    c->Avanzamento.Controllo.elapse();
                }
                if (finestra)
                    QCoreApplication::processEvents();
            }
        }
        return fine();
    }

    screens::TaraturaA &Apro()
    {
        t = new screens::TaraturaA;
        t->resize(1100, 760);
        return *t;
    }
    // The programming screen in the main window, which the link disables while it links up
    // again; null when it does not open.
    screens::TaraturaA *AproNellaFinestra()
    {
        finestra = std::make_unique<screens::MDISeqF>();
        finestra->resize(1100, 800);
        finestra->show();
        t = dynamic_cast<screens::TaraturaA *>(shell::AproVideata(QStringLiteral("TaraturaA")));
        return t.data();
    }
    // The set chosen as the installer does: the parameter file (and its map twin), the
    // software named.
    void Scelgo(bool mappe, bool software)
    {
        ASSERT_TRUE(t->ListaOVQ.setFileName(QStringLiteral("SET.F93")));
        t->ListaOVQ.DblClick();
        if (!mappe) {
            platform::setQuietly(t->P_Mappatura, [&] { t->P_Mappatura.setValue(0); });
            t->NomeMappature.setText(QString());
        }
        t->NomeOVQSw.setText(software ? QStringLiteral("SW25.S19") : QString());
        platform::setQuietly(t->ProgCentralina, [&] { t->ProgCentralina.setValue(software ? 1 : 0); });
    }
    bool Finita() const
    {
        const kline::StatoLink &s = kline::stato();
        return s.CodiceRichiesta == -1 && s.Collegato && s.PossoInviare && s.MessaggioDifferito.Messaggio.isEmpty();
    }
    QString TestoSeg(const char *chiave) const
    {
        return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
    }
    bool SenzaCopie() const
    {
        QDirIterator it(ambiente.cartella.path(), {QStringLiteral("MAPPA.TMP")}, QDir::Files, QDirIterator::Subdirectories);
        return !it.hasNext();
    }
    int Conto(const char *hex) const { return int(ecu.richieste.count(QByteArray::fromHex(hex))); }
    // Programma pressed and its tick, after the ECU is looked at: what a refused run leaves.
    struct Prima
    {
        QByteArray ecu;
        qsizetype richieste = 0;
    };
    Prima Programmo()
    {
        Prima p{provaecu::Istantanea(ecu), ecu.richieste.size()};
        t->ClickProgramma();
        t->EseguoOperazione();
        return p;
    }
    // Nothing asked of the ECU since but its status, its flash and map memory as they were.
    void NienteCambiato(const Prima &p)
    {
        EXPECT_EQ(Servizi(ecu.richieste, p.richieste), QString()) << "nothing but the status polls";
        EXPECT_EQ(provaecu::Istantanea(ecu), p.ecu) << "the flash and the map memory as they were";
    }

    provalink::Ambiente ambiente;
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte;
    ecusim::ImpiantoSimulato impianto;
    QPointer<screens::TaraturaA> t;
    QPointer<screens::CancECU> c;
    std::unique_ptr<screens::MDISeqF> finestra;
    QStringList messaggi;
    int fini = 0;
};

// The flash after a programming of parameters and software: every S2 record of FILEULP.ULP (the
// lines given), the whole parameter area, the target's identifier, then the software after the
// blank lines, which the ECU reports.
void FlashConUlpESoftware(Banco &b, const QStringList &ulp)
{
    int record = 0;
    for (const QString &riga : ulp) {
        const std::optional<ecu::images::RigaS19> r = ecu::images::LeggoRigaS19(riga);
        if (!r || r->tipo != ecu::images::TipoRecord::S2)
            continue;
        ++record;
        EXPECT_EQ(b.ecu.flash().Leggo(r->indirizzo, int(r->dati.size() / 2)), QByteArray::fromHex(r->dati.toLatin1()));
    }
    EXPECT_EQ(record, 75) << "the whole parameter area";
    EXPECT_EQ(b.ecu.flash().Leggo(0xE0004, 11), QByteArray("V93AA025001")) << "the target's identifier";
    EXPECT_EQ(b.ecu.flash().Leggo(0xE0000 + ParteVuota, 300), DatiSoftware());
    EXPECT_EQ(kline::stato().IdentificazioneECU.SoftwareCentralina, QStringLiteral("V93AA025001"));
}

// Parameters, maps and software from the press of Programma to the reconnection after the
// ECU's reset: the requests in the run's order, the flash holding FILEULP.ULP and then the
// software, the ECU reporting the new software, the screen given back.
TEST(ProgrammazioneSimulata, ParametersMapsAndSoftwareFromProgrammaToTheReconnection)
{
    Banco b;
    screens::TaraturaA &t = b.Apro();
    b.Scelgo(true, true);
    const qsizetype prima = b.ecu.richieste.size();
    const int stabiliti = b.ambiente.registro.stabiliti;
    t.ClickProgramma();
    t.EseguoOperazione();
    EXPECT_EQ(t.Segnalazione1.Caption(), b.TestoSeg("SEGNALAZIONE_82"));
    EXPECT_EQ(kline::stato().MessaggioDifferito.Codice, 100);

    // Mid-run leaving is refused, whatever asks it.
    ASSERT_TRUE(b.AvanzoFinche([] { return kline::stato().CodiceRichiesta >= 104 && kline::stato().CodiceRichiesta <= 122; }, 60000))
        << Servizi(b.ecu.richieste, prima).toStdString() << " / " << t.Segnalazione1.Caption().toStdString();
    t.ChiedoUscita();
    t.ClickAggCaricatore();
    EXPECT_EQ(t.Operazione, screens::OperazioneTaratura::Nessuna);
    EXPECT_FALSE(t.BoxProg(1).isVisible());

    ASSERT_TRUE(b.AvanzoFinche([&] { return kline::stato().CodiceRichiesta == 126; }, 120000))
        << Servizi(b.ecu.richieste, prima).toStdString() << " / " << t.Segnalazione1.Caption().toStdString();
    ASSERT_TRUE(b.AvanzoFinche([&] { return b.Finita() && b.ambiente.registro.stabiliti > stabiliti; }, 60000))
        << "code " << kline::stato().CodiceRichiesta;

    qsizetype fine = prima;
    while (fine < b.ecu.richieste.size() && b.ecu.richieste[fine].at(0) != char(0x81))
        ++fine;
    const QList<QByteArray> corsa = b.ecu.richieste.mid(0, fine);
    const QString servizi = Servizi(corsa, prima);
    EXPECT_EQ(servizi, QStringLiteral("2701 2702 3B98 3B99 3BB7 3BBD 3BB4 3BBC 3102 3302 34 36 34 36 37 3101 3301 11"));
    EXPECT_EQ(b.Conto("31020e00000fbff0"), 1) << "parameters and software: the whole flash";

    // The flash holds every record of FILEULP.ULP, then the software after the blank lines.
    const std::optional<QStringList> ulp = ecu::images::LeggoRighe(shell::PercorsoProgramma("SOFTWARE\\FILEULP.ULP"));
    ASSERT_TRUE(ulp);
    FlashConUlpESoftware(b, *ulp);

    EXPECT_TRUE(t.isEnabled());
    EXPECT_TRUE(t.BoxProg(0).Enabled());
    EXPECT_TRUE(t.Segnalazione1.Caption().startsWith(b.TestoSeg("SEGNALAZIONE_70")));
    EXPECT_FALSE(t.BarraPercentuale.isVisible());
    EXPECT_TRUE(b.SenzaCopie()) << "no MAPPA.TMP anywhere";
    EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
    EXPECT_EQ(files::stato().PercorsoProgArchivio, QString::fromLatin1(Utente));
    // Leaving works again.
    t.ChiedoUscita();
    EXPECT_EQ(t.Operazione, screens::OperazioneTaratura::Esco);
}

// From Programma to the reconnection after the reset the run's text is drawn readable and its
// bar moves, though the screen is disabled for most of it: the share of the download, a busy
// bar through the security access, the erase, the check routine, the restart and the
// reconnection. Once the run is over the bar goes.
TEST(ProgrammazioneSimulata, TheRunsTextStaysReadableAndItsBarMovesToTheEnd)
{
    Banco b;
    // In the main window, which the link disables while it links up again.
    ASSERT_NE(b.AproNellaFinestra(), nullptr);
    screens::TaraturaA &t = *b.t;
    b.Scelgo(true, true);
    provacorsa::SondaCorsa sonda({&t.Segnalazione1}, t.BarraPercentuale);
    const int stabiliti = b.ambiente.registro.stabiliti;
    t.ClickProgramma();
    t.EseguoOperazione();
    bool resettata = false;
    for (int ms = 0; ms < 200000; ms += provacorsa::SondaCorsa::IntervalloMs) {
        b.AvanzoFinche([] { return false; }, provacorsa::SondaCorsa::IntervalloMs);
        sonda.Campiono(t.CorsaInCorso());
        resettata = resettata || b.Conto("1101") > 0;
        if (resettata && b.Finita() && b.ambiente.registro.stabiliti > stabiliti)
            break;
    }
    ASSERT_TRUE(resettata && b.Finita()) << "code " << kline::stato().CodiceRichiesta;
    EXPECT_EQ(sonda.Difetti(), QStringList());
    EXPECT_GT(sonda.InCorsa(), 8) << "a run of more than two seconds";
    EXPECT_GT(sonda.Occupate(), 0) << "the steps without a share";
    EXPECT_GT(sonda.Avanzamenti(), 0) << "the download's share";
    b.AvanzoFinche([] { return false; }, 300);
    EXPECT_TRUE(t.BarraPercentuale.isHidden()) << "no bar once the run is over";
    EXPECT_TRUE(t.Segnalazione1.Caption().startsWith(b.TestoSeg("SEGNALAZIONE_70")));
}

// After the software update the ECU runs the update's standard software, and a set read from
// it is made for that software: the screen offers the standard software and the other
// versions of the products file, and every software it offers the checks take. A software
// the ECU's hardware does not take is never offered, whatever the products file names.
TEST(ProgrammazioneSimulata, EverySoftwareOfferedIsOneTheChecksTake)
{
    Banco b;
    ASSERT_TRUE(provaaggiornamento::InstalloFile(b.ambiente.cartella.path(), shell::edizione().FileProdotti));
    Scrivo(b.ambiente.cartella, "SOFTWARE\\SW27.S19", supporto::SoftwareIntero(QStringLiteral("V93AA027001"), SoftwareDopoParametri()));
    Scrivo(b.ambiente.cartella, "SOFTWARE\\SWA.S19", supporto::SoftwareIntero(QStringLiteral("V93AA027A01"), SoftwareDopoParametri()));
    Scrivo(b.ambiente.cartella, shell::edizione().FileProdotti,
           {QStringLiteral("[%1]").arg(QLatin1String(provaaggiornamento::CodiceHardware)),
            QStringLiteral("STANDARD=%1").arg(QLatin1String(provaaggiornamento::Prodotti)), QStringLiteral("VERSIONE_1=SW27.S19"),
            QStringLiteral("VERSIONE_2=SWA.S19")});
    const QString u = QString::fromLatin1(Utente) + u'\\';
    const QByteArray aggiornato(provaaggiornamento::SoftwareStandard);
    Scrivo(b.ambiente.cartella, u + "LETTO.F93", ImmagineParametri(aggiornato));
    Scrivo(b.ambiente.cartella, u + "LETTO.A93", FileMappa(aggiornato));
    Scrivo(b.ambiente.cartella, u + "VARIANTE.F93", ImmagineParametri("V93AA026A01"));
    Scrivo(b.ambiente.cartella, u + "VARIANTE.A93", FileMappa("V93AA026A01"));
    screens::TaraturaA &t = b.Apro();

    ASSERT_TRUE(t.ListaOVQ.setFileName(QStringLiteral("LETTO.F93")));
    t.ListaOVQ.DblClick();
    EXPECT_EQ(t.NomeOVQSw.Text(), QLatin1String(provaaggiornamento::Prodotti)) << "the standard software suggested";
    ASSERT_EQ(t.ElencoSw.ListCount(), 2);
    for (int i = 0; i < t.ElencoSw.ListCount(); ++i) {
        SCOPED_TRACE(t.ElencoSw.List(i).toStdString());
        SceltaAvvio scelta;
        scelta.parametri = scelta.mappe = scelta.software = true;
        scelta.NomeOVQ = t.NomeOVQ.Text();
        scelta.NomeMappature = t.NomeMappature.Text();
        scelta.NomeOVQSw = t.ElencoSw.List(i);
        scelta.CartellaScelta = t.CartellaScelta;
        scelta.RadiceScelta = t.RadiceScelta;
        const EsitoAvvio esito = ControlloAvvio(scelta);
        EXPECT_TRUE(esito.valido()) << esito.messaggio.toStdString();
    }
    // The suggestion goes as the installer ticks it.
    t.ProgCentralina.setValue(1);
    t.ClickProgramma();
    t.EseguoOperazione();
    EXPECT_EQ(kline::stato().MessaggioDifferito.Codice, CodiceAvvioProgrammazione) << t.Segnalazione1.Caption().toStdString();
    kline::stato().MessaggioDifferito = {};
    t.BloccoScelta(false);

    // A set of a variant the hardware code does not take: no software offered, none refused.
    ASSERT_TRUE(t.ListaOVQ.setFileName(QStringLiteral("VARIANTE.F93")));
    t.ListaOVQ.DblClick();
    EXPECT_TRUE(t.NomeOVQSw.Text().isEmpty()) << t.NomeOVQSw.Text().toStdString();
    EXPECT_EQ(t.ElencoSw.ListCount(), 0);
    EXPECT_EQ(t.ProgCentralina.Value(), 0);
}

// In the KPW edition the maps alone: the clearing and the map writes, then the reset under
// 125; no erase, no download.
TEST(ProgrammazioneSimulata, KpwMapsAloneEndInTheResetWithoutAnErase)
{
    Banco b("93 KPW");
    screens::TaraturaA &t = b.Apro();
    b.Scelgo(false, false);
    platform::setQuietly(t.P_Software, [&] { t.P_Software.setValue(0); });
    t.NomeMappature.setText(QStringLiteral("SET.A93"));
    platform::setQuietly(t.P_Mappatura, [&] { t.P_Mappatura.setValue(1); });
    const qsizetype prima = b.ecu.richieste.size();
    t.ClickProgramma();
    t.EseguoOperazione();
    ASSERT_EQ(kline::stato().MessaggioDifferito.Codice, 100) << t.Segnalazione1.Caption().toStdString();
    bool reset125 = false;
    ASSERT_TRUE(b.AvanzoFinche([&] {
        reset125 = reset125 || (kline::stato().CodiceRichiesta == 125);
        return reset125 && b.Finita();
    }, 120000));
    const QString servizi = Servizi(b.ecu.richieste, prima);
    EXPECT_TRUE(servizi.startsWith(QStringLiteral("2701 2702 3B98 3B99 3BB7 3BBD 3BB4 3BBC 11"))) << servizi.toStdString();
    EXPECT_FALSE(servizi.contains(QStringLiteral("3102"))) << servizi.toStdString();
    EXPECT_FALSE(servizi.contains(QStringLiteral(" 34"))) << servizi.toStdString();
    EXPECT_TRUE(b.SenzaCopie());
}

// The parameter file double-clicked after another set's names its own set's maps, in the KPW
// edition too: TEST1's maps never go with NEW1's parameters unasked, and the ECU ends holding
// NEW1 whole. A set without maps leaves no maps to send; another set's map file goes only when
// the installer double-clicks it after the parameters, both names on the screen.
TEST(ProgrammazioneSimulata, EachParameterPickNamesItsOwnSetsMaps_TheEcuHoldsOneSet)
{
    Banco b("93 KPW");
    const QString u = QString::fromLatin1(Utente) + u'\\';
    Scrivo(b.ambiente.cartella, u + "TEST1.F93", ImmagineParametri("V93AA023001"));
    Scrivo(b.ambiente.cartella, u + "TEST1.A93", FileMappa("V93AA023001"));
    QStringList nuova = ImmagineParametri("V93AA024001");
    nuova[2] = supporto::S2(0xE0054, supporto::Sequenza(84, 0x55));
    Scrivo(b.ambiente.cartella, u + "NEW1.F93", nuova);
    Scrivo(b.ambiente.cartella, u + "NEW1.A93", FileMappa("V93AA024001"));
    Scrivo(b.ambiente.cartella, u + "LONE.F93", ImmagineParametri("V93AA024001"));
    screens::TaraturaA &t = b.Apro();
    const auto doppio = [&](platform::FileListBox &lista, const char *nome) {
        ASSERT_TRUE(lista.setFileName(QString::fromLatin1(nome)));
        lista.DblClick();
    };
    doppio(t.ListaOVQ, "TEST1.F93");
    EXPECT_EQ(t.NomeMappature.Text(), QStringLiteral("TEST1.A93"));
    t.P_Mappatura.setValue(1);   // the installer ticks Send the maps
    doppio(t.ListaOVQ, "NEW1.F93");
    EXPECT_EQ(t.NomeOVQ.Text(), QStringLiteral("NEW1.F93"));
    EXPECT_EQ(t.NomeMappature.Text(), QStringLiteral("NEW1.A93"));
    EXPECT_EQ(t.P_Mappatura.Value(), 1);

    t.ClickProgramma();
    t.EseguoOperazione();
    ASSERT_EQ(kline::stato().MessaggioDifferito.Codice, 100) << t.Segnalazione1.Caption().toStdString();
    ASSERT_TRUE(b.AvanzoFinche([&] { return kline::stato().CodiceRichiesta == 126; }, 120000));
    ASSERT_TRUE(b.AvanzoFinche([&] { return b.Finita() && t.isEnabled() && !t.SceltaBloccata(); }, 60000));
    const QString set = shell::PercorsoProgramma(u + QStringLiteral("NEW1"));
    EXPECT_EQ(ecusim::ConfrontoSet(b.ecu, set + QStringLiteral(".F93"), set + QStringLiteral(".A93")), QString());
    EXPECT_NE(ecusim::ConfrontoSet(b.ecu, set + QStringLiteral(".F93"), shell::PercorsoProgramma(u + QStringLiteral("TEST1.A93"))),
              QString());

    doppio(t.ListaOVQ, "LONE.F93");
    EXPECT_EQ(t.NomeMappature.Text(), QString()) << "no maps of another set beside LONE's parameters";
    EXPECT_EQ(t.P_Mappatura.Value(), 0);
    doppio(t.ListaOVQ, "NEW1.F93");
    doppio(t.ListaMappature, "TEST1.A93");
    EXPECT_EQ(t.NomeOVQ.Text(), QStringLiteral("NEW1.F93"));
    EXPECT_EQ(t.NomeMappature.Text(), QStringLiteral("TEST1.A93")) << "the pair the installer chose, both named";
    EXPECT_EQ(t.P_Mappatura.Value(), 1);
}

// A damaged parameter file chosen on the programming screen is refused at Programma before
// the ECU is touched, named with the reason: cut at a line end, or keeping its end record but
// without its last data record (15 words at 0xE1848); the flash and the map memory stay as
// they were.
TEST(ProgrammazioneSimulata, ADamagedParameterFileIsRefusedBeforeAnythingIsErased)
{
    ecu::images::EsitoControllo corta{0, ecu::images::MotivoScarto::ImmagineCorta};
    corta.ultimoByte = 0xE1847;
    corta.fineArea = 0xE1865;
    struct Caso { const char *nome; std::function<void(QStringList &)> danno; ecu::images::EsitoControllo esito; };
    const Caso casi[] = {
        {"cut at a line end", [](QStringList &r) { r.removeLast(); }, {0, ecu::images::MotivoScarto::SenzaFine}},
        {"its last data record lost", [](QStringList &r) { r.removeAt(r.size() - 2); }, corta},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        QStringList righe = ImmagineParametri("V93AA024001");
        c.danno(righe);
        const QString file = QString::fromLatin1(Utente) + QStringLiteral("\\SET.F93");
        Scrivo(b.ambiente.cartella, file, righe);
        screens::TaraturaA &t = b.Apro();
        b.Scelgo(true, true);
        const Banco::Prima prima = b.Programmo();
        b.AvanzoFinche([] { return false; }, 3000);
        MaiuscoloConFile(t.Segnalazione1.Caption(), ecu::images::TestoScarto(shell::PercorsoProgramma(file), c.esito), shell::PercorsoProgramma(file));
        b.NienteCambiato(prima);
    }
}

// The forms of a sound image the check takes go whole: a blank line after the end record,
// and the records after the first written as S1 (their 16-bit addresses within the page of the
// parameter area, where the ECU programs them); the ECU then holds the set.
TEST(ProgrammazioneSimulata, ABlankLineAfterTheEndRecordAndS1RecordsAreProgrammedWhole)
{
    const QStringList intera = ImmagineParametri("V93AA024001");
    struct Caso { const char *nome; QStringList righe; };
    const Caso casi[] = {
        {"a blank line after the end record", intera + QStringList{QString()}},
        {"S1 records after the first", intera.mid(0, 2) + supporto::ComeS1(intera.mid(2))},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        const QString set = QString::fromLatin1(Utente) + QStringLiteral("\\SET");
        Scrivo(b.ambiente.cartella, set + QStringLiteral(".F93"), c.righe);
        screens::TaraturaA &t = b.Apro();
        b.Scelgo(true, false);
        t.ClickProgramma();
        t.EseguoOperazione();
        ASSERT_EQ(kline::stato().MessaggioDifferito.Codice, 100) << t.Segnalazione1.Caption().toStdString();
        ASSERT_TRUE(b.AvanzoFinche([&] { return kline::stato().CodiceRichiesta == 126; }, 120000))
            << t.Segnalazione1.Caption().toStdString();
        ASSERT_TRUE(b.AvanzoFinche([&] { return b.Finita(); }, 60000));
        const QString base = shell::PercorsoProgramma(set);
        EXPECT_EQ(ecusim::ConfrontoSet(b.ecu, base + QStringLiteral(".F93"), base + QStringLiteral(".A93")), QString());
        EXPECT_TRUE(t.Segnalazione1.Caption().startsWith(b.TestoSeg("SEGNALAZIONE_70")));
    }
}

// Every sound form of a parameter file another tool or an editor may leave goes through
// Programma as the image it stands for: made for a newer software than the ECU runs it is
// refused with both named before anything is erased; made for an older one it is programmed
// with the ECU's identifier in the flash and every other byte as the file carries it.
TEST(ProgrammazioneSimulata, EverySoundFormIsCheckedForItsVersionAndProgrammedWithTheTargetsIdentifier)
{
    const QByteArray target("V93AA024001"), precedente("V93AA023001"), nuova("V93AA099001");
    const QString set = QString::fromLatin1(Utente) + QStringLiteral("\\SET");
    for (const supporto::FormaSana &forma : supporto::FormeSane()) {
        SCOPED_TRACE(forma.nome);
        {
            Banco b;
            const QByteArray testo = forma.testo(ImmagineParametri(nuova));
            ASSERT_FALSE(testo.isEmpty());
            b.ambiente.cartella.write(QString(set + QStringLiteral(".F93")).replace(u'\\', u'/'), testo);
            screens::TaraturaA &t = b.Apro();
            b.Scelgo(true, false);
            const Banco::Prima prima = b.Programmo();
            b.AvanzoFinche([] { return false; }, 3000);
            const RifiutoVersioni r = ControlloVersioni(MaterialeVersioni::Parametri, QString::fromLatin1(nuova),
                                                        QString::fromLatin1(target));
            ASSERT_TRUE(r.rifiutato());
            EXPECT_EQ(t.Segnalazione1.Caption(), r.testo.toUpper());
            EXPECT_TRUE(t.Segnalazione1.Caption().contains(QString::fromLatin1(nuova).toUpper()));
            b.NienteCambiato(prima);
        }
        Banco b;
        const QByteArray testo = forma.testo(ImmagineParametri(precedente));
        b.ambiente.cartella.write(QString(set + QStringLiteral(".F93")).replace(u'\\', u'/'), testo);
        screens::TaraturaA &t = b.Apro();
        b.Scelgo(true, false);
        t.ClickProgramma();
        t.EseguoOperazione();
        ASSERT_EQ(kline::stato().MessaggioDifferito.Codice, 100) << t.Segnalazione1.Caption().toStdString();
        ASSERT_TRUE(b.AvanzoFinche([&] { return kline::stato().CodiceRichiesta == 126; }, 600000))
            << t.Segnalazione1.Caption().toStdString();
        ASSERT_TRUE(b.AvanzoFinche([&] { return b.Finita(); }, 60000));
        EXPECT_TRUE(t.Segnalazione1.Caption().startsWith(b.TestoSeg("SEGNALAZIONE_70")));
        EXPECT_EQ(b.ecu.flash().Leggo(0xE0004, 11), target) << "the ECU's identifier";
        // The flash holds the image with the ECU's identifier, the maps in the map memory.
        Scrivo(b.ambiente.cartella, QStringLiteral("ATTESA.F93"), ImmagineParametri(target));
        const QString base = shell::PercorsoProgramma(set);
        EXPECT_EQ(ecusim::ConfrontoSet(b.ecu, b.ambiente.cartella.file(QStringLiteral("ATTESA.F93")), base + QStringLiteral(".A93")),
                  QString());
        QFile letto(base + QStringLiteral(".F93"));
        ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
        EXPECT_EQ(letto.readAll(), testo) << "the parameter file as it was";
    }
}

// A software whose bytes end before the flash does may be cut short: Programma asks, naming
// it, where its bytes end and where the flash ends, No the default. No leaves the ECU as it
// was and says the software was not sent; Yes programs it.
TEST(ProgrammazioneSimulata, ASoftwareEndingBeforeTheFlashIsAsked_NoLeavesTheEcu_YesProgramsIt)
{
    for (const bool si : {false, true}) {
        SCOPED_TRACE(si ? "Yes" : "No");
        Banco b;
        const supporto::SoftwareTagliato meta =
            supporto::MetaSoftware(supporto::SoftwareIntero(QStringLiteral("V93AA025001"), SoftwareDopoParametri()));
        Scrivo(b.ambiente.cartella, "SOFTWARE\\SW25.S19", meta.righe);
        const QString software = shell::PercorsoProgramma(QStringLiteral("SOFTWARE\\SW25.S19"));
        const supporto::Domande domande(si);
        screens::TaraturaA &t = b.Apro();
        b.Scelgo(true, true);
        const Banco::Prima prima = b.Programmo();
        ASSERT_EQ(domande.testi, QStringList{DomandaSoftwareCorto(software, meta.misura)});
        EXPECT_EQ(domande.predefinito, 1) << "No, the second button, is the default";
        if (!si) {
            b.AvanzoFinche([] { return false; }, 3000);
            EXPECT_EQ(t.Segnalazione1.Caption(), screens::TestoSoftwareNonInviato(software));
            b.NienteCambiato(prima);
            EXPECT_EQ(kline::stato().CodaMessaggi.CodiceLista[0], -1) << "no map write left queued";
            continue;
        }
        ASSERT_TRUE(b.AvanzoFinche([&] { return kline::stato().CodiceRichiesta == 126; }, 120000))
            << t.Segnalazione1.Caption().toStdString();
        ASSERT_TRUE(b.AvanzoFinche([&] { return b.Finita(); }, 60000));
        EXPECT_EQ(b.ecu.flash().Leggo(0xE0000 + ParteVuota, 300), DatiSoftware());
        EXPECT_EQ(kline::stato().IdentificazioneECU.SoftwareCentralina, QStringLiteral("V93AA025001"));
    }
}

// The loader's run started under 160, followed to its end at 182.
void SeguoCorsaCaricatore(Banco &b, screens::TaraturaA &t)
{
    ASSERT_EQ(kline::stato().MessaggioDifferito.Codice, 160) << t.Segnalazione1.Caption().toStdString();
    bool finale = false;
    ASSERT_TRUE(b.AvanzoFinche([&] {
        finale = finale || kline::stato().CodiceRichiesta == 182 || kline::stato().MessaggioDifferito.Codice == 182;
        return finale && b.Finita();
    }, 120000));
}

// The loader box's programming: its button clicked, or pressed by its Alt letter on the shown
// screen; the screen's timer then starts the run under 160, followed to its end at 182.
void ProgrammoCaricatore(Banco &b, screens::TaraturaA &t, bool tastiera = false)
{
    if (tastiera) {
        ASSERT_TRUE(provatasti::PremoAlt(t.ProgrammaC)) << t.ProgrammaC.Caption().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.Operazione == screens::OperazioneTaratura::ProgrammoCaricatore; }, 2000));
    } else {
        t.ClickProgrammaC();
    }
    t.EseguoOperazione();
    ASSERT_NO_FATAL_FAILURE(SeguoCorsaCaricatore(b, t));
}

// The loader box: of two model loaders with misleading names the higher number is offered,
// with the message by the ECU's own number; the run under 160 ends at 182 with the loader in
// the flash, both read flags cleared and the box without its programming button.
TEST(ProgrammazioneSimulata, TheLoaderBoxOffersTheNewestLoaderAndProgramsIt)
{
    struct Ecu
    {
        const char *profilo;
        const char *chiave;
        bool doppia;
    };
    const Ecu ecu[] = {{"caricatore12", "SEGNALAZIONECAR.1", false},
                       {"principale", "SEGNALAZIONECAR.7", false},
                       {"caricatore15", "SEGNALAZIONECAR.5", true}};
    for (const Ecu &e : ecu) {
        SCOPED_TRACE(e.profilo);
        Banco b("93", e.profilo);
        Scrivo(b.ambiente.cartella, "CARICATORE\\NEWEST.S19", FileEsadecimale("KER-V930012", DatiCaricatore("KER-V930012")));
        Scrivo(b.ambiente.cartella, "CARICATORE\\OLD.S19", FileEsadecimale("KER-V930014", DatiCaricatore("KER-V930014")));
        Scrivo(b.ambiente.cartella, "CARICATORE\\OTHER.S19", FileEsadecimale("KERV93M0020", DatiCaricatore("KERV93M0020")));
        screens::TaraturaA &t = b.Apro();
        t.ClickAggCaricatore();
        ASSERT_EQ(t.CosaProgrammo.ListCount(), 1);
        EXPECT_EQ(t.CosaProgrammo.List(0), QStringLiteral("OLD")) << "judged by the name line";
        const QString testo = shell::LeggoTesto(QStringLiteral("TaraturaA"), QString::fromLatin1(e.chiave)).trimmed();
        if (QString::fromLatin1(e.chiave) == QLatin1String("SEGNALAZIONECAR.7")) {
            EXPECT_EQ(t.SegnalazioneCar.Caption(), testo);
        } else {
            EXPECT_TRUE(t.SegnalazioneCar.Caption().endsWith(QStringLiteral("14"))) << t.SegnalazioneCar.Caption().toStdString();
            EXPECT_FALSE(t.SegnalazioneCar.Caption().contains(QStringLiteral("XXX")));
        }
        EXPECT_TRUE(t.BoxProg(1).isEnabled());
        EXPECT_TRUE(t.ProgrammaC.isEnabled());
        EXPECT_FALSE(t.BoxProg(0).isEnabled());
        EXPECT_FALSE(t.Esci.isEnabled());

        shell::stato().DatiLetti = shell::stato().MappeLette = true;
        ASSERT_NO_FATAL_FAILURE(ProgrammoCaricatore(b, t));
        EXPECT_EQ(b.ecu.flash().Leggo(0xE4000, 211), DatiCaricatore("KER-V930014"));
        EXPECT_EQ(b.ecu.flash().CaricatoreProgrammato(), QByteArray("KER-V930014"));
        EXPECT_FALSE(shell::stato().DatiLetti);
        EXPECT_FALSE(shell::stato().MappeLette);
        EXPECT_TRUE(t.SegnalazioneCar.Caption().startsWith(b.TestoSeg("SEGNALAZIONE_70")));
        EXPECT_FALSE(t.ProgrammaC.isEnabled());
        t.ClickAnnullaCar();
        EXPECT_FALSE(t.BoxProg(1).isVisible());
        EXPECT_TRUE(t.Esci.isEnabled());
        if (!e.doppia)
            continue;
        // The newer ECU loader's message is the two texts joined.
        const QString cinque = shell::LeggoTesto(QStringLiteral("TaraturaA"), QStringLiteral("SEGNALAZIONECAR.5")).trimmed();
        t.ClickAggCaricatore();
        EXPECT_TRUE(t.SegnalazioneCar.Caption().startsWith(cinque + u' '));
    }
}

// Every run of this screen sends each file as its check read it: the image, the maps,
// FILEULP.ULP and the software of a programming run, the loader of the loader box, rewritten,
// cut or removed once the run's checks have taken them (before the erase) or once the first
// line has gone, change nothing that reaches the ECU: the flash and the map memory hold the
// checked bytes and the run ends as it would have.
TEST(ProgrammazioneSimulata, AFileChangedAfterItsCheckChangesNothingThatReachesTheEcu)
{
    using Cartella = testsupport::TempFolder;
    const auto tolgo = [](const char *percorso) { QFile::remove(platform::nativePath(shell::PercorsoProgramma(QString::fromLatin1(percorso)))); };
    struct Caso
    {
        const char *nome;
        bool caricatore;        // the loader box's run, else the programming of parameters and software
        bool durante;           // once the first line has gone, else before the erase
        std::function<void(const Cartella &)> cambio;
    };
    const Caso casi[] = {
        {"SoftwareAndMapsRewrittenBeforeTheErase", false, false,
         [](const Cartella &c) {
             Scrivo(c, "SOFTWARE\\SW25.S19", supporto::SoftwareIntero(QStringLiteral("V93AA025001"), supporto::Sequenza(9000, 0x61)));
             Scrivo(c, QString::fromLatin1(Utente) + "\\SET.A93", FileMappa("V93AA025001"));
         }},
        {"FileUlpCutDuringTheSend", false, true,
         [](const Cartella &c) {
             const std::optional<QStringList> ulp = ecu::images::LeggoRighe(shell::PercorsoProgramma("SOFTWARE\\FILEULP.ULP"));
             Scrivo(c, "SOFTWARE\\FILEULP.ULP", ulp ? ulp->mid(0, 3) : QStringList());
         }},
        {"ImageFileUlpAndSoftwareRemovedBeforeTheErase", false, false,
         [tolgo](const Cartella &) {
             for (const char *f : {"SOFTWARE\\FILEULP.ULP", "SOFTWARE\\SW25.S19"})
                 tolgo(f);
             tolgo((QByteArray(Utente) + "\\SET.F93").constData());
             tolgo((QByteArray(Utente) + "\\SET.A93").constData());
         }},
        {"SoftwareAndMapsEmptiedDuringTheSend", false, true,
         [](const Cartella &c) {
             Scrivo(c, "SOFTWARE\\SW25.S19", {});
             Scrivo(c, QString::fromLatin1(Utente) + "\\SET.A93", {});
         }},
        {"LoaderRewrittenBeforeTheErase", true, false,
         [](const Cartella &c) { Scrivo(c, "CARICATORE\\OLD.S19", FileEsadecimale("KER-V930014", supporto::Sequenza(900, 0x55))); }},
        {"LoaderRemovedDuringTheSend", true, true, [tolgo](const Cartella &) { tolgo("CARICATORE\\OLD.S19"); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        Scrivo(b.ambiente.cartella, "CARICATORE\\OLD.S19", FileEsadecimale("KER-V930014", DatiCaricatore("KER-V930014")));
        screens::TaraturaA &t = b.Apro();
        const qsizetype prima = b.ecu.richieste.size();
        const int stabiliti = b.ambiente.registro.stabiliti;
        if (c.caricatore) {
            t.ClickAggCaricatore();
            t.ClickProgrammaC();
        } else {
            b.Scelgo(true, true);
            t.ClickProgramma();
        }
        t.EseguoOperazione();
        ASSERT_EQ(kline::stato().MessaggioDifferito.Codice, c.caricatore ? 160 : 100) << t.Segnalazione1.Caption().toStdString();
        // FILEULP.ULP as the run wrote and checked it.
        const std::optional<QStringList> ulp = ecu::images::LeggoRighe(shell::PercorsoProgramma("SOFTWARE\\FILEULP.ULP"));
        ASSERT_TRUE(c.caricatore || ulp);
        if (c.durante) {
            ASSERT_TRUE(b.AvanzoFinche([&] {
                for (qsizetype i = prima; i < b.ecu.richieste.size(); ++i)
                    if (b.ecu.richieste[i].startsWith('\x36'))
                        return true;
                return false;
            }, 60000));
        }
        c.cambio(b.ambiente.cartella);

        if (c.caricatore) {
            bool finale = false;
            ASSERT_TRUE(b.AvanzoFinche([&] {
                finale = finale || kline::stato().CodiceRichiesta == 182 || kline::stato().MessaggioDifferito.Codice == 182;
                return finale && b.Finita();
            }, 120000));
            EXPECT_EQ(b.ecu.flash().Leggo(0xE4000, 211), DatiCaricatore("KER-V930014"));
            EXPECT_TRUE(b.ecu.flash().Vuota(0xE4000 + 211, 0xE4000 + 1000));
            EXPECT_TRUE(t.SegnalazioneCar.Caption().startsWith(b.TestoSeg("SEGNALAZIONE_70")));
            continue;
        }
        ASSERT_TRUE(b.AvanzoFinche([&] { return kline::stato().CodiceRichiesta == 126; }, 120000))
            << Servizi(b.ecu.richieste, prima).toStdString() << " / " << t.Segnalazione1.Caption().toStdString();
        ASSERT_TRUE(b.AvanzoFinche([&] { return b.Finita() && b.ambiente.registro.stabiliti > stabiliti; }, 60000));
        FlashConUlpESoftware(b, *ulp);
        EXPECT_TRUE(b.ecu.flash().Vuota(0xE0000 + ParteVuota + 300, 0xE0000 + ParteVuota + 9000));
        // The maps as the run checked them.
        Scrivo(b.ambiente.cartella, "CONTROLLATA.A93", FileMappa("V93AA024001"));
        EXPECT_EQ(ecusim::ConfrontoMappe(b.ecu, b.ambiente.cartella.file(QStringLiteral("CONTROLLATA.A93"))), QString());
        EXPECT_TRUE(t.Segnalazione1.Caption().startsWith(b.TestoSeg("SEGNALAZIONE_70")));
    }
}

// The files the simulator's guide lays for its runs hold a loader the loader box takes beside
// the software update's: offered over the ECU's level-14 loader, programmed with the engine
// off, the ECU then reporting level 16. Played by the keys: the box opened by Loader update's
// Alt letter, the programming started by its button's.
TEST(ProgrammazioneSimulata, TheLaidFiles_TheLoaderBoxTakesTheirLoaderAndProgramsIt)
{
    Banco b;
    ASSERT_TRUE(provaaggiornamento::InstalloFile(b.ambiente.cartella.path(), shell::edizione().FileProdotti));
    screens::TaraturaA &t = b.Apro();
    t.show();
    t.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    ASSERT_TRUE(provatasti::PremoAlt(t.AggCaricatore)) << t.AggCaricatore.Caption().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.BoxProg(1).isVisible() || !t.SegnalazioneCar.Caption().isEmpty(); }, 2000));
    ASSERT_EQ(t.CosaProgrammo.ListCount(), 1) << t.SegnalazioneCar.Caption().toStdString();
    // The keys stay on the screen once the events of the opening are done: on the box's Exit,
    // not on the button that programs.
    QTest::qWait(50);
    EXPECT_TRUE(QApplication::focusWidget() && t.isAncestorOf(QApplication::focusWidget()));
    EXPECT_NE(QApplication::focusWidget(), &t.ProgrammaC);
    EXPECT_EQ(QApplication::focusWidget(), &t.AnnullaCar);
    EXPECT_EQ(t.CosaProgrammo.List(0) + QStringLiteral(".S19"),
              QFileInfo(QLatin1String(provaaggiornamento::CaricatoreAggiornamento)).fileName());
    EXPECT_TRUE(t.SegnalazioneCar.Caption().endsWith(QStringLiteral("16"))) << t.SegnalazioneCar.Caption().toStdString();
    ASSERT_TRUE(t.ProgrammaC.isEnabled());
    // The guide names the file and quotes the box as it reads.
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/simulator.md"));
    ASSERT_TRUE(guida.open(QIODevice::ReadOnly));
    const QString testo = QString::fromUtf8(guida.readAll());
    EXPECT_TRUE(testo.contains(u'`' + QLatin1String(provaaggiornamento::CaricatoreAggiornamento) + u'`'));
    EXPECT_TRUE(testo.simplified().contains(u'"' + t.SegnalazioneCar.Caption() + u'"')) << t.SegnalazioneCar.Caption().toStdString();
    b.ecu.live().statoCentralina[0] = 0;
    ASSERT_TRUE(b.AvanzoFinche([] { return ecu::stato().DatiTempoReale[0].Stato[0] == 0; }, 3000));
    ASSERT_NO_FATAL_FAILURE(ProgrammoCaricatore(b, t, true));
    EXPECT_EQ(b.ecu.flash().Leggo(0xE4000, 211), provaaggiornamento::Caricatore("CARV93A0016"));
    EXPECT_EQ(b.ecu.flash().CaricatoreProgrammato(), QByteArray("CARV93A0016"));
    EXPECT_TRUE(t.SegnalazioneCar.Caption().startsWith(b.TestoSeg("SEGNALAZIONE_70")));
    // The laid standard software, after its name line, carries the same loader identity at
    // 0xE4000: an ECU that reports it is offered its loader to write again (the loader box's
    // own test plays that message), as the guide says.
    QFile standard(b.ambiente.cartella.file(QStringLiteral("SOFTWARE/STD.S19")));
    ASSERT_TRUE(standard.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<QByteArray> righe = standard.readAll().split('\n');
    QByteArray dati;
    for (qsizetype i = 1; i < righe.size(); ++i)
        dati += righe[i].trimmed();
    EXPECT_EQ(dati.indexOf(QByteArray("CARV93A0016").toHex().toUpper()), 2 * 0x4000);
    const QString ultimo = shell::LeggoTesto(QStringLiteral("TaraturaA"), QStringLiteral("SEGNALAZIONECAR.7")).trimmed();
    EXPECT_TRUE(testo.simplified().contains(QStringLiteral("only as long as the laid standard software `STD.S19` has not been "
                                                           "programmed into it")));
    EXPECT_TRUE(testo.simplified().contains(QStringLiteral("the ECU reports `CARV93A0016` at the next link-up and the box says \"") + ultimo + u'"'));
    // Esc closes the box by its Exit, which had the keys: Loader update takes them back.
    ASSERT_TRUE(provatasti::Tasto(Qt::Key_Escape));
    QTest::qWait(50);
    EXPECT_TRUE(t.BoxProg(1).isHidden());
    EXPECT_EQ(QApplication::focusWidget(), &t.AggCaricatore);
}

// The loader box, over the screen whose Exit it disables, is left by Esc as by its own Exit,
// before a programming and once one has ended (its Exit then has the keyboard); Esc then
// leaves the screen.
TEST(ProgrammazioneSimulata, TheLoaderBox_EscLeavesItAsItsExitDoes_ThenTheScreen)
{
    Banco b;
    ASSERT_TRUE(provaaggiornamento::InstalloFile(b.ambiente.cartella.path(), shell::edizione().FileProdotti));
    screens::TaraturaA &t = b.Apro();
    const auto esc = [&t] {
        int tasto = platform::key::Escape;
        t.KeyDown(tasto, 0);
        return tasto == 0;
    };
    for (const bool programmato : {false, true}) {
        SCOPED_TRACE(programmato ? "after a programming" : "before");
        t.ClickAggCaricatore();
        ASSERT_FALSE(t.BoxProg(1).isHidden());
        ASSERT_FALSE(t.Esci.isEnabled());
        if (programmato) {
            b.ecu.live().statoCentralina[0] = 0;
            ASSERT_TRUE(b.AvanzoFinche([] { return ecu::stato().DatiTempoReale[0].Stato[0] == 0; }, 3000));
            ASSERT_NO_FATAL_FAILURE(ProgrammoCaricatore(b, t));
            ASSERT_TRUE(t.SegnalazioneCar.Caption().startsWith(b.TestoSeg("SEGNALAZIONE_70")));
        }
        EXPECT_TRUE(esc());
        EXPECT_TRUE(t.BoxProg(1).isHidden());
        EXPECT_TRUE(t.Esci.isEnabled());
        EXPECT_EQ(t.Operazione, screens::OperazioneTaratura::Nessuna) << "the box closed, the screen stays";
    }
    EXPECT_TRUE(esc());
    EXPECT_EQ(t.Operazione, screens::OperazioneTaratura::Esco);
}

// A programming in the main window keeps the keys on Exit while the choice is locked (the
// button pressed is disabled under them, the screen disabled at its steps): Esc there tells
// why the screen cannot be left and leaves the keys where they were, never in the parameter
// file's read-only box with its name selected; the run's end leaves them on Exit.
TEST(ProgrammazioneSimulata, DuringARunTheKeysStayOnExit_EscSaysWhyNotAndSelectsNothing)
{
    Banco b;
    screens::TaraturaA *t = b.AproNellaFinestra();
    ASSERT_TRUE(t);
    b.finestra->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(b.finestra.get()));
    b.Scelgo(true, true);
    t->Programma.setFocus();
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), &t->Programma);
    t->ClickProgramma();
    t->EseguoOperazione();
    ASSERT_TRUE(b.AvanzoFinche([] { return kline::stato().CodiceRichiesta >= 104 && kline::stato().CodiceRichiesta <= 122; }, 60000));
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), &t->Esci);
    const int beep = platform::beepCount();
    ASSERT_TRUE(provatasti::Tasto(Qt::Key_Escape));
    QTest::qWait(20);
    EXPECT_EQ(platform::beepCount(), beep + 1) << "leaving refused";
    EXPECT_EQ(t->Operazione, screens::OperazioneTaratura::Nessuna);
    EXPECT_EQ(QApplication::focusWidget(), &t->Esci);
    for (const platform::TextBox *nome : {&t->NomeOVQ, &t->NomeMappature, &t->NomeOVQSw})
        EXPECT_TRUE(nome->selectedText().isEmpty()) << nome->text().toStdString();
    ASSERT_TRUE(b.AvanzoFinche([&] { return b.Finita() && t->isEnabled() && !t->SceltaBloccata(); }, 200000));
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), &t->Esci);
}

// The loader box shows one Exit, its own: the screen's, disabled under the box, is hidden with
// it and comes back when the box is left. Leaving the box, before a loader programming and
// after one, gives the ECU box back whole: every control enabled as it was before the box
// opened, none left greyed.
TEST(ProgrammazioneSimulata, TheLoaderBoxShowsOneExit_LeavingItGivesTheScreenBackAsItWas)
{
    Banco b;
    Scrivo(b.ambiente.cartella, "CARICATORE\\OLD.S19", FileEsadecimale("KER-V930014", DatiCaricatore("KER-V930014")));
    screens::TaraturaA *t = b.AproNellaFinestra();
    ASSERT_TRUE(t);
    b.finestra->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(b.finestra.get()));
    b.Scelgo(true, true);
    const std::initializer_list<QWidget *> scelta{&t->LMappe, &t->ListaOVQ, &t->ListaMappature, &t->P_Software,
                                                 &t->P_Mappatura, &t->ProgCentralina, &t->Avanzate, &t->Programma,
                                                 &t->AggCaricatore, &t->Esci};
    const auto abilitati = [&] {
        QList<bool> a;
        for (QWidget *w : scelta)
            a << (w->isEnabled() && w->isVisible());
        return a;
    };
    const QList<bool> prima = abilitati();
    ASSERT_EQ(prima.count(true), int(scelta.size())) << "the whole choice enabled";
    for (const bool programmato : {false, true}) {
        SCOPED_TRACE(programmato ? "after a loader programming" : "before");
        ASSERT_TRUE(provatasti::PremoAlt(t->AggCaricatore)) << t->AggCaricatore.Caption().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return t->BoxProg(1).isVisible(); }, 2000));
        EXPECT_FALSE(t->Esci.isVisible()) << "one Exit on the screen, the box's";
        EXPECT_TRUE(t->AnnullaCar.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &t->AnnullaCar);
        if (programmato) {
            b.ecu.live().statoCentralina[0] = 0;
            ASSERT_TRUE(b.AvanzoFinche([] { return ecu::stato().DatiTempoReale[0].Stato[0] == 0; }, 3000));
            ASSERT_NO_FATAL_FAILURE(ProgrammoCaricatore(b, *t));
            ASSERT_TRUE(t->SegnalazioneCar.Caption().startsWith(b.TestoSeg("SEGNALAZIONE_70")));
            EXPECT_FALSE(t->Esci.isVisible()) << "one Exit on the screen after the run too";
            EXPECT_EQ(QApplication::focusWidget(), &t->AnnullaCar);
        }
        ASSERT_TRUE(provatasti::Tasto(Qt::Key_Escape));
        QTest::qWait(20);
        EXPECT_TRUE(t->BoxProg(1).isHidden());
        EXPECT_EQ(abilitati(), prima);
        // Nor greyed at the screen's next ticks.
        b.AvanzoFinche([] { return false; }, 600);
        EXPECT_EQ(abilitati(), prima);
        EXPECT_TRUE(t->isEnabled());
    }
}

// A loader whose bytes end before the loader area does may be cut short: Program loader asks,
// naming it, where its bytes end and where the area ends, No the default. No leaves the ECU as
// it was and says the loader was not sent; Yes programs it.
TEST(ProgrammazioneSimulata, ALoaderEndingBeforeItsAreaIsAsked_NoLeavesTheEcu_YesProgramsIt)
{
    for (const bool si : {false, true}) {
        SCOPED_TRACE(si ? "Yes" : "No");
        Banco b;
        Scrivo(b.ambiente.cartella, "CARICATORE\\L14.S19", FileEsadecimale("KER-V930014", DatiCaricatore("KER-V930014")));
        const QString file = shell::PercorsoProgramma(QStringLiteral("CARICATORE\\L14.S19"));
        const ecu::images::EsitoControllo misura =
            ecu::images::ControlloFileDownload(file, ecu::images::TipoFileDownload::Software, ecu::InizioCaricatore, ecu::FineCaricatore);
        ASSERT_TRUE(misura.corto);
        screens::TaraturaA &t = b.Apro();
        t.ClickAggCaricatore();
        ASSERT_TRUE(t.ProgrammaC.isEnabled());
        const supporto::Domande domande(si);
        const Banco::Prima prima{provaecu::Istantanea(b.ecu), b.ecu.richieste.size()};
        t.ClickProgrammaC();
        t.EseguoOperazione();
        ASSERT_EQ(domande.testi, QStringList{ecu::images::DomandaSoftwareCorto(file, misura)});
        EXPECT_EQ(domande.predefinito, 1) << "No, the second button, is the default";
        if (!si) {
            EXPECT_EQ(t.Segnalazione1.Caption(), screens::TestoSoftwareNonInviato(file));
            EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty());
            EXPECT_TRUE(ecu::statoProgrammazione().PercorsoSoftware.isEmpty());
            b.AvanzoFinche([] { return false; }, 3000);
            b.NienteCambiato(prima);
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(SeguoCorsaCaricatore(b, t));
        EXPECT_EQ(b.ecu.flash().Leggo(0xE4000, 211), DatiCaricatore("KER-V930014"));
    }
}

// Every refusal of the loader's and the programming screen's runs refuses by what is wrong,
// whatever words the language file has for it: with the key of its text or its reason gone
// from the language file, nothing is erased or written, the flash and the maps stay.
TEST(ProgrammazioneSimulata, ARefusalStillRefusesWithItsTextMissingFromTheLanguageFile)
{
    enum class Corsa { Caricatore, Programmazione };
    struct Caso
    {
        const char *nome;
        Corsa corsa;
        const char *sezione;
        const char *chiave;
        // What is wrong, made in the program folder before the run (the loader box already
        // opened on its file for the loader's runs).
        std::function<void(Banco &)> danno;
    };
    const auto caricatore = [](Banco &b, const QStringList &righe) {
        Scrivo(b.ambiente.cartella, "CARICATORE\\L14.S19", righe);
    };
    const auto nonEsadecimale = [caricatore](Banco &b) {
        QStringList righe = FileEsadecimale("KER-V930014", DatiCaricatore("KER-V930014"));
        righe[1][3] = u'G';
        caricatore(b, righe);
    };
    const auto lungo = [caricatore](Banco &b) { caricatore(b, FileEsadecimale("KER-V930014", QByteArray(0x4002, '\x20'))); };
    const auto sparito = [](Banco &) { QFile::remove(shell::PercorsoProgramma(QStringLiteral("CARICATORE\\L14.S19"))); };
    const QString set = QString::fromLatin1(Utente) + QStringLiteral("\\SET");
    const auto parametri = [set](Banco &b) {
        QStringList righe = ImmagineParametri("V93AA024001");
        righe[3] = supporto::ChecksumErrato(righe[3]);
        Scrivo(b.ambiente.cartella, set + QStringLiteral(".F93"), righe);
    };
    const auto mappa = [set](Banco &b) {
        QStringList righe = FileMappa("V93AA024001");
        righe[40] = righe[40] == QLatin1String("000001") ? QStringLiteral("000002") : QStringLiteral("000001");
        Scrivo(b.ambiente.cartella, set + QStringLiteral(".A93"), righe);
    };
    const Caso casi[] = {
        {"loader not hexadecimal", Corsa::Caricatore, "SEGNALAZIONI", "FILE_NON_INVIATO", nonEsadecimale},
        {"loader not hexadecimal", Corsa::Caricatore, "SEGNALAZIONI", "MOTIVO_INVIO.4", nonEsadecimale},
        {"loader past its area", Corsa::Caricatore, "SEGNALAZIONI", "FILE_NON_INVIATO", lungo},
        {"loader past its area", Corsa::Caricatore, "SEGNALAZIONI", "MOTIVO_INVIO.15", lungo},
        {"loader gone", Corsa::Caricatore, "SEGNALAZIONI", "SEGNALAZIONE_41", sparito},
        {"parameter record damaged", Corsa::Programmazione, "SEGNALAZIONI", "FILE_NON_INVIATO", parametri},
        {"parameter record damaged", Corsa::Programmazione, "SEGNALAZIONI", "MOTIVO_INVIO.6", parametri},
        {"map not whole", Corsa::Programmazione, "SEGNALAZIONI", "FILE_NON_INVIATO", mappa},
        {"map not whole", Corsa::Programmazione, "SEGNALAZIONI", "MOTIVO_INVIO.18", mappa},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.nome) + ", without [" + c.sezione + "] " + c.chiave);
        Banco b;
        ASSERT_NO_FATAL_FAILURE(ScelgoTestiSenza(b.ambiente.cartella, c.sezione, c.chiave));
        screens::TaraturaA &t = b.Apro();
        if (c.corsa == Corsa::Caricatore) {
            caricatore(b, FileEsadecimale("KER-V930014", DatiCaricatore("KER-V930014")));
            t.ClickAggCaricatore();
            ASSERT_TRUE(t.ProgrammaC.isEnabled());
        }
        c.danno(b);
        if (c.corsa == Corsa::Programmazione)
            b.Scelgo(true, false);
        const Banco::Prima prima{provaecu::Istantanea(b.ecu), b.ecu.richieste.size()};
        const int bip = platform::beepCount();
        if (c.corsa == Corsa::Caricatore)
            t.ClickProgrammaC();
        else
            t.ClickProgramma();
        t.EseguoOperazione();
        EXPECT_EQ(platform::beepCount(), bip + 1);
        EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty()) << "no run started";
        EXPECT_TRUE(ecu::statoProgrammazione().PercorsoSoftware.isEmpty()) << "no loader or software to send";
        b.AvanzoFinche([] { return false; }, 3000);
        b.NienteCambiato(prima);
    }
}

// With an untranslated copy of the language file (every key there, every value empty) a
// refusal of the loader's or the programming screen's run is no blank: its text names the key
// with its values, the file refused and the key of its reason; nothing is erased or written.
TEST(ProgrammazioneSimulata, ARefusalWithAnUntranslatedLanguageFile_NamesTheKeyTheFileAndTheReason)
{
    const QString set = QString::fromLatin1(Utente) + QStringLiteral("\\SET");
    const struct
    {
        const char *nome;
        bool caricatore;
        QString file;   // the file refused, in the program folder
    } casi[] = {
        {"loader not hexadecimal", true, QStringLiteral("CARICATORE\\L14.S19")},
        {"parameter record damaged", false, set + QStringLiteral(".F93")},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        ASSERT_NO_FATAL_FAILURE(ScelgoTestiVuoti(b.ambiente.cartella));
        screens::TaraturaA &t = b.Apro();
        if (c.caricatore) {
            Scrivo(b.ambiente.cartella, "CARICATORE\\L14.S19", FileEsadecimale("KER-V930014", DatiCaricatore("KER-V930014")));
            t.ClickAggCaricatore();
            ASSERT_TRUE(t.ProgrammaC.isEnabled());
            QStringList righe = FileEsadecimale("KER-V930014", DatiCaricatore("KER-V930014"));
            righe[1][3] = u'G';
            Scrivo(b.ambiente.cartella, "CARICATORE\\L14.S19", righe);
        } else {
            QStringList righe = ImmagineParametri("V93AA024001");
            righe[3] = supporto::ChecksumErrato(righe[3]);
            Scrivo(b.ambiente.cartella, set + QStringLiteral(".F93"), righe);
            b.Scelgo(true, false);
        }
        const Banco::Prima prima{provaecu::Istantanea(b.ecu), b.ecu.richieste.size()};
        if (c.caricatore)
            t.ClickProgrammaC();
        else
            t.ClickProgramma();
        t.EseguoOperazione();
        const QString testo = t.Segnalazione1.Caption();
        EXPECT_TRUE(testo.startsWith(QStringLiteral("[SEGNALAZIONI] FILE_NON_INVIATO: "), Qt::CaseInsensitive)) << testo.toStdString();
        EXPECT_TRUE(testo.contains(QFileInfo(c.file.section(u'\\', -1)).fileName(), Qt::CaseInsensitive)) << testo.toStdString();
        EXPECT_TRUE(testo.contains(QStringLiteral("[SEGNALAZIONI] MOTIVO_INVIO."), Qt::CaseInsensitive)) << testo.toStdString();
        EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty()) << "no run started";
        b.AvanzoFinche([] { return false; }, 3000);
        b.NienteCambiato(prima);
    }
}

// On the 93 model the loader is refused while the engine state is above 1; nothing is sent.
TEST(ProgrammazioneSimulata, TheLoaderIsRefusedWithTheEngineRunning)
{
    Banco b;
    Scrivo(b.ambiente.cartella, "CARICATORE\\L14.S19", FileEsadecimale("KER-V930014", DatiCaricatore("KER-V930014")));
    screens::TaraturaA &t = b.Apro();
    t.ClickAggCaricatore();
    ecu::stato().DatiTempoReale[0].Stato[0] = 2;
    const int beep = platform::beepCount();
    t.ClickProgrammaC();
    t.EseguoOperazione();
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(t.Segnalazione1.Caption(),
              shell::LeggoTesto(QStringLiteral("TaraturaA"), QStringLiteral("MOTORECARICATORE")).toUpper());
    EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty());
    EXPECT_EQ(t.Operazione, screens::OperazioneTaratura::Nessuna);
}

// Without the security-access key neither the ECU's nor the loader's programming starts:
// the screen says the key is missing and where it is set, nothing is prepared or sent.
TEST(ProgrammazioneSimulata, NoAccessKey_NeitherProgrammingStarts_TheScreenTellsWhereTheKeyIsSet)
{
    Banco b;
    b.ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[IMPOSTAZIONI]\r\nIDENTITATESTER=0000000000\r\n");
    Scrivo(b.ambiente.cartella, "CARICATORE\\L14.S19", FileEsadecimale("KER-V930014", DatiCaricatore("KER-V930014")));
    // The engine off: nothing else holds either programming back.
    b.ecu.live().statoCentralina = {0, 0, 0, 0, 0, 0};
    screens::TaraturaA &t = b.Apro();
    b.Scelgo(true, false);
    shell::stato().DatiLetti = shell::stato().MappeLette = true;
    ASSERT_TRUE(b.AvanzoFinche([] { return ecu::stato().DatiTempoReale[0].Stato[0] == 0; }, 3000));
    const qsizetype prima = b.ecu.richieste.size();
    for (const bool caricatore : {false, true}) {
        SCOPED_TRACE(caricatore ? "loader" : "ECU");
        if (caricatore) {
            t.ClickAggCaricatore();
            t.ClickProgrammaC();
        } else {
            t.ClickProgramma();
        }
        const int beep = platform::beepCount();
        t.EseguoOperazione();
        EXPECT_EQ(platform::beepCount(), beep + 1);
        EXPECT_EQ(t.Segnalazione1.Caption(), kline::TestoChiaveMancante());
        EXPECT_TRUE(t.Segnalazione1.Caption().contains(QStringLiteral("CHIAVEACCESSO")));
        EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty());
        EXPECT_EQ(t.Operazione, screens::OperazioneTaratura::Nessuna);
        b.AvanzoFinche([] { return false; }, 3000);
    }
    EXPECT_FALSE(QFileInfo::exists(shell::PercorsoProgramma("SOFTWARE\\FILEULP.ULP"))) << "nothing prepared";
    EXPECT_TRUE(shell::stato().DatiLetti) << "the working image kept";
    for (qsizetype i = prima; i < b.ecu.richieste.size(); ++i)
        EXPECT_TRUE(b.ecu.richieste[i].startsWith("\x21\xA7") || b.ecu.richieste[i].startsWith("\x3E"))
            << b.ecu.richieste[i].toHex().toStdString();
}

// Faults of a run.
TEST(ProgrammazioneSimulata, ANegativeAnswerMidDownloadResetsTheEcuUnder9999)
{
    Banco b;
    screens::TaraturaA &t = b.Apro();
    b.Scelgo(true, false);
    b.ecu.aggiungoRegola({0x36, -1, ecusim::TipoGuasto::Negativa, 0x72, 1, 1, 0});
    t.ClickProgramma();
    t.EseguoOperazione();
    bool rinuncia = false;
    ASSERT_TRUE(b.AvanzoFinche([&] {
        rinuncia = rinuncia || kline::stato().CodiceRichiesta == 9999;
        return rinuncia && kline::stato().Collegato && kline::stato().PossoInviare && kline::stato().CodiceRichiesta != 9999;
    }, 120000));
    EXPECT_GE(b.Conto("1101"), 1);
    EXPECT_EQ(t.Segnalazione1.Caption(), b.TestoSeg("SEGNALAZIONE_22"));
    EXPECT_TRUE(t.isEnabled());
    EXPECT_FALSE(t.BarraPercentuale.isVisible());
    EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
}

// The ECU silent after the reset that ends a programming: the reconnection's failures are
// counted under 126 and the code given up at the link's limit.
TEST(ProgrammazioneSimulata, SilenceAfterTheResetIsGivenUpAtTheLinksLimit)
{
    Banco b;
    screens::TaraturaA &t = b.Apro();
    b.Scelgo(true, false);
    t.ClickProgramma();
    t.EseguoOperazione();
    ASSERT_TRUE(b.AvanzoFinche([&] { return kline::stato().CodiceRichiesta == 126; }, 120000));
    b.ecu.muta = true;
    ASSERT_TRUE(b.AvanzoFinche([&] { return kline::stato().CodiceRichiesta == -1; }, 300000))
        << "failures " << kline::stato().TentativiFalliti;
    EXPECT_GE(kline::stato().TentativiFalliti, kline::LimiteTentativiFalliti());
    EXPECT_TRUE(t.isEnabled());
    // The ECU back later: the screen is given back as after any reconnection.
    b.ecu.muta = false;
    // A plain connection: nothing resumes.
    ASSERT_TRUE(b.AvanzoFinche([&] { return kline::stato().Collegato && kline::stato().PossoInviare; }, 120000));
    EXPECT_EQ(kline::stato().CodiceRichiesta, 1);
    EXPECT_TRUE(t.BoxProg(0).Enabled());
}

// A reconnection at the security access with another ECU: the run ends with nothing written.
TEST(ProgrammazioneSimulata, AnotherEcuAfterTheReconnectionAt100GetsNothing)
{
    Banco b;
    screens::TaraturaA &t = b.Apro();
    b.Scelgo(true, false);
    b.ecu.aggiungoRegola({0x27, 0x01, ecusim::TipoGuasto::Silenzio, 0, 0, 1, 0});
    const int persi = b.ambiente.registro.persi;
    t.ClickProgramma();
    t.EseguoOperazione();
    ASSERT_TRUE(b.AvanzoFinche([&] { return b.ambiente.registro.persi > persi; }, 60000));
    EXPECT_EQ(kline::stato().CodiceRichiesta, 100) << "kept for the resumption";
    const QString matricola = QString::fromLatin1(b.ecu.profilo().matricola);
    b.ecu.profilo().matricola = "SN000000099";
    const qsizetype prima = b.ecu.richieste.size();
    ASSERT_TRUE(b.AvanzoFinche([&] { return b.Finita(); }, 60000));
    EXPECT_EQ(b.Conto("2701"), 1) << "not asked again";
    for (qsizetype i = prima; i < b.ecu.richieste.size(); ++i)
        EXPECT_FALSE(b.ecu.richieste[i].startsWith('\x3B') || b.ecu.richieste[i].startsWith('\x31'));
    // Told as every run tells another ECU: the field, the serial that answered, the one kept.
    EXPECT_EQ(t.Segnalazione1.Caption(),
              shell::CompongoTesto(QStringLiteral("IDENTIFICAZIONE"), QStringLiteral("ALTRACENTRALINA"),
                                   {shell::LeggoTesto(QStringLiteral("VISINF"), QStringLiteral("LABINFC.8")),
                                    QStringLiteral("SN000000099"), matricola}));
    EXPECT_TRUE(t.NomeOVQ.Text().isEmpty()) << "the choice cleared";
    EXPECT_TRUE(t.isEnabled());
}

// The working image as the tuning screens left it: both files there, read and changed.
void ImmagineDiLavoro()
{
    for (const char *nome : {shell::NomeFileOrbMappa, shell::NomeFileMappa}) {
        QFile f(shell::PercorsoProgramma(QLatin1String(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("000000\r\n");
    }
    shell::StatoShell &s = shell::stato();
    s.DatiLetti = s.MappeLette = s.ParametriModificati = true;
}

bool ImmagineDiLavoroPresente()
{
    return QFile::exists(shell::PercorsoProgramma(QLatin1String(shell::NomeFileOrbMappa)))
           || QFile::exists(shell::PercorsoProgramma(QLatin1String(shell::NomeFileMappa)));
}

// Whatever a run programs, from its first write to the map memory or its first erase the
// working image is gone with its read flags, so that the next tuning option reads the ECU
// again and no exit write sends the old image into it; a run refused before that keeps it.
TEST(ProgrammazioneSimulata, EveryRunDropsTheWorkingImageOnceItChangesTheEcu)
{
    struct Corsa
    {
        const char *nome;
        const char *edizione;
        std::function<void(Banco &, screens::TaraturaA &)> avvio;
        bool cambiaEcu;
    };
    const auto programmo = [](bool mappe, bool software) {
        return [=](Banco &b, screens::TaraturaA &t) {
            b.Scelgo(mappe, software);
            if (!mappe) {
                platform::setQuietly(t.P_Mappatura, [&] { t.P_Mappatura.setValue(0); });
                t.NomeMappature.setText(QString());
            }
            t.ClickProgramma();
        };
    };
    const Corsa corse[] = {
        {"ParametersAndMaps", "93", programmo(true, false), true},
        {"ParametersMapsAndSoftware", "93", programmo(true, true), true},
        {"KpwParametersAlone", "93 KPW", programmo(false, false), true},
        {"KpwMapsAlone", "93 KPW",
         [](Banco &b, screens::TaraturaA &t) {
             b.Scelgo(false, false);
             platform::setQuietly(t.P_Software, [&] { t.P_Software.setValue(0); });
             t.NomeMappature.setText(QStringLiteral("SET.A93"));
             platform::setQuietly(t.P_Mappatura, [&] { t.P_Mappatura.setValue(1); });
             t.ClickProgramma();
         },
         true},
        {"Loader", "93",
         [](Banco &b, screens::TaraturaA &t) {
             Scrivo(b.ambiente.cartella, "CARICATORE\\L14.S19", FileEsadecimale("KER-V930014", DatiCaricatore("KER-V930014")));
             t.ClickAggCaricatore();
             ecu::stato().DatiTempoReale[0].Stato[0] = 0;
             t.ClickProgrammaC();
         },
         true},
        {"RefusedSecurityAccess", "93",
         [](Banco &b, screens::TaraturaA &t) {
             b.ecu.aggiungoRegola({0x27, 0x02, ecusim::TipoGuasto::Negativa, 0x35, 0, 1, 0});
             b.Scelgo(true, false);
             t.ClickProgramma();
         },
         false},
    };
    for (const Corsa &c : corse) {
        SCOPED_TRACE(c.nome);
        Banco b(c.edizione);
        screens::TaraturaA &t = b.Apro();
        ImmagineDiLavoro();
        c.avvio(b, t);
        t.EseguoOperazione();
        ASSERT_FALSE(kline::stato().MessaggioDifferito.Messaggio.isEmpty()) << t.Segnalazione1.Caption().toStdString();
        // When the ECU takes the run's first write or erase the image is gone already.
        std::optional<bool> alPrimoCambio;
        bool avviata = false;
        const qsizetype prima = b.ecu.richieste.size();
        ASSERT_TRUE(b.AvanzoFinche([&] {
            for (qsizetype i = prima; !alPrimoCambio && i < b.ecu.richieste.size(); ++i)
                if (b.ecu.richieste[i].startsWith("\x3B\xB7") || b.ecu.richieste[i].startsWith("\x31\x02"))
                    alPrimoCambio = ImmagineDiLavoroPresente();
            const kline::StatoLink &l = kline::stato();
            avviata = avviata || l.CodiceRichiesta > 1;
            // Over: nothing in flight, nothing pending (after a refusal the link is rebuilt
            // with nothing to resume).
            return avviata && l.Collegato && l.PossoInviare && l.MessaggioDifferito.Messaggio.isEmpty()
                   && (l.CodiceRichiesta == -1 || l.CodiceRichiesta == 1) && t.isEnabled();
        }, 200000)) << "code " << kline::stato().CodiceRichiesta;
        const shell::StatoShell &s = shell::stato();
        // The installation option: the reading screen first, so that what the tuning screen
        // shows and writes back at its exit is the new ECU's.
        for (const char *nome : {"T_Impianto", "LeggoOrb"})
            shell::RegistroVideata(QLatin1String(nome), [](QWidget *parent) { return std::make_unique<platform::Form>(parent); });
        const screens::Azione installazione = screens::DecidoOpzione(1, 0, screens::ContestoAttuale());
        if (c.cambiaEcu) {
            ASSERT_TRUE(alPrimoCambio.has_value());
            EXPECT_FALSE(*alPrimoCambio);
            EXPECT_FALSE(ImmagineDiLavoroPresente());
            EXPECT_FALSE(s.DatiLetti || s.MappeLette || s.ParametriModificati);
            EXPECT_EQ(installazione.tipo, screens::Azione::Tipo::Lettura);
        } else {
            EXPECT_FALSE(alPrimoCambio.has_value()) << "nothing written";
            EXPECT_TRUE(ImmagineDiLavoroPresente());
            EXPECT_TRUE(s.DatiLetti && s.MappeLette && s.ParametriModificati);
            EXPECT_NE(installazione.tipo, screens::Azione::Tipo::Lettura);
        }
    }
}

// During a run the choice is locked and shows the run's files: another file picked, a box
// unticked, another folder or software chosen change nothing, Programma and the loader
// button do nothing; Esci and the window's close are refused with a beep and the reason on
// the status line. Afterwards the screen is given back as it was.
TEST(ProgrammazioneSimulata, TheChoiceIsLockedDuringARunAndLeavingSaysWhyNot)
{
    Banco b;
    screens::TaraturaA &t = b.Apro();
    Scrivo(b.ambiente.cartella, QString::fromLatin1(Utente) + QStringLiteral("\\ALTRO.F93"), ImmagineParametri("V93AA024001"));
    t.ListaOVQ.Refresh();
    b.Scelgo(true, true);
    QStringList statoLinea;
    const QMetaObject::Connection linea = QObject::connect(&kline::avvisi(), &kline::Avvisi::segnalazione1,
                                                           [&](const QString &testo) {
                                                               if (!testo.isEmpty())
                                                                   statoLinea << testo;
                                                           });
    t.ClickProgramma();
    t.EseguoOperazione();
    ASSERT_TRUE(b.AvanzoFinche([] { return kline::stato().CodiceRichiesta >= 104 && kline::stato().CodiceRichiesta <= 122; }, 60000));
    const QStringList nomi{t.NomeOVQ.Text(), t.NomeMappature.Text(), t.NomeOVQSw.Text()};
    for (QWidget *w : std::initializer_list<QWidget *>{&t.LMappe, &t.ListaOVQ, &t.ListaMappature, &t.P_Software, &t.P_Mappatura,
                                                       &t.ProgCentralina, &t.Avanzate, &t.Programma, &t.AggCaricatore})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();

    // What the installer might try mid-run, by code as by the events.
    ASSERT_TRUE(t.ListaOVQ.setFileName(QStringLiteral("ALTRO.F93")));
    t.ListaOVQ.DblClick();
    t.SceltaParametri();
    QTest::mouseClick(&t.P_Software, Qt::LeftButton);
    QTest::mouseClick(&t.ProgCentralina, Qt::LeftButton);
    t.ClickP_Software();
    t.ClickNodo(t.LMappe.rootKeys().value(0));
    t.ClickAvanzate();
    const int beep = platform::beepCount();
    t.ChiedoUscita();
    t.close();
    t.ClickProgramma();
    t.ClickAggCaricatore();
    EXPECT_EQ((QStringList{t.NomeOVQ.Text(), t.NomeMappature.Text(), t.NomeOVQSw.Text()}), nomi);
    EXPECT_EQ(t.P_Software.Value(), 1);
    EXPECT_EQ(t.ProgCentralina.Value(), 1);
    EXPECT_EQ(t.Operazione, screens::OperazioneTaratura::Nessuna);
    EXPECT_FALSE(t.ElencoSw.isVisible());
    EXPECT_EQ(platform::beepCount(), beep + 2);
    const QString perche = shell::LeggoTesto(QStringLiteral("TaraturaA"), QStringLiteral("USCITARIFIUTATA"));
    EXPECT_FALSE(perche.isEmpty());
    EXPECT_EQ(statoLinea, (QStringList{perche, perche}));
    QObject::disconnect(linea);

    // The run goes on with what was chosen, and the screen comes back as it was.
    ASSERT_TRUE(b.AvanzoFinche([&] { return b.Finita() && t.isEnabled() && !t.SceltaBloccata(); }, 200000));
    EXPECT_EQ(b.Conto("31020e00000fbff0"), 1) << "the software went with the parameters";
    EXPECT_EQ((QStringList{t.NomeOVQ.Text(), t.NomeMappature.Text(), t.NomeOVQSw.Text()}), nomi);
    for (QWidget *w : std::initializer_list<QWidget *>{&t.LMappe, &t.ListaOVQ, &t.ListaMappature, &t.P_Software, &t.P_Mappatura,
                                                       &t.ProgCentralina, &t.Avanzate, &t.Programma, &t.AggCaricatore})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    // A new choice lets the run's files go: their paths and what their checks read.
    const ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
    ASSERT_FALSE(p.DatiParametri.vuoto());
    ASSERT_FALSE(p.DatiSoftware.vuoto());
    t.ClickNodo(t.LMappe.rootKeys().value(0));
    EXPECT_TRUE(p.PercorsoParametri.isEmpty());
    EXPECT_TRUE(p.PercorsoSoftware.isEmpty());
    EXPECT_TRUE(p.DatiParametri.vuoto());
    EXPECT_TRUE(p.DatiSoftware.vuoto());
    t.ChiedoUscita();
    EXPECT_EQ(t.Operazione, screens::OperazioneTaratura::Esco);
}

// Loader update with no loader of the model: the box stays closed and its message is on the
// screen's own line; a refusal of a choice goes once another file is picked.
TEST(ProgrammazioneSimulata, TheScreenTellsWhatItRefusesWhereItCanBeRead)
{
    Banco b;
    screens::TaraturaA &t = b.Apro();
    const int beep = platform::beepCount();
    t.ClickAggCaricatore();
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_FALSE(t.BoxProg(1).isVisible());
    EXPECT_EQ(t.Segnalazione1.Caption(), shell::LeggoTesto(QStringLiteral("TaraturaA"), QStringLiteral("SEGNALAZIONECAR.3")));

    // A damaged map refused on the programming screen is told as this screen's refusal, the
    // file and the reason named.
    const QString mappa = QString::fromLatin1(Utente) + QStringLiteral("\\SET.A93");
    Scrivo(b.ambiente.cartella, mappa, {QStringLiteral("000001")});
    b.Scelgo(true, false);
    t.ClickProgramma();
    t.EseguoOperazione();
    MaiuscoloConFile(t.Segnalazione1.Caption(),
                     ecu::images::TestoScarto(shell::PercorsoProgramma(mappa), ecu::images::EsitoControllo{0, ecu::images::MotivoScarto::NumeroRecordMappa, 1}),
                     shell::PercorsoProgramma(mappa));
    EXPECT_NE(shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_27")),
              shell::LeggoTesto(QStringLiteral("ProgUPG"), QStringLiteral("SEGNALAZIONE1.22")));
    ASSERT_TRUE(t.ListaOVQ.setFileName(QStringLiteral("SET.F93")));
    t.ListaOVQ.DblClick();
    EXPECT_TRUE(t.Segnalazione1.Caption().isEmpty()) << "the old refusal does not stay beside a new choice";
}

// Erase, then program: the erased ECU is of no model; the programming options stay while the
// others are refused with the message; the programming screen refuses the calibration alone,
// which no software would run, and sends it with the software.
TEST(ProgrammazioneSimulata, AnErasedEcuIsOfferedToProgrammingAndProgrammedWithItsSoftware)
{
    Banco b;
    b.c = dynamic_cast<screens::CancECU *>(shell::AproVideata(QStringLiteral("CancECU")));
    ASSERT_NE(b.c.data(), nullptr);
    screens::CancECU &c = *b.c;
    c.Cancella.Click();
    bool avviata = false;
    ASSERT_TRUE(b.AvanzoFinche([&] {
        avviata = avviata || kline::stato().CodiceRichiesta >= 1500;
        return avviata && b.Finita() && c.isEnabled();
    }, 120000));
    EXPECT_EQ(c.Segnalazione.Caption(), shell::LeggoTesto(QStringLiteral("CancECU"), QStringLiteral("SEGNALAZIONE.0")));
    EXPECT_TRUE(b.ecu.flash().Vuota(0xE0000, 0xFBFF0));
    delete b.c.data();

    const kline::StatoLink &l = kline::stato();
    EXPECT_EQ(l.IdentificazioneECU.SoftwareCentralina, QString(11, QChar(0xFF)));
    EXPECT_TRUE(l.EcuCancellata);
    EXPECT_FALSE(l.EcuAltroModello);
    const screens::Contesto contesto = screens::ContestoAttuale();
    const screens::Azione programmazione = screens::DecidoOpzione(0, 0, contesto);
    EXPECT_EQ(programmazione.tipo, screens::Azione::Tipo::Videata);
    EXPECT_EQ(programmazione.videata, QStringLiteral("TaraturaA"));
    const screens::Azione taratura = screens::DecidoOpzione(1, 0, contesto);
    EXPECT_EQ(taratura.tipo, screens::Azione::Tipo::Avviso);
    EXPECT_EQ(taratura.avviso, shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("ECU_CANCELLATA")));

    screens::TaraturaA &t = b.Apro();
    EXPECT_TRUE(t.BoxProg(0).isEnabled());
    b.Scelgo(true, false);
    t.ClickProgramma();
    t.EseguoOperazione();
    EXPECT_EQ(t.Segnalazione1.Caption(), MessaggioAvvio(QStringLiteral("SOFTWARE_NECESSARIO")).toUpper());
    EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty()) << "nothing sent";

    b.Scelgo(true, true);
    const int stabiliti = b.ambiente.registro.stabiliti;
    t.ClickProgramma();
    t.EseguoOperazione();
    ASSERT_EQ(kline::stato().MessaggioDifferito.Codice, CodiceAvvioProgrammazione) << t.Segnalazione1.Caption().toStdString();
    ASSERT_TRUE(b.AvanzoFinche([&] { return b.Finita() && b.ambiente.registro.stabiliti > stabiliti && t.isEnabled(); }, 200000))
        << "code " << kline::stato().CodiceRichiesta;
    EXPECT_EQ(b.ecu.flash().Leggo(0xE0004, 11), QByteArray("V93AA025001"));
    EXPECT_EQ(l.IdentificazioneECU.SoftwareCentralina, QStringLiteral("V93AA025001"));
    EXPECT_FALSE(l.EcuCancellata);
    EXPECT_FALSE(l.EcuAltroModello);
    EXPECT_TRUE(t.Segnalazione1.Caption().startsWith(b.TestoSeg("SEGNALAZIONE_70")));
}

// An ECU of another model found at a link-up: the main window tells it, naming the software
// and what can be done; the options that would touch its calibration tell it again when
// pressed; a second link-up with the same ECU does not repeat the notice.
TEST(ProgrammazioneSimulata, AnEcuOfAnotherModelIsToldWithItsSoftware)
{
    Banco b;
    b.finestra = std::make_unique<screens::MDISeqF>();
    const auto ricollego = [&b] {
        const int persi = b.ambiente.registro.persi;
        b.ecu.muta = true;
        ASSERT_TRUE(b.AvanzoFinche([&] { return b.ambiente.registro.persi > persi; }, 60000));
        b.ecu.muta = false;
        ASSERT_TRUE(b.AvanzoFinche([] { return kline::stato().Collegato && kline::stato().PossoInviare; }, 60000));
        b.AvanzoFinche([] { return false; }, 600);
    };
    ecusim::ProfiloEcu altro = b.ecu.profilo();
    altro.software = "XYZAA024A01";
    b.ecu.impostoProfilo(altro);
    ricollego();
    const QString atteso = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("ECU_ALTRO_MODELLO"))
                               .arg(QStringLiteral("XYZAA024A01"));
    EXPECT_TRUE(atteso.contains(QStringLiteral("XYZAA024A01")));
    EXPECT_TRUE(b.messaggi.contains(atteso)) << b.messaggi.join(u'|').toStdString();
    EXPECT_TRUE(kline::stato().EcuAltroModello);
    const screens::Azione taratura = screens::DecidoOpzione(1, 0, screens::ContestoAttuale());
    EXPECT_EQ(taratura.tipo, screens::Azione::Tipo::Avviso);
    EXPECT_EQ(taratura.avviso, atteso);
    EXPECT_EQ(screens::DecidoOpzione(0, 0, screens::ContestoAttuale()).videata, QStringLiteral("TaraturaA"));

    const qsizetype volte = b.messaggi.count(atteso);
    ricollego();
    EXPECT_EQ(b.messaggi.count(atteso), volte) << "told once for that ECU";
}

} // namespace

// What the screen does with the press: a refusal beeps, shows the check's message and moves
// the focus, keeping the choice; the engine condition of the 93 model; no identity forgets the
// press, while leaving still works.
TEST(ProgrammazioneSimulata, ThePressOnTheScreenRefusedForgottenOrLeaving)
{
    Banco b;
    screens::TaraturaA &t = b.Apro();
    t.show();
    t.activateWindow();
    b.Scelgo(true, false);
    t.NomeMappature.setText(QStringLiteral("OTHER.A93"));
    const int beep = platform::beepCount();
    t.ClickProgramma();
    t.EseguoOperazione();
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(t.Segnalazione1.Caption(), MessaggioAvvio(QStringLiteral("SEGNALAZIONE_63")).toUpper());
    EXPECT_TRUE(t.Segnalazione1.Caption().contains(QStringLiteral("F93")));
    EXPECT_EQ(t.focusWidget(), &t.ListaMappature);
    EXPECT_EQ(t.NomeOVQ.Text(), QStringLiteral("SET.F93")) << "the choice kept";
    EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty());
    EXPECT_TRUE(t.CosaFaccio.isRunning());

    // The engine running with bit 0 of word 1: refused by the software box's state.
    for (const int software : {1, 0}) {
        platform::setQuietly(t.ProgCentralina, [&] { t.ProgCentralina.setValue(software); });
        ecu::stato().DatiTempoReale[0].Stato[0] = 3;
        ecu::stato().DatiTempoReale[0].Stato[1] = 1;
        t.ClickProgramma();
        t.EseguoOperazione();
        EXPECT_EQ(t.Segnalazione1.Caption(),
                  shell::LeggoTesto(QStringLiteral("TaraturaA"), software ? QStringLiteral("SEGNALAZIONE1.0")
                                                                          : QStringLiteral("SEGNALAZIONE1.1"))
                      .toUpper());
    }
    ecu::stato().DatiTempoReale[0].Stato[0] = 0;

    // No product type: the press forgotten; Esci still leaves.
    kline::stato().TipoProdottoECU = 0;
    t.ClickProgramma();
    t.EseguoOperazione();
    EXPECT_EQ(t.Operazione, screens::OperazioneTaratura::Nessuna);
    EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty());
    t.ChiedoUscita();
    t.EseguoOperazione();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.t.isNull());
}


namespace {

// A row of the simulator guide's table of what the screens make of the engine: the screen and
// button, the engine commands it takes after "lock off" and after "lock on", what it says
// otherwise.
struct RigaMotore
{
    QString videata;
    QStringList conLockOff, conLockOn;
    QString altrimenti;
};

QString TestoSimulatore()
{
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/simulator.md"));
    EXPECT_TRUE(guida.open(QIODevice::ReadOnly | QIODevice::Text));
    return QString::fromUtf8(guida.readAll());
}

QList<RigaMotore> TabellaMotore()
{
    const QString testo = TestoSimulatore();
    const qsizetype inizio = testo.indexOf(QStringLiteral("#### What the screens make of the engine"));
    EXPECT_GE(inizio, 0);
    QList<RigaMotore> righe;
    const QRegularExpression comando(QStringLiteral("`(engine \\w+)`"));
    const auto comandi = [&](const QString &cella) {
        QStringList c;
        for (const QRegularExpressionMatch &m : comando.globalMatch(cella))
            c << m.captured(1);
        return c;
    };
    bool tabella = false;
    for (const QString &riga : testo.mid(inizio).split(u'\n').mid(1)) {
        if (!riga.startsWith(u'|')) {
            if (tabella)
                break;
            continue;
        }
        tabella = true;
        const QStringList celle = riga.mid(1, riga.size() - 2).split(QStringLiteral(" | "));
        if (celle.size() != 4 || celle[0].startsWith(u'-') || celle[0].trimmed() == QStringLiteral("Screen: button"))
            continue;
        righe.push_back({celle[0].trimmed(), comandi(celle[1]), comandi(celle[2]), celle[3].trimmed()});
    }
    return righe;
}

} // namespace

// The table of docs/simulator.md, played: each screen asked with the status words that
// ecusim's engine and lock commands set (word 0 off 0, idle 1, running 2; bit 0 of word 1
// the lock) takes the engine where its row says, and otherwise says what the row quotes.
TEST(ProgrammazioneSimulata, TheSimulatorGuidesEngineTable_IsWhatEachScreenTakes)
{
    const QList<RigaMotore> righe = TabellaMotore();
    ASSERT_EQ(righe.size(), 8);
    Banco b;
    screens::TaraturaA &t = b.Apro();
    t.show();
    b.Scelgo(true, false);
    // A map of another software: once the engine is taken, Program stops at the files.
    t.NomeMappature.setText(QStringLiteral("OTHER.A93"));
    Scrivo(b.ambiente.cartella, "CARICATORE\\L14.S19", FileEsadecimale("KER-V930014", DatiCaricatore("KER-V930014")));
    const auto testo = [](const char *sezione, const char *chiave) {
        return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
    };
    const QString motoreTaratura = testo("TaraturaA", "SEGNALAZIONE1.1").toUpper();
    // The loader's refusal names the loader, not the ECU nor its software.
    const QString motoreCaricatore = testo("TaraturaA", "MOTORECARICATORE").toUpper();
    const auto attuatore = [&](int codice) {
        const QByteArray motore = "MOTORE." + QByteArray::number(screens::StatoPerAvvio(codice));
        return testo("TestAttuatori", "SEGNALAZIONE.0").arg(testo("INDICAZIONI", "INDICAZIONI.0"), testo("INDICAZIONI", motore.constData()));
    };
    using Prova = std::function<bool(const ecu::ParoleStato &)>;
    struct Schermo
    {
        const char *inizio;
        Prova prende;
        QString altrimenti;
    };
    const auto premoProgramma = [&](bool caricatore) {
        return [&, caricatore](const ecu::ParoleStato &p) {
            ecu::stato().DatiTempoReale[0].Stato = p;
            t.Segnalazione1.setCaption(QString());
            if (caricatore) {
                // Without the security key a loader taken goes no further than the key's text.
                b.ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\n");
                t.ClickAggCaricatore();
                t.ClickProgrammaC();
            } else {
                t.ClickProgramma();
            }
            t.EseguoOperazione();
            const bool preso = t.Segnalazione1.Caption() != (caricatore ? motoreCaricatore : motoreTaratura);
            EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty()) << "nothing sent";
            if (caricatore) {
                EXPECT_EQ(t.Segnalazione1.Caption(), preso ? kline::TestoChiaveMancante() : motoreCaricatore);
                t.ClickAnnullaCar();
                b.ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\nCHIAVEACCESSO=12345678\r\n");
            }
            return preso;
        };
    };
    const Schermo schermi[] = {
        {"Save screen:", [](const ecu::ParoleStato &p) { return ecu::SalvataggioConsentito(p, true); },
         testo("SALVAORB", "SEGNALAZIONE.5")},
        {"Save the ECU calibration:", [](const ecu::ParoleStato &p) { return ecu::LetturaImmagineConsentita(p, true); },
         testo("UpLoad", "SEGNALAZIONE1.2")},
        {"Guided installation, start calibration:",
         [](const ecu::ParoleStato &p) { return p[0] <= programming::StatoMotoreMassimo; }, testo("InizioTunnel", "SEGNALAZIONE.3")},
        {"Programming screen: Program loader", premoProgramma(true), motoreCaricatore},
        {"Programming screen: Program", premoProgramma(false), motoreTaratura},
        {"Software update:", [](const ecu::ParoleStato &p) { return !programming::CondizioniNonSoddisfatte(p); },
         testo("ProgUPG", "SEGNALAZIONE1.17")},
        {"Actuator test: Start, an LED", [](const ecu::ParoleStato &p) { return p[0] == screens::StatoPerAvvio(2); }, attuatore(2)},
        {"Actuator test: Start, an output B1", [](const ecu::ParoleStato &p) { return p[0] == screens::StatoPerAvvio(16); }, attuatore(16)},
    };
    const std::pair<const char *, std::int16_t> motori[] = {{"engine off", 0}, {"engine idle", 1}, {"engine run", 2}};
    for (const RigaMotore &riga : righe) {
        SCOPED_TRACE(riga.videata.toStdString());
        const Schermo *schermo = nullptr;
        for (const Schermo &s : schermi)
            if (!schermo && riga.videata.startsWith(QLatin1String(s.inizio)))
                schermo = &s;
        ASSERT_NE(schermo, nullptr) << "a row of no screen the test knows";
        EXPECT_EQ(riga.altrimenti, u'"' + schermo->altrimenti + u'"');
        for (const bool lock : {false, true}) {
            QStringList presi;
            for (const auto &[comando, parola0] : motori) {
                ecu::ParoleStato p{};
                p[0] = parola0;
                p[1] = lock ? 1 : 0;
                if (schermo->prende(p))
                    presi << QString::fromLatin1(comando);
            }
            EXPECT_EQ(presi, lock ? riga.conLockOn : riga.conLockOff) << (lock ? "lock on" : "lock off");
        }
    }

    // With Send the software ticked Program names the software in its refusal; the loader
    // still names the loader.
    const QString motoreSoftware = testo("TaraturaA", "SEGNALAZIONE1.0").toUpper();
    platform::setQuietly(t.ProgCentralina, [&] { t.ProgCentralina.setValue(1); });
    ecu::stato().DatiTempoReale[0].Stato = {2, 0};
    t.ClickAggCaricatore();
    t.ClickProgrammaC();
    t.EseguoOperazione();
    EXPECT_EQ(t.Segnalazione1.Caption(), motoreCaricatore);
    t.ClickAnnullaCar();
    platform::setQuietly(t.ProgCentralina, [&] { t.ProgCentralina.setValue(0); });
    ecu::stato().DatiTempoReale[0].Stato = {};

    // The user guide says in its words what the table's rows take, and that the programming
    // screen's top line is no part of it.
    const QString guida = provaguida::TestoGuida();
    const auto riga = [&](const char *videata) {
        for (const RigaMotore &r : righe)
            if (r.videata == QLatin1String(videata))
                return r;
        ADD_FAILURE() << videata;
        return RigaMotore{};
    };
    const auto parole = [](const QStringList &comandi) {
        static const std::pair<const char *, const char *> nomi[] = {
            {"engine off", "off"}, {"engine idle", "idling"}, {"engine run", "running"}};
        QStringList p;
        for (const auto &[comando, nome] : nomi)
            if (comandi.contains(QLatin1String(comando)))
                p << QString::fromLatin1(nome);
        const QString ultima = p.isEmpty() ? QString() : p.takeLast();
        return p.isEmpty() ? ultima : p.join(QStringLiteral(", ")) + QStringLiteral(" or ") + ultima;
    };
    const RigaMotore programma = riga("Programming screen: Program");
    const RigaMotore caricatore = riga("Programming screen: Program loader");
    const RigaMotore lettura = riga("Save the ECU calibration: Save");
    EXPECT_EQ(caricatore.conLockOn, caricatore.conLockOff) << "the guide gives the loader no lock";
    const QString bloccata = QStringLiteral(", and only %1 while the ECU reports its settings locked");
    const QString frasi[] = {
        QStringLiteral("On model 93 Program takes the engine ") + parole(programma.conLockOff) + bloccata.arg(parole(programma.conLockOn))
            + QStringLiteral(" (bit 0 of its status word 1); Program loader takes it ") + parole(caricatore.conLockOff)
            + QStringLiteral(". Otherwise the screen says ") + programma.altrimenti + QStringLiteral(" (while Send the software is ticked, \"")
            + motoreSoftware + QStringLiteral("\"; for Program loader, ") + caricatore.altrimenti + QStringLiteral(")."),
        QStringLiteral("Program loader programs it (the engine ") + parole(caricatore.conLockOff) + QStringLiteral(", as above)"),
        QStringLiteral("On model 93 its Save takes the engine ") + parole(lettura.conLockOff) + bloccata.arg(parole(lettura.conLockOn))
            + QStringLiteral("; otherwise it says ") + lettura.altrimenti,
        QStringLiteral("the programming screen, whose line reads \"") + t.Indicazioni(0).Caption() + QStringLiteral(": ")
            + t.StatiMacchina(0).Caption() + QStringLiteral("\" too, refuses a running engine while the ECU reports its settings locked"),
    };
    for (const QString &frase : frasi)
        EXPECT_TRUE(guida.contains(frase)) << frase.toStdString();
    // The other models check no engine: the guide says so where it gives model 93's rule.
    for (const ecu::ParoleStato &p : {ecu::ParoleStato{0, 0}, ecu::ParoleStato{1, 1}, ecu::ParoleStato{2, 1}}) {
        EXPECT_TRUE(ecu::SalvataggioConsentito(p, false));
        EXPECT_TRUE(ecu::LetturaImmagineConsentita(p, false));
    }
    for (const char *frase : {"the other models save whatever the engine does.",
                              "The other models are read whatever the engine does.",
                              "The other models program whatever the engine does.",
                              "and, on model 93, the programming screen, whose line reads"})
        EXPECT_TRUE(guida.contains(QLatin1String(frase))) << frase;
    EXPECT_FALSE(programma.conLockOn.contains(QStringLiteral("engine run")));
    EXPECT_TRUE(TestoSimulatore().simplified().contains(QStringLiteral("the programming screen's reads \"") + t.Indicazioni(0).Caption()
                                           + QStringLiteral(": ") + t.StatiMacchina(0).Caption() + u'"'));
}

// "Programming complete." is said once the screen can be used: the ECU's programming after
// its reset and the reconnection, the loader box's at the end of its run. At the first moment
// the text shows, the run is over, the screen and its choice take input, and so does the main
// window.
TEST(ProgrammazioneSimulata, TheCompleteTextShowsOnlyOnceTheScreenIsUsable)
{
    for (const bool caricatore : {false, true}) {
        SCOPED_TRACE(caricatore ? "the loader box" : "the ECU's programming");
        Banco b("93", caricatore ? "caricatore12" : "principale");
        ASSERT_NE(b.AproNellaFinestra(), nullptr);
        screens::TaraturaA &t = *b.t;
        if (caricatore) {
            Scrivo(b.ambiente.cartella, "CARICATORE\\OLD.S19", FileEsadecimale("KER-V930014", DatiCaricatore("KER-V930014")));
            t.ClickAggCaricatore();
            ASSERT_TRUE(t.ProgrammaC.isEnabled()) << t.SegnalazioneCar.Caption().toStdString();
            t.ClickProgrammaC();
        } else {
            b.Scelgo(true, true);
            t.ClickProgramma();
        }
        t.EseguoOperazione();
        const QString completo = b.TestoSeg("SEGNALAZIONE_70");
        const platform::Label &testo = caricatore ? t.SegnalazioneCar : t.Segnalazione1;
        ASSERT_TRUE(b.AvanzoFinche([&] { return testo.Caption().startsWith(completo); }, 300000))
            << "code " << kline::stato().CodiceRichiesta << ": " << testo.Caption().toStdString();
        EXPECT_FALSE(t.CorsaInCorso()) << "code " << kline::stato().CodiceRichiesta;
        EXPECT_TRUE(t.isEnabled());
        EXPECT_FALSE(t.SceltaBloccata());
        EXPECT_TRUE(b.finestra->isEnabled());
        if (caricatore) {
            EXPECT_TRUE(t.AnnullaCar.isEnabled());
        } else {
            EXPECT_TRUE(t.Esci.isEnabled());
            EXPECT_TRUE(t.Programma.isEnabled());
            EXPECT_TRUE(t.LMappe.isEnabled());
        }
        EXPECT_FALSE(t.BarraPercentuale.isVisible());
    }
}

namespace {

// In the main window, the programming screen's run of the parameters, the maps and the
// software, its transfer falling silent after 20 blocks (volte times): the erase sent, the
// run given up, the screen usable again.
void CorsaDopoCancellazionePersa(Banco &b, int volte)
{
    ASSERT_NE(b.AproNellaFinestra(), nullptr);
    screens::TaraturaA &t = *b.t;
    b.Scelgo(true, true);
    b.ecu.aggiungoRegola({0x36, -1, ecusim::TipoGuasto::Silenzio, 0, 20, volte, 0});
    t.ClickProgramma();
    t.EseguoOperazione();
    ASSERT_TRUE(b.AvanzoFinche([] { return ecu::statoProgrammazione().EcuNonIntegra; }, 60000))
        << Servizi(b.ecu.richieste, 0).toStdString() << " / " << t.Segnalazione1.Caption().toStdString();
    ASSERT_TRUE(b.AvanzoFinche([&] { return !t.CorsaInCorso() && kline::stato().Collegato && t.isEnabled(); }, 120000))
        << "code " << kline::stato().CodiceRichiesta;
    // Once the run's own error has had its time, the status line says it.
    b.finestra->DurataNeg.elapse();
    EXPECT_EQ(b.finestra->Segnalazione1.Caption(), b.TestoSeg("SEGNALAZIONE_86"));
}

} // namespace

// A programming that erased and then lost its transfer leaves the ECU without a whole
// calibration: whichever way the installer then goes (the programming screen's Esci, the
// update screen's, the erase screen's, Ctrl+F5 or the exit on the menu, the main window's
// close) the box
// says so, once; the main window's status line keeps saying it between other errors, until a
// run completes.
TEST(ProgrammazioneSimulata, EveryWayOutAfterAnEraseThatDidNotComplete_TellsTheEcuHoldsNoWholeCalibration)
{
    enum class Via { EsciProgrammazione, EsciAggiornamento, EsciCancellazione, CambioModo, Uscita, ChiusuraFinestra };
    struct Caso
    {
        const char *nome;
        Via via;
    };
    const Caso casi[] = {
        {"the programming screen's Esci", Via::EsciProgrammazione},
        {"the update screen's Esci", Via::EsciAggiornamento},
        {"the erase screen's Esci", Via::EsciCancellazione},
        {"Ctrl+F5", Via::CambioModo},
        {"the exit", Via::Uscita},
        {"the main window's close", Via::ChiusuraFinestra},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        screens::RegistroProgUPG();
        screens::RegistroCancECU();
        int fini = 0;
        screens::ImpostoFineProgramma([&] { ++fini; });
        // The transfer falls silent for good.
        ASSERT_NO_FATAL_FAILURE(CorsaDopoCancellazionePersa(b, -1));
        const QString nonIntegra = b.TestoSeg("SEGNALAZIONE_86");
        screens::TaraturaA &t = *b.t;
        // An error of the link takes the line for its time, then the notice is back.
        emit kline::avvisi().segnalazione1(QStringLiteral("link error"));
        EXPECT_EQ(b.finestra->Segnalazione1.Caption(), QStringLiteral("link error"));
        b.finestra->DurataNeg.elapse();
        EXPECT_EQ(b.finestra->Segnalazione1.Caption(), nonIntegra);

        if (c.via != Via::EsciProgrammazione) {
            t.ChiedoUscita();
            ASSERT_TRUE(b.AvanzoFinche([&] { return b.t.isNull() || !t.isVisible(); }, 3000));
        }
        std::unique_ptr<screens::SeqFasato> menu;
        if (c.via == Via::CambioModo || c.via == Via::Uscita)
            menu = std::make_unique<screens::SeqFasato>();
        b.messaggi.clear();
        switch (c.via) {
        case Via::EsciProgrammazione:
            t.ChiedoUscita();
            ASSERT_TRUE(b.AvanzoFinche([&] { return b.t.isNull() || !t.isVisible(); }, 3000));
            break;
        case Via::EsciAggiornamento: {
            auto *p = dynamic_cast<screens::ProgUPG *>(shell::AproVideata(QStringLiteral("ProgUPG")));
            ASSERT_NE(p, nullptr);
            b.messaggi.clear();
            p->ClickEsci();
            break;
        }
        case Via::EsciCancellazione: {
            auto *e = dynamic_cast<screens::CancECU *>(shell::AproVideata(QStringLiteral("CancECU")));
            ASSERT_NE(e, nullptr);
            b.messaggi.clear();
            e->Esci.Click();
            e->CosaFaccio.elapse();
            break;
        }
        case Via::CambioModo:
            menu->CambioModo();
            EXPECT_TRUE(shell::stato().ModoOffline);
            break;
        case Via::Uscita:
            menu->Uscita();
            EXPECT_EQ(fini, 1);
            break;
        case Via::ChiusuraFinestra:
            b.finestra->close();
            break;
        }
        // Told once, before anything else the way out says.
        EXPECT_EQ(b.messaggi.count(nonIntegra), 1) << b.messaggi.join(u'|').toStdString();
        EXPECT_EQ(b.messaggi.value(0), nonIntegra);
        EXPECT_TRUE(ecu::statoProgrammazione().EcuNonIntegra) << "until a run completes";
        if (c.via == Via::EsciProgrammazione || c.via == Via::EsciAggiornamento || c.via == Via::EsciCancellazione) {
            EXPECT_EQ(b.finestra->Segnalazione1.Caption(), nonIntegra);
        }
        menu.reset();
        screens::ImpostoFineProgramma(nullptr);
        shell::stato().ModoOffline = false;
    }
}

// The status line says the ECU holds no whole calibration from the erase of a programming whose
// transfer is lost until a run completes: the installer programs the set again through the
// screen, the ECU checks what that run wrote, and the line is free.
TEST(ProgrammazioneSimulata, TheStatusLineSaysTheEcuHoldsNoWholeCalibrationUntilAProgrammingCompletes)
{
    Banco b;
    const QString nonIntegra = b.TestoSeg("SEGNALAZIONE_86");
    ASSERT_NO_FATAL_FAILURE(CorsaDopoCancellazionePersa(b, 1));
    // Still so after a while: it is no error that goes after its time.
    b.AvanzoFinche([] { return false; }, 20000);
    b.finestra->DurataNeg.elapse();
    EXPECT_EQ(b.finestra->Segnalazione1.Caption(), nonIntegra);

    // The same set programmed again through the screen, its software with it: the ECU,
    // identified again after the lost run, is the one the catalogue marks as changeable.
    screens::TaraturaA &t = *b.t;
    EXPECT_TRUE(kline::stato().CentralinaModificabile);
    b.Scelgo(true, true);
    b.messaggi.clear();
    t.ClickProgramma();
    t.EseguoOperazione();
    ASSERT_EQ(kline::stato().MessaggioDifferito.Codice, 100) << t.Segnalazione1.Caption().toStdString();
    EXPECT_TRUE(ecu::statoProgrammazione().EcuNonIntegra) << "not before the run's check";
    ASSERT_TRUE(b.AvanzoFinche([&] { return kline::stato().CodiceRichiesta == 126; }, 120000))
        << t.Segnalazione1.Caption().toStdString();
    EXPECT_FALSE(ecu::statoProgrammazione().EcuNonIntegra);
    ASSERT_TRUE(b.AvanzoFinche([&] { return b.Finita() && t.isEnabled(); }, 60000)) << "code " << kline::stato().CodiceRichiesta;
    b.finestra->DurataNeg.elapse();
    EXPECT_EQ(b.finestra->Segnalazione1.Caption(), QString());
    EXPECT_EQ(t.Segnalazione1.Caption(), b.TestoSeg("SEGNALAZIONE_70"));
    EXPECT_EQ(b.messaggi.count(nonIntegra), 0) << b.messaggi.join(u'|').toStdString();
    // The ECU holds the set as this run sent it (the parameters under the software's
    // identifier) and reports that software.
    EXPECT_EQ(ecusim::ConfrontoSet(b.ecu, shell::PercorsoProgramma(QStringLiteral("SOFTWARE\\FILEULP.ULP")),
                                   shell::PercorsoProgramma(QString::fromLatin1(Utente) + QStringLiteral("\\SET.A93"))),
              QString());
    EXPECT_EQ(b.ecu.software(), QByteArray("V93AA025001"));
}

// The mark of an ECU without a whole calibration follows what the ECU may have lost: a
// programming of the whole flash (parameters and software) whose erase the ECU refuses marks
// nothing, and the parameters alone then complete as well; one whose erase goes unanswered or
// whose transfer is lost marks the whole flash, which a run of the whole flash clears, while a
// run of the parameters alone completes and leaves it (after the silent erase the screen does
// not even send them to an ECU left without its software).
TEST(ProgrammazioneSimulata, TheMarkStaysUntilARunHasWrittenBackEveryAreaTheEraseMayHaveEmptied)
{
    enum class Guasto { CancellazioneRifiutata, CancellazioneSenzaRisposta, TrasferimentoPerso };
    const struct
    {
        const char *nome;
        Guasto guasto;
        bool tutto;      // the completing run writes the whole flash again
        bool segnata;    // the mark after the failed run
        bool resta;      // the mark after the completing run
    } casi[] = {
        {"erase refused, then the whole flash", Guasto::CancellazioneRifiutata, true, false, false},
        {"erase refused, then the parameters alone", Guasto::CancellazioneRifiutata, false, false, false},
        {"erase unanswered, then the whole flash", Guasto::CancellazioneSenzaRisposta, true, true, false},
        {"erase unanswered, then the parameters alone", Guasto::CancellazioneSenzaRisposta, false, true, true},
        {"transfer lost, then the whole flash", Guasto::TrasferimentoPerso, true, true, false},
        {"transfer lost, then the parameters alone", Guasto::TrasferimentoPerso, false, true, true},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        ASSERT_NE(b.AproNellaFinestra(), nullptr);
        screens::TaraturaA &t = *b.t;
        const QString nonIntegra = b.TestoSeg("SEGNALAZIONE_86");
        switch (c.guasto) {
        case Guasto::CancellazioneRifiutata:
            b.ecu.aggiungoRegola({0x31, 0x02, ecusim::TipoGuasto::Negativa, 0x22, 0, 1, 0});
            break;
        case Guasto::CancellazioneSenzaRisposta:
            b.ecu.aggiungoRegola({0x31, 0x02, ecusim::TipoGuasto::Silenzio, 0, 0, 1, 0});
            break;
        case Guasto::TrasferimentoPerso:
            b.ecu.aggiungoRegola({0x36, -1, ecusim::TipoGuasto::Silenzio, 0, 20, 1, 0});
            break;
        }
        b.Scelgo(true, true);
        t.ClickProgramma();
        t.EseguoOperazione();
        ASSERT_TRUE(b.AvanzoFinche([&] { return b.Conto("31020e00000fbff0") == 1; }, 60000))
            << Servizi(b.ecu.richieste, 0).toStdString() << " / " << t.Segnalazione1.Caption().toStdString();
        ASSERT_TRUE(b.AvanzoFinche([&] {
            const kline::StatoLink &l = kline::stato();
            return !t.CorsaInCorso() && l.Collegato && l.PossoInviare && l.MessaggioDifferito.Messaggio.isEmpty() && t.isEnabled();
        }, 120000)) << "code " << kline::stato().CodiceRichiesta;
        EXPECT_EQ(ecu::statoProgrammazione().EcuNonIntegra, c.segnata);
        b.finestra->DurataNeg.elapse();
        EXPECT_EQ(b.finestra->Segnalazione1.Caption() == nonIntegra, c.segnata) << b.finestra->Segnalazione1.Caption().toStdString();

        // The completing run, through the screen as the installer starts it.
        b.Scelgo(true, c.tutto);
        const qsizetype prima = b.ecu.richieste.size();
        t.ClickProgramma();
        t.EseguoOperazione();
        if (c.guasto == Guasto::CancellazioneSenzaRisposta && !c.tutto) {
            // The ECU erased without a word (its software gone): the parameters alone are not
            // even sent, and the mark stays with nothing written back.
            EXPECT_NE(kline::stato().MessaggioDifferito.Codice, 100) << t.Segnalazione1.Caption().toStdString();
            b.AvanzoFinche([] { return false; }, 3000);
            EXPECT_EQ(b.ecu.richieste.mid(prima).count(QByteArray::fromHex("31020e00000e3ff0")), 0);
            EXPECT_TRUE(ecu::statoProgrammazione().EcuNonIntegra);
            b.finestra->DurataNeg.elapse();
            EXPECT_EQ(b.finestra->Segnalazione1.Caption(), nonIntegra);
            continue;
        }
        ASSERT_EQ(kline::stato().MessaggioDifferito.Codice, 100) << t.Segnalazione1.Caption().toStdString();
        ASSERT_TRUE(b.AvanzoFinche([&] { return kline::stato().CodiceRichiesta == 126; }, 120000))
            << Servizi(b.ecu.richieste, prima).toStdString() << " / " << t.Segnalazione1.Caption().toStdString();
        ASSERT_TRUE(b.AvanzoFinche([&] { return b.Finita() && t.isEnabled(); }, 60000)) << "code " << kline::stato().CodiceRichiesta;
        EXPECT_EQ(t.Segnalazione1.Caption(), b.TestoSeg("SEGNALAZIONE_70")) << "the run completed";
        EXPECT_EQ(b.ecu.richieste.mid(prima).count(QByteArray::fromHex(c.tutto ? "31020e00000fbff0" : "31020e00000e3ff0")), 1);
        EXPECT_EQ(ecu::statoProgrammazione().EcuNonIntegra, c.resta);
        b.finestra->DurataNeg.elapse();
        EXPECT_EQ(b.finestra->Segnalazione1.Caption(), c.resta ? nonIntegra : QString());
    }
}

// In the map archive a map file copied alone into another set's folder and renamed to that
// set's name (onto the set's own map file, after Yes to the question naming it) pairs that
// set's image with these maps: the programming screen takes the pair, their names agreeing,
// and the ECU ends holding the image of one set and the maps of the other. A set's image
// renamed takes its parameter-record file along and leaves its map file.
TEST(ProgrammazioneSimulata, AMapFileCopiedAndRenamedInTheArchiveGoesWithAnotherSetsImage)
{
    Banco b;
    const QString u = QString::fromLatin1(Utente) + u'\\';
    const QString altro = QStringLiteral("USER_MAPS\\LPG\\FIAT\\PANDA\\ECU9\\");
    Scrivo(b.ambiente.cartella, altro + "OTHER.F93", ImmagineParametri("V93AA024001", QByteArray("\x56\x78\x00\x00", 4)));
    Scrivo(b.ambiente.cartella, altro + "OTHER.M93", QStringList{QStringLiteral("000001")});
    Scrivo(b.ambiente.cartella, altro + "OTHER.A93", FileMappa("V93AA024001", 0, 4321));
    Scrivo(b.ambiente.cartella, "ORIGINALE\\SET.A93", supporto::Righe(b.ambiente.cartella.read(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/SET.A93"))));
    QStringList domande;
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int) {
        domande << testo;
        return shell::Risposta::Si;
    });
    {
        screens::ArchMappe d;
        d.resize(900, 700);
        d.show();
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        const auto cartella = [&d](const QString &percorso) {
            const QString chiave = provafile::Nodo(d.LMappe, percorso);
            ASSERT_FALSE(chiave.isEmpty()) << percorso.toStdString();
            d.LMappe.setFocus();
            d.LMappe.selectNode(chiave);
            d.ClickCartella(chiave);
        };
        const auto file = [&d](const QString &nome) {
            for (const QString &k : d.ListaFile.rootKeys())
                if (d.ListaFile.nodeText(k) + u'.' + k.left(3) == nome) {
                    d.ListaFile.setFocus();
                    d.ListaFile.selectNode(k);
                    d.ClickFile(k);
                    return;
                }
            ADD_FAILURE() << nome.toStdString();
        };
        cartella(altro.chopped(1));
        file(QStringLiteral("OTHER.A93"));
        d.CopiaClick(1);
        cartella(u.chopped(1));
        d.IncollaClick(1);
        EXPECT_TRUE(domande.isEmpty()) << "no file of that name there";
        file(QStringLiteral("OTHER.A93"));
        d.RinominaClick(1);
        provafile::ScrivoEtichetta(d.ListaFile, QStringLiteral("SET"));
        EXPECT_EQ(domande, QStringList{shell::LeggoTesto(QStringLiteral("ArchMappe"), QStringLiteral("SEGNALAZIONE1.8"))
                                           .arg(QStringLiteral("SET.A93"), QStringLiteral("OTHER.A93"))});
        // The other set's image renamed: its parameters go with it, its maps stay.
        cartella(altro.chopped(1));
        file(QStringLiteral("OTHER.F93"));
        d.RinominaClick(1);
        provafile::ScrivoEtichetta(d.ListaFile, QStringLiteral("PAIRED"));
    }
    EXPECT_EQ(QDir(b.ambiente.cartella.file(QStringLiteral("USER_MAPS/LPG/FIAT/PANDA/ECU9"))).entryList(QDir::Files, QDir::Name),
              (QStringList{"OTHER.A93", "PAIRED.F93", "PAIRED.M93"}));
    EXPECT_EQ(QDir(b.ambiente.cartella.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1"))).entryList(QDir::Files, QDir::Name),
              (QStringList{"SET.A93", "SET.F93"}));
    shell::prove::ImpostoVisualizzatore([&b](const QString &testo, int, const QString &, int) {
        b.messaggi << testo;
        return shell::Risposta::OK;
    });

    screens::TaraturaA &t = b.Apro();
    b.Scelgo(true, false);
    ASSERT_EQ(t.NomeMappature.Text(), QStringLiteral("SET.A93"));
    t.ClickProgramma();
    t.EseguoOperazione();
    ASSERT_EQ(kline::stato().MessaggioDifferito.Codice, 100) << t.Segnalazione1.Caption().toStdString();
    ASSERT_TRUE(b.AvanzoFinche([&] { return kline::stato().CodiceRichiesta == 126; }, 120000)) << t.Segnalazione1.Caption().toStdString();
    ASSERT_TRUE(b.AvanzoFinche([&] { return b.Finita() && t.isEnabled() && !t.SceltaBloccata(); }, 60000));
    const QString immagine = shell::PercorsoProgramma(u + QStringLiteral("SET.F93"));
    EXPECT_EQ(ecusim::ConfrontoSet(b.ecu, immagine, shell::PercorsoProgramma(altro + QStringLiteral("OTHER.A93"))), QString())
        << "the image of one set, the maps of the other";
    EXPECT_NE(ecusim::ConfrontoSet(b.ecu, immagine, shell::PercorsoProgramma(QStringLiteral("ORIGINALE\\SET.A93"))), QString());
    EXPECT_NE(ecusim::ConfrontoSet(b.ecu, shell::PercorsoProgramma(altro + QStringLiteral("PAIRED.F93")),
                                   shell::PercorsoProgramma(altro + QStringLiteral("OTHER.A93"))),
              QString());
}

}  // namespace programmazionesimulatatest
