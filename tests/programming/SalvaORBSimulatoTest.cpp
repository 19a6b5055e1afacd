// The save screen's write-back end to end against the simulated ECU on the fake line: SALVA
// files the set, the PossoProg tick starts the run, the ECU's request log is the run's order
// from the security access to the reset and the ECU holds the set afterwards; the end by the
// menu code once the link is back, the waits, the refusal, and the failures of the run.
#include "AmbienteDownload.h"

#include "ConfrontoSet.h"
#include "EcuSimulata.h"
#include "ImpiantoSimulato.h"
#include "screens/archive/SalvaORB.h"
#include "support/LinguaSenzaChiave.h"
#include "support/TastiInstallatore.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/FileLavoro.h"
#include "ecu/Interprete.h"
#include "ecu/Stato.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "files/FileTaratura.h"
#include "files/SalvataggioOnline.h"
#include "files/StatoFile.h"
#include "kline/AccessoSicuro.h"
#include "kline/Collegamento.h"
#include "kline/ListeSeguite.h"
#include "kline/Richieste.h"
#include "kline/RisposteNegative.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "programming/Routine.h"
#include "programming/Trasferimento.h"
#include "screens/shell/MDISeqF.h"
#include "screens/shell/SeqFasato.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/SequenzaGuidata.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <cctype>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Modello
{
    const char *nome;
    const char *edizione;
    const char *profilo;
    bool parteB;
};

void PrintTo(const Modello &m, std::ostream *os)
{
    *os << m.nome;
}

const Modello Modello93{"Model93", "93", "principale", true};
const Modello ModelloTkr{"Tkr", "TKR", "tkr", false};

using supporto::MappaDiProva;
using supporto::TestoMappa;

// The save screen over the simulated ECU of one model on the fake line, with every handler of
// the write-back registered; the leaving functions of the menu layer recorded.
class BancoSalva : public testing::Test
{
protected:
    explicit BancoSalva(const Modello &m)
        : modello(m), ambiente(QString::fromLatin1(m.edizione)), ecu(*ecusim::Profilo(m.profilo)), ponte(ambiente, ecu)
    {
        provadownload::CopioTestiInglesi(ambiente);
        ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\nCHIAVEACCESSO=12345678\r\n");
        ecu.chiaveAccesso = 0x12345678;
        impianto.memoria = ecu.memoriaCondivisa();   // the breakpoints are the ECU's map memory
        ecu.aggiungoServizio(0x3B, 0xB4, [this](ecusim::EcuSimulata &, const QByteArray &r) { return impianto.Rispondo(r); });
        ecu.live().statoCentralina = {0, 0, 0, 0, 0, 0};
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
        files::stato().reset();
        ecu::CollegoAlLink();
        ecu::AzzeroBracci();
        ecu::RegistroBracciProgrammazione();
        ecu::images::RegistroInvioMappa();
        programming::RegistroTrasferimento();
        programming::RegistroRoutine();
        programming::ImpostoFineProgramma([this] { ++fini; });
        screens::RegistroSalvaORB();
        screens::ImpostoUsciteSalvaORB({[this](int g) { gruppi << g; }, [this](int o) { opzioni << o; }, [this] { ++offline; }});
        mappa = MappaDiProva();
        ambiente.cartella.write(QStringLiteral("MAPPA.TMP"), TestoMappa(mappa));
        ambiente.cartella.write(QStringLiteral("ORBMAPPA.TMP"), QByteArray("000001\r\n").repeated(3123));
        kline::AvvioCollegamento();
        ponte.avanzo(1500);
    }
    ~BancoSalva() override
    {
        delete schermo.data();
        programming::ImpostoFineProgramma(nullptr);
        screens::ImpostoUsciteSalvaORB({});
        shell::AzzeroRegistroVideate();
        ecu::AzzeroBracci();
        kline::CancelloGestori();
        kline::agganci().reset();
        ecu::statoProgrammazione().reset();
        ecu::statoLettura().reset();
        shell::prove::ImpostoVisualizzatore({});
        shell::stato().ProceduraGuidataAttiva = false;
    }

    // The fake clock on by 10 ms; the screen's PossoProg (a form timer) ticks every 200 ms of it.
    void Passo()
    {
        ponte.avanzo(10);
        tempo += 10;
        if (tempo % 200 == 0 && schermo && schermo->PossoProg.Enabled() && schermo->PossoProg.Tick)
            schermo->PossoProg.Tick();
    }
    void Avanzo(int ms)
    {
        for (int t = 0; t < ms; t += 10)
            Passo();
    }
    bool AvanzoFinche(const std::function<bool()> &fine, int ms)
    {
        for (int t = 0; t < ms && !fine(); t += 10)
            Passo();
        return fine();
    }
    // The screen open with the menu code, the ECU status polled: the tool knows the engine
    // state.
    void Apro(const char *codiceMenu = "3")
    {
        ASSERT_TRUE(AvanzoFinche([] { return kline::stato().Collegato && kline::stato().PossoInviare; }, 3000));
        schermo = new screens::SalvaORB;
        schermo->LabMenu.setCaption(QString::fromLatin1(codiceMenu));
        schermo->resize(1000, 700);
        schermo->show();
        const qsizetype sondaggi = ecu.richieste.count(QByteArray("\x21\xA7", 2));
        ASSERT_TRUE(AvanzoFinche([&] {
            return ecu.richieste.count(QByteArray("\x21\xA7", 2)) > sondaggi + 1 && kline::stato().PossoInviare
                && ecu::stato().DatiTempoReale[0].Stato[0] == ecu.live().statoCentralina[0];
        }, 5000));
        prima = ecu.richieste.size();
    }
    // The choice of the set "USER_MAPS\LPG\MARCA\MODELLO\ECU\CLIENTE" on the open screen.
    void Scelgo()
    {
        QString lpg;
        for (int i = 1; i <= schermo->LMappe.nodeCount(); ++i)
            if (schermo->LMappe.fullPath(schermo->LMappe.keyAt(i)) == QStringLiteral("USER_MAPS\\LPG"))
                lpg = schermo->LMappe.keyAt(i);
        ASSERT_FALSE(lpg.isEmpty());
        schermo->Scelta().ClickNodo(lpg);
        schermo->NomeMarca.setText(QStringLiteral("MARCA"));
        schermo->NomeModello.setText(QStringLiteral("MODELLO"));
        schermo->NomeCentralina.setText(QStringLiteral("ECU"));
        schermo->NomeOrbMod.setText(QStringLiteral("CLIENTE"));
    }
    // The screen open over the set "USER_MAPS\LPG\MARCA\MODELLO\ECU\CLIENTE", SALVA clicked,
    // whether it files the set or not.
    void PremoSalva(const char *codiceMenu = "3", bool apro = true)
    {
        if (apro)
            Apro(codiceMenu);
        if (HasFatalFailure())
            return;
        Scelgo();
        if (HasFatalFailure())
            return;
        prima = ecu.richieste.size();
        schermo->SalvaFClick();
    }
    // The same, the set filed and the write-back waiting to start.
    void Salvo(const char *codiceMenu = "3", bool apro = true)
    {
        PremoSalva(codiceMenu, apro);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(schermo->FaseCorrente(), screens::SalvaORB::Fase::Attesa);
    }
    // The names of the choice as the boxes show them.
    QStringList Nomi() const
    {
        return {schermo->NomeMarca.Text(), schermo->NomeModello.Text(), schermo->NomeCentralina.Text(),
                schermo->NomeOrbMod.Text()};
    }
    QString Membro(const char *estensione) const
    {
        return ambiente.cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/ECU/CLIENTE") + QLatin1String(estensione));
    }
    // The requests after SALVA other than the status polls and the keep-alive.
    QList<QByteArray> Log() const
    {
        QList<QByteArray> r;
        for (const QByteArray &q : ecu.richieste.mid(prima))
            if (q != QByteArray("\x21\xA7", 2) && q != QByteArray("\x3E", 1))
                r << q;
        return r;
    }
    bool Inviata(const QByteArray &inizio) const
    {
        for (const QByteArray &q : Log())
            if (q.startsWith(inizio))
                return true;
        return false;
    }
    static QString Testo(const char *sezione, const char *chiave) { return provadownload::Testo(sezione, chiave); }
    // The save screen's words of another ECU whose serial number is SN000000777, not prima.
    static QString AltraCentralina(const char *chiave, const QString &prima)
    {
        const QString altra =
            Testo("IDENTIFICAZIONE", "ALTRACENTRALINA").arg(Testo("VISINF", "LABINFC.8"), QStringLiteral("SN000000777"), prima);
        return Testo("SalvaORB", chiave).arg(altra);
    }

    // The set's S-record image and its lines.
    QString Immagine() const
    {
        return QString(Membro(".F93")).replace(QStringLiteral(".F93"), shell::edizione().EstImmagine);
    }
    // The saved image rewritten into the form made from its lines; its lines as they were.
    QStringList RiscrivoImmagine(const std::function<QByteArray(const QStringList &)> &forma) const
    {
        QFile f(Immagine());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QStringList righe = supporto::Righe(f.readAll());
        f.close();
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(forma(righe));
        return righe;
    }
    QList<QByteArray> RigheImmagine() const
    {
        QFile f(Immagine());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> righe;
        for (const QByteArray &r : f.readAll().split('\n'))
            if (!r.trimmed().isEmpty())
                righe << r.trimmed();
        return righe;
    }
    // After a whole run the simulated ECU holds the set: the parameter flash the image's S2
    // data (erased elsewhere in the run's range), the map memory the map member's records, the
    // twelve cleared blocks zero.
    void VerificoEcuUgualeAlSet()
    {
        const QString mappe = Membro(qPrintable(shell::edizione().EstMappe));
        EXPECT_EQ(ecusim::ConfrontoSet(ecu, Immagine(), mappe), QString());
        // The member's record 1 is the checksum the run sends.
        const std::optional<std::vector<std::uint16_t>> parole = ecusim::LeggoRecordMappa(mappe);
        ASSERT_TRUE(parole);
        const std::vector<std::int32_t> r(parole->begin(), parole->end());
        EXPECT_EQ(std::uint16_t(r[0]), ecu::images::ChecksumMappa(r));
        const ecusim::MemoriaEcu &m = ecu.memoria();
        if (modello.parteB) {
            const auto invio = ecu::images::CostruiscoInvioMappa(r, false, true);
            ASSERT_TRUE(invio);
            EXPECT_EQ(m.Limiti().toHex(), invio->parteB.front().mid(2).toHex());
        }
        for (std::uint32_t a = 0x0E80; a <= 0x0EDF; ++a)
            ASSERT_EQ(m.Leggo(a), 0) << std::hex << a;
    }
    // A key on the form, as the keyboard gives it.
    void Tasto(int codice, int maiuscole = 0)
    {
        int tasto = codice;
        schermo->KeyDown(tasto, maiuscole);
    }
    bool Finito() const { return schermo.isNull() || schermo->FaseCorrente() == screens::SalvaORB::Fase::Fine; }
    // The write-back started, past its erase and mid-transfer when the ECU falls silent, the
    // choice back and the link again at rest with tasto usable.
    void CorsaInterrottaDopoCancellazione(const platform::CommandButton &tasto)
    {
        const kline::StatoLink &l = kline::stato();
        ASSERT_TRUE(AvanzoFinche([&] { return l.CodiceRichiesta == 620; }, 60000)) << "code " << l.CodiceRichiesta;
        EXPECT_TRUE(ecu::statoProgrammazione().EcuNonIntegra) << "erased";
        ecu.muta = true;
        ASSERT_TRUE(AvanzoFinche([&] { return schermo->FaseCorrente() == screens::SalvaORB::Fase::Scelta; }, 15000))
            << "code " << l.CodiceRichiesta;
        ecu.muta = false;
        ASSERT_TRUE(AvanzoFinche([&] { return l.Collegato && l.CodiceRichiesta == -1 && tasto.Enabled(); }, 30000))
            << "code " << l.CodiceRichiesta;
    }

    // The set filed and its write-back left past its erase, as above, with the button of the
    // open screen usable.
    void SalvoEInterrompoDopoCancellazione(platform::CommandButton screens::SalvaORB::*tasto)
    {
        Salvo();
        if (HasFatalFailure())
            return;
        CorsaInterrottaDopoCancellazione(schermo.data()->*tasto);
    }

    Modello modello;
    provalink::Ambiente ambiente;
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte;
    ecusim::ImpiantoSimulato impianto;
    std::vector<std::int32_t> mappa;
    QPointer<screens::SalvaORB> schermo;
    qsizetype prima = 0;
    int tempo = 0;
    QList<int> gruppi, opzioni;
    int offline = 0;
    int fini = 0;
};

class SalvaORBSimulato : public BancoSalva, public testing::WithParamInterface<Modello>
{
protected:
    SalvaORBSimulato() : BancoSalva(GetParam()) {}

    // The set damaged between the filing and the tick, as a copy cut short or a bad medium leaves
    // it: an image line lost, the image cut before its end record, a map value with one digit
    // changed. Each is refused before the ECU is touched, the member and the reason named; the
    // ECU's flash and maps stay as they were, and SALVA files the set again.
    void DanneggioERifiuto(bool mappa, const std::function<void(QList<QByteArray> &)> &danno,
                           const ecu::images::EsitoControllo &esito)
    {
        Salvo();
        if (HasFatalFailure())
            return;
        const QString file = mappa ? Membro(qPrintable(shell::edizione().EstMappe)) : Immagine();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QList<QByteArray> righe = f.readAll().split('\n');   // each line keeps its CR, the last piece empty
        f.close();
        danno(righe);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(righe.join('\n'));
        f.close();
        const QByteArray flash = ecu.flash().Leggo(0xE0000, 0x4000);
        const QByteArray limiti = ecu.memoria().Limiti();
        const auto mappe = ecu.memoria().mappe;

        Avanzo(2000);
        EXPECT_EQ(Log().size(), 0) << "nothing asked of the ECU";
        EXPECT_EQ(schermo->Segnalazione.Caption(), ecu::images::TestoScarto(file, esito));
        EXPECT_EQ(schermo->FaseCorrente(), screens::SalvaORB::Fase::Scelta);
        EXPECT_TRUE(schermo->SalvaF.Enabled()) << "the installer may file the set again";
        EXPECT_EQ(kline::stato().CodaMessaggi.PosizioneLista, -1);
        EXPECT_EQ(ecu.flash().Leggo(0xE0000, 0x4000), flash);
        EXPECT_EQ(ecu.memoria().Limiti(), limiti);
        EXPECT_EQ(ecu.memoria().mappe, mappe);
    }

