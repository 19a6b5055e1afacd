// The erase screen offscreen against the simulated ECU on the fake line: its load and layout,
// the buttons and keys that only ask its timer, the whole erase from Delete to the
// reconnection, the time-outs and the refusals at every step of the erase.
#include "AmbienteDownload.h"
#include "DifettiDisposizione.h"
#include "SondaCorsa.h"
#include "support/RispostaBox.h"

#include "EcuSimulata.h"
#include "ServerPty.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/Interprete.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/Collegamento.h"
#include "kline/AccessoSicuro.h"
#include "kline/Parametri5Baud.h"
#include "kline/RisposteNegative.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "platform/SerialPort.h"
#include "platform/forms/Pointer.h"
#include "programming/Routine.h"
#include "programming/Trasferimento.h"
#include "screens/AvanzamentoCorsa.h"
#include "screens/programming/CancECU.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace programming;
using ecusim::TipoGuasto;

namespace {

QString Testo(const char *sezione, const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
}

// The erase's handlers with the link, the menu and the erase screen registered.
void Registro()
{
    ecu::statoProgrammazione().reset();
    ecu::CollegoAlLink();
    ecu::AzzeroBracci();
    ecu::RegistroBracciProgrammazione();
    RegistroTrasferimento();
    RegistroRoutine();
    shell::AzzeroRegistroVideate();
    shell::RegistroVideata(QString::fromLatin1(shell::NomeMenuPrincipale),
                           [](QWidget *parent) { return std::make_unique<platform::Form>(parent); });
    screens::RegistroCancECU();
}

class Schermo
{
public:
    explicit Schermo(const char *lingua = "INGLESE") : ponte(ambiente, ecu)
    {
        // The surroundings' own short language file gives way to the program's.
        QFile testi(QStringLiteral(CARTELLA_DATI "/") + QLatin1String(lingua) + QStringLiteral(".L93"));
        EXPECT_TRUE(testi.open(QIODevice::ReadOnly));
        ambiente.cartella.write(QLatin1String(lingua) + QStringLiteral(".L93"), testi.readAll());
        shell::stato().Lingua = QString::fromLatin1(lingua);
        ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\nCHIAVEACCESSO=12345678\r\n");
        ecu.chiaveAccesso = 0x12345678;
        Registro();
        // The erase's question answered Yes, as the installer confirms it; a test that
        // answers by the keys shows the real box instead.
        shell::prove::ImpostoVisualizzatore([this](const QString &testo, int, const QString &, int predefinito) {
            domande << testo;
            predefiniti << predefinito;
            return shell::Risposta::Si;
        });
        kline::AvvioCollegamento();
        ponte.avanzo(1500);
        EXPECT_TRUE(kline::stato().Collegato);
        Avanzo(3000, [] { return kline::stato().PossoInviare; });
    }
    ~Schermo()
    {
        shell::prove::ImpostoVisualizzatore({});
        platform::resetPointer();
        shell::AzzeroRegistroVideate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kline::agganci().reset();
        ecu::AzzeroBracci();
        ecu::statoProgrammazione().reset();
    }
    screens::CancECU &Apro()
    {
        c = dynamic_cast<screens::CancECU *>(shell::AproVideata(QStringLiteral("CancECU")));
        EXPECT_NE(c.data(), nullptr);
        c->resize(1000, 700);
        c->show();
        QApplication::setActiveWindow(c);
        EXPECT_TRUE(QTest::qWaitForWindowActive(c));
        return *c;
    }
    // The fake clock on by ms, the screen's timer ticking every 150 ms, until fine holds.
    bool Avanzo(int ms, const std::function<bool()> &fine = [] { return false; })
    {
        for (int t = 0; t < ms && !fine(); t += 10) {
            ponte.avanzo(10);
            if (c && t % 150 == 0) {
                c->CosaFaccio.elapse();
                c->Avanzamento.Controllo.elapse();
            }
        }
        return fine();
    }
    int Richieste(const char *hex) const { return int(ecu.richieste.count(QByteArray::fromHex(hex))); }
    void Tasto(int codice, int maiuscole = 0)
    {
        int tasto = codice;
        c->KeyDown(tasto, maiuscole);
    }
    // The erase from Delete until nothing is in flight and the screen is enabled again (or
    // the time runs out).
    bool Cancello(int ms = 60000)
    {
        Tasto(platform::key::Delete);
        Avanzo(300);
        return Avanzo(ms, [this] {
            const kline::StatoLink &s = kline::stato();
            return s.Collegato && s.PossoInviare && c->isEnabled() && (s.CodiceRichiesta == -1 || s.CodiceRichiesta == 1);
        });
    }

