// The actuator test end to end: the real link on a fake line, the simulated ECU's settings
// (0xCD), actuator control (0x30) and status record (0xA7) answering; and the table and the
// answer rules on their own.
#include "../sensors/AmbienteSensori.h"
#include "ecu/LineaLink.h"

#include "simulator/AttuatoriSimulati.h"
#include "simulator/CommutazioneSimulata.h"
#include "simulator/Memoria.h"
#include "simulator/ProfiliEcu.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/changeover/BracciCommutazione.h"
#include "ecu/changeover/SetTestAttuatori.h"
#include "kline/RisposteNegative.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/ListeSeguite.h"
#include "screens/actuators/TestAttuatori.h"
#include "shell/GestioneVideate.h"
#include "screens/Prove.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace screens;
using namespace provasensori;

namespace {

// Avanzo's default of 1000 steps therefore allows 20 seconds of simulated time, and the 6000 steps
// given for repeated attempts allow two minutes.
constexpr int Passo = 20;   // ms of the fake clock per step

// Building from integers keeps zero bytes, at which a plain string literal would end, and lets
// values above 0x7F be written without casts.
QByteArray B(std::initializer_list<int> byte)
{
    QByteArray b;
    for (int x : byte)
        b += char(x);
    return b;
}

// The fixture joins the real screen and link to simulated answers. A test acts on the screen, lets
// time pass with Avanzo, then looks at three records: linea->Lette for what went on the line, and
// impostazioni.scritture and attuatori.richieste for what reached the simulated ECU.
class LineaAttuatori : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        screens::prove::ImpostoServiziCoda(nullptr);
        kline::agganci().reset();
        // Hooks and handlers are global, so those of an earlier test are cleared before this
        // screen's arms and handlers are registered; clearing after the registration would remove
        // them.
        kline::CancelloGestori();
        ecu::CollegoAlLink();
        ecu::RegistroBracciCommutazione(ecu::BracciLettura());
        RegistroTestAttuatori();
        shell::stato().GruppoAttivo = shell::Gruppo::Diagnostica;
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 1000);
    }
    void TearDown() override
    {
        // A screen that has already been deleted leaves the QPointer null, and deleting null does
        // nothing. The screen goes before the line and the handlers it works with.
        delete schermo.data();
        linea.reset();
        shell::AzzeroRegistroVideate();
        kline::CancelloGestori();
        kline::agganci().reset();
        AmbienteSensori::TearDown();
    }

    // Runs the line step by step until fine holds or the steps run out, and returns whether it
    // held. A condition that is never true simply lets time pass, as the tests do to show that
    // nothing more is sent. The callback answers each request, and the first branch that matches
    // wins.
    bool Avanzo(const std::function<bool()> &fine, int passi = 1000)
    {
        // The screen's own timer ticks at every step of the line.
        const auto passo = [&] {
            // The tick comes before the condition, so fine sees what the screen did in this step.
            // The pointer is checked because the screen may be gone while the line still runs.
            if (schermo)
                schermo->CosaFaccio.elapse();
            return fine();
        };
        return linea->AvanzoFinche(passo, passi, Passo, [this](const QByteArray &r) -> std::optional<QByteArray> {
            // These three refusals come before the simulators, so a request refused here is
            // counted in linea->Lette but never enters scritture or richieste. Refusals set
            // through attuatori.rifiutati are different: there the request is recorded first.
            if (rifiutoLettura && r == B({0x21, 0xCD}))
                return B({0x7F, 0x21, 0x22});
            if (rifiutoUscita && r.startsWith(B({0x3B, 0xCD})))
                return B({0x7F, 0x3B, 0x22});
            if (rifiuto && rifiuto(r))
                return B({0x7F, std::uint8_t(r[0]), 0x22});
            if (auto risposta = impostazioni.Rispondo(r, false))
                return risposta;
            if (auto risposta = attuatori.Rispondo(r))
                return risposta;
            // The status bytes are read at the moment of the request, so a test that changes stato
            // sees the effect at the next poll.
            if (r == B({0x21, 0xA7}))
                return B({0x61, 0xA7}) + QByteArray(reinterpret_cast<const char *>(stato.data()), 6);
            // The length is given because the answer ends with a zero byte, which a plain literal
            // would drop.
            if (r == QByteArray("\x3E", 1))
                return QByteArray("\x7E\x00", 2);
            return ecusim::RispostaSessione(profilo, r);
        });
    }
    // The requests are joined before the conversion to hex, so the separating space appears as 20:
    // a 3E followed by 21 A7 reads "3e 20 21 a7".
    QString Traccia() const { return QString::fromLatin1(QByteArrayList(linea->Lette).join(" ").toHex(' ')); }
    // Counts by prefix the requests put on the line, those left unanswered or refused included. A
    // lost write that is repeated counts as 2 here and as 1 in impostazioni.scritture.
    int Richieste(const QByteArray &inizio) const
    {
        int n = 0;
        for (const QByteArray &r : linea->Lette)
            n += r.startsWith(inizio) ? 1 : 0;
        return n;
    }
    // The closing is read from the active screen number, not from the pointer, so a test that
    // deletes the screen by hand must set the number to 0 itself.
    bool Chiuso() const { return shell::stato().VideataAttiva == 0; }
    // The link is idle when it may send and no request code is pending. Waiting for this as well
    // as for a request makes sure that its answer has been handled, not just that it was sent.
    bool Inattivo() const { return kline::stato().PossoInviare && kline::stato().CodiceRichiesta == -1; }
    QString Testo(const char *chiave) const { return AmbienteSensori::Testo("TestAttuatori", chiave); }

    // Opened, the settings read and the first status answer in.
    void Apro()
    {
        // The first status answer is awaited too, since a start is refused while the engine's
        // state is unknown. Exactly one settings read is expected, so linea->Lette must hold none
        // from an earlier screen.
        schermo = new TestAttuatori;
        schermo->resize(1000, 700);
        ASSERT_TRUE(Avanzo([this] { return Richieste(B({0x21, 0xCD})) == 1 && Richieste(B({0x21, 0xA7})) >= 1 && Inattivo(); }))
            << Traccia().toStdString();
    }
    // The argument is the position of the option on the screen, not the actuator's code: option 9
    // is gas injector 3, whose code is 10.
    void Scelgo(int opzione) { schermo->TestAttua(opzione).setValue(true); }
    // Returns once the ECU has confirmed the start. Tests that expect a refusal or silence call
    // Scelgo and the screen's Avvio themselves, since this wait would fail.
    void Avvio(int opzione)
    {
        Scelgo(opzione);
        schermo->Avvio();
        ASSERT_TRUE(Avanzo([this] { return schermo->TestInCorso() && Inattivo(); })) << Traccia().toStdString();
    }
    // A real key typed on the control that has the keyboard, as the program gets it.
    void Tasto(Qt::Key tasto, Qt::KeyboardModifiers maiuscole = Qt::NoModifier)
    {
        // The key goes to the control with the focus and not straight to the screen, so the test
        // also covers how it travels from there to the command. Tastiera must have given some
        // control the focus first.
        QWidget *fuoco = QApplication::focusWidget();
        ASSERT_NE(fuoco, nullptr);
        QTest::keyClick(fuoco, tasto, maiuscole);
    }
    void Tastiera(QWidget &controllo)
    {
        // The window must be shown and active before the focus is set, or the application has no
        // focused control and Tasto fails.
        schermo->show();
        QApplication::setActiveWindow(schermo);
        controllo.setFocus();
    }
    // Asks to leave and waits for the closing, with any stop and restore on the way. Tests where
    // the screen should stay call ChiedoUscita directly.
    void Esco()
    {
        schermo->ChiedoUscita();
        ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
    }

    // Members are built in the order they are declared, so the memory must stay above the
    // simulated settings that are constructed with it.
    ecusim::MemoriaEcu memoria;
    ecusim::CommutazioneSimulata impostazioni{memoria};
    ecusim::AttuatoriSimulati attuatori;
    // The six bytes of the status record. The tests use byte 0 as the engine state (0 off, 1
    // running at idle) and byte 5 as the lamps, one bit each; all zero means engine off, which
    // most starts here need.
    std::array<std::uint8_t, 6> stato{};
    bool rifiutoLettura = false, rifiutoUscita = false;
    // Requests the ECU refuses with 0x22.
    std::function<bool(const QByteArray &)> rifiuto;
    ecusim::ProfiloEcu profilo;
    std::unique_ptr<ecutest::LineaLink> linea;
    // It becomes null by itself when the screen is deleted, which both Avanzo and TearDown rely
    // on.
    QPointer<TestAttuatori> schermo;
};

} // namespace

