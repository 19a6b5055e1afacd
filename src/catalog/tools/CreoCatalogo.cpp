// Build-time tool: writes the delivered catalogue files from the schema list and a script of
// rows, encrypted with the default catalogue password of the settings.
// Usage: creo_catalogo <rows.sql> <catalogue file>...
#include <QCoreApplication>

#include "catalog/Catalogo.h"
#include "catalog/Fornito.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString password = catalog::PasswordPredefinita(QString::fromLatin1(catalog::ChiavePassword));
    return catalog::StrumentoFornito(app.arguments(), [&](const QString &file, const QString &righe, QString *errore) {
        return catalog::CreoCatalogoFornito(file, righe, errore, password);
    });
}
