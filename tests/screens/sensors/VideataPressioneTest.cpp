// The two pressure calibration screens, offscreen: opening and its requests, the frames and
// the live engine state, taking the points, the physical-value boxes and their keys, the
// units by model, leaving with and without changes, and the link steps of the exit write.
#include "AmbienteSensori.h"

#include "ecu/live/DatiTaratura.h"
#include "kline/Trama.h"
#include "platform/forms/Pointer.h"
#include "screens/GuidaUtente.h"
#include "screens/sensors/T_MAP.h"
#include "screens/sensors/T_PressBenz.h"
#include "shell/Testi.h"
#include "support/PercorsoMostrato.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>

#include <ostream>

using namespace screens;
using namespace provasensori;

namespace {

// Common ground for the tests below. Opening a screen already queues its read, so a test first
// sets the records and the model, then calls Apro, feeds live answers through Live, presses the
// buttons, and checks the stored points in p, the queued requests in coda.avvii and the messages
// in domande or avvisi. Coda.avvii keeps growing through a test: entry 0 is the read made at
// opening, and entry 1 is the write made on leaving.
class SchermoPressione : public AmbienteSensori
{
protected:
    void TearDown() override
    {
        // The screen goes before the environment it was built in. A test may already have deleted
        // it: the QPointer then gives null, and deleting null does nothing.
        delete schermo.data();
        AmbienteSensori::TearDown();
    }
    // Builds the screen and keeps it in schermo, without showing it. Calling it again only moves
    // the pointer and does not free the earlier screen, so tests that open several delete
    // schermo.data() in between. Tests that need keys or focus call show() themselves.
    template <class T>
    T &Apro()
    {
        auto *v = new T;
        v->resize(1000, 700);
        schermo = v;
        return *v;
    }
    // A calibration live answer: MAP and petrol-pressure electrical values, rpm, engine state.
    void Live(int map, int benzina, int giri, int stato)
    {
        // Each value travels low byte first: 300 is 0x012C, sent as 2C 01. The first two bytes are
        // the positive answer to the 21 C7 request, 0x61 being 0x21 + 0x40. The engine state is a
        // single byte after the speed: in these tests 0 is off, 1 idle and 2 running.
        schermo->DatiTaratura(ecu::Risposta(ecutest::AmbienteEcu::Byte(
            {0x61, 0xC7, map & 0xFF, map >> 8, benzina & 0xFF, benzina >> 8, giri & 0xFF, giri >> 8, stato, 1, 0})));
    }
    // MAP sensor fitted and calibrated by the installer, petrol-pressure sensor fitted.
    void SensoriMontati()
    {
        // Bit 3 of record 163 says the petrol-pressure sensor is fitted. Record 164 needs two bits
        // for the MAP points: 0x02 for a fitted sensor and 0x20 for the installer's calibration,
        // together 0x22.
        Record(163, 0x08);
        Record(164, 0x22);
    }
    // Reads the shell's active screen, not the widget: a closed screen may still exist as an
    // object until it is deleted.
    bool Chiuso() const { return shell::stato().VideataAttiva == 0; }
    // Empties itself when the screen is destroyed, so a deletion in the middle of a test leaves no
    // dangling pointer for TearDown.
    QPointer<VideataPressione> schermo;
};

// Opening does three things checked here: it fills the boxes from the file, queues one read of the
// calibration set, and starts the cyclic request for live values. It must also empty the live
// slot, or a point could be taken from a number another screen left there.
TEST_F(SchermoPressione, OpeningShowsTheFileSetAndReadsItFromTheEcu_PollingTheCalibrationRecord)
{
    // Record 408 is the electrical value of the MAP idle point, the one shown in DatoEl(0).
    Record(408, 200);
    auto &dati = ecu::stato().DatiTempoReale[0];
    for (int i = 0; i < 6; ++i)
        dati.Dato[std::size_t(i)] = QStringLiteral("     123");   // left by another screen
    dati.Stato[0] = 5;
    auto &v = Apro<T_MAP>();
    EXPECT_EQ(shell::stato().VideataAttiva, CodiceT_MAP);
    EXPECT_EQ(v.DatoEl(0).Caption(), QStringLiteral("200"));
    EXPECT_EQ(v.DatoFis(0).Text(), QStringLiteral("350"));
    EXPECT_FALSE(v.BoxMinimo.Enabled());   // record 164 without bits 1 and 5
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload, QByteArray("\x21\xD9", 2));
    EXPECT_EQ(coda.avvii[0].codice, 550);
    EXPECT_EQ(coda.avvii[0].timeOut, 2000);
    EXPECT_EQ(coda.avvii[0].intervallo, 100);
    // One code is waiting in the list, and the entry after it is -1.
    EXPECT_EQ(codaMessaggi().PosizioneLista, 0);
    EXPECT_EQ(codaMessaggi().CodiceLista[1], -1);
    const auto &l = kline::stato();
    // The cyclic message is the framed 21 C7 request, whose answers Live imitates. The second
    // cyclic place must stay empty, so that nothing else is polled.
    EXPECT_EQ(l.MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x21\xC7", 2)));
    EXPECT_TRUE(l.MessaggiCiclici[1].isEmpty());
    EXPECT_EQ(l.IntervalloCiclico, 300);
    EXPECT_EQ(l.TimeOutCiclico, 2000);
    EXPECT_EQ(l.SequenzaMessaggi.PosizioneLista, -1);
    EXPECT_EQ(ecu::statoLive().SlotDatiLive, ecu::SlotTaratura());
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(dati.Dato[std::size_t(i)].isEmpty()) << i;
    EXPECT_EQ(dati.Stato[0], 0);
    EXPECT_EQ(v.LabTarMAP(0).objectName(), QStringLiteral("LabTarMAP"));

    // The first screen has to go before the second opens, since both use the same active-screen
    // number and the same schermo pointer.
    delete schermo.data();
    coda.avvii.clear();
    Apro<T_PressBenz>();
    EXPECT_EQ(shell::stato().VideataAttiva, CodiceT_PressBenz);
    ASSERT_EQ(coda.avvii.size(), 1u);
    // The petrol screen reads its own set, DA instead of D9, with its own code: 750 for the read
    // and 751 for the write, against 550 and 551 for MAP.
    EXPECT_EQ(coda.avvii[0].payload, QByteArray("\x21\xDA", 2));
    EXPECT_EQ(coda.avvii[0].codice, 750);
}

// One case: the value of record 164, the engine state in the live answer, and whether the frames
// must then be usable.
struct CasoRiquadri
{
    const char *nome;
    int config164;
    int stato;
    bool abilitati;
};

// GoogleTest finds this function by its name and prints the case's name in a failure, instead of
// the raw bytes of the struct.
void PrintTo(const CasoRiquadri &c, std::ostream *os)
{
    *os << c.nome;
}

class RiquadriMotore : public SchermoPressione, public ::testing::WithParamInterface<CasoRiquadri>
{
};

TEST_P(RiquadriMotore, MapFramesFollowTheEngineStateOnlyWithBothSensorBits)
{
    Record(164, GetParam().config164);
    auto &v = Apro<T_MAP>();
    // Kept to compare with the frames after the live answer: without both bits the engine state
    // must not change what opening decided.
    const bool prima = v.BoxMinimo.Enabled();
    Live(300, 400, 812, GetParam().stato);
    EXPECT_EQ(v.BoxMinimo.Enabled(), GetParam().abilitati);
    EXPECT_EQ(v.BoxSpento.Enabled(), GetParam().abilitati);
    // Live numbers are padded on the left to eight characters, so 812 has five spaces before it.
    // The speed is shown even when the frames are closed.
    EXPECT_EQ(v.DatiTarMAP(0).Caption(), QStringLiteral("     812"));
    if (GetParam().config164 != 0x22) {
        EXPECT_EQ(v.BoxMinimo.Enabled(), prima);
    }
}

// The first three cases vary the engine state with both bits set. The last two each drop one bit,
// 0x02 lacking the installer's calibration and 0x20 the fitted sensor, and use states 0 and 1,
// which would otherwise open the frames. The names become part of the test names, so they may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stati, RiquadriMotore,
                         ::testing::Values(CasoRiquadri{"EngineOff", 0x22, 0, true},
                                           CasoRiquadri{"Idle", 0x22, 1, true},
                                           CasoRiquadri{"Running", 0x22, 2, false},
                                           CasoRiquadri{"NotCalibratedByTheInstaller", 0x02, 0, false},
                                           CasoRiquadri{"NotFitted", 0x20, 1, false}),
                         [](const ::testing::TestParamInfo<CasoRiquadri> &i) { return std::string(i.param.nome); });