TEST_F(LineaAttuatori, FourInjectorsShowTheirRowsAndOptionsAndTheDelay_NothingIsWritten)
{
    Apro();
    // Four injectors give the bits 0 to 3, so 0x0F. The same four open the options 7 to 10 for the
    // gas injectors, while 19 to 26 stay hidden without the edition flag.
    EXPECT_EQ(ecu::testAttuatori().MascheraIniettori, 0x0F);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(schermo->Iniettore(i).Visible(), i < 4) << i;
        EXPECT_EQ(schermo->Iniettore(i).Value(), i < 4 ? 1 : 0) << i;
        EXPECT_EQ(schermo->TestAttua(7 + i).Visible(), i < 4) << i;
        EXPECT_FALSE(schermo->TestAttua(19 + i).Visible()) << i;   // not the KPW edition
    }
    EXPECT_EQ(schermo->ValRitardo.Value(), 7);
    EXPECT_EQ(schermo->ValRit.Caption(), QStringLiteral("7"));
    // Opening only reads: a write at this point would change the ECU before the installer has done
    // anything.
    EXPECT_TRUE(impostazioni.scritture.isEmpty());
    EXPECT_TRUE(schermo->StartStop(0).Enabled());
    EXPECT_FALSE(schermo->StartStop(1).Enabled());
}

TEST_F(LineaAttuatori, TheShownOptionsFillTheirColumnsFromTheTopWithoutHoles)
{
    // With three injectors, 5 of the options 7 to 14 and 5 of 19 to 26 are hidden. Of the 27
    // options 17 remain, the 11 + 3 + 3 expected at the end.
    shell::edizione().EdizioneKPW = true;
    impostazioni.numeroIniettori = 3;
    Apro();
    // The map sorts its keys, so the columns come out from left to right and the row counts can be
    // compared in that order.
    std::map<int, std::vector<int>> colonne;   // left edge -> tops of the shown options
    for (int i = 0; i < NumeroAttuatori; ++i)
        if (schermo->TestAttua(i).Visible())
            colonne[schermo->TestAttua(i).Left()].push_back(schermo->TestAttua(i).Top());
    ASSERT_EQ(colonne.size(), 3u);
    std::vector<std::size_t> righe;
    for (auto &[sinistra, cime] : colonne) {
        // The options are collected by index, which need not follow their height on the screen, so
        // the tops are sorted before the gaps are measured.
        std::sort(cime.begin(), cime.end());
        // One row apart, give or take the rounding to whole pixels.
        for (std::size_t k = 1; k < cime.size(); ++k)
            EXPECT_NEAR(cime[k] - cime[k - 1], 340, 30) << sinistra;
        // Each column must begin at the height of the leftmost one, or a hidden first option would
        // leave a hole at the top.
        EXPECT_EQ(cime.front(), colonne.begin()->second.front()) << sinistra;
        righe.push_back(cime.size());
    }
    EXPECT_EQ(righe, (std::vector<std::size_t>{11, 3, 3}));
}

TEST_F(LineaAttuatori, KpwEditionShowsTheModularOutputsOfThePresentInjectors)
{
    shell::edizione().EdizioneKPW = true;
    Apro();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(schermo->TestAttua(19 + i).Visible(), i < 4) << i;
}

class RitardoFuoriCampo : public LineaAttuatori, public ::testing::WithParamInterface<int>
{
};

// The parameter is the delay that the ECU reports. It is corrected on the screen at once, but the
// ECU gets the corrected value only on leaving: 3B CD, then the mask 0F unchanged, then 03.
TEST_P(RitardoFuoriCampo, BecomesThreeAndIsWrittenBackAsThreeWhenLeaving)
{
    impostazioni.ritardo = GetParam();
    Apro();
    EXPECT_EQ(schermo->ValRitardo.Value(), 3);
    Esco();
    ASSERT_EQ(impostazioni.scritture.size(), 1);
    EXPECT_EQ(impostazioni.scritture[0].toHex(' '), B({0x3B, 0xCD, 0x0F, 0x03}).toHex(' '));
}

// The suffix gives the cases names, delay0 and delay31, instead of bare indices.
INSTANTIATE_TEST_SUITE_P(Ritardi, RitardoFuoriCampo, ::testing::Values(0, 31),
                         [](const ::testing::TestParamInfo<int> &i) { return "delay" + std::to_string(i.param); });

