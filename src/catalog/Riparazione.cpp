#include "catalog/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

#include <filesystem>

#include "catalog/DatabaseInterno.h"

namespace catalog {

using interno::aproConnessione;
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

// A copy of the file under another name, written whole or not at all.
bool copioIntero(const QString &origine, const QString &destinazione)
{
    QFile in(origine);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(destinazione);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray blocco = in.read(1 << 16);
        if (blocco.isEmpty() || out.write(blocco) != blocco.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

bool integro(const QString &percorso)
{
    const QString nome = connessioneDiLavoro();
    bool ok = false;
    {
        QSqlDatabase db = aproConnessione(nome, percorso, true);
        QSqlQuery q(db);
        ok = db.isOpen() && q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next()
             && q.value(0).toString() == QStringLiteral("ok");
    }
    ChiudoDatabase(nome);
    return ok;
}

bool compatto(const QString &origine, const QString &copia)
{
    const QString nome = connessioneDiLavoro();
    bool ok = false;
    {
        QSqlDatabase db = aproConnessione(nome, origine, true);
        QSqlQuery q(db);
        ok = db.isOpen() && q.prepare(QStringLiteral("VACUUM INTO ?"));
        if (ok) {
            q.addBindValue(copia);
            ok = q.exec();
        }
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
bool recupero(const QString &origine, const QString &copia)
{
    const QString nomeDa = connessioneDiLavoro();
    const QString nomeA = connessioneDiLavoro();
    bool ok = false;
    {
        QSqlDatabase da = aproConnessione(nomeDa, origine, true);
        QSqlDatabase a = aproConnessione(nomeA, copia, false);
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

bool RiparoFileDatabase(const QString &percorsoFile)
{
    if (!FileSQLite(percorsoFile))
        return false;
    const QString copia = fratello(percorsoFile, QStringLiteral("REP"));
    const QString riserva = fratello(percorsoFile, QStringLiteral("BAK"));
    if (QFile::exists(copia) && !QFile::remove(copia))
        return false;
    const bool ok = (compatto(percorsoFile, copia) || (QFile::remove(copia), recupero(percorsoFile, copia)))
                    && integro(copia) && copioIntero(percorsoFile, riserva)
                    && sostituisco(copia, percorsoFile);
    if (!ok)
        QFile::remove(copia);
    return ok;
}

bool RiparoDatabase(const QString &percorsoBase)
{
    return RiparoFileDatabase(percorsoBase + QStringLiteral(".MDB"));
}


} // namespace catalog
