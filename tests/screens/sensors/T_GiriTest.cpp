// The RPM-signal screen offscreen, its writes counted on a stand-in of the link: opening and
// its requests, the source and injection choices, the diagnosis box, the advanced panel's
// checks, the status answers, the automatic calibration on the fake clock, leaving, and the
// layout of the screen and its panels in both languages.
#include "AmbienteGiri.h"

#include "ecu/StatoCentralina.h"
#include "kline/Trama.h"
#include "platform/forms/Pointer.h"
#include "screens/sensors/Giri.h"
#include "screens/sensors/T_Giri.h"
#include "screens/DifettiDisposizione.h"
#include "screens/GuidaUtente.h"
#include "support/CatalogoGuasto.h"
#include "support/PercorsoMostrato.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>

#include <ostream>
#include <string_view>

using namespace screens;
using namespace provasensori;
namespace C = ecu::CampoGiri;

namespace {

class SchermoGiri : public AmbienteGiri
{
protected:
    void TearDown() override
    {
        delete schermo.data();
        AmbienteGiri::TearDown();
    }
    T_Giri &Apro()
    {
        schermo = new T_Giri;
        schermo->resize(1000, 700);
        return *schermo;
    }
    // The writes 0x3B 0xC8 sent so far, by request code.
    std::vector<int> Scritture() const
    {
        std::vector<int> codici;
        for (const auto &a : coda.avvii)
            if (a.payload.startsWith(QByteArray("\x3B\xC8", 2)))
                codici.push_back(a.codice);
        return codici;
    }
    QByteArray UltimaScrittura() const
    {
        for (auto a = coda.avvii.rbegin(); a != coda.avvii.rend(); ++a)
            if (a->payload.startsWith(QByteArray("\x3B\xC8", 2)))
                return a->payload;
        return {};
    }
    // A status answer: the words stored, then the screen's hook, as the arm does.
    void Stato(int parola0, int parola1)
    {
        auto &parole = ecu::stato().DatiTempoReale[0].Stato;
        parole[0] = std::int16_t(parola0);
        parole[1] = std::int16_t(parola1);
        schermo->StatoCentralina(parole);
    }
    void Live(int giri, int impulsi, int iniettori)
    {
        schermo->DatiGiri(ecu::Risposta(ecutest::AmbienteEcu::Byte(
            {0x61, 0xA4, giri & 0xFF, giri >> 8, impulsi & 0xFF, impulsi >> 8, iniettori, 0x00, 0x03, 0, 0, 0, 0, 0, 0,
             0, 0, 0, 0, 0, 0, 0, 0})));
    }
    // The installer clicks an option (enabled, so its action runs).
    static void Clicco(platform::OptionButton &o) { o.setValue(true); }
    bool Chiuso() const { return shell::stato().VideataAttiva == 0; }
    int Selezionata() const
    {
        for (int i = 0; i < 3; ++i)
            if (schermo->AbilSensGiri(i).Value())
                return i;
        return -1;
    }
    // The calibration run to the result panel, with the engine running.
    void AlRisultato(T_Giri &v)
    {
        v.VisualizzoSegnaleGiri(0);
        Stato(2, 0);
        ASSERT_TRUE(v.AttesaCalGiri.elapse());
        ASSERT_TRUE(v.TastoOKGiri(0).Enabled());
        v.TastoOKGiri(0).Click();
        ASSERT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::Giri);
    }
    QPointer<T_Giri> schermo;
};

TEST_F(SchermoGiri, OpeningShowsTheFileSetAndReadsItFromTheEcu_PollingLiveAndStatus)
{
    FileGiri(0x08, 2, true);
    ecu::stato().DatiTempoReale[0].Stato[0] = 5;
    auto &v = Apro();
    EXPECT_EQ(shell::stato().VideataAttiva, CodiceT_Giri);
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Stato[0], 0);
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload, QByteArray("\x21\xC8", 2));
    EXPECT_EQ(coda.avvii[0].codice, 520);
    EXPECT_EQ(coda.avvii[0].timeOut, 2000);
    EXPECT_EQ(coda.avvii[0].intervallo, 100);
    const auto &l = kline::stato();
    EXPECT_EQ(l.SequenzaMessaggi.PosizioneLista, 0);
    EXPECT_EQ(l.SequenzaMessaggi.CodiceLista[1], -1);
    EXPECT_EQ(l.MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x21\xA4", 2)));
    EXPECT_EQ(l.MessaggiCiclici[1], kline::CreoTrama(QByteArray("\x21\xA7", 2)));
    EXPECT_TRUE(l.MessaggiCiclici[2].isEmpty());
    EXPECT_EQ(l.IntervalloCiclico, 250);
    EXPECT_EQ(l.TimeOutCiclico, 2000);
    // The file's source and injection type selected, the lists filled, nothing written.
    EXPECT_TRUE(v.AbilSensGiri(2).Value());
    EXPECT_TRUE(v.VarodexSemi(1).Value());
    EXPECT_EQ(v.TipoSegnaleGiri.ListCount(), 2);   // GIRI_SEMI
    EXPECT_EQ(v.PercWinDP.Text(), QStringLiteral("50"));
    EXPECT_FALSE(v.BoxTaratura.Visible());
    EXPECT_TRUE(Scritture().empty());
    EXPECT_EQ(v.Avanzate.Caption(), Testo("TASTI", "AVANZATE"));
    EXPECT_EQ(v.AbilSensGiri(1).Caption(), Testo("T_Giri", "ABILSENSGIRI.1"));
}