TEST_F(LineaAttuatori, StartOfInjector3SendsItsIdentifier_TheStatePollAlternatesWithTheStatus)
{
    Apro();
    // Option 9 has code 10 and goes out as identifier 0x0B; the last byte is the control: 07
    // starts, 01 asks the state, 00 stops.
    Avvio(9);
    EXPECT_EQ(attuatori.richieste.value(0).toHex(' '), B({0x30, 0x0B, 0x07}).toHex(' '));
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SEGNALAZIONE.1"));
    EXPECT_FALSE(schermo->BoxAttuatori(0).Enabled());
    // The position in the log is kept so that only requests sent after the start is settled are
    // judged. Keep-alives can fall among the four and are removed before the order is checked.
    const qsizetype prima = linea->Lette.size();
    ASSERT_TRUE(Avanzo([&] { return linea->Lette.size() >= prima + 4; }));
    QList<QByteArray> poll = linea->Lette.mid(prima, 4);
    poll.removeAll(QByteArray("\x3E", 1));
    ASSERT_GE(poll.size(), 2);
    EXPECT_NE(poll[0], poll[1]);
    for (const QByteArray &r : poll)
        EXPECT_TRUE(r == B({0x21, 0xA7}) || r == B({0x30, 0x0B, 0x01})) << r.toHex(' ').toStdString();

    // Another option clicked keeps the running one.
    Scelgo(3);
    // The click on option 3 is undone while the test runs. The chosen actuator is given as a code,
    // so 10 stands for option 9.
    EXPECT_TRUE(schermo->TestAttua(9).Value());
    EXPECT_EQ(schermo->AttuatoreScelto(), 10);

    schermo->Arresto();
    ASSERT_TRUE(Avanzo([this] { return !schermo->TestInCorso() && Inattivo(); })) << Traccia().toStdString();
    EXPECT_EQ(attuatori.richieste.last().toHex(' '), B({0x30, 0x0B, 0x00}).toHex(' '));
    // The state request lives in cyclic slot 1. It must be emptied with the stop, or the screen
    // would go on polling an actuator no longer under test.
    EXPECT_TRUE(kline::stato().MessaggiCiclici[1].isEmpty());
    EXPECT_TRUE(schermo->BoxAttuatori(0).Enabled());
}

TEST_F(LineaAttuatori, TheStatusInterlockRefusesAStartWithNothingSent)
{
    // Before the first status answer the ECU's state is unknown.
    schermo = new TestAttuatori;
    // No step of the line has run yet, so no status answer can have arrived, and the start must be
    // refused for that alone.
    Scelgo(9);
    schermo->Avvio();
    // The refusal names the state the test needs, as the screen's engine line reads it.
    const QString spento = QStringLiteral("The engine is not in the state this test needs (Engine: Off)");
    EXPECT_EQ(schermo->Segnalazione.Caption(), spento);
    delete schermo.data();
    // The second half opens a new screen in the same test. Apro expects exactly one settings read,
    // so the log is emptied, and the active screen is set back to 0 because deleting by hand skips
    // the usual leaving.
    linea->Lette.clear();
    shell::stato().VideataAttiva = 0;

    stato[0] = 1;
    Apro();
    Scelgo(9);
    schermo->Avvio();
    EXPECT_EQ(schermo->Segnalazione.Caption(), spento);
    // Three more status polls give a start wrongly left in a queue the time to go out before the
    // list is checked.
    ASSERT_TRUE(Avanzo([&] { return Richieste(B({0x21, 0xA7})) >= 3; }));
    EXPECT_TRUE(attuatori.richieste.isEmpty());
}

TEST_F(LineaAttuatori, OutputB1NeedsStatusWordOne)
{
    shell::edizione().EdizioneKPW = true;
    // With the engine off its start is refused, naming the state it needs.
    Apro();
    // Option 19 is the reverse of the injector tests: engine state 0, which lets those start,
    // refuses this one, and state 1 lets it go with identifier 0x11.
    Scelgo(19);
    schermo->Avvio();
    EXPECT_EQ(schermo->Segnalazione.Caption(),
              QStringLiteral("The engine is not in the state this test needs (Engine: Running at idle)"));
    EXPECT_FALSE(schermo->TestInCorso());
    delete schermo.data();
    linea->Lette.clear();
    shell::stato().VideataAttiva = 0;

    stato[0] = 1;
    Apro();
    Avvio(19);
    EXPECT_EQ(attuatori.richieste.value(0).toHex(' '), B({0x30, 0x11, 0x07}).toHex(' '));
}

TEST_F(LineaAttuatori, SwitchStateShownDuringItsTest_TheEcuEndingTheTestEndsItOnTheScreen)
{
    Apro();
    Avvio(18);
    const QString uno = AmbienteSensori::Testo("COMMUTATORE", "STATO.1"), zero = AmbienteSensori::Testo("COMMUTATORE", "STATO.0");
    // Only bit 0 of the state byte is the switch position.
    for (auto [byte, atteso] : {std::pair{0x01, &uno}, {0x00, &zero}, {0x41, &uno}, {0x40, &zero}}) {
        attuatori.byteStato = std::uint8_t(byte);
        ASSERT_TRUE(Avanzo([&] { return schermo->StatoComm.Caption() == *atteso; })) << byte;
    }
    // The ECU ends the test with no stop asked by the screen. The screen must notice it from the
    // next state answer, empty the switch caption and withdraw the poll.
    attuatori.FineSpontanea();
    ASSERT_TRUE(Avanzo([&] { return !schermo->TestInCorso(); }));
    EXPECT_TRUE(schermo->StatoComm.Caption().isEmpty());
    ASSERT_TRUE(Avanzo([&] { return Inattivo() && kline::stato().MessaggiCiclici[1].isEmpty(); }));
}

