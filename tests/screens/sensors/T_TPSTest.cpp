// The throttle calibration screen, offscreen on a stand-in of the link: opening and its
// requests, the chart, the KPW items, the sensor option and its write, the diagnosis box, the
// live opening, the guided read, leaving with and without changes, and the link steps.
#include "AmbienteSensori.h"
#include "charts/Pixel.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "ecu/installation/SetImpianto.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/sensors/TaraturaTPS.h"
#include "kline/Trama.h"
#include "platform/forms/Pointer.h"
#include "screens/GuidaUtente.h"
#include "screens/sensors/T_TPS.h"
#include "support/PercorsoMostrato.h"

#include <QPointer>

#include <ostream>

namespace ttpstest {

using namespace screens;
using namespace provasensori;

namespace {

constexpr int P1120 = diagnostics::IndiceCodice("P1120");

// 0x3B 0xCC of offset 800, gain 4864, constant 5600, sensor byte 0x19, configuration 0x22.
const QByteArray Scrittura("\x3B\xCC\x20\x03\x00\x13\xE0\x15\x19\x22", 10);

class SchermoTPS : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        ecu::statoTPS().reset();
        ecu::diagnosiImpianto().reset();
        diagnostics::stato().reset();
        ecu::RegistroBracciTPS(ecu::BracciLettura());
        // Calibrated from 100 to 900 counts, the sensor fitted.
        for (auto [n, v] : std::initializer_list<std::pair<int, double>>{
                 {137, 800}, {138, 4864}, {139, 5600}, {163, 0x19}, {164, 0x22}})
            Record(n, v);
    }
    void TearDown() override
    {
        delete schermo.data();
        AmbienteSensori::TearDown();
    }
    T_TPS &Apro()
    {
        schermo = new T_TPS;
        schermo->resize(1000, 700);
        return *schermo;
    }
    // The ECU's answer to the start read, the screen's own (290).
    void Lettura(const QByteArray &dati = Scrittura.mid(2))
    {
        richieste.codice = ecu::CodiceLetturaTPS;
        richieste.posizioneCoda = 0;
        ecu::InterpretoLetturaParametri(QByteArray("\x61\xCC", 2) + dati);
    }
    // The ECU's confirmation of the last write queued.
    void Conferma()
    {
        richieste.codice = coda.avvii.back().codice;
        ecu::ProseguoDopoScrittura(QByteArray("\x7B\xCC", 2));
    }
    void Live(int conteggi, int giri)
    {
        schermo->DatiTPS(ecu::Risposta(
            ecutest::AmbienteEcu::Byte({0x61, 0x38, conteggi & 0xFF, conteggi >> 8, giri & 0xFF, giri >> 8})));
    }
    // P1120 foreseen by a connected ECU that offers diagnostics.
    void P1120Offerto(bool modificabile, bool predefinito)
    {
        auto &c = diagnostics::stato().TabellaDiagnosi[P1120];
        c.Previsto = true;
        c.Modificabile = modificabile;
        c.AbilitatoDefault = predefinito;
        c.VerSW_Min = 23;
        kline::stato().VersioneSoftware = 23;
        kline::stato().IdentificazioneECU.FlagIdentita = true;
    }
    bool Chiuso() const { return shell::stato().VideataAttiva == 0; }
    QPointer<T_TPS> schermo;
};

} // namespace

