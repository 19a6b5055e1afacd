/*
 * Runs the program's start in temporary folders and checks what it leaves on disk and in the
 * shared session state. Main takes a program folder and an edition and returns an outcome that may
 * also carry the instance lock and a read-only warning; CaricoFinestraPrincipale then continues
 * with the settings file and the load steps. Steps registered through RegistroInizializzazione and
 * RegistroCaricamento must be in place before the call that runs them. The tests talk to the start
 * through stato(), edizione() and the files of the fixture's folder, so each one prepares its
 * files first.
 */
#include "ShellFixture.h"
#include "shell/File.h"
#include "shell/Testi.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

using namespace shell;

using Avvio_ = ShellTest;

// The LIQUID folder depends on the whole edition name, not just on KPW in it: "V93M KPW" gets one
// and "TKR KPW" does not.
TEST_F(Avvio_, Main_InFreshFolder_MakesMapFoldersPerEdition)
{
    struct Caso
    {
        const char *edizione;
        const char *radice;
        bool liquid;
    } casi[] = {
        {"KPW", "DVN_MAPS", true}, {"V93M KPW", "DVN_MAPS", true}, {"93", "DVN_MAPS", false},
        {"TKR KPW", "DVN_MAPS", false}, {"TKRHVP", "HVP_MAPS", false},
    };
    for (const Caso &c : casi) {
        // Each case needs a new folder: the LIQUID folder made for "KPW" would otherwise still be
        // there and fail the "93" case. Being declared before the start's result, it is also
        // destroyed after it.
        testsupport::TempFolder cartella;
        Avvio avvio = Main(cartella.path(), QString::fromLatin1(c.edizione));
        ASSERT_EQ(avvio.esito, EsitoAvvio::Avviato) << c.edizione;
        const QString radice = QString::fromLatin1(c.radice);
        for (const char *tipo : {"LPG", "CNG", "LIQUID"}) {
            // For "93" this gives true for LPG and CNG and false for LIQUID, so the absence of a
            // folder is checked as well as its presence.
            const bool atteso = QByteArray(tipo) != "LIQUID" || c.liquid;
            EXPECT_EQ(QFileInfo(cartella.file(radice + u'/' + QLatin1String(tipo))).isDir(), atteso) << c.edizione << tipo;
            EXPECT_EQ(QFileInfo(cartella.file(QStringLiteral("USER_MAPS/") + QLatin1String(tipo))).isDir(), atteso)
                << c.edizione << tipo;
        }
        EXPECT_EQ(stato().PercorsoApp, cartella.path());
        // The working directory is reported with symbolic links resolved, so the expected path is
        // made canonical too, while PercorsoApp keeps the path as it was passed.
        EXPECT_EQ(QDir::currentPath(), QFileInfo(cartella.path()).canonicalFilePath());
    }
}

TEST_F(Avvio_, Main_DeletesLeftoverTemporariesAndKeepsOtherFiles)
{
    programma.write(QStringLiteral("MESSAGGI.TXT"), "old");
    programma.write(QStringLiteral("ORBMAPPA.TMP"), "old");
    programma.write(QStringLiteral("Mappa.tmp"), "old");
    programma.write(QStringLiteral("PARAM5B.INI"), "[X]\r\n");
    Avvio avvio = Main(programma.path() + u'/', QStringLiteral("KPW"));
    ASSERT_EQ(avvio.esito, EsitoAvvio::Avviato);
    EXPECT_EQ(stato().PercorsoApp, programma.path());   // no trailing separator
    EXPECT_FALSE(programma.exists(QStringLiteral("MESSAGGI.TXT")));
    EXPECT_FALSE(programma.exists(QStringLiteral("ORBMAPPA.TMP")));
    EXPECT_FALSE(programma.exists(QStringLiteral("Mappa.tmp")));
    EXPECT_TRUE(programma.exists(QStringLiteral("PARAM5B.INI")));
}