TEST_F(LineaAttuatori, UncheckingInjector2WritesTheMaskAndDeselectsTheActuator)
{
    Apro();
    Scelgo(9);
    // Index 1 is injector 2, so bit 1 leaves the mask: 0F becomes 0D, and the delay 07 goes along
    // unchanged in the same write.
    schermo->Iniettore(1).setValue(0);
    ASSERT_TRUE(Avanzo([this] { return impostazioni.scritture.size() == 1 && Inattivo(); })) << Traccia().toStdString();
    EXPECT_EQ(impostazioni.scritture[0].toHex(' '), B({0x3B, 0xCD, 0x0D, 0x07}).toHex(' '));
    // No choice is -1 and not 0, because 0 is the code of a real actuator, EV ANT.
    EXPECT_EQ(schermo->AttuatoreScelto(), -1);
    for (int i = 0; i < NumeroAttuatori; ++i)
        EXPECT_FALSE(schermo->TestAttua(i).Value()) << i;
    EXPECT_FALSE(Chiuso());
    // Leaving puts back what was read.
    Esco();
    // The values written are the ones first read, 0F and 07, not the mask 0D the screen shows at
    // that moment.
    EXPECT_EQ(impostazioni.scritture.last().toHex(' '), B({0x3B, 0xCD, 0x0F, 0x07}).toHex(' '));
}

TEST_F(LineaAttuatori, LeavingDuringATestStopsItThenRestoresTheSettingsThenTheMenu)
{
    // Both values differ from those of the other tests, so the restore 07 03 shows that it carries
    // what was read here and not fixed numbers.
    impostazioni.numeroIniettori = 3;
    impostazioni.ritardo = 3;
    Apro();
    Avvio(16);
    Esco();
    ASSERT_GE(attuatori.richieste.size(), 2);
    EXPECT_EQ(attuatori.richieste.last().toHex(' '), B({0x30, 0x01, 0x00}).toHex(' '));
    ASSERT_EQ(impostazioni.scritture.size(), 1);
    EXPECT_EQ(impostazioni.scritture[0].toHex(' '), B({0x3B, 0xCD, 0x07, 0x03}).toHex(' '));
    // Stops and settings writes are recorded in separate lists, so their order can be told only
    // from the log of the line, which holds both.
    const int stop = int(linea->Lette.lastIndexOf(B({0x30, 0x01, 0x00})));
    EXPECT_LT(stop, int(linea->Lette.lastIndexOf(B({0x3B, 0xCD, 0x07, 0x03}))));
}

TEST_F(LineaAttuatori, AfterARefusedSettingsReadLeavingSendsTheStopAlone)
{
    // Apro still succeeds, because a refused read counts as a request and leaves the link idle.
    // With no settings read there is nothing to put back, so leaving must not write a mask or a
    // delay.
    rifiutoLettura = true;
    Apro();
    EXPECT_FALSE(schermo->Iniettore(0).Visible());
    Avvio(16);
    Esco();
    EXPECT_EQ(attuatori.richieste.last().toHex(' '), B({0x30, 0x01, 0x00}).toHex(' '));
    EXPECT_TRUE(impostazioni.scritture.isEmpty());
}

TEST_F(LineaAttuatori, LeavingWithTheLinkDownGoesToTheMenuWithNothingSent)
{
    Apro();
    kline::stato().Collegato = false;
    // The length of the whole log is compared, so any request at all, even a keep-alive, would
    // fail the test.
    const qsizetype prima = linea->Lette.size();
    schermo->ChiedoUscita();
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 20));
    EXPECT_EQ(linea->Lette.size(), prima);
}

TEST_F(LineaAttuatori, ARefusedRestoreOfUnchangedSettingsClosesTheScreen)
{
    Apro();
    // The refusal is set after the opening and hits only the leaving write, which is why scritture
    // stays empty. As the installer changed nothing, the ECU already holds the right values and
    // the screen may close.
    rifiutoUscita = true;
    Esco();
    EXPECT_TRUE(impostazioni.scritture.isEmpty());
}

TEST_F(LineaAttuatori, ALostRestoreWriteGoesAgainAfterTheRebuildThenTheMenu)
{
    Apro();
    // The counter goes down only for a matching request, because the prefix is tested first: the
    // first restore gets silence, the second is answered. The longer limit of 3000 steps leaves
    // room for the time-out and the rebuild of the link.
    int silenzi = 1;
    linea->Muta = [&](const QByteArray &r) { return r.startsWith(B({0x3B, 0xCD})) && silenzi-- > 0; };
    schermo->ChiedoUscita();
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 3000)) << Traccia().toStdString();
    ASSERT_EQ(impostazioni.scritture.size(), 1);
    EXPECT_EQ(impostazioni.scritture[0].toHex(' '), B({0x3B, 0xCD, 0x0F, 0x07}).toHex(' '));
    EXPECT_EQ(Richieste(B({0x3B, 0xCD})), 2);
}

TEST_F(LineaAttuatori, ALostLeavingStopGoesAgainWithTheRestoreAfterTheRebuildThenTheMenu)
{
    Apro();
    Avvio(16);
    int silenzi = 1;
    linea->Muta = [&](const QByteArray &r) { return r == B({0x30, 0x01, 0x00}) && silenzi-- > 0; };
    schermo->ChiedoUscita();
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 3000)) << Traccia().toStdString();
    // Two stops are on the line, the lost one and its repeat. The restore must follow the last of
    // them, so that the settings are not put back while the actuator may still be driven.
    EXPECT_EQ(Richieste(B({0x30, 0x01, 0x00})), 2);
    EXPECT_FALSE(attuatori.pilotato.has_value());
    ASSERT_EQ(impostazioni.scritture.size(), 1);
    EXPECT_EQ(impostazioni.scritture[0].toHex(' '), B({0x3B, 0xCD, 0x0F, 0x07}).toHex(' '));
    EXPECT_LT(int(linea->Lette.lastIndexOf(B({0x30, 0x01, 0x00}))), int(linea->Lette.lastIndexOf(B({0x3B, 0xCD, 0x0F, 0x07}))));
}

