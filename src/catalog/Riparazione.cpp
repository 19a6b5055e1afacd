#include "catalog/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

#include <filesystem>

#include "catalog/DatabaseInterno.h"
#include "catalog/Motore.h"
#include "platform/WholeFile.h"

namespace catalog {

using interno::connessioneDiLavoro;

namespace {

// A sibling of a file with another extension: "SENSORI93.MDB" -> "SENSORI93.REP".
QString fratello(const QString &percorsoFile, const QString &estensione)
{
    const QFileInfo fi(percorsoFile);
    QString nome = fi.fileName();
    const qsizetype punto = nome.lastIndexOf(u'.');
    if (punto > 0)
        nome.truncate(punto);
    return fi.dir().filePath(nome + u'.' + estensione);
}

bool sostituisco(const QString &nuovo, const QString &destinazione)
{
    std::error_code ec;
    std::filesystem::rename(nuovo.toStdString(), destinazione.toStdString(), ec);
    return !ec;
}

// A copy of the file under another name, written whole or not at all; a failure is logged.
bool copioIntero(const QString &origine, const QString &destinazione)
{
    const platform::WholeFileResult scritto = platform::copyWholeFile(origine, destinazione);
    if (!scritto)
        qWarning("catalog: %s not copied to %s: %s", qPrintable(origine), qPrintable(destinazione),
                 qPrintable(scritto.reason));
    return bool(scritto);
}

bool integro(const QString &percorso, const QString &password)
{
    const QString nome = connessioneDiLavoro();
    bool ok = false;
    {
        QSqlDatabase db = AproConnessione(nome, percorso, true, password);
        QSqlQuery q(db);
        ok = db.isOpen() && q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next()
             && q.value(0).toString() == QStringLiteral("ok");
    }
    ChiudoDatabase(nome);
    return ok;
}

// Writes the whole database, schema and rows, into a new file: encrypted with passwordCopia,
// or plain when it is empty. The engine's export rebuilds every table and index, so the copy
// comes out compacted. The file is opened for writing though nothing is written to it: an
// attached database is opened the way its connection was.
bool esporto(const QString &origine, const QString &passwordOrigine, const QString &copia,
             const QString &passwordCopia, QString *errore = nullptr)
{
    const QString nome = connessioneDiLavoro();
    bool ok = false;
    {
        QSqlDatabase db = AproConnessione(nome, origine, false, passwordOrigine);
        QSqlQuery q(db);
        ok = db.isOpen() && q.prepare(QStringLiteral("ATTACH DATABASE ? AS copia KEY ?"));
        if (ok) {
            q.addBindValue(copia);
            q.addBindValue(passwordCopia.isEmpty() ? QStringLiteral("") : ChiaveGrezza(passwordCopia, copia));
            ok = q.exec();
        }
        ok = ok && q.exec(QStringLiteral("SELECT sqlcipher_export('copia')"));
        if (!ok && errore)
            *errore = db.isOpen() ? q.lastError().databaseText() : db.lastError().databaseText();
        q.finish();
        QSqlQuery(db).exec(QStringLiteral("DETACH DATABASE copia"));
    }
    ChiudoDatabase(nome);
    return ok;
}

// Copies the rows of one table until the first one that cannot be read.
void copioRighe(QSqlDatabase &da, QSqlDatabase &a, const QString &tabella)
{
    QSqlQuery leggo(da);
    leggo.setForwardOnly(true);
    QSqlQuery scrivo(a);
    bool preparata = false;
    int copiate = 0;
    const bool letta = leggo.exec(QStringLiteral("SELECT * FROM %1").arg(Identificatore(tabella)));
    while (letta && leggo.next()) {
        const QSqlRecord r = leggo.record();
        if (!preparata) {
            QStringList posti;
            for (int i = 0; i < r.count(); ++i)
                posti << QStringLiteral("?");
            preparata = scrivo.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                           .arg(Identificatore(tabella), posti.join(u',')));
            if (!preparata)
                break;
        }
        for (int i = 0; i < r.count(); ++i)
            scrivo.bindValue(i, r.value(i));
        if (scrivo.exec())
            ++copiate;
    }
    if (!letta || leggo.lastError().isValid())
        qWarning("catalog: table %s recovered only in part (%d rows)", qPrintable(tabella), copiate);
}

// Builds the copy from what can still be read: the schema, then each table's rows, then
// the indexes (an index that cannot be built is left for the schema completion).
bool recupero(const QString &origine, const QString &copia, const QString &password)
{
    const QString nomeDa = connessioneDiLavoro();
    const QString nomeA = connessioneDiLavoro();
    bool ok = false;
    {
        QSqlDatabase da = AproConnessione(nomeDa, origine, true, password);
        QSqlDatabase a = AproConnessione(nomeA, copia, false, password);
        QSqlQuery schema(da);
        if (da.isOpen() && a.isOpen()
            && schema.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                          "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
                                          "ORDER BY type = 'index', rowid"))) {
            ok = true;
            a.transaction();
            while (schema.next()) {
                QSqlQuery crea(a);
                const bool tabella = schema.value(0).toString() == QStringLiteral("table");
                if (!crea.exec(schema.value(2).toString())) {
                    if (tabella) {
                        ok = false;
                        break;
                    }
                    continue;
                }
                if (tabella) {
                    crea.finish();
                    copioRighe(da, a, schema.value(1).toString());
                }
            }
            ok = ok && a.commit();
        }
    }
    ChiudoDatabase(nomeDa);
    ChiudoDatabase(nomeA);
    return ok;
}

} // namespace