TEST_F(SchermoTPS, OpeningShowsTheFileSetAndReadsItFromTheEcu_PollingTheThrottleRecordAndTheStatus)
{
    auto &v = Apro();
    EXPECT_EQ(shell::stato().VideataAttiva, CodiceT_TPS);
    EXPECT_EQ(v.DatiTarTPS(2).Caption(), QStringLiteral("100"));
    EXPECT_EQ(v.DatiTarTPS(3).Caption(), QStringLiteral("900"));
    EXPECT_TRUE(v.AbilSensTPS(1).Value());
    EXPECT_TRUE(v.AbilSensTPS(1).Enabled());
    EXPECT_TRUE(v.P_TPS.isVisibleTo(&v));
    // Setting the option from the file wrote nothing: the read alone went.
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload, QByteArray("\x21\xCC", 2));
    EXPECT_EQ(coda.avvii[0].codice, 290);
    EXPECT_EQ(coda.avvii[0].timeOut, 2000);
    EXPECT_EQ(coda.avvii[0].intervallo, 100);
    EXPECT_EQ(codaMessaggi().CodiceLista[1], -1);
    const auto &l = kline::stato();
    EXPECT_EQ(l.MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x21\x38", 2)));
    EXPECT_EQ(l.MessaggiCiclici[1], kline::CreoTrama(QByteArray("\x21\xA7", 2)));
    EXPECT_TRUE(l.MessaggiCiclici[2].isEmpty());
    EXPECT_EQ(l.IntervalloCiclico, 250);
    EXPECT_EQ(l.TimeOutCiclico, 2000);
    EXPECT_EQ(l.SequenzaMessaggi.PosizioneLista, -1);
    const auto &sel = ecu::stato().CanaliSelezionati;
    EXPECT_EQ(sel[0].Canale, ecu::Canale::TPS);
    EXPECT_EQ(sel[1].Canale, ecu::Canale::GIRI);
    EXPECT_EQ(sel[2].Canale, -1);
    const auto &catalogo = ecu::statoLive().CatalogoCanali;
    EXPECT_EQ(catalogo[ecu::Canale::TPS].MassimoScala, 1024);
    EXPECT_EQ(catalogo[ecu::Canale::CAMPIONI].MassimoScala, 300);
    // The chart in samples by counts, 1024 at the top, its blank background taken.
    EXPECT_EQ(v.GraficoTPS.ScaleWidth(), 300);
    EXPECT_EQ(v.GraficoTPS.ScaleTop(), 1024);
    EXPECT_GT(v.Cancella.Width(), 0);
    EXPECT_FALSE(v.AbilDiagnosi.isVisibleTo(&v));
    EXPECT_FALSE(v.InAutomatico.Enabled());
    EXPECT_EQ(v.InAutomatico.Interval(), 500);
}

TEST_F(SchermoTPS, KpwShowsTheElectricalMinimumAndMaximum_OtherEditionsKeepThemHidden)
{
    for (const char *edizione : {"93", "93 KPW"}) {
        Edizione(QString::fromLatin1(edizione));
        delete schermo.data();
        auto &v = Apro();
        const bool kpw = shell::edizione().EdizioneKPW;
        for (int k = 2; k < 4; ++k) {
            EXPECT_EQ(v.DatiTarTPS(k).isVisibleTo(&v), kpw) << edizione << k;
            EXPECT_EQ(v.LabTarTPS(k).isVisibleTo(&v), kpw) << edizione << k;
        }
        EXPECT_EQ(v.DatiTarTPS(3).Caption(), QStringLiteral("900"));   // kept up to date all the same
        EXPECT_TRUE(v.LabTarTPS(0).isVisibleTo(&v));
    }
}

TEST_F(SchermoTPS, SensorOffWrites293AndHidesTheCalibrationArea_OnAgainShowsIt)
{
    auto &v = Apro();
    v.AbilSensTPS(0).setValue(true);   // the installer's click
    EXPECT_FALSE(v.P_TPS.isVisibleTo(&v));
    EXPECT_EQ(p.AbilSensoriTPS.Valore, 0x18);
    ASSERT_EQ(coda.avvii.size(), 2u);
    EXPECT_EQ(coda.avvii[1].payload, QByteArray("\x3B\xCC\x20\x03\x00\x13\xE0\x15\x18\x22", 10));
    EXPECT_EQ(coda.avvii[1].codice, 293);
    v.AbilSensTPS(1).setValue(true);
    EXPECT_TRUE(v.P_TPS.isVisibleTo(&v));
    ASSERT_EQ(coda.avvii.size(), 3u);
    EXPECT_EQ(coda.avvii[2].payload, Scrittura);
    EXPECT_TRUE(ControlloCambiamentiTPS() == false);
}