TEST_F(SchermoGiri, SettingControlsFromCodeNeverWrites)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    v.SelezionoVociGiri(ecu::VociGiri{2, 3, 1});
    v.CaricoSegnaliGiri();
    v.AbilitoControlliGiri();
    Stato(0, 0);
    Stato(2, 1);
    Stato(2, 0);
    v.VisualizzoSegnaleGiri(0);
    v.TastoEsciGiri(2).Click();   // the advanced panel's cancel writes nothing
    EXPECT_TRUE(Scritture().empty());
    EXPECT_EQ(v.PercWinDP.ListIndex(), 2);
    EXPECT_EQ(Selezionata(), 1);
}

TEST_F(SchermoGiri, SourceZeroWithoutTheMapSensorIsRefused)
{
    FileGiri(0, 1, false);
    auto &v = Apro();
    Clicco(v.AbilSensGiri(0));
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("T_Giri", "SEGNALAZIONE.1"));
    EXPECT_EQ(domande[0].titolo, Testo("SEGNALAZIONI", "TITOLO_1"));
    EXPECT_EQ(Selezionata(), 1);
    EXPECT_TRUE(v.AbilSensGiri(1).Enabled());
    EXPECT_EQ(p.ParametriGiri[C::SegnaleGiri].Valore, 1);
    EXPECT_TRUE(Scritture().empty());
}

TEST_F(SchermoGiri, SourceZeroWithTheMapSensorAppliesTheUnconnectedRowAndWrites522)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    v.Avanzate.setEnabled(false);
    Clicco(v.AbilSensGiri(0));
    EXPECT_TRUE(domande.empty());
    EXPECT_EQ(p.ParametriGiri[C::TOut_Safety].Valore, 1000);   // GIRI_NONCOLLEGATI, option 0
    EXPECT_EQ(Scritture(), std::vector<int>{522});
    EXPECT_TRUE(v.Avanzate.Enabled());
    v.FineScrittura(ecu::LidGiri, 522);
    EXPECT_TRUE(v.Avanzate.Enabled());
    EXPECT_FALSE(v.BoxTaratura.Visible());
}

// A catalogue that does not open leaves the signal types empty and applies no row: the screen
// tells it once an opening, naming the catalogue's file and the reason, and still reads and
// works; a source chosen then takes no row and sends nothing.
TEST_F(SchermoGiri, CatalogueThatDoesNotOpen_ToldOnceWithTheFileAndTheReason)
{
    FileGiri(0, 1, true);
    const QString file = catalog::PercorsoCatalogo(cartella.path(), shell::edizione().DatabaseSensori);
    ASSERT_TRUE(provacatalogo::GuastoCatalogo(file));
    provacatalogo::AvvisiRaccolti raccolti;
    const QStringList &avvisi = raccolti.testi;
    auto &v = Apro();
    EXPECT_EQ(v.TipoSegnaleGiri.ListCount(), 0);
    const QString atteso = Testo("SEGNALAZIONI", "CATALOGO_ILLEGGIBILE_GIRI")
                               .arg(QDir::toNativeSeparators(file), Testo("SEGNALAZIONI", "MOTIVO_DATABASE.NONDATABASE"));
    EXPECT_EQ(avvisi, QStringList{atteso});
    // Another lookup of the same opening fails too, and is not told again.
    Clicco(v.AbilSensGiri(0));
    EXPECT_EQ(p.ParametriGiri[C::SegnaleGiri].Valore, 0);
    EXPECT_TRUE(Scritture().empty());
    EXPECT_EQ(avvisi.size(), 1);
    // The next opening tells it again.
    delete schermo.data();
    Apro();
    EXPECT_EQ(avvisi.size(), 2);
}

TEST_F(SchermoGiri, SourceOneWrites524AndItsConfirmationOpensThePrompt)
{
    FileGiri(0, 0, true);
    auto &v = Apro();
    Clicco(v.AbilSensGiri(1));
    EXPECT_EQ(Scritture(), std::vector<int>{524});
    EXPECT_EQ(UltimaScrittura()[3], char(1));
    v.FineScrittura(ecu::LidGiri, 524);
    EXPECT_TRUE(v.BoxTaratura.Visible());
    EXPECT_TRUE(v.BoxTGiri(0).Visible());
    EXPECT_FALSE(v.BoxAbil.Enabled());
    // Cancel and Exit put the old set back whatever the engine does.
    EXPECT_TRUE(v.TastoEsciGiri(0).Enabled());
    EXPECT_TRUE(v.Esci.Enabled());
}

TEST_F(SchermoGiri, InjectionChangeWrites524WithAPulseSourceAnd522WithoutOne)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    Clicco(v.VarodexSemi(1));
    EXPECT_EQ(Scritture(), std::vector<int>{524});
    EXPECT_EQ(int(p.ParametriGiri[C::TipoImpianto].Valore), 8);
    EXPECT_EQ(v.TipoSegnaleGiri.ListCount(), 2);   // the lists of GIRI_SEMI
    v.FineScrittura(ecu::LidGiri, 524);
    EXPECT_TRUE(v.BoxTGiri(0).Visible());   // the calibration starts again
    v.TastoEsciGiri(0).setEnabled(true);
    v.TastoEsciGiri(0).Click();

    p.ParametriGiri[C::SegnaleGiri].Valore = 0;
    Clicco(v.VarodexSemi(0));
    EXPECT_EQ(Scritture().back(), 522);
    EXPECT_EQ(int(p.ParametriGiri[C::TipoImpianto].Valore), 0);
}

