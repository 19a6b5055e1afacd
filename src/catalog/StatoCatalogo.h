#pragma once
// Session state of the catalogue layer: the outcome of the last database open and the
// catalogue password once read from the settings file.
#include <QString>

#include <optional>

#include "catalog/Catalogo.h"
#include "catalog/Database.h"

namespace catalog {

struct StatoCatalogo
{
    EsitoApertura esitoUltimaApertura = EsitoApertura::Aperto;
    QString erroreUltimaApertura;           // names files and objects, never the password
    std::optional<QString> passwordCatalogo;  // read once from the settings file
    GuastoCatalogo guastoCatalogo;            // the catalogue's failed opens

    void reset() { *this = StatoCatalogo(); }
};

StatoCatalogo &statoCatalogo();

} // namespace catalog
