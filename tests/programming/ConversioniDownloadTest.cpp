// The line conversions of the download files, the unscrambling of the level-12 loader lines
// with its scheme from the settings, what a line must be to be sent, and the check of whole
// download files before a run: a parameter image's records one after another up to the end
// record, a software filling its area, a level-12 loader within its area, a map file's records
// and checksum, and the refusal's text naming the file and the reason.
#include "Supporto.h"

#include "ecu/images/ControlloDownload.h"
#include "ecu/images/ConversioniDownload.h"
#include "ecu/images/ImmagineS19.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/images/RecordS19.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QDir>
#include <QFile>
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace programming;
using supporto::S2;

namespace {

// Pins how lines of a download file turn into the bytes sent to the ECU, and when a line or a
// whole file is refused. The first tests take the steps singly: line to bytes, scrambled loader
// line to S-record, settings text to scheme, then one prepared line. The ControlloFile tests write
// a file into a temporary folder, run a whole-file check on it and compare the reason and the line
// it reports, or the bytes and progress counts it hands over. The application folder and the
// language are process-wide state that the checks and texts read, so a test sets them before the
// call and they are cleared afterwards.
struct Conversione
{
    const char *nome;
    // The converters under test share this signature, so one test body runs them through the
    // pointer and the table alone says which one a row exercises.
    QByteArray (*funzione)(QStringView);
    const char *riga;
    // Rows whose bytes contain 0x00 need the constructor with an explicit length; built from the
    // literal alone, the array would stop at the first zero and the row would compare too little.
    QByteArray attesi;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Conversione. Without it a failing parameter is printed as the raw bytes of the struct.
void PrintTo(const Conversione &c, std::ostream *os)
{
    *os << c.nome << " \"" << c.riga << '"';
}

// Holds no state of its own: a conversion depends only on the line it is given, so nothing has to
// be set up or cleared between rows.
class Conversioni : public testing::TestWithParam<Conversione>
{
};

TEST_P(Conversioni, GiveTheBytesOfTheLine)
{
    const Conversione &c = GetParam();
    // Both sides are compared as spaced hexadecimal text, so a failure shows readable byte pairs
    // instead of control characters.
    EXPECT_EQ(c.funzione(QString::fromLatin1(c.riga)).toHex(' '), c.attesi.toHex(' '));
}

// An S-record keeps its first two characters as ASCII and turns the rest into bytes pair by pair:
// "S214" gives 53 32 14. A single digit left at the end is a byte of its own, so "S21" ends in 01.
// A pair is read up to its first non-hexadecimal character: in "S2G11GZZ", "G1" gives 00, "1G"
// gives 01 and "ZZ" gives 00. The converters therefore report no error; refusing such lines is
// left to PreparoRigaDownload. Cases are named by index because the descriptive names repeat and
// hold spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Righe, Conversioni,
    testing::Values(Conversione{"S-record", ecu::images::ConvertoRigaS19InByte, "S214", QByteArray("\x53\x32\x14", 3)},
                    Conversione{"S-record", ecu::images::ConvertoRigaS19InByte, "S2140E0000FF", QByteArray::fromHex("5332140E0000FF")},
                    Conversione{"S-record trailing digit", ecu::images::ConvertoRigaS19InByte, "S21", QByteArray("\x53\x32\x01", 3)},
                    Conversione{"S-record type alone", ecu::images::ConvertoRigaS19InByte, "S2", QByteArray("S2")},
                    Conversione{"S-record too short", ecu::images::ConvertoRigaS19InByte, "S", QByteArray()},
                    Conversione{"S-record bare non-hex pair", ecu::images::ConvertoRigaS19InByte, "S2G11GZZ", QByteArray("S2\x00\x01\x00", 5)},
                    Conversione{"unscrambled loader line", ecu::images::ConvertoRigaSoftwareInByte, "S214", QByteArray("\x53\x32\x14", 3)},
                    Conversione{"hexadecimal", ecu::images::ConvertoEsadecimaleInByte, "0A1B", QByteArray("\x0A\x1B", 2)},
                    Conversione{"hexadecimal lower case", ecu::images::ConvertoEsadecimaleInByte, "ff0a", QByteArray("\xFF\x0A", 2)},
                    Conversione{"hexadecimal trailing digit", ecu::images::ConvertoEsadecimaleInByte, "0A1", QByteArray("\x0A\x01", 2)},
                    Conversione{"hexadecimal empty", ecu::images::ConvertoEsadecimaleInByte, "", QByteArray()},
                    Conversione{"hexadecimal bare non-hex pair", ecu::images::ConvertoEsadecimaleInByte, "G13GZ", QByteArray("\x00\x03\x00", 3)}),
    [](const testing::TestParamInfo<Conversione> &info) { return "case" + std::to_string(info.index); });

TEST(Decodifica, TheTestScramblersLinesUnscrambleIntoTheirRecordsAndTheLineIsTrimmed)
{
    // The scheme is passed explicitly here, so the result does not depend on any settings file.
    const ecu::images::SchemaCaricatore schema = supporto::SchemaDiProva();
    // 2, 40 and 120 data bytes: up to 65 groups, so the steps wrap round their sixteen entries.
    for (int n : {2, 40, 118}) {
        // The counts are even on purpose. An S2 record of n data bytes is 12 + 2n characters and
        // scrambling works on groups of four, so only an even n leaves no remainder: 118 bytes
        // make 248 characters, or 62 groups.
        const QString record = S2(0xE4000 + std::uint32_t(n), supporto::Sequenza(n, std::uint8_t(n)));
        // The surrounding spaces are there to be removed. The decoder takes the line by reference
        // and trims it in place, so the variable must be a modifiable QString and holds the
        // trimmed text after the call.
        QString riga = QStringLiteral("  ") + supporto::Cifro(record, schema) + QStringLiteral(" ");
        EXPECT_EQ(ecu::images::DecodificoRigaSoftware(riga, schema), record) << n << " data bytes";
        EXPECT_EQ(riga, supporto::Cifro(record, schema)) << "the caller's line is trimmed";
    }
}

// Covers what happens at the edges of the four-character grouping: a remainder too short for a
// group, a group that cannot be read, and a line without one whole group.
TEST(Decodifica, LeftoverCharactersAreIgnoredAndANonHexGroupGivesNothing)
{
    const ecu::images::SchemaCaricatore schema = supporto::SchemaDiProva();
    const QString record = S2(0xE4000, supporto::Sequenza(4));
    const QString cifrata = supporto::Cifro(record, schema);
    // One, two and three extra characters are the remainders that four-character groups can leave;
    // each is dropped and the record still comes out whole.
    for (const char *coda : {"A", "AB", "ABC"}) {
        QString riga = cifrata + QString::fromLatin1(coda);
        EXPECT_EQ(ecu::images::DecodificoRigaSoftware(riga, schema), record) << coda;
    }
    // Index 5 lies in the second group, characters 4 to 7. The groups around it are still good,
    // yet the result is empty: one unreadable group discards the line rather than giving a partly
    // decoded record.
    QString guasta = cifrata;
    guasta[5] = u'G';
    EXPECT_EQ(ecu::images::DecodificoRigaSoftware(guasta, schema), QString());
    // Two characters are less than one group, so nothing is decoded, but the result is "S" and not
    // empty: the leading S comes from the decoder, not from the groups. Only an empty result means
    // that decoding failed; "S" alone has to be caught by the record check that follows.
    QString corta = QStringLiteral("AB");
    EXPECT_EQ(ecu::images::DecodificoRigaSoftware(corta, schema), QStringLiteral("S"));
}

// Runs the decoder without a scheme argument, which makes it look the scheme up in the settings
// file of the application folder. The same line is tried before and after that file exists, so a
// lookup that remembered its first failure would break the second half.
TEST(Decodifica, TheSchemeComesFromTheSettingsFileAndWithoutItNothingUnscrambles)
{
    testsupport::TempFolder cartella;
    shell::stato().PercorsoApp = cartella.path();
    const QString record = S2(0xE4000, supporto::Sequenza(6));
    QString riga = QStringLiteral(" ") + supporto::Cifro(record, supporto::SchemaDiProva());

    // Decoded through a copy because the call trims its argument even when it has no scheme to
    // work with; the untrimmed original is needed again below.
    QString senza = riga;
    EXPECT_FALSE(ecu::images::LeggoSchemaCaricatore());
    EXPECT_EQ(ecu::images::DecodificoRigaSoftware(senza), QString());
    EXPECT_EQ(senza, riga.trimmed());

    // The scheme's section comes after an unrelated one, so it must be found by its name and not
    // by its place in the file.
    cartella.write(QStringLiteral("VARODEX93.INI"), "[IMPOSTAZIONI]\r\nLINGUA=INGLESE\r\n" + supporto::SezioneSchemaDiProva());
    ASSERT_TRUE(ecu::images::LeggoSchemaCaricatore());
    EXPECT_EQ(ecu::images::LeggoSchemaCaricatore()->Tabella, supporto::SchemaDiProva().Tabella);
    EXPECT_EQ(ecu::images::DecodificoRigaSoftware(riga), record);
    // The path is shared by the whole process. Left set, it would make a later test look for its
    // settings in this test's folder.
    shell::stato().PercorsoApp.clear();
}

// Shows the limits a scheme must keep: a permutation using each of the digits 0 to 3 once, sixteen
// table words of four hexadecimal digits, and a first entry and sixteen steps that are each an
// index from 0 to 15 into that table.
TEST(Decodifica, AnIncompleteOrOutOfRangeSchemeIsRefused)
{
    const QString tabella = QStringLiteral("1A2B,3C4D,5E6F,7081,92A3,B4C5,D6E7,F809,0F1E,2D3C,4B5A,6978,8796,A5B4,C3D2,E1F0");
    const QString passi = QStringLiteral("1 3 0 7 15 2 9 4 11 6 13 8 5 10 14 12");
    // The unaltered texts must be accepted first. Each case below damages just one of the four, so
    // its refusal can be put down to that field.
    ASSERT_TRUE(ecu::images::SchemaCaricatoreDa(QStringLiteral("2031"), tabella, QStringLiteral("5"), passi));
    EXPECT_EQ(ecu::images::SchemaCaricatoreDa(QStringLiteral("2031"), tabella, QStringLiteral("5"), passi)->Passi,
              supporto::SchemaDiProva().Passi);
    struct Caso { const char *nome; QString permutazione, tabella, inizio, passi; };
    // The replacements keep the number of entries where the value is what is tested: turning the
    // step 15 into 16, or 13 into -1, still leaves sixteen steps, so only the range rule can
    // refuse them. The cases of 15 words and 15 steps do the opposite, dropping the last entry and
    // leaving the others valid.
    const Caso casi[] = {
        {"permutation with a repeat", "2011", tabella, "5", passi},
        {"permutation digit 4", "2041", tabella, "5", passi},
        {"permutation of 3", "201", tabella, "5", passi},
        {"15 words", "2031", tabella.section(u',', 0, 14), "5", passi},
        {"a word not hexadecimal", "2031", QString(tabella).replace(u'A', u'G'), "5", passi},
        {"a word of 3 digits", "2031", QString(tabella).replace(QStringLiteral("1A2B"), QStringLiteral("A2B")), "5", passi},
        {"first entry 16", "2031", tabella, "16", passi},
        {"first entry missing", "2031", tabella, "", passi},
        {"15 steps", "2031", tabella, "5", passi.section(u' ', 0, 14)},
        {"a step of 16", "2031", tabella, "5", QString(passi).replace(QStringLiteral("15"), QStringLiteral("16"))},
        {"a negative step", "2031", tabella, "5", QString(passi).replace(QStringLiteral("13"), QStringLiteral("-1"))},
    };
    for (const Caso &c : casi)
        EXPECT_FALSE(ecu::images::SchemaCaricatoreDa(c.permutazione, c.tabella, c.inizio, c.passi)) << c.nome;
}

// n data bytes in an S2 record: n + 7 bytes once converted.
QString RecordDi(int byteConvertiti)
{
    // The seven bytes besides the data are the two characters S and 2, the length, three address
    // bytes and the checksum. RecordDi(126) therefore carries 119 data bytes and RecordDi(127)
    // carries 120. The argument must not be below 7, or the data count goes negative.
    return S2(0xE0000, supporto::Sequenza(byteConvertiti - 7));
}

// A line is taken or refused as a whole: a refused one comes back with its reason and no bytes,
// which is why the rows with a reason expect a size of 0.
TEST(PreparoRiga, WhatALineMustBeToBeSent)
{
    const ecu::images::SchemaCaricatore schema = supporto::SchemaDiProva();
    const QString buono = S2(0xE4000, supporto::Sequenza(8));
    struct Caso { const char *nome; QString riga; ecu::images::FormaRiga forma; const ecu::images::SchemaCaricatore *schema; ecu::images::MotivoScarto motivo; int byte; };
    // The limit is 126 converted bytes in both the S-record and the hexadecimal form, the last
    // accepted and 127 refused. An empty line is the place where the forms differ: it is no
    // S-record, but as hexadecimal it is a valid line of 0 bytes. A loader line can fail at two
    // stages: NonDecodificabile when there is no scheme or a group is unreadable, RecordErrato
    // when it unscrambles but the record inside has a wrong checksum.
    const Caso casi[] = {
        {"S-record", buono, ecu::images::FormaRiga::S19, nullptr, ecu::images::MotivoScarto::Nessuno, 15},
        {"S-record of 126 bytes", RecordDi(126), ecu::images::FormaRiga::S19, nullptr, ecu::images::MotivoScarto::Nessuno, 126},
        {"S-record of 127 bytes", RecordDi(127), ecu::images::FormaRiga::S19, nullptr, ecu::images::MotivoScarto::TroppoLunga, 0},
        {"S-record bad checksum", supporto::ChecksumErrato(buono), ecu::images::FormaRiga::S19, nullptr, ecu::images::MotivoScarto::RecordErrato, 0},
        {"S-record non-hex", QString(buono).replace(12, 1, u'X'), ecu::images::FormaRiga::S19, nullptr, ecu::images::MotivoScarto::RecordErrato, 0},
        {"S-record empty", QString(), ecu::images::FormaRiga::S19, nullptr, ecu::images::MotivoScarto::RecordErrato, 0},
        {"hexadecimal", QStringLiteral("0A1B"), ecu::images::FormaRiga::Esadecimale, nullptr, ecu::images::MotivoScarto::Nessuno, 2},
        {"hexadecimal trailing digit", QStringLiteral("0A1"), ecu::images::FormaRiga::Esadecimale, nullptr, ecu::images::MotivoScarto::Nessuno, 2},
        {"hexadecimal empty", QString(), ecu::images::FormaRiga::Esadecimale, nullptr, ecu::images::MotivoScarto::Nessuno, 0},
        {"hexadecimal 126 bytes", QString(252, u'F'), ecu::images::FormaRiga::Esadecimale, nullptr, ecu::images::MotivoScarto::Nessuno, 126},
        {"hexadecimal 127 bytes", QString(254, u'F'), ecu::images::FormaRiga::Esadecimale, nullptr, ecu::images::MotivoScarto::TroppoLunga, 0},
        {"hexadecimal non-hex pair", QStringLiteral("0A1G"), ecu::images::FormaRiga::Esadecimale, nullptr, ecu::images::MotivoScarto::NonEsadecimale, 0},
        {"hexadecimal space", QStringLiteral("0A 1B"), ecu::images::FormaRiga::Esadecimale, nullptr, ecu::images::MotivoScarto::NonEsadecimale, 0},
        {"loader", supporto::Cifro(buono, schema), ecu::images::FormaRiga::Caricatore12, &schema, ecu::images::MotivoScarto::Nessuno, 15},
        {"loader without scheme", supporto::Cifro(buono, schema), ecu::images::FormaRiga::Caricatore12, nullptr, ecu::images::MotivoScarto::NonDecodificabile, 0},
        {"loader non-hex group", QStringLiteral("GGGG") + supporto::Cifro(buono, schema), ecu::images::FormaRiga::Caricatore12, &schema,
         ecu::images::MotivoScarto::NonDecodificabile, 0},
        {"loader of a bad record", supporto::Cifro(supporto::ChecksumErrato(buono), schema), ecu::images::FormaRiga::Caricatore12, &schema,
         ecu::images::MotivoScarto::RecordErrato, 0},
    };
    for (const Caso &c : casi) {
        // Called without its namespace: argument-dependent lookup finds it through the FormaRiga
        // argument. A null scheme is handed on as it is, and the row "loader without scheme"
        // relies on its not being replaced by one from elsewhere.
        const ecu::images::RigaPreparata r = PreparoRigaDownload(c.riga, c.forma, c.schema);
        EXPECT_EQ(r.motivo, c.motivo) << c.nome << ": " << ecu::images::DescrivoMotivo(r.motivo);
        EXPECT_EQ(r.byte.size(), c.byte) << c.nome;
    }
    // Preparing adds checks but must not alter the bytes: an accepted S-record equals its plain
    // conversion, and a scrambled line gives the same bytes as the record it was made from.
    EXPECT_EQ(ecu::images::PreparoRigaDownload(buono, ecu::images::FormaRiga::S19).byte, ecu::images::ConvertoRigaS19InByte(buono));
    EXPECT_EQ(ecu::images::PreparoRigaDownload(supporto::Cifro(buono, schema), ecu::images::FormaRiga::Caricatore12, &schema).byte,
              ecu::images::ConvertoRigaS19InByte(buono));
}

// Gives each test its own folder as the application folder, so a settings or language file exists
// only when the test writes it. Tests that need the loader scheme write VARODEX93.INI before their
// first check; the one about a missing scheme relies on its absence.
class ControlloFile : public testing::Test
{
protected:
    void SetUp() override { shell::stato().PercorsoApp = cartella.path(); }
    // Done here and not at the end of the tests because TearDown also runs after a failed ASSERT,
    // which leaves the test body early.
    void TearDown() override
    {
        shell::stato().PercorsoApp.clear();
        shell::stato().Lingua.clear();
    }
    // Uses one fixed name, so each call replaces the file of the call before and two returned
    // paths are equal. Run the check on a path before calling this again.
    QString File(const QStringList &righe)
    {
        cartella.write(QStringLiteral("F.S19"), supporto::Testo(righe));
        return cartella.file(QStringLiteral("F.S19"));
    }
    testsupport::TempFolder cartella;
};

TEST_F(ControlloFile, NamesTheFirstLineThatWouldNotGoOutWholeAndSound)
{
    // The Caricatore12 cases fetch their scheme from this file; without it they would stop at
    // NonDecodificabile instead of reaching the record check.
    cartella.write(QStringLiteral("VARODEX93.INI"), supporto::SezioneSchemaDiProva());
    const ecu::images::SchemaCaricatore schema = supporto::SchemaDiProva();
    const QString testa = supporto::Intestazione(QStringLiteral("V93AA012002"));
    const QString s0 = supporto::Record('0', 0, QByteArray("HDR"));
    const QString r1 = S2(0xE0000, supporto::Sequenza(84)), r2 = S2(0xE0054, supporto::Sequenza(84, 9));
    const QString fine = QStringLiteral("S804000000FB");
    const QString esa = QString(252, u'A');
    struct Caso { const char *nome; QStringList righe; ecu::images::TipoFileDownload tipo; int riga; ecu::images::MotivoScarto motivo; };
    // In the last case the plain line is 252 letters A, which are valid hexadecimal groups. It
    // therefore unscrambles into something, and it is the record check that turns it down, with
    // RecordErrato and not NonDecodificabile.
    const Caso casi[] = {
        {"parameter image", {s0, r1, r2, fine}, ecu::images::TipoFileDownload::Parametri, 0, ecu::images::MotivoScarto::Nessuno},
        {"empty parameter file", {}, ecu::images::TipoFileDownload::Parametri, 0, ecu::images::MotivoScarto::SenzaDati},
        {"corrupted record", {s0, r1, supporto::ChecksumErrato(r2), fine}, ecu::images::TipoFileDownload::Parametri, 3, ecu::images::MotivoScarto::RecordErrato},
        {"blank lines, skipped as the download skips them", {s0, r1, QString(), r2, fine, QStringLiteral("  ")},
         ecu::images::TipoFileDownload::Parametri, 0, ecu::images::MotivoScarto::Nessuno},
        {"blank lines alone", {QString(), QString()}, ecu::images::TipoFileDownload::Parametri, 0, ecu::images::MotivoScarto::SenzaDati},
        {"record of 127 bytes", {s0, RecordDi(127)}, ecu::images::TipoFileDownload::Parametri, 2, ecu::images::MotivoScarto::TroppoLunga},
        {"software", {testa, esa, esa.left(10), QString()}, ecu::images::TipoFileDownload::Software, 0, ecu::images::MotivoScarto::Nessuno},
        {"software name line only", {testa}, ecu::images::TipoFileDownload::Software, 0, ecu::images::MotivoScarto::SenzaDati},
        {"software without name line", {r1, esa}, ecu::images::TipoFileDownload::Software, 1, ecu::images::MotivoScarto::SenzaIntestazione},
        {"software blank name line", {QString(), esa}, ecu::images::TipoFileDownload::Software, 1, ecu::images::MotivoScarto::SenzaIntestazione},
        {"software non-hex pair", {testa, esa, esa, QString(esa).replace(40, 1, u'Q')}, ecu::images::TipoFileDownload::Software, 4,
         ecu::images::MotivoScarto::NonEsadecimale},
        {"software line of 127 bytes", {testa, esa + QStringLiteral("00")}, ecu::images::TipoFileDownload::Software, 2, ecu::images::MotivoScarto::TroppoLunga},
        {"level-12 loader", {testa, supporto::Cifro(r1, schema), supporto::Cifro(supporto::ChecksumErrato(r2), schema)},
         ecu::images::TipoFileDownload::Caricatore12, 3, ecu::images::MotivoScarto::RecordErrato},
        {"level-12 loader sound", {testa, supporto::Cifro(r1, schema), supporto::Cifro(r2, schema)}, ecu::images::TipoFileDownload::Caricatore12,
         0, ecu::images::MotivoScarto::Nessuno},
        {"level-12 loader with a plain line", {testa, supporto::Cifro(r1, schema), esa}, ecu::images::TipoFileDownload::Caricatore12, 3,
         ecu::images::MotivoScarto::RecordErrato},
    };
    for (const Caso &c : casi) {
        // No area is given, so only the lines are judged. That is why a parameter file of just two
        // records passes here, and why a loader record at 0xE0000 does too; coverage and limits
        // are tested further down with explicit addresses.
        const ecu::images::EsitoControllo esito = ControlloFileDownload(File(c.righe), c.tipo);
        EXPECT_EQ(esito.motivo, c.motivo) << c.nome << ": " << ecu::images::DescrivoEsito(esito).toStdString();
        EXPECT_EQ(esito.riga, c.riga) << c.nome;
    }
    // DescrivoEsito gives this wording with no language file present and no language set, unlike
    // TestoScarto, which is tested with a language file.
    EXPECT_EQ(ecu::images::DescrivoEsito(ecu::images::ControlloFileDownload(File({s0, r1, supporto::ChecksumErrato(r2)}), ecu::images::TipoFileDownload::Parametri)),
              QStringLiteral("line 3: not a sound S-record"));
}

TEST_F(ControlloFile, AMissingFileAndALoaderWithoutSchemeAreRefused)
{
    // An absent file has a reason of its own, distinct from SenzaDati for a file that exists but
    // holds nothing to send.
    EXPECT_EQ(ecu::images::ControlloFileDownload(cartella.file(QStringLiteral("NONE.S19")), ecu::images::TipoFileDownload::Software).motivo,
              ecu::images::MotivoScarto::FileIllegibile);
    const QString testa = supporto::Intestazione(QStringLiteral("JRM93001012"));
    const QString riga = supporto::Cifro(S2(0xE4000, supporto::Sequenza(8)), supporto::SchemaDiProva());
    // This folder has no settings file, so the loader line cannot be unscrambled. The line
    // reported is 2 because the name line before it is not scrambled and passes.
    const ecu::images::EsitoControllo esito = ecu::images::ControlloFileDownload(File({testa, riga}), ecu::images::TipoFileDownload::Caricatore12);
    EXPECT_EQ(esito.motivo, ecu::images::MotivoScarto::NonDecodificabile);
    EXPECT_EQ(esito.riga, 2);
}

// The image from disk checked whole before a run erases anything: its data, S2 records at
// their addresses and S1 records within the page of the parameter area, cover the parameter
// area without gap or overlap from 0xE0000 to 0xE1865 inside the run's area, and the end record
// closes it; blank lines are skipped. Every form the writers write passes, each damage fails
// where it shows.
namespace {

// The parameter area 0xE0000..0xE1865 in records of 42 words: S2, or S1 with 16-bit addresses
// from 0x0000 (tipo '1').
QStringList RecordArea(char tipo = '2')
{
    QStringList righe;
    // The area is 0x1866 = 6246 bytes: 74 records of 84 bytes and a last one of 30 at 0xE1848. The
    // minimum below cuts that last record so that it ends exactly on 0xE1865.
    for (std::uint32_t a = 0xE0000; a <= 0xE1865; a += 84) {
        // The start value of the data follows the address, so neighbouring records differ. With
        // equal contents, a record read to the wrong place would go unnoticed in the word-for-word
        // comparison.
        const QByteArray dati = supporto::Sequenza(int(std::min<std::uint32_t>(84, 0xE1866 - a)), std::uint8_t(a >> 3));
        // An S1 address has only 16 bits, so 0xE0054 is written as 0x0054; the check has to put
        // the page back from the area it was given.
        righe << supporto::Record(tipo, tipo == '1' ? a & 0xFFFF : a, dati);
    }
    return righe;
}

} // namespace

// Starts from one whole image and damages it in one way per case. The accepted variants are then
// also converted to a parameter file, so the check and the conversion cannot drift apart over what
// an image contains.
TEST_F(ControlloFile, AParameterImageIsTakenOnlyWhole)
{
    const QString s0 = supporto::Record('0', 0, QByteArray("HDR"));
    const QString fine = QStringLiteral("S804000000FB");
    const QStringList area = RecordArea(), areaS1 = RecordArea('1');
    const int n = int(area.size());   // 75 records, the last of 15 words at 0xE1848
    // Both helpers take the list by value and return the changed copy, so the base image stays
    // whole for the next case.
    const auto senza = [](QStringList righe, int i) { righe.removeAt(i); return righe; };
    const auto con = [](QStringList righe, int i, const QString &riga) { righe.insert(i, riga); return righe; };
    const QStringList intera = QStringList{s0} + area + QStringList{fine};
    struct Caso { const char *nome; QStringList righe; int riga; ecu::images::MotivoScarto motivo; std::uint32_t ultimo = 0; };
    const Caso casi[] = {
        {"whole", intera, 0, ecu::images::MotivoScarto::Nessuno},
        {"without a header, an S9 end", area + QStringList{QStringLiteral("S9030000FC")}, 0, ecu::images::MotivoScarto::Nessuno},
        {"a blank line after the end record", intera + QStringList{QString()}, 0, ecu::images::MotivoScarto::Nessuno},
        {"blank lines between the records", con(con(intera, 5, QString()), 40, QStringLiteral(" ")), 0, ecu::images::MotivoScarto::Nessuno},
        {"S1 records, their addresses in the page", QStringList{s0} + areaS1 + QStringList{fine}, 0, ecu::images::MotivoScarto::Nessuno},
        {"S2 then S1 records", QStringList{s0} + area.mid(0, 30) + areaS1.mid(30) + QStringList{fine}, 0, ecu::images::MotivoScarto::Nessuno},
        {"S1 then S2 records", QStringList{s0} + areaS1.mid(0, 30) + area.mid(30) + QStringList{fine}, 0, ecu::images::MotivoScarto::Nessuno},
        {"S2, S1, S2 records", QStringList{s0} + area.mid(0, 10) + areaS1.mid(10, 30) + area.mid(40) + QStringList{fine}, 0,
         ecu::images::MotivoScarto::Nessuno},
        {"past the parameter area, within the run's", con(intera, n + 1, supporto::S2(0xE1866, supporto::Sequenza(4))), 0,
         ecu::images::MotivoScarto::Nessuno},
        {"the last data record lost", senza(intera, n), 0, ecu::images::MotivoScarto::ImmagineCorta, 0xE1847},
        {"the last ten lost", QStringList{s0} + area.mid(0, n - 10) + QStringList{fine}, 0, ecu::images::MotivoScarto::ImmagineCorta,
         0xE0000 + std::uint32_t(n - 10) * 84 - 1},
        {"cut at a line end", QStringList{s0} + area.mid(0, 40), 0, ecu::images::MotivoScarto::SenzaFine},
        {"a line lost", senza(intera, 3), 4, ecu::images::MotivoScarto::Lacuna},
        {"the first data line lost", senza(intera, 1), 2, ecu::images::MotivoScarto::Lacuna},
        {"an S1 line lost", QStringList{s0} + senza(areaS1, 3) + QStringList{fine}, 5, ecu::images::MotivoScarto::Lacuna},
        {"a line twice", con(intera, 3, area[1]), 4, ecu::images::MotivoScarto::Sovrapposizione},
        {"an S1 record repeating an S2 one", con(intera, 3, areaS1[1]), 4, ecu::images::MotivoScarto::Sovrapposizione},
        {"lines swapped", QStringList{s0} + QStringList{area[0], area[2], area[1]} + area.mid(3) + QStringList{fine}, 3,
         ecu::images::MotivoScarto::Lacuna},
        {"half a word", con(senza(intera, 2), 2, supporto::S2(0xE0054, supporto::Sequenza(3))), 3, ecu::images::MotivoScarto::MezzaParola},
        {"below the area", con(intera, 1, supporto::S2(0xDFFFE, supporto::Sequenza(2))), 2, ecu::images::MotivoScarto::FuoriArea},
        {"an S3 record", con(intera, n + 1, supporto::Record('3', 0xE1866, supporto::Sequenza(4))), n + 2, ecu::images::MotivoScarto::RecordS3},
        {"a record after the end", intera + QStringList{area[1]}, n + 3, ecu::images::MotivoScarto::DopoFine},
        {"a damaged record", con(senza(intera, 2), 2, supporto::ChecksumErrato(area[1])), 3, ecu::images::MotivoScarto::RecordErrato},
        {"no data", {s0, fine}, 0, ecu::images::MotivoScarto::SenzaDati},
    };
    // Converts the undamaged image once as the reference. Its 6246 bytes must give 3123 words, one
    // for each parameter record.
    ASSERT_TRUE(ecu::images::ConvertoS19InImmagine(File(intera), cartella.file(QStringLiteral("INTERA.M93"))));
    const std::optional<std::vector<std::uint16_t>> parole = ecu::images::ParoleFileParametri(cartella.file(QStringLiteral("INTERA.M93")));
    ASSERT_TRUE(parole);
    ASSERT_EQ(parole->size(), 3123u);
    for (const Caso &c : casi) {
        const ecu::images::EsitoControllo esito = ecu::images::ControlloImmagine(File(c.righe), 0xE0000, 0xE3FF0);
        EXPECT_EQ(esito.motivo, c.motivo) << c.nome << ": " << ecu::images::DescrivoEsito(esito).toStdString();
        EXPECT_EQ(esito.riga, c.riga) << c.nome;
        // What the check takes, the offline open reads: the same parameters word for word.
        if (esito.valido()) {
            const QString letto = cartella.file(QStringLiteral("LETTO.M93"));
            ASSERT_TRUE(ecu::images::ConvertoS19InImmagine(File(c.righe), letto)) << c.nome;
            const std::optional<std::vector<std::uint16_t>> lette = ecu::images::ParoleFileParametri(letto);
            ASSERT_TRUE(lette) << c.nome;
            // The size may be greater than the reference: the case with four bytes past the
            // parameter area adds two words. Checking it first also keeps the comparison below,
            // which runs over the reference's length, from reading past the end of the shorter
            // list.
            ASSERT_GE(lette->size(), parole->size()) << c.nome;
            EXPECT_TRUE(std::equal(parole->begin(), parole->end(), lette->begin())) << c.nome;
        }
        // Only a short image carries these two addresses: the last byte its data reach and the
        // last byte they had to reach.
        if (c.motivo == ecu::images::MotivoScarto::ImmagineCorta) {
            EXPECT_EQ(esito.ultimoByte, c.ultimo) << c.nome;
            EXPECT_EQ(esito.fineArea, 0xE1865u) << c.nome;
        }
    }
    // Past the run's area: its last byte is 0xE1869 here, a record reaching 0xE186A is outside.
    const QStringList oltre = con(intera, n + 1, supporto::S2(0xE1866, supporto::Sequenza(4)));
    EXPECT_TRUE(ecu::images::ControlloImmagine(File(oltre), 0xE0000, 0xE1869).valido());
    const ecu::images::EsitoControllo fuori = ecu::images::ControlloImmagine(File(oltre), 0xE0000, 0xE1868);
    EXPECT_EQ(fuori.motivo, ecu::images::MotivoScarto::ImmagineLunga);
    EXPECT_EQ(fuori.riga, n + 2);
}

// What every writer of the parameter images writes passes the same check: the archive's and
// the update backup's conversion of a parameter file of 3123 records, negative values and the
// comment-free form alike; LF line ends, which an editor may leave, too.
TEST_F(ControlloFile, EveryFormTheWritersWritePassesTheWholeCheck)
{
    QStringList record;
    // Each value fills six characters, the minus sign being one of them. The others rise to 3121 ×
    // 13 = 40573, above 32767, so words written unsigned beyond the signed range are covered as
    // well as negative ones.
    for (int i = 0; i < 3123; ++i)
        record << (i % 7 == 0 ? QStringLiteral("-") + QString::number(i).rightJustified(5, u'0')
                              : QString::number(i * 13).rightJustified(6, u'0'));
    cartella.write(QStringLiteral("P.TMP"), supporto::Testo(record));
    // The target is given without an extension; the conversion adds the one of the edition, so the
    // file to check is SET.F93.
    ASSERT_EQ(ecu::images::ConvertoImmagineInS19(cartella.file(QStringLiteral("P.TMP")), cartella.file(QStringLiteral("SET"))), 0);
    const QString immagine = cartella.file(QStringLiteral("SET.F93"));
    EXPECT_TRUE(ecu::images::ControlloImmagine(immagine, 0xE0000, 0xE3FF0).valido()) << ecu::images::DescrivoEsito(ecu::images::ControlloImmagine(immagine, 0xE0000, 0xE3FF0)).toStdString();
    // The same image also passes against a much larger run area. The data must cover the parameter
    // area, but they do not have to fill the area of the run.
    EXPECT_TRUE(ecu::images::ControlloImmagine(immagine, 0xE0000, 0xFBFF0).valido());
    QFile f(immagine);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray testo = f.readAll();
    f.close();
    cartella.write(QStringLiteral("LF.F93"), QByteArray(testo).replace("\r\n", "\n"));
    EXPECT_TRUE(ecu::images::ControlloImmagine(cartella.file(QStringLiteral("LF.F93")), 0xE0000, 0xE3FF0).valido());
    // The same image without its last data line: refused, saying where its data end.
    const qsizetype ultima = testo.lastIndexOf("\r\nS2") + 2;
    cartella.write(QStringLiteral("CUT.F93"), testo.left(ultima) + testo.mid(testo.indexOf("\r\n", ultima) + 2));
    const ecu::images::EsitoControllo corta = ecu::images::ControlloImmagine(cartella.file(QStringLiteral("CUT.F93")), 0xE0000, 0xE3FF0);
    EXPECT_EQ(corta.motivo, ecu::images::MotivoScarto::ImmagineCorta);
    EXPECT_EQ(corta.ultimoByte, 0xE1847u);
}

// A software's lines carry no address and no checksum: what its bytes tell for certain is
// that they go past its area, or hold nothing. Ending before its area it is taken, with where
// its bytes end, for the run's question.
TEST_F(ControlloFile, ASoftwareIsRefusedOnlyPastItsAreaAndTakenShortWithWhereItEnds)
{
    const QString testa = supporto::Intestazione(QStringLiteral("V93AA012002"));
    // Builds a software of an exact size: full lines of 126 bytes and a last one with the
    // remainder. 0x4000 bytes, for example, are 130 full lines and one of 4 bytes.
    const auto software = [&](int byte) {
        QStringList righe{testa};
        for (int i = 0; i < byte; i += 126)
            righe << QString(2 * std::min(126, byte - i), u'A');
        return File(righe);
    };
    struct Caso { const char *nome; int byte; ecu::images::MotivoScarto motivo; bool corto; };
    // The area from 0xE4000 to 0xE8000 includes both ends and so holds 0x4001 bytes. Ending one
    // byte earlier, on 0xE7FFF, still counts as complete; 0x3FFF bytes end on 0xE7FFE and are
    // short. 0x4002 bytes would reach 0xE8001 and are refused.
    const Caso casi[] = {
        {"to the byte before the end", 0x4000, ecu::images::MotivoScarto::Nessuno, false},
        {"to the end itself", 0x4001, ecu::images::MotivoScarto::Nessuno, false},
        {"a line short", 0x4000 - 126, ecu::images::MotivoScarto::Nessuno, true},
        {"a byte short", 0x3FFF, ecu::images::MotivoScarto::Nessuno, true},
        {"half", 0x2000, ecu::images::MotivoScarto::Nessuno, true},
        {"past the end", 0x4002, ecu::images::MotivoScarto::SoftwareLungo, false},
    };
    for (const Caso &c : casi) {
        const ecu::images::EsitoControllo e = ecu::images::ControlloFileDownload(software(c.byte), ecu::images::TipoFileDownload::Software, 0xE4000, 0xE8000);
        EXPECT_EQ(e.motivo, c.motivo) << c.nome;
        EXPECT_EQ(e.corto, c.corto) << c.nome;
        // A short software has no refusal reason, so a caller looking at the reason alone would
        // miss it; the corto flag has to be read too. The last byte is the start plus the count
        // minus 1: for 0x2000 bytes, 0xE5FFF.
        if (c.corto) {
            EXPECT_EQ(e.ultimoByte, 0xE4000u + std::uint32_t(c.byte) - 1) << c.nome;
            EXPECT_EQ(e.fineArea, 0xE8000u) << c.nome;
        }
    }
    // A line that would not go out is told before the bytes are counted; empty lines alone
    // hold nothing.
    EXPECT_EQ(ecu::images::ControlloFileDownload(File({testa, QStringLiteral("0G")}), ecu::images::TipoFileDownload::Software, 0xE4000, 0xE8000).motivo,
              ecu::images::MotivoScarto::NonEsadecimale);
    // Each empty line is valid by itself as a line of 0 bytes, so this refusal can only come from
    // the total counted at the end.
    EXPECT_EQ(ecu::images::ControlloFileDownload(File({testa, QString(), QString()}), ecu::images::TipoFileDownload::Software, 0xE4000, 0xE8000).motivo,
              ecu::images::MotivoScarto::SenzaDati);
}

// A level-12 loader's records carry their addresses: checked whole before the run erases the
// loader area, each record's data must lie inside the area and on no byte a record before it
// wrote; gaps, records in any order, S1 (in the page of the area), S2 and S3 records, a header
// record and an end record or none are taken, as the loaders laid for the update are.
TEST_F(ControlloFile, ALevel12LoaderIsTakenOnlyWithinItsArea)
{
    cartella.write(QStringLiteral("VARODEX93.INI"), supporto::SezioneSchemaDiProva());
    const ecu::images::SchemaCaricatore schema = supporto::SchemaDiProva();
    const QString testa = supporto::Intestazione(QStringLiteral("JRM93L00012"));
    // Records scramble whole only at these lengths: S2 of an even count of data bytes, S1 and
    // S3 of an odd count.
    const auto s2 = [&](std::uint32_t a, int n) { return supporto::Cifro(S2(a, supporto::Sequenza(n, std::uint8_t(a))), schema); };
    // The address is passed as its 16-bit form, 0x4000 for 0xE4000; the check takes the page from
    // the area.
    const auto s1 = [&](std::uint32_t a, int n) { return supporto::Cifro(supporto::Record('1', a, supporto::Sequenza(n)), schema); };
    const auto s3 = [&](std::uint32_t a, int n) { return supporto::Cifro(supporto::Record('3', a, supporto::Sequenza(n)), schema); };
    // Both lengths divide into whole groups of four: the header with three data bytes is 16
    // characters, the end record 12. Otherwise their last characters would be lost in scrambling.
    const QString s0 = supporto::Cifro(supporto::Record('0', 0, QByteArray("HDR")), schema);
    const QString fine = supporto::Cifro(QStringLiteral("S804000000FB"), schema);
    struct Caso { const char *nome; QStringList righe; int riga; ecu::images::MotivoScarto motivo; };
    // Limits are judged on the last byte a record writes: 40 bytes at 0xE7FD6, 2 at 0xE7FFE and 1
    // at 0xE8000 fill the area to its end, while 4 bytes at 0xE7FFE reach 0xE8001 and are refused.
    // Overlap is judged against the earlier records and not just by rising address: 42 bytes at
    // 0xE4000 run to 0xE4029 and hit the record already placed at 0xE4028. A doubled line is
    // refused although it would write the same data.
    const Caso casi[] = {
        {"records one after another", {testa, s2(0xE4000, 40), s2(0xE4028, 40), s2(0xE4050, 40)}, 0, ecu::images::MotivoScarto::Nessuno},
        {"a header and an end record", {testa, s0, s2(0xE4000, 40), s2(0xE4028, 40), fine}, 0, ecu::images::MotivoScarto::Nessuno},
        {"a gap between records", {testa, s2(0xE4000, 40), s2(0xE6000, 40)}, 0, ecu::images::MotivoScarto::Nessuno},
        {"records in any order", {testa, s2(0xE4028, 40), s2(0xE4000, 40)}, 0, ecu::images::MotivoScarto::Nessuno},
        {"S1 records in the area's page", {testa, s1(0x4000, 41), s1(0x4029, 41)}, 0, ecu::images::MotivoScarto::Nessuno},
        {"S3 records", {testa, s3(0xE4000, 41)}, 0, ecu::images::MotivoScarto::Nessuno},
        {"to the area's last byte", {testa, s2(0xE7FD6, 40), s2(0xE7FFE, 2), s1(0x8000, 1)}, 0, ecu::images::MotivoScarto::Nessuno},
        {"a record before the area", {testa, s2(0xE4000, 40), s2(0xE3FFE, 2)}, 3, ecu::images::MotivoScarto::FuoriArea},
        {"a record past the area", {testa, s2(0xE4000, 40), s2(0xE7FFE, 4)}, 3, ecu::images::MotivoScarto::FuoriArea},
        {"a record far away", {testa, s2(0xF0000, 40)}, 2, ecu::images::MotivoScarto::FuoriArea},
        {"an S1 record below the area in its page", {testa, s1(0x3FF0, 41)}, 2, ecu::images::MotivoScarto::FuoriArea},
        {"an S3 record on the area's last byte", {testa, s3(0xE8000, 1)}, 0, ecu::images::MotivoScarto::Nessuno},
        {"an S3 record a byte further", {testa, s3(0xE8001, 1)}, 2, ecu::images::MotivoScarto::FuoriArea},
        {"a line doubled", {testa, s2(0xE4000, 40), s2(0xE4028, 40), s2(0xE4028, 40)}, 4, ecu::images::MotivoScarto::Sovrapposizione},
        {"a record over the end of the one before", {testa, s2(0xE4000, 40), s2(0xE4026, 40)}, 3, ecu::images::MotivoScarto::Sovrapposizione},
        {"a record over one further on", {testa, s2(0xE4028, 40), s2(0xE4000, 42)}, 3, ecu::images::MotivoScarto::Sovrapposizione},
        {"no data record", {testa, s0, fine}, 0, ecu::images::MotivoScarto::SenzaDati},
        {"a bad line", {testa, s2(0xE4000, 40), supporto::Cifro(supporto::ChecksumErrato(S2(0xE4028, supporto::Sequenza(40))), schema)},
         3, ecu::images::MotivoScarto::RecordErrato},
        {"a record in the name line's place", {S2(0xE4000, supporto::Sequenza(40)), s2(0xE4028, 40)}, 1,
         ecu::images::MotivoScarto::SenzaIntestazione},
        {"the name line alone", {testa}, 0, ecu::images::MotivoScarto::SenzaDati},
    };
    for (const Caso &c : casi) {
        const ecu::images::EsitoControllo e = ecu::images::ControlloFileDownload(File(c.righe), ecu::images::TipoFileDownload::Caricatore12, 0xE4000, 0xE8000);
        EXPECT_EQ(e.motivo, c.motivo) << c.nome << ": " << ecu::images::DescrivoEsito(e).toStdString();
        EXPECT_EQ(e.riga, c.riga) << c.nome;
    }
    // The refusal names the file and the line.
    const QString fuori = File({testa, s2(0xE4000, 40), s2(0xE8000, 40)});
    const ecu::images::EsitoControllo e = ecu::images::ControlloFileDownload(fuori, ecu::images::TipoFileDownload::Caricatore12, 0xE4000, 0xE8000);
    // The key's number is the numeric value of the reason, here FuoriArea, so reordering the
    // enumeration would attach the texts to other reasons. In the outer text %1 is the file and %2
    // the finished reason; in the reason %1 is the line.
    cartella.write(QStringLiteral("INGLESE.L93"), QByteArray("[SEGNALAZIONI]\r\nFILE_NON_INVIATO=%1 cannot be sent: %2.\r\n"
                                                             "MOTIVO_INVIO.11=line %1 writes outside the area\r\n"));
    shell::stato().Lingua = QStringLiteral("INGLESE");
    EXPECT_EQ(ecu::images::TestoScarto(fuori, e), QDir::toNativeSeparators(fuori) + QStringLiteral(" cannot be sent: line 3 writes outside the area."));
}

// The map file before any of it is sent: 848 records of six characters holding a number, and
// its own checksum.
TEST_F(ControlloFile, AMapFileIsTakenOnlyWholeWithItsOwnChecksum)
{
    std::vector<std::int32_t> r = supporto::MappaDiProva();
    const QByteArray intera = supporto::TestoMappa(r);
    // Works on a copy and by byte offset. A record is six characters and a line end, 8 bytes, so
    // offset 8 × 20 is the start of record 21. A length of 0 inserts without removing anything.
    const auto con = [&](qsizetype da, qsizetype quanti, const QByteArray &al) {
        return QByteArray(intera).replace(da, quanti, al);
    };
    struct Caso { const char *nome; QByteArray testo; int riga; ecu::images::MotivoScarto motivo; int conteggio; };
    // The changed digit becomes 9, or 1 where it already was 9, so the value really differs
    // whatever the test map holds. Cutting 4 bytes takes the line end and two digits, leaving
    // record 848 with four characters: that is a bad record, not a missing one. Removing all 8
    // bytes gives a count of 847 instead. Comment lines are not counted as records.
    const Caso casi[] = {
        {"whole", intera, 0, ecu::images::MotivoScarto::Nessuno, 0},
        {"with comment lines", "* MAPS\r\n" + con(8 * 10, 0, "* A COMMENT\r\n"), 0, ecu::images::MotivoScarto::Nessuno, 0},
        {"a digit changed", con(8 * 300 + 4, 1, intera.mid(8 * 300 + 4, 1) == "9" ? "1" : "9"), 0, ecu::images::MotivoScarto::ChecksumMappa, 0},
        {"a record short", intera.left(intera.size() - 8), 0, ecu::images::MotivoScarto::NumeroRecordMappa, 847},
        {"a record more", intera + "000000\r\n", 0, ecu::images::MotivoScarto::NumeroRecordMappa, 849},
        {"cut in a record", intera.left(intera.size() - 4), 848, ecu::images::MotivoScarto::RecordMappa, 0},
        {"a letter", con(8 * 20, 6, "00A000"), 21, ecu::images::MotivoScarto::RecordMappa, 0},
        {"a record of seven characters", con(8 * 20, 6, "0000000"), 21, ecu::images::MotivoScarto::RecordMappa, 0},
        {"empty", QByteArray(), 0, ecu::images::MotivoScarto::NumeroRecordMappa, 0},
    };
    for (const Caso &c : casi) {
        cartella.write(QStringLiteral("M.A93"), c.testo);
        const ecu::images::EsitoControllo esito = ecu::images::ControlloMappaIntera(cartella.file(QStringLiteral("M.A93")));
        EXPECT_EQ(esito.motivo, c.motivo) << c.nome << ": " << ecu::images::DescrivoEsito(esito).toStdString();
        EXPECT_EQ(esito.riga, c.riga) << c.nome;
        EXPECT_EQ(esito.conteggio, c.conteggio) << c.nome;
    }
    // A missing map is told apart from an empty one, which exists and is refused for its count of
    // 0 records.
    EXPECT_EQ(ecu::images::ControlloMappaIntera(cartella.file(QStringLiteral("NONE.A93"))).motivo, ecu::images::MotivoScarto::FileIllegibile);
}

// The refusal names the file as the system writes it and the reason in the installer's words,
// in both languages, with the line or the count where the reason has one.
TEST_F(ControlloFile, TheRefusalNamesTheFileAndTheReason)
{
    // Uses the language files delivered with the program instead of made-up texts, so a reason
    // without an entry in either language fails here.
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        SCOPED_TRACE(lingua);
        QFile testi(QStringLiteral(CARTELLA_DATI "/%1.L93").arg(QLatin1String(lingua)));
        ASSERT_TRUE(testi.open(QIODevice::ReadOnly));
        // Copied into the test's folder because texts are read from the application folder, which
        // the fixture has pointed there.
        cartella.write(QStringLiteral("%1.L93").arg(QLatin1String(lingua)), testi.readAll());
        shell::stato().Lingua = QString::fromLatin1(lingua);
        const QString file = File({QStringLiteral("S0")});
        // Walks the reasons by number from the first to the last. A reason added after
        // ImmagineLunga is only covered if this upper bound is moved with it.
        for (int m = int(ecu::images::MotivoScarto::FileIllegibile); m <= int(ecu::images::MotivoScarto::ImmagineLunga); ++m) {
            ecu::images::EsitoControllo e{12, ecu::images::MotivoScarto(m), 847};
            e.ultimoByte = 0xE1847;
            e.fineArea = 0xE1865;
            const QString testo = ecu::images::TestoScarto(file, e);
            EXPECT_TRUE(testo.startsWith(QDir::toNativeSeparators(file))) << m << testo.toStdString();
            // Reads the entry before anything is filled in, to learn whether this reason takes a
            // value at all; a reason without %1 is not expected to show a number.
            const QString motivo = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("MOTIVO_INVIO.%1").arg(m));
            ASSERT_FALSE(motivo.isEmpty()) << m;
            // A percent sign left in the finished text means that a placeholder got no value.
            EXPECT_FALSE(testo.contains(u'%')) << m << testo.toStdString();
            if (m == int(ecu::images::MotivoScarto::ImmagineCorta)) {
                EXPECT_TRUE(testo.contains(QLatin1String("0xE1847")) && testo.contains(QLatin1String("0xE1865"))) << testo.toStdString();
            } else if (motivo.contains(QLatin1String("%1"))) {
                EXPECT_TRUE(testo.contains(m == int(ecu::images::MotivoScarto::NumeroRecordMappa) ? QLatin1String("847") : QLatin1String("12"))) << m;
            }
        }
        // The question before a short software names it, where its bytes end and where its
        // area does.
        ecu::images::EsitoControllo corto;
        // Only the fields of a short software are set. The question takes its two addresses from
        // them and needs no reason or line.
        corto.corto = true;
        corto.ultimoByte = 0xF3FFF;
        corto.fineArea = 0xFBFF0;
        const QString domanda = ecu::images::DomandaSoftwareCorto(file, corto);
        EXPECT_TRUE(domanda.startsWith(QDir::toNativeSeparators(file))) << domanda.toStdString();
        EXPECT_TRUE(domanda.contains(QLatin1String("0xF3FFF")) && domanda.contains(QLatin1String("0xFBFF0"))) << domanda.toStdString();
        EXPECT_FALSE(domanda.contains(u'%')) << domanda.toStdString();
    }
}

} // namespace

