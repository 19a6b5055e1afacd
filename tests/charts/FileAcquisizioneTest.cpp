// The acquisition file without a screen: its code page, its sample lines, the one-block
// append that leaves a file as it was when it fails, the check of the settings' path and the
// reading back.
#include "charts/FileAcquisizione.h"

#include "ecu/Stato.h"
#include "ecu/live/DatiLive.h"
#include "shell/ShellFixture.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>

namespace charttests {
namespace {

using namespace charts;

// The ECU states outlive a single test, so each test starts with them reset and the channels
// initialised, and resets them again at its end; otherwise channels selected in one test would
// turn up as columns in the next.
class FileAcq : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        programma.copyDelivered(QStringLiteral("INGLESE.L93"));
        // The language is chosen before the channels are initialised; the title tests rely on
        // INGLESE being the one in use.
        shell::stato().Lingua = QStringLiteral("INGLESE");
        ecu::stato().reset();
        ecu::statoLive().reset();
        ecu::InizializzoCanali();
    }
    void TearDown() override
    {
        ecu::statoLive().reset();
        ecu::stato().reset();
        ShellTest::TearDown();
    }
    // Only builds a path inside the test's program folder: the file need not exist, as with
    // NONE.ACQ.
    QString Percorso(const char *nome) const { return programma.file(QString::fromLatin1(nome)); }
    // Fills Dato from its first slot in the order of the list and leaves the other slots as they
    // were constructed. The list must not be longer than Dato.
    static ecu::CampioneLive Campione(double numero, double tempo, std::initializer_list<const char *> testi)
    {
        ecu::CampioneLive c;
        c.Campione = numero;
        c.Tempo = tempo;
        std::size_t k = 0;
        for (const char *t : testi)
            c.Dato[k++] = QString::fromUtf8(t);
        return c;
    }
};

TEST_F(FileAcq, Cp1252_KeepsItsCharactersAndWritesQuestionMarksForTheOthers)
{
    // The accented e becomes the byte E8, the euro sign 80 and the curly apostrophe 92; the last
    // two characters have no place in the code page and give one question mark each, so the length
    // in characters is kept.
    EXPECT_EQ(CodificoCp1252(u"Pressione \u00e8 \u20ac\u2019 \u4e2d\u0394"), QByteArray("Pressione \xe8 \x80\x92 ??"));
    // Byte 81 stands for no character in Windows-1252 and is read as a question mark.
    EXPECT_EQ(DecodificoCp1252(QByteArray("\xe8\x80\x92\x81")), QStringView(u"\u00e8\u20ac\u2019?").toString());
}

