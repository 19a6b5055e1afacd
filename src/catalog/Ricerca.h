#pragma once
// Reading catalogue rows: the seeks and walks the lookups of the screens are made of.
//
// - Table and index names are those of the schema list (without regard to case); any other
//   name gives no row. Columns of conditions and orderings must be columns of the table.
// - Every value enters the query as a bound parameter.
// - Rows come in index order, and among equal keys in the order they were stored; a plain
//   "first row" is the first stored. Text keys compare without regard to case.
// - A table missing from the file (TEMPERATURA_GAS in a catalogue the tool created) gives no
//   row, as does a closed connection or a read error.
// The connection is DbSensori unless another is named (NomeDbCilindri).
#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

#include "catalog/Catalogo.h"
#include "catalog/Schema.h"

namespace catalog {

// One row read from a table. Column names match without regard to case; a column the table
// lacks reads as Null.
class Riga
{
public:
    Riga() = default;
    explicit Riga(QSqlRecord record) : record_(std::move(record)) {}

    QVariant valore(const QString &colonna) const;
    bool vuoto(const QString &colonna) const;                      // Null or missing
    std::optional<double> numero(const QString &colonna) const;    // a number, or text that is one
    std::optional<QString> testo(const QString &colonna) const;
    std::optional<bool> booleano(const QString &colonna) const;    // any non-zero number is true
    std::optional<QDate> data(const QString &colonna) const;       // ISO-8601 date or date-time
    // All the columns as numbers, or nothing when any of them is not a number: a row with
    // Null among the values a lookup converts counts as no row.
    std::optional<std::vector<double>> numeri(const QStringList &colonne) const;

private:
    QSqlRecord record_;
};

// Seek for equality on the first keys.size() columns of an index: the first matching row.
std::optional<Riga> CercoUguale(const QString &tabella, const QString &indice, const QVariantList &chiave,
                                const QString &connessione = QString::fromLatin1(NomeDbSensori));
// The same seek on a table of another schema list (the diagnostics database), telling a
// failed read apart from a missing row: a closed connection, a table or column missing from
// the file or a read error give no row and *errore set to the reason (the failure is the
// value: its words may be empty), which is nothing when the seek ran. The table's columns are
// checked against the file at each call.
std::optional<Riga> CercoUguale(const Tabella &tabella, const QString &indice, const QVariantList &chiave,
                                const QString &connessione, std::optional<QString> *errore);
// Seek ">=" on an index, then walk on: every row from the first whose key is not below the
// given one, in index order. The caller stops the walk where its condition ends.
std::vector<Riga> CercoDaMaggioreUguale(const QString &tabella, const QString &indice,
                                        const QVariantList &chiave,
                                        const QString &connessione = QString::fromLatin1(NomeDbSensori));
// Every row of the table in the order of an index.
std::vector<Riga> ScorroIndice(const QString &tabella, const QString &indice,
                               const QString &connessione = QString::fromLatin1(NomeDbSensori));
// The first row of the table in stored order.
std::optional<Riga> PrimaRiga(const QString &tabella,
                              const QString &connessione = QString::fromLatin1(NomeDbSensori));

// A condition of a selection on one column.
struct Condizione
{
    enum class Tipo {
        Uguale,          // equal; a boolean value compares as true (non-zero) or false
        Diverso,         // not equal (a Null is neither equal nor different)
        UgualeTesto,     // text equal once both are trimmed and in upper case
    };
    QString colonna;
    QVariant valore;
    Tipo tipo = Tipo::Uguale;
};

// The rows meeting every condition, in stored order, or ascending by a column first.
std::vector<Riga> SelezionoRighe(const QString &tabella, const std::vector<Condizione> &condizioni,
                                 const QString &colonnaOrdine = {},
                                 const QString &connessione = QString::fromLatin1(NomeDbSensori));

// Text compared the way the catalogue's names are: trimmed and in upper case.
QString TestoNormalizzato(const QString &testo);

} // namespace catalog