    // The run lost its link at the access and starts over once it is back, from the set on
    // the disk: a member damaged meanwhile is refused there, named with its reason, before
    // anything is written; the ECU stays as it was and the choice comes back.
    void DanneggioPrimaDellaRipresa(bool mappa, const std::function<void(QByteArray &)> &danno,
                                    const ecu::images::EsitoControllo &esito)
    {
        ecu.aggiungoRegola({0x27, 0x01, ecusim::TipoGuasto::Silenzio});
        Salvo();
        if (HasFatalFailure())
            return;
        const kline::StatoLink &l = kline::stato();
        const int persi = ambiente.registro.persi;
        ASSERT_TRUE(AvanzoFinche([&] { return ambiente.registro.persi > persi; }, 10000));
        ASSERT_EQ(l.CodiceRichiesta, 600);
        const QString file = mappa ? Membro(qPrintable(shell::edizione().EstMappe)) : Immagine();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray testo = f.readAll();
        f.close();
        danno(testo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testo);
        f.close();
        const QByteArray flash = ecu.flash().Leggo(0xE0000, 0x4000);
        const auto mappe = ecu.memoria().mappe;
        const qsizetype dopo = Log().size();
        ASSERT_TRUE(AvanzoFinche([&] { return l.Collegato && schermo->FaseCorrente() == screens::SalvaORB::Fase::Scelta; }, 10000));
        Avanzo(2000);
        EXPECT_EQ(schermo->Segnalazione.Caption(), ecu::images::TestoScarto(file, esito));
        for (const QByteArray &q : Log().mid(dopo)) {
            EXPECT_FALSE(q.startsWith("\x27")) << "no access sent again";
            EXPECT_FALSE(q.startsWith("\x3B")) << q.toHex().toStdString();
        }
        EXPECT_EQ(l.CodiceRichiesta, -1);
        EXPECT_EQ(l.CodaMessaggi.PosizioneLista, -1);
        EXPECT_TRUE(schermo->SalvaF.Enabled()) << "the installer may file the set again";
        EXPECT_EQ(ecu.flash().Leggo(0xE0000, 0x4000), flash);
        EXPECT_EQ(ecu.memoria().mappe, mappe);
    }
};

const QByteArray Accesso("\x27\x01", 2);
const QByteArray Cancellazione = QByteArray::fromHex("31020E00000E3FF0");

TEST_P(SalvaORBSimulato, SaveThenRun_TheRequestLogIsTheRunsOrder_TheEcuHoldsTheSetAfterwards)
{
    Salvo();
    const kline::StatoLink &l = kline::stato();
    // Waiting for the tick: the choice locked, only Esci.
    EXPECT_FALSE(schermo->LMappe.isEnabled());
    EXPECT_FALSE(schermo->NomeOrbMod.isEnabled());
    EXPECT_FALSE(schermo->SalvaF.isVisibleTo(schermo));
    EXPECT_FALSE(schermo->NoF.isVisibleTo(schermo));
    EXPECT_FALSE(schermo->EsciF.isVisibleTo(schermo));
    EXPECT_TRUE(schermo->Esci.isVisibleTo(schermo));
    EXPECT_TRUE(schermo->PossoProg.Enabled());

    // The way out: free at the access, locked from the first clearing write to the reset
    // answer (Esc then does nothing either), free again at the reconnection.
    bool liberoAllAccesso = false, bloccatoAllAzzeramento = false, escIgnorato = false, liberoPrimaDelReset = false;
    bool globali = false, barra = false;
    ASSERT_TRUE(AvanzoFinche([&] {
        if (l.CodiceRichiesta == 600 && schermo->Esci.Enabled())
            liberoAllAccesso = true;
        if (l.CodiceRichiesta == 660 && !schermo->Esci.Enabled() && !bloccatoAllAzzeramento) {
            bloccatoAllAzzeramento = true;
            Tasto(platform::key::Escape);
            escIgnorato = schermo && schermo->isVisible() && gruppi.isEmpty();
        }
        if (l.CodiceRichiesta >= 604 && l.CodiceRichiesta <= 625 && schermo->Esci.Enabled())
            liberoPrimaDelReset = true;
        if (l.CodiceRichiesta == 604 && !globali) {
            // The run's globals for the download that follows the erase.
            const ecu::StatoProgrammazione &p = ecu::statoProgrammazione();
            globali = true;
            EXPECT_EQ(p.PercorsoParametri, Immagine());
            EXPECT_FALSE(p.InvioSoftware);
            EXPECT_EQ(ecu::statoLettura().InizioArea, 0xE0000);
            EXPECT_EQ(ecu::statoLettura().FineArea, 0xE3FF0);
            EXPECT_EQ(ecu::statoLettura().TotaleDownload, QFileInfo(p.PercorsoParametri).size());
            EXPECT_EQ(schermo->Segnalazione1.Caption(), Testo("SEGNALAZIONI", "SEGNALAZIONE_23"));
        }
        if (l.CodiceRichiesta == 620 && schermo->BarraPercentuale.isVisibleTo(schermo) && !barra) {
            // The transfer's text readable above its bar.
            barra = true;
            EXPECT_EQ(schermo->Segnalazione1.ForeColor(), platform::colour::Black);
            EXPECT_FALSE(schermo->Segnalazione1.geometry().intersects(schermo->BarraPercentuale.geometry()));
        }
        return Finito();
    }, 60000)) << Log().size() << " requests, the last " << Log().last().toHex().toStdString() << " code "
                << l.CodiceRichiesta;
    EXPECT_TRUE(liberoAllAccesso);
    EXPECT_TRUE(bloccatoAllAzzeramento);
    EXPECT_TRUE(escIgnorato);
    EXPECT_FALSE(liberoPrimaDelReset);
    EXPECT_TRUE(globali);
    EXPECT_TRUE(barra);
    EXPECT_EQ(fini, 0);

    // The requests up to the reset; the reconnection's own after it.
    QList<QByteArray> log = Log();
    const qsizetype reset = log.indexOf(ecu::RichiestaReset());
    ASSERT_GT(reset, 0);
    log = log.mid(0, reset + 1);
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log[0].toHex(), "2701");
    EXPECT_EQ(log[1].left(2).toHex(), "2702");
    EXPECT_EQ(log[2], QByteArray("\x3B\x98", 2) + kline::IdentitaTester());
    EXPECT_EQ(log[3].left(2).toHex(), "3b99");
    QList<QByteArray> seguito;
    for (int a = 0x0E80; a <= 0x0ED8; a += 8)
        seguito << ecu::RichiestaAzzeramento(a);
    const auto invio = ecu::images::CostruiscoInvioMappa(mappa, true, GetParam().parteB);
    ASSERT_TRUE(invio);
    seguito += invio->parteA + invio->parteB;
    seguito << Cancellazione << QByteArray("\x33\x02", 2) << QByteArray::fromHex("340E0000000E3FF0");
    const QList<QByteArray> righe = RigheImmagine();
    ASSERT_GT(righe.size(), 2);
    for (const QByteArray &r : righe)
        seguito << QByteArray(1, char(0x36)) + r.left(2) + QByteArray::fromHex(r.mid(2));
    seguito << QByteArray(1, char(0x37)) << programming::RichiestaControllo(0xE0000, 0xE3FF0)
            << QByteArray("\x33\x01", 2) << ecu::RichiestaReset();
    const QList<QByteArray> resto = log.mid(4);
    ASSERT_EQ(resto.size(), seguito.size());
    for (qsizetype i = 0; i < resto.size(); ++i)
        ASSERT_EQ(resto[i].toHex(), seguito[i].toHex()) << "request " << i << " after the date";

    VerificoEcuUgualeAlSet();
    // The comparison sees one cell or one flash byte changed.
    ecu.memoria().mappe[1][2][3] ^= 1;
    EXPECT_TRUE(ecusim::ConfrontoSet(ecu, Immagine(), Membro(qPrintable(shell::edizione().EstMappe))).startsWith("map 2 row 2 cell 3"));
    ecu.memoria().mappe[1][2][3] ^= 1;
    ecu.memoria().Scrivo(0xE0010, std::uint8_t(~ecu.memoria().Leggo(0xE0010)));
    EXPECT_TRUE(ecusim::ConfrontoSet(ecu, Immagine(), Membro(qPrintable(shell::edizione().EstMappe))).startsWith("flash E0010"));
    // The end for the group code: the group opened, OK alone, with the focus so that Enter
    // presses it.
    EXPECT_EQ(l.CodiceRichiesta, -1);
    EXPECT_EQ(gruppi, QList<int>{3});
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.9"));
    EXPECT_EQ(schermo->Segnalazione.ForeColor(), platform::colour::Black) << "a success, not an error";
    EXPECT_TRUE(schermo->TastoOK.isVisibleTo(schermo));
    EXPECT_EQ(schermo->focusWidget(), &schermo->TastoOK);
}

// The write-back sends the image as its check read it: the image cut to its first 10 lines once
// the check has taken it (at the erase), then removed once the first line has gone, changes
// nothing that reaches the ECU; the run ends as it would have, the ECU holding the set as it
// was checked.
TEST_P(SalvaORBSimulato, TheImageCutAndRemovedAfterItsCheck_TheEcuHoldsTheSetAsChecked)
{
    Salvo();
    const kline::StatoLink &l = kline::stato();
    QFile file(Immagine());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray controllata = file.readAll();
    file.close();
    // The map member too: cut during the clearing that comes before its writes, removed while
    // they go.
    QFile membro(Membro(qPrintable(shell::edizione().EstMappe)));
    ASSERT_TRUE(membro.open(QIODevice::ReadOnly));
    const QByteArray mappaControllata = membro.readAll();
    membro.close();
    bool tagliata = false, tolta = false, mappaTagliata = false, mappaTolta = false;
    ASSERT_TRUE(AvanzoFinche([&] {
        if (l.CodiceRichiesta == 660 && !mappaTagliata) {
            mappaTagliata = membro.open(QIODevice::WriteOnly | QIODevice::Truncate)
                            && membro.write(mappaControllata.split('\n').mid(0, 10).join('\n') + '\n') > 0;
            membro.close();
        }
        if (l.CodiceRichiesta == 650 && !mappaTolta)
            mappaTolta = QFile::remove(membro.fileName());
        if (l.CodiceRichiesta == 604 && !tagliata) {
            const QList<QByteArray> righe = controllata.split('\n');
            tagliata = righe.size() > 10 && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                       && file.write(righe.mid(0, 10).join('\n') + '\n') > 0;
            file.close();
        }
        if (l.CodiceRichiesta == 620 && !tolta)
            tolta = QFile::remove(Immagine());
        return Finito();
    }, 60000)) << "code " << l.CodiceRichiesta;
    EXPECT_TRUE(tagliata);
    EXPECT_TRUE(tolta);
    EXPECT_TRUE(mappaTagliata);
    EXPECT_TRUE(mappaTolta);
    EXPECT_EQ(gruppi, QList<int>{3});
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.9"));
    // The image and the maps as they were checked, put back to compare the ECU with.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(controllata);
    file.close();
    ASSERT_TRUE(membro.open(QIODevice::WriteOnly | QIODevice::Truncate));
    membro.write(mappaControllata);
    membro.close();
    VerificoEcuUgualeAlSet();
}

// Without the security-access key SALVA says so on the screen's main line, whichever way the
// screen was opened: nothing is filed over the set already in the archive, nothing is asked,
// no frame is sent, and the text stays while the status answers come (they empty the second
// line once the four names are filled).
TEST_P(SalvaORBSimulato, NoAccessKey_EveryWayIn_SaveTellsWhereItIsSet_NothingIsFiledOrSent)
{
    struct Via
    {
        const char *nome;
        const char *codiceMenu;
        const char *opzioneMenu;
        bool guidata;
    };
    const Via vie[] = {
        {"GroupChange", "3", "", false},  {"ProgrammingGroup", "0", "", false}, {"TuningOption", "1", "9", false},
        {"Offline", "90", "", false},     {"ProgramEnd", "99", "", false},       {"GuidedStep", "", "", true},
    };
    ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\n");
    // A set already in the archive under that name: it is not touched, nor asked about.
    ASSERT_TRUE(shell::CreoPercorso(shell::PercorsoProgramma(QStringLiteral("USER_MAPS\\LPG\\MARCA\\MODELLO\\ECU\\"))));
    ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/ECU/CLIENTE") + shell::edizione().EstImmagine, "S0\r\n");
    int domande = 0;
    shell::prove::ImpostoVisualizzatore([&](const QString &, int, const QString &, int) {
        ++domande;
        return int(shell::Risposta::Si);
    });
    for (const Via &v : vie) {
        SCOPED_TRACE(v.nome);
        shell::stato().ProceduraGuidataAttiva = v.guidata;
        shell::stato().PassoGuidato = 6;
        delete schermo.data();
        Apro(v.codiceMenu);
        if (HasFatalFailure())
            return;
        schermo->OpzMenu.setCaption(QString::fromLatin1(v.opzioneMenu));
        Scelgo();
        prima = ecu.richieste.size();
        schermo->SalvaFClick();
        Avanzo(3000);
        EXPECT_EQ(schermo->Segnalazione.Caption(), kline::TestoChiaveMancante());
        EXPECT_TRUE(schermo->Segnalazione.Caption().contains(QStringLiteral("CHIAVEACCESSO")));
        EXPECT_EQ(schermo->Segnalazione.ForeColor(), platform::colour::Red);
        EXPECT_EQ(schermo->FaseCorrente(), screens::SalvaORB::Fase::Scelta);
        EXPECT_EQ(domande, 0);
        EXPECT_EQ(QFile(Immagine()).size(), 4) << "the set in the archive stays as it was";
        EXPECT_FALSE(QFileInfo::exists(Membro(qPrintable(shell::edizione().EstMappe))));
        EXPECT_EQ(Log().size(), 0);
        EXPECT_TRUE(schermo->SalvaF.Enabled());
        EXPECT_TRUE((v.guidata ? schermo->IndietroTar : schermo->NoF).Enabled());
    }
}

