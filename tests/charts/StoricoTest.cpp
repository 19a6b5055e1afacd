// The chart history file: the records the writer appends byte by byte, the reset that starts
// a mode afresh, the backward reader's calls on a plot that records them, and the time axis
// the charts are drawn with after a reset, in whole seconds of the sampling period.
#include "AmbienteGrafici.h"
#include "AreaFinta.h"

#include "charts/ModoGrafici.h"
#include "charts/Storico.h"
#include "ecu/live/TestiLive.h"
#include "screens/GuidaUtente.h"
#include "shell/Stato.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QStringList>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace charttests {
namespace {

using ecu::statoLive;

// The live slot that carries the value in the records and samples built here, and the one the
// charts under test read. With 8 bytes for the number, 8 for the time and 8 for each slot, its
// text starts at byte 16 + 4 x 8 = 48 of a record.
constexpr int Slot = 4;

// Fixture that points the application path at a temporary folder, so the history files the code
// writes, reads and deletes by name are the ones a test puts there or looks for through cartella.
class Storico : public AmbienteGrafici
{
protected:
    void SetUp() override
    {
        AmbienteGrafici::SetUp();
        // The reset comes before the path is set, so that it cannot undo the path.
        shell::stato().reset();
        shell::stato().PercorsoApp = cartella.path();
    }
    void TearDown() override
    {
        shell::stato().reset();
        AmbienteGrafici::TearDown();
    }

    // One record as the writer makes it: the number, a time, slot Slot's text, blanks.
    // A record of sample n taken at (n - 1) x 100 ms, or at the given time.
    static QByteArray Record(const QByteArray &numero, const QString &valore, std::optional<double> tempo = {})
    {
        // A number that does not parse, such as "abc", leaves ok false and gives the record time
        // 0, so a test can spoil the number field and keep the time field readable.
        bool ok = false;
        const int n = numero.toInt(&ok);
        // Sample 3 gets 0.2 s by default. The reader places a record by this time and not by its
        // number, so the default makes the two agree at a period of 100 ms.
        const double t = tempo ? *tempo : ok ? (n - 1) / 10.0 : 0.0;
        // Two right-aligned fields of 8 characters: sample 3 gives seven blanks and "3", then "
        // 0.200".
        QByteArray r = ecu::TestoADestra(QString::fromLatin1(numero)).toLatin1() + QByteArray::number(t, 'f', 3).rightJustified(8);
        for (int k = 0; k < ecu::NumeroSlotLive; ++k)
            r += k == Slot ? ecu::TestoADestra(valore).toLatin1() : QByteArray(8, ' ');
        return r + "\r\n";
    }
    // Joins the records primo to ultimo, both included. Sample n carries the value 10 x n, so an
    // expected "punto 3,30" names its own record; eccezioni replaces the value of chosen samples,
    // for instance with the missing text to make a gap.
    static QByteArray Records(int primo, int ultimo, const std::map<int, QString> &eccezioni = {})
    {
        QByteArray file;
        for (int n = primo; n <= ultimo; ++n) {
            const auto e = eccezioni.find(n);
            file += Record(QByteArray::number(n), e != eccezioni.end() ? e->second : QString::number(n * 10));
        }
        return file;
    }
    // Runs the reader once over the given bytes with a single chart on slot 4 and returns what it
    // drew, in order of the calls. The window start has to be set before the reload, since the x
    // of a call is counted from it.
    std::vector<std::string> Leggo(const QByteArray &file, int inizio = 0)
    {
        cartella.write(QString::fromLatin1(ecu::NomeFileStorico), file);
        statoLive().InizioFinestra = inizio;
        AreaFinta area;
        const charts::GraficoStorico<AreaFinta> grafici[] = {{Slot, &area}};
        charts::RicaricoStorico<AreaFinta>(ecu::StoricoCanali, grafici, 0);
        return area.chiamate;
    }
    // Samples 1..n in the history in memory, the time 0.25 s apart.
    static void Campioni(int n)
    {
        for (int i = 0; i < n; ++i) {
            ecu::CampioneLive &c = statoLive().StoricoGrafico[std::size_t(i)];
            c.Campione = i + 1;
            c.Tempo = 0.25 * (i + 1);
            // The other slots get the empty text, so that nothing left from an earlier sample
            // reaches the file.
            c.Dato.fill(ecu::TestoVuoto());
            c.Dato[Slot] = ecu::TestoADestra(QString::number(100 + i));
        }
        // The index names the newest filled entry, not a count: 3 samples give 2, and -1 stands
        // for an empty history.
        statoLive().IndiceStorico = n - 1;
    }
    QByteArray File() const { return cartella.read(QString::fromLatin1(ecu::NomeFileStorico)); }

