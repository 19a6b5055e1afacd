// Build-time tool: writes the delivered catalogue files from the schema list and a script of
// rows. Usage: creo_catalogo <rows.sql> <catalogue file>...
#include <QCoreApplication>

#include "catalog/Fornito.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return catalog::StrumentoFornito(app.arguments(), &catalog::CreoCatalogoFornito);
}