TEST_F(SchermoTPS, DiagnosisBoxOfferedByTheEcu_EnabledOnlyInKpw_ANonModifiableCodeGoesBackToItsDefault)
{
    Edizione(QStringLiteral("93 KPW"));
    P1120Offerto(false, true);
    Record(481, 0x04);   // the diagnosis on in the working file
    auto &v = Apro();
    EXPECT_TRUE(v.AbilDiagnosi.isVisibleTo(&v));
    EXPECT_TRUE(v.AbilDiagnosi.Enabled());
    EXPECT_EQ(v.AbilDiagnosi.Value(), 1);
    v.AbilDiagnosi.setValue(0);
    EXPECT_EQ(v.AbilDiagnosi.Value(), 1);
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiTPS, 1);

    diagnostics::stato().TabellaDiagnosi[P1120].Modificabile = true;
    v.AbilDiagnosi.setValue(0);
    EXPECT_EQ(ecu::diagnosiImpianto().DiagnosiTPS, 0);

    // Without diagnostics declared by the ECU the box is not offered.
    kline::stato().IdentificazioneECU.FlagIdentita = false;
    v.AbilSensTPS(0).setValue(true);
    v.AbilSensTPS(1).setValue(true);
    EXPECT_FALSE(v.AbilDiagnosi.isVisibleTo(&v));

    // Outside KPW it is shown, never enabled.
    Edizione(QStringLiteral("93"));
    P1120Offerto(true, false);
    delete schermo.data();
    auto &w = Apro();
    EXPECT_TRUE(w.AbilDiagnosi.isVisibleTo(&w));
    EXPECT_FALSE(w.AbilDiagnosi.Enabled());
    EXPECT_FALSE(w.AbilDiagnosi.isEnabled());
    w.show();
    const int prima = w.AbilDiagnosi.Value();
    QTest::mouseClick(&w.AbilDiagnosi, Qt::LeftButton);
    EXPECT_EQ(w.AbilDiagnosi.Value(), prima);
    // As the user guide says it, naming the box by its caption.
    EXPECT_TRUE(provaguida::TestoGuida().contains(
        QStringLiteral("With the throttle sensor fitted, on an ECU that declares diagnostics and whose software has the code, the "
                       "throttle screen shows the box \"")
        + w.AbilDiagnosi.Caption()
        + QStringLiteral("\": whether the ECU watches the sensor. In the KPW edition a click switches it (a code that may not be "
                         "switched off goes back to its default); in the other editions it is greyed and only shows what the ECU "
                         "holds.")))
        << w.AbilDiagnosi.Caption().toStdString();
}

TEST_F(SchermoTPS, LiveOpeningInPercentWithTheCalibrationInForce_ShortAnswerShowsDashes)
{
    auto &v = Apro();
    Live(900, 812);
    EXPECT_EQ(v.DatiTarTPS(1).Caption(), QStringLiteral("100"));
    EXPECT_EQ(v.DatiTarTPS(0).Caption(), QStringLiteral("     812"));
    Live(100, 0);
    EXPECT_EQ(v.DatiTarTPS(1).Caption(), QStringLiteral("0"));
    v.DatiTPS(ecu::Risposta(QByteArray("\x61\x38\x84", 3)));
    EXPECT_EQ(v.DatiTarTPS(1).Caption(), QStringLiteral("--------"));
    EXPECT_EQ(v.DatiTarTPS(0).Caption(), QStringLiteral("--------"));
}

TEST_F(SchermoTPS, ReadAnswerShowsTheEcuSet)
{
    auto &v = Apro();
    Lettura(QByteArray("\x40\x06\x00\x13\xE0\x15\x18\x22", 8));   // 200..1000, sensor off
    EXPECT_EQ(v.DatiTarTPS(2).Caption(), QStringLiteral("200"));
    EXPECT_EQ(v.DatiTarTPS(3).Caption(), QStringLiteral("1000"));
    EXPECT_TRUE(v.AbilSensTPS(0).Value());
    EXPECT_FALSE(v.P_TPS.isVisibleTo(&v));
    EXPECT_EQ(coda.avvii.size(), 1u);   // nothing written by the display
}

