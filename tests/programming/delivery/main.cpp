// Writes the demonstration delivery for a run of the guided installation against ecusim:
// consegna_dimostrativa <delivery folder> [edition, default "93 KPW"]. The folder is then
// installed into the program folder by the data update (Utilities, F4, then Shift+F1) like any
// delivery.
#include "ConsegnaDimostrativa.h"

#include "shell/Stato.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList argomenti = app.arguments();
    QTextStream err(stderr);
    if (argomenti.size() < 2) {
        err << "usage: consegna_dimostrativa <delivery folder> [edition, default \"93 KPW\"]\n";
        return 2;
    }
    shell::ImpostoEdizione(argomenti.size() > 2 ? argomenti[2] : QStringLiteral("93 KPW"));
    QString errore;
    if (!consegna::CreoConsegna(argomenti[1], &errore)) {
        err << errore << "\n";
        return 1;
    }
    QTextStream(stdout) << "demonstration delivery written under " << argomenti[1] << "\n";
    return 0;
}