    // A key pressed on the control with the focus, as the keyboard sends it.
    void Premo(Qt::Key tasto)
    {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), tasto);
    }

    provalink::Ambiente ambiente{QStringLiteral("93 KPW")};
    ecusim::EcuSimulata ecu;
    provalink::Ponte ponte;
    QPointer<screens::CancECU> c;
    QStringList domande;
    QList<int> predefiniti;
};

TEST(CancECULoad, SetsUpTheScreenTheKeepAliveAndItsTimer)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        SCOPED_TRACE(lingua);
        Schermo s(lingua);
        kline::StatoLink &l = kline::stato();
        l.SequenzaMessaggi.PosizioneLista = 3;
        l.CodaMessaggi.PosizioneLista = 2;
        screens::CancECU &c = s.Apro();
        EXPECT_EQ(shell::stato().VideataAttiva, screens::CodiceCancECU);
        EXPECT_EQ(c.Caption(), Testo("CancECU", "CAPTION.0"));
        EXPECT_EQ(c.BoxCancella.title(), Testo("CancECU", "BOXCANCELLA.CAPTION"));
        EXPECT_EQ(c.Segnalazione1.text(), Testo("CancECU", "SEGNALAZIONE1.0"));
        EXPECT_EQ(c.Cancella.text(), Testo("TASTI", "CANCELLA"));
        EXPECT_EQ(c.Esci.text(), Testo("TASTI", "ESCI"));
        EXPECT_FALSE(c.Cancella.text().isEmpty());
        EXPECT_EQ(l.MessaggiCiclici[0], kline::CreoTrama(QByteArray(1, char(0x3E))));
        EXPECT_TRUE(l.MessaggiCiclici[1].isEmpty());
        EXPECT_EQ(l.IntervalloCiclico, l.Parametri.Distanza_TP);
        EXPECT_EQ(l.SequenzaMessaggi.PosizioneLista, -1);
        EXPECT_EQ(l.CodaMessaggi.PosizioneLista, -1);
        EXPECT_EQ(l.InvioMessaggio.interval(), 100);
        EXPECT_TRUE(c.CosaFaccio.isRunning());
        EXPECT_EQ(c.CosaFaccio.Interval(), 150);
        EXPECT_EQ(c.Comando, screens::ComandoCancellazione::Nessuno);
        EXPECT_TRUE(c.Esci.isVisible() && c.Esci.isEnabled());
        EXPECT_EQ(provaschermi::DifettiDisposizione(c), QStringList());
        // Only the keep-alive goes out while the screen waits.
        const qsizetype prima = s.ecu.richieste.size();
        s.Avanzo(7000);
        for (qsizetype i = prima; i < s.ecu.richieste.size(); ++i)
            EXPECT_EQ(s.ecu.richieste[i].toHex(), "3e");
        EXPECT_GE(s.ecu.richieste.size() - prima, 2);
    }
}

