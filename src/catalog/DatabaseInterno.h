#pragma once
// Connections of the catalogue layer's own work (repairs, checks), apart from the callers'.
#include <QSqlDatabase>
#include <QString>

namespace catalog::interno {

// A fresh connection name.
QString connessioneDiLavoro();
// Opens a connection of that name on the file, replacing one held under the name;
// senzaAttesa: a file locked by another connection fails at once.
QSqlDatabase aproConnessione(const QString &nome, const QString &percorso, bool solaLettura,
                             const QString &password = {}, bool senzaAttesa = false);

} // namespace catalog::interno
