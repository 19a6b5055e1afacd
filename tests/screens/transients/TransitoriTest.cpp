// The transient and release values in the files and in the write queue: the reader on a
// working file pair, the writer byte for byte under each of its conditions, the change test
// and the five composers.
#include "screens/sensors/AmbienteSensori.h"

#include "ecu/FileLavoro.h"
#include "ecu/transients/FileTransitori.h"
#include "ecu/transients/SetTransitori.h"
#include "kline/StatoLink.h"
#include "screens/transients/Transitori.h"

#include <functional>
#include <map>
#include <string>

namespace transitoritest {

using namespace screens;
using namespace provasensori;

namespace {

// Fixture for the file reader, the writer and the write composers. They share the parameter
// records p, the state behind statoTransitori() and the link state, so a test sets the records,
// the version and the edition first and then calls the function under test.
class Transitori : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        // The state behind statoTransitori() outlives a single test, so it is reset here and again
        // in TearDown; otherwise words read by one test could reach the payloads of the next.
        ecu::statoTransitori().reset();
        // Version 9 is the lowest one tested here where the throttle maximum can be written. The
        // tests that need another version set it themselves.
        kline::stato().VersioneSoftware = 9;
        // The composers queue nothing while the link is down, so the tests start linked.
        kline::stato().Collegato = true;
    }
    void TearDown() override
    {
        ecu::statoTransitori().reset();
        AmbienteSensori::TearDown();
    }
    QString Mappe() const { return cartella.file(QStringLiteral("MAPPA.TMP")); }
    // A record holding no whole number is no fallback value: the whole read is refused at its
    // line. The record then goes back as it stood.
    void NonIntero(int n)
    {
        // The raw text is kept, not the number, so the record goes back character for character
        // and later checks in the same test still find its original value.
        const QByteArray sano = ecu::FileRecord(Parametri(), ecu::FileRecord::Apertura::Lettura).Testo(n);
        // Six characters, the width of a record, so only the content is wrong. It begins with
        // digits: a reader that stopped at the first bad character would take 12 and the refusal
        // would be missed.
        ecu::FileRecord(Parametri()).Scrivo(n, "12a456");
        EXPECT_FALSE(Leggo()) << n;
        const std::optional<shell::CausaFile> causa = shell::UltimaCausaFile();
        EXPECT_TRUE(causa && causa->riga == n && causa->tipo == shell::CausaFile::Tipo::NonParola) << n;
        ecu::FileRecord(Parametri()).Scrivo(n, sano);
    }
    // Later calls overwrite earlier ones record by record, so a test can lay down the full classic
    // set and then change a few records.
    void ScrivoRecords(const std::map<int, double> &valori) const
    {
        ecu::FileRecord file(Parametri());
        for (auto [n, v] : valori)
            file.ScrivoValore(n, v);
    }
    bool Leggo() { return PrendoDatiFileTranRil(Parametri(), Mappe()); }
    int Intero(int n) const { return Record(n).toInt(); }
};

// A plausible classic set in the working file.
const std::map<int, double> &Classica()
{
    // Built once and shared by the tests, which write it to the file but cannot change it.
    static const std::map<int, double> r = [] {
        std::map<int, double> m;
        // Four ramps of 16 records. The flows are factors on 1024, which stands for no correction:
        // 1055 reads as 3 (31/1024 is 3.03%), and 1126 in record 340 as 10.
        for (int i = 0; i < 16; ++i) {
            m[417 + i] = 40 + 25 * i;
            m[433 + i] = 1024 + 31 * i;
            m[449 + i] = -(30 + 20 * i);
            m[465 + i] = 1100 - 13 * i;
        }
        // Records 193 and 194 hold the end of the fade, counted from the start of the hold in 191
        // and 192. With 5 and 12 the fade is 7, with 3 and 10 it is also 7.
        m.insert({{195, -40}, {197, 8}, {191, 5}, {193, 12}, {196, 60}, {198, 6}, {192, 3}, {194, 10}, {190, 1},
                  {199, 2601}, {162, 1}, {163, 0x11}, {164, 2}, {320, 819}, {321, 600}, {322, 540}});
        const int ritorno[] = {1200, 1500, 1234, 2500, 4, 1126, 200, 500, -150, 6, 4200, 2600};
        // The index is the one of DatiRitorno, and the record numbers do not follow its order:
        // DatiRitorno[8] is record 341, while DatiRitorno[6] is record 343. The two arrays must be
        // kept in step.
        const int record[] = {225, 226, 227, 330, 331, 340, 343, 344, 341, 342, 345, 346};
        for (int i = 0; i < 12; ++i)
            m[record[i]] = ritorno[i];
        return m;
    }();
    return r;
}