TEST_F(FileAcq, SampleLine_NumberAndTimeRightAlignedInAtLeastEightAndTheTextsAsBuffered)
{
    // The widths are minimums: 250 is padded to eight characters, and 24.9 gets three decimals
    // before its padding, while 10000.000 takes nine and is written whole rather than cut. The
    // separator replaces the decimal point of the time only.
    const struct
    {
        const char *nome;
        double numero;
        double tempo;
        QChar separatore;
        int colonne;
        QByteArray riga;
    } casi[] = {
        {"first sample", 1, 0.0, u'.', 2, "       1;   0.000;    1023;-----\xe8--\r\n"},
        {"comma separator", 250, 24.9, u',', 1, "     250;  24,900;    1023\r\n"},
        {"no channel", 7, 0.6, u'.', 0, "       7;   0.600\r\n"},
        {"above 10000 s whole", 100001, 10000.0, u'.', 1, "  100001;10000.000;    1023\r\n"},
        {"nine digits whole", 123456789, 12345678.8, u'.', 1, "123456789;12345678.800;    1023\r\n"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        QByteArray riga;
        // Both texts are always in the sample; the column count alone decides how many are
        // written, down to none, where the line ends right after the time.
        AccodoRigaAcquisizione(riga, Campione(c.numero, c.tempo, {"    1023", "-----\u00e8--"}), c.colonne, c.separatore);
        EXPECT_EQ(riga, c.riga);
    }
}

TEST_F(FileAcq, Columns_StoredSlotsInOrderAndTestChannelsWithANameAndMemorizzato)
{
    auto &sel = ecu::stato().CanaliSelezionati;
    // The last value of each slot decides whether it is stored: GIRI with 0, 1 becomes a column,
    // while MAP with 1, 0 does not. The slot with channel -1 gives no column although its last
    // value is 1.
    sel[0] = {ecu::Canale::P1, 1, 1};
    sel[1] = {-1, 0, 1};                  // an empty slot does not end the scan
    sel[2] = {ecu::Canale::MAP, 1, 0};    // not stored
    sel[3] = {ecu::Canale::GIRI, 0, 1};
    const ColonneAcquisizione c = ColonneCanali();
    EXPECT_EQ(c.asse, QStringLiteral("Samples"));
    EXPECT_EQ(c.titoli, (QStringList{ecu::statoLive().CatalogoCanali[0].Nome.trimmed(), ecu::statoLive().CatalogoCanali[7].Nome.trimmed()}));
    // The count must agree with the titles, or the sample lines would have more or fewer fields
    // than the title lines above them.
    EXPECT_EQ(NumeroColonneCanali(), 2);
    // The second line begins with an empty field because the sample axis has no unit here; the
    // test-message axis below is given one, n, which takes that place.
    EXPECT_EQ(TitoliAcquisizione(c), "Samples;Time;" + CodificoCp1252(c.titoli.join(u';')) + "\r\n;s;"
                                         + CodificoCp1252(c.unita.join(u';')) + "\r\n");

    // Only the first and third channels qualify: the second has a name but is not marked as
    // stored, the fourth is marked but has no name. Blanks around name and unit are dropped, and
    // the third channel's missing unit still leaves its empty field, hence the semicolon after
    // kPa.
    auto &p = ecu::statoLive().CanaliProva;
    p[0].Nome = QStringLiteral(" Uno ");
    p[0].Memorizzato = 1;
    p[0].Unita_Misura = QStringLiteral(" kPa ");
    p[1].Nome = QStringLiteral("Due");
    p[2].Nome = QStringLiteral("Tre");
    p[2].Memorizzato = 1;
    p[3].Memorizzato = 1;   // no name
    ecu::statoLive().AsseCampioniProva.Unita_Misura = QStringLiteral("n");
    const ColonneAcquisizione t = ColonneProva();
    EXPECT_EQ(TitoliAcquisizione(t), QByteArray("Samples;Time;Uno;Tre\r\nn;s;kPa;\r\n"));
    EXPECT_EQ(NumeroColonneProva(), 2);
}

// Whether a recording may be continued is told by its channels, whichever language titled
// them: its title lines against the mode's columns in each language file of the program folder.
TEST_F(FileAcq, TitleLines_TheSameChannelsInAnyLanguageContinue_OtherColumnsAreToldByTheFirstThatDiffers)
{
    // With a second language file in the folder, titles written in Italian can be matched while
    // English is in use.
    programma.copyDelivered(QStringLiteral("ITALIANO.L93"));
    auto &sel = ecu::stato().CanaliSelezionati;
    // Together with the sample and time columns these two make the four columns expected of the
    // chart-record mode.
    sel[0] = {ecu::Canale::P1, 1, 1};
    sel[1] = {ecu::Canale::TEMPGAS, 1, 1};
    // Gives the test-message mode a column of its own, so that titles belonging to the other mode
    // can be told from titles that merely differ.
    auto &p = ecu::statoLive().CanaliProva;
    p[0].Nome = QStringLiteral("Uno");
    p[0].Memorizzato = 1;
    const QStringList lingue = FileLingue();
    ASSERT_EQ(lingue, (QStringList{Percorso("INGLESE.L93"), Percorso("ITALIANO.L93")})) << "the one in use first";
    using E = ConfrontoColonne::Esito;
    // The members after esito matter only for Diverse. There colonna counts from 1 with sample and
    // time included, so a different unit of the first channel is column 3; it is 0 when the
    // columns present agree and only their number differs, as with 3 against 4.
    struct Caso
    {
        const char *nome;
        QByteArray inizio;
        bool prova;
        E esito;
        int colonna;
        bool unita;
        const char *nelFile, *qui;
        int colonneFile, colonneQui;
    };
    const QByteArray inglese = "Samples;Time;Gas pressure P1;Gas temperature\r\n;s;mbar;C\r\n";
    const Caso casi[] = {
        {"the same channels", inglese + "       1;   0.000;     100;      20\r\n", false, E::Stesse, 0, false, "", "", 0, 0},
        {"titled in Italian", "Campioni;Time;Pressione gas P1;Temperatura gas\r\n;s;mbar;C\r\n", false, E::Stesse, 0, false, "", "", 0, 0},
        {"lines ended by LF alone", "Samples;Time;Gas pressure P1;Gas temperature\n;s;mbar;C\n", false, E::Stesse, 0, false, "", "", 0, 0},
        {"the test message's in a chart-record mode", "Samples;Time;Uno\r\n;s;\r\n", false, E::AltroMessaggio, 0, false, "", "", 0, 0},
        {"the chart record's in the test-message mode", "Campioni;Time;Pressione gas P1;Temperatura gas\r\n;s;mbar;C\r\n", true,
         E::AltroMessaggio, 0, false, "", "", 0, 0},
        {"a channel fewer", "Samples;Time;Gas pressure P1\r\n;s;mbar\r\n", false, E::Diverse, 0, false, "", "", 3, 4},
        {"another channel, in Italian", "Campioni;Time;Pressione gas P1;MAP\r\n;s;mbar;mbar\r\n", false, E::Diverse, 4, false, "MAP",
         "Temperatura gas", 4, 4},
        {"another unit", "Samples;Time;Gas pressure P1;Gas temperature\r\n;s;bar;C\r\n", false, E::Diverse, 3, true, "bar", "mbar", 4, 4},
        {"cut in its titles", "Samples;Ti", false, E::Diverse, 2, false, "Ti", "Time", 2, 4},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The comparison works on the first bytes of a recording, not on a file, so the cases can
        // be cut anywhere, even inside a title.
        const ConfrontoColonne r = ConfrontoTitoli(c.inizio, c.prova, lingue);
        EXPECT_EQ(r.esito, c.esito);
        if (c.esito != E::Diverse)
            continue;
        EXPECT_EQ(r.colonna, c.colonna);
        EXPECT_EQ(r.unita, c.unita);
        EXPECT_EQ(r.nelFile, QLatin1String(c.nelFile));
        // The expected title is given in the language that the file's other titles match: against
        // an Italian file it is "Temperatura gas", although English is in use.
        EXPECT_EQ(r.qui, QLatin1String(c.qui));
        EXPECT_EQ(r.colonneFile, c.colonneFile);
        EXPECT_EQ(r.colonneQui, c.colonneQui);
    }
}

TEST_F(FileAcq, Append_TitlesOnlyIntoANewFileAndReadBack)
{
    const QString f = Percorso("A.ACQ");
    ASSERT_TRUE(AccodoAFileAcquisizione(f, "T;Time\r\n;s\r\n", "       1;   0.000\r\n"));
    // The titles are passed on every call; the second time the file already has them, and only the
    // sample line is added.
    ASSERT_TRUE(AccodoAFileAcquisizione(f, "T;Time\r\n;s\r\n", "       2;   0.100\r\n"));
    EXPECT_EQ(programma.read(QStringLiteral("A.ACQ")), QByteArray("T;Time\r\n;s\r\n       1;   0.000\r\n       2;   0.100\r\n"));
    const auto c = LeggoFileAcquisizione(f);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->titoli, (QStringList{QStringLiteral("T"), QStringLiteral("Time")}));
    // The empty first unit is kept as a field, so units and titles stay aligned by index.
    EXPECT_EQ(c->unita, (QStringList{QString(), QStringLiteral("s")}));
    ASSERT_EQ(c->righe.size(), 2);
    // The padding of the fields survives the reading; whoever needs a number has to trim it.
    EXPECT_EQ(c->righe[1], (QStringList{QStringLiteral("       2"), QStringLiteral("   0.100")}));
    EXPECT_FALSE(LeggoFileAcquisizione(Percorso("NONE.ACQ")).has_value());
}