TEST_F(Avvio_, Main_RunsRegisteredInitialisationOnceAfterTheLanguage)
{
    programma.write(QStringLiteral("VARODEX93.INI"), "[IMPOSTAZIONI]\r\nLINGUA=INGLESE\r\n");
    programma.write(QStringLiteral("INGLESE.L93"), "[MDISEQF]\r\nCAPTION=x\r\n");
    QStringList visti;
    // The first step records the language and the parameter extension it finds, so
    // "1:INGLESE:.MW7" shows that both were set before it ran. Comparing the whole list also
    // proves the order of registration and that neither step ran twice.
    RegistroInizializzazione([&] { visti << QStringLiteral("1:") + stato().Lingua + u':' + edizione().EstParametri; });
    RegistroInizializzazione([&] { visti << QStringLiteral("2"); });
    Avvio avvio = Main(programma.path(), QStringLiteral("V93M"));
    ASSERT_EQ(avvio.esito, EsitoAvvio::Avviato);
    EXPECT_EQ(visti, QStringList({QStringLiteral("1:INGLESE:.MW7"), QStringLiteral("2")}));
}

TEST_F(Avvio_, Main_ResetsTheSessionState)
{
    // Both values differ from those expected after the start, so the checks pass only if Main
    // really resets them.
    stato().ModoOffline = true;
    stato().VideataAttiva = CodiceVideata::Grafici;
    Avvio avvio = Main(programma.path(), QString());
    ASSERT_EQ(avvio.esito, EsitoAvvio::Avviato);
    EXPECT_FALSE(stato().ModoOffline);
    EXPECT_EQ(stato().VideataAttiva, CodiceVideata::MenuPrincipale);
}

TEST_F(Avvio_, Main_KeepsTheLocaleDecimalSeparator)
{
    const std::pair<QLocale::Language, QChar> casi[] = {{QLocale::Italian, u','}, {QLocale::English, u'.'}};
    for (const auto &[lingua, separatore] : casi) {
        // The default locale has to be set before Main, which fills SeparatoreDecimale from it
        // during the start.
        QLocale::setDefault(QLocale(lingua));
        testsupport::TempFolder cartella;
        Avvio avvio = Main(cartella.path(), QString());
        ASSERT_EQ(avvio.esito, EsitoAvvio::Avviato);
        EXPECT_EQ(stato().SeparatoreDecimale, separatore);
    }
}

TEST_F(Avvio_, SecondInstance_IsRefusedWithTheLanguageText)
{
    programma.write(QStringLiteral("VARODEX93.INI"), "[IMPOSTAZIONI]\r\nLINGUA=INGLESE\r\n");
    programma.write(QStringLiteral("INGLESE.L93"), "[AVVIO]\r\nALTRAISTANZA=Already running\r\n");
    // Plays the first instance: as long as this pointer lives the folder is locked, and a second
    // request gets null even within the same process.
    std::unique_ptr<QLockFile> primo = BloccoIstanza(programma.path());
    ASSERT_TRUE(primo);
    EXPECT_FALSE(BloccoIstanza(programma.path()));

    bool inizializzato = false;
    RegistroInizializzazione([&] { inizializzato = true; });
    Avvio secondo = Main(programma.path(), QStringLiteral("KPW"));
    EXPECT_EQ(secondo.esito, EsitoAvvio::AltraIstanza);
    // The text comes from ALTRAISTANZA in the language file, so the language must be usable even
    // when the start is refused.
    EXPECT_EQ(MessaggioAvvio(secondo.esito), QStringLiteral("Already running"));
    // A refused start must leave no trace: no registered step has run and no map folder was made.
    EXPECT_FALSE(inizializzato);
    EXPECT_FALSE(programma.exists(QStringLiteral("DVN_MAPS")));

    // Releasing the lock is the only change, so the start that now succeeds shows that the lock
    // alone caused the refusal.
    primo.reset();
    EXPECT_EQ(Main(programma.path(), QStringLiteral("KPW")).esito, EsitoAvvio::Avviato);
}

