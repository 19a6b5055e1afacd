#pragma once
// The recordings of the archive: PercorsoApp\ARCHIVI\DIR_DATI\<brand>\<model>\<id>.ACQ.
//
// Brand, model and identifier come from typed text and from rows of the archive, which can be
// edited outside the tool, so each is checked wherever a path is built from it: trimmed, it
// must be a folder name (files/NomiArchivio.h: non-empty, not "." or "..", no path separator,
// no control character, none of : * ? " < > |; a dot inside a name is valid, so that a sheet
// the archive already holds under one still finds its recording). A key typed or stored anew
// takes only the characters of CarattereAmmesso. Each level is looked up without regard to
// case: an existing entry is taken (of two differing only in case, the first in byte order),
// a missing one is made as given. The resolved path must lie under DIR_DATI, also through
// links, before anything is made, deleted or copied.
//
// The operations answer with the system's error number (0 when done), so the screens can
// tell the installer what failed.
#include <QString>

#include <functional>
#include <optional>

namespace acquisitions {

constexpr auto CartellaDati = "ARCHIVI\\DIR_DATI";
constexpr auto EstensioneDati = ".ACQ";

// A character of a data sheet's key, the brand, model and identifier that name the
// recording's folders and file and the sheet in the archive: a space, a digit, a letter "a" to
// "z" or "A" to "Z", or one of ( ) - _ [ ]. A dot, a comma, a separator or any other character
// is refused.
bool CarattereAmmesso(QChar c);
// The first character of a key text that is refused (a pair of surrogates whole), and where
// it stands.
struct CarattereRifiutato
{
    qsizetype posizione = 0;
    QString carattere;
    bool operator==(const CarattereRifiutato &) const = default;
};
std::optional<CarattereRifiutato> ControlloChiave(const QString &testo);
// Every character accepted (an empty text passes).
bool TestoAmmesso(const QString &testo);
// A brand, model or identifier that may name a folder or a file.
bool ComponenteAmmessa(const QString &testo);

// The recordings' folder of the program folder, as a path of this file system.
QString RadiceDati();

// The folder of a brand and model and the file of an identifier in it, resolved level by
// level; nullopt when a component is refused or the path would leave DIR_DATI. The file name
// is the identifier trimmed, with the case given, followed by ".ACQ", unless an entry of
// another case exists.
struct PercorsoDati
{
    QString cartella;
    QString file;
};
std::optional<PercorsoDati> RisolvoPercorso(const QString &marca, const QString &modello, const QString &identificativo);

// True when the path, its existing part resolved through links, lies under DIR_DATI.
bool SottoRadiceDati(const QString &percorso);

// Makes the missing levels of the folder of RisolvoPercorso (DIR_DATI too).
int CreoCartellaDati(const PercorsoDati &percorso);
// Deletes the file; a missing file is no error.
int CancelloFileDati(const QString &file);
// Renames the file aside to "<name>.OLD" (".OLD1", ".OLD2"... when taken); the new name.
int SpostoDaParte(const QString &file, QString *nuovoNome = nullptr);
// Copies the file through a temporary file in the destination's folder renamed over the
// destination: a failed copy leaves the destination as it was.
int CopioFileDati(const QString &sorgente, const QString &destinazione);
// The same copy between any two paths (the export's).
int CopioFile(const QString &sorgente, const QString &destinazione);

// DIR_DATI itself or a path under it, links resolved.
bool InRadiceDati(const QString &percorso);
// Two paths naming one file: equal resolved through links without regard to case, or one
// file under two names (a hard link, a second mount).
bool StessoFile(const QString &a, const QString &b);

// The number of [ERRORI_GENERICI] "ERRORE.<n>" for a system error: 53 a missing file,
// 61 a full disk, 67 too many files, 71 a device not ready, 75 access refused, 76 a missing
// folder; 0 for another error.
int CodiceErroreFile(int errore, bool cartella = false);

} // namespace acquisitions