TEST(CancECUComandi, TheButtonsAndKeysOnlyAskTheTimer)
{
    struct Caso
    {
        const char *nome;
        std::function<void(Schermo &)> azione;
        int comando;
    };
    const Caso casi[] = {
        {"Cancella", [](Schermo &s) { s.c->Cancella.Click(); }, screens::ComandoCancellazione::Cancello},
        {"Delete", [](Schermo &s) { s.Tasto(platform::key::Delete); }, screens::ComandoCancellazione::Cancello},
        {"ShiftDelete", [](Schermo &s) { s.Tasto(platform::key::Delete, platform::shift::Shift); }, screens::ComandoCancellazione::Nessuno},
        {"Esc", [](Schermo &s) { s.Tasto(platform::key::Escape); }, screens::ComandoCancellazione::Esco},
        {"CtrlEsc", [](Schermo &s) { s.Tasto(platform::key::Escape, platform::shift::Ctrl); }, screens::ComandoCancellazione::Nessuno},
        {"EsciWinsOverAPendingErase", [](Schermo &s) { s.c->Cancella.Click(); s.c->Esci.Click(); }, screens::ComandoCancellazione::Esco},
        {"CancellaAfterEsciDoesNothing", [](Schermo &s) { s.c->Esci.Click(); s.c->Cancella.Click(); }, screens::ComandoCancellazione::Esco},
        {"TheWindowsCloseIsEsci", [](Schermo &s) { EXPECT_FALSE(s.c->close()); }, screens::ComandoCancellazione::Esco},
        {"KeysOfADisabledScreen", [](Schermo &s) {
             s.c->setEnabled(false);
             s.Tasto(platform::key::Delete);
             s.Tasto(platform::key::Escape);
             s.c->setEnabled(true);
         }, screens::ComandoCancellazione::Nessuno},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        Schermo s;
        screens::CancECU &c = s.Apro();
        const qsizetype prima = s.ecu.richieste.size();
        k.azione(s);
        EXPECT_EQ(c.Comando, k.comando);
        EXPECT_EQ(s.ecu.richieste.size(), prima) << "nothing sent by the button itself";
        // The erase is asked for only after its question, No the default.
        if (k.comando == screens::ComandoCancellazione::Cancello) {
            EXPECT_EQ(s.domande, QStringList{Testo("CancECU", "DOMANDA.0")});
            EXPECT_EQ(s.predefiniti, QList<int>{1});
        }
        if (k.comando != screens::ComandoCancellazione::Esco)
            continue;
        // A request outstanding: the timer waits for its answer, then leaves.
        kline::stato().PossoInviare = false;
        c.CosaFaccio.elapse();
        EXPECT_FALSE(s.c.isNull());
        kline::stato().PossoInviare = true;
        c.CosaFaccio.elapse();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(s.c.isNull());
        EXPECT_NE(shell::MenuCaricato(), nullptr);
        EXPECT_EQ(shell::stato().VideataAttiva, 0);
        EXPECT_EQ(s.Richieste("2701"), 0) << "Esci won: no erase";
    }
}

// The screen by the keyboard and the mouse as the installer meets it, the question in the
// program's own box: the screen opens on Esci, so a stray Enter or Space leaves it; Delete and
// a click of Cancella ask first, naming what the erase loses, with No the default; only Yes
// chosen on purpose erases.
TEST(CancECUTasti, OpensOnEsci_DeleteAndTheClickAskWithNoTheDefault_OnlyYesErases)
{
    struct Caso
    {
        const char *nome;
        std::function<void(Schermo &)> azione;
        QList<provabox::Tasto> risposta;
        bool domanda;
        bool cancella;
        bool esce;
    };
    const Caso casi[] = {
        {"StrayEnter", [](Schermo &s) { s.Premo(Qt::Key_Return); }, {}, false, false, true},
        {"StraySpace", [](Schermo &s) { s.Premo(Qt::Key_Space); }, {}, false, false, true},
        {"DeleteThenEnter", [](Schermo &s) { s.Premo(Qt::Key_Delete); }, provabox::Invio, true, false, false},
        {"ClickThenEnter", [](Schermo &s) { QTest::mouseClick(&s.c->Cancella, Qt::LeftButton); }, provabox::Invio, true, false, false},
        {"DeleteThenEsc", [](Schermo &s) { s.Premo(Qt::Key_Delete); }, {{Qt::Key_Escape}}, true, false, false},
        {"DeleteThenYes", [](Schermo &s) { s.Premo(Qt::Key_Delete); }, provabox::AltroInvio, true, true, false},
        {"ClickThenYes", [](Schermo &s) { QTest::mouseClick(&s.c->Cancella, Qt::LeftButton); }, provabox::AltroInvio, true, true, false},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        Schermo s;
        screens::CancECU &c = s.Apro();
        EXPECT_TRUE(c.Esci.hasFocus()) << "the screen opens on Esci";
        EXPECT_FALSE(s.ecu.flash().Vuota(0xE0000, 0xFBFF0));
        provabox::RispostaBox box({k.risposta});
        k.azione(s);
        EXPECT_EQ(box.domande, k.domanda ? QStringList{Testo("CancECU", "DOMANDA.0")} : QStringList());
        if (k.domanda) {
            EXPECT_EQ(box.predefiniti, QStringList{Testo("TASTI", "NO")}) << "No has the focus";
        }
        if (k.cancella) {
            EXPECT_TRUE(s.Avanzo(60000, [&c] { return c.Segnalazione.text() == Testo("CancECU", "SEGNALAZIONE.0"); }));
            EXPECT_TRUE(s.ecu.flash().Vuota(0xE0000, 0xFBFF0));
            continue;
        }
        s.Avanzo(1500);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(s.c.isNull(), k.esce);
        EXPECT_EQ(s.Richieste("2701"), 0) << "nothing of the erase sent";
        EXPECT_FALSE(s.ecu.flash().Vuota(0xE0000, 0xFBFF0));
        if (!k.esce) {
            EXPECT_EQ(c.Comando, screens::ComandoCancellazione::Nessuno);
            EXPECT_TRUE(c.isEnabled());
        }
    }
}

