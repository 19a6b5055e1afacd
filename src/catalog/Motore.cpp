/*
 * Lets Qt's SQL classes work on plain and encrypted SQLite files through a driver over the
 * SQLCipher library. MotoreDatabase registers the driver under its name; Driver opens the sqlite3
 * handle and gives it the raw key that ChiaviDerivate derives and caches. Each Risultato owns one
 * prepared statement, and its rows go from sqlite3_step through passo and leggoRiga into righe_,
 * where data reads them. Results register with their driver, because their statements must be
 * finalized before the handle closes. A statement goes through prepare, exec and fetch in that
 * order.
 */
#include "catalog/Motore.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlDriverCreator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringList>
#include <QVariant>

#include <vector>

// The encryption entry points (sqlite3_key) are declared only with the codec enabled.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <openssl/evp.h>

namespace catalog {

namespace motore {

constexpr auto NomeDriver = "CATALOG_SQLCIPHER";
// Milliseconds a statement waits for a lock when the connect options carry no BUSY_TIMEOUT.
constexpr int AttesaPredefinita = 5000;

// The engine's file format: the key is derived from the password with PBKDF2-HMAC-SHA1 over
// the file's salt, its first 16 bytes.
constexpr int IterazioniChiave = 64000;
constexpr int LunghezzaChiave = 32;
constexpr int LunghezzaSale = 16;

// One cache entry: password and salt together are what is searched for, chiave is the derived
// result.
struct ChiaveDerivata
{
    QByteArray password;
    QByteArray sale;
    QByteArray chiave;
};

// The derivation is slow on purpose, and the catalogue is opened before every lookup: each
// password and salt is derived once per session and the engine then gets the raw key.
// New files of the session all take the session's one salt, so that their key too is derived
// once; they share a password anyway.
class ChiaviDerivate
{
public:
    // The engine's raw-key form, x'<key><salt>', for the file at percorso.
    QByteArray chiaveGrezza(const QByteArray &password, const QString &percorso)
    {
        QByteArray sale;
        QFile f(percorso);
        if (f.open(QIODevice::ReadOnly))
            sale = f.read(LunghezzaSale);
        // A file that is missing, empty or shorter than 16 bytes has no salt yet, so it gets the
        // session's. A plain SQLite file yields its header text here, and the key made from that
        // fails the check in Driver::open.
        if (sale.size() < LunghezzaSale)
            sale = saleSessione();
        // 32 key bytes and 16 salt bytes give 64 + 32 = 96 hex digits, 99 characters with the x
        // and the two quotes.
        return "x'" + chiave(password, sale).toHex() + sale.toHex() + "'";
    }

private:
    QByteArray saleSessione()
    {
        // Made at the first need from the operating system's random source, then unchanged until
        // the program ends.
        if (saleSessione_.isEmpty()) {
            saleSessione_.resize(LunghezzaSale);
            QRandomGenerator::system()->generate(saleSessione_.begin(), saleSessione_.end());
        }
        return saleSessione_;
    }

    // The reference points into derivate_, and the next derivation may move or erase the entry;
    // use it before calling again.
    const QByteArray &chiave(const QByteArray &password, const QByteArray &sale)
    {
        for (const ChiaveDerivata &c : derivate_)
            if (c.password == password && c.sale == sale)
                return c.chiave;
        QByteArray k(LunghezzaChiave, '\0');
        PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                               reinterpret_cast<const unsigned char *>(sale.constData()), int(sale.size()),
                               IterazioniChiave, LunghezzaChiave, reinterpret_cast<unsigned char *>(k.data()));
        constexpr std::size_t Massimo = 64;
        // Entries stand in the order they were derived, so with 64 held the 65th drops the oldest
        // one, even if it was used a moment ago. A dropped key is simply derived again when asked
        // for.
        if (derivate_.size() >= Massimo)
            derivate_.erase(derivate_.begin());
        derivate_.push_back({password, sale, k});
        return derivate_.back().chiave;
    }

    QByteArray saleSessione_;
    std::vector<ChiaveDerivata> derivate_;
};

// One cache for the whole process, created at the first call, so that Driver::open and
// ChiaveGrezza share keys and the session's salt.
ChiaviDerivate &chiavi()
{
    static ChiaviDerivate c;
    return c;
}

QSqlError erroreSqlite(sqlite3 *db, const QString &testo, QSqlError::ErrorType tipo, int codice)
{
    // The handle's message is more precise than the general text for the code, but exists only
    // with a handle. The numeric code travels as the error's native code, where callers can tell a
    // lock from damage.
    const QString dettaglio = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(codice));
    return QSqlError(testo, dettaglio, tipo, QString::number(codice));
}