TEST_F(SchermoPressione, PetrolFramesFollowTheSensorBitAndNeverTheLiveState)
{
    SensoriMontati();
    auto &v = Apro<T_PressBenz>();
    EXPECT_TRUE(v.BoxMinimo.Enabled());
    // State 2 is the one that closes the MAP frames; here they must stay open.
    Live(300, 400, 2500, 2);
    EXPECT_TRUE(v.BoxSpento.Enabled());
    EXPECT_EQ(v.DatiTarPressBenz(0).Caption().trimmed(), QStringLiteral("2500"));
}

// Greyed points say why on the screen's status line: each screen with its sensor not fitted,
// and the MAP screen with the catalogue's calibration; a fitted sensor shows no reason.
TEST_F(SchermoPressione, GreyedFramesSayWhyOnTheScreen)
{
    const struct
    {
        const char *nome;
        bool benzina;
        int record, valore;
        const char *chiave;   // nullptr: the frames usable, no reason
    } casi[] = {
        {"PetrolNotFitted", true, 163, 0x00, "PUNTISPENTI.SENSORE"},
        {"MapNotFitted", false, 164, 0x20, "PUNTISPENTI.SENSORE"},
        {"MapFromTheCatalogue", false, 164, 0x02, "PUNTISPENTI.CATALOGO"},
        {"PetrolFitted", true, 163, 0x08, nullptr},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        SensoriMontati();
        // Written after SensoriMontati, so each case differs from a fully usable setup in one
        // record only.
        Record(c.record, c.valore);
        // Both branches give a reference to the common base, so one set of checks serves both
        // screens. The cast on one side is enough for the other to convert.
        VideataPressione &v = c.benzina ? static_cast<VideataPressione &>(Apro<T_PressBenz>()) : Apro<T_MAP>();
        const QString sezione = QLatin1String(c.benzina ? "T_PressBenz" : "T_MAP");
        EXPECT_EQ(v.BoxMinimo.Enabled(), c.chiave == nullptr);
        EXPECT_EQ(v.BoxSpento.Enabled(), c.chiave == nullptr);
        const QString atteso = c.chiave ? shell::LeggoTesto(sezione, QLatin1String(c.chiave)) : QString();
        EXPECT_EQ(v.Segnalazione.Caption(), atteso);
        EXPECT_FALSE(atteso.startsWith(u'['));
        delete schermo.data();
    }
}