// The key gone between SALVA and the start of the write-back: nothing is sent, the screen
// says so and stays with the choice; with the key back SALVA writes the set without asking
// again and the ECU holds it.
TEST_P(SalvaORBSimulato, KeyGoneBeforeTheStart_ToldAndNothingSent_SaveWithTheKeyBackWritesTheSet)
{
    Salvo();
    ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\n");
    Avanzo(3000);
    EXPECT_EQ(schermo->Segnalazione.Caption(), kline::TestoChiaveMancante());
    EXPECT_EQ(Log().size(), 0);
    EXPECT_EQ(schermo->FaseCorrente(), screens::SalvaORB::Fase::Scelta);
    ASSERT_TRUE(schermo->SalvaF.Enabled());
    ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\nCHIAVEACCESSO=12345678\r\n");
    int domande = 0;
    shell::prove::ImpostoVisualizzatore([&](const QString &, int, const QString &, int) {
        ++domande;
        return int(shell::Risposta::Si);
    });
    schermo->SalvaF.Click();
    EXPECT_TRUE(schermo->Segnalazione.Caption().isEmpty());
    ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 60000)) << "code " << kline::stato().CodiceRichiesta;
    EXPECT_EQ(domande, 0);
    VerificoEcuUgualeAlSet();
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.9"));
}

TEST_P(SalvaORBSimulato, DamagedImage_NothingIsSent_TheChoiceComesBack)
{
    Salvo();
    // The image damaged between the filing and the tick: one checksum digit changed.
    const QString immagine = ecu::statoProgrammazione().PercorsoParametri.isEmpty()
        ? Membro(".F93").replace(QStringLiteral(".F93"), shell::edizione().EstImmagine)
        : ecu::statoProgrammazione().PercorsoParametri;
    QFile f(immagine);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray testo = f.readAll();
    f.close();
    const qsizetype fineRiga = testo.indexOf("\r\n", testo.indexOf("S2"));
    ASSERT_GT(fineRiga, 0);
    testo[fineRiga - 1] = testo[fineRiga - 1] == '0' ? '1' : '0';
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(testo);
    f.close();

    Avanzo(2000);
    EXPECT_FALSE(Inviata(Accesso));
    EXPECT_EQ(Log().size(), 0);
    EXPECT_EQ(schermo->Segnalazione.Caption(), ecu::images::TestoScarto(immagine, {2, ecu::images::MotivoScarto::RecordErrato}));
    EXPECT_EQ(schermo->FaseCorrente(), screens::SalvaORB::Fase::Scelta);
    EXPECT_TRUE(schermo->SalvaF.Enabled());
    EXPECT_TRUE(schermo->NoF.Enabled());
    EXPECT_TRUE(schermo->EsciF.Enabled());
    EXPECT_FALSE(schermo->Esci.isVisibleTo(schermo));
    EXPECT_FALSE(schermo->LMappe.isEnabled());
    EXPECT_EQ(kline::stato().CodaMessaggi.PosizioneLista, -1);
}

// A working file damaged before SALVA (the image short or with a line that is no word, the
// maps with a digit changed or cut short): after the overwrite question SALVA files nothing
// and sends nothing; the screen names the file and what is wrong with it, and keeps saying so
// while the ECU's status comes and goes and the choice changes; the set it would replace
// stays byte for byte. With the file whole again SALVA files the set and starts the
// write-back.
TEST_P(SalvaORBSimulato, AWorkingFileNotWhole_NamedWithItsReason_NothingFiled_TheSetItWouldReplaceStays)
{
    struct Caso
    {
        const char *nome;
        const char *file;   // the working file damaged
        std::function<QByteArray(QByteArray)> danno;
    };
    const auto riga = [](int n, const QByteArray &testo) {
        return [n, testo](QByteArray t) {
            QList<QByteArray> righe = t.split('\n');
            righe[n - 1] = testo + '\r';
            return righe.join('\n');
        };
    };
    const Caso casi[] = {
        {"ImageShort", "ORBMAPPA.TMP", [](QByteArray t) { return t.left(100 * 8); }},
        {"ImageLineNoWord", "ORBMAPPA.TMP", riga(7, "00X001")},
        // A line written twice: 3124 records, every parameter from it on a word further on.
        {"ImageLineTwice", "ORBMAPPA.TMP", [](QByteArray t) { return t.insert(1561 * 8, t.mid(1561 * 8, 8)); }},
        {"MapDigitChanged", "MAPPA.TMP", [](QByteArray t) {
             const qsizetype i = t.indexOf('\n', 4000) + 4;
             t[i] = t[i] == '9' ? '1' : '9';
             return t;
         }},
        {"MapShort", "MAPPA.TMP", [](QByteArray t) { return t.left(t.size() - 8 * 8); }},
        {"MapLineWithoutItsCR", "MAPPA.TMP", [](QByteArray t) { return t.remove(5 * 8 - 2, 1); }},
    };
    const QString set = QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/ECU/CLIENTE");
    ASSERT_TRUE(shell::CreoPercorso(shell::PercorsoProgramma(QStringLiteral("USER_MAPS\\LPG\\MARCA\\MODELLO\\ECU\\"))));
    const shell::Edizione &e = shell::edizione();
    const QStringList membri{set + e.EstImmagine, set + e.EstMappe, set + e.EstParametri};
    for (const QString &m : membri)
        ambiente.cartella.write(m, "the set filed before, " + m.toLatin1() + "\r\n");
    const auto cartellaSet = [this] { return QDir(ambiente.cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/ECU"))).entryList(QDir::Files); };
    const QStringList primaDelSalva = cartellaSet();
    QStringList domande;
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int) {
        domande << testo;
        return int(shell::Risposta::Si);
    });
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString lavoro = ambiente.cartella.file(QLatin1String(c.file));
        const QByteArray sano = ambiente.cartella.read(QLatin1String(c.file));
        ambiente.cartella.write(QLatin1String(c.file), c.danno(sano));
        const std::optional<files::DannoSet> danno =
            QLatin1String(c.file) == QLatin1String("MAPPA.TMP") ? files::ControlloMappe(lavoro)
                                                         : files::ControlloParametri(lavoro, files::OrigineParametri::LetturaEcu);
        ASSERT_TRUE(danno);
        const QString atteso = Testo("SalvaORB", "SEGNALAZIONE1.12").arg(files::TestoDanno(*danno));
        delete schermo.data();
        domande.clear();
        Apro();
        if (HasFatalFailure())
            return;
        Scelgo();
        prima = ecu.richieste.size();
        schermo->SalvaFClick();
        EXPECT_EQ(schermo->Segnalazione1.Caption(), atteso);
        EXPECT_TRUE(atteso.contains(shell::PercorsoMostrato(lavoro))) << "the file named";
        ASSERT_EQ(domande.size(), 1) << "the overwrite question alone, no box after it";
        EXPECT_EQ(schermo->FaseCorrente(), screens::SalvaORB::Fase::Scelta);
        for (const QString &m : membri)
            EXPECT_EQ(ambiente.cartella.read(m), "the set filed before, " + m.toLatin1() + "\r\n") << m.toStdString();
        EXPECT_EQ(cartellaSet(), primaDelSalva) << "nothing filed beside it";
        // Still told after ten seconds of status answers and a name typed.
        QTest::keyClick(&schermo->NomeOrbMod, Qt::Key_End);
        QTest::keyClicks(&schermo->NomeOrbMod, QStringLiteral("2"));
        Avanzo(10000);
        EXPECT_EQ(schermo->Segnalazione1.Caption(), atteso);
        EXPECT_TRUE(schermo->SalvaF.Enabled());
        EXPECT_EQ(Log().size(), 0) << "nothing asked of the ECU";
        // The file whole again: SALVA files the set and the write-back starts.
        ambiente.cartella.write(QLatin1String(c.file), sano);
        schermo->NomeOrbMod.setText(QStringLiteral("CLIENTE"));
        schermo->SalvaFClick();
        EXPECT_EQ(schermo->FaseCorrente(), screens::SalvaORB::Fase::Attesa);
        EXPECT_NE(schermo->Segnalazione1.Caption(), atteso);
        EXPECT_EQ(ambiente.cartella.read(set + e.EstMappe), ambiente.cartella.read(QStringLiteral("MAPPA.TMP")));
        // The set filed before comes back for the next case.
        ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 60000)) << "code " << kline::stato().CodiceRichiesta;
        for (const QString &m : membri)
            ambiente.cartella.write(m, "the set filed before, " + m.toLatin1() + "\r\n");
    }

    // The user's guide quotes the text of the first case, the folder left out.
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/user-guide.md"));
    ASSERT_TRUE(guida.open(QIODevice::ReadOnly));
    const QString citato = Testo("SalvaORB", "SEGNALAZIONE1.12")
                               .arg(Testo("SEGNALAZIONI", "FILE_CORTO").arg(QStringLiteral(".../ORBMAPPA.TMP"), QStringLiteral("100"),
                                                                         QStringLiteral("3123")));
    EXPECT_TRUE(QString::fromUtf8(guida.readAll()).simplified().contains(u'"' + citato + u'"')) << citato.toStdString();
}

TEST_P(SalvaORBSimulato, EscBeforeTheAccess_StopsTheRunAsEsci_TheGroupOpens)
{
    Salvo();
    ASSERT_TRUE(schermo->Esci.Enabled());
    // With Shift the key does nothing; without it Esc clicks the enabled Esci.
    Tasto(platform::key::Escape, platform::shift::Shift);
    EXPECT_TRUE(gruppi.isEmpty());
    Tasto(platform::key::Escape);
    Avanzo(1000);
    EXPECT_TRUE(schermo.isNull() || !schermo->isVisible());
    EXPECT_EQ(gruppi, QList<int>{3});
    EXPECT_FALSE(Inviata(Accesso));
    EXPECT_EQ(kline::stato().MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x3E", 1)));
}

TEST_P(SalvaORBSimulato, Model93AtEngineState2_WaitsWithItsMessage_StartsWithin200msOfAReadyAnswer)
{
    ecu.live().statoCentralina = {2, 0, 0, 0, 0, 0};
    Salvo();
    Avanzo(1000);
    if (!GetParam().parteB) {
        // The other models do not wait for the engine state.
        EXPECT_TRUE(Inviata(Accesso));
        return;
    }
    EXPECT_FALSE(Inviata(Accesso));
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Testo("SalvaORB", "SEGNALAZIONE.5"));
    EXPECT_FALSE(schermo->Esci.Enabled());
    ecu.live().statoCentralina = {1, 0, 0, 0, 0, 0};
    ASSERT_TRUE(AvanzoFinche([] { return ecu::stato().DatiTempoReale[0].Stato[0] < 2; }, 1000));
    int ms = 0;
    while (!Inviata(Accesso) && ms < 400) {
        Passo();
        ms += 10;
    }
    EXPECT_TRUE(Inviata(Accesso));
    EXPECT_LE(ms, 200 + 100);   // the tick, then the send interval
}

TEST_P(SalvaORBSimulato, SilenceAtAMapWrite_TellsTheMapsWereNotWritten_NothingMoreIsWritten)
{
    Salvo();
    const kline::StatoLink &l = kline::stato();
    ASSERT_TRUE(AvanzoFinche([&] { return l.CodiceRichiesta == 650; }, 60000));
    ecu.muta = true;
    ASSERT_TRUE(AvanzoFinche([&] { return schermo->FaseCorrente() == screens::SalvaORB::Fase::Scelta; }, 10000));
    EXPECT_EQ(schermo->Segnalazione.Caption(),
              shell::SostituiscoMarcatore(Testo("SalvaORB", "SEGNALAZIONE.3"), QStringLiteral("Axx"), shell::edizione().EstMappe));
    EXPECT_TRUE(schermo->SalvaF.Enabled());
    EXPECT_TRUE(schermo->EsciF.Enabled());
    const qsizetype dopo = Log().size();
    ecu.muta = false;
    ASSERT_TRUE(AvanzoFinche([&] { return l.Collegato; }, 10000));
    Avanzo(3000);
    for (const QByteArray &q : Log().mid(dopo))
        EXPECT_FALSE(q.startsWith("\x3B")) << q.toHex().toStdString();
    EXPECT_EQ(l.CodiceRichiesta, -1);
}

TEST_P(SalvaORBSimulato, SilenceAtTheAccess_TheRunStartsOverFromTheAccessOnceTheLinkIsBack)
{
    // The seed request goes unanswered once: the link is rebuilt under 600.
    ecu.aggiungoRegola({0x27, 0x01, ecusim::TipoGuasto::Silenzio});
    Salvo();
    const kline::StatoLink &l = kline::stato();
    const int persi = ambiente.registro.persi;
    ASSERT_TRUE(AvanzoFinche([&] { return ambiente.registro.persi > persi; }, 10000));
    EXPECT_EQ(l.CodiceRichiesta, 600);
    const qsizetype dopo = Log().size();
    ASSERT_TRUE(AvanzoFinche([&] { return l.Collegato && l.CodiceRichiesta == 600 && Inviata(Accesso) && Log().size() > dopo; }, 10000));
    // Restarted: the time-out's failure text gone, the run's Esci back instead of the choice.
    EXPECT_TRUE(schermo->Segnalazione.Caption().isEmpty());
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Testo("SEGNALAZIONI", "SEGNALAZIONE_82"));
    EXPECT_TRUE(schermo->Esci.isVisibleTo(schermo));
    for (QWidget *t : std::initializer_list<QWidget *>{&schermo->SalvaF, &schermo->NoF, &schermo->EsciF})
        EXPECT_FALSE(t->isVisibleTo(schermo)) << t->objectName().toStdString();
    ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 60000)) << "code " << l.CodiceRichiesta;
    QList<QByteArray> accessi;
    for (const QByteArray &q : Log().mid(dopo))
        if (q.startsWith("\x27"))
            accessi << q.left(2);
    ASSERT_EQ(accessi.size(), 2);
    EXPECT_EQ(accessi[0].toHex(), "2701");
    EXPECT_EQ(accessi[1].toHex(), "2702");
    // The run shows as a run again, and its end as after an uncut run.
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.9"));
    EXPECT_TRUE(schermo->TastoOK.isVisibleTo(schermo));
    EXPECT_TRUE(schermo->isEnabled());
    VerificoEcuUgualeAlSet();
}

TEST_P(SalvaORBSimulato, ImageWithALineLost_RefusedNamedBeforeTheEcuIsTouched)
{
    DanneggioERifiuto(false, [](QList<QByteArray> &r) { r.removeAt(2); }, {3, ecu::images::MotivoScarto::Lacuna});
}

