#pragma once
// The database engine of the tool: SQLCipher, reached through its SQLite C API and offered
// to the rest of the program as a Qt SQL driver, so that connections, bound queries, typed
// results and error codes read as with any QSqlDatabase. It is the one SQLite engine in the
// process: Qt's own SQLite plugin, linked to the system SQLite library whose symbols have
// the same names, is never loaded beside it.
//
// A connection given a password encrypts the whole file with it (a new file is created
// encrypted); one given none reads and writes a plain SQLite file. A password that does not
// open the file fails the open itself, with SQLITE_NOTADB as the native error code: nothing
// of the file is read as empty and nothing is written. The key of a password and a file's
// salt is derived (the engine's PBKDF2, slow by design) once per session and then handed to
// the engine as a raw key; the files a session creates share one salt.
//
// Connect options (separated by ';'): "OPEN_READONLY" opens the file read-only,
// "BUSY_TIMEOUT=<ms>" sets how long a statement waits for a lock held by another
// connection (5000 ms when not given; 0 fails at once).
//
// Values: a bound Null, bool, integer, double, text or byte array is stored as such; a date
// and time as ISO-8601 text with milliseconds; anything else as its text. A column reads as
// qint64, double, QString or QByteArray after what it holds, a Null as a null QString; the
// fields of a record carry the type the column was declared with (Int, Double, Bool,
// QByteArray, else QString).
#include <QString>

namespace catalog {

// The name of the driver to give QSqlDatabase::addDatabase; it is registered by the first
// call.
QString MotoreDatabase();

// The raw key the engine is given for the password and the file (its salt, or the session's
// for a file not yet written), in the form an ATTACH ... KEY takes.
QString ChiaveGrezza(const QString &password, const QString &percorsoFile);

// SQLite's own codes that the layer tells apart (the low byte of a native error code).
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteNotADb = 26;

} // namespace catalog
