#pragma once
// The acquisitions archive "ARCHDATI.MDB" in the folder ARCHIVI of the program folder: one
// data sheet per recording in table DATI, with no screen. The data-sheet screens and the
// archive screen open it at their load and close it when they go.
//
// The file is an SQLite database. Brand, model and identifier (the key of a sheet) are
// compared without regard to letter case and to trailing spaces, in every lookup and in the
// uniqueness of PER_FILE: both indexes are built on upper(rtrim(column)). Every text reaches
// the database as a bound value.
#include "catalog/Database.h"
#include "catalog/Schema.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace acquisitions {

constexpr auto CartellaArchivi = "ARCHIVI";
constexpr auto NomeArchivio = "ARCHDATI.MDB";
constexpr auto ConnessioneArchivio = "ArchivioDati";

// The columns of DATI in order, and the width the sheet boxes give each (0: the identifier,
// stored trimmed).
enum Colonna { MARCA, MODELLO, ANNO, SIGLA_MOTORE, TIPO_CENTR, RIDUTTORE, MISCELATORE, NOTE, FILE };
constexpr int NumeroColonne = 9;
constexpr std::array<int, NumeroColonne> LarghezzaColonna{50, 50, 4, 25, 50, 50, 50, 300, 10};
constexpr std::array<const char *, NumeroColonne> NomeColonna{
    "MARCA", "MODELLO", "ANNO", "SIGLA_MOTORE", "TIPO_CENTR", "RIDUTTORE", "MISCELATORE", "NOTE", "FILE"};

// Table DATI with PER_MARCAMOD (brand, model) and PER_FILE (brand, model, identifier; unique).
const catalog::Schema &SchemaArchivio();

// Opens folder\ARCHIVI\<file>: the folder and the database made when missing, a read-only
// file made writable, a missing table or index added, a damaged file repaired once; a file cut
// short (fewer bytes than its header counts) is refused untouched. The file
// is held exclusively until ChiudoArchivioAcquisizioni; false when it is held elsewhere, is
// not a database, cannot be repaired or completed (the reason in catalog::UltimoErrore). A
// file the system keeps read-only (its attribute cannot be cleared) is opened for reading
// alone, not held: ScrivoScheda, CancelloScheda and CancelloSchedaERegistrazione then refuse
// (the sheet stays), and ArchivioSolaLettura tells why.
bool AproArchivioAcquisizioni(const QString &cartella, const QString &nomeFile);
void ChiudoArchivioAcquisizioni();
bool ArchivioAperto();
// The archive is open for reading alone.
bool ArchivioSolaLettura();

// What the last AproArchivioAcquisizioni met, for the installer: opened as it was, opened
// after a repair (with what the repair kept), held by another program, or not readable.
struct EsitoAperturaArchivio
{
    enum class Stato { Aperto, Riparato, Occupato, Illeggibile };
    Stato stato = Stato::Aperto;
    QString file;                 // the archive's path
    catalog::EsitoApertura motivo = catalog::EsitoApertura::Aperto;   // why it is not readable
    bool troncato = false;        // shorter than its header says: never opened
    QString dettaglio;            // the database's own words (a cut file: its length)
    int schedePrima = -1;         // sheets the damaged file counted; -1 when it could not
    int schedeRecuperate = 0;     // sheets of the repaired file
    QString copiaDanneggiata;     // the damaged file, kept by the repair
    bool solaLettura = false;     // the file cannot be written: opened for reading alone
};
const EsitoAperturaArchivio &UltimaAperturaArchivio();

// The recordings of the recordings' folder (<brand>/<model>/<id>.ACQ) that no sheet of the
// open archive names.
int RegistrazioniSenzaScheda();

// The name an archive file would be kept aside under: "<name>.OLD" (".OLD1", ".OLD2"... when
// taken).
QString NomeArchivioDaParte(const QString &percorso);
// A new, empty archive in place of one that cannot be read: the old file (and its journal)
// renamed aside under NomeArchivioDaParte, nothing of it deleted, then the new one opened as
// AproArchivioAcquisizioni does. False, with the old file where it was, when it cannot be
// renamed; the aside name in daParte.
bool NuovoArchivio(const QString &cartella, const QString &nomeFile, QString *daParte = nullptr);

// One row of DATI. A column that holds Null reads as "" with its flag set.
struct SchedaArchivio
{
    qint64 riga = -1;   // the row's id; -1 for a sheet not stored
    std::array<QString, NumeroColonne> testi;
    std::array<bool, NumeroColonne> nullo{};
};

// The result of a row operation: ok, or the database's reason.
struct EsitoArchivio
{
    bool ok = true;
    QString motivo;
};

// Seek "=" on PER_FILE.
std::optional<SchedaArchivio> CercoScheda(const QString &marca, const QString &modello, const QString &file,
                                          EsitoArchivio *esito = nullptr);

// The sheets from the first whose (brand, model) is not before (marca, modello) in
// PER_MARCAMOD order, one by one, while visita answers true; sheets lacking brand or model
// are passed over. Order: brand then model in upper-case character order, equal pairs in
// the order stored.
EsitoArchivio PercorroSchede(const QString &marca, const QString &modello,
                             const std::function<bool(const SchedaArchivio &)> &visita);

// Adds the sheet (riga -1) or rewrites the row it names; the new row's id is set.
EsitoArchivio ScrivoScheda(SchedaArchivio &scheda);

// Deletes a row.
EsitoArchivio CancelloScheda(qint64 riga);

// The sheet's row rewritten as the sheet holds it, into the archive open now or else into the
// archive of the program folder cartella, opened for it and closed again.
EsitoArchivio RipristinoScheda(const QString &cartella, SchedaArchivio scheda);

// Deletes a sheet and its recording together, or neither. The sheet of brand, model and
// identifier (a sheet not there is no fault: its recording still goes) and the recording
// RisolvoPercorso names for them (none when the key names no folder of the archive: then no
// file is touched). The recording is renamed aside before the row goes and deleted after; a
// row the archive keeps gets its recording back, and a recording the disk keeps gets its row
// back.
struct EsitoCancellazione
{
    enum class Stato { Cancellata, SchedaResta, RegistrazioneResta };
    Stato stato = Stato::Cancellata;
    QString motivo;   // SchedaResta: the archive's reason
    int errore = 0;   // RegistrazioneResta: the system's error number
    QString file;     // RegistrazioneResta: the recording that stays
};
EsitoCancellazione CancelloSchedaERegistrazione(const QString &marca, const QString &modello, const QString &identificativo);

// Upper case of the ASCII letters only, as the indexes fold.
QString MaiuscoloAscii(const QString &testo);
// The text followed by spaces and cut to the width.
QString Riempio(const QString &testo, int larghezza);

} // namespace acquisitions