TEST_P(SalvaORBSimulato, ImageCutBeforeItsEndRecord_RefusedNamedBeforeTheEcuIsTouched)
{
    DanneggioERifiuto(false, [](QList<QByteArray> &r) { r.removeAt(r.size() - 2); },
                      {0, ecu::images::MotivoScarto::SenzaFine});
}

TEST_P(SalvaORBSimulato, ImageWithoutItsLastDataRecord_RefusedNamedBeforeTheEcuIsTouched)
{
    ecu::images::EsitoControllo corta{0, ecu::images::MotivoScarto::ImmagineCorta};
    corta.ultimoByte = 0xE1847;
    corta.fineArea = 0xE1865;
    // The pieces end with the end record's line and the empty piece after it.
    DanneggioERifiuto(false, [](QList<QByteArray> &r) { r.removeAt(r.size() - 3); }, corta);
}

// The saved image with a blank line after its end record, as an editor may leave it: the
// blank line is skipped and the set goes whole.
TEST_P(SalvaORBSimulato, ImageWithABlankLineAfterItsEndRecord_IsWrittenBackWhole)
{
    Salvo();
    QFile f(Immagine());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\r\n");
    f.close();
    ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 60000)) << "code " << kline::stato().CodiceRichiesta;
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.9"));
    VerificoEcuUgualeAlSet();
}

// The saved image with its records after the first written as S1 records (their 16-bit
// addresses within the page of the parameter area), as another tool may leave it: the S1
// records go where their addresses say and the set goes whole.
TEST_P(SalvaORBSimulato, ImageWithS1Records_IsWrittenBackWhole)
{
    Salvo();
    const QStringList righe = RiscrivoImmagine([](const QStringList &r) { return supporto::Testo(r.mid(0, 2) + supporto::ComeS1(r.mid(2))); });
    ASSERT_GT(righe.size(), 3);
    ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 60000)) << "code " << kline::stato().CodiceRichiesta;
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.9"));
    EXPECT_TRUE(RigheImmagine()[2].startsWith("S1")) << "the image the run took";
    VerificoEcuUgualeAlSet();
}

// The saved image rewritten, before the write-back reads it, into each sound form another
// tool or an editor may leave (supporto::FormeSane): the write-back takes it and the ECU
// holds the set, its identifier the one it was saved with.
class FormaSalvata : public BancoSalva, public testing::WithParamInterface<int>
{
protected:
    FormaSalvata() : BancoSalva(Modello93) {}
};

TEST_P(FormaSalvata, TheImageInEverySoundFormIsWrittenBackWhole)
{
    const supporto::FormaSana forma = supporto::FormeSane()[std::size_t(GetParam())];
    Salvo();
    QByteArray testo;
    const QStringList righe = RiscrivoImmagine([&](const QStringList &r) { return testo = forma.testo(r); });
    ASSERT_GT(righe.size(), 3);
    ASSERT_FALSE(testo.isEmpty());
    const QByteArray identificativo = QByteArray::fromHex(righe[1].mid(18, 22).toLatin1());
    ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 600000)) << "code " << kline::stato().CodiceRichiesta;
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.9"));
    VerificoEcuUgualeAlSet();
    EXPECT_EQ(ecu.flash().Leggo(0xE0004, 11), identificativo) << "the identifier it was saved with";
}

INSTANTIATE_TEST_SUITE_P(Forme, FormaSalvata, testing::Range(0, int(supporto::FormeSane().size())),
                         [](const testing::TestParamInfo<int> &i) {
                             std::string nome = supporto::FormeSane()[std::size_t(i.param)].nome;
                             for (char &c : nome)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return nome;
                         });

TEST_P(SalvaORBSimulato, MapDamagedBeforeTheRetry_RefusedNamedAtTheRetry_NothingWritten)
{
    DanneggioPrimaDellaRipresa(true,
                               [](QByteArray &t) {
                                   const qsizetype i = t.indexOf('\n', 4000) + 4;
                                   t[i] = t[i] == '9' ? '1' : '9';
                               },
                               {0, ecu::images::MotivoScarto::ChecksumMappa});
}

TEST_P(SalvaORBSimulato, ImageDamagedBeforeTheRetry_RefusedNamedAtTheRetry_NothingWritten)
{
    // The second data record lost.
    DanneggioPrimaDellaRipresa(false,
                               [](QByteArray &t) {
                                   const qsizetype da = t.indexOf("\r\nS2", t.indexOf("\r\nS2") + 2) + 2;
                                   t.remove(da, t.indexOf("\r\n", da) + 2 - da);
                               },
                               {3, ecu::images::MotivoScarto::Lacuna});
}

TEST_P(SalvaORBSimulato, MapWithADigitChanged_RefusedNamedBeforeTheEcuIsTouched)
{
    DanneggioERifiuto(true, [](QList<QByteArray> &r) { r[400][3] = r[400][3] == '9' ? '1' : '9'; },
                      {0, ecu::images::MotivoScarto::ChecksumMappa});
}

// The map member as a hand or another system may leave it, LF ends and a blank last line: the
// check and the map writes read it alike, the run sends its records and the ECU holds the set.
TEST_P(SalvaORBSimulato, MapInLfFormWithABlankLastLine_SentAsItsRecords_TheEcuHoldsTheSet)
{
    Salvo();
    ASSERT_FALSE(HasFatalFailure());
    const QString file = Membro(qPrintable(shell::edizione().EstMappe));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray crlf = f.readAll();
    f.close();
    ambiente.cartella.write(QStringLiteral("CRLF.A93"), crlf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(crlf).replace("\r\n", "\n") + "\n");
    f.close();

    ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 60000)) << Log().size() << " requests, code "
                                                                << kline::stato().CodiceRichiesta;
    const auto invio = ecu::images::CostruiscoInvioMappa(mappa, true, GetParam().parteB);
    ASSERT_TRUE(invio);
    const QList<QByteArray> log = Log();
    const QList<QByteArray> scritture = invio->parteA + invio->parteB;
    const qsizetype primo = log.indexOf(scritture.front());
    ASSERT_GE(primo, 0) << "the map writes sent";
    ASSERT_LE(primo + scritture.size(), log.size());
    EXPECT_EQ(log.mid(primo, scritture.size()), scritture);
    EXPECT_EQ(ecusim::ConfrontoSet(ecu, Immagine(), ambiente.cartella.file(QStringLiteral("CRLF.A93"))), QString());
    EXPECT_EQ(gruppi, QList<int>{3});
}

// A map member refused on the save screen, at the tick or after SALVA files it again: the
// reason names the file and the line, nothing reaches the ECU, and the choice is back with
// SALVA enabled, so the installer may file the set again.
TEST_P(SalvaORBSimulato, MapWithALineNoRecord_NamedWithItsLine_SaveEnabledAgain)
{
    DanneggioERifiuto(true, [](QList<QByteArray> &r) { r[20] = "00A000\r"; }, {21, ecu::images::MotivoScarto::RecordMappa});
}

// A value no word holds, line 1 made to agree with it: the whole-file check passes, the
// writes could not carry it.
TEST_P(SalvaORBSimulato, MapValueNoWordHolds_NamedWithItsLine_SaveEnabledAgain)
{
    const QString file = Membro(qPrintable(shell::edizione().EstMappe));
    Salvo();
    ASSERT_FALSE(HasFatalFailure());
    ecu::FileRecord(file).Scrivo(101, "070000");
    ecu::AggiornoChecksumMappa(file);
    ASSERT_TRUE(ecu::images::ControlloMappaIntera(file).valido());
    Avanzo(2000);
    EXPECT_EQ(Log().size(), 0) << "nothing asked of the ECU";
    EXPECT_EQ(schermo->Segnalazione.Caption(), ecu::images::TestoFuoriParola(file, {101, "070000"}));
    EXPECT_TRUE(schermo->Segnalazione.Caption().contains(QStringLiteral("line 101"))) << schermo->Segnalazione.Caption().toStdString();
    EXPECT_EQ(schermo->FaseCorrente(), screens::SalvaORB::Fase::Scelta);
    EXPECT_TRUE(schermo->SalvaF.Enabled());
    EXPECT_EQ(kline::stato().CodaMessaggi.PosizioneLista, -1);
}

// Another ECU answered the reconnection after the access's answer was lost: the screen names
// the serial number that differs with both texts, and says that nothing was written.
TEST_P(SalvaORBSimulato, AnotherEcuAfterTheReconnectionAtTheAccess_NothingIsWrittenIntoIt)
{
    Salvo();
    const kline::StatoLink &l = kline::stato();
    const QString prima = QString::fromLatin1(ecu.profilo().matricola);
    ecu.muta = true;
    ASSERT_TRUE(AvanzoFinche([&] { return !l.Collegato; }, 10000));
    ecu.profilo().matricola = "SN000000777";
    ecu.muta = false;
    const qsizetype dopo = Log().size();
    ASSERT_TRUE(AvanzoFinche([&] { return l.Collegato && schermo->FaseCorrente() == screens::SalvaORB::Fase::Scelta; }, 20000));
    Avanzo(3000);
    for (const QByteArray &q : Log().mid(dopo))
        EXPECT_FALSE(q.startsWith("\x27") || q.startsWith("\x3B") || q.startsWith("\x31")) << q.toHex().toStdString();
    EXPECT_EQ(schermo->Segnalazione.Caption(), AltraCentralina("SEGNALAZIONE.16", prima));
    EXPECT_TRUE(schermo->SalvaF.Enabled());
    EXPECT_EQ(l.CodiceRichiesta, -1);
}

// The same after a write-back that erased and did not complete: the ECU the set was being
// written into holds no whole calibration, and the screen says so; the status stays.
TEST_P(SalvaORBSimulato, AnotherEcuAfterAHalfDoneWriteBack_TellsTheFirstEcuHoldsNoWholeCalibration)
{
    SalvoEInterrompoDopoCancellazione(&screens::SalvaORB::SalvaF);
    if (HasFatalFailure())
        return;
    const kline::StatoLink &l = kline::stato();
    const QString prima = QString::fromLatin1(ecu.profilo().matricola);
    ecu.aggiungoRegola({0x27, 0x01, ecusim::TipoGuasto::Silenzio});
    const int persi = ambiente.registro.persi;
    schermo->SalvaF.Click();
    ASSERT_TRUE(AvanzoFinche([&] { return ambiente.registro.persi > persi; }, 20000)) << "code " << l.CodiceRichiesta;
    ASSERT_EQ(l.CodiceRichiesta, 600);
    ecu.profilo().matricola = "SN000000777";
    const qsizetype dopo = Log().size();
    ASSERT_TRUE(AvanzoFinche([&] { return l.Collegato && l.CodiceRichiesta == -1 && schermo->SalvaF.Enabled(); }, 30000))
        << "code " << l.CodiceRichiesta;
    Avanzo(3000);
    for (const QByteArray &q : Log().mid(dopo))
        EXPECT_FALSE(q.startsWith("\x27") || q.startsWith("\x3B") || q.startsWith("\x31") || q.startsWith("\x34"))
            << q.toHex().toStdString();
    EXPECT_EQ(schermo->Segnalazione.Caption(), AltraCentralina("SEGNALAZIONE.17", prima));
    EXPECT_EQ(schermo->FaseCorrente(), screens::SalvaORB::Fase::Scelta);
    EXPECT_TRUE(ecu::statoProgrammazione().EcuNonIntegra);
}

TEST_P(SalvaORBSimulato, NegativeAnswerToAClearingWrite_TheEcuIsResetUnder9999_TheMapsAreTold)
{
    int azzeramenti = 0;
    ecu.aggiungoServizio(0x3B, 0xB7, [&](ecusim::EcuSimulata &, const QByteArray &) -> std::optional<QByteArray> {
        ++azzeramenti;
        return azzeramenti == 3 ? QByteArray("\x7F\x3B\x22", 3) : QByteArray("\x7B\xB7", 2);
    });
    Salvo();
    const kline::StatoLink &l = kline::stato();
    ASSERT_TRUE(AvanzoFinche([&] { return Inviata(ecu::RichiestaReset()); }, 30000));
    EXPECT_EQ(l.CodiceRichiesta, 9999);
    EXPECT_EQ(azzeramenti, 3);
    EXPECT_FALSE(Inviata(Cancellazione));
    EXPECT_EQ(schermo->Segnalazione.Caption(),
              Testo("SalvaORB", "SEGNALAZIONE.14").arg(Testo("SalvaORB", "PASSO.3"), kline::TestoRispostaNegativa(0x22)));
    EXPECT_FALSE(schermo->Esci.isVisibleTo(schermo));
    EXPECT_TRUE(schermo->EsciF.isVisibleTo(schermo) && schermo->EsciF.Enabled());
    EXPECT_TRUE(schermo->isEnabled());
}

TEST_P(SalvaORBSimulato, NegativeAnswerMidDownload_ResetUnder9999_TheLinkRebuilt_TheTreeFilledAgain)
{
    // The sixth line of the image refused.
    ecu.aggiungoRegola({0x36, -1, ecusim::TipoGuasto::Negativa, 0x72, 5});
    Salvo();
    const kline::StatoLink &l = kline::stato();
    ASSERT_TRUE(AvanzoFinche([&] { return Inviata(ecu::RichiestaReset()); }, 60000)) << "code " << l.CodiceRichiesta;
    EXPECT_EQ(l.CodiceRichiesta, 9999);
    EXPECT_EQ(ecu.flash().Trasferiti.size(), 5);
    EXPECT_FALSE(Inviata(QByteArray(1, char(0x37))));
    EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
    // The refused write and the ECU's reason, which stay after the reset's answer has cleared
    // the status line.
    const QString rifiuto = Testo("SalvaORB", "SEGNALAZIONE.14")
                                .arg(shell::SostituiscoMarcatore(Testo("SalvaORB", "PASSO.7"), QStringLiteral("Fxx"),
                                                                 shell::edizione().EstImmagine),
                                     kline::TestoRispostaNegativa(0x72));
    EXPECT_EQ(schermo->Segnalazione.Caption(), rifiuto);
    EXPECT_FALSE(schermo->BarraPercentuale.isVisibleTo(schermo));
    EXPECT_TRUE(schermo->EsciF.Enabled());
    EXPECT_TRUE(schermo->isEnabled());

    // A folder made meanwhile shows in the tree once the link is back after the reset.
    ASSERT_TRUE(shell::CreoPercorso(shell::PercorsoProgramma(QStringLiteral("USER_MAPS\\LPG\\NUOVA\\"))));
    const int collegamenti = ambiente.registro.stabiliti;
    ASSERT_TRUE(AvanzoFinche([&] { return ambiente.registro.stabiliti > collegamenti && l.CodiceRichiesta == -1; }, 20000))
        << "code " << l.CodiceRichiesta;
    bool nuova = false;
    for (int i = 1; i <= schermo->LMappe.nodeCount(); ++i)
        nuova = nuova || schermo->LMappe.fullPath(schermo->LMappe.keyAt(i)) == QStringLiteral("USER_MAPS\\LPG\\NUOVA");
    EXPECT_TRUE(nuova);
    EXPECT_EQ(fini, 0);
    EXPECT_NE(schermo->FaseCorrente(), screens::SalvaORB::Fase::Fine);
    EXPECT_EQ(schermo->Segnalazione.Caption(), rifiuto);
    // ANNULLA leaves without the write-back, for the tuning group, saying that the erased ECU
    // holds no whole calibration.
    QStringList detti;
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int) {
        detti << testo;
        return int(shell::Risposta::OK);
    });
    schermo->EsciF.Click();
    EXPECT_EQ(detti, QStringList{Testo("SEGNALAZIONI", "SEGNALAZIONE_86")});
    EXPECT_EQ(gruppi, QList<int>{shell::Gruppo::MessaPunto});
}

