// The software update's decisions without a screen: the loaders it picks, the working-folder
// name of a serial number, the status-word condition, the files a run needs (present and
// sound) and whether the calibration stage follows the loader stages.
#include "AmbienteTaratura.h"
#include "Supporto.h"

#include "ecu/images/ControlloDownload.h"
#include "ecu/images/ConversioniDownload.h"
#include "programming/Aggiornamento.h"

#include "shell/Conversioni.h"
#include "shell/ShellFixture.h"
#include "shell/Stato.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>

using namespace programming;
using supporto::S2;

namespace {

class AggiornamentoTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        shell::ImpostoEdizione(QStringLiteral("93"));
    }
    void Scrivo(const QString &relativo, const QByteArray &testo)
    {
        QDir(programma.path()).mkpath(QFileInfo(relativo).path());
        programma.write(relativo, testo);
    }
    // A loader or software file: its name line, then hexadecimal lines.
    static QByteArray Software(const char *identificativo, const QStringList &righe = {QStringLiteral("0102030405")})
    {
        return supporto::Testo(QStringList{supporto::Intestazione(QString::fromLatin1(identificativo))} + righe);
    }
    // The level-12 loader: its name line, then S-record lines scrambled with the test scheme.
    void Caricatore12(const char *file)
    {
        programma.write(QStringLiteral("VARODEX93.INI"), supporto::SezioneSchemaDiProva());
        const ecu::images::SchemaCaricatore schema = supporto::SchemaDiProva();
        Scrivo(QString::fromLatin1(file),
               supporto::Testo({supporto::Intestazione(QStringLiteral("JRM93L00012")),
                                supporto::Cifro(S2(0xE4000, supporto::Sequenza(40)), schema)}));
    }
    QString Percorso(const char *relativo) const { return QDir(programma.path()).filePath(QString::fromLatin1(relativo)); }
    void Prodotti(const char *sezione, const char *file)
    {
        Scrivo(shell::edizione().FileProdotti, QByteArray("[") + sezione + "]\r\nSTANDARD=" + file + "\r\n");
    }
};