TEST(CancECUSimulata, DeleteErasesTheWholeFlashAndEndsReconnectedOnTheSuccessText)
{
    Schermo s;
    screens::CancECU &c = s.Apro();
    const qsizetype prima = s.ecu.richieste.size();
    s.Tasto(platform::key::Delete);
    c.CosaFaccio.elapse();
    EXPECT_EQ(c.Segnalazione.text(), Testo("SEGNALAZIONI", "SEGNALAZIONE_84"));
    EXPECT_TRUE(platform::hourglassShown());
    EXPECT_EQ(kline::stato().MessaggioDifferito.Messaggio.toHex(), "2701");
    EXPECT_EQ(kline::stato().MessaggioDifferito.Codice, screens::PrimoCodiceCancellazione);
    EXPECT_EQ(ecu::statoLettura().InizioArea, 0xE0000);
    EXPECT_EQ(ecu::statoLettura().FineArea, 0xFBFF0);
    ASSERT_TRUE(s.Avanzo(200, [&c] { return !c.isEnabled(); })) << "the send disables the screen";
    s.Tasto(platform::key::Escape);
    EXPECT_EQ(c.Comando, screens::ComandoCancellazione::Nessuno) << "Esc does nothing while the erase runs";
    const double pausa = s.ambiente.orologio.pausedSeconds();
    ASSERT_TRUE(s.Avanzo(60000, [&c] { return c.Segnalazione.text() == Testo("CancECU", "SEGNALAZIONE.0"); }))
        << [&] { QStringList r; for (const auto &q : s.ecu.richieste.mid(prima)) r << QString::fromLatin1(q.toHex()); return r.join(u' ').toStdString(); }()
        << " code " << kline::stato().CodiceRichiesta;

    EXPECT_TRUE(s.ecu.flash().Vuota(0xE0000, 0xFBFF0));
    EXPECT_EQ(s.ecu.richieste.mid(prima).indexOf(QByteArray::fromHex("31020E00000FBFF0")) >= 0, true);
    EXPECT_EQ(s.Richieste("3302"), 1);
    EXPECT_EQ(s.Richieste("1101"), 1);
    EXPECT_GE(s.ambiente.orologio.pausedSeconds() - pausa, 5) << "the ECU's restart waited";
    const kline::StatoLink &l = kline::stato();
    EXPECT_EQ(l.CodiceRichiesta, -1);
    EXPECT_TRUE(l.Collegato);
    EXPECT_TRUE(c.isEnabled());
    EXPECT_TRUE(c.Esci.hasFocus());
    EXPECT_FALSE(platform::hourglassShown());
    EXPECT_EQ(s.ecu.software(), QByteArray(11, char(0xFF))) << "the erased ECU reports a blank software";
    EXPECT_EQ(c.Comando, screens::ComandoCancellazione::Nessuno);
    // The screen stays: another erase may start.
    ASSERT_TRUE(s.Cancello());
    EXPECT_EQ(s.Richieste("3302"), 2);
    EXPECT_EQ(c.Segnalazione.text(), Testo("CancECU", "SEGNALAZIONE.0"));
}

