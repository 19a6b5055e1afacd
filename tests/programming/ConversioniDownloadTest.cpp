// The line conversions of the download files, the unscrambling of the level-12 loader lines
// with its scheme from the settings, what a line must be to be sent, and the check of whole
// download files before a run.
#include "Supporto.h"

#include "ecu/images/ControlloDownload.h"
#include "ecu/images/ConversioniDownload.h"
#include "shell/Stato.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace programming;
using supporto::S2;

namespace {

struct Conversione
{
    const char *nome;
    QByteArray (*funzione)(QStringView);
    const char *riga;
    QByteArray attesi;
};

void PrintTo(const Conversione &c, std::ostream *os)
{
    *os << c.nome << " \"" << c.riga << '"';
}

class Conversioni : public testing::TestWithParam<Conversione>
{
};

TEST_P(Conversioni, GiveTheBytesOfTheLine)
{
    const Conversione &c = GetParam();
    EXPECT_EQ(c.funzione(QString::fromLatin1(c.riga)).toHex(' '), c.attesi.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Righe, Conversioni,
    testing::Values(Conversione{"S-record", ConvertoRigaS19InByte, "S214", QByteArray("\x53\x32\x14", 3)},
                    Conversione{"S-record", ConvertoRigaS19InByte, "S2140E0000FF", QByteArray::fromHex("5332140E0000FF")},
                    Conversione{"S-record trailing digit", ConvertoRigaS19InByte, "S21", QByteArray("\x53\x32\x01", 3)},
                    Conversione{"S-record type alone", ConvertoRigaS19InByte, "S2", QByteArray("S2")},
                    Conversione{"S-record too short", ConvertoRigaS19InByte, "S", QByteArray()},
                    Conversione{"S-record bare non-hex pair", ConvertoRigaS19InByte, "S2G11GZZ", QByteArray("S2\x00\x01\x00", 5)},
                    Conversione{"unscrambled loader line", ConvertoRigaSoftwareInByte, "S214", QByteArray("\x53\x32\x14", 3)},
                    Conversione{"hexadecimal", ConvertoEsadecimaleInByte, "0A1B", QByteArray("\x0A\x1B", 2)},
                    Conversione{"hexadecimal lower case", ConvertoEsadecimaleInByte, "ff0a", QByteArray("\xFF\x0A", 2)},
                    Conversione{"hexadecimal trailing digit", ConvertoEsadecimaleInByte, "0A1", QByteArray("\x0A\x01", 2)},
                    Conversione{"hexadecimal empty", ConvertoEsadecimaleInByte, "", QByteArray()},
                    Conversione{"hexadecimal bare non-hex pair", ConvertoEsadecimaleInByte, "G13GZ", QByteArray("\x00\x03\x00", 3)}),
    [](const testing::TestParamInfo<Conversione> &info) { return "case" + std::to_string(info.index); });

TEST(Decodifica, TheTestScramblersLinesUnscrambleIntoTheirRecordsAndTheLineIsTrimmed)
{
    const SchemaCaricatore schema = supporto::SchemaDiProva();
    // 2, 40 and 120 data bytes: up to 65 groups, so the steps wrap round their sixteen entries.
    for (int n : {2, 40, 118}) {
        const QString record = S2(0xE4000 + std::uint32_t(n), supporto::Sequenza(n, std::uint8_t(n)));
        QString riga = QStringLiteral("  ") + supporto::Cifro(record, schema) + QStringLiteral(" ");
        EXPECT_EQ(DecodificoRigaSoftware(riga, schema), record) << n << " data bytes";
        EXPECT_EQ(riga, supporto::Cifro(record, schema)) << "the caller's line is trimmed";
    }
}

TEST(Decodifica, LeftoverCharactersAreIgnoredAndANonHexGroupGivesNothing)
{
    const SchemaCaricatore schema = supporto::SchemaDiProva();
    const QString record = S2(0xE4000, supporto::Sequenza(4));
    const QString cifrata = supporto::Cifro(record, schema);
    for (const char *coda : {"A", "AB", "ABC"}) {
        QString riga = cifrata + QString::fromLatin1(coda);
        EXPECT_EQ(DecodificoRigaSoftware(riga, schema), record) << coda;
    }
    QString guasta = cifrata;
    guasta[5] = u'G';
    EXPECT_EQ(DecodificoRigaSoftware(guasta, schema), QString());
    QString corta = QStringLiteral("AB");
    EXPECT_EQ(DecodificoRigaSoftware(corta, schema), QStringLiteral("S"));
}

TEST(Decodifica, TheSchemeComesFromTheSettingsFileAndWithoutItNothingUnscrambles)
{
    testsupport::TempFolder cartella;
    shell::stato().PercorsoApp = cartella.path();
    const QString record = S2(0xE4000, supporto::Sequenza(6));
    QString riga = QStringLiteral(" ") + supporto::Cifro(record, supporto::SchemaDiProva());

    QString senza = riga;
    EXPECT_FALSE(LeggoSchemaCaricatore());
    EXPECT_EQ(DecodificoRigaSoftware(senza), QString());
    EXPECT_EQ(senza, riga.trimmed());

    cartella.write(QStringLiteral("VARODEX93.INI"), "[IMPOSTAZIONI]\r\nLINGUA=INGLESE\r\n" + supporto::SezioneSchemaDiProva());
    ASSERT_TRUE(LeggoSchemaCaricatore());
    EXPECT_EQ(LeggoSchemaCaricatore()->Tabella, supporto::SchemaDiProva().Tabella);
    EXPECT_EQ(DecodificoRigaSoftware(riga), record);
    shell::stato().PercorsoApp.clear();
}

TEST(Decodifica, AnIncompleteOrOutOfRangeSchemeIsRefused)
{
    const QString tabella = QStringLiteral("1A2B,3C4D,5E6F,7081,92A3,B4C5,D6E7,F809,0F1E,2D3C,4B5A,6978,8796,A5B4,C3D2,E1F0");
    const QString passi = QStringLiteral("1 3 0 7 15 2 9 4 11 6 13 8 5 10 14 12");
    ASSERT_TRUE(SchemaCaricatoreDa(QStringLiteral("2031"), tabella, QStringLiteral("5"), passi));
    EXPECT_EQ(SchemaCaricatoreDa(QStringLiteral("2031"), tabella, QStringLiteral("5"), passi)->Passi,
              supporto::SchemaDiProva().Passi);
    struct Caso { const char *nome; QString permutazione, tabella, inizio, passi; };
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
        EXPECT_FALSE(SchemaCaricatoreDa(c.permutazione, c.tabella, c.inizio, c.passi)) << c.nome;
}

// n data bytes in an S2 record: n + 7 bytes once converted.
QString RecordDi(int byteConvertiti)
{
    return S2(0xE0000, supporto::Sequenza(byteConvertiti - 7));
}

TEST(PreparoRiga, WhatALineMustBeToBeSent)
{
    const SchemaCaricatore schema = supporto::SchemaDiProva();
    const QString buono = S2(0xE4000, supporto::Sequenza(8));
    struct Caso { const char *nome; QString riga; FormaRiga forma; const SchemaCaricatore *schema; MotivoScarto motivo; int byte; };
    const Caso casi[] = {
        {"S-record", buono, FormaRiga::S19, nullptr, MotivoScarto::Nessuno, 15},
        {"S-record of 126 bytes", RecordDi(126), FormaRiga::S19, nullptr, MotivoScarto::Nessuno, 126},
        {"S-record of 127 bytes", RecordDi(127), FormaRiga::S19, nullptr, MotivoScarto::TroppoLunga, 0},
        {"S-record bad checksum", supporto::ChecksumErrato(buono), FormaRiga::S19, nullptr, MotivoScarto::RecordErrato, 0},
        {"S-record non-hex", QString(buono).replace(12, 1, u'X'), FormaRiga::S19, nullptr, MotivoScarto::RecordErrato, 0},
        {"S-record empty", QString(), FormaRiga::S19, nullptr, MotivoScarto::RecordErrato, 0},
        {"hexadecimal", QStringLiteral("0A1B"), FormaRiga::Esadecimale, nullptr, MotivoScarto::Nessuno, 2},
        {"hexadecimal trailing digit", QStringLiteral("0A1"), FormaRiga::Esadecimale, nullptr, MotivoScarto::Nessuno, 2},
        {"hexadecimal empty", QString(), FormaRiga::Esadecimale, nullptr, MotivoScarto::Nessuno, 0},
        {"hexadecimal 126 bytes", QString(252, u'F'), FormaRiga::Esadecimale, nullptr, MotivoScarto::Nessuno, 126},
        {"hexadecimal 127 bytes", QString(254, u'F'), FormaRiga::Esadecimale, nullptr, MotivoScarto::TroppoLunga, 0},
        {"hexadecimal non-hex pair", QStringLiteral("0A1G"), FormaRiga::Esadecimale, nullptr, MotivoScarto::NonEsadecimale, 0},
        {"hexadecimal space", QStringLiteral("0A 1B"), FormaRiga::Esadecimale, nullptr, MotivoScarto::NonEsadecimale, 0},
        {"loader", supporto::Cifro(buono, schema), FormaRiga::Caricatore12, &schema, MotivoScarto::Nessuno, 15},
        {"loader without scheme", supporto::Cifro(buono, schema), FormaRiga::Caricatore12, nullptr, MotivoScarto::NonDecodificabile, 0},
        {"loader non-hex group", QStringLiteral("GGGG") + supporto::Cifro(buono, schema), FormaRiga::Caricatore12, &schema,
         MotivoScarto::NonDecodificabile, 0},
        {"loader of a bad record", supporto::Cifro(supporto::ChecksumErrato(buono), schema), FormaRiga::Caricatore12, &schema,
         MotivoScarto::RecordErrato, 0},
    };
    for (const Caso &c : casi) {
        const RigaPreparata r = PreparoRigaDownload(c.riga, c.forma, c.schema);
        EXPECT_EQ(r.motivo, c.motivo) << c.nome << ": " << DescrivoMotivo(r.motivo);
        EXPECT_EQ(r.byte.size(), c.byte) << c.nome;
    }
    EXPECT_EQ(PreparoRigaDownload(buono, FormaRiga::S19).byte, ConvertoRigaS19InByte(buono));
    EXPECT_EQ(PreparoRigaDownload(supporto::Cifro(buono, schema), FormaRiga::Caricatore12, &schema).byte,
              ConvertoRigaS19InByte(buono));
}

class ControlloFile : public testing::Test
{
protected:
    void SetUp() override { shell::stato().PercorsoApp = cartella.path(); }
    void TearDown() override { shell::stato().PercorsoApp.clear(); }
    QString File(const QStringList &righe)
    {
        cartella.write(QStringLiteral("F.S19"), supporto::Testo(righe));
        return cartella.file(QStringLiteral("F.S19"));
    }
    testsupport::TempFolder cartella;
};

TEST_F(ControlloFile, NamesTheFirstLineThatWouldNotGoOutWholeAndSound)
{
    cartella.write(QStringLiteral("VARODEX93.INI"), supporto::SezioneSchemaDiProva());
    const SchemaCaricatore schema = supporto::SchemaDiProva();
    const QString testa = supporto::Intestazione(QStringLiteral("V93AA012002"));
    const QString s0 = supporto::Record('0', 0, QByteArray("HDR"));
    const QString r1 = S2(0xE0000, supporto::Sequenza(84)), r2 = S2(0xE0054, supporto::Sequenza(84, 9));
    const QString fine = QStringLiteral("S804000000FB");
    const QString esa = QString(252, u'A');
    struct Caso { const char *nome; QStringList righe; TipoFileDownload tipo; int riga; MotivoScarto motivo; };
    const Caso casi[] = {
        {"parameter image", {s0, r1, r2, fine}, TipoFileDownload::Parametri, 0, MotivoScarto::Nessuno},
        {"empty parameter file", {}, TipoFileDownload::Parametri, 0, MotivoScarto::SenzaDati},
        {"corrupted record", {s0, r1, supporto::ChecksumErrato(r2), fine}, TipoFileDownload::Parametri, 3, MotivoScarto::RecordErrato},
        {"blank line", {s0, r1, QString(), r2}, TipoFileDownload::Parametri, 3, MotivoScarto::RecordErrato},
        {"record of 127 bytes", {s0, RecordDi(127)}, TipoFileDownload::Parametri, 2, MotivoScarto::TroppoLunga},
        {"software", {testa, esa, esa.left(10), QString()}, TipoFileDownload::Software, 0, MotivoScarto::Nessuno},
        {"software name line only", {testa}, TipoFileDownload::Software, 0, MotivoScarto::SenzaDati},
        {"software without name line", {r1, esa}, TipoFileDownload::Software, 1, MotivoScarto::SenzaIntestazione},
        {"software blank name line", {QString(), esa}, TipoFileDownload::Software, 1, MotivoScarto::SenzaIntestazione},
        {"software non-hex pair", {testa, esa, esa, QString(esa).replace(40, 1, u'Q')}, TipoFileDownload::Software, 4,
         MotivoScarto::NonEsadecimale},
        {"software line of 127 bytes", {testa, esa + QStringLiteral("00")}, TipoFileDownload::Software, 2, MotivoScarto::TroppoLunga},
        {"level-12 loader", {testa, supporto::Cifro(r1, schema), supporto::Cifro(supporto::ChecksumErrato(r2), schema)},
         TipoFileDownload::Caricatore12, 3, MotivoScarto::RecordErrato},
        {"level-12 loader sound", {testa, supporto::Cifro(r1, schema), supporto::Cifro(r2, schema)}, TipoFileDownload::Caricatore12,
         0, MotivoScarto::Nessuno},
        {"level-12 loader with a plain line", {testa, supporto::Cifro(r1, schema), esa}, TipoFileDownload::Caricatore12, 3,
         MotivoScarto::RecordErrato},
    };
    for (const Caso &c : casi) {
        const EsitoControllo esito = ControlloFileDownload(File(c.righe), c.tipo);
        EXPECT_EQ(esito.motivo, c.motivo) << c.nome << ": " << DescrivoEsito(esito).toStdString();
        EXPECT_EQ(esito.riga, c.riga) << c.nome;
    }
    EXPECT_EQ(DescrivoEsito(ControlloFileDownload(File({s0, r1, supporto::ChecksumErrato(r2)}), TipoFileDownload::Parametri)),
              QStringLiteral("line 3: not a sound S-record"));
}

TEST_F(ControlloFile, AMissingFileAndALoaderWithoutSchemeAreRefused)
{
    EXPECT_EQ(ControlloFileDownload(cartella.file(QStringLiteral("NONE.S19")), TipoFileDownload::Software).motivo,
              MotivoScarto::FileIllegibile);
    const QString testa = supporto::Intestazione(QStringLiteral("JRM93001012"));
    const QString riga = supporto::Cifro(S2(0xE4000, supporto::Sequenza(8)), supporto::SchemaDiProva());
    const EsitoControllo esito = ControlloFileDownload(File({testa, riga}), TipoFileDownload::Caricatore12);
    EXPECT_EQ(esito.motivo, MotivoScarto::NonDecodificabile);
    EXPECT_EQ(esito.riga, 2);
}

} // namespace