// A TransferData left unanswered during the write-back: the link is rebuilt and the tree
// filled again shows every fuel folder, the folders down to the one the set was filed in, and
// that folder chosen, as at the screen's load.
TEST_P(SalvaORBSimulato, TransferDataUnanswered_TheTreeFilledAgainShowsAndChoosesTheSavedFolder)
{
    ecu.aggiungoRegola({0x36, -1, ecusim::TipoGuasto::Silenzio, 0, 5, 1000});
    Salvo();
    const kline::StatoLink &l = kline::stato();
    ASSERT_TRUE(AvanzoFinche([&] { return ecu.flash().Trasferiti.size() >= 5; }, 60000)) << "code " << l.CodiceRichiesta;
    const int collegamenti = ambiente.registro.stabiliti;
    ASSERT_TRUE(AvanzoFinche([&] { return ambiente.registro.stabiliti > collegamenti && l.CodiceRichiesta == -1; }, 30000))
        << "code " << l.CodiceRichiesta;
    ecu.cancelloRegole();
    Avanzo(500);
    QStringList percorsi;
    for (int i = 1; i <= schermo->LMappe.nodeCount(); ++i)
        percorsi << schermo->LMappe.fullPath(schermo->LMappe.keyAt(i));
    for (const char *atteso : {"USER_MAPS\\LPG", "USER_MAPS\\CNG", "USER_MAPS\\LPG\\MARCA\\MODELLO\\ECU"})
        EXPECT_TRUE(percorsi.contains(QLatin1String(atteso))) << atteso << ": " << percorsi.join(u'|').toStdString();
    const QString scelto = schermo->LMappe.selectedKey();
    ASSERT_FALSE(scelto.isEmpty()) << "no folder chosen";
    EXPECT_EQ(schermo->LMappe.fullPath(scelto), QStringLiteral("USER_MAPS\\LPG\\MARCA\\MODELLO\\ECU"));
    // Every folder on the way to it is open, so that it shows.
    for (const char *aperto : {"USER_MAPS", "USER_MAPS\\LPG", "USER_MAPS\\LPG\\MARCA", "USER_MAPS\\LPG\\MARCA\\MODELLO"})
        for (int i = 1; i <= schermo->LMappe.nodeCount(); ++i) {
            if (schermo->LMappe.fullPath(schermo->LMappe.keyAt(i)) == QLatin1String(aperto)) {
                EXPECT_TRUE(schermo->LMappe.isExpanded(schermo->LMappe.keyAt(i))) << aperto;
            }
        }
}

TEST_P(SalvaORBSimulato, SilenceAtTheReconnectionAfterTheReset_TheEndStillFollows)
{
    Salvo();
    kline::StatoLink &l = kline::stato();
    ASSERT_TRUE(AvanzoFinche([&] { return l.CodiceRichiesta == 626; }, 60000)) << "code " << l.CodiceRichiesta;
    // The band's time-out step at 626 (the reset answer has dropped the link, so the link
    // itself reaches it only for a request lost at that code): the code kept, the end waited.
    const auto passi = kline::agganci().Videate.find(shell::CodiceVideata::SalvaORB);
    ASSERT_NE(passi, kline::agganci().Videate.end());
    passi->second.TimeOut(626);
    EXPECT_EQ(l.CodiceRichiesta, 626);
    EXPECT_TRUE(schermo->Esci.Enabled());
    EXPECT_TRUE(schermo->Segnalazione.Caption().isEmpty());
    EXPECT_TRUE(schermo->Segnalazione1.Caption().isEmpty());
    EXPECT_FALSE(schermo->BarraPercentuale.isVisibleTo(schermo));
    EXPECT_EQ(l.CodaMessaggi.PosizioneLista, -1);
    EXPECT_NE(schermo->FaseCorrente(), screens::SalvaORB::Fase::Fine);
    // The rebuilt link's identification goes unanswered once: the attempt fails, the next
    // one succeeds, and the end follows.
    ecu.aggiungoRegola({0x1A, -1, ecusim::TipoGuasto::Silenzio});
    const qsizetype dopo = Log().size();
    ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 20000)) << "code " << l.CodiceRichiesta;
    EXPECT_EQ(Log().mid(dopo).count(QByteArray("\x1A\x80", 2)), 2) << "one attempt lost";
    EXPECT_EQ(l.CodiceRichiesta, -1);
    EXPECT_EQ(gruppi, QList<int>{3});
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.9"));
    EXPECT_TRUE(schermo->TastoOK.isVisibleTo(schermo));
    VerificoEcuUgualeAlSet();
}

TEST_P(SalvaORBSimulato, Refusal_ResetsTheEcuWithoutWritingAnything_TheChoiceButtonsHeldUntilTheReset)
{
    Apro();
    ASSERT_TRUE(schermo->NoF.Enabled());
    schermo->NoF.Click();
    EXPECT_EQ(schermo->FaseCorrente(), screens::SalvaORB::Fase::Rifiuto);
    EXPECT_TRUE(files::stato().SalvataggioRifiutato);
    EXPECT_FALSE(schermo->SalvaF.Enabled());
    EXPECT_FALSE(schermo->NoF.Enabled());
    EXPECT_FALSE(schermo->EsciF.Enabled());
    EXPECT_TRUE(schermo->Esci.isVisibleTo(schermo));
    EXPECT_EQ(schermo->Segnalazione1.Caption(), Testo("SalvaORB", "SEGNALAZIONE1.4"));
    ASSERT_TRUE(AvanzoFinche([&] { return Inviata(ecu::RichiestaReset()); }, 5000));
    QList<QByteArray> attese;
    if (!GetParam().parteB)
        attese << QByteArray("\x3B\xCE\x00", 3);
    attese << ecu::RichiestaReset();
    QList<QByteArray> log = Log();
    ASSERT_GE(log.size(), attese.size());
    for (qsizetype i = 0; i < attese.size(); ++i)
        EXPECT_EQ(log[i].toHex(), attese[i].toHex());
    EXPECT_EQ(kline::stato().CodiceRichiesta, 625);
    EXPECT_FALSE(schermo->SalvaF.Enabled());
    EXPECT_FALSE(schermo->NoF.Enabled());
    EXPECT_FALSE(schermo->EsciF.Enabled());

    // After the reset answer the link is rebuilt and the end follows, with the refusal's text.
    ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 20000)) << "code " << kline::stato().CodiceRichiesta;
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.12"));
    EXPECT_TRUE(schermo->TastoOK.isVisibleTo(schermo));
    EXPECT_EQ(gruppi, QList<int>{3});
    log = Log();
    for (const QByteArray &q : log)
        EXPECT_FALSE(q.startsWith("\x3B\xB7") || q.startsWith("\x31") || q.startsWith("\x34") || q.startsWith("\x36"))
            << q.toHex().toStdString();
    EXPECT_TRUE(ecu.memoria().scrittureConfermate.empty());
    EXPECT_TRUE(ecu.flash().Trasferiti.isEmpty());
    EXPECT_TRUE(ecu.flash().Aperture.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Membro(".F93")));
    EXPECT_FALSE(QFileInfo::exists(ambiente.cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA"))));
    schermo->TastoOK.Click();
    EXPECT_EQ(gruppi, (QList<int>{3, 3}));
}

// Ctrl+F5 in the main menu with the image changed opens the save screen over the menu, which is
// out of sight while the screen is open; NO and the switch to offline then leave the offline
// menu in view and working: F2 opens the tuning group.
TEST_P(SalvaORBSimulato, OfflineFromTheSaveScreen_LeavesTheOfflineMenuWorking)
{
    QStringList messaggi;
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int) {
        messaggi << testo;
        return int(shell::Risposta::OK);
    });
    auto finestra = std::make_unique<screens::MDISeqF>();
    // The main window's reader of the installation words goes with it: the guided tests
    // after this one build their steps without it.
    const auto via = qScopeGuard([&] {
        finestra.reset();
        shell::ImpostoLettoreParole({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    finestra->Carico();
    finestra->show();
    screens::ImpostoUsciteSalvaORB({&screens::AproGruppo, [](int) {}, &screens::PassoOffline});
    ASSERT_TRUE(AvanzoFinche([] { return kline::stato().Collegato && kline::stato().PossoInviare; }, 3000));
    screens::SeqFasato *menu = screens::MenuPrincipale();
    ASSERT_NE(menu, nullptr);
    shell::stato().ParametriModificati = true;
    QTest::keyClick(menu, Qt::Key_F5, Qt::ControlModifier);
    schermo = dynamic_cast<screens::SalvaORB *>(shell::VideataInFronte());
    ASSERT_FALSE(schermo.isNull());
    EXPECT_EQ(schermo->CodiceMenu(), 90);
    EXPECT_TRUE(schermo->isVisible());
    EXPECT_FALSE(menu->isVisible()) << "no part of the menu beside the screen";
    ASSERT_TRUE(AvanzoFinche([&] { return schermo->NoF.Enabled(); }, 5000));
    schermo->NoF.Click();
    ASSERT_TRUE(AvanzoFinche([] { return shell::stato().ModoOffline; }, 30000)) << "code " << kline::stato().CodiceRichiesta;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(schermo.isNull() || !schermo->isVisible());
    EXPECT_EQ(messaggi, QStringList{shell::LeggoTesto(QStringLiteral("SeqFasato"), QStringLiteral("MODALITA.1"))});
    ASSERT_EQ(screens::MenuPrincipale(), menu);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->isEnabled());
    for (int g = 0; g < screens::NumeroGruppi; ++g)
        EXPECT_TRUE(menu->TastoGruppo[g].isEnabled()) << g;
    QTest::keyClick(menu, Qt::Key_F2);
    EXPECT_EQ(shell::stato().GruppoAttivo, shell::Gruppo::MessaPunto);
    EXPECT_FALSE(kline::stato().Collegato) << "offline: no link";
}

// NO when the ECU loses the reset's answer or refuses one of the refusal's requests once: the
// request goes again from the start list once the link is back, the ECU is reset at most
// twice, and the end with the refusal's text and OK follows; nothing more is sent after it.
struct GuastoRifiuto
{
    const char *nome;
    std::uint8_t servizio;
    int lid;
    ecusim::TipoGuasto tipo;
};

class RifiutoGuasto : public BancoSalva, public testing::WithParamInterface<std::tuple<Modello, GuastoRifiuto>>
{
protected:
    RifiutoGuasto() : BancoSalva(std::get<0>(GetParam())) {}
};

TEST_P(RifiutoGuasto, TheRefusalEndsWithItsTextAndOkAfterAtMostTwoResets)
{
    const GuastoRifiuto &g = std::get<1>(GetParam());
    QStringList avvisi;
    const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta,
                                              [&](const QString &t) { avvisi << t; });
    ecu.aggiungoRegola({g.servizio, g.lid, g.tipo, 0x22, 0, 1});
    Apro();
    ASSERT_TRUE(schermo->NoF.Enabled());
    schermo->NoF.Click();
    const kline::StatoLink &l = kline::stato();
    QStringList testi;
    const bool finito = AvanzoFinche([&] {
        if (!schermo.isNull() && !testi.contains(schermo->Segnalazione.Caption()))
            testi << schermo->Segnalazione.Caption();
        return Finito() || Log().count(ecu::RichiestaReset()) > 4;
    }, 60000);
    QObject::disconnect(connessione);
    const QList<QByteArray> log = Log();
    const int rifiutati = g.tipo == ecusim::TipoGuasto::Negativa && g.servizio == 0x11 ? 1 : 0;
    ASSERT_TRUE(finito) << "code " << l.CodiceRichiesta;
    EXPECT_LE(log.count(ecu::RichiestaReset()) - rifiutati, 2);
    EXPECT_GE(log.count(ecu::RichiestaReset()) - rifiutati, 1);
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.12"));
    EXPECT_TRUE(schermo->TastoOK.isVisibleTo(schermo) && schermo->TastoOK.Enabled());
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_EQ(l.CodiceRichiesta, -1);
    EXPECT_EQ(l.SequenzaMessaggi.PosizioneLista, -1);
    EXPECT_EQ(gruppi, QList<int>{3});
    // On the way the screen never told a failed write-back, nor a set not read.
    for (const char *chiave : {"SEGNALAZIONE.3", "SEGNALAZIONE.11"})
        EXPECT_FALSE(testi.contains(shell::SostituiscoMarcatore(
            shell::SostituiscoMarcatore(Testo("SalvaORB", chiave), QStringLiteral("Axx"), shell::edizione().EstMappe),
            QStringLiteral("Fxx"), shell::edizione().EstImmagine)))
            << chiave;
    EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'|').toStdString();
    for (const QByteArray &q : log)
        EXPECT_FALSE(q.startsWith("\x3B\xB7") || q.startsWith("\x31") || q.startsWith("\x34") || q.startsWith("\x36")
                     || q.startsWith("\x27"))
            << q.toHex().toStdString();
    // The end stays: no request of the refusal goes again.
    const qsizetype dopo = log.size();
    Avanzo(10000);
    EXPECT_EQ(Log().size(), dopo) << "only the keep-alive goes on";
    EXPECT_TRUE(Finito());
    schermo->TastoOK.Click();
    EXPECT_EQ(gruppi, (QList<int>{3, 3}));
}

