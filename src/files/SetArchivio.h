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

#include <functional>
#include <optional>
#include <vector>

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

// Deletes the members (names in the folder) in one step: every member is moved aside under a
// hidden name, and only once all are aside are they removed, so that a failure never leaves a
// part of the set. When the disk refuses a move, the members moved take their names back and
// the folder holds the set as it was; false then, with the system's reason and the member
// refused (and, after the reason, any member that could not take its name back, with the name
// it is left under and why). A member already gone from the disk counts as deleted.
bool CancelloSetArchivio(const QString &cartella, const QStringList &membri, QString *errore = nullptr,
                         QString *rifiutato = nullptr);

// Copies the members (names in the folder da) into the folder a under the base nuovaBase, so
// that a ends with the copied set in place of the set of that base it held: every member is
// written whole beside its target first, then the set there is replaced whole
// (SostituiscoSet). When a step fails a holds what it held; false, with the system's reason
// and the member refused (or the entry of a that could not be moved).
bool CopioSetArchivio(const QString &da, const QStringList &membri, const QString &a, const QString &nuovaBase,
                      QString *errore = nullptr, QString *rifiutato = nullptr);

// The archive manager's unit: what one of its commands moves as one. An image goes with the
// parameter-record file written from it (the same base, the exact name), which is read with
// it; a map file goes alone, so that copying or renaming one pairs a set's parameters with
// another set's maps. The names of the unit of the file nome in the folder, as the folder
// names them: the file itself, then the image's parameter-record file when there is one.
// Empty when the file is not in the folder.
QStringList MembriUnita(const QString &cartella, const QString &nome);

// What the unit of the file nome would replace in the folder under base: the entries of that
// base with the extensions of its kind (the image's and the parameter-record's, or the map's),
// found by their exact names or, on a medium that ignores letter case, by the names the
// medium takes for them; esclusi (names in the folder, the unit itself on a rename) are none
// of them. Empty when the base is free for the unit.
QStringList UnitaIncontrata(const QString &cartella, const QString &nome, const QString &base,
                            const QStringList &esclusi = {});

// The first base radice + "_" + k, k from 1, under which the unit of the file nome meets
// nothing in the folder (UnitaIncontrata).
QString BaseLiberaUnita(const QString &cartella, const QString &nome, const QString &radice);

// Copies the members of a unit (names in the folder da) into the folder a under the base
// nuovaBase, in place of what the unit meets there (UnitaIncontrata) and nothing else: every
// member written whole beside its target first, then the entries met replaced in one step
// (SostituiscoSet). When a step fails a holds what it held; false, with the system's reason
// and the member refused.
bool CopioUnitaArchivio(const QString &da, const QStringList &membri, const QString &a, const QString &nuovaBase,
                        QString *errore = nullptr, QString *rifiutato = nullptr);

// Renames the members of a unit (names in the folder) to the new base, each keeping its
// extension, in place of the entries sostituiti (names in the folder: what the unit meets
// under that base, which the installer agreed to replace). One step: the entries replaced go
// aside first, the members take their new names, and what went aside is removed only then.
// When the disk refuses a step, the members renamed take their old names back and the
// entries aside come back: false, with the system's reason and the entry refused.
bool RinominoUnita(const QString &cartella, const QStringList &membri, const QString &nuovaBase,
                   const QStringList &sostituiti, QString *errore = nullptr, QString *rifiutato = nullptr);

// A member of a new set, written whole under a temporary name beside the name it takes (full
// paths, one folder).
struct MembroNuovo
{
    QString temporaneo, bersaglio;
};

// Puts a new set in the place of an old one in one step: the entries of vecchi (full paths:
// the old set's members) and any entry standing under a new member's name are moved aside
// under hidden names, the new members take their names, and the entries set aside are removed
// only once every new member is in place. When the disk refuses a step, the new members
// already in place go, every entry set aside takes its name back and the temporaries go: the
// folder holds what it held. A folder under a new member's name stops it before anything
// moves. False then, with the system's reason and the entry refused (its name).
bool SostituiscoSet(const std::vector<MembroNuovo> &nuovi, const QStringList &vecchi, QString *errore = nullptr,
                    QString *rifiutato = nullptr);

// What a set written at base (full path without extension) would replace: the members of the
// set of that base in its folder and any entry under one of the base's three names
// (MembriIncontrati), as the folder names them. Empty when nothing would be replaced.
QStringList SetPresente(const QString &base);

// The question before a save replaces the set at base, whose entries presenti are (SetPresente):
// [SEGNALAZIONI] "SOSTITUISCOSET" naming the set (under the program folder) and each of its
// files, titled "TITOLO_1", Yes and No with No the default. True for Yes.
bool ConfermoSostituzioneSet(const QString &base, const QStringList &presenti);

// The reason of a test's hand on the disk (files/Prove.h) for the step from da to a; nothing
// without a hand or when it lets the step go. The saves that write a set's members beside
// their targets ask it before each one.
std::optional<QString> GuastoSimulato(const QString &da, const QString &a);

} // namespace files