// The user guide's engine states of the two screens: the MAP points at idle or off only, the
// petrol-pressure points whatever the engine does, as the sensor bit has them; the MAP
// screen's top line reads "Any" all the same.
TEST_F(SchermoPressione, TheUserGuidesEngineStates_MapPointsAtIdleOrOff_PetrolPointsWhateverTheEngine)
{
    // The checks tie the guide's wording to the behaviour: changing either the sentence or the
    // rule for the frames makes this test fail until the two agree again.
    const QString guida = provaguida::TestoGuida();
    EXPECT_TRUE(guida.contains(QStringLiteral(
        "the MAP screen with the engine at idle or off (its boxes are greyed out while the engine runs), the petrol-pressure "
        "screen whatever the engine does (its boxes follow only whether the petrol-pressure sensor is fitted)")));
    struct Caso
    {
        int stato;
        bool map, benzina;
    };
    // The last case goes back to idle after running, to show that the MAP frames open again and do
    // not stay closed once the engine has run.
    const Caso casi[] = {{0, true, true}, {1, true, true}, {2, false, true}, {1, true, true}};
    const auto riquadri = [](const VideataPressione &v) { return v.BoxMinimo.Enabled() && v.BoxSpento.Enabled(); };
    // Not simply the opposite of riquadri, which would also be false with one frame open and one
    // closed. Here both must be closed.
    const auto disattivi = [](const VideataPressione &v) { return !v.BoxMinimo.Enabled() && !v.BoxSpento.Enabled(); };
    SensoriMontati();
    auto &map = Apro<T_MAP>();
    const QString riga = map.Indicazioni(0).Caption() + QStringLiteral(": ") + map.StatiMacchina(0).Caption();
    EXPECT_EQ(riga, QStringLiteral("Engine: Any"));
    EXPECT_TRUE(guida.contains(QStringLiteral("the MAP screen, whose line reads \"") + riga
                               + QStringLiteral("\", greys its points out while the engine runs")));
    for (const Caso &c : casi) {
        Live(300, 400, 800, c.stato);
        EXPECT_EQ(riquadri(map), c.map) << c.stato;
        EXPECT_EQ(disattivi(map), !c.map) << c.stato;
    }
    delete schermo.data();
    auto &benzina = Apro<T_PressBenz>();
    for (const Caso &c : casi) {
        Live(300, 400, 800, c.stato);
        EXPECT_EQ(riquadri(benzina), c.benzina) << c.stato;
    }
    delete schermo.data();
    // Must be written before the screen opens. With the sensor bit missing, no engine state may
    // open the frames.
    Record(163, 0x00);   // the petrol-pressure sensor not fitted
    auto &senza = Apro<T_PressBenz>();
    for (const Caso &c : casi) {
        Live(300, 400, 800, c.stato);
        EXPECT_TRUE(disattivi(senza)) << c.stato;
    }
}

// A point taken clears both message lines (no message of its own); one equal to the other
// point is refused with "SEGNALAZIONE.0" in its frame, and the next good one clears it.
TEST_F(SchermoPressione, MapRefusesAPointEqualToTheOther_ATakenPointClearsBothMessages)
{
    SensoriMontati();
    auto &v = Apro<T_MAP>();
    // Frame 1 is the engine-off point and frame 0 the idle one. The live value stays at 810 for
    // both presses below, which is what makes the second one a duplicate.
    Live(810, 400, 0, 0);
    v.Segnalazione_Spento.setCaption(QStringLiteral("old"));
    v.Segnalazione_Minimo.setCaption(QStringLiteral("old"));
    v.Acquisisci(1).Click();
    EXPECT_EQ(p.ElSpentoMAP.Valore, 810);
    EXPECT_EQ(v.DatoEl(1).Caption(), QStringLiteral("     810"));
    EXPECT_TRUE(v.Segnalazione_Spento.Caption().isEmpty());
    EXPECT_TRUE(v.Segnalazione_Minimo.Caption().isEmpty());

    v.Acquisisci(0).Click();   // the same value at idle
    EXPECT_EQ(v.Segnalazione_Minimo.Caption(), Testo("T_MAP", "SEGNALAZIONE.0"));
    EXPECT_FALSE(v.Segnalazione_Minimo.Caption().isEmpty());
    EXPECT_TRUE(v.Segnalazione_Spento.Caption().isEmpty()) << "a refused point changes nothing else";
    // The refused value is not stored: the idle point keeps the 0 it had before the press.
    EXPECT_EQ(p.ElMinimoMAP.Valore, 0);

    Live(215, 400, 800, 1);
    v.Acquisisci(0).Click();
    EXPECT_TRUE(v.Segnalazione_Minimo.Caption().isEmpty());
    EXPECT_TRUE(v.Segnalazione_Spento.Caption().isEmpty());
    EXPECT_EQ(v.DatoEl(0).Caption(), QStringLiteral("     215"));
    EXPECT_EQ(p.ElMinimoMAP.Valore, 215);
    EXPECT_EQ(p.ElSpentoMAP.Valore, 810);
}