// The type of a record's field after the column's declared type.
QMetaType tipoDichiarato(const char *dichiarato)
{
    // SQLite gives no declared type for a computed column such as count(*), hence the null test;
    // such a column ends up as text. Lower case makes "INTEGER" and "integer" equal.
    const QString t = QString::fromUtf8(dichiarato ? dichiarato : "").toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("int"))
        return QMetaType::fromType<int>();
    // Only numeric is matched by its beginning, so that "numeric(10,2)" counts as a double too.
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("real")
        || t.startsWith(QLatin1String("numeric")))
        return QMetaType::fromType<double>();
    if (t == QLatin1String("blob"))
        return QMetaType::fromType<QByteArray>();
    if (t == QLatin1String("boolean") || t == QLatin1String("bool"))
        return QMetaType::fromType<bool>();
    return QMetaType::fromType<QString>();
}

class Driver;

// One statement: prepared once, run with its bound values, its rows stepped as they are
// asked for. Rows already stepped are kept unless the query is forward-only.
class Risultato : public QSqlResult
{
public:
    explicit Risultato(const Driver *driver);
    ~Risultato() override;

    // Releases the statement before its connection closes.
    void finalizzo()
    {
        if (stmt_)
            sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        righe_.clear();
        primaRiga_ = 0;
        corrente_ = -1;
        // With no statement left, passo must find nothing to step. The object itself stays usable:
        // prepare starts with this same clean-up.
        finito_ = true;
        primaPronta_ = false;
        setActive(false);
        setAt(QSql::BeforeFirstRow);
    }

protected:
    bool reset(const QString &sql) override { return prepare(sql) && exec(); }

    bool prepare(const QString &sql) override;
    bool exec() override;

    QVariant data(int i) override
    {
        // No current row, or a column outside it, gives an invalid variant, which isNull reports
        // as null.
        if (corrente_ < 0 || i < 0 || i >= righe_[std::size_t(corrente_)].size())
            return {};
        return righe_[std::size_t(corrente_)].at(i);
    }
    bool isNull(int i) override { return data(i).isNull(); }

    bool fetch(int i) override
    {
        // A forward-only query has dropped the rows before primaRiga_, so going back fails instead
        // of returning a wrong row.
        if (i < 0 || (isForwardOnly() && i < primaRiga_))
            return false;
        // Steps until row i is held. With rows 0 and 1 kept, fetch(3) steps twice and corrente_
        // becomes 3; forward-only, each step replaces the row, so primaRiga_ becomes 3 and
        // corrente_ 0.
        while (primaRiga_ + int(righe_.size()) <= i)
            if (!passo())
                return false;
        corrente_ = i - primaRiga_;
        setAt(i);
        return true;
    }
    bool fetchNext() override { return fetch(at() == QSql::BeforeFirstRow ? 0 : at() + 1); }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override
    {
        // The number of rows is known only by stepping to the end. At the end passo returns before
        // it clears anything, so the last row is still held even when forward-only.
        while (passo()) {
        }
        if (righe_.empty())
            return false;
        corrente_ = int(righe_.size()) - 1;
        setAt(primaRiga_ + corrente_);
        return true;
    }
    bool fetchPrevious() override { return at() > 0 && fetch(at() - 1); }

    // SQLite does not know the number of rows in advance; -1 is Qt's value for an unknown size.
    int size() override { return -1; }
    int numRowsAffected() override { return cambiate_; }
    QVariant lastInsertId() const override;
    QSqlRecord record() const override;
    void detachFromResultSet() override
    {
        // The reset ends the statement's read and with it its hold on the file, while the
        // statement stays prepared for another exec. Rows already kept can still be read.
        if (stmt_)
            sqlite3_reset(stmt_);
        finito_ = true;
        primaPronta_ = false;
    }

private:
    sqlite3 *db() const;
    // Steps one row on and keeps it (alone when forward-only); false at the end or on an error.
    bool passo();
    QVariantList leggoRiga() const;
    bool lego(const QVariantList &valori);