TEST_F(FileAcq, Append_AShortWriteLeavesTheFileAsItWasAndANewFileIsRemoved)
{
    const QString f = Percorso("B.ACQ");
    const QByteArray titoli = "T;Time\r\n;s\r\n";
    ASSERT_TRUE(AccodoAFileAcquisizione(f, titoli, "       1;   0.000\r\n"));
    const QByteArray prima = programma.read(QStringLiteral("B.ACQ"));
    // A file-size limit a little above the file: the block goes in part, then the write fails
    // as on a full disk.
    rlimit vecchio{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &vecchio), 0);
    // By default SIGXFSZ ends the process when a write passes the limit; with the signal ignored
    // the write reports an error instead, which is the failure wanted here.
    const auto gestore = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = vecchio;
    // Only the soft limit is lowered: the hard one stays, so the old value can be set again
    // without privileges. The file holds 31 bytes, 12 of titles and 19 of one line, which makes
    // the limit 41.
    limite.rlim_cur = rlim_t(prima.size() + 10);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    // 48 lines of 19 bytes make 912, far beyond the 10 bytes still free in B.ACQ and beyond the
    // limit for a new file as well.
    QByteArray righe;
    for (int i = 2; i < 50; ++i)
        righe += QByteArray::number(i).rightJustified(8) + ";   0.000\r\n";
    // The results are kept and checked after the limit and the signal handler are restored,
    // because the limit holds for every file the process writes.
    const bool scritto = AccodoAFileAcquisizione(f, titoli, righe);
    // A new file whose titles and lines pass the limit.
    const bool nuovo = AccodoAFileAcquisizione(Percorso("C.ACQ"), titoli, righe);
    setrlimit(RLIMIT_FSIZE, &vecchio);
    std::signal(SIGXFSZ, gestore);
    EXPECT_FALSE(scritto);
    EXPECT_EQ(programma.read(QStringLiteral("B.ACQ")), prima) << "no half line";
    EXPECT_FALSE(nuovo);
    EXPECT_FALSE(programma.exists(QStringLiteral("C.ACQ")));
    // A folder that does not exist.
    EXPECT_FALSE(AccodoAFileAcquisizione(Percorso("MISSING/D.ACQ"), titoli, righe));
}