    testsupport::TempFolder cartella;
};

using Chiamate = std::vector<std::string>;

// Fixes the byte layout that the backward reader depends on: 16 bytes of number and time, 240 of
// slot texts and 2 of line end make 258. Any change of length would shift the records that follow.
TEST_F(Storico, Writer_ThreeSamplesAreThreeRecordsOf258AsciiBytesWithTheLocaleSeparator)
{
    shell::stato().SeparatoreDecimale = u',';
    Campioni(3);
    // The degree sign has to come out as one "?" and the six characters be padded to eight; a sign
    // written as two bytes would make this record longer than the others.
    statoLive().StoricoGrafico[1].Dato[7] = QStringLiteral("  20°C");   // not ASCII
    ecu::SalvoStoricoGrafici();
    const QByteArray f = File();
    ASSERT_EQ(f.size(), 3 * 258);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(f.mid(r * 258 + 256, 2), QByteArray("\r\n")) << r;
        EXPECT_EQ(f.mid(r * 258, 8), ecu::TestoADestra(QString::number(r + 1)).toLatin1()) << r;
    }
    // Second record, time field: sample 2 was taken at 2 x 0.25 = 0.5 s, written with three
    // decimals and the comma set above.
    EXPECT_EQ(f.mid(258 + 8, 8), QByteArray("   0,500"));
    // Slot 7 of the second record starts at 258 + 16 + 56 = 330.
    EXPECT_EQ(f.mid(258 + 16 + 7 * 8, 8), QByteArray("    20?C"));
    EXPECT_EQ(f.mid(16 + Slot * 8, 8), QByteArray("     100"));
    // The flush empties the history in memory by putting the index back to -1, which is what keeps
    // the next flush from writing the same samples twice.
    EXPECT_EQ(statoLive().IndiceStorico, -1);

    // Another flush appends; an empty history touches nothing.
    Campioni(1);
    ecu::SalvoStoricoGrafici();
    // This call finds the index at -1. The file ends with 3 + 1 + 0 records.
    ecu::SalvoStoricoGrafici();
    EXPECT_EQ(File().size(), 4 * 258);
}

TEST_F(Storico, Writer_AnEmptyHistoryCreatesNoFile)
{
    ecu::SalvoStoricoGrafici();
    ecu::SalvoStoricoGraficiProva();
    EXPECT_FALSE(cartella.exists(QString::fromLatin1(ecu::NomeFileStorico)));
    EXPECT_FALSE(cartella.exists(QString::fromLatin1(ecu::NomeFileStoricoProva)));
}

TEST_F(Storico, Reset_DeletesTheModesFileOnlyAndStartsCountersRangesAndRingAfresh)
{
    // Both modes' files exist beforehand, so the test can tell a reset that deletes its own file
    // from one that deletes both.
    cartella.write(QString::fromLatin1(ecu::NomeFileStorico), Records(1, 3));
    cartella.write(QString::fromLatin1(ecu::NomeFileStoricoProva), Records(1, 3));
    auto &l = statoLive();
    // Values that a reset has to replace: window, counters, indexes, one ring entry, scale and
    // data ranges, and a live text.
    l.InizioFinestra = 600;
    l.NumeroCampione = 700;
    l.TempoCampione = 70;
    l.IndiceStorico = 12;
    l.IndiceCampioniRecenti = 5;
    l.CampioniRecenti[5].Campione = 700;
    Canale(ecu::Canale::GIRI).MinimoScala = -5;
    Canale(ecu::Canale::GIRI).MassimoDati = 9000;
    l.CanaliProva[0].MassimoVisualizzato = 5;
    ecu::stato().DatiTempoReale[0].Dato[3] = QStringLiteral("     800");

    charts::AzzeroStorico(ecu::StoricoCanali);

    EXPECT_FALSE(cartella.exists(QString::fromLatin1(ecu::NomeFileStorico)));
    EXPECT_TRUE(cartella.exists(QString::fromLatin1(ecu::NomeFileStoricoProva)));
    EXPECT_EQ(l.InizioFinestra, 0);
    EXPECT_EQ(l.NumeroCampione, 0);
    EXPECT_EQ(l.TempoCampione, 0);
    EXPECT_EQ(l.IndiceStorico, -1);
    EXPECT_EQ(l.IndiceCampioniRecenti, -1);
    EXPECT_EQ(l.CampioniRecenti[5].Campione, 0);
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Campione, 0);
    // The two live samples are reset differently: the current one to number 0, the previous one to
    // -1. The plot step keeps the sample it last drew in the previous one.
    EXPECT_EQ(ecu::stato().DatiTempoReale[1].Campione, -1);
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Dato[3], ecu::TestoVuoto());
    // The scale goes back to the channel's own minimum, not to zero.
    EXPECT_EQ(Canale(ecu::Canale::GIRI).MinimoScala, Canale(ecu::Canale::GIRI).Minimo);
    EXPECT_EQ(Canale(ecu::Canale::GIRI).MassimoDati, 0);
    EXPECT_EQ(l.CanaliProva[0].MassimoVisualizzato, 5) << "the test message's ranges are its own reset's";

    // The second reset, for the other mode, now deletes the remaining file and restores the range
    // that the first one left at 5.
    charts::AzzeroStorico(ecu::StoricoProva);
    EXPECT_FALSE(cartella.exists(QString::fromLatin1(ecu::NomeFileStoricoProva)));
    EXPECT_EQ(l.CanaliProva[0].MassimoVisualizzato, l.CanaliProva[0].Massimo);
}

