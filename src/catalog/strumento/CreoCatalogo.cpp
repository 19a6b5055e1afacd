// Build-time tool: writes the delivered catalogue files from the schema list and a script of
// rows. Usage: creo_catalogo <rows.sql> <catalogue file>...
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "catalog/Fornito.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList argomenti = app.arguments();
    if (argomenti.size() < 3) {
        QTextStream(stderr) << "usage: creo_catalogo <rows.sql> <catalogue file>...\n";
        return 2;
    }
    QFile script(argomenti[1]);
    if (!script.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << argomenti[1] << "\n";
        return 1;
    }
    const QString righe = QString::fromUtf8(script.readAll());
    for (qsizetype i = 2; i < argomenti.size(); ++i) {
        QString errore;
        if (!catalog::CreoCatalogoFornito(argomenti[i], righe, &errore)) {
            QTextStream(stderr) << argomenti[i] << ": " << errore << "\n";
            return 1;
        }
    }
    return 0;
}
