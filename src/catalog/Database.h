#pragma once
// Opening a database of the tool (the sensor catalogue, the diagnostics database, the
// acquisitions archive): create it when missing, complete its schema from a schema list,
// repair it once when it is damaged, and hand out a connection opened after that work.
//
// Completing a schema never changes what is there: a missing table is created with all its
// columns, a table that exists keeps its columns (none is added), a missing index is added,
// an index that exists under its name stays as it is. The schema is read first, so a
// complete database is opened without any write and also works when the file is read-only.
//
// Failures of one step (opening, creating one table, creating one index):
// - the file is damaged: it is repaired (RiparoFileDatabase) and the step runs once more;
//   a second damage on the same step ends the open;
// - the file is not an SQLite database: reported as unreadable; the file is left in place;
// - the file is held by another connection or program past the request's wait: reported as
//   held (Occupato); nothing is repaired;
// - anything else (a key column missing from an old table, a full disk, a file that cannot
//   be made writable): the open ends and the remaining tables are not processed.
// An open that ends early leaves no connection behind. The password is given to the engine
// and never appears in a message.
//
// Passwords: a database given a password is encrypted whole with it (Motore.h); one given
// none is a plain SQLite file. A file the password does not open ends the open as
// PasswordRifiutata, before any step: nothing is created, completed or repaired in it and its
// bytes stay as they are. (An encrypted file opened without a password reads as not an
// SQLite database, as does a file opened with one that is not whole database pages.) A
// plain SQLite file opened with a password (left by an earlier version of the tool, which
// wrote these files plain) is protected once: an encrypted copy is written beside it, must
// pass an integrity check, and takes the file's name in one rename; the plain file is kept
// as ".OLD". When the copy cannot be made the open ends, the file left as it was. A database that is delivered and only read is opened with
// an empty schema list and solaLettura: it is checked and repaired like the others, and its
// connection never writes, whatever the file's permissions.
#include <QSqlDatabase>
#include <QString>

#include <functional>

#include "catalog/Schema.h"

namespace catalog {

// PasswordRifiutata: the file does not open with the password given (or is not whole
// database pages); Occupato: another connection or program holds a lock the open needs.
enum class EsitoApertura { Aperto, NonDatabase, Danneggiato, PasswordRifiutata, Occupato, Errore };

// How long a statement waits for a lock another connection holds: the engine's own wait.
constexpr int AttesaMotore = -1;

struct RichiestaApertura
{
    QString connessione;        // name of the connection that holds the database when open
    QString percorsoFile;       // path of the database file on this file system
    QString password;           // the database's password; empty for a plain file
    const Schema *schema = nullptr;
    // Repairs a damaged file in place, opening it with the password given; true when the
    // file was replaced by a good copy.
    std::function<bool(const QString &percorsoFile, const QString &password)> ripara;
    // The connection is opened read-only; the schema list must then be empty.
    bool solaLettura = false;
    // How long (ms) each statement of the open and of the connection waits for a lock held
    // by another connection or program before it fails as Occupato.
    int attesaMs = AttesaMotore;
    // The connection holds the file for itself until it closes: no other connection or
    // process can read or write it meanwhile, and an open that finds the file held by
    // another fails at once instead of waiting.
    bool esclusivo = false;
    // The first open's check compares every index with its table too (the full integrity
    // check): an index damaged while its pages stay sound shows only so, and is then repaired
    // as any damage is.
    bool verificoIndici = false;
};

// Runs the open; true when the connection named in the request is open on a database that
// holds the whole schema list.
bool AproDatabase(const RichiestaApertura &richiesta);
// The outcome of the last AproDatabase and its reason, for the caller's message. The text
// names the file and the failing object, never the password.
EsitoApertura UltimoEsito();
QString UltimoErrore();

// Closes and releases a connection; nothing happens when it is not open.
void ChiudoDatabase(const QString &connessione);
// Closes and releases every connection on a database file of the folder, before its files are
// replaced: a connection left open would stay on the old file, its journal beside the new one.
// The next open of each reads the file then in place.
void ChiudoConnessioniCartella(const QString &cartella);
// The open connection of that name, or an invalid one.
QSqlDatabase Connessione(const QString &connessione);

// Opens a connection of that name on the file without any schema work, replacing one held
// under the name (for short looks into a file and for the layer's own work); the caller
// checks isOpen() and closes it with ChiudoDatabase. attesaMs: how long a statement waits
// for a lock held by another connection (0: it fails at once).
QSqlDatabase AproConnessione(const QString &nome, const QString &percorso, bool solaLettura,
                             const QString &password = {}, int attesaMs = AttesaMotore);

// True when the file begins with the plain SQLite header (an empty file counts as a
// database). An encrypted database does not: its first bytes are its salt.
bool FileSQLite(const QString &percorsoFile);

// Repairs a database file in place: a compacted copy is written beside it (".REP"); when
// the copy cannot be made whole, the rows that can still be read are copied. The copy must
// pass an integrity check; the damaged file is kept as ".BAK" and the copy then takes its
// name in one rename. On any failure the file is left as it was and no ".REP" remains.
// A file that is not an SQLite database is never touched. An encrypted file is opened with
// the password, and its copy is encrypted with the same password; a plain file (no
// password) gives a plain copy.
bool RiparoFileDatabase(const QString &percorsoFile, const QString &password = {});
// The name a repair keeps the damaged file under: the file's own with the extension ".BAK".
QString CopiaDanneggiata(const QString &percorsoFile);
// The same for basePath + ".MDB", as the diagnostics database and the archive name theirs.
bool RiparoDatabase(const QString &percorsoBase, const QString &password = {});

// Protects a plain SQLite file with a password, in place: an encrypted copy is written
// beside it (".REP"), checked, and takes the file's name in one rename; the plain file is
// kept as ".OLD". On any failure the file is left as it was and no ".REP" remains; the
// reason goes to *errore.
bool CifroFileDatabase(const QString &percorsoFile, const QString &password, QString *errore = nullptr);

} // namespace catalog