bool FileSQLite(const QString &percorsoFile)
{
    QFile f(percorsoFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() == 0)
        return true;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

bool RiparoFileDatabase(const QString &percorsoFile, const QString &password)
{
    if (password.isEmpty() && !FileSQLite(percorsoFile))
        return false;
    const QString copia = fratello(percorsoFile, QStringLiteral("REP"));
    const QString riserva = CopiaDanneggiata(percorsoFile);
    if (QFile::exists(copia) && !QFile::remove(copia))
        return false;
    // The engine's export copies a table's index pages as they are when it can, a damaged
    // index with them: a copy that fails its check is made again row by row, its indexes built
    // afresh from the rows.
    const bool copiata = (esporto(percorsoFile, password, copia, password) && integro(copia, password))
                         || (QFile::remove(copia), recupero(percorsoFile, copia, password) && integro(copia, password));
    const bool ok = copiata && copioIntero(percorsoFile, riserva) && sostituisco(copia, percorsoFile);
    if (!ok)
        QFile::remove(copia);
    return ok;
}

QString CopiaDanneggiata(const QString &percorsoFile)
{
    return fratello(percorsoFile, QStringLiteral("BAK"));
}

bool RiparoDatabase(const QString &percorsoBase, const QString &password)
{
    return RiparoFileDatabase(percorsoBase + QStringLiteral(".MDB"), password);
}

bool CifroFileDatabase(const QString &percorsoFile, const QString &password, QString *errore)
{
    const auto fallito = [&](const QString &motivo) {
        if (errore && errore->isEmpty())
            *errore = motivo;
        return false;
    };
    if (password.isEmpty() || !FileSQLite(percorsoFile))
        return fallito(QStringLiteral("not a plain database file"));
    const QString copia = fratello(percorsoFile, QStringLiteral("REP"));
    const QString chiaro = fratello(percorsoFile, QStringLiteral("OLD"));
    if (QFile::exists(copia) && !QFile::remove(copia))
        return fallito(QStringLiteral("cannot remove %1").arg(copia));
    bool ok = esporto(percorsoFile, {}, copia, password, errore);
    ok = ok && (integro(copia, password) || fallito(QStringLiteral("the encrypted copy failed its check")));
    ok = ok && (copioIntero(percorsoFile, chiaro) || fallito(QStringLiteral("cannot write %1").arg(chiaro)));
    ok = ok && (sostituisco(copia, percorsoFile) || fallito(QStringLiteral("cannot replace the file")));
    if (!ok)
        QFile::remove(copia);
    return ok;
}

} // namespace catalog