TEST_F(Transitori, Reader_ClassicRecords_ConversionsAndFallbacks)
{
    ScrivoRecords(Classica());
    // The end values 32767 and -32767 are read as 1000 and -1000. Records 343 and 344 give a hold
    // of 200 and a fade of 500 - 200 = 300; record 227 counts fifths, so 37 is 7.4.
    ScrivoRecords({{417, 32767}, {449, -32767}, {343, 200}, {344, 500}, {227, 37}});
    for (int n : {418, 450, 433, 195, 196, 322})
        NonIntero(n);
    {
        ecu::FileRecord mappe(Mappe());
        // Seventeen breakpoints from record 30 on; the last is 800 + 500 * 16 = 8800, checked
        // below.
        for (int i = 0; i < 17; ++i)
            mappe.ScrivoValore(30 + i, 800 + 500 * i);
    }
    ASSERT_TRUE(Leggo());

    struct Caso
    {
        const char *nome;
        const ecu::ParametroEsteso &record;
        double atteso;
    };
    // The cases named "refused, then as it stood" expect the value of the restored record, for
    // example 40 + 25 = 65 for record 418 and -(30 + 20) = -50 for record 450.
    const Caso casi[] = {
        {"threshold 32767", p.SoglieTransitori[0], 1000},
        {"release -32767", p.SoglieRilasci[0], -1000},
        {"threshold refused, then as it stood", p.SoglieTransitori[1], 65},
        {"release refused, then as it stood", p.SoglieRilasci[1], -50},
        {"flow refused, then as it stood", p.PortateTransitori[0], 0},
        {"flow 1055", p.PortateTransitori[1], 3},
        {"transient exit refused, then as it stood", p.SoglieTranRil[0], -40},
        {"release exit refused, then as it stood", p.SoglieTranRil[5], 60},
        {"hold 191 = 5", p.SoglieTranRil[2], 5},
        {"fade 193 = 12", p.SoglieTranRil[3], 7},
        {"release fade 194 - 192", p.SoglieTranRil[8], 7},
        {"enable", p.AbilTransitori, 1},
        {"throttle maximum 2601", p.SoglieTranRil[10], 50},
        {"strategy hold 343 = 200", p.DatiRitorno[6], 200},
        {"strategy fade 344 = 500", p.DatiRitorno[7], 300},
        {"petrol time 227 = 37", p.DatiRitorno[2], 7.4},
        {"flow correction 1126", p.DatiRitorno[5], 10},
        {"speed filter", p.DatiRitorno[8], -150},
        {"highest throttle 2600", p.DatiRitorno[11], 50},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // A read fills all four copies with the same value, so nothing counts as changed right
        // after it.
        EXPECT_EQ(c.record.Valore, c.atteso);
        EXPECT_EQ(c.record.ValoreSalvato, c.atteso);
        EXPECT_EQ(c.record.ValoreFile, c.atteso);
        EXPECT_EQ(c.record.ValoreMemorizzato, c.atteso);
    }
    EXPECT_EQ(p.DatiFreddo.Valore[0], -20);
    EXPECT_EQ(p.DatiFreddo.ValoreMemorizzato[1], 79);
    EXPECT_EQ(p.DatiFreddo.ValoreFile[2], 12);     // 322 refused, then as it stood
    EXPECT_EQ(p.AbilSensoriTranRil.ValoreSalvato, 0x11);
    EXPECT_EQ(p.SegnaleGiriTranRil.Valore, 1);
    EXPECT_EQ(p.BreakpointGiri[16], 8800);

    // A cold-start record that is not a whole number, and a hold: each refuses the read at its
    // line, no fallback standing in; the values stay as the sound file gave them.
    NonIntero(320);
    EXPECT_EQ(p.DatiFreddo.Valore[0], -20);
    NonIntero(343);
    // The fade is worked out from the hold, so a refused hold must leave both of them alone.
    EXPECT_EQ(p.DatiRitorno[6].Valore, 200);
    EXPECT_EQ(p.DatiRitorno[7].Valore, 300);
}

