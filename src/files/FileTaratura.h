#pragma once
// A calibration file set: the S-record image, the parameter file and the map file of one
// base name, in one folder of the calibration archive ("USER_MAPS" under the program
// folder). The set is named by its image path (FileOffline); the siblings are found by
// replacing the extension, never by cutting characters.
#include "files/StatoFile.h"

#include <QString>

#include <optional>

namespace files {

// Folder of the calibration archive under the program folder.
constexpr auto CartellaArchivio = "USER_MAPS";

// The path with its extension (the part after the last "." of the file name) replaced by
// the given one (".M93"); a name without extension gains it.
QString CambioEstensione(const QString &percorso, const QString &estensione);

struct FileTaratura
{
    QString immagine;   // full path of the image (EstImmagine)

    static FileTaratura DaPercorso(const QString &percorso);   // any member of the set
    bool vuoto() const { return immagine.trimmed().isEmpty(); }
    QString Immagine() const { return immagine; }
    QString Parametri() const;  // EstParametri sibling
    QString Mappe() const;      // EstMappe sibling
};

// Copies a whole file: written to a temporary beside the target, flushed to its medium and
// renamed into place, the rename flushed too, so that a target is never left half written
// and a medium pulled afterwards holds the whole file. False, with the system's reason in
// errore, when the source cannot be read or the target cannot be written.
bool CopioFile(const QString &da, const QString &a, QString *errore = nullptr);

// Copies the files of da that exist to the names of a: each is written to a temporary file
// beside its target and renamed into place, so a target is never left half written. False
// when a file of da that exists cannot be copied; the targets already done stay.
bool CopioSet(const FileTaratura &da, const FileTaratura &a, QString *errore = nullptr);

// What makes a set unfit to open: the file, and either the records it holds against the
// records its kind has (record 0) or the first record that is not a number.
struct DannoSet
{
    QString file;
    int record = 0;
    int presenti = 0;
    int attesi = 0;
};

// A set is taken only whole: its parameter file of FileParametri::NumeroRecord records and
// its map file of FileMappe::NumeroRighe lines, each of them a number by the records' reading
// rule. Reads only; nullopt when the set is whole, the first fault otherwise (a member
// that cannot be read counts as holding no record).
std::optional<DannoSet> ControlloSet(const FileTaratura &set);

// The parameter-file half of ControlloSet, for a file at any path.
std::optional<DannoSet> ControlloParametri(const QString &percorso);

// True when both paths (trimmed) name the same file: their canonical paths, links and "."
// resolved, when both exist; the paths as written otherwise. "set.F93" and "SET.F93" are two
// files wherever the file system tells them apart.
bool StessoPercorso(const QString &a, const QString &b);

// The path without the extension of its file name (the base of a set's members).
QString Base(const QString &percorso);

} // namespace files