TEST_F(SchermoTPS, GuidedReadWithTheSensorFitted_EnableTaraturaWrites293_ItsConfirmationArmsTheSelfLearning)
{
    auto &s = shell::stato();
    s.ProceduraGuidataAttiva = true;
    s.DirezioneAvanti = true;
    auto &v = Apro();
    EXPECT_EQ(coda.avvii.size(), 1u);   // the read; the option set from the file wrote nothing
    EXPECT_FALSE(v.P_TPS.isVisibleTo(&v));
    Lettura();
    EXPECT_TRUE(v.AbilSensTPS(1).Value());
    EXPECT_TRUE(v.P_TPS.isVisibleTo(&v));
    ASSERT_EQ(coda.avvii.size(), 2u);
    EXPECT_EQ(coda.avvii[1].payload, Scrittura);
    EXPECT_EQ(coda.avvii[1].codice, 293);
    EXPECT_FALSE(v.InAutomatico.Enabled());
    Conferma();
    EXPECT_TRUE(v.InAutomatico.Enabled());
    EXPECT_TRUE(v.P_TPS.isVisibleTo(&v));
    EXPECT_FALSE(Chiuso());
    EXPECT_TRUE(v.InAutomatico.elapse());
    EXPECT_FALSE(v.InAutomatico.Enabled());   // once
}

TEST_F(SchermoTPS, ExitWithoutChangesClosesWithoutAWrite)
{
    auto &v = Apro();
    EXPECT_TRUE(v.Uscita());
    EXPECT_TRUE(Chiuso());
    EXPECT_TRUE(domande.empty());
    EXPECT_EQ(coda.avvii.size(), 1u);
}

// The stand-in queue tells the link no outcome: the ECU is taken to hold what it last read, and
// the file keeps that until a confirmation (the save after it is tested end to end in
// T_TPSLineaTest).
TEST_F(SchermoTPS, ExitYesWrites292ByteExact_TheFileKeepsWhatTheEcuHolds_ItsConfirmationCloses)
{
    shell::stato().OpzioneScelta = 3;
    auto &v = Apro();
    Lettura();
    p.OffsetTPS.Valore = 1600;   // a calibration changed the set
    ASSERT_TRUE(v.Uscita());
    EXPECT_FALSE(Chiuso());
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].codice, 35);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "SEGNALAZIONE_55"));
    EXPECT_EQ(domande[0].titolo, Testo("SEGNALAZIONI", "TITOLO_2"));
    EXPECT_EQ(Record(137), QByteArray("000800"));
    EXPECT_TRUE(shell::stato().VideataModificata[3]);
    EXPECT_TRUE(shell::stato().ParametriModificati);
    ASSERT_EQ(coda.avvii.size(), 2u);
    EXPECT_EQ(coda.avvii[1].payload.toHex(' '), QByteArray("\x3B\xCC\x40\x06\x00\x13\xE0\x15\x19\x22", 10).toHex(' '));
    EXPECT_EQ(coda.avvii[1].codice, 292);
    Conferma();
    EXPECT_TRUE(Chiuso());
}

TEST_F(SchermoTPS, ExitNoLinkedSendsTheSavedValues_UnlinkedCloses_CancelStays)
{
    auto &v = Apro();
    p.OffsetTPS.Valore = 1600;
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    Rispondo(shell::Risposta::Annulla);
    EXPECT_FALSE(v.Uscita());
    EXPECT_FALSE(Chiuso());
    EXPECT_EQ(coda.avvii.size(), 1u);

    Rispondo(shell::Risposta::No);
    kline::stato().Collegato = true;
    EXPECT_TRUE(v.Uscita());
    ASSERT_EQ(coda.avvii.size(), 2u);
    EXPECT_EQ(coda.avvii[1].payload, Scrittura);   // offset 800 as saved
    EXPECT_EQ(coda.avvii[1].codice, 292);
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
    EXPECT_FALSE(Chiuso());

    kline::stato().Collegato = false;
    EXPECT_TRUE(v.Uscita());
    EXPECT_TRUE(Chiuso());
    EXPECT_EQ(coda.avvii.size(), 2u);
}

