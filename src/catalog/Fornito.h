#pragma once
// The databases delivered beside the program, and the test fixtures: a database file built
// from a schema list and a script of rows.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

#include "catalog/Schema.h"

namespace catalog {

// The statements of an SQL script, split at the semicolons outside quotes, with "--"
// comments removed.
QStringList IstruzioniScript(const QString &script);

// Runs every statement of a script in one transaction; false (and nothing kept) at the
// first failing statement, whose text goes to *errore.
bool EseguoScript(QSqlDatabase db, const QString &script, QString *errore = nullptr);

// Writes a delivered database file: the tables of the schema list, then the rows of the
// script, encrypted with the password (a plain file without one). The file appears whole or
// not at all; one already there is replaced.
bool CreoDatabaseFornito(const QString &percorsoFile, const Schema &schema, const QString &scriptRighe,
                         QString *errore = nullptr, const QString &password = {});

// The catalogue file: the whole schema list and the delivered-only tables, then the rows.
bool CreoCatalogoFornito(const QString &percorsoFile, const QString &scriptRighe, QString *errore = nullptr,
                         const QString &password = {});

// The body of the build-time tools that write delivered files: arguments <tool> <rows.sql>
// <file>...; each file is written by creo from the script's rows. Returns the exit code
// (0 done, 1 a file failed, 2 wrong arguments), with the reason on the standard error.
using CreoFileFornito = std::function<bool(const QString &percorsoFile, const QString &scriptRighe, QString *errore)>;
int StrumentoFornito(const QStringList &argomenti, const CreoFileFornito &creo);

} // namespace catalog
