/*
 * Opens SQLite files under named Qt connections and completes their schema. AproDatabase runs one
 * Apertura: it encrypts a plain file if needed, opens and checks it, adds missing tables and
 * indexes, reopens, and takes the lasting lock when asked. The database steps go through passo,
 * which turns their result into success, one repair and retry, or a recorded failure. Connections
 * are found by name in Qt's registry, and the last outcome and its text stay in statoCatalogo()
 * after the connection is closed.
 */
#include "catalog/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QtDebug>

#include "catalog/DatabaseInterno.h"
#include "catalog/Motore.h"
#include "catalog/StatoCatalogo.h"

namespace catalog {

namespace {

// The result of one step inside a run. Fatto lets the run go on, Danneggiato may lead to a repair,
// and the others end the run.
enum class Esito { Fatto, Danneggiato, NonDatabase, PasswordRifiutata, Occupato, Errore };

// Every database file is made of whole pages of at least 512 bytes.
bool PagineIntere(const QString &percorsoFile)
{
    // 4096 passes, while 4100 leaves a remainder of 4 and fails. A missing file has size 0 and
    // fails too.
    const qint64 dimensione = QFileInfo(percorsoFile).size();
    return dimensione > 0 && dimensione % 512 == 0;
}

// With a password, a file of whole pages that the engine cannot read as a database is one
// the password does not open: an encrypted file shows nothing else of itself.
Esito classifico(const QSqlError &e, const QString &percorsoConPassword = {})
{
    // No error recorded means Fatto, so a caller that already knows its call failed must turn this
    // answer into Errore, as apro and tengoFile do.
    if (!e.isValid())
        return Esito::Fatto;
    bool ok = false;
    // The low byte of an extended SQLite code is its primary code: 261, a kind of busy, gives 5. A
    // code that is not a number leaves ok false and ends as Errore.
    const int codice = e.nativeErrorCode().toInt(&ok) & 0xff;
    if (ok && codice == SqliteCorrupt)
        return Esito::Danneggiato;
    if (ok && (codice == SqliteBusy || codice == SqliteLocked))
        return Esito::Occupato;
    if (ok && codice == SqliteNotADb)
        return !percorsoConPassword.isEmpty() && PagineIntere(percorsoConPassword) ? Esito::PasswordRifiutata
                                                                                  : Esito::NonDatabase;
    return Esito::Errore;
}


// One run of AproDatabase.
class Apertura
{
public:
    // The request is held by reference and must outlive this object.
    explicit Apertura(const RichiestaApertura &r) : r_(r) {}

    bool eseguo()
    {
        const QFileInfo fi(r_.percorsoFile);
        if (!r_.solaLettura)
            QDir().mkpath(fi.absolutePath());
        // Read before the open, which can create the file.
        const bool esiste = fi.exists();
        if (esiste && !r_.password.isEmpty() && fi.size() > 0 && FileSQLite(r_.percorsoFile) && !proteggo())
            return false;
        // A file its owner may not write is first opened read-only. It is made writable only if
        // the schema lacks something, so a complete one keeps its permissions.
        solaLettura_ = r_.solaLettura || (esiste && !(QFile::permissions(r_.percorsoFile) & QFileDevice::WriteOwner));
        bool ok = passo(QStringLiteral("open"), [this] { return apro(); });
        for (const Tabella &t : *r_.schema) {
            if (!ok)
                break;
            ok = completoTabella(t);
        }
        if (!ok) {
            ChiudoDatabase(r_.connessione);
            return false;
        }
        // The callers get a connection opened after the schema work.
        ok = passo(QStringLiteral("reopen"), [this] { return apro(false); });
        // The lock comes last because it belongs to the connection: the reopen above closes the
        // previous one and would drop it.
        if (ok && r_.esclusivo)
            ok = passo(QStringLiteral("exclusive lock"), [this] { return tengoFile(); });
        if (!ok)
            ChiudoDatabase(r_.connessione);
        return ok;
    }

private:
    // A plain file from an earlier version, opened with a password: protected once.
    bool proteggo()
    {
        QString errore;
        if (CifroFileDatabase(r_.percorsoFile, r_.password, &errore)) {
            qWarning("catalog: %s was a plain file; it is now encrypted, the plain file kept as .OLD",
                     qPrintable(r_.percorsoFile));
            return true;
        }
        fallisco(EsitoApertura::Errore,
                 QStringLiteral("%1 is a plain file of an earlier version and could not be protected with its "
                                "password: %2").arg(r_.percorsoFile, errore));
        return false;
    }