TEST_F(Avvio_, Main_ReadOnlyProgramFolderStillStarts)
{
    programma.write(QStringLiteral("INGLESE.L93"), "[MDISEQF]\r\nCAPTION=x\r\n");
    QFile::setPermissions(programma.path(), QFile::ReadOwner | QFile::ExeOwner);
    // A superuser can write despite the permissions, which would make the test meaningless. The
    // write permission is given back before skipping so that the folder can be cleaned up.
    if (QFileInfo(programma.path()).isWritable()) {
        QFile::setPermissions(programma.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "the folder stays writable for this user";
    }
    QLockFile::LockError motivo = QLockFile::NoError;
    EXPECT_FALSE(BloccoIstanza(programma.path(), &motivo));
    // LockFailedError is what QLockFile reports when another holder has the lock. Any other error
    // means the lock file could not be made, which lets a read-only folder start instead of
    // passing for a second instance.
    EXPECT_NE(motivo, QLockFile::LockFailedError);
    Avvio avvio = Main(programma.path(), QString());
    // Restored before the checks, because a failing ASSERT leaves the test at once and would keep
    // the folder read-only.
    QFile::setPermissions(programma.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(avvio.esito, EsitoAvvio::Avviato);
    EXPECT_FALSE(avvio.blocco);
    ASSERT_TRUE(avvio.solaLettura);
    const QString avviso = AvvisoSolaLettura(*avvio.solaLettura);
    EXPECT_TRUE(avviso.contains(programma.path())) << avviso.toStdString();
}

TEST_F(Avvio_, FolderThatCannotBeWritten_IsToldAtStartWithTheSystemsReason)
{
    EXPECT_FALSE(MotivoCartellaNonScrivibile(programma.path()));
    programma.copyDelivered(QStringLiteral("INGLESE.L93"));
    programma.write(QStringLiteral("VARODEX93.INI"), "[IMPOSTAZIONI]\r\nLINGUA=INGLESE\r\n");
    EXPECT_FALSE(Main(programma.path(), QString()).solaLettura);

    // A folder no user can create files in (the kernel's, even for the superuser).
    const QString sistema = QStringLiteral("/sys");
    // The reason is asked for directly first, so that the warning Main produces can be compared
    // with the system's own words.
    const std::optional<CartellaNonScrivibile> motivo = MotivoCartellaNonScrivibile(sistema);
    if (!motivo)
        GTEST_SKIP() << "files can be created in " << sistema.toStdString();
    EXPECT_EQ(motivo->cartella, sistema);
    EXPECT_NE(motivo->errore, QFileDevice::NoError);
    EXPECT_FALSE(motivo->motivo.isEmpty());
    const QString prima = QDir::currentPath();
    Avvio avvio = Main(sistema, QString());
    // Main makes the program folder the working directory, so the earlier one is put back before
    // any ASSERT can end the test.
    QDir::setCurrent(prima);
    EXPECT_EQ(avvio.esito, EsitoAvvio::Avviato);
    ASSERT_TRUE(avvio.solaLettura);
    const QString avviso = AvvisoSolaLettura(*avvio.solaLettura);
    EXPECT_TRUE(avviso.contains(motivo->motivo)) << avviso.toStdString();
    EXPECT_TRUE(avviso.contains(sistema));
}

TEST_F(Avvio_, Main_MissingProgramFolderIsRefused)
{
    EXPECT_EQ(Main(programma.file(QStringLiteral("missing")), QString()).esito, EsitoAvvio::CartellaNonValida);
    // An empty path is refused like a missing folder; it does not stand for the current directory.
    EXPECT_EQ(Main(QString(), QString()).esito, EsitoAvvio::CartellaNonValida);
}

TEST_F(Avvio_, CreoFileImpostazioni_WritesDefaultsWhenMissing)
{
    CreoFileImpostazioni();
    const platform::ProfileFile ini(programma.file(QStringLiteral("VARODEX93.INI")));
    const std::pair<const char *, const char *> grafici[] = {
        {"Grafico_1", "0"}, {"Grafico_2", "2"}, {"Grafico_3", "1"}, {"Grafico_4", "8"}};
    // The fallback "-1" is none of the defaults, so a missing key cannot pass for a stored "0"
    // such as that of Grafico_1.
    for (const auto &[chiave, valore] : grafici)
        EXPECT_EQ(ini.readString(QStringLiteral("GRAFICI"), QString::fromLatin1(chiave), QStringLiteral("-1")),
                  QString::fromLatin1(valore))
            << chiave;
    EXPECT_EQ(ini.readString(QStringLiteral("SERIALE"), QStringLiteral("PORTA")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(ini.readString(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("IDENTITATESTER")), QStringLiteral("0000000000"));
    EXPECT_EQ(ini.readString(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("PASSWORDDIAGNOSTICA")), QStringLiteral("PRUWOK"));
    // Section and key are given in another case here: the lookup of defaults ignores case.
    EXPECT_EQ(ImpostazionePredefinita(QStringLiteral("impostazioni"), QStringLiteral("PasswordDiagnostica")),
              QStringLiteral("PRUWOK"));
    EXPECT_EQ(ImpostazionePredefinita(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("LINGUA")), QString());
    EXPECT_TRUE(ini.hasSection(QStringLiteral("ULTIMI_PERCORSI")));
    // LINGUA has no default, so it must not be written at all: getting the fallback "none" back
    // tells a missing key from an empty one.
    EXPECT_EQ(ini.readString(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("LINGUA"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_TRUE(programma.read(QStringLiteral("VARODEX93.INI")).contains("\r\n"));
}

TEST_F(Avvio_, CreoFileImpostazioni_KeepsExistingValuesAndAddsMissingDefaults)
{
    // File name, section and key are in lower case, and GRAFICI holds just one of its keys.
    // Defaults must therefore be merged key by key without regard to case: grafico_1 stays 5 while
    // Grafico_2 is added as 2.
    programma.write(QStringLiteral("varodex93.ini"),
                    "; own note\r\n[grafici]\r\ngrafico_1=5\r\n[SERIALE]\r\nPORTA=/dev/ttyS1\r\n[ULTIMI_PERCORSI]\r\nSALVAONLINE=\r\n");
    CreoFileImpostazioni();
    const platform::ProfileFile ini(programma.file(QStringLiteral("varodex93.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("GRAFICI"), QStringLiteral("Grafico_1")), QStringLiteral("5"));
    EXPECT_EQ(ini.readString(QStringLiteral("GRAFICI"), QStringLiteral("Grafico_2")), QStringLiteral("2"));
    EXPECT_EQ(ini.readString(QStringLiteral("SERIALE"), QStringLiteral("PORTA")), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(ini.readString(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("IDENTITATESTER")), QStringLiteral("0000000000"));
    EXPECT_TRUE(programma.read(QStringLiteral("varodex93.ini")).startsWith("; own note\r\n"));
    // The existing file is completed under its own name; no second one in upper case appears
    // beside it.
    EXPECT_FALSE(programma.exists(QStringLiteral("VARODEX93.INI")));
}

TEST_F(Avvio_, StartThenMainWindowLoad_SettingsHoldTheChartDefaults)
{
    // A start-up step that writes into the settings file before the main window loads.
    RegistroInizializzazione([] {
        // This write leaves a settings file without the chart keys. Defaults added only when the
        // file is missing would then never arrive, and Grafico_4 would read "-1" instead of "8".
        FileImpostazioni().writeString(QStringLiteral("ULTIMI_PERCORSI"), QStringLiteral("PROGARCHIVIO"), QString());
    });
    Avvio avvio = Main(programma.path(), QStringLiteral("KPW"));
    ASSERT_EQ(avvio.esito, EsitoAvvio::Avviato);
    CaricoFinestraPrincipale();
    const platform::ProfileFile ini(programma.file(QStringLiteral("VARODEX93.INI")));
    EXPECT_EQ(ini.readString(QStringLiteral("GRAFICI"), QStringLiteral("Grafico_4"), QStringLiteral("-1")), QStringLiteral("8"));
}

TEST_F(Avvio_, CaricoFinestraPrincipale_WritesSettingsThenRunsLoadSteps)
{
    bool impostazioniPresenti = false;
    // The file is looked for inside the step, since a check after the call could not tell whether
    // the settings were written before or after it.
    RegistroCaricamento([&] { impostazioniPresenti = programma.exists(QStringLiteral("VARODEX93.INI")); });
    CaricoFinestraPrincipale();
    EXPECT_TRUE(impostazioniPresenti);
}