TEST_F(SchermoPressione, MapRefusesAPointEqualToTheOthersValue_WhateverItsBoxShows)
{
    SensoriMontati();
    auto &v = Apro<T_MAP>();
    Live(810, 400, 0, 0);
    v.Acquisisci(1).Click();
    ASSERT_EQ(p.ElSpentoMAP.Valore, 810);
    // The box now shows 999 while the stored point is still 810. The live 810 is refused all the
    // same, so the comparison uses the stored value and not the caption.
    v.DatoEl(1).setCaption(QStringLiteral("     999"));
    v.Acquisisci(0).Click();
    EXPECT_EQ(v.Segnalazione_Minimo.Caption(), Testo("T_MAP", "SEGNALAZIONE.0"));
    EXPECT_EQ(p.ElMinimoMAP.Valore, 0);
}

// Equal electrical points are allowed while taking them, unlike on the MAP screen. They are
// refused later, on leaving.
TEST_F(SchermoPressione, PetrolAcceptsEqualPoints)
{
    SensoriMontati();
    auto &v = Apro<T_PressBenz>();
    Live(300, 620, 800, 1);
    v.Acquisisci(0).Click();
    v.Acquisisci(1).Click();
    EXPECT_EQ(p.ElMinimoPBenz.Valore, 620);
    EXPECT_EQ(p.ElSpentoPBenz.Valore, 620);
    // Only the pressed frame's message line is cleared.
    EXPECT_TRUE(v.Segnalazione_Spento.Caption().isEmpty());
    // With both points at 620 the electrical difference is 0, and the calculation must give a gain
    // of 0 instead of dividing by it.
    EXPECT_EQ(CoefficientiCalcolati(SensorePressione::PressBenz).Ampl, 0);
}

TEST_F(SchermoPressione, NoNumberInTheLiveSlotBeepsAndTakesNothing_ADisabledFrameTakesNothing)
{
    SensoriMontati();
    auto &v = Apro<T_MAP>();
    // The beep counter is not reset for each test, so the checks compare with the count taken
    // here.
    const int beep = platform::beepCount();
    v.Acquisisci(0).Click();   // no live answer yet: the slot was emptied at opening
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(v.DatoEl(0).Caption(), QStringLiteral("0"));
    // Only the low byte of the MAP value arrives. Half a word is not a number, so the press must
    // beep and store nothing, as with an empty slot.
    schermo->DatiTaratura(ecu::Risposta(ecutest::AmbienteEcu::Byte({0x61, 0xC7, 0x2C})));   // MAP cut short
    v.Acquisisci(0).Click();
    EXPECT_EQ(platform::beepCount(), beep + 2);
    EXPECT_EQ(p.ElMinimoMAP.Valore, 0);

    Live(300, 400, 2500, 2);   // running: the frames close
    v.Acquisisci(0).Click();
    EXPECT_EQ(p.ElMinimoMAP.Valore, 0);
}

// In this model the point carries the engine speed of the moment it was taken. The speed is
// optional: a missing one must not stop the point from being taken.
TEST_F(SchermoPressione, PetrolInTkrStoresTheEngineSpeedWithThePoint_WhenItIsANumber)
{
    Edizione(QStringLiteral("TKR"));
    SensoriMontati();
    auto &v = Apro<T_PressBenz>();
    Live(300, 620, 790, 1);
    v.Acquisisci(0).Click();
    EXPECT_EQ(p.GiriMinimoPBenz.Valore, 790);
    // An answer without the speed: the point is taken, the speed kept.
    schermo->DatiTaratura(ecu::Risposta(ecutest::AmbienteEcu::Byte({0x61, 0xC7, 0x2C, 0x01, 0x80, 0x01})));
    v.Acquisisci(1).Click();
    // The short answer holds the bytes 80 01 for the petrol sensor, which is 0x0180, or 384. It
    // ends before the speed, so GiriSpentoPBenz keeps its 0.
    EXPECT_EQ(p.ElSpentoPBenz.Valore, 384);
    EXPECT_EQ(p.GiriSpentoPBenz.Valore, 0);
    EXPECT_TRUE(ControlloCambiamentiPressBenz());
}

TEST_F(SchermoPressione, PhysicalBoxTakesDigitsOnly_SpaceEmpties_LeavingEmptyKeepsItEmpty)
{
    SensoriMontati();
    auto &v = Apro<T_MAP>();
    v.show();
    // Qt gives a widget the keyboard focus only in the active window, so without show() and this
    // call the focus checks would fail.
    QApplication::setActiveWindow(&v);
    platform::TextBox &box = v.DatoFis(0);
    box.setFocus();
    // With the text selected, the first digit typed replaces the 350 shown instead of being added
    // to it.
    box.selectAllText();
    QTest::keyClicks(&box, QStringLiteral("12a"));
    EXPECT_EQ(box.Text(), QStringLiteral("12"));
    // The minus, the comma and the point are dropped, and only the 5 is added: 12 becomes 125.
    QTest::keyClicks(&box, QStringLiteral("-,.5"));
    EXPECT_EQ(box.Text(), QStringLiteral("125"));
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_TRUE(box.Text().isEmpty());
    // An empty box holds no number: left, it stays empty and the point keeps its value, for
    // Enter or the leaving to refuse.
    const double minimo = p.FisMinimoMAP.Valore;
    v.DatoFis(1).setFocus();
    EXPECT_TRUE(box.Text().isEmpty());
    EXPECT_EQ(p.FisMinimoMAP.Valore, minimo);
    EXPECT_EQ(v.DatoFis(1).SelText(), QStringLiteral("1000")) << "the box the focus went to has its text selected";
    // The four digits replace the selected 1000. The new value reaches the point when Enter moves
    // the focus away.
    QTest::keyClicks(&v.DatoFis(1), QStringLiteral("1007"));
    QTest::keyClick(&v.DatoFis(1), Qt::Key_Return);   // Enter moves on
    EXPECT_FALSE(v.DatoFis(1).hasFocus());
    EXPECT_EQ(p.FisSpentoMAP.Valore, 1007);
}