    // Opens the connection and reads the schema; a first open also checks the file's pages,
    // where a damaged file shows (and, when asked, its indexes against their tables).
    Esito apro(bool verifico = true)
    {
        // An exclusive open waits 0 ms, so a file in use by another program fails at once instead
        // of after attesaMs.
        QSqlDatabase db = AproConnessione(r_.connessione, r_.percorsoFile, solaLettura_, r_.password,
                                          r_.esclusivo ? 0 : r_.attesaMs);
        if (!db.isOpen()) {
            const Esito e = classifico(db.lastError(), r_.password.isEmpty() ? QString() : r_.percorsoFile);
            return e == Esito::Fatto ? Esito::Errore : e;
        }
        // The reopen skips the page check, done by the first open, but still reads the schema.
        // That matters because SQLite can put off reading the file until the first query.
        if (!verifico)
            return leggoSchema(db);
        QSqlQuery q(db);
        if (!q.exec(r_.verificoIndici ? QStringLiteral("PRAGMA integrity_check") : QStringLiteral("PRAGMA quick_check")))
            return classifico(q.lastError());
        // A sound file answers with the single row "ok"; otherwise the first row already describes
        // a problem.
        if (!q.next() || q.value(0).toString() != QStringLiteral("ok"))
            return Esito::Danneggiato;
        return leggoSchema(db);
    }