TEST_F(Transitori, Reader_ThrottleMaximumByVersion_OfflineTheSetsOwn)
{
    ScrivoRecords({{199, 2600}});
    // Two limits lie close together: the same 2600 reads as 100 at version 7 but as 50 from
    // version 8, while writing it is allowed only above 8.
    const std::pair<int, double> casi[] = {{7, 100}, {8, 50}, {9, 50}};
    for (auto [versione, atteso] : casi) {
        SCOPED_TRACE(versione);
        kline::stato().VersioneSoftware = versione;
        ASSERT_TRUE(Leggo());
        EXPECT_EQ(p.SoglieTranRil[10].Valore, atteso);
        EXPECT_EQ(ecu::SogliaTPSScrivibile(), versione > 8);
    }
    // Offline the version is the image's: "V93AA007A01" in records 3..8.
    shell::stato().ModoOffline = true;
    // The link's version is set to 24 on purpose: the 7 expected below can then come only from the
    // image.
    kline::stato().VersioneSoftware = 24;
    const char *software = "V93AA007A01";
    // Two characters per record, the first in the high byte: record 3 holds 'V' and '9', 0x5639.
    // The text has eleven characters, so record 8 has only a high byte and its low byte is 0.
    for (int n = 3; n <= 8; ++n)
        Record(n, (software[2 * (n - 3)] << 8) | (n < 8 ? software[2 * (n - 3) + 1] : 0));
    ASSERT_TRUE(Leggo());
    EXPECT_EQ(ecu::VersioneTranRil(), 7);
    EXPECT_EQ(p.SoglieTranRil[10].Valore, 100);
}

TEST_F(Transitori, Reader_FilmModelRecords)
{
    Edizione(QStringLiteral("V93M"));
    // If the edition text did not select this family, the classic reader would run and the checks
    // below would mean nothing.
    ASSERT_TRUE(shell::edizione().EdizioneV93M);
    // The same record numbers carry other values in this family: 418 is a classic threshold, yet
    // SoglieTransitori[1] must stay 0. A 0 in record 184 reads as 8000, and the 2 in record 187
    // reads as 0.
    ScrivoRecords({{184, 0}, {187, 2}, {188, -300}, {372, 7}, {418, 1024}, {190, 5}, {191, 102}, {260, 4}, {261, 100},
             {264, 500}});
    NonIntero(417);
    // Set to something other than the expected 0, so that the check below proves the read has
    // written it.
    p.NumeroSonda.Valore = 1;
    ASSERT_TRUE(Leggo());
    EXPECT_EQ(p.ParametriTR[6].ValoreMemorizzato, 8000);
    EXPECT_EQ(p.ParametriTR[7].Valore, 0);
    EXPECT_EQ(p.ParametriTR[0].ValoreFile, -300);
    EXPECT_EQ(p.ParametriTR[4].Valore, 7);
    EXPECT_EQ(p.ParametriOL[0].Valore, 0);    // refused, then as it stood
    EXPECT_EQ(p.ParametriOL[1].Valore, 100);
    EXPECT_EQ(p.AbilStrategiaOL.Valore, 1);
    EXPECT_EQ(p.DeltaOL.Valore, 10);
    EXPECT_EQ(p.NumeroSonda.Valore, 0);
    EXPECT_EQ(p.SondaLambda[0].ConfigSonda.Valore, 4);
    EXPECT_EQ(p.SondaLambda[0].SogliaLH.ValoreSalvato, 500);
    EXPECT_EQ(p.SoglieTransitori[1].Valore, 0);    // the classic records untouched
}

// Each existing file is read to its end: a missing parameter file leaves its records and
// the map file is still read, a missing map file keeps BreakpointGiri; with neither there is
// nothing to read.
TEST_F(Transitori, Reader_MissingFiles_EachExistingFileRead_NeitherIsFalse)
{
    const QString nessuno = cartella.file(QStringLiteral("NESSUNO.TMP"));
    const QString nessuna = cartella.file(QStringLiteral("NESSUNA.TMP"));
    provaimpianto::ScrivoRecord(Mappe(), ecu::FileMappe::PrimaRigaGiri, 1234);
    // Marker values that neither file holds: if one is still there after a call, that record was
    // not touched.
    p.SoglieTransitori[0].Valore = 123;
    p.BreakpointGiri[0] = 456;
    EXPECT_FALSE(PrendoDatiFileTranRil(nessuno, nessuna));
    EXPECT_EQ(p.SoglieTransitori[0].Valore, 123);
    EXPECT_EQ(p.BreakpointGiri[0], 456);

    EXPECT_TRUE(PrendoDatiFileTranRil(nessuno, Mappe()));
    EXPECT_EQ(p.SoglieTransitori[0].Valore, 123);
    EXPECT_EQ(p.BreakpointGiri[0], 1234);

    // The read before this one replaced the marker with 1234, so it is put back before the map
    // file is left out.
    p.BreakpointGiri[0] = 456;
    ScrivoRecords({{417, 500}});
    EXPECT_TRUE(PrendoDatiFileTranRil(Parametri(), nessuna));
    EXPECT_EQ(p.SoglieTransitori[0].Valore, 500);
    EXPECT_EQ(p.BreakpointGiri[0], 456);
}