TEST_F(LineaAttuatori, RealKeys_ShiftF1AndF1WhileRunningDoNothing_F1StartsF5StopsEscLeaves)
{
    Apro();
    Scelgo(9);
    Tastiera(schermo->TestAttua(9));
    Tasto(Qt::Key_F1, Qt::ShiftModifier);
    // The condition never holds, so this lets 20 steps, 400 ms, pass for an unwanted start to show
    // itself.
    Avanzo([] { return false; }, 20);
    EXPECT_TRUE(attuatori.richieste.isEmpty());

    // Disabled while the start waits for its answer, then the option has the keyboard again.
    bool disabilitato = false;
    // The screen is enabled again by the time the wait below ends, so the disabled moment is
    // caught from the signal, and the flag stays true once set.
    QObject::connect(&kline::avvisi(), &kline::Avvisi::videataAbilitata, schermo.data(),
                     [&](bool abilitata) { disabilitato = disabilitato || (!abilitata && !schermo->isEnabled()); });
    Tasto(Qt::Key_F1);
    ASSERT_TRUE(Avanzo([this] { return schermo->TestInCorso() && Inattivo(); })) << Traccia().toStdString();
    EXPECT_EQ(attuatori.richieste.value(0).toHex(' '), B({0x30, 0x0B, 0x07}).toHex(' '));
    EXPECT_TRUE(disabilitato);
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), &schermo->TestAttua(9));
    Tasto(Qt::Key_F1);   // the start button is disabled while the test runs
    // Four further status polls give the second F1 time to send another start; the count of starts
    // must still be 1.
    const int stati = Richieste(B({0x21, 0xA7}));
    ASSERT_TRUE(Avanzo([&] { return Richieste(B({0x21, 0xA7})) >= stati + 4 && Inattivo(); }));
    EXPECT_EQ(Richieste(B({0x30, 0x0B, 0x07})), 1);

    Tasto(Qt::Key_F5);
    ASSERT_TRUE(Avanzo([this] { return !schermo->TestInCorso() && Inattivo(); })) << Traccia().toStdString();
    EXPECT_EQ(attuatori.richieste.last().toHex(' '), B({0x30, 0x0B, 0x00}).toHex(' '));

    Tasto(Qt::Key_Escape);
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
    ASSERT_EQ(impostazioni.scritture.size(), 1);
    EXPECT_EQ(impostazioni.scritture[0].toHex(' '), B({0x3B, 0xCD, 0x0F, 0x07}).toHex(' '));
}

TEST_F(LineaAttuatori, TheLampsFollowWord5)
{
    Apro();
    // 0x05 has bits 0 and 2 set, so cylinders 0 and 2 turn green while 1 and 3 are red. The second
    // value, 0x02, turns them round. Each wait is on a lamp that must turn green, after which the
    // red ones can be checked.
    stato[5] = 0x05;
    ASSERT_TRUE(Avanzo([&] { return schermo->Cilindro(0).BackColor() == platform::Rgb(0, 255, 0); }));
    EXPECT_EQ(schermo->Cilindro(1).BackColor(), platform::Rgb(255, 0, 0));
    EXPECT_EQ(schermo->Cilindro(2).BackColor(), platform::Rgb(0, 255, 0));
    EXPECT_EQ(schermo->Cilindro(3).BackColor(), platform::Rgb(255, 0, 0));
    EXPECT_FALSE(schermo->Cilindro(4).Visible());
    stato[5] = 0x02;
    ASSERT_TRUE(Avanzo([&] { return schermo->Cilindro(1).BackColor() == platform::Rgb(0, 255, 0); }));
    EXPECT_EQ(schermo->Cilindro(0).BackColor(), platform::Rgb(255, 0, 0));
}

TEST_F(LineaAttuatori, AnAnswerEchoingAnotherIdentifier_ActedOnByItsControlByte_NoTimeOutNoRebuild)
{
    Apro();
    // The start goes out for 0x0B but the answers carry 0x0C. The control byte decides what they
    // mean, so a start and a stop are both confirmed.
    attuatori.identificatoreRisposta = 0x0C;
    Scelgo(9);
    schermo->Avvio();
    ASSERT_TRUE(Avanzo([this] { return schermo->TestInCorso() && Inattivo(); })) << Traccia().toStdString();
    EXPECT_EQ(schermo->Segnalazione.Caption(), Testo("SEGNALAZIONE.1"));
    EXPECT_FALSE(kline::stato().MessaggiCiclici[1].isEmpty()) << "the state request polled";
    // The stop's answer, another identifier again, ends the test as a confirmed stop.
    schermo->Arresto();
    ASSERT_TRUE(Avanzo([this] { return !schermo->TestInCorso() && Inattivo(); })) << Traccia().toStdString();
    EXPECT_TRUE(schermo->StartStop(0).Enabled());
    // Nothing timed out: the settings were read once, the link never rebuilt.
    Avanzo([] { return false; }, 30);
    // A rebuilt link reads the settings again, so a single read is the proof that no time-out
    // happened.
    EXPECT_EQ(Richieste(B({0x21, 0xCD})), 1);
    EXPECT_FALSE(Chiuso());
}

TEST_F(LineaAttuatori, AStartNeverAnswered_ItsTimeOutRebuildsTheLinkAndOffersTheStop)
{
    Apro();
    int silenzi = 1;
    // Only the first start is left unanswered; the stop sent later is answered as usual.
    linea->Muta = [&](const QByteArray &r) { return r == B({0x30, 0x0B, 0x07}) && silenzi-- > 0; };
    Scelgo(9);
    schermo->Avvio();
    // The time-out drops the link; once it is up again the settings are read again.
    ASSERT_TRUE(Avanzo([this] { return Richieste(B({0x21, 0xCD})) == 2 && Inattivo(); }, 3000)) << Traccia().toStdString();
    EXPECT_FALSE(Chiuso());
    // The start never confirmed may have left the actuator driven: it is shown so, the stop
    // offered, the installer told by the actuator's name; the stop then ends it.
    EXPECT_TRUE(schermo->ForseAttivo());
    EXPECT_TRUE(schermo->StartStop(1).Enabled());
    ASSERT_EQ(avvisi.size(), 1);
    // The caption holds the & that marks its Alt letter, while the message has the plain name, so
    // the mark is removed before comparing.
    EXPECT_TRUE(avvisi[0].contains(schermo->TestAttua(9).Caption().remove(u'&'))) << avvisi[0].toStdString();
    schermo->Arresto();
    ASSERT_TRUE(Avanzo([this] { return !schermo->TestInCorso() && Inattivo(); })) << Traccia().toStdString();
    EXPECT_FALSE(schermo->ForseAttivo());
    EXPECT_FALSE(attuatori.pilotato.has_value());
}