TEST_F(Storico, Reset_AFileThatCannotGoIsNeverDrawnUntilAResetSucceeds)
{
    // A folder in the file's place can be neither deleted as a file nor emptied.
    ASSERT_TRUE(QDir(cartella.path()).mkdir(QString::fromLatin1(ecu::NomeFileStorico)));
    charts::AzzeroStorico(ecu::StoricoCanali);
    EXPECT_TRUE(statoLive().StoricoNonAzzerato[ecu::StoricoCanali]);
    // The mark is kept per mode: a failed reset of the channels' history does not stop the test
    // message's.
    EXPECT_FALSE(statoLive().StoricoNonAzzerato[ecu::StoricoProva]);
    ASSERT_TRUE(QDir(cartella.path()).rmdir(QString::fromLatin1(ecu::NomeFileStorico)));
    // A readable file now stands in the folder's place. Its three records would draw a point and
    // two lines, so an empty list of calls shows that the mark alone holds the reader back.
    cartella.write(QString::fromLatin1(ecu::NomeFileStorico), Records(1, 3));
    AreaFinta area;
    const charts::GraficoStorico<AreaFinta> grafici[] = {{Slot, &area}};
    charts::RicaricoStorico<AreaFinta>(ecu::StoricoCanali, grafici, 0);
    EXPECT_TRUE(area.chiamate.empty());

    // With a plain file there, this reset can delete it, and that success clears the mark.
    charts::AzzeroStorico(ecu::StoricoCanali);
    EXPECT_FALSE(statoLive().StoricoNonAzzerato[ecu::StoricoCanali]);
    EXPECT_FALSE(cartella.exists(QString::fromLatin1(ecu::NomeFileStorico)));
}

// The reader goes from the end of the file to its start, so calls come newest first and a line
// runs from the newer sample to the older. A record that is not drawn also breaks the line: the
// next older good one starts again with a point. Sample 3 at 5.1 s lands on place 5.1 / 0.1 + 1 =
// 52, whatever its number. A cut record at the end is dropped first, or the steps back would miss
// the record boundaries.
TEST_F(Storico, Reader_CallsOnTheFakePlot)
{
    const struct
    {
        const char *nome;
        QByteArray file;
        int inizio;
        Chiamate attese;
    } casi[] = {
        {"newest a point, lines before it", Records(1, 3), 0,
         {"punto 3,30", "linea 3,30-2,20", "linea 2,20-1,10"}},
        {"a trailing partial record is ignored", Records(1, 3) + Record("4", "40").left(100), 0,
         {"punto 3,30", "linea 3,30-2,20", "linea 2,20-1,10"}},
        {"a gap breaks the line", Records(1, 4, {{2, ecu::TestoMancante()}}), 0,
         {"punto 4,40", "linea 4,40-3,30", "punto 1,10"}},
        {"a non-numeric sample field is not drawn and stops nothing",
         Records(1, 1) + Record("abc", "20") + Records(3, 3), 0, {"punto 3,30", "punto 1,10"}},
        {"random bytes make one record that is not drawn",
         Records(1, 1) + QByteArray(258, '\x9C') + Records(3, 3), 0, {"punto 3,30", "punto 1,10"}},
        {"number 0 or less is not drawn", Records(1, 1) + Record("0", "5") + Record("-4", "6") + Records(4, 4),
         0, {"punto 4,40", "punto 1,10"}},
        {"an empty file draws nothing", QByteArray(), 0, {}},
        {"placed by their times: 5 s of silence leave 50 places empty",
         Records(1, 2) + Record("3", "30", 5.1), 0, {"punto 52,30", "linea 52,30-2,20", "linea 2,20-1,10"}},
        {"a time that is not a number is not drawn", Records(1, 1) + Record("2", "20").replace(8, 8, "--------") + Records(3, 3),
         0, {"punto 3,30", "punto 1,10"}},
    };
    // The case name goes into the failure message, as the calls alone would not tell which file
    // was read.
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Leggo(c.file, c.inizio), c.attese);
    }
}