TEST_F(Transitori, Writer_ClassicByteForByte_UntouchedWordsAsRead_RecordEndsKept)
{
    ScrivoRecords(Classica());
    // This threshold is not edited, so its 1500 must come back as 1500 and not as a word rebuilt
    // from the value shown.
    ScrivoRecords({{432, 1500}});
    NonIntero(418);
    NonIntero(450);
    {
        // Record 417 ends with other characters than CR LF: they stay.
        QByteArray testo = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
        // A record takes 8 bytes, six characters and a two-character end, so record 417 starts at
        // 416 * 8 and its end at 6 bytes further.
        testo.replace(416 * 8 + 6, 2, "#*");
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), testo);
    }
    ASSERT_TRUE(Leggo());
    const QList<QByteArray> prima = Records();
    // Five edits, each with its own conversion: 1000 becomes 32767 in record 419, 12.5 becomes
    // 1024 * 1.125 = 1152 in 465, the fade 9 is stored as 5 + 9 = 14 in 193, the fade 100 as 200 +
    // 100 = 300 in 344, and 20 becomes 548 in 321.
    p.SoglieTransitori[2].Valore = 1000;
    p.PortateRilasci[0].Valore = 12.5;
    p.SoglieTranRil[3].Valore = 9;
    p.DatiRitorno[7].Valore = 100;
    p.DatiFreddo.Valore[1] = 20;
    shell::stato().ProceduraGuidataAttiva = false;
    ASSERT_TRUE(ecu::SalvoTaratureTranRil(Parametri()));

    // Edited and untouched records together. Record 199 shows why untouched words are kept: 2601
    // and 2600 both read as 50, so converting back from the value could lose the original word.
    const std::map<int, QByteArray> scritti = {
        {417, "000040"}, {418, "000065"}, {419, "032767"}, {432, "001500"}, {450, "-00050"}, {465, "001152"},
        {193, "000014"}, {199, "002601"}, {344, "000300"}, {321, "000548"}, {433, "001024"}, {340, "001126"}};
    const QList<QByteArray> dopo = Records();
    for (auto [n, testo] : scritti)
        EXPECT_EQ(dopo[n - 1], testo) << "record " << n;
    for (int n = 1; n <= dopo.size(); ++n) {
        // The records not listed must equal the copy taken before the save, which catches a write
        // to a wrong record.
        if (!scritti.count(n)) {
            ASSERT_EQ(dopo[n - 1], prima[n - 1]) << "record " << n;
        }
    }
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")).mid(416 * 8 + 6, 2), "#*");
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")).size(), 3123 * 8);
    EXPECT_FALSE(ecu::ControlloCambiamentiTranRil());
    EXPECT_TRUE(shell::stato().ParametriModificati);
    EXPECT_EQ(p.SoglieTransitori[2].ValoreFile, 1000);
    EXPECT_EQ(p.DatiRitorno[7].ValoreFile, 300);
}

