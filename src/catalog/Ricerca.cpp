/*
 * Turns table, index and column names into SELECT statements and hands the rows back as Riga
 * values. Index seeks and walks go through cerco, which compares the leading key columns, while
 * condition lists go through SelezionoRighe; both end in eseguo, which binds the values, runs the
 * statement and collects the rows. Index and condition names are looked up in a Tabella entry
 * before they enter the SQL text. The typed readers of Riga build on vuoto, numero and testo, so a
 * Null, a missing column and an unusable value come out alike as nullopt.
 */
#include "catalog/Ricerca.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include "catalog/Database.h"
#include "catalog/Schema.h"

namespace catalog {

namespace {

bool numerico(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// The entry of a table and the key columns of one of its indexes, or nothing for names
// that are not in the schema list.
const Tabella *tabellaNota(const QString &tabella)
{
    const Tabella *t = TabellaCatalogo(tabella);
    if (t == nullptr)
        qWarning("catalog: %s is not a catalogue table", qPrintable(tabella));
    return t;
}

// Refusing more values than the index has columns is what lets cerco read campi[k] for each value
// unchecked: three values on a two-column index give a warning and nullptr. Fewer values are fine
// and make a seek on the leading columns.
const Indice *indiceNoto(const Tabella &t, const QString &indice, qsizetype valori)
{
    const Indice *i = t.indice(indice);
    if (i == nullptr || valori > i->campi.size()) {
        qWarning("catalog: %s has no index %s for %d values", qPrintable(t.nome), qPrintable(indice),
                 int(valori));
        return nullptr;
    }
    return i;
}

// The closing rowid settles the order of rows with equal keys, which SQL otherwise leaves open. An
// index on A and B gives "A, B, rowid", each name as Identificatore writes it.
QString ordineIndice(const Indice &i)
{
    QStringList c;
    for (const QString &campo : i.campi)
        c << Identificatore(campo);
    c << QStringLiteral("rowid");
    return c.join(QStringLiteral(", "));
}

// A bound boolean is stored as 1 or 0.
QVariant valoreLegato(const QVariant &v)
{
    return v.typeId() == QMetaType::Bool ? QVariant(v.toBool() ? 1 : 0) : v;
}

// A failed read as a value: its reason, the database's words when it gives any.
void riportoErrore(std::optional<QString> *errore, const QString &testo)
{
    if (errore)
        *errore = testo;
}

// A negative massimo means no limit. The result may be empty or cut short by a failure, and only
// errore tells that from a query that found little.
std::vector<Riga> eseguo(const QString &connessione, const QString &sql, const QVariantList &valori,
                         qsizetype massimo = -1, std::optional<QString> *errore = nullptr)
{
    std::vector<Riga> righe;
    QSqlDatabase db = Connessione(connessione);
    if (!db.isValid()) {
        riportoErrore(errore, QStringLiteral("%1 is not open").arg(connessione));
        return righe;
    }
    QSqlQuery q(db);
    // Set before the statement runs; the rows are visited once and copied into Riga, so there is
    // no need to step back.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        // SQLite resolves names while preparing, so a listed table that the file lacks fails here.
        // That is an expected case, hence the debug message where a failed exec warns.
        qDebug("catalog: %s", qPrintable(q.lastError().databaseText()));
        riportoErrore(errore, q.lastError().databaseText());
        return righe;
    }
    // Binding is by position: the values must come in the order of the question marks in the SQL.
    for (const QVariant &v : valori)
        q.addBindValue(valoreLegato(v));
    if (!q.exec()) {
        qWarning("catalog: %s", qPrintable(q.lastError().databaseText()));
        riportoErrore(errore, q.lastError().databaseText());
        return righe;
    }
    // The count is tested before next(), so with massimo 1 a second row is never fetched.
    while ((massimo < 0 || qsizetype(righe.size()) < massimo) && q.next())
        righe.emplace_back(q.record());
    // next() returns false both at the end and on a read error; only lastError tells them apart.
    // Rows read before the error are still returned.
    if (q.lastError().isValid())
        riportoErrore(errore, q.lastError().databaseText());
    return righe;
}

// The rows of an index seek on a table of a schema list: "=" or ">=" on the first columns of
// the key.
std::vector<Riga> cerco(const Tabella &t, const QString &indice, const QVariantList &chiave,
                        bool maggioreUguale, const QString &connessione, qsizetype massimo,
                        std::optional<QString> *errore = nullptr)
{
    const Indice *i = indiceNoto(t, indice, chiave.size());
    if (i == nullptr) {
        riportoErrore(errore, QStringLiteral("%1 has no index %2").arg(t.nome, indice));
        return {};
    }
    QStringList colonne, posti;
    for (qsizetype k = 0; k < chiave.size(); ++k) {
        colonne << Identificatore(i->campi[k]);
        posti << QStringLiteral("?");
    }
    // The key is compared as one row value, column after column. With the key (5, 2) and ">=",
    // rows (5, 2), (5, 9) and (6, 0) match and (5, 1) does not; separate tests on each column
    // would lose (6, 0). An empty key leaves the clause out and takes the whole table.
    QString dove;
    if (!chiave.isEmpty())
        dove = QStringLiteral(" WHERE (%1) %2 (%3)")
                   .arg(colonne.join(u','), maggioreUguale ? QStringLiteral(">=") : QStringLiteral("="),
                        posti.join(u','));
    const QString sql = QStringLiteral("SELECT * FROM %1%2 ORDER BY %3")
                            .arg(Identificatore(t.nome), dove, ordineIndice(*i));
    return eseguo(connessione, sql, chiave, massimo, errore);
}

// Passes no errore on, so callers of this form cannot tell a failure from an absence of matches.
std::vector<Riga> cerco(const QString &tabella, const QString &indice, const QVariantList &chiave,
                        bool maggioreUguale, const QString &connessione, qsizetype massimo)
{
    const Tabella *t = tabellaNota(tabella);
    if (t == nullptr)
        return {};
    return cerco(*t, indice, chiave, maggioreUguale, connessione, massimo);
}

// The first column of the table's entry that the file lacks; empty when it has them all.
// A table missing from the file lacks every column.
QString colonnaMancante(const Tabella &t, const QString &connessione)
{
    const QSqlRecord colonne = Connessione(connessione).record(t.nome);
    for (const Campo &c : t.campi)
        if (colonne.indexOf(c.nome) < 0)
            return c.nome;
    return {};
}

} // namespace

QVariant Riga::valore(const QString &colonna) const
{
    return record_.value(colonna);
}

bool Riga::vuoto(const QString &colonna) const
{
    return record_.indexOf(colonna) < 0 || record_.isNull(colonna);
}

std::optional<double> Riga::numero(const QString &colonna) const
{
    if (vuoto(colonna))
        return std::nullopt;
    // Text is read in the C locale whatever the user's settings: " 12.5 " gives 12.5, while "12,5"
    // and empty text give nothing. A byte array gives nothing either.
    const QVariant v = valore(colonna);
    if (numerico(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

std::optional<QString> Riga::testo(const QString &colonna) const
{
    // Empty text is a value and is returned as such; only Null or a missing column gives nothing.
    if (vuoto(colonna))
        return std::nullopt;
    return valore(colonna).toString();
}

std::optional<bool> Riga::booleano(const QString &colonna) const
{
    // Going through numero means the text "0" is false and "-1" true, but the word "true" gives
    // nothing.
    const std::optional<double> n = numero(colonna);
    if (!n)
        return std::nullopt;
    return *n != 0.0;
}

std::optional<QDate> Riga::data(const QString &colonna) const
{
    const std::optional<QString> t = testo(colonna);
    if (!t)
        return std::nullopt;
    // Ten characters are the length of yyyy-MM-dd, so a time after them is dropped. An impossible
    // day, such as 30 February, gives nothing.
    QDate d = QDate::fromString(t->left(10), Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<std::vector<double>> Riga::numeri(const QStringList &colonne) const
{
    // Values keep the order of colonne; an empty list gives an empty vector, not nullopt.
    std::vector<double> valori;
    for (const QString &c : colonne) {
        const std::optional<double> n = numero(c);
        if (!n)
            return std::nullopt;
        valori.push_back(*n);
    }
    return valori;
}

std::optional<Riga> CercoUguale(const QString &tabella, const QString &indice, const QVariantList &chiave,
                                const QString &connessione)
{
    std::vector<Riga> righe = cerco(tabella, indice, chiave, false, connessione, 1);
    if (righe.empty())
        return std::nullopt;
    return righe.front();
}

std::optional<Riga> CercoUguale(const Tabella &tabella, const QString &indice, const QVariantList &chiave,
                                const QString &connessione, std::optional<QString> *errore)
{
    // Cleared first, so a reason left by an earlier call is not taken for a failure of this one.
    if (errore)
        errore->reset();
    // Tested before the columns, since a closed connection would otherwise be reported as a
    // missing column.
    if (!Connessione(connessione).isValid()) {
        riportoErrore(errore, QStringLiteral("%1 is not open").arg(connessione));
        return std::nullopt;
    }
    // SELECT * succeeds even when the file lacks a column outside the key, and Riga would then
    // read it as Null; checking first makes it a reported failure.
    const QString mancante = colonnaMancante(tabella, connessione);
    if (!mancante.isEmpty()) {
        riportoErrore(errore, QStringLiteral("%1 has no column %2").arg(tabella.nome, mancante));
        return std::nullopt;
    }
    std::vector<Riga> righe = cerco(tabella, indice, chiave, false, connessione, 1, errore);
    if (righe.empty())
        return std::nullopt;
    return righe.front();
}

std::vector<Riga> CercoDaMaggioreUguale(const QString &tabella, const QString &indice,
                                        const QVariantList &chiave, const QString &connessione)
{
    // Every row up to the end of the index is in memory before the caller sees the first.
    return cerco(tabella, indice, chiave, true, connessione, -1);
}

std::vector<Riga> ScorroIndice(const QString &tabella, const QString &indice, const QString &connessione)
{
    // With an empty key there is no comparison, so the false has no effect.
    return cerco(tabella, indice, {}, false, connessione, -1);
}

std::optional<Riga> PrimaRiga(const QString &tabella, const QString &connessione)
{
    std::vector<Riga> righe = SelezionoRighe(tabella, {}, {}, connessione);
    if (righe.empty())
        return std::nullopt;
    return righe.front();
}

std::vector<Riga> SelezionoRighe(const QString &tabella, const std::vector<Condizione> &condizioni,
                                 const QString &colonnaOrdine, const QString &connessione)
{
    const Tabella *t = tabellaNota(tabella);
    if (t == nullptr)
        return {};
    QStringList dove;
    QVariantList valori;
    // These point into condizioni and are used only before this call returns.
    std::vector<const Condizione *> suiTesti;
    for (const Condizione &c : condizioni) {
        if (t->campo(c.colonna) == nullptr) {
            qWarning("catalog: %s has no column %s", qPrintable(t->nome), qPrintable(c.colonna));
            // An unknown column ends the selection with no rows; skipping the condition would
            // return too many.
            return {};
        }
        const QString id = Identificatore(c.colonna);
        if (c.tipo == Condizione::Tipo::UgualeTesto) {
            suiTesti.push_back(&c);
        } else if (c.valore.typeId() == QMetaType::Bool) {
            // True with Uguale or false with Diverso gives "<> 0"; the other two pairs give "= 0".
            // A stored -1 thus counts as true. Nothing is bound here, so valori stays in step with
            // the question marks.
            const bool vero = c.valore.toBool() == (c.tipo == Condizione::Tipo::Uguale);
            dove << (vero ? QStringLiteral("%1 <> 0") : QStringLiteral("%1 = 0")).arg(id);
        } else {
            dove << (c.tipo == Condizione::Tipo::Uguale ? QStringLiteral("%1 = ?") : QStringLiteral("%1 <> ?")).arg(id);
            valori << c.valore;
        }
    }
    if (!colonnaOrdine.isEmpty() && t->campo(colonnaOrdine) == nullptr) {
        qWarning("catalog: %s has no column %s", qPrintable(t->nome), qPrintable(colonnaOrdine));
        return {};
    }
    QString sql = QStringLiteral("SELECT * FROM %1").arg(Identificatore(t->nome));
    if (!dove.isEmpty())
        sql += QStringLiteral(" WHERE ") + dove.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ");
    if (!colonnaOrdine.isEmpty())
        sql += Identificatore(colonnaOrdine) + QStringLiteral(", ");
    sql += QStringLiteral("rowid");
    std::vector<Riga> righe = eseguo(connessione, sql, valori);
    // Trimmed, upper-case text equality is decided here, so that letters beyond ASCII fold too.
    std::erase_if(righe, [&](const Riga &r) {
        // A row must pass each text condition; a Null in the column drops it.
        for (const Condizione *c : suiTesti) {
            const std::optional<QString> v = r.testo(c->colonna);
            if (!v || TestoNormalizzato(*v) != TestoNormalizzato(c->valore.toString()))
                return true;
        }
        return false;
    });
    return righe;
}

QString TestoNormalizzato(const QString &testo)
{
    // Only the ends are trimmed: " però " becomes "PERÒ", while spaces between words still count.
    return testo.trimmed().toUpper();
}

} // namespace catalog
