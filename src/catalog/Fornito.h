#pragma once
// The catalogue delivered beside the program, and the test fixtures: a catalogue file
// built from the schema list and a script of rows.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace catalog {

// The statements of an SQL script, split at the semicolons outside quotes, with "--"
// comments removed.
QStringList IstruzioniScript(const QString &script);

// Runs every statement of a script in one transaction; false (and nothing kept) at the
// first failing statement, whose text goes to *errore.
bool EseguoScript(QSqlDatabase db, const QString &script, QString *errore = nullptr);

// Writes a catalogue file: the whole schema list, the delivered-only tables, then the rows
// of the script. The file appears whole or not at all; one already there is replaced.
bool CreoCatalogoFornito(const QString &percorsoFile, const QString &scriptRighe, QString *errore = nullptr);

} // namespace catalog