TEST_F(Transitori, Writer_Conditions_Version8_ChangeoverNotInUse_FilmTypeOnlyKpw)
{
    ScrivoRecords(Classica());
    // With 2 in record 162 the changeover is not in use, so the edit of DatiRitorno[0] must not
    // reach record 225. Version 8 does the same for the throttle maximum in record 199.
    ScrivoRecords({{162, 2}});
    kline::stato().VersioneSoftware = 8;
    ASSERT_TRUE(Leggo());
    p.SoglieTranRil[10].Valore = 80;
    p.DatiRitorno[0].Valore = 999;
    ASSERT_TRUE(ecu::SalvoTaratureTranRil(Parametri()));
    EXPECT_EQ(Intero(199), 2601);
    EXPECT_EQ(Intero(225), 1200);
    // Neither is written, neither counts: the exit asks nothing again.
    EXPECT_FALSE(ecu::ControlloCambiamentiTranRil());

    for (bool kpw : {false, true}) {
        SCOPED_TRACE(kpw ? "KPW" : "other edition");
        Edizione(kpw ? QStringLiteral("V93M KPW") : QStringLiteral("V93M"));
        // The pass before has written 7000 into record 184, so both records are put back to 0 for
        // each edition.
        ScrivoRecords({{187, 0}, {184, 0}});
        ASSERT_TRUE(Leggo());
        p.ParametriTR[7].Valore = 1;
        // The 0 in record 184 was read as 8000, so 7000 is a change in both editions. The change
        // test is therefore true even where ParametriTR[7] is not written.
        p.ParametriTR[6].Valore = 7000;
        EXPECT_TRUE(ecu::ControlloCambiamentiTranRil());
        ASSERT_TRUE(ecu::SalvoTaratureTranRil(Parametri()));
        EXPECT_EQ(Intero(187), kpw ? 1 : 0);
        EXPECT_EQ(Intero(184), 7000);
        EXPECT_EQ(ecu::ControlloCambiamentiTranRil(), false);
        EXPECT_EQ(p.ParametriTR[7].ValoreSalvato, kpw ? 1 : 0);
    }
}

TEST_F(Transitori, Writer_MissingFileOrValueOutOfItsWord_FalseNothingChanged)
{
    ScrivoRecords(Classica());
    ASSERT_TRUE(Leggo());
    p.SoglieTransitori[0].Valore = 100;
    EXPECT_FALSE(ecu::SalvoTaratureTranRil(cartella.file(QStringLiteral("NESSUNO.TMP"))));
    const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    // 70000 does not fit a 16-bit word. The edit of the first threshold is valid, but the save is
    // all or nothing: the file keeps its bytes, the saved copy stays 40 and the change is still
    // pending.
    p.DatiRitorno[3].Valore = 70000;
    EXPECT_FALSE(ecu::SalvoTaratureTranRil(Parametri()));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
    EXPECT_EQ(p.SoglieTransitori[0].ValoreSalvato, 40);
    EXPECT_TRUE(ecu::ControlloCambiamentiTranRil());
}

