// Installs the made-up files of a software update into a program folder, for a run of the
// tool against ecusim: installo_aggiornamento [--edition <edition>] <program folder>
// (the edition may also follow the folder, as before). The level-12 loader's test scheme is
// added to the folder's VARODEX93.INI when it has none. --help tells the usage; an unknown
// option, a missing folder or a folder that does not exist is refused and nothing is written.
#include "FileProvaAggiornamento.h"

#include "shell/Stato.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Installs the software update's test files (loaders, standard software, products file, "
        "the level-12 loader's scheme) into a program folder, for a run against ecusim."));
    parser.addHelpOption();
    const QCommandLineOption edizione(QStringList{QStringLiteral("e"), QStringLiteral("edition")},
                                      QStringLiteral("Edition of the program folder (default \"93 KPW\")."),
                                      QStringLiteral("edition"));
    parser.addOption(edizione);
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("The program folder, which must exist."));
    parser.addPositionalArgument(QStringLiteral("edition"), QStringLiteral("The edition, as --edition gives it."),
                                 QStringLiteral("[edition]"));
    QTextStream err(stderr);
    if (!parser.parse(app.arguments())) {
        err << parser.errorText() << "\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    const QStringList posizionali = parser.positionalArguments();
    if (posizionali.isEmpty() || posizionali.size() > 2 || (posizionali.size() == 2 && parser.isSet(edizione))) {
        err << parser.helpText();
        return 2;
    }
    const QString cartella = posizionali[0];
    if (!QFileInfo(cartella).isDir()) {
        err << "the program folder " << cartella << " does not exist: nothing was installed\n";
        return 2;
    }
    const QString testoEdizione = parser.isSet(edizione) ? parser.value(edizione)
                                  : posizionali.size() > 1 ? posizionali[1]
                                                           : QStringLiteral("93 KPW");
    shell::ImpostoEdizione(testoEdizione);
    if (!provaaggiornamento::InstalloFile(cartella, shell::edizione().FileProdotti)) {
        err << "cannot write the files under " << cartella << "\n";
        return 1;
    }
    QFile ini(QDir(cartella).filePath(QStringLiteral("VARODEX93.INI")));
    QByteArray testo;
    if (ini.open(QIODevice::ReadOnly)) {
        testo = ini.readAll();
        ini.close();
    }
    if (!testo.contains("[CARICATORE12]")) {
        if (!testo.isEmpty() && !testo.endsWith('\n'))
            testo += "\r\n";
        testo += provaaggiornamento::SezioneSchema();
        if (!ini.open(QIODevice::WriteOnly) || ini.write(testo) != testo.size()) {
            err << "cannot write " << ini.fileName() << "\n";
            return 1;
        }
    }
    QTextStream(stdout) << "software-update test files installed under " << cartella << "\n";
    return 0;
}
