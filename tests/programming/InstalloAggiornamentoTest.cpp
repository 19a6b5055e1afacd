// The tool that installs the software update's test files, run as the installer runs it: its
// help, the options and folders it refuses without writing anything, and an install.
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace installoaggiornamentotest {

// Runs the built tool as a child process in a temporary folder and judges it by its exit code, its
// printed text and the files left on disk. Eseguo starts it and gathers the code and the text into
// one value. One test goes through a table of help and refused arguments and expects an empty
// folder after each; the other installs into the temporary folder and looks for the expected
// files.
struct Esito
{
    int codice = -1;
    QString uscita;
    QString errori;
};

// The tool run in a working folder of its own.
Esito Eseguo(const QString &cartellaLavoro, const QStringList &argomenti)
{
    QProcess p;
    p.setWorkingDirectory(cartellaLavoro);
    p.start(QStringLiteral(INSTALLO_AGGIORNAMENTO), argomenti);
    // A tool still running after 30 s, or one that did not start, fails here, but the test goes
    // on, since EXPECT does not return.
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

TEST(InstalloAggiornamento, HelpAndRefusedArgumentsWriteNothing)
{
    struct Caso
    {
        const char *nome;
        QStringList argomenti;
        int codice;
        bool aiuto;   // the usage is printed
    };
    // TooMany names the existing folder ".", so its refusal comes from the extra argument and not
    // from a missing folder.
    const Caso casi[] = {
        {"Help", {QStringLiteral("--help")}, 0, true},
        {"ShortHelp", {QStringLiteral("-h")}, 0, true},
        {"UnknownOption", {QStringLiteral("--force"), QStringLiteral("cartella")}, 2, true},
        {"NoFolder", {}, 2, true},
        {"MissingFolder", {QStringLiteral("non-esiste")}, 2, false},
        {"TooMany", {QStringLiteral("."), QStringLiteral("93"), QStringLiteral("altro")}, 2, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        testsupport::TempFolder lavoro;
        const Esito e = Eseguo(lavoro.path(), c.argomenti);
        EXPECT_EQ(e.codice, c.codice) << e.errori.toStdString();
        EXPECT_EQ((e.uscita + e.errori).contains(QStringLiteral("folder")), true) << "the folder argument is told";
        if (c.aiuto) {
            EXPECT_TRUE((e.uscita + e.errori).contains(QStringLiteral("--edition")));
        }
        // Without Hidden in the filter, a hidden file left behind would go unseen.
        EXPECT_TRUE(QDir(lavoro.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
            << "nothing written in the working folder";
    }
}

TEST(InstalloAggiornamento, InstallsIntoAnExistingFolderWithTheEditionGiven)
{
    // The empty list covers an install with the edition left to the tool.
    for (const QStringList &edizione : {QStringList{}, QStringList{QStringLiteral("--edition"), QStringLiteral("93")}}) {
        testsupport::TempFolder programma;
        const Esito e = Eseguo(programma.path(), edizione + QStringList{programma.path()});
        EXPECT_EQ(e.codice, 0) << e.errori.toStdString();
        for (const char *file : {"CARICATORE/JRM93_12.S19", "SOFTWARE/STD.S19", "VARODEX93.INI"})
            EXPECT_TRUE(QFileInfo::exists(programma.file(QLatin1String(file)))) << file;
        EXPECT_TRUE(programma.read(QStringLiteral("VARODEX93.INI")).contains("[CARICATORE12]"));
    }
}

} // namespace installoaggiornamentotest