    sqlite3_stmt *stmt_ = nullptr;
    std::vector<QVariantList> righe_;
    int primaRiga_ = 0;               // the row number of righe_.front()
    int corrente_ = -1;               // index in righe_ of the current row
    bool primaPronta_ = false;        // exec stepped the first row already
    // No further row may be stepped; true also before the first exec.
    bool finito_ = true;
    // Taken in exec, because a later statement on the same connection changes the engine's own
    // counter.
    int cambiate_ = 0;
};

class Driver : public QSqlDriver
{
public:
    explicit Driver(QObject *genitore = nullptr) : QSqlDriver(genitore) {}
    ~Driver() override { close(); }

    bool hasFeature(DriverFeature f) const override
    {
        // NamedPlaceholders is not claimed, so Qt rewrites ":name" to "?" before prepare and
        // passes the values by position, as lego expects them.
        switch (f) {
        case Transactions:
        case PreparedQueries:
        case PositionalPlaceholders:
        case LastInsertId:
        case BLOB:
        case Unicode:
        case FinishQuery:
        case SimpleLocking:
            return true;
        default:
            return false;
        }
    }

    bool open(const QString &percorso, const QString &, const QString &password, const QString &, int,
              const QString &opzioni) override
    {
        if (isOpen())
            close();
        bool soloLettura = false;
        int attesa = AttesaPredefinita;
        for (const QString &o : opzioni.split(u';', Qt::SkipEmptyParts)) {
            const QString t = o.trimmed();
            // The prefix is 13 characters long, so "BUSY_TIMEOUT=250" gives 250. Text that is not
            // a number gives 0, which means no waiting; unknown options are ignored.
            if (t == QLatin1String("OPEN_READONLY"))
                soloLettura = true;
            else if (t.startsWith(QLatin1String("BUSY_TIMEOUT=")))
                attesa = t.mid(13).toInt();
        }
        // Read-only never creates the file, so a missing one is an error; the other mode creates
        // it.
        const int modo = soloLettura ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        int rc = sqlite3_open_v2(percorso.toUtf8().constData(), &db_, modo, nullptr);
        // Extended codes keep the primary code in the low byte: 261 is 5 (busy) plus 256. Code
        // that compares a native error with a primary code must mask it with 0xFF first.
        if (rc == SQLITE_OK)
            rc = sqlite3_extended_result_codes(db_, 1);
        // Set before the key check below, since that check reads the file and may itself meet a
        // lock.
        if (rc == SQLITE_OK)
            rc = sqlite3_busy_timeout(db_, attesa);
        // The key must be given before anything reads the file. Without a password no key is set
        // and the file is treated as plain SQLite.
        if (rc == SQLITE_OK && !password.isEmpty()) {
            const QByteArray chiave = chiavi().chiaveGrezza(password.toUtf8(), percorso);
            rc = sqlite3_key(db_, chiave.constData(), int(chiave.size()));
            // The key is checked at once by reading the schema: a file the password does not
            // open fails here, before any statement could take it for an empty database.
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            // A failed open usually still leaves a handle, which holds the message; so the error
            // is read first and the handle closed after.
            setLastError(erroreSqlite(db_, QStringLiteral("Error opening database"), QSqlError::ConnectionError, rc));
            sqlite3_close_v2(db_);
            db_ = nullptr;
            setOpenError(true);
            return false;
        }
        setOpen(true);
        setOpenError(false);
        return true;
    }

    void close() override
    {
        if (!isOpen() && db_ == nullptr)
            return;
        // An unfinalized statement would keep the handle alive after sqlite3_close_v2, and the
        // file with it. The results outlive this call as objects, but without a statement.
        for (Risultato *r : risultati_)
            r->finalizzo();
        risultati_.clear();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        setOpen(false);
        setOpenError(false);
    }

    QSqlResult *createResult() const override { return new Risultato(this); }

    bool beginTransaction() override { return eseguo("BEGIN", QStringLiteral("Unable to begin transaction")); }
    bool commitTransaction() override { return eseguo("COMMIT", QStringLiteral("Unable to commit transaction")); }
    bool rollbackTransaction() override
    {
        return eseguo("ROLLBACK", QStringLiteral("Unable to rollback transaction"));
    }

