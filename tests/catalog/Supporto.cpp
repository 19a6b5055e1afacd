/*
 * Gives the catalogue tests direct access to a database file, beside the catalogue's own
 * connections, so they can prepare, inspect and damage it. Queries and scripts go through one
 * helper that opens a temporary connection, runs an action and closes it again. The functions that
 * list tables, indexes and columns are built on Interrogo and reduce its rows to plain lists.
 * Contenuto and DanneggioPagina work on the raw bytes instead, the latter after asking the engine
 * for the page size. Failures come back as empty or false results, so a test must check for them.
 */
#include "Supporto.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include "catalog/Database.h"
#include "catalog/Fornito.h"

namespace testcatalog {

namespace {

// Runs azione only if the file opens; otherwise the caller keeps the result it started with. Qt
// registers connections by name, so a fresh UUID keeps this one from replacing another. The inner
// block ends the life of db before ChiudoDatabase, because Qt wants no QSqlDatabase object left in
// use when its connection is removed.
template <typename F>
void conConnessione(const QString &file, const QString &password, F &&azione)
{
    const QString nome = QStringLiteral("prova_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = catalog::AproConnessione(nome, file, false, password);
        if (db.isOpen())
            azione(db);
    }
    catalog::ChiudoDatabase(nome);
}

} // namespace

// A file that does not open, a statement that fails and a query without rows all give an empty
// list. Tests use this to see that a file cannot be read without its password; before indexing the
// result they need a query sure to return a row, such as a count.
std::vector<QVariantList> Interrogo(const QString &file, const QString &sql, const QString &password)
{
    std::vector<QVariantList> righe;
    conConnessione(file, password, [&](QSqlDatabase &db) {
        // Local to the action, so the query is finished before the connection closes.
        QSqlQuery q(db);
        if (!q.exec(sql))
            return;
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i);
            righe.push_back(r);
        }
    });
    return righe;
}

bool Eseguo(const QString &file, const QString &script, const QString &password)
{
    // Stays false if the connection does not open, so that counts as a failed script.
    bool ok = false;
    conConnessione(file, password, [&](QSqlDatabase &db) { ok = catalog::EseguoScript(db, script); });
    return ok;
}

// Names come in upper case and sorted, so a test can compare whole lists whatever the spelling in
// the file. Objects whose names start with "sqlite_", such as the indexes SQLite makes by itself
// for constraints, are left out.
static QStringList nomi(const QString &file, const QString &tipo, const QString &password)
{
    QStringList n;
    for (const QVariantList &r : Interrogo(file, QStringLiteral("SELECT upper(name) FROM sqlite_master WHERE type = '%1' "
                                                                "AND name NOT LIKE 'sqlite_%' ORDER BY 1").arg(tipo),
                                           password))
        n << r[0].toString();
    return n;
}

QStringList Tabelle(const QString &file, const QString &password) { return nomi(file, QStringLiteral("table"), password); }
QStringList Indici(const QString &file, const QString &password) { return nomi(file, QStringLiteral("index"), password); }

QStringList Colonne(const QString &file, const QString &tabella, const QString &password)
{
    QStringList c;
    for (const QVariantList &r : Interrogo(file, QStringLiteral("PRAGMA table_info(%1)").arg(tabella), password))
        c << r[1].toString();
    return c;
}

QStringList ChiaviIndice(const QString &file, const QString &indice, const QString &password)
{
    QStringList c;
    // Rows of (seqno, cid, name), in key order.
    for (const QVariantList &r : Interrogo(file, QStringLiteral("PRAGMA index_info(%1)").arg(indice), password))
        c << r[2].toString();
    return c;
}

// False means either that the index is not unique or that the table has no index of that name.
bool IndiceUnico(const QString &file, const QString &tabella, const QString &indice)
{
    // Rows of (seq, name, unique, ...).
    for (const QVariantList &r : Interrogo(file, QStringLiteral("PRAGMA index_list(%1)").arg(tabella)))
        if (r[1].toString().compare(indice, Qt::CaseInsensitive) == 0)
            return r[2].toInt() == 1;
    return false;
}