TEST_F(SchermoGiri, DiagnosisBoxFollowsTheSourceAndItsCode)
{
    EdizioneGiri(QStringLiteral("93 KPW"));
    FileGiri(0, 1, true);
    Record(483, 4);   // P1335 enabled in the file
    auto &v = Apro();
    auto &d = ecu::diagnosiImpianto();
    ASSERT_EQ(d.DiagnosiGiriSalvata, 1);
    EXPECT_EQ(v.AbilDiagnosi.Value(), 1);
    EXPECT_TRUE(v.AbilDiagnosi.Enabled());
    // Another source than the saved one clears the box; the saved one brings it back.
    Clicco(v.AbilSensGiri(2));
    EXPECT_EQ(v.AbilDiagnosi.Value(), 0);
    EXPECT_EQ(d.DiagnosiGiri, 0);
    Clicco(v.AbilSensGiri(1));
    EXPECT_EQ(v.AbilDiagnosi.Value(), 1);
    EXPECT_EQ(d.DiagnosiGiri, 1);
    // A code the installer may not switch off returns to its default at once.
    diagnostics::stato().TabellaDiagnosi[CodiceP1335].Modificabile = false;
    v.AbilDiagnosi.setValue(0);
    EXPECT_EQ(v.AbilDiagnosi.Value(), 1);
    EXPECT_EQ(d.DiagnosiGiri, 1);
    EXPECT_TRUE(v.AbilDiagnosi.Enabled());
    // Source 0: the diagnosis is not offered.
    Clicco(v.AbilSensGiri(0));
    EXPECT_FALSE(v.AbilDiagnosi.Visible());
    EXPECT_FALSE(v.AbilDiagnosi.Enabled());
}

TEST_F(SchermoGiri, DiagnosisBoxOutsideKpwIsShownDisabled)
{
    FileGiri(0, 1, true);
    Record(483, 4);
    auto &v = Apro();
    EXPECT_EQ(v.AbilDiagnosi.Value(), 1);
    EXPECT_TRUE(v.AbilDiagnosi.Visible());
    EXPECT_FALSE(v.AbilDiagnosi.Enabled());
    kline::stato().IdentificazioneECU.FlagIdentita = false;
    v.AbilitoControlliGiri();
    EXPECT_FALSE(v.AbilDiagnosi.Visible());
}

struct CasoControllo
{
    const char *nome;
    const char *caselle[4];   // boxes 0, 1, 4, 5
    bool accettato;
    std::vector<int> rosse;
    int fuoco;                // -1: none
    int sorgente = 1;         // the signal source of the set
};

void PrintTo(const CasoControllo &c, std::ostream *os)
{
    *os << c.nome;
}

class ControlloAvanzate : public SchermoGiri, public ::testing::WithParamInterface<CasoControllo>
{
};

TEST_P(ControlloAvanzate, NumbersThenRangesOfBoxesOneFourFive)
{
    const CasoControllo &c = GetParam();
    FileGiri(0, c.sorgente, true);
    auto &v = Apro();
    v.show();
    QApplication::setActiveWindow(&v);
    v.VisualizzoSegnaleGiri(1);
    const int indici[] = {0, 1, 4, 5};
    for (int i = 0; i < 4; ++i)
        v.DatiTarRPM(indici[i]).setText(QString::fromLatin1(c.caselle[i]));
    const int beep = platform::beepCount();
    EXPECT_EQ(v.ControlloDati_Giri(), c.accettato);
    EXPECT_EQ(platform::beepCount() > beep, !c.accettato);
    for (int i : indici) {
        const bool rossa = std::find(c.rosse.begin(), c.rosse.end(), i) != c.rosse.end();
        EXPECT_EQ(v.DatiTarRPM(i).BackColor() == 0x0000FF, rossa) << "box " << i;
    }
    if (c.fuoco >= 0) {
        EXPECT_TRUE(v.DatiTarRPM(c.fuoco).hasFocus());
    }
}

const CasoControllo CasiControllo[] = {
    {"LowerLimits", {"1", "10", "0", "3000"}, true, {}, -1},
    {"UpperLimits", {"255", "2000", "4.000", "15000"}, true, {}, -1},
    // No engine gives 0 pulses a cycle, nor 0.4, which goes as 0; one byte holds 255.
    {"PulsesZero", {"0", "10", "0", "3000"}, false, {0}, 0},
    {"PulsesRoundedToZero", {"0.4", "10", "0", "3000"}, false, {0}, 0},
    {"PulsesAbove", {"256", "10", "0", "3000"}, false, {0}, 0},
    {"TimeOutBelow", {"2", "9", "1", "5000"}, false, {1}, 1},
    {"TimeOutAbove", {"2", "2001", "1", "5000"}, false, {1}, 1},
    {"CutOffAbove", {"2", "500", "4.001", "5000"}, false, {4}, 4},
    {"SpeedAbove", {"2", "500", "1", "15001"}, false, {5}, 5},
    {"LettersInBoxesOneAndFour", {"2", "abc", "x", "99999"}, false, {1, 4}, 4},
    // With no RPM signal the pulses box is not on the panel: whatever it holds is neither
    // checked nor marked, the other boxes keep their limits; a pulse source holds the count
    // to 1..255.
    {"NoSignalZeroPulses", {"0", "10", "0", "3000"}, true, {}, -1, 0},
    {"NoSignalTimeOutBelow", {"0", "9", "0", "3000"}, false, {1}, 1, 0},
    {"NoSignalPulsesNotANumber", {"x", "10", "0", "3000"}, true, {}, -1, 0},
    {"NoSignalPulsesNotANumberTimeOutEmpty", {"x", "", "0", "3000"}, false, {1}, 1, 0},
    {"CoilZeroPulses", {"0", "10", "0", "3000"}, false, {0}, 0, 2},
    {"CoilOnePulse", {"1", "10", "0", "3000"}, true, {}, -1, 2},
};

