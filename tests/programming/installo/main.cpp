// Installs the made-up files of a software update into a program folder, for a run of the
// tool against ecusim: installo_aggiornamento <program folder> [edition]. The level-12
// loader's test scheme is added to the folder's VARODEX93.INI when it has none.
#include "FileProvaAggiornamento.h"

#include "shell/Stato.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList argomenti = app.arguments();
    QTextStream err(stderr);
    if (argomenti.size() < 2) {
        err << "usage: installo_aggiornamento <program folder> [edition, default \"93 KPW\"]\n";
        return 2;
    }
    const QString cartella = argomenti[1];
    shell::ImpostoEdizione(argomenti.size() > 2 ? argomenti[2] : QStringLiteral("93 KPW"));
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