TEST_F(SchermoPressione, EscWithAnEmptyBoxBeepsAndKeepsTheFocus)
{
    SensoriMontati();
    auto &v = Apro<T_MAP>();
    v.show();
    QApplication::setActiveWindow(&v);
    v.DatoFis(1).setFocus();
    QTest::keyClick(&v.DatoFis(1), Qt::Key_Space);
    ASSERT_TRUE(v.DatoFis(1).Text().isEmpty());
    ASSERT_TRUE(v.DatoFis(1).hasFocus());
    const int beep = platform::beepCount();
    // Esc tries to leave the screen, and the check of the boxes comes first: an empty one stops
    // the exit with a message and leaves the focus where the value has to be typed.
    QTest::keyClick(&v.DatoFis(1), Qt::Key_Escape);
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_TRUE(v.DatoFis(1).hasFocus());
    EXPECT_FALSE(Chiuso());
    // Told: the box by its caption and frame, with the range.
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "FUORILIMITI_VUOTO")
                                    .arg(QStringLiteral("Pressure (Engine off, ignition on)"), QStringLiteral("0"),
                                         QStringLiteral("32767 mbar")));
}

TEST_F(SchermoPressione, PageUpOutsideTheGuidedInstallationDoesNothing)
{
    SensoriMontati();
    auto &v = Apro<T_MAP>();
    v.show();
    QApplication::setActiveWindow(&v);
    // With a change pending, an exit started by mistake would put a question in domande, so the
    // empty list below proves that the keys did nothing.
    p.ElMinimoMAP.Valore = 99;   // a change, so that an exit would ask
    v.DatoFis(0).setFocus();
    QTest::keyClick(&v.DatoFis(0), Qt::Key_PageUp);
    QTest::keyClick(&v.DatoFis(0), Qt::Key_PageDown);
    EXPECT_TRUE(v.DatoFis(0).hasFocus());
    EXPECT_TRUE(domande.empty());
    EXPECT_FALSE(Chiuso());
    EXPECT_EQ(shell::stato().PassoGuidato, 0);
    EXPECT_FALSE(v.AvantiTar.Visible());
}

// One case: the model, the screen, and the unit, legend and text key of the engine-off frame
// expected for them.
struct CasoUnita
{
    const char *nome;
    const char *edizione;
    bool benzina;
    const char *unita, *legenda, *chiaveSpento;
};

void PrintTo(const CasoUnita &c, std::ostream *os)
{
    *os << c.nome;
}

class UnitaModello : public SchermoPressione, public ::testing::WithParamInterface<CasoUnita>
{
};

TEST_P(UnitaModello, UnitsLegendsAndEngineOffCaptionByModel)
{
    const CasoUnita &c = GetParam();
    Edizione(QString::fromLatin1(c.edizione));
    VideataPressione &v = c.benzina ? static_cast<VideataPressione &>(Apro<T_PressBenz>()) : Apro<T_MAP>();
    // Unit labels 0 and 1 belong to the pressure boxes of the two points, and 2 and 3 to their
    // electrical values, which read U.C. in every model.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(v.Mis(i).Caption(), QString::fromLatin1(c.unita));
        EXPECT_EQ(v.Legenda(i).Caption(), QString::fromLatin1(c.legenda));
        EXPECT_EQ(v.Mis(i + 2).Caption(), QStringLiteral("U.C."));
    }
    EXPECT_EQ(v.BoxSpento.Caption(), Testo(c.benzina ? "T_PressBenz" : "T_MAP", c.chiaveSpento));
    EXPECT_FALSE(v.BoxSpento.Caption().isEmpty());
}

// Only the petrol screen of the two TKR models changes to bar and to its own engine-off caption;
// MAP stays in mbar even there. The legends follow from 1 bar being 100 kPa: 250 kPa is 2500 mbar
// or 2.5 bar.
INSTANTIATE_TEST_SUITE_P(
    Modelli, UnitaModello,
    ::testing::Values(CasoUnita{"MapModel93", "93", false, "mbar", "mbar = kPa * 10", "BOXSPENTO.CAPTION"},
                      CasoUnita{"MapTkr", "TKR", false, "mbar", "mbar = kPa * 10", "BOXSPENTO.CAPTION"},
                      CasoUnita{"PetrolModel93", "93", true, "mbar", "mbar = kPa * 10", "BOXSPENTO.CAPTION"},
                      CasoUnita{"PetrolV93M", "V93M", true, "mbar", "mbar = kPa * 10", "BOXSPENTO.CAPTION"},
                      CasoUnita{"PetrolTkr", "TKR", true, "bar", "bar = kPa / 100", "BOXSPENTOTKR.CAPTION"},
                      CasoUnita{"PetrolTkrHvp", "TKRHVP", true, "bar", "bar = kPa / 100", "BOXSPENTOTKR.CAPTION"}),
    [](const ::testing::TestParamInfo<CasoUnita> &i) { return std::string(i.param.nome); });

TEST_F(SchermoPressione, ExitWithoutChangesClosesWithoutAQuestion)
{
    auto &v = Apro<T_MAP>();
    EXPECT_TRUE(v.Uscita());
    EXPECT_TRUE(Chiuso());
    EXPECT_TRUE(domande.empty());
    // The single entry is the read queued at opening: no write is sent when nothing has changed.
    EXPECT_EQ(coda.avvii.size(), 1u);
}