INSTANTIATE_TEST_SUITE_P(Giri, ControlloAvanzate, ::testing::ValuesIn(CasiControllo),
                         [](const ::testing::TestParamInfo<CasoControllo> &i) { return std::string(i.param.nome); });

// Every refusal of the advanced panel is told, naming the row's field and its range: a value
// out of range, boxes left without a number (one line each), a pulse count its byte cannot
// hold at OK. Nothing is written.
TEST_F(SchermoGiri, AdvancedRefusalsNameTheFieldAndTheRange)
{
    struct Caso
    {
        const char *nome;
        const char *caselle[4];   // boxes 0, 1, 4, 5
        const char *messaggio;
    };
    const Caso casi[] = {
        {"TimeOut", {"2", "99999", "1", "5000"}, "Safety time-out: 99999 is outside the allowed range, from 10 to 2000."},
        {"Speed", {"2", "500", "1", "15001"},
         "Highest plausible engine speed: 15001 is outside the allowed range, from 3000 to 15000."},
        {"NoNumbers", {"2", "", "x", "5000"},
         "Safety time-out: a number is needed, from 10 to 2000.\n"
         "Lowest injection time at cut-off: a number is needed, from 0.000 to 4.000."},
        {"PulsesByte", {"300", "500", "1", "5000"}, "Pulses per engine cycle: 300 is outside the allowed range, from 1 to 255."},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        FileGiri(0, 1, true);
        auto &v = Apro();
        v.VisualizzoSegnaleGiri(1);
        v.DatiTarRPM(0).setLocked(false);
        const int indici[] = {0, 1, 4, 5};
        for (int i = 0; i < 4; ++i)
            v.DatiTarRPM(indici[i]).setText(QString::fromLatin1(c.caselle[i]));
        domande.clear();
        v.TastoOKGiri(2).Click();
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo, QString::fromLatin1(c.messaggio));
        if (std::string_view(c.nome) == "TimeOut") {
            EXPECT_TRUE(provaguida::TestoGuida().contains(u'"' + domande[0].testo + u'"')) << "the user guide quotes it";
        }
        EXPECT_TRUE(Scritture().empty());
        EXPECT_TRUE(v.BoxTGiri(2).Visible()) << "the panel stays";
        delete schermo.data();
    }
}

TEST_F(SchermoGiri, NumericBoxesTakeDigitsAndOneSeparator)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    platform::TextBox &t = v.DatiTarRPM(4);
    t.setText(QStringLiteral("1"));
    for (int tasto : {int('-'), int('a'), int('.'), int('5'), int('.')}) {
        int k = tasto;
        t.KeyPress(k);
        if (k != 0)
            t.setText(t.Text() + QChar(k));
    }
    EXPECT_EQ(t.Text(), QStringLiteral("1.5"));
    int spazio = 32;
    t.KeyPress(spazio);
    EXPECT_TRUE(t.Text().isEmpty());
    EXPECT_EQ(spazio, 0);
}

TEST_F(SchermoGiri, StatusLockBitLocksTheOptionsAndEnablesTheCalibrationButton)
{
    EdizioneGiri(QStringLiteral("93 KPW"));
    FileGiri(0, 1, true);
    auto &v = Apro();
    v.TastoTarGiri(0).setEnabled(false);
    Stato(2, 1);
    EXPECT_EQ(v.Segnalazione.Caption(), Testo("SALVAORB", "SEGNALAZIONE1.2"));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(v.AbilSensGiri(i).Enabled()) << i;
    EXPECT_FALSE(v.AbilDiagnosi.Enabled());
    EXPECT_FALSE(v.VarodexSemi(0).Enabled());
    EXPECT_TRUE(v.TastoTarGiri(0).Enabled());
    EXPECT_EQ(Selezionata(), 1);   // values kept
}

TEST_F(SchermoGiri, EngineStoppedOutsideTheGuidedRunDisablesOnlyTheCalibrationButton)
{
    FileGiri(0, 1, true);
    p.ConfigSensori.Valore = 2;   // the installation set: MAP fitted, a signal
    p.SegnaleGiri.Valore = 1;
    auto &v = Apro();
    v.Segnalazione.setCaption(QStringLiteral("x"));
    Stato(0, 0);
    EXPECT_TRUE(v.Segnalazione.Caption().isEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(v.AbilSensGiri(i).Enabled()) << i;
    EXPECT_FALSE(v.TastoTarGiri(0).Enabled());
    EXPECT_TRUE(v.Avanzate.Enabled());
}

TEST_F(SchermoGiri, EngineStoppedInTheGuidedRunKeepsTheScreenLocked)
{
    shell::stato().ProceduraGuidataAttiva = true;
    FileGiri(0, 1, true);
    auto &v = Apro();
    Stato(0, 0);
    EXPECT_EQ(v.Segnalazione.Caption(), Testo("SALVAORB", "SEGNALAZIONE1.2"));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(v.AbilSensGiri(i).Enabled()) << i;
    EXPECT_FALSE(v.TastoTarGiri(0).Enabled());
}

// The prompt with the engine off: OK waits for the engine, its reason shown; Cancel and Exit
// can be pressed at once, whatever the engine does.
TEST_F(SchermoGiri, PromptWaitsForTheEngine_OnlyOKWaits_CancelAndExitAtOnce)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    Stato(0, 0);
    v.VisualizzoSegnaleGiri(0);
    EXPECT_FALSE(v.TastoOKGiri(0).Enabled());
    EXPECT_EQ(v.SegnalazioneGiri(0).Caption(), Testo("T_Giri", "SEGNALAZIONEGIRI.2"));
    EXPECT_TRUE(v.TastoEsciGiri(0).Enabled());
    EXPECT_TRUE(v.Esci.Enabled());
    EXPECT_TRUE(v.AttesaCalGiri.isRunning());
    ASSERT_TRUE(v.AttesaCalGiri.elapse());
    EXPECT_FALSE(v.TastoOKGiri(0).Enabled());
    EXPECT_TRUE(v.TastoEsciGiri(0).Enabled());
    EXPECT_TRUE(v.Esci.Enabled());
    Stato(2, 0);
    ASSERT_TRUE(v.AttesaCalGiri.elapse());
    EXPECT_TRUE(v.TastoOKGiri(0).Enabled());
    EXPECT_TRUE(v.TastoEsciGiri(0).Enabled());
    EXPECT_EQ(v.SegnalazioneGiri(0).Caption(), QString());
    EXPECT_FALSE(v.AttesaCalGiri.isRunning());
}