// From Delete to the reconnection after the ECU's restart the erase's text is drawn readable
// on the disabled screen and a busy bar moves under it; the bar goes with the erase's end.
TEST(CancECUSimulata, TheEraseTextStaysReadableAndABusyBarMovesToTheEnd)
{
    Schermo s;
    // The erase takes its time, as a real ECU's does: its result comes after 4 s.
    ecusim::RegolaGuasto lento;
    lento.servizio = 0x33;
    lento.lid = 0x02;
    lento.tipo = TipoGuasto::Ritardo;
    lento.parametro = 4000;
    lento.volte = 1;
    s.ecu.aggiungoRegola(lento);
    screens::CancECU &c = s.Apro();
    provacorsa::SondaCorsa sonda({&c.Segnalazione}, c.BarraPercentuale);
    EXPECT_TRUE(c.BarraPercentuale.isHidden());
    s.Tasto(platform::key::Delete);
    bool finita = false;
    for (int ms = 0; ms < 60000 && !finita; ms += provacorsa::SondaCorsa::IntervalloMs) {
        s.Avanzo(provacorsa::SondaCorsa::IntervalloMs);
        sonda.Campiono(screens::CorsaDellaBanda(screens::PrimoCodiceCancellazione, screens::FineCancellazione));
        finita = c.Segnalazione.text() == Testo("CancECU", "SEGNALAZIONE.0");
    }
    ASSERT_TRUE(finita) << "code " << kline::stato().CodiceRichiesta;
    EXPECT_EQ(sonda.Difetti(), QStringList());
    EXPECT_GT(sonda.InCorsa(), 8) << "an erase of more than two seconds";
    EXPECT_EQ(sonda.Occupate(), sonda.InCorsa()) << "the erase has no share to show: a busy bar";
    EXPECT_TRUE(c.BarraPercentuale.isHidden()) << "no bar once the erase is over";
    EXPECT_TRUE(provaschermi::DifettiDisposizione(c).isEmpty()) << provaschermi::DifettiDisposizione(c).join(u'|').toStdString();
}

// Every step of the erase with its answer lost once, or with a wrong byte: the erase ends with
// the failure text and never on success, the screen enabled and nothing in flight; only a
// security seed lost or wrong (1500) resumes, and the erase then goes on to its end.
TEST(CancECUSimulata, EachStepLostOrWrongEndsWithoutSuccess)
{
    struct Passo
    {
        const char *nome;
        std::uint8_t servizio;
        int lid;
        int salta;
        int indice;     // the answer byte changed
        int valore;
        bool riprende;
    };
    const Passo passi[] = {
        {"Seed1500", 0x27, 0x01, 0, 1, 0x05, true},
        {"Key1501", 0x27, 0x02, 0, 1, 0x05, false},
        {"Identity1502", 0x3B, 0x98, 0, 1, 0x97, false},
        {"Date1503", 0x3B, 0x99, 0, 1, 0x97, false},
        {"FirstClearing1504", 0x3B, 0xB7, 0, 1, 0xB6, false},
        {"LastClearing1504", 0x3B, 0xB7, 11, 1, 0xB6, false},
        {"EraseStart1505", 0x31, 0x02, 0, 2, 0x01, false},
        {"EraseResult1506", 0x33, 0x02, 0, 2, 0x01, false},
        {"Reset1510", 0x11, 0x01, 0, 1, 0x02, false},
    };
    for (const Passo &p : passi) {
        for (const bool perso : {true, false}) {
            SCOPED_TRACE(std::string(p.nome) + (perso ? " lost" : " wrong byte"));
            Schermo s;
            screens::CancECU &c = s.Apro();
            ecusim::RegolaGuasto r;
            r.servizio = p.servizio;
            r.lid = p.lid;
            r.salta = p.salta;
            r.volte = 1;
            r.tipo = perso ? TipoGuasto::Silenzio : TipoGuasto::ByteCambiato;
            r.parametro = p.indice;
            r.valore = p.valore;
            s.ecu.aggiungoRegola(r);
            bool fallito = false;
            s.Tasto(platform::key::Delete);
            s.Avanzo(30000, [&] {
                fallito = fallito || c.Segnalazione.text() == Testo("CancECU", "SEGNALAZIONE.2");
                const kline::StatoLink &l = kline::stato();
                return fallito && l.Collegato && l.PossoInviare && c.isEnabled()
                       && (l.CodiceRichiesta == -1 || l.CodiceRichiesta == 1);
            });
            s.Avanzo(30000, [&] {
                const kline::StatoLink &l = kline::stato();
                return l.Collegato && l.PossoInviare && c.isEnabled() && (l.CodiceRichiesta == -1 || l.CodiceRichiesta == 1);
            });
            const kline::StatoLink &l = kline::stato();
            EXPECT_TRUE(fallito) << c.Segnalazione.text().toStdString();
            EXPECT_TRUE(c.isEnabled());
            EXPECT_TRUE(l.CodiceRichiesta == -1 || l.CodiceRichiesta == 1) << l.CodiceRichiesta;
            EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
            EXPECT_FALSE(platform::hourglassShown());
            const bool riuscita = c.Segnalazione.text() == Testo("CancECU", "SEGNALAZIONE.0");
            EXPECT_EQ(riuscita, p.riprende) << "success only after a resumed security access";
            if (p.riprende) {
                EXPECT_EQ(s.Richieste("2701"), 2);
            } else {
                EXPECT_EQ(s.Richieste("2701"), 1) << "not resumed";
            }
        }
    }
}