// An ECU that never confirms the refusal's request, by silence or by refusal: the request
// goes out three times, then the refusal is given up with the reason told and the choice back;
// nothing more is sent.
struct RifiutoSenzaFine
{
    const char *nome;
    bool silenzio;
};

class RifiutoMancato : public BancoSalva, public testing::WithParamInterface<std::tuple<Modello, RifiutoSenzaFine>>
{
protected:
    RifiutoMancato() : BancoSalva(std::get<0>(GetParam())) {}
};

TEST_P(RifiutoMancato, TheRequestGoesThreeTimesThenTheRefusalIsGivenUpWithItsReason)
{
    const bool modello93 = std::get<0>(GetParam()).parteB;
    const bool silenzio = std::get<1>(GetParam()).silenzio;
    const QByteArray primo = modello93 ? ecu::RichiestaReset() : QByteArray("\x3B\xCE\x00", 3);
    if (silenzio) {
        ecu.aggiungoRegola({0x11, 0x01, ecusim::TipoGuasto::Silenzio, 0, 0, -1});
    } else if (modello93) {
        // The refusal's resets refused, the band's resets between them answered (each rule
        // counts the resets the rules before it let through).
        for (int salta : {0, 1, 2})
            ecu.aggiungoRegola({0x11, 0x01, ecusim::TipoGuasto::Negativa, 0x22, salta, 1});
    } else {
        ecu.aggiungoRegola({0x3B, 0xCE, ecusim::TipoGuasto::Negativa, 0x22, 0, -1});
    }
    Apro();
    schermo->NoF.Click();
    const kline::StatoLink &l = kline::stato();
    ASSERT_TRUE(AvanzoFinche([&] { return schermo->FaseCorrente() == screens::SalvaORB::Fase::Scelta; }, 90000))
        << Log().count(primo) << " requests, code " << l.CodiceRichiesta;
    // On model 93 the band's reset after each refusal is the same request.
    EXPECT_EQ(Log().count(primo), modello93 && !silenzio ? 6 : 3);
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.13"));
    EXPECT_EQ(schermo->Segnalazione1.Caption(),
              silenzio ? kline::TestoInterruzione("MOTIVO.SILENZIO") : kline::TestoRispostaNegativa(0x22));
    for (QWidget *t : std::initializer_list<QWidget *>{&schermo->SalvaF, &schermo->NoF, &schermo->EsciF})
        EXPECT_TRUE(t->isVisibleTo(schermo) && t->isEnabled()) << t->objectName().toStdString();
    EXPECT_FALSE(schermo->Esci.isVisibleTo(schermo));
    EXPECT_TRUE(schermo->isEnabled());
    ASSERT_TRUE(AvanzoFinche([&] { return l.Collegato && l.PossoInviare && l.CodiceRichiesta == -1; }, 30000));
    const qsizetype dopo = Log().size();
    Avanzo(10000);
    for (const QByteArray &q : Log().mid(dopo))
        EXPECT_FALSE(q.startsWith("\x11") || q.startsWith("\x3B")) << q.toHex().toStdString();
    EXPECT_EQ(l.SequenzaMessaggi.PosizioneLista, -1);
    EXPECT_TRUE(gruppi.isEmpty()) << "the screen stays for the installer to choose";
}

INSTANTIATE_TEST_SUITE_P(
    Guasti, RifiutoMancato,
    testing::Combine(testing::Values(Modello93, ModelloTkr),
                     testing::Values(RifiutoSenzaFine{"NeverAnswered", true}, RifiutoSenzaFine{"AlwaysRefused", false})),
    [](const testing::TestParamInfo<std::tuple<Modello, RifiutoSenzaFine>> &i) {
        return std::string(std::get<0>(i.param).nome) + "_" + std::get<1>(i.param).nome;
    });

// NO with every reset refused, as ecusim's "fault 11 negative 22" leaves it: the refusal is
// tried three times, then given up with the ECU's reason on the screen, which the status
// answers of the next seconds leave in place; Save, No and Cancel are offered again and No
// tries again. The link goes on (the ECU is polled), so the screen opened again allows Save
// and No at the first status answer. Played by the mouse and by the keyboard: No by its Alt
// letter as the language file gives it, Cancel by Esc.
class OgniResetRifiutato : public BancoSalva, public testing::WithParamInterface<std::tuple<Modello, bool>>
{
protected:
    OgniResetRifiutato() : BancoSalva(std::get<0>(GetParam())) {}
    bool tastiera() const { return std::get<1>(GetParam()); }

    // A button pressed by the installer: clicked, or by its Alt letter; the button shows its
    // press first.
    void Premo(platform::CommandButton &tasto, const std::function<bool()> &premuto)
    {
        if (!tastiera()) {
            tasto.Click();
            return;
        }
        ASSERT_TRUE(provatasti::PremoAlt(tasto)) << tasto.Caption().toStdString();
        ASSERT_TRUE(QTest::qWaitFor(premuto, 2000)) << tasto.objectName().toStdString();
    }
    void Annullo()
    {
        if (tastiera())
            EXPECT_TRUE(provatasti::Tasto(Qt::Key_Escape));
        else
            schermo->EsciF.Click();
    }
};

TEST_P(OgniResetRifiutato, TheRefusalIsToldOnAUsableScreen_NoAndSaveOfferedAgain_ReopenedItAllowsBoth)
{
    ecu.aggiungoRegola({0x11, 0x01, ecusim::TipoGuasto::Negativa, 0x22, 0, -1});
    Apro();
    schermo->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
    const kline::StatoLink &l = kline::stato();
    const QString motivo = kline::TestoRispostaNegativa(0x22);
    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);
        ASSERT_TRUE(schermo->NoF.Enabled());
        ASSERT_NO_FATAL_FAILURE(
            Premo(schermo->NoF, [&] { return schermo->FaseCorrente() == screens::SalvaORB::Fase::Rifiuto; }));
        ASSERT_EQ(schermo->FaseCorrente(), screens::SalvaORB::Fase::Rifiuto);
        ASSERT_TRUE(AvanzoFinche([&] { return schermo->FaseCorrente() == screens::SalvaORB::Fase::Scelta; }, 120000))
            << "code " << l.CodiceRichiesta << ", " << schermo->Segnalazione1.Caption().toStdString();
        ASSERT_TRUE(AvanzoFinche([&] { return l.Collegato && l.PossoInviare && l.CodiceRichiesta == -1; }, 30000))
            << "code " << l.CodiceRichiesta;
        // Ten seconds of status answers later the screen still says why.
        const qsizetype sondaggi = ecu.richieste.count(QByteArray("\x21\xA7", 2));
        Avanzo(10000);
        EXPECT_GT(ecu.richieste.count(QByteArray("\x21\xA7", 2)), sondaggi + 10) << "the ECU is polled";
        EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.13"));
        EXPECT_EQ(schermo->Segnalazione1.Caption(), motivo);
        EXPECT_TRUE(schermo->isEnabled());
        for (QWidget *t : std::initializer_list<QWidget *>{&schermo->SalvaF, &schermo->NoF, &schermo->EsciF})
            EXPECT_TRUE(t->isVisibleTo(schermo) && t->isEnabled()) << t->objectName().toStdString();
        EXPECT_EQ(l.SequenzaMessaggi.PosizioneLista, -1);
        // The keys go on reaching the screen: a control of it has the focus.
        EXPECT_TRUE(QApplication::focusWidget() && schermo->isAncestorOf(QApplication::focusWidget()));
    }
    EXPECT_TRUE(ecu.memoria().scrittureConfermate.empty());
    EXPECT_TRUE(ecu.flash().Aperture.isEmpty());

    // The user's guide quotes the screen's text for it.
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/user-guide.md"));
    ASSERT_TRUE(guida.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(guida.readAll()).simplified().contains(u'"' + Testo("SalvaORB", "SEGNALAZIONE.13") + u'"'));

    // Cancel, and the screen opened again: Save and No at the first status answer.
    Annullo();
    EXPECT_EQ(gruppi, QList<int>{shell::Gruppo::MessaPunto});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete schermo.data();
    Apro();
    EXPECT_TRUE(schermo->SalvaF.Enabled());
    EXPECT_TRUE(schermo->NoF.Enabled());
}

INSTANTIATE_TEST_SUITE_P(Guasti, OgniResetRifiutato, testing::Combine(testing::Values(Modello93, ModelloTkr), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Modello, bool>> &info) {
                             return std::string(std::get<0>(info.param).nome) + (std::get<1>(info.param) ? "_ByKeys" : "_ByMouse");
                         });

// A write-back that does not complete, by silence at a step or by a write the ECU refuses:
// the screen names what failed, keeps the set's folder and names (also when SALVA was pressed
// from the brand box, as Alt+S leaves the focus there), and SALVA files the same set again
// without asking and writes it back; the ECU then holds the set.
struct Interruzione
{
    const char *nome;
    int codice;                 // silence from the request of this code on; 0: a refusal
    std::uint8_t servizio = 0;  // the refusal: its request and how many of them go through first
    int lid = -1;
    int salta = 0;
    std::uint8_t nrc = 0;
    int passo = 0;              // [SALVAORB] "PASSO." of the refused write
};

class CorsaInterrotta : public BancoSalva, public testing::WithParamInterface<std::tuple<Modello, Interruzione>>
{
protected:
    CorsaInterrotta() : BancoSalva(std::get<0>(GetParam())) {}
};

TEST_P(CorsaInterrotta, SaveWritesTheSameSetAgain_TheEcuHoldsIt)
{
    const Interruzione &c = std::get<1>(GetParam());
    const kline::StatoLink &l = kline::stato();
    const shell::Edizione &e = shell::edizione();
    if (c.codice == 0)
        ecu.aggiungoRegola({c.servizio, c.lid, ecusim::TipoGuasto::Negativa, c.nrc, c.salta, 1});
    Apro();
    schermo->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
    Scelgo();
    schermo->NomeMarca.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(schermo->NomeMarca.hasFocus());
    const QStringList nomi = Nomi();
    prima = ecu.richieste.size();
    schermo->SalvaFClick();
    ASSERT_EQ(schermo->FaseCorrente(), screens::SalvaORB::Fase::Attesa);
    EXPECT_EQ(Nomi(), nomi) << "locked, not left by the installer";

    QString atteso;
    if (c.codice != 0) {
        ASSERT_TRUE(AvanzoFinche([&] { return l.CodiceRichiesta == c.codice; }, 60000)) << "code " << l.CodiceRichiesta;
        ecu.muta = true;
        // The first clearing write waits as long as an erase.
        ASSERT_TRUE(AvanzoFinche([&] { return schermo->FaseCorrente() == screens::SalvaORB::Fase::Scelta; }, 15000))
            << "code " << l.CodiceRichiesta;
        atteso = c.codice == 650 ? shell::SostituiscoMarcatore(Testo("SalvaORB", "SEGNALAZIONE.3"), QStringLiteral("Axx"), e.EstMappe)
                                 : shell::SostituiscoMarcatore(Testo("SalvaORB", "SEGNALAZIONE.11"), QStringLiteral("Fxx"), e.EstImmagine);
        ecu.muta = false;
    } else {
        ASSERT_TRUE(AvanzoFinche([&] { return schermo->FaseCorrente() == screens::SalvaORB::Fase::Scelta; }, 60000))
            << "code " << l.CodiceRichiesta;
        const QString passo = shell::SostituiscoMarcatore(
            shell::SostituiscoMarcatore(Testo("SalvaORB", qPrintable(QStringLiteral("PASSO.%1").arg(c.passo))),
                                        QStringLiteral("Axx"), e.EstMappe),
            QStringLiteral("Fxx"), e.EstImmagine);
        atteso = Testo("SalvaORB", "SEGNALAZIONE.14").arg(passo, kline::TestoRispostaNegativa(c.nrc));
        EXPECT_EQ(l.CodiceRichiesta, 9999) << "the half-written ECU reset";
    }
    EXPECT_EQ(schermo->Segnalazione.Caption(), atteso);
    EXPECT_EQ(schermo->Segnalazione.ForeColor(), platform::colour::Red);
    // The choice's buttons, not Esci: leaving is NO or ANNULLA.
    for (QWidget *t : std::initializer_list<QWidget *>{&schermo->SalvaF, &schermo->NoF, &schermo->EsciF})
        EXPECT_TRUE(t->isVisibleTo(schermo)) << t->objectName().toStdString();
    EXPECT_FALSE(schermo->Esci.isVisibleTo(schermo));

    // Once the link is back and the ECU status allows it, SALVA is usable; the text stays.
    ASSERT_TRUE(AvanzoFinche([&] { return l.Collegato && l.CodiceRichiesta == -1 && schermo->SalvaF.Enabled(); }, 30000))
        << "code " << l.CodiceRichiesta;
    Avanzo(1000);
    EXPECT_EQ(schermo->Segnalazione.Caption(), atteso);
    EXPECT_EQ(Nomi(), nomi);
    EXPECT_FALSE(schermo->NomeMarca.isEnabled());
    EXPECT_TRUE(schermo->NoF.Enabled());
    EXPECT_TRUE(schermo->EsciF.Enabled());

    int domande = 0;
    shell::prove::ImpostoVisualizzatore([&](const QString &, int, const QString &, int) {
        ++domande;
        return int(shell::Risposta::No);
    });
    const qsizetype dopo = Log().size();
    schermo->SalvaF.Click();
    ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 60000)) << "code " << l.CodiceRichiesta;
    EXPECT_EQ(domande, 0) << "the same set, not a replacement to confirm";
    ASSERT_FALSE(Log().mid(dopo).isEmpty());
    EXPECT_EQ(Log().mid(dopo).first().toHex(), "2701");
    VerificoEcuUgualeAlSet();
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.9"));
    EXPECT_EQ(Nomi(), nomi);
}