    QString escapeIdentifier(const QString &nome, IdentifierType) const override
    {
        // A name already in quotes is left alone, as quoting twice would change it. Otherwise
        // inner quotes are doubled: a"b becomes "a""b".
        if (isIdentifierEscaped(nome, TableName))
            return nome;
        QString n = nome;
        n.replace(u'"', QStringLiteral("\"\""));
        return u'"' + n + u'"';
    }

    // The pointer travels as void *, so a caller must take it out as that type. It stays the
    // driver's own and is null while the connection is closed.
    QVariant handle() const override { return QVariant::fromValue(static_cast<void *>(db_)); }

    // The columns of a table in order, each with its declared type and whether it is NOT NULL;
    // empty for a table the file lacks.
    QSqlRecord record(const QString &tabella) const override
    {
        QSqlRecord r;
        sqlite3_stmt *q = nullptr;
        const QString sql = QStringLiteral("PRAGMA table_info(%1)").arg(escapeIdentifier(tabella, TableName));
        if (db_ == nullptr || sqlite3_prepare16_v2(db_, sql.constData(), -1, &q, nullptr) != SQLITE_OK) {
            sqlite3_finalize(q);
            return r;
        }
        // Rows of (cid, name, type, notnull, dflt_value, pk).
        while (sqlite3_step(q) == SQLITE_ROW) {
            // The strings are copied at once, because SQLite's pointers hold only until the next
            // step.
            QSqlField f(QString(static_cast<const QChar *>(sqlite3_column_text16(q, 1))),
                        tipoDichiarato(reinterpret_cast<const char *>(sqlite3_column_text(q, 2))), tabella);
            f.setRequired(sqlite3_column_int(q, 3) != 0);
            r.append(f);
        }
        sqlite3_finalize(q);
        return r;
    }

    // The names of the tables, views or SQLite's own tables of the file.
    QStringList tables(QSql::TableType tipo) const override
    {
        QStringList nomi;
        QString sql;
        // Any type other than these three, such as QSql::AllTables, gets tables, SQLite's own
        // tables and views together.
        if (tipo == QSql::Tables)
            sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
        else if (tipo == QSql::Views)
            sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'");
        else if (tipo == QSql::SystemTables)
            sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'sqlite_%'");
        else
            sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')");
        sqlite3_stmt *q = nullptr;
        if (db_ != nullptr && sqlite3_prepare16_v2(db_, sql.constData(), -1, &q, nullptr) == SQLITE_OK)
            while (sqlite3_step(q) == SQLITE_ROW)
                nomi << QString(static_cast<const QChar *>(sqlite3_column_text16(q, 0)));
        sqlite3_finalize(q);
        return nomi;
    }

    sqlite3 *db() const { return db_; }
    void registro(Risultato *r) const { risultati_.push_back(r); }
    void tolgo(Risultato *r) const { std::erase(risultati_, r); }

private:
    // The transaction statements return no rows and so bypass Risultato. On a closed connection
    // the result is false and no error is set.
    bool eseguo(const char *sql, const QString &testo)
    {
        if (!isOpen())
            return false;
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            setLastError(erroreSqlite(db_, testo, QSqlError::TransactionError, rc));
            return false;
        }
        return true;
    }

    sqlite3 *db_ = nullptr;
    // Not owned: Qt deletes the results, and each takes itself off the list. Mutable because
    // createResult is const and a new result registers from there.
    mutable std::vector<Risultato *> risultati_;
};

Risultato::Risultato(const Driver *driver) : QSqlResult(driver)
{
    driver->registro(this);
}

Risultato::~Risultato()
{
    // Qt clears the driver pointer when the driver is destroyed first; its close has by then
    // finalized the registered statements.
    if (const auto *d = static_cast<const Driver *>(driver()))
        d->tolgo(this);
    if (stmt_)
        sqlite3_finalize(stmt_);
}

sqlite3 *Risultato::db() const
{
    const auto *d = static_cast<const Driver *>(driver());
    // Null without a driver or while it is closed; prepare tests this before it calls the engine.
    return d ? d->db() : nullptr;
}