namespace {

// What a check takes of a download file is what the transfer sends: each line to send as it is
// made ready, what it counts in the progress with the lines before it that are not sent (the
// name line, an S-record file's blank lines), what the lines after the last one count, and
// the whole file; a file the check refuses gives nothing to send. The lines in hand give the
// same as the file read.
TEST_F(ControlloFile, TheCheckTakesTheLinesToSendWithWhatEachCountsInTheProgress)
{
    using ecu::images::TipoFileDownload;
    const QString immagine1 = S2(0xE0000, supporto::Sequenza(8)), immagine2 = S2(0xE0008, supporto::Sequenza(4));
    const QString testa = supporto::Intestazione(QStringLiteral("V93AA012002"));
    struct Caso
    {
        const char *nome;
        QStringList righe;
        TipoFileDownload tipo;
        QList<QByteArray> byte;                  // the lines sent, empty when refused
        QList<std::int32_t> avanzamento;
        std::int32_t coda;
    };
    // A line counts its characters plus 2 for the line end, so an empty line still counts 2.
    const auto conto = [](const QString &r) { return std::int32_t(r.size() + 2); };
    // Skipped lines are charged to the next line sent. Before the first record stands an empty
    // line, hence 2 more; before the second a line of two spaces, hence 4 more; the empty last
    // line has none after it and goes into coda. In a software an empty line is not skipped: it is
    // sent with no bytes and counts 2, while the name line is added to the 6 of "0A0B".
    const Caso casi[] = {
        {"records with blank lines around them", {QString(), immagine1, QStringLiteral("  "), immagine2, QString()},
         TipoFileDownload::Parametri,
         {ecu::images::ConvertoRigaS19InByte(immagine1), ecu::images::ConvertoRigaS19InByte(immagine2)},
         {2 + conto(immagine1), 4 + conto(immagine2)}, 2},
        {"a software: the name line counted with the first line, an empty line sent",
         {testa, QStringLiteral("0A0B"), QString(), QStringLiteral("0c")}, TipoFileDownload::Software,
         {QByteArray::fromHex("0A0B"), QByteArray(), QByteArray::fromHex("0C")}, {conto(testa) + 6, 2, 4}, 0},
        {"a line that is no record refused", {immagine1, QStringLiteral("note")}, TipoFileDownload::Parametri, {}, {}, 0},
        {"a software without its name line refused", {QStringLiteral("0A0B")}, TipoFileDownload::Software, {}, {}, 0},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const ecu::images::DownloadControllato letto = ecu::images::LeggoFileDownload(File(c.righe), c.tipo);
        // The same lines go in directly, without the file, and must give the same result; the loop
        // below holds both to the same expected values.
        const ecu::images::DownloadControllato inMano = ecu::images::ControlloRigheDownload(c.righe, c.tipo);
        EXPECT_EQ(letto.esito.valido(), !c.byte.isEmpty());
        // The first line is handed back even when the file is refused, and when it is blank it is
        // an empty text rather than no value.
        EXPECT_EQ(letto.primaRiga, std::optional<QString>(c.righe.front()));
        for (const ecu::images::DownloadControllato *d : {&letto, &inMano}) {
            ASSERT_EQ(d->file.righe.size(), std::size_t(c.byte.size()));
            for (qsizetype i = 0; i < c.byte.size(); ++i) {
                EXPECT_EQ(d->file.righe[std::size_t(i)].byte.toHex(), c.byte[i].toHex()) << "line " << i + 1;
                EXPECT_EQ(d->file.righe[std::size_t(i)].avanzamento, c.avanzamento[i]) << "line " << i + 1;
            }
            if (c.byte.isEmpty())
                continue;
            EXPECT_EQ(d->file.coda, c.coda);
            // The counts of the lines sent plus coda must come to this sum, the size of the whole
            // file; otherwise the progress would stop short of the end or run past it.
            std::int32_t tutte = 0;
            for (const QString &r : c.righe)
                tutte += conto(r);
            EXPECT_EQ(d->file.lunghezza, tutte);
        }
    }
    EXPECT_TRUE(ecu::images::LeggoFileDownload(cartella.file(QStringLiteral("NONE.S19")), TipoFileDownload::Software).file.vuoto());
    // With no file there is no first line at all, which sets this apart from a file whose first
    // line is empty.
    EXPECT_FALSE(ecu::images::LeggoFileDownload(cartella.file(QStringLiteral("NONE.S19")), TipoFileDownload::Software).primaRiga);
}

} // namespace