struct CasoConteggio
{
    const char *nome;
    int tipo;          // installation byte
    int conteggio;
    const char *tipoSegnale;
    int impulsiScritti;
    int timeOut;       // TOut_Safety of the row applied
};

void PrintTo(const CasoConteggio &c, std::ostream *os)
{
    *os << c.nome;
}

class Conteggio : public SchermoGiri, public ::testing::WithParamInterface<CasoConteggio>
{
};

TEST_P(Conteggio, ConfirmAppliesTheRowAndWrites525)
{
    const CasoConteggio &c = GetParam();
    FileGiri(c.tipo, 1, true);
    auto &v = Apro();
    AlRisultato(v);
    Live(800, c.conteggio, 4);
    EXPECT_EQ(v.GiriUC.Caption(), QString::number(c.conteggio));
    EXPECT_EQ(v.TipoSRPM.Caption(), QString::fromUtf8(c.tipoSegnale));
    ASSERT_TRUE(v.TastoOKGiri(1).Enabled());
    v.TastoOKGiri(1).Click();
    ASSERT_EQ(Scritture(), std::vector<int>{525});
    EXPECT_EQ(int(std::uint8_t(UltimaScrittura()[6])), c.impulsiScritti);
    EXPECT_EQ(p.ParametriGiri[C::TOut_Safety].Valore, c.timeOut);
    EXPECT_FALSE(v.BoxTaratura.Visible());
    v.FineScrittura(ecu::LidGiri, 525);
    EXPECT_TRUE(v.BoxTGiri(2).Visible());
}

const CasoConteggio CasiConteggio[] = {
    {"NoMatchOnceACycle", 0, 61, "Generic signal (pulses typed)", 2, 600},
    {"NoMatchOnceARevolution", 8, 61, "Generic signal (pulses typed)", 4, 650},
    {"FirstMatchingWindowWins", 0, 30, "1 pulse(s) per engine cycle", 1, 510},
};

INSTANTIATE_TEST_SUITE_P(Giri, Conteggio, ::testing::ValuesIn(CasiConteggio),
                         [](const ::testing::TestParamInfo<CasoConteggio> &i) { return std::string(i.param.nome); });

TEST_F(SchermoGiri, CountOfZeroCannotBeConfirmed_NoRowBeepsAndThePanelStays)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    AlRisultato(v);
    Live(800, 0, 4);
    EXPECT_FALSE(v.TastoOKGiri(1).Enabled());
    Live(800, 120, 4);   // type "4" of the catalogue, whose row has another window
    ecu::statoGiri().ImpulsiMinMisurati = 1;
    ecu::statoGiri().ImpulsiMaxMisurati = 2;
    const int beep = platform::beepCount();
    v.TastoOKGiri(1).Click();
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(v.SegnalazioneGiri(1).Caption(), Testo("T_Giri", "SEGNALAZIONEGIRI.1"));
    EXPECT_TRUE(v.BoxTGiri(1).Visible());
    EXPECT_TRUE(Scritture().empty());
}

TEST_F(SchermoGiri, CancellingThePromptWritesTheSavedValues_TheAdvancedPanelNothing)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    p.ParametriGiri[C::TOut_Safety].Valore = 900;
    v.VisualizzoSegnaleGiri(0);
    Stato(2, 0);
    v.AttesaCalGiri.elapse();
    v.TastoEsciGiri(0).Click();
    ASSERT_EQ(Scritture(), std::vector<int>{522});
    EXPECT_EQ(p.ParametriGiri[C::TOut_Safety].Valore, 500);
    EXPECT_EQ(UltimaScrittura(), ecu::PayloadGiri(p, ecu::statoGiri(), 1));
    EXPECT_FALSE(v.BoxTaratura.Visible());
    EXPECT_TRUE(v.Esci.Enabled());
    EXPECT_EQ(Selezionata(), 1);

    v.VisualizzoSegnaleGiri(1);
    ASSERT_EQ(v.TipoSegnaleGiri.ListIndex(), 2);   // the type of the set's 2 pulses
    v.TipoSegnaleGiri.setListIndex(1);   // another signal type: its row taken, not written
    EXPECT_EQ(p.ParametriGiri[C::TOut_Safety].Valore, 510);
    EXPECT_EQ(v.DatiTarRPM(1).Text().trimmed(), QStringLiteral("510"));
    EXPECT_TRUE(v.DatiTarRPM(0).Locked());
    v.TastoEsciGiri(2).Click();
    EXPECT_EQ(Scritture().size(), 1u);
    EXPECT_EQ(p.ParametriGiri[C::TOut_Safety].Valore, 510);
}