TEST_F(FileAcq, SettingsPath_TakenOnlyUnderTheRecordingsFolderWithItsExtension)
{
    const QString app = shell::stato().PercorsoApp;
    // The folders are created in upper case, while some of the values below name them in lower
    // case and must still lead to them.
    QDir().mkpath(programma.file(QStringLiteral("ARCHIVI/DIR_DATI/FIAT/PANDA")));
    // Backslashes, either case, trailing blanks and paths relative to the program folder are
    // accepted. A step up with "..", a place outside DIR_DATI, another extension or a name that is
    // nothing but the extension is refused.
    const struct
    {
        QString valore;
        bool preso;
    } casi[] = {
        {app + QStringLiteral("\\ARCHIVI\\DIR_DATI\\FIAT\\PANDA\\AB123CD.ACQ"), true},
        // Relative to the program folder, as the data sheet writes it.
        {QStringLiteral("ARCHIVI\\DIR_DATI\\FIAT\\PANDA\\AB123CD.ACQ"), true},
        {QStringLiteral("archivi\\dir_dati\\X.ACQ"), true},
        {QStringLiteral("ARCHIVI\\DIR_DATI\\..\\..\\X.ACQ"), false},
        {QStringLiteral("ARCHIVI\\X.ACQ"), false},
        {app + QStringLiteral("\\archivi\\dir_dati\\fiat\\panda\\ab123cd.acq  "), true},
        {app + QStringLiteral("\\ARCHIVI\\DIR_DATI\\X.ACQ"), true},
        {app + QStringLiteral("\\ARCHIVI\\DIR_DATI\\FIAT\\PANDA\\AB123CD.TXT"), false},
        {app + QStringLiteral("\\ARCHIVI\\DIR_DATI\\..\\..\\VARODEX93.ACQ"), false},
        {app + QStringLiteral("\\ARCHIVI\\DIR_DATI\\.ACQ"), false},
        {app + QStringLiteral("\\ARCHIVI\\X.ACQ"), false},
        {QStringLiteral("/tmp/X.ACQ"), false},
        {QStringLiteral("X.ACQ"), false},
        {QString(), false},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.valore.toStdString());
        // An empty result means refused; there is no other sign of it.
        const QString p = PercorsoAcquisizioneAmmesso(c.valore);
        EXPECT_EQ(!p.isEmpty(), c.preso) << p.toStdString();
        if (c.preso) {
            // An accepted value comes back as an absolute path with forward slashes and the
            // folders' real case, whatever form it was given in.
            EXPECT_TRUE(p.startsWith(programma.file(QStringLiteral("ARCHIVI/DIR_DATI/"))));
        }
    }
}

} // namespace
} // namespace charttests
