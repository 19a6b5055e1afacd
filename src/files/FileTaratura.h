#pragma once
// A calibration file set: the S-record image, the parameter file and the map file of one
// base name, in one folder of the calibration archive ("USER_MAPS" under the program
// folder). The set is named by its image path (FileOffline); the siblings are found by
// replacing the extension, never by cutting characters.
#include <QString>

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

// The path of the set named nome in cartella; "" when nome is not a plain file name (no
// separator, no "..", not empty after trimming) or the folder is empty.
QString PercorsoSet(const QString &cartella, const QString &nome);

// Copies the files of da that exist to the names of a: each is written to a temporary file
// beside its target and renamed into place, so a target is never left half written. False
// when a file of da that exists cannot be copied; the targets already done stay.
bool CopioSet(const FileTaratura &da, const FileTaratura &a, QString *errore = nullptr);

// Paths compared trimmed and without regard to case.
bool StessoPercorso(const QString &a, const QString &b);

// The path of the set open in an offline editor, "" when none.
QString &fileOffline();

} // namespace files
