#pragma once
// The sensor catalogue: one SQLite file in the SENSORI folder of the program folder, named by
// the edition (DatabaseSensori). Every lookup opens it with AproDBSensori, reads, and ends
// with ChiudoDBSensori, also when the open failed; the identification look-up of CILINDRI
// uses the second handle DbCilindri with its own pair of routines.
//
// An open creates the folder and the file when missing, completes the schema list (the 15
// tables with their indexes; the second handle only CILINDRI), repairs a damaged file once,
// and leaves a fresh connection. The tool never writes catalogue rows.
//
// The catalogue password is the setting [IMPOSTAZIONI] "PASSWORDCATALOGO" of the settings
// file; the file is encrypted with it (Database.h). The delivered catalogues are written
// with its default value.
//
// A lookup runs on the user-interface thread, between the K-line's timers: a catalogue held
// by another program fails it after AttesaCatalogo instead of the engine's seconds. Every
// open of either handle that fails is counted with its file and reason (UltimoGuastoCatalogo),
// for the screen that tells the installer why its lists stay empty.
#include <QSqlDatabase>
#include <QString>

#include "catalog/Database.h"

namespace catalog {

// ms a catalogue open waits for a lock held by another program.
constexpr int AttesaCatalogo = 100;

constexpr auto NomeDbSensori = "DbSensori";
constexpr auto NomeDbCilindri = "DbCilindri";
constexpr auto ChiavePassword = "PASSWORDCATALOGO";

// Path of the catalogue: folder + "\SENSORI\" + file name, on this file system.
QString PercorsoCatalogo(const QString &cartella, const QString &nomeFile);

// Opens the catalogue of folder (the program folder, no trailing separator) and file name
// into DbSensori; true when it is open with its whole schema.
bool AproDBSensori(const QString &cartella, const QString &nomeFile, const QString &password);
// The same for DbCilindri and the table CILINDRI alone.
bool AproDBCilindri(const QString &cartella, const QString &nomeFile, const QString &password);

// The routines every lookup calls: the program folder (PercorsoApp), the edition's file
// (DatabaseSensori) and the password of the settings file, read once per session.
bool AproDBSensori();
bool AproDBCilindri();

// Close the connection; harmless when nothing is open or when called twice.
void ChiudoDBSensori();
void ChiudoDBCilindri();

// The open connections (invalid when closed), for queries the lookups build themselves.
QSqlDatabase DbSensori();
QSqlDatabase DbCilindri();

// The catalogue opened for one lookup (AproDBSensori) and closed when it goes, whatever
// happens on the way.
class CatalogoAperto
{
public:
    CatalogoAperto() : aperto_(AproDBSensori()) {}
    ~CatalogoAperto() { ChiudoDBSensori(); }
    CatalogoAperto(const CatalogoAperto &) = delete;
    CatalogoAperto &operator=(const CatalogoAperto &) = delete;
    bool aperto() const { return aperto_; }

private:
    bool aperto_;
};

// A database password of the settings file, [IMPOSTAZIONI] chiave: its value, or its default
// when the key is missing or empty (an earlier version wrote the catalogue's key empty, when
// its files were plain). PasswordPredefinita is the default alone, for the build's tools.
QString PasswordImpostazioni(const QString &chiave);
QString PasswordPredefinita(const QString &chiave);

// Forgets the password read from the settings file and the last outcome (a new session, a test).
void AzzeroStatoCatalogo();

// The failed opens of the catalogue this session (AproDBSensori and AproDBCilindri of the
// program folder): how many, and the file, outcome and engine text of the last one.
struct GuastoCatalogo
{
    int numero = 0;
    QString file;
    EsitoApertura esito = EsitoApertura::Aperto;
    QString dettaglio;
};
const GuastoCatalogo &UltimoGuastoCatalogo();

// The reason a database did not open, in the installer's words ([SEGNALAZIONI]
// "MOTIVO_DATABASE.*"): chiavePassword names the setting of its password; dettaglio, the
// engine's text, stands in for a failure of no known kind.
QString MotivoDatabase(EsitoApertura esito, const QString &dettaglio, const QString &chiavePassword);
// The same for a database file that is missing.
QString MotivoDatabaseMancante();

} // namespace catalog
