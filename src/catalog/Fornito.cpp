/*
 * Builds a database file under a temporary name and gives it its real name only once schema and
 * rows are both in. StrumentoFornito reads the script once and hands its text to creo for each
 * file. CreoCatalogoFornito extends the schema list and passes on to CreoDatabaseFornito, which
 * opens the file through AproDatabase, runs the rows with EseguoScript, closes the connection and
 * renames.
 */
#include "catalog/Fornito.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <filesystem>

#include "catalog/Database.h"
#include "catalog/Schema.h"

namespace catalog {

QStringList IstruzioniScript(const QString &script)
{
    QStringList istruzioni;
    QString corrente;
    // Null outside quotes, else the quote that opened the text. A doubled quote, as in 'it''s',
    // closes and reopens at once, so its semicolons stay protected.
    QChar virgolette;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!virgolette.isNull()) {
            corrente += c;
            if (c == virgolette)
                virgolette = QChar();
        } else if (c == u'\'' || c == u'"') {
            virgolette = c;
            corrente += c;
        } else if (c == u'-' && i + 1 < script.size() && script[i + 1] == u'-') {
            while (i < script.size() && script[i] != u'\n')
                ++i;
            // The loop stopped on the line end and the outer ++i skips it; without this one,
            // "a--x" and "b" on the next line would join as "ab".
            corrente += u'\n';
        } else if (c == u';') {
            if (!corrente.trimmed().isEmpty())
                istruzioni << corrente.trimmed();
            corrente.clear();
        } else {
            corrente += c;
        }
    }
    if (!corrente.trimmed().isEmpty())
        istruzioni << corrente.trimmed();
    return istruzioni;
}

bool EseguoScript(QSqlDatabase db, const QString &script, QString *errore)
{
    if (!db.transaction()) {
        if (errore)
            *errore = db.lastError().text();
        return false;
    }
    for (const QString &istruzione : IstruzioniScript(script)) {
        QSqlQuery q(db);
        if (!q.exec(istruzione)) {
            if (errore)
                *errore = q.lastError().databaseText() + QStringLiteral(": ") + istruzione.left(200);
            q.finish();
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

bool CreoDatabaseFornito(const QString &percorsoFile, const Schema &schema, const QString &scriptRighe,
                         QString *errore, const QString &password)
{
    const QString temporaneo = percorsoFile + QStringLiteral(".nuovo");
    // A leftover of an interrupted run would be completed by AproDatabase and get the rows on top
    // of its old ones.
    QFile::remove(temporaneo);
    QDir().mkpath(QFileInfo(percorsoFile).absolutePath());
    const QString connessione = QStringLiteral("catalog_fornito");
    RichiestaApertura r;
    r.connessione = connessione;
    r.percorsoFile = temporaneo;
    r.password = password;
    r.schema = &schema;
    bool ok = AproDatabase(r);
    if (!ok && errore)
        *errore = UltimoErrore();
    ok = ok && EseguoScript(Connessione(connessione), scriptRighe, errore);
    // Closed before the rename, and also after a failure, so that no connection stays on the
    // temporary file.
    ChiudoDatabase(connessione);
    if (ok) {
        std::error_code ec;
        // This rename replaces an existing file, which QFile::rename refuses to do.
        std::filesystem::rename(temporaneo.toStdString(), percorsoFile.toStdString(), ec);
        ok = !ec;
        if (!ok && errore)
            *errore = QString::fromStdString(ec.message());
    }
    if (!ok)
        QFile::remove(temporaneo);
    return ok;
}

bool CreoCatalogoFornito(const QString &percorsoFile, const QString &scriptRighe, QString *errore,
                         const QString &password)
{
    Schema completo = SchemaCatalogo();
    for (const Tabella &t : TabelleSoloFornite())
        completo.push_back(t);
    return CreoDatabaseFornito(percorsoFile, completo, scriptRighe, errore, password);
}

int StrumentoFornito(const QStringList &argomenti, const CreoFileFornito &creo)
{
    if (argomenti.size() < 3) {
        QTextStream(stderr) << "usage: " << argomenti.value(0) << " <rows.sql> <database file>...\n";
        return 2;
    }
    QFile script(argomenti[1]);
    if (!script.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "cannot read " << argomenti[1] << "\n";
        return 1;
    }
    const QString righe = QString::fromUtf8(script.readAll());
    // The first failure ends the run; files written before it stay.
    for (qsizetype i = 2; i < argomenti.size(); ++i) {
        QString errore;
        if (!creo(argomenti[i], righe, &errore)) {
            QTextStream(stderr) << argomenti[i] << ": " << errore << "\n";
            return 1;
        }
    }
    return 0;
}

} // namespace catalog