bool Risultato::prepare(const QString &sql)
{
    finalizzo();
    if (db() == nullptr) {
        setLastError(QSqlError(QStringLiteral("Database not open"), {}, QSqlError::ConnectionError));
        return false;
    }
    const void *resto = nullptr;
    // The length is in bytes and includes the terminator: "SELECT 1" has 8 characters, so 18
    // bytes. The engine compiles the first statement only and points resto just past it.
    const int rc = sqlite3_prepare16_v2(db(), sql.constData(), int((sql.size() + 1) * sizeof(QChar)), &stmt_, &resto);
    if (rc != SQLITE_OK) {
        setLastError(erroreSqlite(db(), QStringLiteral("Unable to execute statement"), QSqlError::StatementError, rc));
        finalizzo();
        return false;
    }
    const qsizetype fine = static_cast<const QChar *>(resto) - sql.constData();
    // In "SELECT 1; SELECT 2" fine is 9 and " SELECT 2" is left over, so the text is refused
    // rather than half run. Blanks after the semicolon pass; a comment there does not.
    if (fine < sql.size() && !sql.mid(fine).trimmed().isEmpty()) {
        setLastError(QSqlError(QStringLiteral("Unable to execute multiple statements at a time"), {},
                               QSqlError::StatementError, QString::number(SQLITE_MISUSE)));
        finalizzo();
        return false;
    }
    return true;
}

