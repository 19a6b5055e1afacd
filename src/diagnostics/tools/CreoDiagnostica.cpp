// Build-time tool: writes the delivered diagnostics databases from the schema list and a
// script of rows, encrypted with the default diagnostics password of the settings.
// Usage: creo_diagnostica <rows.sql> <database file>...
#include <QCoreApplication>

#include "catalog/Catalogo.h"
#include "catalog/Fornito.h"
#include "diagnostics/DatabaseDiagnostica.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString password = catalog::PasswordPredefinita(QString::fromLatin1(diagnostics::ChiavePasswordDiagnostica));
    return catalog::StrumentoFornito(app.arguments(), [&](const QString &file, const QString &righe, QString *errore) {
        return catalog::CreoDatabaseFornito(file, diagnostics::SchemaDiagnostica(), righe, errore, password);
    });
}