TEST_F(LineaAttuatori, ARefusedStartLeavesNoTestRunning_ARefusedStopLeavesItRunning)
{
    Apro();
    // The list holds identifiers, not codes. The simulator records the request and then refuses
    // it, which is why the wait can count one entry in richieste.
    attuatori.rifiutati = {0x0B};
    Scelgo(9);
    schermo->Avvio();
    ASSERT_TRUE(Avanzo([this] { return attuatori.richieste.size() == 1 && Inattivo(); })) << Traccia().toStdString();
    EXPECT_FALSE(schermo->TestInCorso());
    EXPECT_TRUE(schermo->StartStop(0).Enabled());
    EXPECT_TRUE(schermo->isEnabled());

    attuatori.rifiutati.clear();
    Avvio(9);
    attuatori.rifiutati = {0x0B};
    schermo->Arresto();
    // A refused stop leaves TestInCorso as it was, so the wait is on the stop having gone out and
    // the link being idle again.
    ASSERT_TRUE(Avanzo([this] { return Richieste(B({0x30, 0x0B, 0x00})) == 1 && Inattivo(); })) << Traccia().toStdString();
    attuatori.rifiutati.clear();
    EXPECT_TRUE(schermo->TestInCorso());
    EXPECT_TRUE(schermo->StartStop(1).Enabled());
    EXPECT_EQ(schermo->AttuatoreScelto(), 10);
}

TEST_F(LineaAttuatori, ARefusedStart_ToldOnceByTheActuatorsNameAndWhy_TheStartStaysOffered)
{
    Apro();
    attuatori.rifiutati = {0x0B};
    Scelgo(9);
    // Earlier messages are dropped so that the count of 1 covers the start alone.
    avvisi.clear();
    schermo->Avvio();
    ASSERT_TRUE(Avanzo([this] { return attuatori.richieste.size() == 1 && Inattivo(); })) << Traccia().toStdString();
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_EQ(avvisi[0].toStdString(),
              shell::CompongoTesto(QStringLiteral("TestAttuatori"), QStringLiteral("AVVIORIFIUTATO"),
                                   {schermo->TestAttua(9).Caption().remove(u'&'), kline::TestoRispostaNegativa(0x22)})
                  .toStdString());
    EXPECT_FALSE(schermo->ForseAttivo());
    EXPECT_FALSE(schermo->TestInCorso());
    EXPECT_TRUE(schermo->StartStop(0).Enabled());
    EXPECT_FALSE(attuatori.pilotato.has_value());
}

// ---- a stop or a restore the ECU does not take -----------------------------------------------

namespace {

const QByteArray StopIniettore3 = B({0x30, 0x0B, 0x00});

// Adds to the actuator fixture a stop that fails. A test sets rifiuto or linea->Muta first, calls
// StopFallito and then checks with MostratoPilotato that the screen treats the actuator as still
// driven.
class StopNonPreso : public LineaAttuatori
{
protected:
    QString Nome() const { return schermo->TestAttua(9).Caption().remove(u'&'); }
    // Gas injector 3 running, then its stop (F5) sent and given up.
    void StopFallito()
    {
        Apro();
        Avvio(9);
        schermo->Arresto();
        // The wait asks for a message, an idle link and a link that is up, because an unanswered
        // stop can take the link down between attempts. The limit of 6000 steps covers all of
        // them.
        ASSERT_TRUE(Avanzo([this] { return !avvisi.isEmpty() && Inattivo() && kline::stato().Collegato; }, 6000))
            << Traccia().toStdString();
    }
    // Told once by the actuator's name and why, shown driven with the stop offered again, the
    // screen usable.
    void MostratoPilotato(const QString &motivo)
    {
        ASSERT_EQ(avvisi.size(), 1);
        EXPECT_TRUE(avvisi[0].contains(Nome())) << avvisi[0].toStdString();
        EXPECT_TRUE(avvisi[0].contains(motivo)) << avvisi[0].toStdString();
        EXPECT_TRUE(schermo->ForseAttivo());
        // After a failed stop the test still counts as running. This keeps the stop enabled, and
        // it is also why leaving asks a question.
        EXPECT_TRUE(schermo->TestInCorso());
        EXPECT_TRUE(schermo->StartStop(1).Enabled());
        EXPECT_TRUE(schermo->isEnabled() && schermo->Esci.Enabled());
        EXPECT_FALSE(Chiuso());
    }
    bool DomandaStop() const
    {
        // The text is compared up to its first %, so the question is recognised whatever values
        // were filled into it.
        const QString inizio = Testo("DOMANDASTOP").section(u'%', 0, 0);
        return std::any_of(domande.begin(), domande.end(), [&](const Domanda &d) { return d.testo.startsWith(inizio); });
    }
};

} // namespace

TEST_F(StopNonPreso, ARefusedStop_ToldAndShownDriven_LeavingAsks_CancelStays_YesStopsItAndCloses)
{
    rifiuto = [](const QByteArray &r) { return r == StopIniettore3; };
    StopFallito();
    MostratoPilotato(AmbienteSensori::Testo("ERRORI", "22"));
    EXPECT_EQ(attuatori.pilotato, 0x0B);

    // The answer must be set before leaving is asked, since the question is put during that call
    // or soon after it.
    Rispondo(shell::Risposta::Annulla);
    schermo->ChiedoUscita();
    Avanzo([] { return false; }, 20);
    EXPECT_TRUE(DomandaStop());
    EXPECT_FALSE(Chiuso());
    EXPECT_EQ(Richieste(StopIniettore3), 1);

    // Yes: the stop again, which the ECU takes now, the settings back, then the menu.
    rifiuto = {};
    // The first question is removed, so that the check after Esco can only find the one asked the
    // second time.
    domande.clear();
    Rispondo(shell::Risposta::Si);
    Esco();
    EXPECT_TRUE(DomandaStop());
    EXPECT_EQ(Richieste(StopIniettore3), 2);
    EXPECT_FALSE(attuatori.pilotato.has_value());
    EXPECT_EQ(impostazioni.scritture.size(), 1);
}

TEST_F(StopNonPreso, AStopNeverAnswered_SentAgainThenGivenUp_ShownDriven_OnlyTheInstallersNoClosesTheScreen)
{
    linea->Muta = [](const QByteArray &r) { return r == StopIniettore3; };
    StopFallito();
    // The stop is tried as many times as the link allows for a write, and the message gives the
    // same number as its reason.
    EXPECT_EQ(Richieste(StopIniettore3), kline::TentativiScrittura);
    MostratoPilotato(kline::TestoInterruzione("MOTIVO.TENTATIVI").arg(kline::TentativiScrittura));
    // Nothing more goes by itself.
    Avanzo([] { return false; }, 100);
    EXPECT_EQ(Richieste(StopIniettore3), kline::TentativiScrittura);

    // No means to leave without another stop, so the screen closes and the count of stops on the
    // line does not grow.
    Rispondo(shell::Risposta::No);
    Esco();
    EXPECT_TRUE(DomandaStop());
    EXPECT_EQ(Richieste(StopIniettore3), kline::TentativiScrittura);
}