bool Risultato::lego(const QVariantList &valori)
{
    // Too few values would leave parameters NULL without notice, so any difference in number is
    // refused before the first bind.
    if (valori.size() != sqlite3_bind_parameter_count(stmt_)) {
        setLastError(QSqlError(QStringLiteral("Parameter count mismatch"), {}, QSqlError::StatementError,
                               QString::number(SQLITE_RANGE)));
        return false;
    }
    for (int i = 0; i < int(valori.size()); ++i) {
        const QVariant &v = valori[i];
        // SQLite counts parameters from 1, the list from 0.
        const int n = i + 1;
        int rc = SQLITE_OK;
        // Tested before the type, since a null variant converted by its type would be stored as 0
        // or empty text instead of NULL.
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt_, n);
        } else {
            switch (v.typeId()) {
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes the engine take its own copy; b is gone at the end of
                // this case, long before the statement is stepped. The text cases below rely on
                // the same.
                rc = sqlite3_bind_blob(stmt_, n, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                rc = sqlite3_bind_int(stmt_, n, v.toInt());
                break;
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
                // Unsigned int belongs here because 4294967295 does not fit a signed 32-bit int.
                rc = sqlite3_bind_int64(stmt_, n, v.toLongLong());
                break;
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                // SQLite integers are signed, so the 64 bits are kept as they are: 2^64 - 1 is
                // stored, and read back, as -1.
                rc = sqlite3_bind_int64(stmt_, n, qint64(v.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, n, v.toDouble());
                break;
            case QMetaType::QDateTime: {
                // Stored as text with the year first and milliseconds last, so values of one time
                // zone sort by time.
                const QString t = v.toDateTime().toString(Qt::ISODateWithMs);
                rc = sqlite3_bind_text16(stmt_, n, t.constData(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QTime: {
                // Fixed width with leading zeros, so 09:05 sorts before 10:00 as text.
                const QString t = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
                rc = sqlite3_bind_text16(stmt_, n, t.constData(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
                break;
            }
            default: {
                // Strings come here, and types without a case of their own, such as QDate, which
                // Qt writes as year-month-day.
                const QString t = v.toString();
                rc = sqlite3_bind_text16(stmt_, n, t.constData(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            setLastError(erroreSqlite(db(), QStringLiteral("Unable to bind parameters"), QSqlError::StatementError, rc));
            return false;
        }
    }
    return true;
}

bool Risultato::exec()
{
    // Also reached after a successful prepare of empty text or of a comment alone, for which
    // SQLite makes no statement.
    if (stmt_ == nullptr) {
        setLastError(QSqlError(QStringLiteral("No statement prepared"), {}, QSqlError::StatementError));
        return false;
    }
    // Parameters cannot be bound while a run is still open, so the reset comes first. Rows and
    // position of the previous run are dropped before anything can fail.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    righe_.clear();
    primaRiga_ = 0;
    corrente_ = -1;
    primaPronta_ = false;
    setAt(QSql::BeforeFirstRow);
    setActive(false);
    if (!lego(boundValues()))
        return false;
    // The first step does the whole work of an INSERT or UPDATE and brings out a lock or
    // constraint error as a failed exec. For a SELECT it already stands on the first row, which
    // primaPronta_ leaves for passo to collect.
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        setLastError(erroreSqlite(db(), QStringLiteral("Unable to fetch row"), QSqlError::StatementError, rc));
        sqlite3_reset(stmt_);
        return false;
    }
    // The engine's counter moves only with INSERT, UPDATE and DELETE; after a SELECT it still
    // shows the count of the last such statement.
    cambiate_ = sqlite3_changes(db());
    finito_ = rc == SQLITE_DONE;
    primaPronta_ = rc == SQLITE_ROW;
    setSelect(sqlite3_column_count(stmt_) > 0);
    setActive(true);
    return true;
}

QVariantList Risultato::leggoRiga() const
{
    QVariantList riga;
    const int colonne = sqlite3_column_count(stmt_);
    riga.reserve(colonne);
    for (int i = 0; i < colonne; ++i) {
        // The type follows the value stored in this row, not the column's declaration, so one
        // column may give a number in one row and text in the next.
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            riga << QVariant(qint64(sqlite3_column_int64(stmt_, i)));
            break;
        case SQLITE_FLOAT:
            riga << QVariant(sqlite3_column_double(stmt_, i));
            break;
        case SQLITE_NULL:
            // A null variant of string type: isNull is true and toString gives empty text.
            riga << QVariant(QMetaType::fromType<QString>());
            break;
        case SQLITE_BLOB:
            riga << QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt_, i)),
                                        sqlite3_column_bytes(stmt_, i)));
            break;
        default:
            // The length comes from the byte count, two bytes a character, so text with a zero
            // character inside is not cut short.
            riga << QVariant(QString(static_cast<const QChar *>(sqlite3_column_text16(stmt_, i)),
                                     sqlite3_column_bytes16(stmt_, i) / qsizetype(sizeof(QChar))));
            break;
        }
    }
    return riga;
}

bool Risultato::passo()
{
    if (stmt_ == nullptr || !isSelect())
        return false;
    // When exec left the first row waiting, it is read without a step; stepping here would lose
    // it.
    if (!primaPronta_) {
        if (finito_)
            return false;
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE)
                setLastError(erroreSqlite(db(), QStringLiteral("Unable to fetch row"), QSqlError::ConnectionError, rc));
            // Stepping a finished statement again would restart it from its first row, which this
            // flag prevents. The reset then ends the read, so that a query read to its end no
            // longer holds a lock.
            finito_ = true;
            sqlite3_reset(stmt_);
            return false;
        }
    }
    primaPronta_ = false;
    if (isForwardOnly()) {
        // The row being dropped still counts in the numbering: with row 4 held, primaRiga_ goes
        // from 4 to 5 before row 5 is added.
        primaRiga_ += int(righe_.size());
        righe_.clear();
        corrente_ = -1;
    }
    righe_.push_back(leggoRiga());
    return true;
}

QVariant Risultato::lastInsertId() const
{
    sqlite3 *d = db();
    // The value belongs to the connection, not to this statement, so it must be read before
    // another insert runs on it.
    return d ? QVariant(qint64(sqlite3_last_insert_rowid(d))) : QVariant();
}

QSqlRecord Risultato::record() const
{
    QSqlRecord r;
    // isSelect is set by exec, so a statement newly prepared on this object may still give an
    // empty record.
    if (stmt_ == nullptr || !isSelect())
        return r;
    const int colonne = sqlite3_column_count(stmt_);
    for (int i = 0; i < colonne; ++i) {
        const QString nome = QString(static_cast<const QChar *>(sqlite3_column_name16(stmt_, i)));
        r.append(QSqlField(nome, tipoDichiarato(sqlite3_column_decltype(stmt_, i))));
    }
    return r;
}

} // namespace motore

QString ChiaveGrezza(const QString &password, const QString &percorsoFile)
{
    // The result depends on the file's state at the moment of the call: an existing file's own
    // salt is used, a new one's is the session's. The text is hex digits, so Latin-1 loses
    // nothing.
    return QString::fromLatin1(motore::chiavi().chiaveGrezza(password.toUtf8(), percorsoFile));
}

QString MotoreDatabase()
{
    // The static runs the registration once, at the first call, and Qt then owns the creator.
    // Taking the driver's name from this function therefore guarantees that it is registered
    // before a connection is added.
    static const bool registrato = [] {
        QSqlDatabase::registerSqlDriver(QString::fromLatin1(motore::NomeDriver),
                                        new QSqlDriverCreator<motore::Driver>);
        return true;
    }();
    Q_UNUSED(registrato);
    return QString::fromLatin1(motore::NomeDriver);
}

} // namespace catalog