// A refusal the link does not retry gives the erase up: the refusal's text, on the main
// window's status line and, once the reset's answer has cleared that, on the screen (not the
// silence's), the ECU reset under 9999 and a plain reconnection that gives the screen back.
TEST(CancECUSimulata, ARefusedEraseStepTellsTheRefusalResetsTheEcuAndGivesTheScreenBack)
{
    // The erase's result, its start and the key refused (0x22 to the key is the ECU's "reset
    // and try again", not a refusal).
    const struct { std::uint8_t servizio; int lid; int nrc; } passi[] = {{0x33, 0x02, 0x22}, {0x31, 0x02, 0x22}, {0x27, 0x02, 0x35}};
    for (const auto &[servizio, lid, nrc] : passi) {
        SCOPED_TRACE(servizio);
        Schermo s;
        screens::CancECU &c = s.Apro();
        QStringList stato;
        const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::segnalazione1,
                                                  [&](const QString &t) { stato << t; });
        ecusim::RegolaGuasto r;
        r.servizio = servizio;
        r.lid = lid;
        r.tipo = TipoGuasto::Negativa;
        r.parametro = nrc;
        s.ecu.aggiungoRegola(r);
        s.Tasto(platform::key::Delete);
        ASSERT_TRUE(s.Avanzo(40000, [&] { return s.Richieste("1101") == 1; }));
        const QString rifiuto = Testo("CancECU", "SEGNALAZIONE.3").arg(kline::TestoRispostaNegativa(nrc));
        EXPECT_TRUE(stato.contains(kline::TestoRispostaNegativa(nrc)));
        EXPECT_EQ(c.Segnalazione.text(), rifiuto);
        EXPECT_EQ(kline::stato().CodiceRichiesta, 9999);
        ASSERT_TRUE(s.Avanzo(20000, [&] {
            const kline::StatoLink &l = kline::stato();
            return l.Collegato && l.PossoInviare && l.CodiceRichiesta == 1;
        }));
        QObject::disconnect(connessione);
        EXPECT_TRUE(c.isEnabled());
        EXPECT_EQ(c.Segnalazione.text(), rifiuto);
        EXPECT_NE(c.Segnalazione.text(), Testo("CancECU", "SEGNALAZIONE.2"));
        EXPECT_EQ(s.Richieste("2701"), 1);
        EXPECT_FALSE(platform::hourglassShown());
    }
}

// Without the security-access key the erase does not start: the screen says the key is
// missing and where it is set, nothing goes to the ECU, and the screen stays usable.
TEST(CancECUSimulata, NoAccessKey_DeleteTellsWhereTheKeyIsSet_NothingIsSent)
{
    Schermo s;
    s.ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\nCHIAVEACCESSO=\r\n");
    screens::CancECU &c = s.Apro();
    const qsizetype prima = s.ecu.richieste.size();
    s.Tasto(platform::key::Delete);
    c.CosaFaccio.elapse();
    EXPECT_EQ(c.Segnalazione.text(), kline::TestoChiaveMancante());
    EXPECT_TRUE(c.Segnalazione.text().contains(QStringLiteral("CHIAVEACCESSO")));
    s.Avanzo(5000);
    for (qsizetype i = prima; i < s.ecu.richieste.size(); ++i)
        EXPECT_EQ(s.ecu.richieste[i].toHex(), "3e");
    EXPECT_TRUE(c.isEnabled());
    EXPECT_FALSE(platform::hourglassShown());
    EXPECT_EQ(c.Comando, screens::ComandoCancellazione::Nessuno);
}