TEST_F(StopNonPreso, TheLeavingsStopRefused_TheScreenStaysShownDriven_NothingPutBack)
{
    Apro();
    Avvio(9);
    rifiuto = [](const QByteArray &r) { return r == StopIniettore3; };
    schermo->ChiedoUscita();
    ASSERT_TRUE(Avanzo([this] { return !avvisi.isEmpty() && Inattivo(); })) << Traccia().toStdString();
    MostratoPilotato(AmbienteSensori::Testo("ERRORI", "22"));
    // The settings follow only after a stop that the ECU has taken. Here it was refused, so
    // neither the restore nor the closing goes on, and the installer is told instead of asked.
    EXPECT_TRUE(impostazioni.scritture.isEmpty());
    EXPECT_TRUE(domande.empty());
}

TEST_F(StopNonPreso, LeavingWithTheLinkDownWhileRunning_AsksBeforeClosing)
{
    Apro();
    Avvio(9);
    kline::stato().Collegato = false;
    // This is another question than the one after a failed stop: here No keeps the screen open and
    // Yes closes it.
    Rispondo(shell::Risposta::No);
    schermo->ChiedoUscita();
    Avanzo([] { return false; }, 20);
    EXPECT_FALSE(Chiuso());
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_TRUE(domande[0].testo.startsWith(Testo("SENZACOLLEGAMENTO").section(u'%', 0, 0)));
    Rispondo(shell::Risposta::Si);
    schermo->ChiedoUscita();
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 20));
}

TEST_F(StopNonPreso, ARefusedRestoreOfChangedSettings_TheScreenStaysWithItsMessage_LeavingAgainPutsThemBack)
{
    Apro();
    schermo->Iniettore(1).setValue(0);
    ASSERT_TRUE(Avanzo([this] { return impostazioni.scritture.size() == 1 && Inattivo(); })) << Traccia().toStdString();
    const QByteArray cambiata = impostazioni.scritture[0];
    // The first write, the changed mask, has been taken by now; only the restore is refused. Since
    // the ECU holds values other than those read, the screen must stay, unlike after a refused
    // restore of unchanged settings.
    rifiutoUscita = true;
    schermo->ChiedoUscita();
    ASSERT_TRUE(Avanzo([this] { return !avvisi.isEmpty() && Inattivo(); })) << Traccia().toStdString();
    EXPECT_FALSE(Chiuso());
    EXPECT_TRUE(avvisi[0].startsWith(kline::TestoInterruzione("RIPRISTINONONPRESO").section(u'%', 0, 0)))
        << avvisi[0].toStdString();
    // In this screen's words: its leaving asks no question.
    EXPECT_EQ(avvisi[0], Testo("RIPRISTINONONPRESO")
                             .arg(kline::NomeInsieme(B({0x3B, 0xCD})) + QStringLiteral(" (")
                                  + kline::TestoRispostaNegativa(0x22) + u')'))
        << avvisi[0].toStdString();
    // The refused restore never reached the simulator, so only the change is recorded. Leaving
    // again must send the restore as a second write.
    EXPECT_EQ(impostazioni.scritture.size(), 1);
    rifiutoUscita = false;
    Esco();
    ASSERT_EQ(impostazioni.scritture.size(), 2);
    EXPECT_EQ(impostazioni.scritture[1].toHex(' '), B({0x3B, 0xCD, 0x0F, 0x07}).toHex(' '));
    EXPECT_NE(cambiata, impostazioni.scritture[1]);
}

// ---- the table and the answer rules ---------------------------------------------------------

TEST(TabellaAttuatori, CodesBothWaysAndOutOfRange)
{
    // The direction 0 turns an option into its code and 1 turns a code back; going both ways must
    // give the option it began with, so no two options share a code.
    for (int i = 0; i < NumeroAttuatori; ++i) {
        const int codice = ConvertoCodiceAttuatore(i, 0);
        EXPECT_EQ(ConvertoCodiceAttuatore(codice, 1), i) << i;
        EXPECT_EQ(StatoPerAvvio(codice), VociTestAttua[std::size_t(i)].statoAvvio) << i;
    }
    // The requests seen in the tests carry the code plus one: option 16 has code 0 and goes out as
    // 0x01, option 9 has code 10 and goes out as 0x0B, option 19 has code 16 and goes out as 0x11.
    EXPECT_EQ(ConvertoCodiceAttuatore(16, 0), 0);   // EV ANT
    EXPECT_EQ(ConvertoCodiceAttuatore(9, 0), 10);   // gas injector 3
    EXPECT_EQ(ConvertoCodiceAttuatore(19, 0), 16);  // B1
    // An option or code out of range, or an unknown direction, gives 0. That is also a valid
    // result, as for option 16, so a caller cannot tell an error from it and must check the range
    // first.
    for (auto [valore, direzione] : {std::pair{-1, 0}, {27, 0}, {27, 1}, {5, 2}})
        EXPECT_EQ(ConvertoCodiceAttuatore(valore, direzione), 0) << valore << " " << direzione;
}

TEST(TabellaAttuatori, AnswerRules)
{
    // The rule takes the answer, the code of the chosen actuator (-1 for none) and the pending
    // request: 503 for a start, 504 for a stop, 502 for the stop on leaving, -1 for a poll. The
    // expected position is the switch bit and stays 0 where it does not apply.
    struct Caso
    {
        const char *nome;
        QByteArray payload;
        int codice, richiesta;
        EsitoAttuatore esito;
        int posizione;
    };
    // The same control byte 00 means different things by the request pending: with 502 the leaving
    // goes on, with 504 or a poll the test is over. Four bytes are needed, so the answer cut after
    // the control byte counts as short.
    const Caso casi[] = {
        {"start confirmed", B({0x70, 0x0B, 0x07, 0x00}), 10, 503, EsitoAttuatore::AvvioConfermato, 0},
        {"state report", B({0x70, 0x1B, 0x07, 0x41}), 26, -1, EsitoAttuatore::StatoRiportato, 1},
        {"ended by the ECU", B({0x70, 0x0B, 0x00, 0x00}), 10, -1, EsitoAttuatore::TestFinito, 0},
        {"stop confirmed", B({0x70, 0x0B, 0x00, 0x00}), 10, 504, EsitoAttuatore::TestFinito, 0},
        {"leaving stop", B({0x70, 0x01, 0x00, 0x00}), 0, 502, EsitoAttuatore::UscitaProsegue, 0},
        {"other identifier, acted on by byte 3", B({0x70, 0x0C, 0x07, 0x00}), 10, 503, EsitoAttuatore::AvvioConfermato, 0},
        {"other identifier ends the test", B({0x70, 0x05, 0x00, 0x00}), 10, 504, EsitoAttuatore::TestFinito, 0},
        {"none chosen", B({0x70, 0x00, 0x07, 0x00}), -1, 503, EsitoAttuatore::Estraneo, 0},
        {"other parameter", B({0x70, 0x0B, 0x01, 0x00}), 10, 503, EsitoAttuatore::Ignorato, 0},
        {"short", B({0x70, 0x0B, 0x07}), 10, 503, EsitoAttuatore::Corta, 0},
    };
    for (const Caso &c : casi) {
        const RispostaAttuatore r = ValutoRispostaAttuatore(c.payload, c.codice, c.richiesta);
        EXPECT_EQ(r.esito, c.esito) << c.nome;
        EXPECT_EQ(r.posizioneCommutatore, c.posizione) << c.nome;
    }
}