// A signal type whose catalogue row lacks a parameter changes nothing: the numbers typed on the
// advanced panel and not yet confirmed stay; a row applied shows its values.
TEST_F(SchermoGiri, SignalTypeWhoseRowLacksAParameter_KeepsTheNumbersTyped_ARowAppliedShowsItsValues)
{
    const QString db = catalog::PercorsoCatalogo(cartella.path(), shell::edizione().DatabaseSensori);
    QString errore;
    ASSERT_TRUE(catalog::CreoCatalogoFornito(
        db, QString::fromLatin1(RigheGiri()) + QStringLiteral("UPDATE GIRI SET TOut_Safety = NULL WHERE ImpulsiRPM = 1;"),
        &errore, catalog::PasswordImpostazioni(QString::fromLatin1(catalog::ChiavePassword))))
        << errore.toStdString();
    FileGiri(0, 1, true);
    auto &v = Apro();
    v.VisualizzoSegnaleGiri(1);
    ASSERT_EQ(v.TipoSegnaleGiri.ListIndex(), 2);   // the type of the set's 2 pulses
    v.DatiTarRPM(1).setText(QStringLiteral("777"));
    v.DatiTarRPM(5).setText(QStringLiteral("6100"));
    const double tOut = p.ParametriGiri[C::TOut_Safety].Valore;
    v.TipoSegnaleGiri.setListIndex(1);             // the row of 1 pulse, its time-out Null
    EXPECT_EQ(v.DatiTarRPM(1).Text(), QStringLiteral("777"));
    EXPECT_EQ(v.DatiTarRPM(5).Text(), QStringLiteral("6100"));
    EXPECT_EQ(p.ParametriGiri[C::TOut_Safety].Valore, tOut);
    EXPECT_TRUE(v.DatiTarRPM(0).Locked());
    v.TipoSegnaleGiri.setListIndex(2);             // a whole row: its values shown
    EXPECT_EQ(v.DatiTarRPM(1).Text().trimmed(), QStringLiteral("520"));
    EXPECT_EQ(v.DatiTarRPM(5).Text().trimmed(), QStringLiteral("7200"));
    EXPECT_TRUE(Scritture().empty());
}

// Esc on a panel of the calibration frame is the panel's Cancel while that button can be
// pressed: the prompt (at once, the engine off as well), the result, the advanced panel.
TEST_F(SchermoGiri, EscOnAPanelOfTheFrame_IsItsCancel_WhileItCanBePressed)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    const auto esc = [&v] {
        int tasto = platform::key::Escape;
        v.KeyDown(tasto, 0);
    };
    // The prompt, the engine off: Esc cancels it as the button does, the saved values written
    // back.
    Stato(0, 0);
    v.VisualizzoSegnaleGiri(0);
    ASSERT_TRUE(v.BoxTaratura.Visible());
    ASSERT_TRUE(v.TastoEsciGiri(0).Enabled());
    ASSERT_FALSE(v.TastoOKGiri(0).Enabled());
    esc();
    EXPECT_FALSE(v.BoxTaratura.Visible());
    EXPECT_EQ(Scritture(), std::vector<int>{522});
    EXPECT_TRUE(v.Esci.Enabled());
    // The result panel and the advanced panel.
    AlRisultato(v);
    ASSERT_TRUE(v.TastoEsciGiri(1).Enabled());
    esc();
    EXPECT_FALSE(v.BoxTaratura.Visible());
    v.VisualizzoSegnaleGiri(1);
    ASSERT_TRUE(v.BoxTGiri(2).Visible());
    const std::size_t scritte = Scritture().size();
    esc();
    EXPECT_FALSE(v.BoxTaratura.Visible());
    EXPECT_EQ(Scritture().size(), scritte) << "the advanced panel's Cancel writes nothing";
    // With no panel, Esc leaves the screen as ever.
    esc();
    EXPECT_TRUE(Chiuso());
}

TEST_F(SchermoGiri, GuidedCancelsClearTheSourceOptions)
{
    shell::stato().ProceduraGuidataAttiva = true;
    FileGiri(0, 1, true);
    auto &v = Apro();
    for (int pannello : {0, 2}) {
        v.AbilitoControlliGiri();
        ASSERT_EQ(Selezionata(), 1);
        v.VisualizzoSegnaleGiri(pannello == 0 ? 0 : 1);
        v.TastoEsciGiri(pannello).setEnabled(true);
        v.TastoEsciGiri(pannello).Click();
        EXPECT_EQ(Selezionata(), -1) << pannello;
        EXPECT_FALSE(v.Avanzate.Enabled()) << pannello;
        EXPECT_TRUE(v.AvantiTar.Enabled()) << pannello;
    }
    EXPECT_FALSE(v.AbilSensGiri(0).Visible());   // outside KPW the guided run offers no "none"
}

TEST_F(SchermoGiri, AdvancedOkTakesTheValuesAndWrites522)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    v.VisualizzoSegnaleGiri(1);
    EXPECT_FALSE(v.PercWinTON.Visible());   // not with the RPM signal
    EXPECT_EQ(v.DatiTarRPM(1).toolTip(), QStringLiteral("10...2000"));
    v.DatiTarRPM(1).setText(QStringLiteral("750"));
    v.PercWinDP.setListIndex(8);
    v.TastoOKGiri(2).Click();
    ASSERT_EQ(Scritture(), std::vector<int>{522});
    EXPECT_EQ(p.ParametriGiri[C::TOut_Safety].Valore, 750);
    EXPECT_EQ(p.ParametriGiri[C::PercWinDP].Valore, 100);
    EXPECT_FALSE(v.BoxTaratura.Visible());
    EXPECT_TRUE(ControlloCambiamentiGiri());
}

