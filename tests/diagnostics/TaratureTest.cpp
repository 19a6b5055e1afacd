// The diagnostic calibration as the panel edits it, without a display: the check of the
// values, the change test, the enabling rules and bulk actions, and the save into a fixture
// image made here (loaded first as the diagnostics screen loads it).
#include "AmbienteDiagnostica.h"

#include "diagnostics/CalibrazioneImmagine.h"
#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Conversioni.h"
#include "diagnostics/Numerazione.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "diagnostics/TaratureDiagnosi.h"
#include "ecu/FileLavoro.h"
#include "ecu/Parametri.h"
#include "kline/StatoLink.h"
#include "shell/Stato.h"
#include "support/PercorsoMostrato.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <map>

namespace taraturetest {

using namespace diagnostics;

namespace {

// Computed at compile time, so IndiceCodice must stay usable in a constant expression.
constexpr int P1105 = IndiceCodice("P1105"), P1115 = IndiceCodice("P1115"), P1120 = IndiceCodice("P1120");
constexpr int P1204 = IndiceCodice("P1204"), P1278 = IndiceCodice("P1278"), P1191 = IndiceCodice("P1191");
constexpr int P1601 = IndiceCodice("P1601"), P1608 = IndiceCodice("P1608");

// Gives a reference that can be written to, so the tests prepare the shared table directly through
// it. The index is not checked.
CodiceDiagnosi &Cod(int k)
{
    return stato().TabellaDiagnosi[std::size_t(k)];
}

CaratteristicaDiagnosi &Car(int k, int c)
{
    return Cod(k).Caratteristiche[std::size_t(c)];
}

ParametroAggiuntivo &Agg(int n)
{
    return stato().ParametriAggiuntivi[std::size_t(n)];
}

// The tests work on the global state rather than on an object of their own: they prepare the table
// through Cod, Car and Agg, call the function under test, and read the result in the same table or
// in the image file.
class Tarature : public provadiagnostica::Ambiente
{
protected:
    // The base fixture goes first, since the folder it provides is used here for the image path.
    // The table is then built and stripped, in that order: a build after the stripping would mark
    // the built-in characteristics as used again.
    void SetUp() override
    {
        Ambiente::SetUp();
        ecu::parametri().reset();
        // The built-in table without a database: every code not foreseen, no value used.
        InitCodiciDiagnostica();
        for (CodiceDiagnosi &c : stato().TabellaDiagnosi) {
            c.PrevistoImpianto = false;
            for (CaratteristicaDiagnosi &car : c.Caratteristiche)
                car.Usato = false;
            // A list full of -1 names no parameter, so a code is checked for its own
            // characteristics alone until a test gives it a list.
            c.P_Agg.fill(-1);
        }
        for (ParametroAggiuntivo &a : stato().ParametriAggiuntivi)
            a.Usato = false;
        // Only the path is set here. The file is written by Immagine(), so a test that needs no
        // image has none.
        immagine = programma.file(QStringLiteral("ORBMAPPA.TMP"));
    }

    // A code foreseen and on, with N1/Q1 and Q2/N2 used within 0..100 and the other values
    // used within 0..5000, all texts "10".
    // The texts a refusal names the image with.
    void TestiMotivo() const
    {
        // The message takes the path as %1. The tests on refusals look for that path in the
        // detail, so each of the three texts must contain %1.
        programma.write(QStringLiteral("INGLESE.L93"), "[SEGNALAZIONI]\r\nFILE_NON_SCRITTO=%1 cannot be written (%2).\r\n"
                                                        "FILE_NON_SCRITTO_SOLO=%1 cannot be written.\r\n"
                                                        "FILE_MANCANTE=%1 does not exist.\r\n");
    }

    // Edited and read values are made equal, so the code starts without any change to save. The
    // options, the list of parameters and the default values are not touched: a test that calls
    // this again on the same code must reset those itself.
    void Acceso(int k)
    {
        CodiceDiagnosi &c = Cod(k);
        c.PrevistoImpianto = true;
        c.Abilitato = c.AbilitatoLetto = 1;
        for (int i = 0; i < NumeroCaratteristiche; ++i) {
            CaratteristicaDiagnosi &car = c.Caratteristiche[std::size_t(i)];
            car.Usato = true;
            car.Minimo = 0;
            // The four counters have the numbers 0 to 3 and the thresholds follow, hence the limit
            // at 4.
            car.Massimo = i < 4 ? 100 : 5000;
            car.Testo = car.TestoLetto = TestoMostrato(10);
        }
    }
    // Writes the edited text only. The text read stays as it was, and that difference is what
    // counts as an edit.
    void Testo(int k, int c, const char *testo) { Car(k, c).Testo = QString::fromLatin1(testo); }