INSTANTIATE_TEST_SUITE_P(
    Interruzioni, CorsaInterrotta,
    testing::Combine(testing::Values(Modello93, ModelloTkr),
                     testing::Values(Interruzione{"SilenceAtTheClearing", 660}, Interruzione{"SilenceAtTheMaps", 650},
                                     Interruzione{"SilenceMidTransfer", 620},
                                     Interruzione{"TesterIdentityRefused", 0, 0x3B, 0x98, 0, 0x22, 1},
                                     Interruzione{"MapWriteRefused", 0, 0x3B, 0xBD, 0, 0x31, 4},
                                     Interruzione{"EraseRefused", 0, 0x31, 0x02, 0, 0x22, 5},
                                     Interruzione{"TransferLineRefused", 0, 0x36, -1, 5, 0x72, 7})),
    [](const testing::TestParamInfo<std::tuple<Modello, Interruzione>> &i) {
        return std::string(std::get<0>(i.param).nome) + "_" + std::get<1>(i.param).nome;
    });

// The ECU refusing the security access (0x7F 0x27 0x22): each refusal resets it and the run
// asks again once the link is back; the third refusal gives the run up with its text and the
// choice whole, nothing written; an access granted at the third asking still writes the set.
struct CasoAccessoRifiutato
{
    const char *nome;
    int rifiuti;    // refusals before the ECU grants the access; -1: never
};

class AccessoRifiutato : public BancoSalva, public testing::WithParamInterface<std::tuple<Modello, CasoAccessoRifiutato>>
{
protected:
    AccessoRifiutato() : BancoSalva(std::get<0>(GetParam())) {}
};

TEST_P(AccessoRifiutato, GivenUpAtTheThirdRefusalWithItsTextAndTheChoice_GrantedAtTheThirdWritesTheSet)
{
    const CasoAccessoRifiutato &c = std::get<1>(GetParam());
    ecu.aggiungoRegola({0x27, 0x01, ecusim::TipoGuasto::Negativa, 0x22, 0, c.rifiuti});
    const QByteArray flash = ecu.flash().Leggo(0xE0000, 0x4000);
    const auto mappe = ecu.memoria().mappe;
    Salvo();
    if (HasFatalFailure())
        return;
    const auto accessi = [&] { return Log().count(Accesso); };
    if (c.rifiuti < 0) {
        ASSERT_TRUE(AvanzoFinche([&] { return schermo->FaseCorrente() == screens::SalvaORB::Fase::Scelta; }, 60000))
            << "code " << kline::stato().CodiceRichiesta;
        EXPECT_EQ(accessi(), kline::MassimoRifiutiAccesso);
        EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.15"));
        for (platform::CommandButton *t : {&schermo->SalvaF, &schermo->NoF, &schermo->EsciF}) {
            EXPECT_TRUE(t->isVisibleTo(schermo)) << t->objectName().toStdString();
            EXPECT_TRUE(t->Enabled()) << t->objectName().toStdString();
        }
        EXPECT_FALSE(schermo->Esci.isVisibleTo(schermo));
        Avanzo(10000);
        EXPECT_EQ(accessi(), kline::MassimoRifiutiAccesso) << "not asked again";
        for (const QByteArray &q : Log())
            EXPECT_FALSE(q.startsWith("\x3B") || q.startsWith("\x31") || q.startsWith("\x34")) << q.toHex().toStdString();
        EXPECT_EQ(ecu.flash().Leggo(0xE0000, 0x4000), flash);
        EXPECT_EQ(ecu.memoria().mappe, mappe);
        EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.15"));
        EXPECT_TRUE(schermo->SalvaF.Enabled());
        EXPECT_FALSE(ecu::statoProgrammazione().EcuNonIntegra) << "nothing erased";
        return;
    }
    ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 90000)) << "code " << kline::stato().CodiceRichiesta;
    EXPECT_EQ(accessi(), c.rifiuti + 1);
    VerificoEcuUgualeAlSet();
    EXPECT_FALSE(ecu::statoProgrammazione().EcuNonIntegra) << "the run completed";
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.9"));
}

INSTANTIATE_TEST_SUITE_P(
    Rifiuti, AccessoRifiutato,
    testing::Combine(testing::Values(Modello93, ModelloTkr),
                     testing::Values(CasoAccessoRifiutato{"RefusedForGood", -1}, CasoAccessoRifiutato{"GrantedAtTheThirdTry", 2})),
    [](const testing::TestParamInfo<std::tuple<Modello, CasoAccessoRifiutato>> &i) {
        return std::string(std::get<0>(i.param).nome) + "_" + std::get<1>(i.param).nome;
    });

// A write-back that erased and lost its link mid-transfer: Cancel tells that the ECU holds no
// whole calibration before the tuning group opens, and the state stays until a run completes.
TEST_P(SalvaORBSimulato, CancelAfterAHalfDoneWriteBack_TellsTheEcuHoldsNoWholeCalibration)
{
    Salvo();
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(ecu::statoProgrammazione().EcuNonIntegra);
    CorsaInterrottaDopoCancellazione(schermo->EsciF);
    if (HasFatalFailure())
        return;
    QStringList detti;
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int) {
        detti << testo;
        return int(shell::Risposta::OK);
    });
    schermo->EsciF.Click();
    EXPECT_EQ(detti, QStringList{Testo("SEGNALAZIONI", "SEGNALAZIONE_86")});
    EXPECT_TRUE(gruppi.contains(int(shell::Gruppo::MessaPunto)));
    EXPECT_TRUE(ecu::statoProgrammazione().EcuNonIntegra) << "until a run completes";
}

// A write-back into ECU A that erased and did not complete, then ECU B answers and takes the
// set whole: A's mark stays and the main window's status line names A by its serial number;
// A back, its status is the plain notice, and the set written whole into it clears the mark.
TEST_P(SalvaORBSimulato, HalfDoneWriteBackThenAnotherEcuWrittenWhole_TheFirstStaysMarkedAndNamedUntilWritten)
{
    auto finestra = std::make_unique<screens::MDISeqF>();
    const auto via = qScopeGuard([&] {
        finestra.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    finestra->resize(1100, 800);
    finestra->show();
    shell::prove::ImpostoVisualizzatore([](const QString &, int, const QString &, int) { return int(shell::Risposta::Si); });
    const kline::StatoLink &l = kline::stato();
    const auto stato = [&] {
        finestra->DurataNeg.elapse();
        return finestra->Segnalazione1.Caption();
    };
    // Another ECU on the line: the link lost and rebuilt with the serial number given.
    const auto collego = [&](const QByteArray &matricola) {
        ecu.muta = true;
        ASSERT_TRUE(AvanzoFinche([&] { return !l.Collegato; }, 15000));
        ecu.profilo().matricola = matricola;
        ecu.muta = false;
        ASSERT_TRUE(AvanzoFinche([&] { return l.Collegato && l.CodiceRichiesta == -1 && l.PossoInviare; }, 30000))
            << "code " << l.CodiceRichiesta;
        ASSERT_EQ(l.IdentificazioneECU.Matricola, QString::fromLatin1(matricola));
    };
    const QByteArray a = ecu.profilo().matricola;
    const QString nonIntegra = Testo("SEGNALAZIONI", "SEGNALAZIONE_86");
    const QString nominataA = Testo("SEGNALAZIONI", "SEGNALAZIONE_87").arg(QString::fromLatin1(a));
    ASSERT_NE(nominataA, Testo("SEGNALAZIONI", "SEGNALAZIONE_87")) << "the key has a place for the serial number";

    SalvoEInterrompoDopoCancellazione(&screens::SalvaORB::SalvaF);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(stato(), nonIntegra);

    collego("SN000000777");
    if (HasFatalFailure())
        return;
    EXPECT_EQ(stato(), nominataA) << "A is not the ECU connected";
    schermo->SalvaF.Click();
    ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 90000)) << "code " << l.CodiceRichiesta;
    VerificoEcuUgualeAlSet();
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.9"));
    ASSERT_TRUE(AvanzoFinche([&] { return l.Collegato && l.CodiceRichiesta == -1; }, 30000));
    EXPECT_EQ(ecu::AreeNonIntegreDi(ecu::EcuCollegata()), 0) << "B is whole";
    EXPECT_TRUE(ecu::statoProgrammazione().EcuNonIntegra) << "A's mark stays";
    EXPECT_EQ(stato(), nominataA);

    collego(a);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(stato(), nonIntegra) << "A connected again";
    delete schermo.data();
    Salvo();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(AvanzoFinche([&] { return Finito(); }, 90000)) << "code " << l.CodiceRichiesta;
    VerificoEcuUgualeAlSet();
    EXPECT_FALSE(ecu::statoProgrammazione().EcuNonIntegra) << "A written whole";
    EXPECT_EQ(stato(), QString());
}

// The same half-done write-back in the guided installation: the step's EXIT (before its
// question) and BACK each tell once that the ECU holds no whole calibration, then leave.
enum class UscitaGuidata { Esci, Indietro };

struct CasoUscitaGuidata
{
    const char *nome;
    UscitaGuidata uscita;
};

class UscitaGuidataDopoCancellazione : public BancoSalva,
                                       public testing::WithParamInterface<std::tuple<Modello, CasoUscitaGuidata>>
{
protected:
    UscitaGuidataDopoCancellazione() : BancoSalva(std::get<0>(GetParam())) {}
};

TEST_P(UscitaGuidataDopoCancellazione, GuidedWayOutAfterAHalfDoneWriteBack_TellsTheEcuHoldsNoWholeCalibrationOnce)
{
    const CasoUscitaGuidata &c = std::get<1>(GetParam());
    shell::StatoShell &sh = shell::stato();
    sh.ProceduraGuidataAttiva = true;
    sh.PassoGuidato = 3;
    Apro("");
    if (HasFatalFailure())
        return;
    Salvo("", false);
    if (HasFatalFailure())
        return;
    platform::CommandButton &tasto = c.uscita == UscitaGuidata::Esci ? schermo->EsciF : schermo->IndietroTar;
    CorsaInterrottaDopoCancellazione(tasto);
    if (HasFatalFailure())
        return;
    QStringList detti;
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int) {
        detti << testo;
        return int(shell::Risposta::Si);
    });
    tasto.Click();
    const QString avviso = Testo("SEGNALAZIONI", "SEGNALAZIONE_86");
    EXPECT_EQ(detti.count(avviso), 1);
    ASSERT_FALSE(detti.isEmpty());
    EXPECT_EQ(detti.first(), avviso);
    if (c.uscita == UscitaGuidata::Esci) {
        EXPECT_EQ(detti, (QStringList{avviso, Testo("SEGNALAZIONI", "SEGNALAZIONE_54")}));
        EXPECT_FALSE(sh.ProceduraGuidataAttiva);
    } else {
        EXPECT_EQ(detti, QStringList{avviso});
        EXPECT_EQ(sh.PassoGuidato, 2);
        EXPECT_FALSE(sh.DirezioneAvanti);
    }
    EXPECT_TRUE(schermo.isNull() || !schermo->isVisible());
    EXPECT_NE(sh.VideataAttiva, shell::CodiceVideata::SalvaORB);
    EXPECT_TRUE(ecu::statoProgrammazione().EcuNonIntegra) << "until a run completes";
}

INSTANTIATE_TEST_SUITE_P(
    Uscite, UscitaGuidataDopoCancellazione,
    testing::Combine(testing::Values(Modello93, ModelloTkr),
                     testing::Values(CasoUscitaGuidata{"Exit", UscitaGuidata::Esci},
                                     CasoUscitaGuidata{"Back", UscitaGuidata::Indietro})),
    [](const testing::TestParamInfo<std::tuple<Modello, CasoUscitaGuidata>> &i) {
        return std::string(std::get<0>(i.param).nome) + "_" + std::get<1>(i.param).nome;
    });

const GuastoRifiuto RispostaResetPersa{"ResetAnswerLost", 0x11, 0x01, ecusim::TipoGuasto::Silenzio};
const GuastoRifiuto ResetRifiutato{"ResetRefused", 0x11, 0x01, ecusim::TipoGuasto::Negativa};

// Model 93 sends the reset alone; the other models the changeover command first.
INSTANTIATE_TEST_SUITE_P(
    Guasti, RifiutoGuasto,
    testing::Values(std::make_tuple(Modello93, RispostaResetPersa), std::make_tuple(Modello93, ResetRifiutato),
                    std::make_tuple(ModelloTkr, RispostaResetPersa), std::make_tuple(ModelloTkr, ResetRifiutato),
                    std::make_tuple(ModelloTkr, GuastoRifiuto{"CommandRefused", 0x3B, 0xCE, ecusim::TipoGuasto::Negativa})),
    [](const testing::TestParamInfo<std::tuple<Modello, GuastoRifiuto>> &i) {
        return std::string(std::get<0>(i.param).nome) + "_" + std::get<1>(i.param).nome;
    });

INSTANTIATE_TEST_SUITE_P(Modelli, SalvaORBSimulato,
                         testing::Values(Modello93, ModelloTkr),
                         [](const testing::TestParamInfo<Modello> &info) { return std::string(info.param.nome); });

// The end once the link is back after the reset answer, by the menu code, and the ways of
// leaving it: OK (with a tuning option to open or without), the switch to offline, the end
// of the program at the reset answer, and in the guided installation AVANTI by Page Up,
// INDIETRO by Page Down and ESCI with its question.
enum class Uscita { OK, Offline, FineProgramma, Avanti, Indietro, EsciGuidata };

struct Fine
{
    const char *nome;
    const char *codiceMenu;
    const char *opzioneMenu;
    bool guidata;
    Uscita uscita;
};

class FineSalvaORB : public BancoSalva, public testing::WithParamInterface<std::tuple<Modello, Fine>>
{
protected:
    FineSalvaORB() : BancoSalva(std::get<0>(GetParam())) {}
};