QByteArray Contenuto(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns 0 when the object is not found, which cannot be a real page because SQLite counts pages
// from 1. The name must match the stored spelling exactly.
int PaginaRadice(const QString &file, const QString &oggetto, const QString &password)
{
    const auto r = Interrogo(file, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(oggetto),
                             password);
    return r.empty() ? 0 : r[0][0].toInt();
}

// Overwrites one page from byte da to its end and leaves the other pages alone. With pages of 4096
// bytes, page 3 and da 100, writing starts at 2 * 4096 + 100 = 8292 and covers 3996 bytes. The
// file must open with the password given, since the page size is read from it first.
void DanneggioPagina(const QString &file, int pagina, int da, const QString &password)
{
    const int dimensione = Interrogo(file, QStringLiteral("PRAGMA page_size"), password)[0][0].toInt();
    QFile f(file);
    // ReadWrite keeps the existing content; WriteOnly alone would empty the file.
    if (!f.open(QIODevice::ReadWrite))
        return;
    f.seek(qint64(pagina - 1) * dimensione + da);
    f.write(QByteArray(dimensione - da, char(0xFF)));
}

// The order of the rows is part of the fixture: tests expect PROVA 1 before PROVA 2 and SECONDO
// before TERZO. INSERTs without a column list depend on the column order of their tables. Added
// rows can change the counts and lists the tests expect.
QString RigheFixture()
{
    return QStringLiteral(R"sql(
INSERT INTO INFORMAZIONI VALUES ('PROVA 1', '2025-03-04');
INSERT INTO INFORMAZIONI VALUES ('PROVA 2', NULL);
INSERT INTO SERBATOIO (Carburante, Liv_Min_Elettrico, Tempo) VALUES (1, 400, NULL), (0, 500, 30);
INSERT INTO LIMITI_MAP (Tipo, MAP_1, MAP_17) VALUES (1, 200, 2200), (0, 200, 1000);
INSERT INTO P1 (NOME, OffsetC, Amplificazione, OffsetF, LPG_Aspirato, Gaseus_Liquid, P1Saturazione)
  VALUES ('SECONDO', 2, 2, 2, 1, 0, 4000), ('PRIMO', 1, 1, 1, 0, 0, 4000), ('TERZO', 3, 3, 3, 1, 0, NULL);
INSERT INTO MAP (NOME, OffsetC, Amplificazione, OffsetF, LPG_Aspirato, LPG_Turbo)
  VALUES ('STANDARD', 1, 1, 1, 1, 1), ('MAP UNO', 520, 1.1, 0, 1, 0), ('MAP DUE', 540, 1.3, 5, 1, 0);
INSERT INTO CILINDRI VALUES ('QN231001', 4, 'QUATTRO', 'STD', 1), ('QN232001', 6, 'SEI', 'oem', 0),
  ('QN231009', NULL, 'SENZA', NULL, 0);
INSERT INTO COMMUTATORI VALUES ('ZETA', 0), ('ALFA', 48), ('EMME', 16);
INSERT INTO INIETTORI_LPG (NOME, Gaseus_Liquid, AlphaInjG, QInjG) VALUES
  ('ZULU', 0, 12, 600), ('L''ACCIAIO 3 OHM', 0, 12, 500), ('alfa', 0, 8, 400), ('LIQUIDO', 1, 12, 500);
INSERT INTO GIRI (TipoInstallazione, ImpulsiRPM, Impulsi_Min, Impulsi_Max, Tipo_Segnale, Valore_Segnale)
  VALUES (1, 4, 118, 122, 0, '4'), (0, 2, NULL, NULL, 2, 'GENERICO'), (1, 1, 28, 32, 0, '1');
INSERT INTO BOBINA (Varodex_Semi, ImpulsiRPM) VALUES (1, 4), (0, 2);
)sql");
}

} // namespace testcatalog
