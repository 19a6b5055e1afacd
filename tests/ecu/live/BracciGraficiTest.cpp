/*
 * Feeds chart answers to InterpretoDatiTempoReale and checks where each sample goes: the live
 * texts, the history that is written to a file when full, and the recording buffer. Campioni()
 * moves the fake clock on by one acquisition period before each answer and raises the engine speed
 * by one, so a stored sample can be told by its number, time or speed. The counters and both
 * buffers are in statoLive(), which the base fixture empties before each test. Single tests then
 * change one condition, such as the edition, a frozen chart or a folder that cannot be written.
 */
#include "AmbienteLive.h"

#include "GeneratoreLive.h"
#include "ecu/live/TestiLive.h"

#include <QFile>

namespace ecutest {
namespace {

using ecu::statoLive;
using namespace ecu::Canale;
using namespace shell::CodiceVideata;

// Only the engine speed varies; the other channels keep the simulator's defaults, hence the fixed
// texts expected for slots 21 and 23.
QByteArray DatiGrafici(int giri, bool tkr = false)
{
    ecusim::ValoriLive v;
    v.giri = giri;
    return RispostaGrafici(v, tkr);
}

class BraccioGrafici : public AmbienteLive
{
protected:
    void SetUp() override
    {
        AmbienteLive::SetUp();
        shell::stato().VideataAttiva = Grafici;
        SelezioneGrafici(false);
    }
    // One answer a period, the clock moved on as the poll's.
    void Campioni(int quanti)
    {
        for (int i = 0; i < quanti; ++i) {
            // TempoAcqDati() is in milliseconds and the clock in seconds.
            orologio.advance(ecu::TempoAcqDati() / 1000.0);
            ecu::InterpretoDatiTempoReale(DatiGrafici(800 + i));
        }
    }
};

TEST_F(BraccioGrafici, EachAnswerIsOneSampleOneHistoryEntryAndOneBufferEntry)
{
    for (int videata : {Grafici, Memorf, ImpReg}) {
        // Each screen starts from an empty state, so its answer is again sample 1 at index 0.
        statoLive().reset();
        ecu::InizializzoCanali();
        shell::stato().VideataAttiva = videata;
        Campioni(1);
        EXPECT_EQ(Testo(12), QStringLiteral("     800")) << videata;
        EXPECT_EQ(Testo(21), QStringLiteral("     4.3")) << videata;
        EXPECT_EQ(Testo(23), QStringLiteral("    1100")) << videata;
        // A slot without a channel has its own text in the live data but is blank in the history.
        EXPECT_EQ(Testo(24), ecu::TestoSenzaCanale());
        EXPECT_EQ(statoLive().NumeroCampione, 1);
        EXPECT_EQ(ecu::stato().DatiTempoReale[0].Campione, 1);
        EXPECT_EQ(statoLive().IndiceStorico, 0);
        EXPECT_EQ(statoLive().StoricoGrafico[0].Dato[12], QStringLiteral("     800"));
        EXPECT_EQ(statoLive().StoricoGrafico[0].Dato[24], ecu::TestoVuoto());
        EXPECT_EQ(statoLive().IndiceRegistrazione, 0);
        EXPECT_TRUE(statoLive().NuoviDatiGrafici);
        EXPECT_TRUE(richieste.possoInviare);
        EXPECT_GT(richieste.collegatoMostrato, 0);
    }
}

TEST_F(BraccioGrafici, HistoryIsWrittenOutAtTheTwoHundredFortySecondSample)
{
    // Fills entries 0 to 240. A full history is not written until another sample needs room.
    Campioni(241);
    EXPECT_EQ(statoLive().IndiceStorico, 240);
    EXPECT_FALSE(cartella.exists(QString::fromLatin1(ecu::NomeFileStorico)));
    Campioni(1);
    EXPECT_EQ(statoLive().IndiceStorico, 0);
    EXPECT_EQ(statoLive().StoricoGrafico[0].Campione, 242);
    const QList<QByteArray> righe = cartella.read(QString::fromLatin1(ecu::NomeFileStorico)).split('\n');
    ASSERT_EQ(righe.size(), 242);   // 241 lines and the empty rest after the last CR LF
    // Thirty-two fields of eight characters, plus the CR that splitting at LF leaves behind.
    EXPECT_EQ(righe[0].size(), 32 * 8 + 1);
    EXPECT_TRUE(righe[0].startsWith("       1   0.000"));
    // The sample number and the time take the first 16 characters, so slot 12 starts at 16 + 96 =
    // 112.
    EXPECT_EQ(righe[0].mid(16 + 12 * 8, 8), QByteArray("     800"));
    // The first sample is at time 0, so sample 241 is 240 periods of 0.1 s later.
    EXPECT_TRUE(righe[240].startsWith("     241  24.000"));
    EXPECT_TRUE(righe[240].endsWith("\r"));
}

TEST_F(BraccioGrafici, NotRecording_TheBufferIsARingOfTheLatestSamples)
{
    statoLive().StatoRegistrazione = ecu::Registrazione::InPausa;
    Campioni(300);
    // The ring has 241 entries, so 300 samples overwrite the first 59 and end at index 58. Entry
    // 59 still holds sample 60 from the first round.
    EXPECT_EQ(statoLive().IndiceRegistrazione, 58);
    EXPECT_EQ(statoLive().BufferRegistrazione[58].Campione, 300);
    EXPECT_EQ(statoLive().BufferRegistrazione[59].Campione, 60);
    EXPECT_EQ(statoLive().BufferRegistrazione[240].Campione, 241);
}

TEST_F(BraccioGrafici, Recording_TheFullBufferGoesToTheAcquisitionWriter)
{
    std::vector<int> scritti;
    ecu::ImpostoScrittoriAcquisizione({[&] {
        scritti.push_back(statoLive().IndiceRegistrazione);
        // The writer has to empty the buffer itself by setting the index back to -1. The 59
        // samples after the first 241 then end at index 58.
        statoLive().IndiceRegistrazione = -1;
    }, {}});
    statoLive().StatoRegistrazione = ecu::Registrazione::InCorso;
    Campioni(300);
    EXPECT_EQ(scritti, std::vector<int>{240});
    EXPECT_EQ(statoLive().IndiceRegistrazione, 58);
}

TEST_F(BraccioGrafici, SlotWithoutChannel_IsBlankInTheHistoryAndSkippedInTheRecording)
{
    Seleziono({P1, -1, MAP, GIRI});
    ecu::stato().CanaliSelezionati[2] = ecu::CanaleSelezionato{MAP, 1, 0};   // shown, not stored
    ecu::stato().CanaliSelezionati[3] = ecu::CanaleSelezionato{GIRI, 1, 1};
    // The selection ends at the first -1 for the decoder, so slot 2 and 3 keep the texts set here.
    ecu::stato().DatiTempoReale[0].Dato[2] = QStringLiteral("     400");
    ecu::stato().DatiTempoReale[0].Dato[3] = QStringLiteral("    2000");
    ecu::InterpretoDatiTempoReale(Risposta(0xA1, Parola(1500)));
    const ecu::CampioneLive &storico = statoLive().StoricoGrafico[0];
    EXPECT_EQ(storico.Dato[0], QStringLiteral("    1500"));
    EXPECT_EQ(storico.Dato[1], ecu::TestoVuoto());
    EXPECT_EQ(storico.Dato[2], QStringLiteral("     400"));
    const ecu::CampioneLive &buffer = statoLive().BufferRegistrazione[0];
    EXPECT_EQ(buffer.Dato[0], QStringLiteral("    1500"));
    // The recording closes the gaps: slot 1 is empty and slot 2 is not to be stored, so slot 3
    // moves up to place 1. The history keeps the slot positions.
    EXPECT_EQ(buffer.Dato[1], QStringLiteral("    2000"));
    EXPECT_EQ(buffer.Dato[2], ecu::TestoVuoto());
}

TEST_F(BraccioGrafici, FrozenCharts_CountAndBufferButAddNothingToTheHistory)
{
    statoLive().GraficoBloccato = true;
    ecu::ImpostoTempoAcqDati([] { return 250; });
    Campioni(3);
    EXPECT_EQ(statoLive().NumeroCampione, 3);
    // The first sample is at 0, so the third is two periods of 250 ms later. Time runs on while
    // the charts are frozen.
    EXPECT_DOUBLE_EQ(statoLive().TempoCampione, 0.5);
    EXPECT_EQ(statoLive().IndiceStorico, -1);
    EXPECT_FALSE(statoLive().NuoviDatiGrafici);
    EXPECT_EQ(statoLive().IndiceCampioniRecenti, -1);
    EXPECT_EQ(statoLive().IndiceRegistrazione, 2);
    EXPECT_EQ(statoLive().BufferRegistrazione[2].Campione, 3);
}

TEST_F(BraccioGrafici, TestMessageChartedInTheKPWEdition_TheChannelListIsIgnored)
{
    statoLive().MessaggioNuovo = true;
    Edizione("93 KPW");
    Campioni(1);
    EXPECT_EQ(statoLive().NumeroCampione, 0);
    EXPECT_EQ(statoLive().IndiceRegistrazione, -1);
    EXPECT_TRUE(richieste.possoInviare);
    EXPECT_FALSE(richieste.timeOutAttivo);
    EXPECT_EQ(richieste.collegatoMostrato, 1);

    // MessaggioNuovo is still set, so the edition alone decides that this sample is counted.
    Edizione("93");   // without the KPW flag the box does not count
    Campioni(1);
    EXPECT_EQ(statoLive().NumeroCampione, 1);
}

TEST_F(BraccioGrafici, TKRAnswerWithoutTheEstimatedPressure_ShowsDashesInSlot24Only)
{
    Edizione("TKR");
    SelezioneGrafici(true);
    // The edition and the selection expect slot 24, but this answer is the short one without its
    // value.
    ecu::InterpretoDatiTempoReale(DatiGrafici(3000));
    EXPECT_EQ(Testo(24), ecu::TestoMancante());
    for (int s = 0; s < 24; ++s) {
        EXPECT_NE(Testo(s), ecu::TestoMancante()) << s;
        EXPECT_NE(Testo(s), ecu::TestoVuoto()) << s;
    }
    ecu::InterpretoDatiTempoReale(DatiGrafici(3000, true));
    EXPECT_EQ(Testo(24), QStringLiteral("   310.0"));
    EXPECT_EQ(statoLive().IndiceStorico, 1);   // the short answer was still stored
}

TEST_F(BraccioGrafici, HistoryThatCannotBeWritten_DropsThoseSamplesAndTheAnswerGoesOn)
{
    Campioni(241);
    // This folder does not exist, so writing the full history fails at the next sample.
    shell::stato().PercorsoApp = cartella.file(QStringLiteral("missing/folder"));
    richieste.codice = 7;
    richieste.possoInviare = false;
    Campioni(1);
    // The 241 unwritten samples are given up to make room. The answer still ends normally, and
    // StoricoNonScritto records the loss.
    EXPECT_EQ(statoLive().IndiceStorico, 0) << "the new sample only";
    EXPECT_EQ(statoLive().StoricoGrafico[0].Campione, 242);
    EXPECT_EQ(richieste.riarmi, 0);
    EXPECT_TRUE(richieste.possoInviare);
    EXPECT_TRUE(statoLive().StoricoNonScritto[ecu::StoricoCanali]);
}

} // namespace
} // namespace ecutest
