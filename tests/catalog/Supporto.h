#pragma once
// Helpers of the catalogue tests: a look into a database file through a connection of its
// own (with the file's password when it is encrypted), and the damage the repair tests need.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace testcatalog {

// Rows of a query on the file, each as its values; empty on any error.
std::vector<QVariantList> Interrogo(const QString &file, const QString &sql, const QString &password = {});
// Runs statements on the file (creating it when missing); false on the first failure.
bool Eseguo(const QString &file, const QString &script, const QString &password = {});

// Table and index names of the file (upper case, sorted), without SQLite's own.
QStringList Tabelle(const QString &file, const QString &password = {});
QStringList Indici(const QString &file, const QString &password = {});
// Column names of a table in order.
QStringList Colonne(const QString &file, const QString &tabella, const QString &password = {});
// Key columns of a stored index, and whether it is unique.
QStringList ChiaviIndice(const QString &file, const QString &indice, const QString &password = {});
bool IndiceUnico(const QString &file, const QString &tabella, const QString &indice);

QByteArray Contenuto(const QString &file);
// Overwrites one page of the file (numbered from 1) with 0xFF, from byte `da` of the page on.
void DanneggioPagina(const QString &file, int pagina, int da = 0, const QString &password = {});
int PaginaRadice(const QString &file, const QString &oggetto, const QString &password = {});

// The fixture rows: a few per table, with the cases the seeks must order.
QString RigheFixture();

} // namespace testcatalog