// ---- a poll or the link lost during a test, the main window closed during a test -------------

namespace {

const QByteArray StatoIniettore3 = B({0x30, 0x0B, 0x01});

// Covers tests broken off by the link or by the main window. FermatoAlRitorno must be called with
// the link down and no stop sent yet, and after whatever silenced the line has been lifted.
class TestInterrotto : public StopNonPreso
{
protected:
    // While the link is down the actuator stays shown driven, the stop offered; once it is up
    // the stop goes by itself and ends the test on the screen and in the ECU.
    void FermatoAlRitorno()
    {
        EXPECT_EQ(attuatori.pilotato, 0x0B);
        EXPECT_TRUE(schermo->TestInCorso());
        EXPECT_TRUE(schermo->ForseAttivo());
        EXPECT_TRUE(schermo->StartStop(1).Enabled());
        EXPECT_FALSE(schermo->StartStop(0).Enabled());
        // Nothing can be sent while the link is down, so the count is 0 here. The 1 after the wait
        // is a stop that the screen sent by itself, since no command was given in between.
        EXPECT_EQ(Richieste(StopIniettore3), 0);
        ASSERT_TRUE(Avanzo([this] { return !schermo->TestInCorso() && Inattivo() && kline::stato().Collegato; }, 6000))
            << Traccia().toStdString();
        EXPECT_EQ(Richieste(StopIniettore3), 1);
        EXPECT_FALSE(attuatori.pilotato.has_value());
        EXPECT_FALSE(schermo->ForseAttivo());
        EXPECT_TRUE(schermo->StartStop(0).Enabled());
        EXPECT_TRUE(domande.empty());
        EXPECT_FALSE(Chiuso());
        // Leaving now puts the settings back with no second stop.
        Esco();
        // The count must not change on leaving: the actuator is already stopped, and only the
        // settings are still to go back.
        EXPECT_EQ(Richieste(StopIniettore3), 1);
        EXPECT_FALSE(attuatori.pilotato.has_value());
    }
};

} // namespace

TEST_F(TestInterrotto, OneLostStatePoll_TheActuatorStaysShownDriven_TheStopGoesOnceTheLinkIsUp)
{
    Apro();
    Avvio(9);
    int silenzi = 1;
    // A single unanswered state poll is enough to take the link down, although the ECU goes on
    // driving the actuator.
    linea->Muta = [&](const QByteArray &r) { return r == StatoIniettore3 && silenzi-- > 0; };
    ASSERT_TRUE(Avanzo([] { return !kline::stato().Collegato; }, 3000)) << Traccia().toStdString();
    FermatoAlRitorno();
}

TEST_F(TestInterrotto, TheLinkLostDuringATest_NothingStopsTheActuatorUntilItIsUp_ThenTheStopGoes)
{
    Apro();
    Avvio(9);
    // The flag is read at each request, so clearing it later brings the line back to life without
    // replacing the handler.
    bool muta = true;
    linea->Muta = [&](const QByteArray &) { return muta; };
    ASSERT_TRUE(Avanzo([] { return !kline::stato().Collegato; }, 3000)) << Traccia().toStdString();
    // Some attempts to rebuild it go unanswered.
    Avanzo([] { return false; }, 300);
    ASSERT_FALSE(kline::stato().Collegato);
    muta = false;
    FermatoAlRitorno();
}

TEST_F(TestInterrotto, ClosingTheMainWindowDuringATest_TheStopGoesBeforeTheScreen)
{
    Apro();
    Avvio(9);
    // The main window asks the screen in front, as its close and the program's quitting do.
    bool annulla = false;
    // A cancelled close does not mean that the screen stays: Unload holds the window back, the
    // stop and the restore go out, and then the screen closes by itself.
    schermo->Unload(annulla);
    EXPECT_TRUE(annulla);
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
    EXPECT_EQ(Richieste(StopIniettore3), 1);
    EXPECT_FALSE(attuatori.pilotato.has_value());
    EXPECT_EQ(impostazioni.scritture.size(), 1);
    EXPECT_LT(int(linea->Lette.lastIndexOf(StopIniettore3)), int(linea->Lette.lastIndexOf(impostazioni.scritture.last())));
}

TEST_F(TestInterrotto, ClosingTheMainWindowDuringATestWithTheLinkDown_AsksBeforeTheScreenGoes)
{
    Apro();
    Avvio(9);
    // With the link down the stop cannot go, so the close is held back and the installer is asked;
    // No leaves the screen open.
    kline::stato().Collegato = false;
    Rispondo(shell::Risposta::No);
    bool annulla = false;
    schermo->Unload(annulla);
    EXPECT_TRUE(annulla);
    Avanzo([] { return false; }, 20);
    EXPECT_FALSE(Chiuso());
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_TRUE(domande[0].testo.startsWith(Testo("SENZACOLLEGAMENTO").section(u'%', 0, 0)));
}

TEST_F(TestInterrotto, ClosingTheMainWindowWithNoTestRunning_ClosesTheScreenAtOnce)
{
    Apro();
    const qsizetype prima = linea->Lette.size();
    bool annulla = false;
    // With nothing running the flag stays false, the close may go on at once, and no request is
    // added to the line.
    schermo->Unload(annulla);
    EXPECT_FALSE(annulla);
    EXPECT_EQ(linea->Lette.size(), prima);
}
