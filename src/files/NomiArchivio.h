#pragma once
// Names typed for the archive and what an archive folder holds. A name typed into a brand,
// model, ECU or set box (or pasted there) reaches a path only through these checks, made
// where the path is used: a folder name is plain (no "/", "\", NUL or control character, not
// "." or "..", none of : * ? " < > | so that sets copy to FAT media), a set name also has no
// "," and no "."; and the joined folder, links resolved, must lie under its root.
#include <QString>
#include <QStringList>

namespace files {

// The fuel folders under each root of the archive.
constexpr auto CartellaLPG = "LPG";
constexpr auto CartellaCNG = "CNG";
constexpr auto CartellaLiquid = "LIQUID";

// Characters the name boxes refuse as they are typed: "," "." "\" and "/".
bool CarattereRifiutato(int carattere);

// A character a folder name may hold: no control character, none of / \ : * ? " < > |.
bool CarattereCartellaValido(QChar carattere);

// The trimmed name as a folder or set name.
bool NomeCartellaValido(const QString &nome);
bool NomeSetValido(const QString &nome);

// True when the folder (an absolute path, which need not exist yet) lies under the root
// folder: the deepest part of it that exists, links resolved, is the root or inside it.
bool CartellaNellaRadice(const QString &radice, const QString &cartella);

// The files of a folder (the program folder's path, any letter case) matching the extensions
// (".F93/M93": split at "/", each trimmed and given a leading "." when it has none), in any
// letter case: their names, extension by extension, each sorted by name. Links are left out.
QStringList ListaFile(const QString &cartella, const QString &estensioni);

// The base names (less their last four characters) of the image files and, in the KPW
// edition, of the parameter files of a folder; a name already listed (trimmed, any case) is
// not listed again.
QStringList ListaFileOVQ(const QString &cartella);

} // namespace files