// With no RPM signal the pulses box is not on the panel: the OK takes the other boxes and
// sends the pulses as the set holds them (record 370: 2), whatever the hidden box holds.
TEST_F(SchermoGiri, AdvancedOkWithoutAPulseSource_ThePulsesGoAsTheSetHoldsThem)
{
    for (const char *nascosto : {"x", "7", ""}) {
        SCOPED_TRACE(nascosto);
        FileGiri(0, 0, true);
        coda.avvii.clear();
        domande.clear();
        auto &v = Apro();
        v.VisualizzoSegnaleGiri(1);
        ASSERT_FALSE(v.DatiTarRPM(0).isVisibleTo(&v));
        v.DatiTarRPM(0).setText(QString::fromLatin1(nascosto));
        v.DatiTarRPM(1).setText(QStringLiteral("750"));
        v.TastoOKGiri(2).Click();
        ASSERT_EQ(Scritture(), std::vector<int>{522});
        EXPECT_TRUE(domande.empty());
        EXPECT_EQ(p.ParametriGiri[C::ImpulsiRPM].Valore, 2);
        EXPECT_EQ(p.ParametriGiri[C::TOut_Safety].Valore, 750);
        const QByteArray scritta = UltimaScrittura();
        ASSERT_GE(scritta.size(), 9);
        EXPECT_EQ(scritta.mid(6, 3).toHex(' '), QByteArray("02 ee 02")) << "2 pulses, time-out 750";
        delete schermo.data();
    }
}

// Without a pulse source a pulse count the set holds that no byte holds: nothing is written, the
// count and its range told, and the hidden box is never marked nor given the focus.
TEST_F(SchermoGiri, AdvancedOkWithoutAPulseSource_AHeldCountNoByteHoldsIsToldAndTheHiddenBoxNeverMarked)
{
    FileGiri(0, 0, true);
    auto &v = Apro();
    v.VisualizzoSegnaleGiri(1);
    ASSERT_FALSE(v.DatiTarRPM(0).isVisibleTo(&v));
    const unsigned colore = v.DatiTarRPM(0).BackColor();
    p.ParametriGiri[C::ImpulsiRPM].Valore = 300;
    v.DatiTarRPM(1).setText(QStringLiteral("750"));
    v.TastoOKGiri(2).Click();
    EXPECT_TRUE(Scritture().empty());
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo,
              Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO").arg(v.LParGiri(1).Caption(), "300", "0", "255"));
    EXPECT_EQ(v.DatiTarRPM(0).BackColor(), colore);
    EXPECT_FALSE(v.DatiTarRPM(0).hasFocus());
    EXPECT_TRUE(v.BoxTGiri(2).Visible());
}

TEST_F(SchermoGiri, AdvancedOkWithAPulseCountNoByteHoldsWritesNothing)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    v.VisualizzoSegnaleGiri(1);
    v.DatiTarRPM(0).setLocked(false);
    v.DatiTarRPM(0).setText(QStringLiteral("300"));
    v.TastoOKGiri(2).Click();
    EXPECT_TRUE(Scritture().empty());
    EXPECT_EQ(p.ParametriGiri[C::ImpulsiRPM].Valore, 2);
    // Refused with the range of the pulses before any write is built.
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo,
              Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO").arg(v.LParGiri(1).Caption(), "300", "1", "255"));
    EXPECT_EQ(v.DatiTarRPM(0).BackColor(), 0x0000FFu);
    EXPECT_TRUE(v.BoxTGiri(2).Visible());
}

TEST_F(SchermoGiri, LeavingWithoutChangesClosesWithoutWriting)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    ASSERT_TRUE(v.Uscita());
    EXPECT_TRUE(Chiuso());
    EXPECT_TRUE(domande.empty());
    EXPECT_TRUE(Scritture().empty());
}

TEST_F(SchermoGiri, LeavingWithYesSavesAndWrites523ByteExact)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    shell::stato().OpzioneScelta = 2;
    p.ParametriGiri[C::TOut_Safety].Valore = 777;
    ASSERT_TRUE(v.Uscita());
    ASSERT_EQ(Scritture(), std::vector<int>{523});
    EXPECT_EQ(UltimaScrittura(), ecu::PayloadGiri(p, ecu::statoGiri(), 0));
    EXPECT_EQ(Record(371), ecu::FormaStandard(777));
    EXPECT_TRUE(shell::stato().VideataModificata[2]);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "SEGNALAZIONE_55"));
    EXPECT_FALSE(Chiuso());   // until the confirmation
    v.Chiudo(false);
    EXPECT_TRUE(Chiuso());
}