// The whole erase over the simulated ECU's pseudo-terminal with the real clock and the timers
// of the event loop: Delete erases the flash, the ECU restarts, the link comes back and the
// screen ends on its success text with the focus on Esci.
TEST(CancECUPty, DeleteOverThePseudoTerminalErasesTheFlashAndEndsOnTheSuccessText)
{
    provalink::Ambiente ambiente(QStringLiteral("93 KPW"));
    platform::setClock(nullptr);
    ecusim::EcuSimulata ecu;
    ecusim::ServerPty server(ecu);
    ASSERT_TRUE(server.apro()) << server.errore().toStdString();
    server.cadenzaBaud = true;
    provadownload::CopioTestiInglesi(ambiente);
    ambiente.cartella.write(QStringLiteral("VARODEX93.INI"),
                            ("[SERIALE]\r\nPORTA=" + server.percorsoSlave() + "\r\nCHIAVEACCESSO=12345678\r\n").toLatin1());
    ambiente.cartella.write(QStringLiteral("PARAM5B.INI"), "[5_BAUD]\r\nDistanza_TP=300\r\nTempo_TP=200\r\nW5=0\r\n");
    kline::LeggoParametri5Baud();
    platform::QtSerialPort porta;
    kline::CollegoPorta(&porta);
    kline::AvvioMotoreTimer();
    Registro();
    shell::prove::ImpostoVisualizzatore([](const QString &, int, const QString &, int) { return shell::Risposta::Si; });
    kline::AvvioCollegamento();
    ASSERT_TRUE(QTest::qWaitFor([] { return kline::stato().Collegato && kline::stato().PossoInviare; }, 5000));

    QPointer<screens::CancECU> c = dynamic_cast<screens::CancECU *>(shell::AproVideata(QStringLiteral("CancECU")));
    ASSERT_FALSE(c.isNull());
    c->resize(1000, 700);
    c->show();
    QApplication::setActiveWindow(c);
    int tasto = platform::key::Delete;
    c->KeyDown(tasto, 0);
    const QString fatto = Testo("CancECU", "SEGNALAZIONE.0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return c->Segnalazione.text() == fatto; }, 20000)) << c->Segnalazione.text().toStdString();
    EXPECT_TRUE(ecu.flash().Vuota(0xE0000, 0xFBFF0));
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    EXPECT_TRUE(c->isEnabled());
    EXPECT_TRUE(c->Esci.hasFocus());

    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);
    shell::prove::ImpostoVisualizzatore({});
    shell::AzzeroRegistroVideate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kline::agganci().reset();
    ecu::AzzeroBracci();
}

// Leaving the erase screen after an erase tells that the ECU holds no whole calibration and
// must be written before the car is driven; leaving it with nothing erased tells nothing.
TEST(CancECUSimulata, EsciAfterAnEraseTellsTheEcuHoldsNoWholeCalibration)
{
    struct Caso
    {
        const char *nome;
        bool cancella;
    };
    const Caso casi[] = {
        {"after the erase", true},
        {"with nothing erased", false},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        Schermo s;
        screens::CancECU &c = s.Apro();
        if (k.cancella) {
            ASSERT_TRUE(s.Cancello());
            ASSERT_EQ(c.Segnalazione.text(), Testo("CancECU", "SEGNALAZIONE.0"));
        }
        s.domande.clear();
        c.Esci.Click();
        s.Avanzo(1500);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(s.c.isNull());
        const QString nonIntegra = Testo("SEGNALAZIONI", "SEGNALAZIONE_86");
        EXPECT_EQ(s.domande.count(nonIntegra), k.cancella ? 1 : 0) << s.domande.join(u'|').toStdString();
        EXPECT_EQ(ecu::statoProgrammazione().EcuNonIntegra, k.cancella);
    }
}

} // namespace