TEST_P(FineSalvaORB, TheRunEndsByTheMenuCode_ThenItsWayOut)
{
    const Fine &f = std::get<1>(GetParam());
    shell::StatoShell &sh = shell::stato();
    const kline::StatoLink &l = kline::stato();
    sh.ProceduraGuidataAttiva = f.guidata;
    sh.PassoGuidato = 3;
    Apro(f.codiceMenu);
    if (HasFatalFailure())
        return;
    schermo->OpzMenu.setCaption(QString::fromLatin1(f.opzioneMenu));
    Salvo(f.codiceMenu, false);
    if (HasFatalFailure())
        return;
    sh.ParametriModificati = true;
    const QString mappaLavoro = ambiente.cartella.file(QStringLiteral("MAPPA.TMP"));
    ASSERT_TRUE(QFileInfo::exists(mappaLavoro));
    ASSERT_TRUE(AvanzoFinche([&] { return Finito() || fini > 0; }, 60000)) << "code " << l.CodiceRichiesta;
    VerificoEcuUgualeAlSet();

    switch (f.uscita) {
    case Uscita::FineProgramma:
        // The program ends at the reset answer: no reconnection, no end text, no OK.
        EXPECT_EQ(fini, 1);
        EXPECT_EQ(l.CodiceRichiesta, 625);
        EXPECT_NE(schermo->FaseCorrente(), screens::SalvaORB::Fase::Fine);
        EXPECT_FALSE(schermo->TastoOK.isVisibleTo(schermo));
        EXPECT_NE(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.9"));
        return;
    case Uscita::Offline:
        EXPECT_EQ(offline, 1);
        EXPECT_TRUE(gruppi.isEmpty());
        EXPECT_EQ(l.CodiceRichiesta, -1);
        return;
    default:
        break;
    }
    ASSERT_FALSE(schermo.isNull());
    EXPECT_EQ(fini, 0);
    EXPECT_EQ(l.CodiceRichiesta, -1);
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_TRUE(schermo->Segnalazione1.Caption().isEmpty());
    if (f.guidata) {
        EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.8"));
        for (QWidget *t : std::initializer_list<QWidget *>{&schermo->AvantiTar, &schermo->IndietroTar, &schermo->EsciF})
            EXPECT_TRUE(t->isVisibleTo(schermo) && t->isEnabled()) << t->objectName().toStdString();
        for (QWidget *t : std::initializer_list<QWidget *>{&schermo->TastoOK, &schermo->Esci, &schermo->NoF, &schermo->SalvaF})
            EXPECT_FALSE(t->isVisibleTo(schermo)) << t->objectName().toStdString();
        EXPECT_TRUE(gruppi.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(mappaLavoro)) << "the guided installation keeps its images";
        // With Shift the page keys do nothing.
        Tasto(platform::key::PageUp, platform::shift::Shift);
        Tasto(platform::key::PageDown, platform::shift::Shift);
        ASSERT_FALSE(schermo.isNull());
        EXPECT_TRUE(schermo->isVisible());
        int domande = 0;
        shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int) {
            ++domande;
            EXPECT_EQ(testo, Testo("SEGNALAZIONI", "SEGNALAZIONE_54"));
            return int(shell::Risposta::Si);
        });
        if (f.uscita == Uscita::Avanti)
            Tasto(platform::key::PageUp);
        else if (f.uscita == Uscita::Indietro)
            Tasto(platform::key::PageDown);
        else
            schermo->EsciF.Click();
        EXPECT_TRUE(schermo.isNull() || !schermo->isVisible());
        EXPECT_NE(sh.VideataAttiva, shell::CodiceVideata::SalvaORB);
        switch (f.uscita) {
        case Uscita::Avanti: EXPECT_EQ(sh.PassoGuidato, 4); break;
        case Uscita::Indietro:
            EXPECT_EQ(sh.PassoGuidato, 2);
            EXPECT_FALSE(sh.DirezioneAvanti);
            break;
        default:
            EXPECT_EQ(domande, 1);
            EXPECT_FALSE(sh.ProceduraGuidataAttiva);
            EXPECT_FALSE(QFileInfo::exists(mappaLavoro));
            break;
        }
        return;
    }
    const int gruppo = QByteArray(f.codiceMenu).toInt();
    EXPECT_EQ(gruppi, QList<int>{gruppo});
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SalvaORB", "SEGNALAZIONE.9"));
    EXPECT_TRUE(schermo->TastoOK.isVisibleTo(schermo));
    for (QWidget *t : std::initializer_list<QWidget *>{&schermo->Esci, &schermo->EsciF, &schermo->NoF, &schermo->SalvaF,
                                                      &schermo->AvantiTar, &schermo->IndietroTar})
        EXPECT_FALSE(t->isVisibleTo(schermo)) << t->objectName().toStdString();
    // Code 1 with option 9 keeps the working images; any higher code drops them.
    const bool opzione = QByteArray(f.opzioneMenu).toInt() > 0;
    EXPECT_EQ(QFileInfo::exists(mappaLavoro), opzione);
    // The keep-alive alone; a resize keeps OK; Esc leaves nothing (OK is the only way out).
    EXPECT_EQ(l.MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x3E", 1)));
    EXPECT_TRUE(l.MessaggiCiclici[1].isEmpty());
    schermo->resize(1100, 760);
    EXPECT_TRUE(schermo->TastoOK.isVisibleTo(schermo));
    Tasto(platform::key::Escape);
    ASSERT_FALSE(schermo.isNull());
    EXPECT_TRUE(schermo->isVisible());
    EXPECT_EQ(gruppi, QList<int>{gruppo});
    if (opzione)
        sh.ParametriModificati = true;
    schermo->TastoOK.Click();
    EXPECT_EQ(gruppi, (QList<int>{gruppo, gruppo}));
    EXPECT_EQ(sh.VideataAttiva, 0);
    EXPECT_TRUE(schermo.isNull() || !schermo->isVisible());
    if (opzione) {
        EXPECT_EQ(opzioni, QList<int>{9});
        EXPECT_EQ(sh.OpzioneScelta, 9);
        EXPECT_FALSE(sh.ParametriModificati);
        EXPECT_TRUE(QFileInfo::exists(mappaLavoro)) << "the tuning option opens on the working images";
    } else {
        EXPECT_TRUE(opzioni.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fini, FineSalvaORB,
    testing::Combine(testing::Values(Modello93, ModelloTkr),
                     testing::Values(Fine{"GroupThenOk", "3", "", false, Uscita::OK},
                                     Fine{"TuningOptionThenOk", "1", "9", false, Uscita::OK},
                                     Fine{"Offline", "90", "", false, Uscita::Offline},
                                     Fine{"ProgramEnd", "99", "", false, Uscita::FineProgramma},
                                     Fine{"GuidedForwardByPageUp", "", "", true, Uscita::Avanti},
                                     Fine{"GuidedBackByPageDown", "", "", true, Uscita::Indietro},
                                     Fine{"GuidedExitAsked", "", "", true, Uscita::EsciGuidata})),
    [](const testing::TestParamInfo<std::tuple<Modello, Fine>> &i) {
        return std::string(std::get<0>(i.param).nome) + "_" + std::get<1>(i.param).nome;
    });

// The installer's language file without one of the keys a refusal is told with: the refusal is
// the check's verdict, not its text, so every damaged file is still refused, at SALVA, at the
// start of the write-back and at its retry, and the ECU's flash and maps stay as they were.
enum class Momento { Salva, Avvio, Ripresa };

struct ChiaveTolta
{
    const char *nome;
    Momento momento;
    const char *file;   // the working file damaged (Salva), else the member: ".map" or ".image"
    QString (*chiave)();
    std::function<QByteArray(QByteArray)> danno;
};

QString Chiave(const char *chiave)
{
    return QString::fromLatin1(chiave);
}

QString ChiaveMotivo(ecu::images::MotivoScarto motivo)
{
    return QStringLiteral("MOTIVO_INVIO.%1").arg(int(motivo));
}

QByteArray CifraCambiata(QByteArray t)
{
    const qsizetype i = t.indexOf('\n', 4000) + 4;
    t[i] = t[i] == '9' ? '1' : '9';
    return t;
}

QByteArray SecondoRecordDatiPerso(QByteArray t)
{
    const qsizetype da = t.indexOf("\r\nS2", t.indexOf("\r\nS2") + 2) + 2;
    t.remove(da, t.indexOf("\r\n", da) + 2 - da);
    return t;
}

QByteArray RigaNonParola(QByteArray t)
{
    return t.replace(6 * 8, 6, "00X001");
}

class SenzaChiave : public BancoSalva, public testing::WithParamInterface<ChiaveTolta>
{
protected:
    SenzaChiave() : BancoSalva(Modello93) {}

    void Danneggio(const QString &file, const std::function<QByteArray(QByteArray)> &danno)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray sano = f.readAll();
        f.close();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(danno(sano));
    }
};

TEST_P(SenzaChiave, TheDamagedFileIsStillRefused_NothingWrittenIntoTheEcu)
{
    const ChiaveTolta &c = GetParam();
    supporto::ScelgoLinguaSenza(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), QStringLiteral("SEGNALAZIONI"), c.chiave());
    if (HasFatalFailure())
        return;
    const QByteArray flash = ecu.flash().Leggo(0xE0000, 0x4000);
    const QByteArray limiti = ecu.memoria().Limiti();
    const auto mappe = ecu.memoria().mappe;
    const QString membro = QLatin1String(c.file) == QLatin1String(".map") ? Membro(qPrintable(shell::edizione().EstMappe))
                                                                          : Immagine();
    switch (c.momento) {
    case Momento::Salva:
        Danneggio(ambiente.cartella.file(QLatin1String(c.file)), c.danno);
        PremoSalva();
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(QFileInfo::exists(Immagine())) << "nothing filed";
        break;
    case Momento::Avvio:
        Salvo();
        if (HasFatalFailure())
            return;
        Danneggio(membro, c.danno);
        break;
    case Momento::Ripresa: {
        ecu.aggiungoRegola({0x27, 0x01, ecusim::TipoGuasto::Silenzio});
        Salvo();
        if (HasFatalFailure())
            return;
        const int persi = ambiente.registro.persi;
        ASSERT_TRUE(AvanzoFinche([&] { return ambiente.registro.persi > persi; }, 10000));
        Danneggio(membro, c.danno);
        ASSERT_TRUE(AvanzoFinche([&] { return kline::stato().Collegato && schermo->FaseCorrente() == screens::SalvaORB::Fase::Scelta; },
                                 10000));
        break;
    }
    }
    Avanzo(2000);
    // Refused by the check the case is about, told in what the language has left.
    if (c.momento == Momento::Salva) {
        const QString lavoro = ambiente.cartella.file(QLatin1String(c.file));
        const std::optional<files::DannoSet> danno = QLatin1String(c.file) == QLatin1String("MAPPA.TMP")
                                                          ? files::ControlloMappe(lavoro)
                                                          : files::ControlloParametri(lavoro);
        ASSERT_TRUE(danno);
        EXPECT_EQ(schermo->Segnalazione1.Caption(), Testo("SalvaORB", "SEGNALAZIONE1.12").arg(files::TestoDanno(*danno)));
    } else {
        const ecu::images::EsitoControllo esito =
            membro == Immagine() ? ecu::images::ControlloImmagine(membro, files::InizioAreaInvio, files::FineAreaInvio)
                                 : ecu::images::ControlloMappaIntera(membro);
        ASSERT_FALSE(esito.valido());
        EXPECT_EQ(schermo->Segnalazione.Caption(), ecu::images::TestoScarto(membro, esito));
    }
    EXPECT_EQ(schermo->FaseCorrente(), screens::SalvaORB::Fase::Scelta);
    EXPECT_TRUE(schermo->SalvaF.Enabled()) << "the installer may file the set again";
    EXPECT_EQ(kline::stato().CodaMessaggi.PosizioneLista, -1);
    for (const QByteArray &q : Log())
        for (const char servizio : {'\x31', '\x34', '\x36', '\x3B'})
            EXPECT_FALSE(q.startsWith(servizio)) << "nothing erased or written: " << q.toHex().toStdString();
    EXPECT_EQ(ecu.flash().Leggo(0xE0000, 0x4000), flash);
    EXPECT_EQ(ecu.memoria().Limiti(), limiti);
    EXPECT_EQ(ecu.memoria().mappe, mappe);
}

INSTANTIATE_TEST_SUITE_P(
    Chiavi, SenzaChiave,
    testing::Values(
        ChiaveTolta{"WorkingMapDigitChanged_MapNotWhole", Momento::Salva, "MAPPA.TMP", [] { return Chiave("MAPPA_NON_INTERA"); },
                    CifraCambiata},
        ChiaveTolta{"WorkingMapDigitChanged_ChecksumReason", Momento::Salva, "MAPPA.TMP",
                    [] { return ChiaveMotivo(ecu::images::MotivoScarto::ChecksumMappa); }, CifraCambiata},
        ChiaveTolta{"WorkingImageEmpty_FileShort", Momento::Salva, "ORBMAPPA.TMP", [] { return Chiave("FILE_CORTO"); },
                    [](QByteArray) { return QByteArray(); }},
        ChiaveTolta{"WorkingImageLineNoWord_LineNotAWord", Momento::Salva, "ORBMAPPA.TMP",
                    [] { return Chiave("RIGA_NON_PAROLA"); }, RigaNonParola},
        ChiaveTolta{"WorkingMapShort_FileShort", Momento::Salva, "MAPPA.TMP", [] { return Chiave("FILE_CORTO"); },
                    [](QByteArray t) { return t.left(t.size() - 8 * 8); }},
        ChiaveTolta{"MapMemberDigitChanged_FileNotSent", Momento::Avvio, ".map", [] { return Chiave("FILE_NON_INVIATO"); },
                    CifraCambiata},
        ChiaveTolta{"MapMemberDigitChanged_ChecksumReason", Momento::Avvio, ".map",
                    [] { return ChiaveMotivo(ecu::images::MotivoScarto::ChecksumMappa); }, CifraCambiata},
        ChiaveTolta{"ImageMemberRecordLost_FileNotSent", Momento::Avvio, ".image", [] { return Chiave("FILE_NON_INVIATO"); },
                    SecondoRecordDatiPerso},
        ChiaveTolta{"ImageMemberRecordLost_GapReason", Momento::Avvio, ".image",
                    [] { return ChiaveMotivo(ecu::images::MotivoScarto::Lacuna); }, SecondoRecordDatiPerso},
        ChiaveTolta{"ImageMemberWithoutItsEndRecord_NoEndReason", Momento::Avvio, ".image",
                    [] { return ChiaveMotivo(ecu::images::MotivoScarto::SenzaFine); },
                    [](QByteArray t) { return t.left(t.lastIndexOf("\r\nS") + 2); }},
        ChiaveTolta{"MapMemberDamagedBeforeTheRetry_FileNotSent", Momento::Ripresa, ".map",
                    [] { return Chiave("FILE_NON_INVIATO"); }, CifraCambiata},
        ChiaveTolta{"ImageMemberDamagedBeforeTheRetry_FileNotSent", Momento::Ripresa, ".image",
                    [] { return Chiave("FILE_NON_INVIATO"); }, SecondoRecordDatiPerso}),
    [](const testing::TestParamInfo<ChiaveTolta> &i) { return std::string(i.param.nome); });

} // namespace