TEST_F(AggiornamentoTest, TheLoadersAreTheLastOfLevel12AndTheFirstOfTheHighestFrom14)
{
    struct Caso { const char *nome; std::vector<std::pair<const char *, const char *>> file; const char *atteso12; const char *atteso14; };
    const Caso casi[] = {
        {"15_16_16", {{"JRM93_A.S19", "JRM93L00015"}, {"JRM93_B.S19", "JRM93L00016"}, {"JRM93_C.S19", "JRM93L00016"}}, "", "CARICATORE/JRM93_B.S19"},
        {"16_15", {{"JRM93_A.S19", "JRM93L00016"}, {"JRM93_B.S19", "JRM93L00015"}}, "", "CARICATORE/JRM93_A.S19"},
        {"two12_last_wins", {{"JRM93_A.S19", "JRM93L00012"}, {"JRM93_B.S19", "JRM93L00012"}, {"jrm93_c.s19", "JRM93L00014"}}, "CARICATORE/JRM93_B.S19", "CARICATORE/jrm93_c.s19"},
        {"13_is_neither", {{"JRM93_A.S19", "JRM93L00013"}}, "", ""},
        {"other_names_ignored", {{"CAR_A.S19", "JRM93L00016"}, {"JRM93_B.S19", "JRM93L00014"}}, "", "CARICATORE/JRM93_B.S19"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QDir(Percorso("CARICATORE")).removeRecursively();
        for (const auto &[file, id] : c.file)
            Scrivo(QStringLiteral("CARICATORE/") + QLatin1String(file), Software(id));
        const CaricatoriAggiornamento trovati = VersioneCaricatore();
        EXPECT_EQ(trovati.Caricatore12, *c.atteso12 ? Percorso(c.atteso12) : QString());
        EXPECT_EQ(trovati.Caricatore14, *c.atteso14 ? Percorso(c.atteso14) : QString());
    }
    // A file that begins with a record has no name line: it is not read as a loader.
    QDir(Percorso("CARICATORE")).removeRecursively();
    Scrivo(QStringLiteral("CARICATORE/JRM93_S.S19"), supporto::Testo({S2(0xE4000, "\x01\x02")}));
    EXPECT_TRUE(VersioneCaricatore().Caricatore14.isEmpty());
}

TEST_F(AggiornamentoTest, TheFolderNameKeepsLettersAndDigitsAndIsNeverEmpty)
{
    const std::pair<QString, QString> casi[] = {
        {QStringLiteral("SN-0000 042"), QStringLiteral("SN0000042")},
        {QStringLiteral("AB12cd34EF5"), QStringLiteral("AB12cd34EF5")},
        {QString(), QStringLiteral("00000000000")},
        {QStringLiteral("           "), QStringLiteral("00000000000")},
        {QString(11, QChar(0xFF)), QStringLiteral("00000000000")},
        {QStringLiteral("-./\\..*?"), QStringLiteral("00000000000")},
        {QStringLiteral("ABCDEFGHIJKLMN"), QStringLiteral("ABCDEFGHIJK")},
    };
    for (const auto &[matricola, atteso] : casi)
        EXPECT_EQ(ModificoMatricola(matricola), atteso) << matricola.toStdString();
}

TEST_F(AggiornamentoTest, TheConditionsAreUnmetOnlyWithWordZeroSetAndBitZeroOfWordOne)
{
    struct Caso { std::int16_t p0, p1; bool nonSoddisfatte; };
    const Caso casi[] = {{-1, 1, true}, {0, 1, false}, {0, -1, false}, {3, 2, false}, {3, 3, true}, {1, 0, false}};
    for (const Caso &c : casi) {
        ecu::ParoleStato parole{};
        parole[0] = c.p0;
        parole[1] = c.p1;
        EXPECT_EQ(CondizioniNonSoddisfatte(parole), c.nonSoddisfatte) << c.p0 << " " << c.p1;
    }
}

TEST_F(AggiornamentoTest, TheCalibrationStageFollowsWithASoftwareAndNumber38OrABackupOfABlankEcu)
{
    EXPECT_TRUE(SeguoStadio4(QStringLiteral("V93AA024A01"), QStringLiteral("1234"), false));
    EXPECT_FALSE(SeguoStadio4(QStringLiteral("V93AA024A01"), QString(), true));
    EXPECT_TRUE(SeguoStadio4(QString(), QString(), true));
    EXPECT_FALSE(SeguoStadio4(QString(), QStringLiteral("1234"), false));
}

TEST_F(AggiornamentoTest, ARunNeedsEveryFilePresentAndSound)
{
    Caricatore12("CARICATORE/JRM93_12.S19");
    Scrivo(QStringLiteral("CARICATORE/JRM93_16.S19"), Software("JRM93L00016"));
    const QStringList righeIntero = supporto::SoftwareIntero(QStringLiteral("V93AA024A01"), "\x01\x02");
    const QByteArray intero = supporto::Testo(righeIntero);
    Scrivo(QStringLiteral("SOFTWARE/STD.S19"), intero);
    Prodotti("QN2310020000AB", "STD.S19");
    const auto prepara = [](int livello) { return PreparoFileAggiornamento(livello, QStringLiteral("QN2310020000AB")); };

    const PreparazioneAggiornamento livello10 = prepara(10);
    ASSERT_TRUE(livello10.File);
    EXPECT_EQ(livello10.File->Caricatore12, Percorso("CARICATORE/JRM93_12.S19"));
    EXPECT_EQ(livello10.File->Caricatore14, Percorso("CARICATORE/JRM93_16.S19"));
    EXPECT_EQ(livello10.File->SoftwareStandard, Percorso("SOFTWARE/STD.S19"));
    EXPECT_EQ(livello10.File->SoftwareULP, QStringLiteral("V93AA024A01"));
    EXPECT_FALSE(livello10.File->MisuraStandard.corto) << "it fills the flash";
    const PreparazioneAggiornamento livello12 = prepara(12);
    ASSERT_TRUE(livello12.File);
    EXPECT_TRUE(livello12.File->Caricatore12.isEmpty()) << "not sent from level 12";

    const PreparazioneAggiornamento senza = PreparoFileAggiornamento(10, QStringLiteral("QN9999990000AB"));
    EXPECT_FALSE(senza.File) << "no standard software for the code";
    EXPECT_TRUE(senza.Scartato.isEmpty()) << "missing, not damaged";
    // A corrupted line of the standard software refuses the run, naming the file and the line.
    Scrivo(QStringLiteral("SOFTWARE/STD.S19"), Software("V93AA024A01", {QStringLiteral("0102"), QStringLiteral("01G2")}));
    const PreparazioneAggiornamento corrotto = prepara(12);
    EXPECT_FALSE(corrotto.File);
    EXPECT_EQ(corrotto.Scartato, Percorso("SOFTWARE/STD.S19"));
    EXPECT_EQ(corrotto.Esito.motivo, ecu::images::MotivoScarto::NonEsadecimale);
    EXPECT_EQ(corrotto.Esito.riga, 3);
    // One cut short at a line end is taken, with where its bytes end: the run asks.
    const qsizetype meta = (righeIntero.size() - 1) / 2;
    Scrivo(QStringLiteral("SOFTWARE/STD.S19"), supporto::Testo(righeIntero.mid(0, 1 + meta)));
    const PreparazioneAggiornamento corto = prepara(12);
    ASSERT_TRUE(corto.File);
    EXPECT_TRUE(corto.File->MisuraStandard.corto);
    EXPECT_EQ(corto.File->MisuraStandard.ultimoByte, 0xE0000 + std::uint32_t(meta * 126) - 1);
    EXPECT_EQ(corto.File->MisuraStandard.fineArea, 0xFBFF0u);
    // One with more bytes than the flash holds is refused.
    Scrivo(QStringLiteral("SOFTWARE/STD.S19"), intero + "0102\r\n");
    const PreparazioneAggiornamento lungo = prepara(12);
    EXPECT_FALSE(lungo.File);
    EXPECT_EQ(lungo.Esito.motivo, ecu::images::MotivoScarto::SoftwareLungo);
    Scrivo(QStringLiteral("SOFTWARE/STD.S19"), intero);
    // The best loader goes into the loader area: more bytes than it holds refuse the run.
    Scrivo(QStringLiteral("CARICATORE/JRM93_16.S19"),
           Software("JRM93L00016", QStringList(0x4002 / 2, QStringLiteral("1111"))));
    const PreparazioneAggiornamento caricatore = prepara(12);
    EXPECT_FALSE(caricatore.File);
    EXPECT_EQ(caricatore.Scartato, Percorso("CARICATORE/JRM93_16.S19"));
    EXPECT_EQ(caricatore.Esito.motivo, ecu::images::MotivoScarto::SoftwareLungo);
    Scrivo(QStringLiteral("CARICATORE/JRM93_16.S19"), Software("JRM93L00016"));
    // The level-12 loader that cannot be unscrambled refuses a run below 12 only.
    Scrivo(QStringLiteral("CARICATORE/JRM93_12.S19"), supporto::Testo({supporto::Intestazione(QStringLiteral("JRM93L00012")), QStringLiteral("ZZZZ")}));
    EXPECT_FALSE(prepara(11).File);
    EXPECT_TRUE(prepara(12).File);
    // Without the level-12 loader a level-11 ECU cannot be updated; a level-12 one can.
    QFile::remove(Percorso("CARICATORE/JRM93_12.S19"));
    EXPECT_FALSE(prepara(11).File);
    EXPECT_TRUE(prepara(12).File);
    QFile::remove(Percorso("CARICATORE/JRM93_16.S19"));
    EXPECT_FALSE(prepara(12).File) << "no loader from 14";
}

// A file the update needs and does not find refuses the run by what is missing, whatever words
// the language file has for it: with the key of its text gone, no run is prepared.
TEST_F(AggiornamentoTest, AMissingFileRefusesTheRunWithItsTextMissingFromTheLanguageFile)
{
    struct Caso
    {
        const char *chiave;
        int livello;
        const char *codice;
        const char *tolto;   // the file removed, nullptr: none
    };
    const Caso casi[] = {
        {"CARICATORE_MANCANTE.12", 10, "QN2310020000AB", "CARICATORE/JRM93_12.S19"},
        {"CARICATORE_MANCANTE.14", 12, "QN2310020000AB", "CARICATORE/JRM93_16.S19"},
        {"STANDARD_NON_INDICATO", 12, "QN9999990000AB", nullptr},
        {"FILE_MANCANTE", 12, "QN2310020000AB", "SOFTWARE/STD.S19"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.chiave);
        Caricatore12("CARICATORE/JRM93_12.S19");
        Scrivo(QStringLiteral("CARICATORE/JRM93_16.S19"), Software("JRM93L00016"));
        Scrivo(QStringLiteral("SOFTWARE/STD.S19"), supporto::Testo(supporto::SoftwareIntero(QStringLiteral("V93AA024A01"), "\x01\x02")));
        Prodotti("QN2310020000AB", "STD.S19");
        ASSERT_TRUE(PreparoFileAggiornamento(c.livello, QStringLiteral("QN2310020000AB")).File);
        if (c.tolto) {
            ASSERT_TRUE(QFile::remove(Percorso(c.tolto)));
        }
        ASSERT_NO_FATAL_FAILURE(provataratura::ScelgoTestiSenza(programma, "SEGNALAZIONI", c.chiave));
        const PreparazioneAggiornamento p = PreparoFileAggiornamento(c.livello, QString::fromLatin1(c.codice));
        EXPECT_FALSE(p.File);
        EXPECT_TRUE(p.Scartato.isEmpty()) << "missing, not damaged";
    }
}

// The ECU read back at the end of a run is compared with the parameter backup word by word,
// each of the backup's records at its address: a backup in S1 records, in short records or
// out of order compares equal; a word read back that differs, a backup record lost or
// damaged does not.
TEST_F(AggiornamentoTest, TheReadBackComparesWithTheBackupsWordsByAddress)
{
    const QString identificativo = QStringLiteral("V93AA024A01");
    // 100 words, the identifier already where the run writes it (from byte 4).
    QByteArray byte = supporto::Sequenza(200, 7);
    byte.replace(4, identificativo.size(), identificativo.toLatin1());
    QStringList letti;
    for (int i = 0; i < byte.size(); i += 2) {
        const auto parola = std::int16_t(std::uint8_t(byte[i]) << 8 | std::uint8_t(byte[i + 1]));
        letti << shell::FormattoSeiCifre(parola);
    }
    QStringList immagine{supporto::Record('0', 0, QByteArray("HDR"))};
    for (int i = 0; i < byte.size(); i += 84)
        immagine << S2(0xE0000 + std::uint32_t(i), byte.mid(i, 84));
    immagine << QStringLiteral("S804000000FB");
    const auto rovescio = [](QStringList r) {
        std::reverse(r.begin() + 1, r.end() - 1);
        return r;
    };
    QStringList altroLetto = letti;
    altroLetto[60] = QStringLiteral("000000");
    QStringList danneggiata = immagine;
    danneggiata[2] = supporto::ChecksumErrato(danneggiata[2]);
    struct Caso
    {
        const char *nome;
        QStringList backup;
        QStringList riletti;
        bool uguale;
    };
    const Caso casi[] = {
        {"S2 records, as the update writes them", immagine, letti, true},
        {"S1 records", supporto::ComeS1(immagine), letti, true},
        {"16-byte records", supporto::InRecordDi(immagine, 16), letti, true},
        {"S1 records out of order", rovescio(supporto::ComeS1(immagine)), letti, true},
        {"a word read back that differs", supporto::ComeS1(immagine), altroLetto, false},
        {"a word fewer read back", immagine, letti.mid(0, 99), false},
        {"a backup record lost", immagine.mid(0, 2) + immagine.mid(3), letti, false},
        {"a backup record damaged", danneggiata, letti, false},
    };
    // The backup as the check of the backups holds it: its records, each line's text.
    const auto letto = [](const QStringList &righe) {
        ecu::images::ImmagineControllata immagine;
        for (int i = 0; i < righe.size(); ++i)
            if (const std::optional<ecu::images::RigaS19> r = ecu::images::LeggoRigaS19(righe[i]))
                immagine.record.push_back({i + 1, righe[i], *r});
            else
                immagine.record.push_back({i + 1, righe[i], {}});
        return immagine;
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Scrivo(QStringLiteral("BACKUP/LETTI.M93"), supporto::Testo(c.riletti));
        EXPECT_EQ(RiletturaUgualeAlBackup(letto(c.backup), {}, Percorso("BACKUP/LETTI.M93"), QString(), identificativo), c.uguale);
    }
    // A parameter backup the check did not take is never equal.
    Scrivo(QStringLiteral("BACKUP/LETTI.M93"), supporto::Testo(letti));
    EXPECT_FALSE(RiletturaUgualeAlBackup({}, {}, Percorso("BACKUP/LETTI.M93"), QString(), identificativo));
}

} // namespace
