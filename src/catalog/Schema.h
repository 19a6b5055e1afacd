#pragma once
// Schema lists: the tables, columns and indexes a database of the tool must hold, in the
// order they are created. The sensor catalogue has its own list here; the diagnostics
// database and the acquisitions archive write theirs with the same types and complete them
// with the same routine (Database.h).
//
// The tool's databases are SQLite files. The mapping of the column types:
// - Booleano: INTEGER, never Null, 0 or 1 (default 0);
// - Byte, Intero and Lungo: INTEGER held in 0..255, -32768..32767 and 32 bits;
// - Doppio: REAL; Data: TEXT in ISO-8601 ("2024-05-31" or "2024-05-31T10:20:00");
// - Testo(n): TEXT of at most n characters, compared and ordered without regard to case;
// - Memo: TEXT of any length, compared the same way.
// The key columns of a primary index are never Null.
//
// Index names are the tool's names (PER_NOME, PER_TIPO...), which several tables share.
// SQLite keeps index names per database, so each index is stored as <TABLE>__<INDEX>.
#include <QString>
#include <QStringList>

#include <vector>

namespace catalog {

enum class TipoCampo { Booleano, Byte, Intero, Lungo, Doppio, Data, Testo, Memo };

struct Campo
{
    QString nome;
    TipoCampo tipo;
    int lunghezza = 0;      // Testo only
};

struct Indice
{
    QString nome;
    QStringList campi;      // key columns in order, all ascending
    bool unico = false;
    bool primario = false;
    // The keys are compared without regard to case and to trailing spaces: the index is
    // built on upper(rtrim(column)), and lookups use the same expressions.
    bool chiaviTesto = false;
};

struct Tabella
{
    QString nome;           // as created
    QString nomeRicerca;    // as looked up again (differs in case only); empty: none
    std::vector<Campo> campi;
    std::vector<Indice> indici;

    const Campo *campo(const QString &nomeCampo) const;     // without regard to case
    const Indice *indice(const QString &nomeIndice) const;  // without regard to case
};

using Schema = std::vector<Tabella>;

// The 15 tables of the sensor catalogue in creation order.
const Schema &SchemaCatalogo();
// The list of the second handle: CILINDRI alone, the same entry as in the catalogue.
const Schema &SchemaCilindri();
// Tables that the delivered catalogue holds and the tool reads but never creates:
// TEMPERATURA_GAS and TEMPERATURA_ACQUA.
const Schema &TabelleSoloFornite();

// The entry of a catalogue table, created or delivered-only; nullptr for any other name.
const Tabella *TabellaCatalogo(const QString &nome);

// The stored name of an index of a table: "P1" + "PER_NOME" -> "P1__PER_NOME".
QString NomeIndiceSalvato(const QString &tabella, const QString &indice);

// The SQL that creates a table or one of its indexes. Names come from the schema list only.
QString SqlCreoTabella(const Tabella &tabella);
QString SqlCreoIndice(const Tabella &tabella, const Indice &indice);

// The expression an index with chiaviTesto keys a column by: upper(rtrim(`COL`)).
QString EspressioneChiave(const QString &campo);

// A name quoted as an SQL identifier.
QString Identificatore(const QString &nome);

} // namespace catalog
