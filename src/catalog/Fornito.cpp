#include "catalog/Fornito.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include <filesystem>

#include "catalog/Database.h"
#include "catalog/Schema.h"

namespace catalog {

QStringList IstruzioniScript(const QString &script)
{
    QStringList istruzioni;
    QString corrente;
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

bool CreoCatalogoFornito(const QString &percorsoFile, const QString &scriptRighe, QString *errore)
{
    const QString temporaneo = percorsoFile + QStringLiteral(".nuovo");
    QFile::remove(temporaneo);
    QDir().mkpath(QFileInfo(percorsoFile).absolutePath());
    Schema completo = SchemaCatalogo();
    for (const Tabella &t : TabelleSoloFornite())
        completo.push_back(t);
    const QString connessione = QStringLiteral("catalog_fornito");
    RichiestaApertura r;
    r.connessione = connessione;
    r.percorsoFile = temporaneo;
    r.schema = &completo;
    bool ok = AproDatabase(r);
    if (!ok && errore)
        *errore = UltimoErrore();
    ok = ok && EseguoScript(Connessione(connessione), scriptRighe, errore);
    ChiudoDatabase(connessione);
    if (ok) {
        std::error_code ec;
        std::filesystem::rename(temporaneo.toStdString(), percorsoFile.toStdString(), ec);
        ok = !ec;
        if (!ok && errore)
            *errore = QString::fromStdString(ec.message());
    }
    if (!ok)
        QFile::remove(temporaneo);
    return ok;
}

} // namespace catalog