    // The lock of a write taken once and kept: with the exclusive locking mode SQLite
    // releases it only when the connection closes.
    Esito tengoFile()
    {
        // The order counts: the locking mode alone takes no lock, BEGIN EXCLUSIVE takes it, and
        // COMMIT ends the transaction while the mode keeps the lock.
        QSqlQuery q(Connessione(r_.connessione));
        for (const char *sql : {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE", "COMMIT"})
            if (!q.exec(QString::fromLatin1(sql)))
                return classifico(q.lastError()) == Esito::Fatto ? Esito::Errore : classifico(q.lastError());
        return Esito::Fatto;
    }

    Esito leggoSchema(QSqlDatabase &db)
    {
        // Cleared first because one run can read the schema several times, after a repair or a
        // change to writable. Names are stored in upper case, as SQLite compares them without
        // regard to case.
        tabelle_.clear();
        indici_.clear();
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'index')")))
            return classifico(q.lastError());
        while (q.next())
            (q.value(0).toString() == QStringLiteral("table") ? tabelle_ : indici_) << q.value(1).toString().toUpper();
        return Esito::Fatto;
    }

    bool completoTabella(const Tabella &t)
    {
        // Only the name is compared: an existing table is kept with whatever columns it has. The
        // table comes before its indexes, which cannot be created without it.
        if (!tabelle_.contains(t.nome.toUpper())) {
            if (!eseguoSql(t.nome, SqlCreoTabella(t)))
                return false;
            tabelle_ << t.nome.toUpper();
        }
        for (const Indice &i : t.indici) {
            // SQLite index names are unique in the whole database, not per table, so the stored
            // name is derived from both table and index.
            const QString salvato = NomeIndiceSalvato(t.nome, i.nome);
            if (indici_.contains(salvato.toUpper()) || (i.primario && haChiavePrimaria(t.nome)))
                continue;
            if (!eseguoSql(t.nome + u'.' + i.nome, SqlCreoIndice(t, i)))
                return false;
            indici_ << salvato.toUpper();
        }
        return true;
    }

    // A table that came with its own primary key keeps it; the list's primary index is
    // then not added.
    bool haChiavePrimaria(const QString &tabella)
    {
        QSqlQuery q(Connessione(r_.connessione));
        if (!q.exec(QStringLiteral("PRAGMA index_list(%1)").arg(Identificatore(tabella))))
            return false;
        // The "origin" column of index_list is "pk" for an index made by a PRIMARY KEY clause and
        // "c" for one made by CREATE INDEX.
        const int origine = q.record().indexOf(QStringLiteral("origin"));
        while (q.next())
            if (q.value(origine).toString() == QStringLiteral("pk"))
                return true;
        return false;
    }

    bool eseguoSql(const QString &oggetto, const QString &sql)
    {
        // Reached only when something is missing. A request that is itself read-only has an empty
        // schema and never gets here, so this lifts only the read-only state derived from the
        // file's permissions.
        if (solaLettura_ && !rendoScrivibile())
            return false;
        // The connection is looked up on each run of the step, since a repair in between closes it
        // and opens a new one under the same name.
        return passo(oggetto, [this, &sql] {
            QSqlQuery q(Connessione(r_.connessione));
            if (q.exec(sql))
                return Esito::Fatto;
            // An object created meanwhile by another handle counts as there.
            if (q.lastError().databaseText().contains(QStringLiteral("already exists")))
                return Esito::Fatto;
            return classifico(q.lastError());
        });
    }

    // The schema needs a write: the file is made writable for its owner and reopened.
    bool rendoScrivibile()
    {
        QFile f(r_.percorsoFile);
        if (!f.setPermissions(f.permissions() | QFileDevice::WriteOwner)) {
            fallisco(EsitoApertura::Errore, QStringLiteral("cannot make %1 writable").arg(r_.percorsoFile));
            return false;
        }
        // Must change before the reopen, because apro passes this flag on to the new connection.
        solaLettura_ = false;
        return passo(QStringLiteral("open"), [this] { return apro(); });
    }

    // Runs a step with the failure policy: a damaged file is repaired once for the step.
    bool passo(const QString &oggetto, const std::function<Esito()> &azione)
    {
        // Allows one repair per step, so the action runs at most twice: a second Danneggiato ends
        // in failure.
        bool riparato = false;
        for (;;) {
            const Esito e = azione();
            if (e == Esito::Fatto)
                return true;
            if (e == Esito::NonDatabase) {
                fallisco(EsitoApertura::NonDatabase,
                         QStringLiteral("%1 is not a database this program can read").arg(r_.percorsoFile));
                return false;
            }
            if (e == Esito::Occupato) {
                fallisco(EsitoApertura::Occupato,
                         QStringLiteral("%1 is held by another program (%2)").arg(r_.percorsoFile, oggetto));
                return false;
            }
            if (e == Esito::PasswordRifiutata) {
                fallisco(EsitoApertura::PasswordRifiutata,
                         QStringLiteral("%1 does not open with the password of the settings (a wrong password, "
                                        "or not a database)").arg(r_.percorsoFile));
                return false;
            }
            if (e == Esito::Errore) {
                fallisco(EsitoApertura::Errore, QStringLiteral("%1: %2 failed: %3")
                                                    .arg(r_.percorsoFile, oggetto, testoErrore()));
                return false;
            }
            if (riparato || !r_.ripara) {
                fallisco(EsitoApertura::Danneggiato,
                         QStringLiteral("%1 is damaged (%2)").arg(r_.percorsoFile, oggetto));
                return false;
            }
            riparato = true;
            // The connection is closed before the repair so that it does not hold the file the
            // repair works on.
            ChiudoDatabase(r_.connessione);
            if (!r_.ripara(r_.percorsoFile, r_.password)) {
                fallisco(EsitoApertura::Danneggiato,
                         QStringLiteral("%1 is damaged and could not be repaired").arg(r_.percorsoFile));
                return false;
            }
            // The names "open" and "reopen" steer the flow here and are not only message text.
            // Those steps open the connection themselves on the next turn; another step, such as
            // creating a table, needs it opened again first.
            if (oggetto != QStringLiteral("open") && oggetto != QStringLiteral("reopen")
                && apro() != Esito::Fatto) {
                fallisco(EsitoApertura::Danneggiato,
                         QStringLiteral("%1 is damaged after its repair").arg(r_.percorsoFile));
                return false;
            }
        }
    }

    QString testoErrore()
    {
        QSqlDatabase db = Connessione(r_.connessione);
        return db.isValid() ? db.lastError().databaseText() : QString();
    }

    void fallisco(EsitoApertura esito, const QString &testo)
    {
        // Closing a connection leaves these two values alone, so eseguo can close after a failure
        // and the reason can still be read.
        statoCatalogo().esitoUltimaApertura = esito;
        statoCatalogo().erroreUltimaApertura = testo;
        qWarning("catalog: %s", qPrintable(testo));
    }

    const RichiestaApertura &r_;
    bool solaLettura_ = false;
    // Upper-case names of the tables and indexes present, filled by leggoSchema and extended by
    // completoTabella.
    QSet<QString> tabelle_;
    QSet<QString> indici_;
};


} // namespace

bool AproDatabase(const RichiestaApertura &richiesta)
{
    // Reset at the start, so that a failure of an earlier open is not taken for this one's.
    statoCatalogo().esitoUltimaApertura = EsitoApertura::Aperto;
    statoCatalogo().erroreUltimaApertura.clear();
    // A read-only request must come with an empty schema, since adding a missing table would need
    // a write.
    if (richiesta.schema == nullptr || richiesta.connessione.isEmpty()
        || (richiesta.solaLettura && !richiesta.schema->empty()))
        return false;
    return Apertura(richiesta).eseguo();
}

StatoCatalogo &statoCatalogo()
{
    // Created on first use and shared by the whole process, so both catalogue handles and other
    // databases opened here write the same last outcome.
    static StatoCatalogo stato;
    return stato;
}

EsitoApertura UltimoEsito() { return statoCatalogo().esitoUltimaApertura; }
QString UltimoErrore() { return statoCatalogo().erroreUltimaApertura; }

void ChiudoDatabase(const QString &connessione)
{
    if (!QSqlDatabase::contains(connessione))
        return;
    {
        // The inner block destroys this handle before removeDatabase, because Qt warns and breaks
        // remaining handles if a connection is removed while in use. The false argument keeps a
        // closed connection from being opened just to close it.
        QSqlDatabase db = QSqlDatabase::database(connessione, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connessione);
}

void ChiudoConnessioniCartella(const QString &cartella)
{
    // The canonical path resolves links, so different spellings of one folder match. It is empty
    // for a folder that does not exist, and then nothing is closed.
    const QString radice = QDir(cartella).canonicalPath();
    if (radice.isEmpty())
        return;
    // connectionNames returns a list of its own, so removing connections inside the loop does not
    // disturb it.
    for (const QString &nome : QSqlDatabase::connectionNames()) {
        QString file;
        {
            file = QSqlDatabase::database(nome, false).databaseName();
        }
        // Only files directly in the folder match; a database in one of its subfolders stays open.
        if (!file.isEmpty() && QFileInfo(file).absoluteDir().canonicalPath() == radice)
            ChiudoDatabase(nome);
    }
}

QSqlDatabase Connessione(const QString &connessione)
{
    if (!QSqlDatabase::contains(connessione))
        return {};
    QSqlDatabase db = QSqlDatabase::database(connessione, false);
    // A registered but closed connection is answered with an invalid one and is not opened here.
    return db.isOpen() ? db : QSqlDatabase();
}

QSqlDatabase AproConnessione(const QString &nome, const QString &percorso, bool solaLettura,
                             const QString &password, int attesaMs)
{
    // Frees the name first: a name stands for one connection at a time, and older handles to it
    // become unusable.
    ChiudoDatabase(nome);
    QSqlDatabase db = QSqlDatabase::addDatabase(MotoreDatabase(), nome);
    db.setDatabaseName(percorso);
    QStringList opzioni;
    if (solaLettura)
        opzioni << QStringLiteral("OPEN_READONLY");
    // 0 is a real value, no waiting; only a negative one leaves the driver's default in place.
    // Read-only with 100 ms gives "OPEN_READONLY;BUSY_TIMEOUT=100".
    if (attesaMs >= 0)
        opzioni << QStringLiteral("BUSY_TIMEOUT=%1").arg(attesaMs);
    if (!opzioni.isEmpty())
        db.setConnectOptions(opzioni.join(u';'));
    if (!password.isEmpty())
        db.setPassword(password);
    // The options and password have to be set before this call to take effect. The handle is
    // returned also when the open fails, so the caller tests isOpen and reads lastError from it.
    db.open();
    return db;
}

namespace interno {

QString connessioneDiLavoro()
{
    // A fresh identifier in each name keeps working connections apart; with a fixed name,
    // AproConnessione would close one still in use.
    return QStringLiteral("catalog_lavoro_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace interno

} // namespace catalog