    // The image: 3123 records "000000", those given replaced.
    void Immagine(const std::map<int, QByteArray> &record, int numero = ecu::FileParametri::NumeroRecord)
    {
        // Records are numbered from 1. Each is six characters and a line end, 8 bytes in all, the
        // layout on which Record() and Cambiati() compute their offsets. A replaced record
        // numbered beyond numero is left out without notice.
        QByteArray testo;
        for (int n = 1; n <= numero; ++n)
            testo += (record.count(n) ? record.at(n) : QByteArray("000000")) + "\r\n";
        programma.write(QStringLiteral("ORBMAPPA.TMP"), testo);
    }
    // An image that cannot be opened gives an empty array.
    QByteArray File() const
    {
        QFile f(immagine);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Record 1 starts at byte 0 and record 513 at 8 * 512 = 4096. Six characters are taken, which
    // leaves the two of the line end out.
    static QByteArray Record(const QByteArray &file, int n) { return file.mid(8 * (n - 1), 6); }
    // The records that differ between two images.
    static std::map<int, QByteArray> Cambiati(const QByteArray &prima, const QByteArray &dopo)
    {
        // Goes by the length of the second image. A record the first one lacks reads as empty
        // there and counts as changed. Differences in the last two characters of a record are not
        // seen, so tests that care about them compare the whole file or those bytes.
        std::map<int, QByteArray> r;
        for (int n = 1; n <= int(dopo.size() / 8); ++n)
            if (Record(prima, n) != Record(dopo, n))
                r[n] = Record(dopo, n);
        return r;
    }

    QString immagine;
};

} // namespace

TEST_F(Tarature, ControlloDati_CasesOfOneCode)
{
    using namespace Caratteristica;
    // One case changes one value of one code; the others stay at the "10" that Acceso() gives,
    // which is also what the pairs are compared with.
    struct Caso { const char *nome; int k; int c; const char *testo; bool valido; };
    const Caso casi[] = {
        {"all in range", P1105, N1, "10", true},
        {"Q1 equal to N1", P1105, Q1, "10", true},
        {"Q1 one above N1", P1105, Q1, "11", false},
        {"Q1 above N1 for P1601", P1601, Q1, "11", true},
        {"Q2 one above N2", P1105, Q2, "11", false},
        {"N1 above its maximum", P1105, N1, "101", false},
        {"N1 not a number", P1105, N1, "abc", false},
        {"N1 empty", P1105, N1, "        ", false},
        {"MaxConvmV equal to MinConvmV", P1105, MaxConvmV, "10", true},
        {"MaxConvmV below MinConvmV", P1105, MaxConvmV, "9", false},
        {"MaxFis below MinFis", P1105, MaxFis, "9", false},
        {"MinFis below its minimum", P1105, MinFis, "-1", false},
    };
    // Acceso() at the start of each round puts all values back to 10, so no case inherits the text
    // of the one before. With N1 at 10, a Q1 of 11 is refused for P1105 and accepted for P1601,
    // which is exempt from the order of the two.
    for (const Caso &caso : casi) {
        Acceso(caso.k);
        Testo(caso.k, caso.c, caso.testo);
        // Starts with some text, so that an accepted case also proves that the check empties the
        // message.
        QString messaggio = QStringLiteral("x");
        EXPECT_EQ(ControlloDati(messaggio), caso.valido) << caso.nome;
        // A refusal names the code that holds the value.
        EXPECT_EQ(messaggio, caso.valido ? QString() : u'(' + Cod(caso.k).Codice.trimmed() + u')') << caso.nome;
        // Takes the code out of the check, otherwise a wrong value left in P1105 would also refuse
        // the P1601 case.
        Cod(caso.k).PrevistoImpianto = false;
    }

    // Equal limits are not checked; unused values, codes off and codes not foreseen neither.
    Acceso(P1105);
    // With both limits at 7 there is no range, and even "abc" passes. The comparison with Q1,
    // still at 10, must not refuse it either.
    Car(P1105, N1).Minimo = Car(P1105, N1).Massimo = 7;
    Testo(P1105, Caratteristica::N1, "abc");
    Car(P1105, Q2).Usato = false;
    Testo(P1105, Q2, "999");
    Acceso(P1120);
    Testo(P1120, N1, "abc");
    // Only the current state is switched off; the state read stays on. It is the current one that
    // takes the code out of the check.
    Cod(P1120).Abilitato = 0;
    Testo(P1115, N1, "abc");
    Car(P1115, N1).Usato = true;
    Car(P1115, N1).Massimo = 5;
    // On, with a used value that is not a number, but never marked as foreseen for the
    // installation: that alone keeps P1115 out of the check.
    Cod(P1115).Abilitato = 1;
    QString messaggio;
    EXPECT_TRUE(ControlloDati(messaggio));
}

TEST_F(Tarature, ControlloDati_AParameterFailing_NamesIt_TheCheckStopsAtTheFirstFailingCode)
{
    ecu::parametri().TipoImpianto.Valore = 2;   // CNG: fuel column 1
    Acceso(P1105);
    Acceso(P1120);
    ParametroAggiuntivo &a = Agg(7);
    a.Usato = true;
    a.Nome = QStringLiteral("  Gas pressure delay   ");
    // Only column 1 has a real range, 10 to 20. The other columns have equal limits, which are not
    // checked, so the refusal of 21 proves that column 1 was the one used.
    a.Minimo = {0, 10, 0, 0};
    a.Massimo = {0, 20, 0, 0};
    a.Valore = 21;
    // The -1 and the unused parameter 0 come before 7 on purpose: neither may end the search
    // through the list.
    Cod(P1120).P_Agg = {-1, 0, 7, 7, -1};
    QString messaggio;
    EXPECT_FALSE(ControlloDati(messaggio));
    // The message joins the code and the name of the parameter, with the blanks around the name
    // removed.
    EXPECT_EQ(messaggio, QStringLiteral("(P1120: Gas pressure delay)"));
    // The maximum itself is allowed, and the message of the earlier refusal must be emptied.
    a.Valore = 20;
    EXPECT_TRUE(ControlloDati(messaggio));
    EXPECT_EQ(messaggio, QString());

    // The first failing code (a characteristic) stops the check: the parameter of the later
    // code is not looked at.
    a.Valore = 21;
    // Now both codes hold a wrong value, 200 against a maximum of 100 in P1105 and 21 against 20
    // in P1120. Only the first one met is named.
    Testo(P1105, Caratteristica::N1, "200");
    EXPECT_FALSE(ControlloDati(messaggio));
    EXPECT_EQ(messaggio, QStringLiteral("(P1105)"));
    // The fuel column's limits: equal ones are not checked.
    Testo(P1105, Caratteristica::N1, "10");
    a.Minimo[1] = a.Massimo[1] = 5;
    EXPECT_TRUE(ControlloDati(messaggio));
}

TEST_F(Tarature, ControlloCambiamenti_OnlyForeseenCodes_ValuesOnlyWhileOn)
{
    Acceso(P1105);
    EXPECT_FALSE(ControlloCambiamenti());
    // The text read is "10": as strings the two differ, as numbers they do not.
    Testo(P1105, Caratteristica::N1, "10.0");
    EXPECT_FALSE(ControlloCambiamenti()) << "texts compared as numbers";
    Testo(P1105, Caratteristica::N1, "11");
    EXPECT_TRUE(ControlloCambiamenti());
    Cod(P1105).Abilitato = 0;
    // Both states go off together. With only the current one off, the enable bit itself would
    // count as a change.
    Cod(P1105).AbilitatoLetto = 0;
    EXPECT_FALSE(ControlloCambiamenti()) << "a code off: its values take no part";
    Cod(P1105).Abilitato = 1;
    Cod(P1105).AbilitatoLetto = 1;
    Testo(P1105, Caratteristica::N1, "10");
    // The values are back to what was read, so the option alone makes the difference here.
    Cod(P1105).Buzzer.Attiva = 1;
    EXPECT_TRUE(ControlloCambiamenti());
    Cod(P1105).Buzzer.Attiva = 0;

    // A code not foreseen changes nothing, whatever it holds.
    Cod(P1120).Abilitato = 1;
    Car(P1120, Caratteristica::N1).Testo = QStringLiteral("99");
    EXPECT_FALSE(ControlloCambiamenti());
    // Additional parameters: the used ones.
    Agg(3).Valore = 5;
    EXPECT_FALSE(ControlloCambiamenti());
    Agg(3).Usato = true;
    EXPECT_TRUE(ControlloCambiamenti());
    // The parameter goes back to its read value on the next line, so the only difference left is
    // the code being off now and on when read.
    Cod(P1105).Abilitato = 0;
    Agg(3).Valore = Agg(3).ValoreLetto;
    EXPECT_TRUE(ControlloCambiamenti()) << "the enable bit";
}

TEST_F(Tarature, ItemCheckRules_AndTheVersionText)
{
    edizione(QStringLiteral("93"));
    struct Caso {
        const char *nome;
        bool modificabile;
        std::uint8_t letto;
        int versione;
        bool spuntato;
        EsitoSpunta esito;
        bool riga;              // the check the row shows
        std::uint8_t abilitato;
        bool predefiniti;       // the defaults were loaded
    };
    // With the minimum at 22, version 21 refuses the click and leaves everything as it was.
    // Otherwise unchecking is accepted. Checking a code that is not modifiable brings back the
    // state of the image, and checking one that is modifiable switches it on, loading the defaults
    // only if it was off in the image.
    const Caso casi[] = {
        {"version below the minimum", true, 0, 21, true, EsitoSpunta::VersioneBassa, false, 0, false},
        {"version below, on in the image", true, 1, 21, false, EsitoSpunta::VersioneBassa, true, 1, false},
        {"unchecked, not modifiable", false, 1, 22, false, EsitoSpunta::Accettata, false, 0, false},
        {"checked, not modifiable, off in the image", false, 0, 22, true, EsitoSpunta::Rimessa, false, 0, false},
        {"checked again, not modifiable, on in the image", false, 1, 22, true, EsitoSpunta::Rimessa, true, 1, false},
        {"checked, modifiable, off in the image", true, 0, 22, true, EsitoSpunta::Accettata, true, 1, true},
        {"checked, modifiable, on in the image", true, 1, 30, true, EsitoSpunta::Accettata, true, 1, false},
    };
    for (const Caso &c : casi) {
        Acceso(P1105);
        CodiceDiagnosi &cod = Cod(P1105);
        cod.VerSW_Min = 22;
        cod.Modificabile = c.modificabile;
        cod.AbilitatoLetto = c.letto;
        // The state before the click, the opposite of what the click asks for.
        cod.Abilitato = c.spuntato ? 0 : 1;
        // The default is 42 and the text below is 17, so the text afterwards tells whether the
        // defaults were loaded. The buzzer does the same for the options: on by default, off now.
        Car(P1105, Caratteristica::N1).Valore = 42;
        cod.Buzzer.Predefinita = true;
        cod.Buzzer.Attiva = 0;
        Testo(P1105, Caratteristica::N1, "17");
        const Spunta s = ApplicoSpunta(P1105, c.spuntato, c.versione);
        EXPECT_EQ(s.esito, c.esito) << c.nome;
        EXPECT_EQ(s.spuntata, c.riga) << c.nome;
        // When the version is too low, the expected state is the one before the click, the same
        // expression as in the preparation above.
        EXPECT_EQ(cod.Abilitato, c.esito == EsitoSpunta::VersioneBassa ? (c.spuntato ? 0 : 1) : c.abilitato) << c.nome;
        EXPECT_EQ(Car(P1105, Caratteristica::N1).Testo, c.predefiniti ? QStringLiteral("      42") : QStringLiteral("17"))
            << c.nome;
        EXPECT_EQ(cod.Buzzer.Attiva, c.predefiniti ? 1 : 0) << c.nome;
    }

    // Checked, edited, unchecked and checked again, a code off in the image takes its
    // defaults again.
    Cod(P1105).AbilitatoLetto = 0;
    // Relies on what the last case left in P1105: modifiable, minimum version 22, default 42.
    // Cases added after it would change this part too.
    ApplicoSpunta(P1105, true, 30);
    Testo(P1105, Caratteristica::N1, "55");
    ApplicoSpunta(P1105, false, 30);
    ApplicoSpunta(P1105, true, 30);
    // The 55 typed in between is lost: each new check loads the defaults again as long as the code
    // is off in the image.
    EXPECT_EQ(Car(P1105, Caratteristica::N1).Testo, QStringLiteral("      42"));

    // The version is written with at least three digits, so 22 becomes 022 and 123 stays. The
    // placeholder is found in capitals or in small letters; the "Xx" after it stays as it is.
    const struct { const char *testo; int versione; const char *atteso; } versioni[] = {
        {"Software XX needed", 22, "Software 022 needed"},
        {"Software xx or Xx", 25, "Software 025 or Xx"},
        {"No placeholder", 25, "No placeholder"},
        {"XX", 123, "123"},
    };
    for (const auto &v : versioni)
        EXPECT_EQ(TestoVersioneMinima(QString::fromLatin1(v.testo), v.versione), QString::fromLatin1(v.atteso)) << v.testo;
}

TEST_F(Tarature, BulkActions_DefaultsSwitchOffTheCodesNotForeseen_NoRestoresOnlyTheListedOnes)
{
    edizione(QStringLiteral("93"));
    // The column decides which default of a parameter is taken: of {1, 2, 3, 4} below, the third.
    ecu::parametri().TipoImpianto.Valore = 4;   // liquid injection: column 2
    for (int k : {P1105, P1115, P1120}) {
        Acceso(k);
        Cod(k).VerSW_Min = 20;
        Cod(k).AbilitatoDefault = true;
        Car(k, Caratteristica::Q2).Valore = 3;
        Cod(k).Spia_Check.Predefinita = true;
    }
    Cod(P1115).VerSW_Min = 31;     // beyond the ECU
    Cod(P1120).AbilitatoDefault = false;
    // A code the installation does not foresee but the image has on. The defaults must switch it
    // off, and restoring what was read must not switch it on again, although its read state is 1.
    Cod(P1204).Abilitato = Cod(P1204).AbilitatoLetto = 1;   // not foreseen, on in the image
    Agg(4).Usato = true;
    Agg(4).Predefinito = {1, 2, 3, 4};
    Agg(5).Predefinito = {1, 2, 3, 4};

    // The argument is the ECU's software version. P1105 needs 20 and is allowed, P1115 needs 31
    // and is not.
    RipristinoPredefiniti(30);
    EXPECT_EQ(Cod(P1105).Abilitato, 1);
    EXPECT_EQ(Cod(P1115).Abilitato, 0) << "below its version";
    EXPECT_EQ(Cod(P1120).Abilitato, 0) << "off by default";
    EXPECT_EQ(Cod(P1204).Abilitato, 0) << "not foreseen";
    // P1120 ends up off, yet it receives its default values and options like P1105: being off by
    // default concerns the enable state alone.
    for (int k : {P1105, P1120}) {
        EXPECT_EQ(Car(k, Caratteristica::Q2).Testo, QStringLiteral("       3"));
        EXPECT_EQ(Cod(k).Spia_Check.Attiva, 1);
    }
    EXPECT_EQ(Car(P1115, Caratteristica::Q2).Testo, TestoMostrato(10)) << "below its version: values stay";
    EXPECT_EQ(Agg(4).Valore, 3);
    EXPECT_EQ(Agg(5).Valore, 0) << "not used";

    // No: the listed codes back to what was read; the code not foreseen stays off.
    RipristinoLetti();
    // P1115 and P1120 come back on because Acceso() gave them a read state of 1; the values return
    // to the text read, 10.
    for (int k : {P1105, P1115, P1120}) {
        EXPECT_EQ(Cod(k).Abilitato, 1);
        EXPECT_EQ(Car(k, Caratteristica::Q2).Testo, TestoMostrato(10));
        EXPECT_EQ(Cod(k).Spia_Check.Attiva, 0);
    }
    EXPECT_EQ(Cod(P1204).Abilitato, 0);
    EXPECT_EQ(Agg(4).Valore, 0);

    // All off: every code, values kept.
    Cod(P1204).Abilitato = 1;
    DisabilitoTutti();
    for (const CodiceDiagnosi &c : stato().TabellaDiagnosi)
        EXPECT_EQ(c.Abilitato, 0);
    EXPECT_EQ(Car(P1105, Caratteristica::Q2).Testo, TestoMostrato(10));
}

TEST_F(Tarature, Save_EnableWordsFoldedToSigned16_OptionWordsKeepTheirSign_Parameters31And32)
{
    // The word 065534 has all its bits set except bit 0, so switching on the code of that bit
    // completes it. The record with -00002 is the same pattern written with a sign.
    Immagine({{484, "065534"}, {491, "-00002"}, {481, "065534"}, {928, "000010"}, {927, "000020"}});
    // The image is loaded before the edits: the loading fills the table, so it would overwrite
    // edits made earlier.
    PrendoDatiFile(immagine);
    const QByteArray prima = File();
    for (int k : {P1204, P1278, P1191})
        Cod(k).Abilitato = 1;
    Cod(P1105).Abilitato = 1;                          // bit 0 of 481: the word 065535 folds to -1
    Cod(P1105).Switch_Gasoline.Attiva = 1;             // bit 0 of 484: 065535 stays
    Cod(16 + 0).Spia_Check.Attiva = 1;                 // bit 0 of 491: -2 | 1 = -1 stays negative
    for (int n : {31, 32}) {
        Agg(n).Usato = true;
        // The record of each parameter comes from RecordAggiuntivo. As the expected list shows, 31
        // goes to record 928 and 32 to 927, so the records run opposite to the numbers.
        Agg(n).NumeroParametro = std::int16_t(RecordAggiuntivo(n));
    }
    Agg(31).Valore = 3;
    Agg(32).Valore = 7;
    shell::stato().DiagnosiModificata = false;
    ASSERT_TRUE(SalvoTarature(immagine).salvato());
    EXPECT_TRUE(shell::stato().DiagnosiModificata);
    // The list is complete: a record changed beyond these fails the test as well. In the empty
    // words 482 and 483 the highest bit, 32768, is set and folds to -32768; 481 becomes 65535 and
    // folds to -1. The option word 484 reaches the same 65535 and is written without folding.
    const std::map<int, QByteArray> attesi = {
        {481, "-00001"}, {482, "-32768"}, {483, "-32768"}, {484, "065535"}, {491, "-00001"},
        {928, ecu::FormaStandard(std::round(AggiuntivoInEcu(31, 3)))},
        {927, ecu::FormaStandard(std::round(AggiuntivoInEcu(32, 7)))}};
    EXPECT_EQ(Cambiati(prima, File()), attesi);
    EXPECT_EQ(File().size(), prima.size());
}

TEST_F(Tarature, Save_ValuesNobodyEditedKeepTheirRecords_AnEditedOneIsWritten_P1608AsItsPoints)
{
    // Lossy factory values: MinConvmV 1 point shows 1 mV (saved back as 2), P1120's MinFis
    // 701 shows 0 % (saved back as 700).
    const int minConv = RecordCaratteristica(Caratteristica::MinConvmV, P1105);
    const int minFis = RecordCaratteristica(Caratteristica::MinFis, P1120);
    const int p1608 = RecordCaratteristica(Caratteristica::MinFis, P1608);
    // The threshold of P1608 and its other one lie 48 records apart, as the check of 1229 after
    // the loading confirms. Record 2000 holds letters on purpose: a save that read and rewrote the
    // whole image as numbers would spoil it.
    Immagine({{minConv, "000001"}, {minFis, "000701"}, {125, "000100"}, {126, "000002"}, {127, "000004"},
              {p1608, "000500"}, {p1608 + 48, "001229"}, {487, "065535"}, {2000, "ABCDEF"}});
    PrendoDatiFile(immagine);
    // These three make sure the loss really occurs: if the texts showed the exact points, the
    // comparison after the save would prove nothing.
    ASSERT_EQ(Car(P1608, Caratteristica::MaxFis).Testo.trimmed(), QStringLiteral("1229"));
    ASSERT_EQ(Car(P1105, Caratteristica::MinConvmV).Testo.trimmed(), QStringLiteral("1"));
    ASSERT_EQ(Car(P1120, Caratteristica::MinFis).Testo.trimmed(), QStringLiteral("0"));
    const QByteArray prima = File();
    ASSERT_TRUE(SalvoTarature(immagine).salvato());
    EXPECT_EQ(File(), prima) << "nothing edited: byte for byte";

    // Edited: the value is written; P1608's threshold as the points typed, whatever the
    // conditioning records hold, and its other threshold, untouched, as it stood.
    Testo(P1105, Caratteristica::MinConvmV, "       2");
    // The number typed must reach the record unchanged, 819 as 000819, with no conversion.
    Car(P1608, Caratteristica::MinFis).Testo = TestoMostrato(819);
    // Writes the image again with other conditioning values and does not load it, so the table
    // still holds the earlier reading. A threshold converted with either set would not come out as
    // the points typed.
    Immagine({{minConv, "000001"}, {minFis, "000701"}, {125, "000050"}, {126, "000003"}, {127, "000008"},
              {p1608, "000500"}, {p1608 + 48, "001229"}, {487, "065535"}, {2000, "ABCDEF"}});
    const QByteArray dopoCondizionamento = File();
    ASSERT_TRUE(SalvoTarature(immagine).salvato());
    // The 2 mV typed become 3 points. The lossy MinFis of P1120 is not in the list: editing one
    // value does not cause the others to be rewritten.
    const std::map<int, QByteArray> attesi = {{minConv, "000003"}, {p1608, "000819"}};
    EXPECT_EQ(Cambiati(dopoCondizionamento, File()), attesi);
}

TEST_F(Tarature, Save_Refused_LeavesTheFileByteIdentical)
{
    TestiMotivo();
    Immagine({{513, "000005"}});
    PrendoDatiFile(immagine);
    // Record 513 holds this value, read as 5. The edit stays pending through all the refusals and
    // is written by the save at the end.
    Testo(P1105, Caratteristica::N1, "6");
    const QByteArray prima = File();
    shell::stato().DiagnosiModificata = false;
    using Tipo = EsitoSalvataggio::Tipo;

    // The copy cannot be made (a folder in its place).
    ASSERT_TRUE(QDir().mkpath(immagine + QStringLiteral(".SAV")));
    const EsitoSalvataggio rifiutato = SalvoTarature(immagine);
    EXPECT_EQ(rifiutato.tipo, Tipo::ErroreFile);
    // The reason names the image.
    EXPECT_TRUE(rifiutato.dettaglio.contains(testsupport::PercorsoMostrato(immagine))) << rifiutato.dettaglio.toStdString();
    EXPECT_EQ(File(), prima);
    // Removed at once, so that the next refusals have their own cause and not the blocked copy.
    ASSERT_TRUE(QDir(immagine + QStringLiteral(".SAV")).removeRecursively());

    // A value beyond its ECU word.
    Testo(P1105, Caratteristica::N2, "70000");
    // 70000 does not fit in 16 bits, whose largest value is 65535. The detail is the bare code,
    // without the brackets that ControlloDati puts around it.
    const EsitoSalvataggio fuori = SalvoTarature(immagine);
    EXPECT_EQ(fuori.tipo, Tipo::FuoriParola);
    EXPECT_EQ(fuori.dettaglio, QStringLiteral("P1105"));
    EXPECT_EQ(File(), prima);
    Testo(P1105, Caratteristica::N2, "0");

    // No image, or one without the diagnosis area.
    QFile::remove(immagine);
    const EsitoSalvataggio mancante = SalvoTarature(immagine);
    EXPECT_EQ(mancante.tipo, Tipo::ErroreFile);
    EXPECT_TRUE(mancante.dettaglio.contains(testsupport::PercorsoMostrato(immagine))) << mancante.dettaglio.toStdString();
    // One record short of the area, whose last record is 930. The file exists and can be read, so
    // the outcome differs from that of a missing image.
    Immagine({}, 929);
    const QByteArray corta = File();
    EXPECT_EQ(SalvoTarature(immagine).tipo, Tipo::SenzaDiagnosi);
    EXPECT_EQ(File(), corta);
    // Checked after the last refusal: none of them may have raised the flag.
    EXPECT_FALSE(shell::stato().DiagnosiModificata);

    Immagine({{513, "000005"}});
    // The same table that was refused is now saved: a refusal loses neither the edit nor the
    // ability to save later.
    ASSERT_TRUE(SalvoTarature(immagine).salvato());
    EXPECT_EQ(Record(File(), 513), "000006");
}

TEST_F(Tarature, AreaPutBack_TheVeryWordsRead_OnlyTheDiagnosisArea_AFailureLeavesTheFile)
{
    TestiMotivo();
    // Record 481 negative, 513 with its last two characters of its own, 931 outside the area.
    Immagine({{481, "-00123"}, {513, "000005"}, {931, "000007"}});
    const std::optional<AreaDiagnosi> letta = LeggoAreaDiagnosi(immagine);
    ASSERT_TRUE(letta);
    ASSERT_EQ(letta->record.size(), std::size_t(UltimoRecordDiagnosi - PrimoRecordDiagnosi + 1));
    // The area starts at record 481, and the words are kept as text: the sign and the zeros come
    // back exactly as they were.
    EXPECT_EQ(letta->record.front(), "-00123");
    const QByteArray prima = File();

    // Saved over, and a record outside the area changed meanwhile: the area alone goes back.
    Immagine({{481, "000001"}, {513, "000009"}, {930, "000004"}, {931, "000008"}});
    QByteArray dopo = File();
    // Byte 8 * 512 + 6 is the seventh of record 513, so the two characters replaced are those
    // after its six digits.
    dopo.replace(8 * 512 + 6, 2, "XY");
    programma.write(QStringLiteral("ORBMAPPA.TMP"), dopo);
    shell::stato().DiagnosiModificata = true;
    ASSERT_TRUE(RimettoAreaDiagnosi(*letta, immagine).salvato());
    const QByteArray rimessa = File();
    // Of the four records changed, 481, 513 and 930 return to the words read. Only 931, just past
    // the area, keeps its new value.
    EXPECT_EQ((Cambiati(prima, rimessa)), (std::map<int, QByteArray>{{931, "000008"}}));
    EXPECT_EQ(rimessa.mid(8 * 512 + 6, 2), "XY") << "a record keeps its last two characters";
    EXPECT_TRUE(shell::stato().DiagnosiModificata) << "the flag is the caller's";
    // Nothing differs: the file is not written.
    ASSERT_TRUE(RimettoAreaDiagnosi(*letta, immagine).salvato());
    EXPECT_EQ(File(), rimessa);

    // The copy cannot be made: the file as it was.
    Immagine({{481, "000001"}});
    const QByteArray salvata = File();
    // A folder with the name of the copy blocks it, as in the test above. Record 481 differs from
    // the area, so there is something to write and the copy is needed.
    ASSERT_TRUE(QDir().mkpath(immagine + QStringLiteral(".SAV")));
    const EsitoSalvataggio rifiutato = RimettoAreaDiagnosi(*letta, immagine);
    EXPECT_EQ(rifiutato.tipo, EsitoSalvataggio::Tipo::ErroreFile);
    EXPECT_TRUE(rifiutato.dettaglio.contains(testsupport::PercorsoMostrato(immagine))) << rifiutato.dettaglio.toStdString();
    EXPECT_EQ(File(), salvata);
    ASSERT_TRUE(QDir(immagine + QStringLiteral(".SAV")).removeRecursively());

    // No image, or one without the diagnosis area: nothing read, nothing put back.
    Immagine({}, 929);
    EXPECT_FALSE(LeggoAreaDiagnosi(immagine));
    // The area read earlier is still complete; it is the image that has no room for it. With the
    // file gone, below, the same call reports a file error instead.
    EXPECT_EQ(RimettoAreaDiagnosi(*letta, immagine).tipo, EsitoSalvataggio::Tipo::SenzaDiagnosi);
    QFile::remove(immagine);
    EXPECT_FALSE(LeggoAreaDiagnosi(immagine));
    EXPECT_EQ(RimettoAreaDiagnosi(*letta, immagine).tipo, EsitoSalvataggio::Tipo::ErroreFile);
}

}  // namespace taraturetest