TEST_F(SchermoTPS, GuidedForwardWithoutAnOptionBeepsAndKeepsTheStep_BackSavesAndWritesLikeForward)
{
    auto &s = shell::stato();
    s.ProceduraGuidataAttiva = true;
    s.DirezioneAvanti = true;
    s.PassoGuidato = 4;
    Record(163, 0);   // no sensor declared: no option set
    auto &v = Apro();
    EXPECT_FALSE(v.AbilSensTPS(0).Value() || v.AbilSensTPS(1).Value());
    const int beep = platform::beepCount();
    v.AvantiTar.Click();
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(s.PassoGuidato, 4);
    EXPECT_EQ(coda.avvii.size(), 1u);

    v.AbilSensTPS(1).setValue(true);
    ASSERT_EQ(coda.avvii.size(), 2u);   // the option's write
    v.IndietroTar.Click();
    EXPECT_EQ(s.PassoGuidato, 3);
    EXPECT_TRUE(domande.empty());
    ASSERT_EQ(coda.avvii.size(), 3u);
    EXPECT_EQ(coda.avvii[2].codice, 292);
    EXPECT_EQ(coda.avvii[2].payload, QByteArray("\x3B\xCC\x20\x03\x00\x13\xE0\x15\x01\x22", 10));
    EXPECT_EQ(Record(163), QByteArray("000001"));
    EXPECT_FALSE(s.ParametriModificati);
}

// The table built at link-up could not read the diagnostics database: the screen's diagnosis
// option keeps the program's own table, and each opening tells it once, naming the file and
// the reason; a table read whole tells nothing.
TEST_F(SchermoTPS, DiagnosticsDatabaseNotRead_ToldOnceAnOpeningNamingTheFileAndTheReason)
{
    auto &d = diagnostics::stato();
    d.FileDatabaseNonLetto = cartella.file(QStringLiteral("SENSORI/DIAGNOSTICA_93.MDB"));
    d.MotivoDatabaseNonLetto = QStringLiteral("it is damaged and could not be repaired");
    const QString atteso = Testo("SEGNALAZIONI", "DIAGNOSTICA_NON_LETTA")
                               .arg(testsupport::PercorsoMostrato(d.FileDatabaseNonLetto), d.MotivoDatabaseNonLetto);
    for (int apertura = 0; apertura < 2; ++apertura) {
        SCOPED_TRACE(apertura);
        avvisi.clear();
        auto &v = Apro();
        Lettura();
        Live(500, 800);
        EXPECT_EQ(avvisi, QStringList{atteso});
        delete &v;
    }
    d.FileDatabaseNonLetto.clear();
    d.MotivoDatabaseNonLetto.clear();
    avvisi.clear();
    Apro();
    EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'|').toStdString();
}

TEST_F(SchermoTPS, MissingWorkingFileIsToldAndTheWriteStillGoes)
{
    auto &v = Apro();
    QFile::remove(Parametri());
    p.OffsetTPS.Valore = 1600;
    ASSERT_TRUE(v.Uscita());
    ASSERT_EQ(domande.size(), 2u);
    // The screen's text, with the file and why.
    EXPECT_TRUE(domande[1].testo.startsWith(Testo("T_TPS", "SEGNALAZIONE.0"))) << domande[1].testo.toStdString();
    EXPECT_TRUE(domande[1].testo.contains(Testo("SEGNALAZIONI", "FILE_MANCANTE").arg(testsupport::PercorsoMostrato(Parametri()))))
        << domande[1].testo.toStdString();
    EXPECT_TRUE(ControlloCambiamentiTPS());   // not marked saved
    ASSERT_EQ(coda.avvii.size(), 2u);
    EXPECT_EQ(coda.avvii[1].codice, 292);
}

TEST_F(SchermoTPS, TimeOutOfTheExitWrite_TheScreenUsableAndNothingSentByItself)
{
    auto &v = Apro();
    p.OffsetTPS.Valore = 1600;
    ASSERT_TRUE(v.Uscita());
    ASSERT_EQ(coda.avvii.size(), 2u);
    v.setEnabled(false);
    v.AbilSensTPS(0).setEnabled(false);
    v.TimeOutRichiesta(292);
    EXPECT_TRUE(v.isEnabled());
    EXPECT_TRUE(v.Esci.Enabled());
    EXPECT_TRUE(v.AbilSensTPS(0).Enabled());
    EXPECT_EQ(codaMessaggi().PosizioneLista, -1);
    EXPECT_FALSE(Chiuso());
    // The link sends the exit write again (end to end on the simulated ECU): the screen does not.
    EXPECT_EQ(coda.avvii.size(), 2u);
}