TEST_F(SchermoPressione, ExitNoClosesWritingNothing_CancelStays)
{
    SensoriMontati();
    auto &v = Apro<T_MAP>();
    Live(215, 0, 800, 1);
    v.Acquisisci(0).Click();
    // Copy of the working file after the point was taken but before leaving, compared at the end
    // to show that No writes nothing.
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    // Cleared here so that finding it still false at the end shows that the exit did not set it.
    shell::stato().ParametriModificati = false;

    Rispondo(shell::Risposta::Annulla);
    EXPECT_FALSE(v.Uscita());
    EXPECT_FALSE(Chiuso());
    Rispondo(shell::Risposta::No);
    EXPECT_TRUE(v.Uscita());
    EXPECT_TRUE(Chiuso());
    // One question for each attempt. Cancel leaves the change pending, so the second exit has to
    // ask again.
    ASSERT_EQ(domande.size(), 2u);
    EXPECT_EQ(domande[1].codice, 35);
    EXPECT_EQ(domande[1].testo, Testo("SEGNALAZIONI", "SEGNALAZIONE_55"));
    EXPECT_EQ(domande[1].titolo, Testo("SEGNALAZIONI", "TITOLO_2"));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
    EXPECT_EQ(coda.avvii.size(), 1u);   // the read only
    EXPECT_FALSE(shell::stato().ParametriModificati);
}

TEST_F(SchermoPressione, ExitYesComputesSavesAndWrites_TheScreenWaitsForTheConfirmation)
{
    SensoriMontati();
    // The option the screen was opened from; on saving, the exit marks the entry with this index
    // in VideataModificata.
    shell::stato().OpzioneScelta = 5;
    auto &v = Apro<T_MAP>();
    Live(200, 0, 800, 1);
    v.Acquisisci(0).Click();
    Live(800, 0, 0, 0);
    v.Acquisisci(1).Click();
    // True means that the exit was accepted, not that the screen has closed: it stays open until
    // the write is confirmed.
    ASSERT_TRUE(v.Uscita());
    EXPECT_FALSE(Chiuso());
    // The gain is the pressure difference over the electrical one, times 1024: (1000 - 350) x 1024
    // / (800 - 200) = 1109.3, kept as 1109. The offset 1069 equals 8 x (1000 - 800 x 1109 / 1024),
    // rounded.
    EXPECT_EQ(p.AmplMAP.Valore, 1109);
    EXPECT_EQ(p.OffsetFMAP.Valore, 1069);
    EXPECT_EQ(Record(120), QByteArray("001109"));
    EXPECT_EQ(Record(408), QByteArray("000200"));
    EXPECT_TRUE(shell::stato().ParametriModificati);
    EXPECT_TRUE(shell::stato().VideataModificata[5]);
    ASSERT_EQ(coda.avvii.size(), 2u);
    // Words go low byte first: 55 04 is the gain 1109 and 2D 04 the offset 1069. The bytes 08 22
    // are the values SensoriMontati gave records 163 and 164. The set ends with the points as
    // electrical and pressure pairs: C8 00 and 5E 01 are 200 and 350, 20 03 and E8 03 are 800 and
    // 1000.
    EXPECT_EQ(coda.avvii[1].payload.toHex(' '),
              QByteArray("\x3B\xD9\x00\x00\x55\x04\x2D\x04\x08\x22\x00\xC8\x00\x5E\x01\x20\x03\xE8\x03", 19).toHex(' '));
    EXPECT_EQ(coda.avvii[1].codice, 551);
    EXPECT_TRUE(v.Segnalazione.Caption().isEmpty());

    // The confirmation closes it.
    v.Chiudo(false);
    EXPECT_TRUE(Chiuso());
}

// In the guided installation the step button leaves the screen without the question to save. The
// step may move from 3 to 4 only if the checks pass; after a refusal it must read 3 again, or the
// installation would skip this calibration.
TEST_F(SchermoPressione, GuidedExitAsksNothing_ARefusedCheckPutsTheStepBack)
{
    SensoriMontati();
    auto &s = shell::stato();
    s.ProceduraGuidataAttiva = true;
    s.PassoGuidato = 3;
    // Set to true beforehand, so that the false at the end can only come from the exit.
    s.ParametriModificati = true;
    auto &v = Apro<T_MAP>();
    // Two points taken, so that the step's check is the pressure box's alone.
    Live(200, 0, 800, 1);
    v.Acquisisci(0).Click();
    Live(800, 0, 0, 0);
    v.Acquisisci(1).Click();
    EXPECT_TRUE(v.AvantiTar.Visible() || !v.isVisible());
    EXPECT_TRUE(v.AvantiTar.Enabled());
    // Emptied from code, without keys or focus, so that the check made on leaving is the one that
    // finds it.
    v.DatoFis(0).setText(QString());
    const int beep = platform::beepCount();
    v.AvantiTar.Click();
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(s.PassoGuidato, 3);
    EXPECT_EQ(coda.avvii.size(), 1u);
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_TRUE(domande[0].testo.startsWith(QStringLiteral("Pressure (Engine running at idle): ")))
        << domande[0].testo.toStdString();

    domande.clear();
    v.DatoFis(0).setText(QStringLiteral("350"));
    v.AvantiTar.Click();
    EXPECT_EQ(s.PassoGuidato, 4);
    EXPECT_TRUE(domande.empty());
    ASSERT_EQ(coda.avvii.size(), 2u);
    EXPECT_EQ(coda.avvii[1].codice, 551);
    EXPECT_FALSE(s.ParametriModificati);
}

