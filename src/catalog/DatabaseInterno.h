#pragma once
// Connections of the catalogue layer's own work (repairs, checks), apart from the callers'.
#include <QSqlDatabase>
#include <QString>

namespace catalog::interno {

// A fresh connection name.
QString connessioneDiLavoro();
// Opens a connection of that name on the file, replacing one held under the name.
QSqlDatabase aproConnessione(const QString &nome, const QString &percorso, bool solaLettura,
                             const QString &password = {});

} // namespace catalog::interno