TEST_F(SchermoTPS, ARefusedWriteLeavesTheScreenOpenAndUsable)
{
    auto &v = Apro();
    v.AbilSensTPS(0).setValue(true);
    v.setEnabled(false);
    v.RinunciaNegativa(293);
    EXPECT_FALSE(Chiuso());
    EXPECT_TRUE(v.isEnabled());
    EXPECT_TRUE(ControlloCambiamentiTPS());   // leaving asks and writes it again
    // A refused exit write: the leaving's outcome saves what the ECU holds and closes (end to end).
    v.RinunciaNegativa(292);
    EXPECT_FALSE(Chiuso());
}

// ---- the self-learning on the screen -------------------------------------------------------

namespace {

class ApprendimentoSchermo : public SchermoTPS
{
protected:
    // The chart's period as the records' (the time axis counts them: sample n at n x 0.5 s).
    void SetUp() override
    {
        SchermoTPS::SetUp();
        ecu::ImpostoTempoAcqDati([] { return 500; });
    }
    void TearDown() override
    {
        ecu::ImpostoTempoAcqDati({});
        SchermoTPS::TearDown();
    }
    // One throttle record half a second after the last.
    void Campione(int conteggi, int giri = 800)
    {
        orologio.advance(0.5);
        Live(conteggi, giri);
    }
    void Minimo(int conteggi, int record)
    {
        for (int i = 0; i < record; ++i)
            Campione(conteggi);
    }
    void Pressione(int riposo, int picco)
    {
        for (int c : {(riposo + picco) / 2, picco, (riposo + picco) / 2, riposo})
            Campione(c, c == riposo ? 800 : 2500);
    }
    static void Minimo()
    {
        ecu::stato().DatiTempoReale[0].Stato[0] = 1;
    }
    // The whole learning: 12 s of idle, three presses, 2 s to its end.
    void Impara(int riposo, int picco)
    {
        Minimo(riposo, 24);
        for (int i = 0; i < 3; ++i)
            Pressione(riposo, picco);
        Minimo(riposo, 5);
    }
    static int Riga(T_TPS &v, double valore) { return v.GraficoTPS.pixelAt(150, valore).y(); }
    // Pixels of the colour in the rows around the value's row.
    static int SullaRiga(const QImage &img, T_TPS &v, double valore, platform::Colour colore)
    {
        const int y = Riga(v, valore);
        return charttests::InRettangolo(img, QRect(0, y - 1, img.width(), 3), colore);
    }
    static QImage Immagine(T_TPS &v) { return v.GraficoTPS.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static int Ingiallite(const QImage &img, T_TPS &v, double x1, double x2, double y1, double y2)
    {
        const QPoint a = v.GraficoTPS.pixelAt(x1, y2), b = v.GraficoTPS.pixelAt(x2, y1);
        return charttests::InRettangolo(img, QRect(a, b), v.GraficoTPS.ForeColor());
    }
    bool Apprende() const { return ecu::stato().StatoTaratura == ecu::Taratura::TPS; }
};

} // namespace

TEST_F(ApprendimentoSchermo, StartBeforeTheEngineIsReportedIdlingBeeps_OnceIdlingItStartsAndLocksTheWaysOut)
{
    auto &v = Apro();
    Lettura();
    const int beep = platform::beepCount();
    v.IniTarTPS.Click();
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(v.Msg_TPS.Caption(), Testo("T_TPS", "MSG_TPS.0"));
    EXPECT_FALSE(Apprende());
    EXPECT_TRUE(v.IniTarTPS.isVisibleTo(&v));

    Minimo();
    v.IniTarTPS.Click();
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_TRUE(Apprende());
    EXPECT_EQ(v.Msg_TPS.Caption(), Testo("SEGNALAZIONI", "SEGNALAZIONE_30"));
    EXPECT_FALSE(v.IniTarTPS.isVisibleTo(&v));
    EXPECT_TRUE(v.AnnullaTPS.isVisibleTo(&v));
    EXPECT_TRUE(v.AnnullaTPS.Enabled());
    EXPECT_FALSE(v.Esci.Enabled());
    // As the user guide says: Exit greyed while the learning runs, its Cancel there.
    EXPECT_TRUE(provaguida::TestoGuida().contains(
        QStringLiteral("the throttle screen greys it while its learning runs (its Cancel stops the learning)")));
    EXPECT_FALSE(v.AbilSensTPS(0).Enabled());
    EXPECT_FALSE(v.AbilSensTPS(1).Enabled());

    Impara(200, 900);
    EXPECT_FALSE(Apprende());
    EXPECT_EQ(v.Msg_TPS.Caption(), Testo("SEGNALAZIONI", "SEGNALAZIONE_33"));
    EXPECT_TRUE(v.Esci.Enabled());
    EXPECT_TRUE(v.AbilSensTPS(1).Enabled());
    EXPECT_TRUE(v.IniTarTPS.isVisibleTo(&v));
    EXPECT_FALSE(v.AnnullaTPS.isVisibleTo(&v));
    EXPECT_EQ(v.DatiTarTPS(2).Caption(), QStringLiteral("200"));
    EXPECT_EQ(p.OffsetTPS.Valore, 1600);
    // Nothing written nor saved until the screen is left.
    EXPECT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(p.OffsetTPS.ValoreSalvato, 800);
    EXPECT_EQ(Record(137), QByteArray("000800"));
}

TEST_F(ApprendimentoSchermo, CancelRestoresTheCalibrationAsLoaded_NotTheOneOfAnEarlierLearning)
{
    auto &v = Apro();
    Lettura();
    Minimo();
    v.IniTarTPS.Click();
    Impara(200, 900);
    ASSERT_EQ(p.OffsetTPS.Valore, 1600);

    v.IniTarTPS.Click();
    Minimo(150, 30);
    ASSERT_EQ(v.DatiTarTPS(2).Caption(), QStringLiteral("150"));
    v.AnnullaTPS.Click();
    EXPECT_FALSE(Apprende());
    EXPECT_EQ(p.OffsetTPS.Valore, 800);
    EXPECT_EQ(p.AmplTPS.Valore, 4864);
    EXPECT_EQ(p.CostanteTPS.Valore, 5600);
    EXPECT_FALSE(ControlloCambiamentiTPS());
    EXPECT_EQ(v.DatiTarTPS(2).Caption(), QStringLiteral("100"));
    EXPECT_EQ(v.DatiTarTPS(3).Caption(), QStringLiteral("900"));
    EXPECT_EQ(v.DatiTarTPS(1).Caption(), QString());
    EXPECT_EQ(v.Msg_TPS.Caption(), Testo("SEGNALAZIONI", "SEGNALAZIONE_34"));
    EXPECT_TRUE(v.Esci.Enabled());
    EXPECT_TRUE(v.IniTarTPS.isVisibleTo(&v));
    EXPECT_FALSE(v.AnnullaTPS.isVisibleTo(&v));
    Campione(150);
    EXPECT_EQ(v.DatiTarTPS(2).Caption(), QStringLiteral("100"));   // no step any more
}

// Esc while the learning runs is its Cancel (the leave buttons are held meanwhile): the
// calibration as loaded, the screen usable; then Esc leaves the screen as ever.
TEST_F(ApprendimentoSchermo, EscWhileLearning_IsItsCancel_ThenLeaves)
{
    auto &v = Apro();
    Lettura();
    Minimo();
    v.IniTarTPS.Click();
    ASSERT_TRUE(Apprende());
    ASSERT_FALSE(v.Esci.Enabled());
    int tasto = platform::key::Escape;
    v.KeyDown(tasto, 0);
    EXPECT_FALSE(Apprende());
    EXPECT_EQ(p.OffsetTPS.Valore, 800);
    EXPECT_TRUE(v.Esci.Enabled());
    EXPECT_FALSE(v.AnnullaTPS.isVisibleTo(&v));
    EXPECT_EQ(shell::stato().VideataAttiva, CodiceT_TPS);
    tasto = platform::key::Escape;
    v.KeyDown(tasto, 0);
    EXPECT_NE(shell::stato().VideataAttiva, CodiceT_TPS);
}

TEST_F(ApprendimentoSchermo, GuidedConfirmationOf293ArmsTheTimer_ItsTickStartsTheLearningOnce)
{
    auto &s = shell::stato();
    s.ProceduraGuidataAttiva = true;
    s.DirezioneAvanti = true;
    auto &v = Apro();
    Lettura();
    Conferma();
    ASSERT_TRUE(v.InAutomatico.Enabled());
    Minimo();
    EXPECT_TRUE(v.InAutomatico.elapse());
    EXPECT_TRUE(Apprende());
    EXPECT_FALSE(v.InAutomatico.Enabled());
    EXPECT_FALSE(v.InAutomatico.elapse());
    EXPECT_FALSE(v.AvantiTar.Enabled());
    EXPECT_FALSE(v.EsciTar.Enabled());
    Impara(100, 900);
    EXPECT_FALSE(Apprende());
    EXPECT_TRUE(v.AvantiTar.Enabled());
    EXPECT_TRUE(v.IndietroTar.Enabled());
    EXPECT_FALSE(v.Esci.Enabled());

    // A learning left running ends with its screen.
    v.IniTarTPS.Click();
    ASSERT_TRUE(Apprende());
    delete schermo.data();
    EXPECT_FALSE(Apprende());
}

TEST_F(ApprendimentoSchermo, ChartDrawsTheReadingsUnderTheLearnedLines)
{
    auto &v = Apro();
    Minimo();
    v.IniTarTPS.Click();
    Minimo(100, 24);
    Pressione(100, 900);   // samples 24 to 27: 500, 900, 500, 100
    Minimo(100, 10);
    const QImage img = Immagine(v);
    const int larghezza = img.width();
    EXPECT_EQ(v.SogliaTPS(0).BorderColor(), platform::Rgb(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(v.SogliaTPS(1).BorderColor(), platform::Rgb(255, 255, 0));
    EXPECT_EQ(v.SogliaTPS(2).BorderColor(), platform::Rgb(0xE0, 0xE0, 0xE0));
    EXPECT_EQ(v.SogliaTPS(3).BorderColor(), platform::Rgb(0xE0, 0xE0, 0xE0));
    // The lines across the chart at their heights.
    EXPECT_GT(SullaRiga(img, v, 100, v.MinimoTPS.BorderColor()), larghezza * 9 / 10);
    EXPECT_GT(SullaRiga(img, v, 170, v.SogliaTPS(0).BorderColor()), larghezza * 9 / 10);
    EXPECT_GT(SullaRiga(img, v, 250, v.SogliaTPS(1).BorderColor()), larghezza * 9 / 10);
    EXPECT_GT(SullaRiga(img, v, 900, v.MassimoTPS.BorderColor()), larghezza * 9 / 10);
    EXPECT_GT(SullaRiga(img, v, 820, v.SogliaTPS(2).BorderColor()), larghezza * 9 / 10);
    EXPECT_GT(SullaRiga(img, v, 980, v.SogliaTPS(3).BorderColor()), larghezza * 9 / 10);
    EXPECT_NE(v.MinimoTPS.BorderColor(), v.MassimoTPS.BorderColor());
    // The segment from sample 24 (500) up to sample 25 (900), and nothing past the last sample.
    EXPECT_GT(Ingiallite(img, v, 24, 25, 550, 850), 10);
    EXPECT_EQ(Ingiallite(img, v, 40, 299, 300, 800), 0);
    EXPECT_EQ(ecu::statoLive().InizioFinestra, 0);
}

TEST_F(ApprendimentoSchermo, The301stSampleMovesTheDrawingLeftByHalfAndTheWindowTo150)
{
    auto &v = Apro();
    Minimo();
    v.IniTarTPS.Click();
    Minimo(100, 200);
    for (int c : {350, 600, 350})
        Campione(c, 2500);   // samples 200 to 202
    Minimo(100, 97);       // up to sample 299
    const QImage prima = Immagine(v);
    const QImage asse = v.BoxScalaXTPS.Image();
    EXPECT_GT(Ingiallite(prima, v, 200, 201, 380, 570), 5);
    EXPECT_EQ(Ingiallite(prima, v, 50, 51, 380, 570), 0);

    Campione(100);   // the 301st
    EXPECT_EQ(ecu::statoLive().InizioFinestra, 150);
    const QImage dopo = Immagine(v);
    EXPECT_GT(Ingiallite(dopo, v, 50, 51, 380, 570), 5);
    EXPECT_EQ(Ingiallite(dopo, v, 152, 299, 300, 800), 0);
    EXPECT_NE(v.BoxScalaXTPS.Image(), asse);   // the time axis redrawn for 15..45 s
}

}  // namespace ttpstest