TEST_F(SchermoPressione, PointsThatGiveACoefficientOutOfItsWordAreRefused_NothingSavedOrSent)
{
    SensoriMontati();
    auto &v = Apro<T_MAP>();
    Live(500, 0, 800, 1);
    v.Acquisisci(0).Click();
    // The electrical values differ by only 1, so the gain would be 650 x 1024 = 665600, far beyond
    // a 16-bit word. The points are different, so taking them succeeds and only the calculation on
    // leaving can refuse them.
    Live(501, 0, 0, 0);
    v.Acquisisci(1).Click();   // gain (1000 - 350) x 1024
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    EXPECT_FALSE(v.Uscita());
    // The first entry is the question to save, the second the refusal.
    ASSERT_EQ(domande.size(), 2u);
    EXPECT_EQ(domande[1].testo, Testo("T_MAP", "SEGNALAZIONE.1"));
    EXPECT_EQ(p.AmplMAP.Valore, 0);
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
    EXPECT_EQ(coda.avvii.size(), 1u);
    EXPECT_FALSE(Chiuso());
}

TEST_F(SchermoPressione, PointsWithoutGainAreRefusedAtLeaving_BothPointsNamed_NothingSavedOrSent)
{
    // MAP refuses equal electrical points when taken, so there equal pressures; the petrol
    // screen takes equal electrical points and refuses them on leaving.
    const struct { bool benzina; int elMinimo, elSpento; const char *fisSpento; const char *chiave; } casi[] = {
        {false, 300, 700, "350", "PUNTI_PRESSIONI_UGUALI"}, {true, 620, 620, nullptr, "PUNTI_ELETTRICI_UGUALI"}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.chiave);
        // Frees the screen of the previous round; on the first round the pointer is null and
        // nothing happens. TearDown frees the last one.
        delete schermo.data();
        SensoriMontati();
        VideataPressione &v = c.benzina ? static_cast<VideataPressione &>(Apro<T_PressBenz>())
                                        : static_cast<VideataPressione &>(Apro<T_MAP>());
        // Puts the value in the place of the sensor under test and a fixed 300 in the other, so
        // both screens can share the steps below.
        const auto live = [&](int el) { c.benzina ? Live(300, el, 800, 1) : Live(el, 300, 800, 1); };
        live(c.elMinimo);
        v.Acquisisci(0).Click();
        live(c.elSpento);
        v.Acquisisci(1).Click();
        if (c.fisSpento) {
            v.DatoFis(1).setText(QString::fromLatin1(c.fisSpento));
            // The screen is not shown, so no focus event comes by itself. Calling this directly
            // passes the typed pressure on to the stored point.
            v.DatoFis(1).LostFocus();
        }
        const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
        // The list still holds the requests of the previous round, so the check compares with this
        // count and not with a fixed number.
        const std::size_t avvii = coda.avvii.size();
        domande.clear();
        EXPECT_FALSE(v.Uscita());
        ASSERT_EQ(domande.size(), 2u);   // the question to save, then the refusal
        const QString fisMinimo = v.DatoFis(0).Text().trimmed(), fisSpento = v.DatoFis(1).Text().trimmed();
        // The refusal gives both points in order, idle and then engine off, each as its electrical
        // value and pressure, followed by the unit. For MAP that is 300 and 350, then 700 and 350.
        EXPECT_EQ(domande[1].testo,
                  shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(c.chiave),
                                       {QString::number(c.elMinimo), fisMinimo, QString::number(c.elSpento), fisSpento,
                                        v.Mis(0).Caption().trimmed()}));
        EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
        EXPECT_EQ(coda.avvii.size(), avvii);
        EXPECT_FALSE(Chiuso());
    }
}

// The limit is that of a signed 16-bit word, 0x7FFF. The cases take the last good value and the
// first bad one, 32767 and 32768, and 0 as a valid lower end.
TEST_F(SchermoPressione, PhysicalValueAboveAWordIsRefusedAtLeaving_ToldByItsNameAndRange)
{
    // Both screens, both points; 32767 is the last value a word holds.
    const struct { bool benzina; int punto; const char *testo; bool buono; } casi[] = {
        {false, 1, "32768", false}, {false, 0, "99999", false}, {false, 1, "32767", true},
        {true, 0, "40000", false},  {true, 1, "0", true}};
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << c.benzina << " " << c.punto << " " << c.testo);
        delete schermo.data();
        VideataPressione &v = c.benzina ? static_cast<VideataPressione &>(Apro<T_PressBenz>())
                                        : static_cast<VideataPressione &>(Apro<T_MAP>());
        v.DatoFis(c.punto).setText(QString::fromLatin1(c.testo));
        domande.clear();
        const int beep = platform::beepCount();
        // The check is called directly and not through Uscita, so no question to save comes first
        // and a refusal leaves exactly one message.
        const bool esito = v.ControlloDati();
        EXPECT_EQ(esito, c.buono);
        EXPECT_EQ(platform::beepCount(), beep + (c.buono ? 0 : 1));
        if (c.buono) {
            EXPECT_TRUE(domande.empty());
            continue;
        }
        const QString frame = c.punto == 0 ? QStringLiteral("Engine running at idle") : QStringLiteral("Engine off, ignition on");
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO")
                                        .arg(QStringLiteral("Pressure (") + frame + u')', QString::fromLatin1(c.testo),
                                             QStringLiteral("0"), QStringLiteral("32767 mbar")));
    }
}

