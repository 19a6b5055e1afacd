#pragma once
// A calibration set as the archive's folders hold it: the image, the parameter-record and the
// map file of one base name in one folder. The archive manager and the copy to removable
// media take a set as one unit: a set split (one member renamed, moved or copied without the
// others) is a damaged set, which a later open or write-back would pair with another's files.
//
// A member belongs to a set by its exact name: the base as written followed by one of the
// edition's three extensions in any letter case ("set.F93" is no member of "SET"). What is done
// on disk goes through files/OperazioniArchivio: no link is followed, a copy reaches its place
// only whole.
#include <QString>
#include <QStringList>

namespace files {

// The members of the set of base in the folder, as the folder names them: the image, the
// parameter-record, then the map files, each kind in name order. Links are no members.
QStringList MembriSet(const QString &cartella, const QString &base);

// The name less its extension (the last "." and what follows): "ABC.F93" gives "ABC".
QString BaseMembro(const QString &nome);
// The member's name under another base, its own extension kept: ("ABC.f93", "XYZ") gives
// "XYZ.f93".
QString MembroCon(const QString &nome, const QString &base);

// The first base radice + "_" + k, k from 1, of which the folder holds no member (no entry
// of that base and one of the three extensions, in any letter case).
QString BaseLibera(const QString &cartella, const QString &radice);

// What the set of the members would replace in the folder under base: the set of that base
// there, and any entry a member's name finds there (on a medium that ignores letter case,
// "set.F93" for "SET.F93"). Empty when nothing would be replaced.
QStringList MembriIncontrati(const QString &cartella, const QStringList &membri, const QString &base);

// The entries of the folder that the set of the members would meet under the base nuovaBase:
// the entry each member's new name finds, and any entry of that base with one of the three
// extensions, in any letter case, which the renamed set would take for a member of its own
// (a parameter-record file left alone would be read with another set's image and maps). The
// members themselves are none of them. Empty when the base is free for the set.
QStringList NomiPresi(const QString &cartella, const QStringList &membri, const QString &nuovaBase);

// Renames the members (names in the folder) to the new base, each keeping its extension.
// The new base must be free for the set (NomiPresi). All or nothing: when the disk refuses
// one, those done take their old names back; false then, with the system's reason and the
// member refused (or the entry met).
bool RinominoSet(const QString &cartella, const QStringList &membri, const QString &nuovaBase, QString *errore = nullptr,
                 QString *rifiutato = nullptr);

// Copies the members (names in the folder da) into the folder a under the base nuovaBase, so
// that a ends with the copied set in place of the set of that base it held: every member is
// written whole beside its target first, then put in its place, then the members of the old
// set that the copy lacks are removed. When a copy fails nothing in a has changed; false,
// with the system's reason and the member refused.
bool CopioSetArchivio(const QString &da, const QStringList &membri, const QString &a, const QString &nuovaBase,
                      QString *errore = nullptr, QString *rifiutato = nullptr);

} // namespace files