TEST_F(Transitori, ChangeTest_ComparesWhatTheScreenCanChange)
{
    struct Caso
    {
        const char *nome;
        int abilSensori;
        int segnaleGiri;
        std::function<void(ecu::Parametri &)> modifica;
        bool atteso;
    };
    // Transient and release values count only with the throttle sensor present, changeover values
    // only with SegnaleGiriTranRil at 1, the cold start in either case. SoglieTranRil 1, 4 and 6
    // do not count even with the sensor.
    const Caso casi[] = {
        {"threshold", 1, 1, [](ecu::Parametri &q) { q.SoglieTransitori[4].Valore += 1; }, true},
        {"filter time constant 1", 1, 1, [](ecu::Parametri &q) { q.SoglieTranRil[1].Valore += 1; }, false},
        {"filter time constant 6", 1, 1, [](ecu::Parametri &q) { q.SoglieTranRil[6].Valore += 1; }, false},
        {"flow variation 4", 1, 1, [](ecu::Parametri &q) { q.SoglieTranRil[4].Valore += 1; }, false},
        {"release fade", 1, 1, [](ecu::Parametri &q) { q.SoglieTranRil[8].Valore += 1; }, true},
        {"throttle maximum", 1, 1, [](ecu::Parametri &q) { q.SoglieTranRil[10].Valore += 1; }, true},
        {"threshold without throttle sensor", 0, 1, [](ecu::Parametri &q) { q.SoglieRilasci[0].Valore += 1; }, false},
        {"changeover in use", 0, 1, [](ecu::Parametri &q) { q.DatiRitorno[11].Valore += 1; }, true},
        {"changeover not in use", 1, 2, [](ecu::Parametri &q) { q.DatiRitorno[11].Valore += 1; }, false},
        {"cold start", 0, 0, [](ecu::Parametri &q) { q.DatiFreddo.Valore[2] += 1; }, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        p.AbilSensoriTranRil.Valore = c.abilSensori;
        p.SegnaleGiriTranRil.Valore = c.segnaleGiri;
        // The two settings alone must not count as a change; only the edit that follows may turn
        // the result to true.
        EXPECT_FALSE(ecu::ControlloCambiamentiTranRil());
        c.modifica(p);
        EXPECT_EQ(ecu::ControlloCambiamentiTranRil(), c.atteso);
        // Each case starts from fresh records, so an edit cannot carry over into the next one; the
        // limits are set again after the reset.
        p.reset();
        ecu::ImpostoLimiti(p, true);
    }
}

TEST_F(Transitori, Composers_QueueOrderEndMarkAndStart)
{
    // The arguments are the message code, the copy of the values to send, the first queue slot and
    // whether to close the queue and start it. With 0 at the end the four sets only fill slots 0
    // to 3.
    MandoTransitoriRilasci(301, 0, 0, 0);
    EXPECT_TRUE(coda.avvii.empty());
    // Slot 4 follows the four sets already queued. The final 1 puts the end mark in slot 5 and
    // starts the queue from slot 0.
    MandoParametriTR(301, 0, 4, 1);
    const kline::ListaRichieste &q = codaMessaggi();
    const std::uint8_t attesi[] = {0xB0, 0xB1, 0xB2, 0xB3, 0xD8};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(std::uint8_t(q.MessaggioLista[std::size_t(i)][1]), attesi[i]) << i;
        EXPECT_EQ(q.CodiceLista[std::size_t(i)], 301);
        EXPECT_EQ(q.TimeOutLista[std::size_t(i)], 2000);
    }
    EXPECT_EQ(q.MessaggioLista[0], ecu::PayloadTranRil(0xB0, p, ecu::statoTransitori(), 0, 9));
    EXPECT_EQ(q.CodiceLista[5], -1);
    EXPECT_TRUE(q.MessaggioLista[5].isEmpty());
    EXPECT_EQ(q.PosizioneLista, 0);
    // Two composers, but a single start, carrying the first message of the queue.
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload, q.MessaggioLista[0]);
    EXPECT_EQ(coda.avvii[0].intervallo, 100);
    // The answer time-out held off while the queue was filled, and given back.
    EXPECT_TRUE(coda.timeOut);

    // The other composers, one entry each.
    MandoDatiFreddo(302, 1, 0, 0);
    MandoDatiRitorno(302, 1, 1, 0);
    MandoParametriOL(302, 1, 2, 1);
    EXPECT_EQ(std::uint8_t(q.MessaggioLista[0][1]), 0xD7);
    EXPECT_EQ(std::uint8_t(q.MessaggioLista[1][1]), 0xC9);
    EXPECT_EQ(std::uint8_t(q.MessaggioLista[2][1]), 0xDB);
    // Slot 3 still held a message of the first queue. The new end mark replaces it, so the older
    // entries behind it are not sent.
    EXPECT_EQ(q.CodiceLista[3], -1);
}

TEST_F(Transitori, Composers_NothingUnlinked_OtherCopyOnlyClosesAndStarts_ValueOutOfWordQueuesNothing)
{
    kline::stato().Collegato = false;
    MandoTransitoriRilasci(301, 0, 0, 1);
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_TRUE(codaMessaggi().MessaggioLista[0].isEmpty());

    kline::stato().Collegato = true;
    // Copy 5 is not one these sets are written from, so no message is queued. The end mark still
    // goes to slot 4, after the room of four sets, and the queue is started.
    MandoTransitoriRilasci(301, 5, 0, 1);
    EXPECT_TRUE(codaMessaggi().MessaggioLista[0].isEmpty());
    EXPECT_EQ(codaMessaggi().CodiceLista[4], -1);
    EXPECT_EQ(coda.avvii.size(), 1u);

    p.PortateRilasci[15].Valore = 5000;     // a factor of 52224 does not fit a signed word
    EXPECT_THROW(MandoTransitoriRilasci(301, 0, 0, 1), ecu::ErroreValore);
    // The value that does not fit belongs to the last of the four sets, yet slot 0 is empty too: a
    // failed call leaves no partial queue.
    EXPECT_TRUE(codaMessaggi().MessaggioLista[0].isEmpty());
    // Slot 120 lies outside the list, and the call throws instead of writing there.
    EXPECT_THROW(MandoDatiFreddo(301, 0, 120, 1), std::out_of_range);
}

} // namespace

}  // namespace transitoritest