// The working file is saved once the ECU has answered, and the confirmation closes the screen:
// a file that cannot be written is told by the main window, naming the file and the reason,
// not on the line of the screen that goes.
TEST_F(SchermoPressione, MissingWorkingFileIsToldAndTheWriteStillGoes)
{
    SensoriMontati();
    auto &v = Apro<T_PressBenz>();
    // Removed after opening, since the screen fills its boxes from this file; only the saving
    // finds it missing.
    QFile::remove(Parametri());
    Live(0, 380, 800, 1);
    v.Acquisisci(0).Click();
    Live(0, 620, 0, 0);
    v.Acquisisci(1).Click();
    ASSERT_TRUE(v.Uscita());
    EXPECT_TRUE(v.Segnalazione.Caption().isEmpty()) << v.Segnalazione.Caption().toStdString();
    ASSERT_EQ(avvisi.size(), 1) << avvisi.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(avvisi[0].startsWith(Testo("T_PressBenz", "SEGNALAZIONE.2"))) << avvisi[0].toStdString();
    EXPECT_TRUE(avvisi[0].contains(Testo("SEGNALAZIONI", "FILE_MANCANTE").arg(testsupport::PercorsoMostrato(Parametri()))))
        << avvisi[0].toStdString();
    // The points still count as changed, so a failed saving is not taken for a completed one,
    // although the write has been queued.
    EXPECT_TRUE(ControlloCambiamentiPressBenz());   // not marked saved
    ASSERT_EQ(coda.avvii.size(), 2u);
    EXPECT_EQ(coda.avvii[1].codice, 751);
}

// The same on the MAP screen, for a working file the disk refuses: its name and the disk's
// reason.
TEST_F(SchermoPressione, WorkingFileTheDiskRefuses_IsToldByTheMainWindowWithTheFileAndTheReason)
{
    SensoriMontati();
    auto &v = Apro<T_MAP>();
    Live(215, 0, 800, 1);
    v.Acquisisci(0).Click();
    // The place of the working copy is taken by a folder that cannot be removed.
    ASSERT_TRUE(QDir().mkpath(Parametri() + QStringLiteral(".SAV/x")));
    ASSERT_TRUE(v.Uscita());
    EXPECT_TRUE(v.Segnalazione.Caption().isEmpty()) << v.Segnalazione.Caption().toStdString();
    ASSERT_EQ(avvisi.size(), 1) << avvisi.join(QStringLiteral(" | ")).toStdString();
    const QString nonScritto = Testo("SEGNALAZIONI", "FILE_NON_SCRITTO");
    EXPECT_TRUE(avvisi[0].startsWith(Testo("T_MAP", "SEGNALAZIONE.2"))) << avvisi[0].toStdString();
    // The message is compared only up to its second placeholder, with the path filled in. The
    // reason that follows comes from the disk and its wording can differ between systems.
    EXPECT_TRUE(avvisi[0].contains(nonScritto.left(nonScritto.indexOf(QLatin1String("%2"))).arg(testsupport::PercorsoMostrato(Parametri()))))
        << avvisi[0].toStdString();
    // Removes the folder together with its content, so that it does not stay behind in the test
    // folder.
    QDir(Parametri() + QStringLiteral(".SAV")).removeRecursively();
}

TEST_F(SchermoPressione, TimeOutOfTheExitWrite_TheScreenUsableAndNothingSentByItself)
{
    SensoriMontati();
    auto &v = Apro<T_MAP>();
    Live(215, 0, 800, 1);
    v.Acquisisci(0).Click();
    ASSERT_TRUE(v.Uscita());
    ASSERT_EQ(coda.avvii.size(), 2u);
    // Puts the screen in the disabled state by hand; the time-out must bring it back, or the user
    // could neither retry nor leave.
    v.setEnabled(false);
    v.TimeOutRichiesta(551);
    EXPECT_TRUE(v.isEnabled());
    EXPECT_TRUE(v.Esci.Enabled());
    // The list of pending codes must be empty again, with -1 both as the first entry and as the
    // position.
    EXPECT_EQ(codaMessaggi().CodiceLista[0], -1);
    EXPECT_EQ(codaMessaggi().PosizioneLista, -1);
    // The link sends the exit write again (end to end on the simulated ECU): the screen does not.
    EXPECT_EQ(coda.avvii.size(), 2u);
}

TEST_F(SchermoPressione, TimeOutOfTheReadLeavesTheFileSetAndSendsNothingAgain)
{
    auto &v = Apro<T_MAP>();
    // Code 550 is the opening read. Losing it leaves the values from the file in the boxes, and
    // the way out stays usable.
    v.TimeOutRichiesta(550);
    EXPECT_EQ(coda.avvii.size(), 1u);
    EXPECT_TRUE(v.Esci.Enabled());
}

TEST_F(SchermoPressione, ARefusedExitWriteLeavesTheScreenToTheLeavingsOutcome)
{
    SensoriMontati();
    auto &v = Apro<T_MAP>();
    Live(215, 0, 800, 1);
    v.Acquisisci(0).Click();
    ASSERT_TRUE(v.Uscita());
    v.setEnabled(false);
    // Code 551 is the exit write. A refusal gives the screen back to the user but must not close
    // it, as a confirmation would.
    v.RinunciaNegativa(551);
    EXPECT_TRUE(v.isEnabled());
    EXPECT_FALSE(Chiuso());
}

} // namespace