// Yes with a working file that cannot be written: the screen closes once the ECU took the
// set, and the installer is told it where he looks, not on the line of the screen gone.
TEST_F(SchermoGiri, LeavingWithYes_AWorkingFileThatCannotBeWritten_IsToldOnceTheScreenHasClosed)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    p.ParametriGiri[C::TOut_Safety].Valore = 777;
    ASSERT_TRUE(QFile::remove(Parametri()));
    ASSERT_TRUE(QDir().mkpath(Parametri()));
    ASSERT_TRUE(v.Uscita());
    ASSERT_EQ(Scritture(), std::vector<int>{523});
    v.Chiudo(false);
    EXPECT_TRUE(Chiuso());
    // Told once, by the main window, with the disk's reason when it gave one.
    const QString atteso = Testo("T_Giri", "SEGNALAZIONE.2");
    ASSERT_EQ(avvisi.size(), 1) << avvisi.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(avvisi[0].startsWith(atteso)) << avvisi[0].toStdString();
    // The file named with the reason: a folder stands where it should be.
    EXPECT_TRUE(avvisi[0].contains(Testo("SEGNALAZIONI", "FILE_MANCANTE").arg(testsupport::PercorsoMostrato(Parametri()))))
        << avvisi[0].toStdString();
    for (const Domanda &d : domande)
        EXPECT_FALSE(d.testo.startsWith(atteso));
}

// Yes with a value the ECU's field cannot hold: nothing goes, the screen stays and says so on
// its message line with a beep; the main window tells nothing.
TEST_F(SchermoGiri, LeavingWithYes_AValueOutsideItsField_IsToldOnTheMessageLineAndTheScreenStays)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    p.ParametriGiri[C::TOut_Safety].Valore = 40000;
    const int beep = platform::beepCount();
    v.Uscita();
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(v.Segnalazione.Caption(), Testo("T_Giri", "SEGNALAZIONE.3"));
    EXPECT_TRUE(Scritture().empty());
    EXPECT_FALSE(Chiuso());
    EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(SchermoGiri, LeavingWithNoSendsTheSavedValuesWhenLinked_ClosesWhenNot)
{
    for (bool collegato : {true, false}) {
        coda.avvii.clear();
        kline::stato().Collegato = collegato;
        FileGiri(0, 1, true);
        auto &v = Apro();
        p.ParametriGiri[C::TOut_Safety].Valore = 777;
        Rispondo(shell::Risposta::No);
        ASSERT_TRUE(v.Uscita());
        EXPECT_EQ(Record(371), ecu::FormaStandard(500)) << collegato;
        if (collegato) {
            ASSERT_EQ(Scritture(), std::vector<int>{523});
            EXPECT_EQ(UltimaScrittura(), ecu::PayloadGiri(p, ecu::statoGiri(), 1));
            EXPECT_FALSE(Chiuso());
            v.Chiudo(false);
        } else {
            EXPECT_TRUE(Scritture().empty());
        }
        EXPECT_TRUE(Chiuso()) << collegato;
        delete schermo.data();
    }
}

TEST_F(SchermoGiri, LeavingCancelledStays)
{
    FileGiri(0, 1, true);
    auto &v = Apro();
    p.ParametriGiri[C::TOut_Safety].Valore = 777;
    Rispondo(shell::Risposta::Annulla);
    EXPECT_FALSE(v.Uscita());
    EXPECT_FALSE(Chiuso());
    EXPECT_TRUE(Scritture().empty());
}

TEST_F(SchermoGiri, GuidedForwardWithoutASourceStays_BackLeavesWithoutWriting)
{
    shell::stato().ProceduraGuidataAttiva = true;
    shell::stato().PassoGuidato = 3;
    FileGiri(0, 1, true);
    auto &v = Apro();
    p.ParametriGiri[C::SegnaleGiri].Valore = 5;   // no option stands for it
    v.AbilitoControlliGiri();
    ASSERT_EQ(Selezionata(), -1);
    const int beep = platform::beepCount();
    v.AvantiTar.Click();
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(shell::stato().PassoGuidato, 3);
    EXPECT_FALSE(Chiuso());
    v.IndietroTar.Click();
    EXPECT_TRUE(Scritture().empty());
    EXPECT_EQ(shell::stato().PassoGuidato, 2);
}

TEST_F(SchermoGiri, GuidedForwardWithBothChoicesSavesAndWrites)
{
    shell::stato().ProceduraGuidataAttiva = true;
    shell::stato().PassoGuidato = 3;
    FileGiri(0, 1, true);
    auto &v = Apro();
    v.AvantiTar.Click();
    EXPECT_TRUE(domande.empty());
    EXPECT_EQ(Scritture(), std::vector<int>{523});
    EXPECT_EQ(shell::stato().PassoGuidato, 4);
}

class DisposizioneGiri : public SchermoGiri, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(DisposizioneGiri, TextsFitAndNothingOverlapsOnTheScreenAndEachPanel)
{
    provaschermi::Lingua(cartella, QString::fromLatin1(GetParam()));
    FileGiri(0, 1, true);
    auto &v = Apro();
    v.show();   // laid out at the program area's size
    Live(2400, 30, 8);
    EXPECT_EQ(provaschermi::DifettiDisposizione(v).join(u'\n').toStdString(), "") << "screen";
    v.VisualizzoSegnaleGiri(0);
    EXPECT_EQ(provaschermi::DifettiDisposizione(v).join(u'\n').toStdString(), "") << "prompt";
    AlRisultato(v);
    Live(2400, 120, 8);   // the longest signal type of the catalogue
    ASSERT_FALSE(v.TipoSRPM.Caption().isEmpty());
    EXPECT_EQ(provaschermi::DifettiDisposizione(v).join(u'\n').toStdString(), "") << "result";
    v.VisualizzoSegnaleGiri(1);
    EXPECT_EQ(provaschermi::DifettiDisposizione(v).join(u'\n').toStdString(), "") << "advanced";
}

INSTANTIATE_TEST_SUITE_P(Giri, DisposizioneGiri, ::testing::Values("INGLESE", "ITALIANO"),
                         [](const ::testing::TestParamInfo<const char *> &i) { return std::string(i.param); });

} // namespace