// The x of a sample is its place less the window start: 700 gives 100 and 599 gives -1. Record 599
// lies outside, but without it the trace would begin at x 0 with no line coming in from the left.
TEST_F(Storico, Reader_WithTheWindowAt600_StopsAfterRecord599WhoseLineEntersTheWindow)
{
    const Chiamate chiamate = Leggo(Records(1, 700), 600);
    // One point for sample 700 and 101 lines down to sample 599.
    ASSERT_EQ(chiamate.size(), 102u);
    EXPECT_EQ(chiamate.front(), "punto 100,7000");
    EXPECT_EQ(chiamate[1], "linea 100,7000-99,6990");
    // In "0,6000--1,5990" the first dash separates the two ends and the second is the sign of x =
    // -1.
    EXPECT_EQ(chiamate.back(), "linea 0,6000--1,5990");
}

TEST_F(Storico, Reader_NoFileDrawsNothing)
{
    AreaFinta area;
    const charts::GraficoStorico<AreaFinta> grafici[] = {{Slot, &area}};
    charts::RicaricoStorico<AreaFinta>(ecu::StoricoCanali, grafici, 0);
    EXPECT_TRUE(area.chiamate.empty());
}

// ---- the time axis the charts are drawn with ---------------------------------------------

struct CasoAsse
{
    int periodo;        // TempoAcqDati, ms
    int inizio;         // InizioFinestra
    bool prova;         // the test message's charts
    const char *etichette;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of CasoAsse; it makes
// a failing case readable in place of a dump of bytes.
void PrintTo(const CasoAsse &c, std::ostream *os)
{
    *os << c.periodo << " ms, window at " << c.inizio << (c.prova ? ", test message" : "");
}

// Takes the Storico fixture for its temporary folder, since the test resets a history and so may
// delete a file.
class AsseTempo : public Storico, public ::testing::WithParamInterface<CasoAsse>
{
};

// The charts as the chart reset leaves them (the window 300 samples wide in 6 divisions), then
// the window moved; the labels of chart 0's time axis.
TEST_P(AsseTempo, TheLabelsAreTheWindowsSecondsAtTheSamplingPeriod)
{
    const CasoAsse &c = GetParam();
    // A copy for the lambda, which holds the value itself and does not refer to the parameter.
    const int periodo = c.periodo;
    ecu::ImpostoTempoAcqDati([periodo] { return periodo; });
    const charts::ModoGrafici &modo = charts::ModoDi(c.prova);
    charts::AzzeroStorico(modo.Storico());
    // Set after the reset, which puts the window start back to 0.
    statoLive().InizioFinestra = c.inizio;
    EXPECT_EQ(charts::EtichetteAsseTempo(modo.Scala(0)).join(QStringLiteral(", ")), QString::fromLatin1(c.etichette));
}

// At 250 ms the 300 samples span 75 s, so a division is 12.5 s. From sample 50 the labels are
// 12.5, 25, 37.5 and so on to 87.5, shown as 13, 25, 38 and 88: halves are rounded up.
INSTANTIATE_TEST_SUITE_P(Casi, AsseTempo,
                         ::testing::Values(CasoAsse{100, 0, false, "0, 5, 10, 15, 20, 25, 30"},
                                           CasoAsse{250, 0, false, "0, 13, 25, 38, 50, 63, 75"},
                                           CasoAsse{250, 50, false, "13, 25, 38, 50, 63, 75, 88"},
                                           CasoAsse{100, 50, false, "5, 10, 15, 20, 25, 30, 35"},
                                           CasoAsse{250, 0, true, "0, 13, 25, 38, 50, 63, 75"}));

// What the user guide says of the time axis at a period of 250 ms, as the charts label it.
TEST_F(Storico, TheUserGuidesTimeAxisAtAQuarterSecond)
{
    const QString guida = provaguida::TestoGuida();
    ecu::ImpostoTempoAcqDati([] { return 250; });
    charts::AzzeroStorico(ecu::StoricoCanali);
    const QStringList etichette = charts::EtichetteAsseTempo(charts::ModoCanali().Scala(0));
    // Seven labels are needed for the sentence below, which takes the first six and then the last;
    // with another count it would skip or repeat one.
    ASSERT_EQ(etichette.size(), 7);
    // The sentence is built from the labels the chart code returns, so a change in the axis or in
    // the guide's wording fails here until the two agree again.
    const QString frase = QStringLiteral("with TempoAcqDati=250 (an ECU software of version 8 or below polls at 250 ms whatever "
                                         "the file says) the window is 75 s wide and its axis reads ")
                          + etichette.mid(0, 6).join(QStringLiteral(", ")) + QStringLiteral(" and ") + etichette.last()
                          + QStringLiteral(" s");
    EXPECT_TRUE(guida.contains(frase)) << frase.toStdString();
}

} // namespace
} // namespace charttests
