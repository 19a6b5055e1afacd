#pragma once
// What the archive manager does on disk, on paths of this file system. Nothing here follows
// a symbolic link: a link is copied, renamed or removed as itself, never its target. A copy
// is written under a hidden temporary name beside its target, flushed to the medium and
// renamed into place once complete, so that a failure leaves no half copy in the archive and
// an existing target stays whole. Each failure gives the system's reason.
#include <QString>

namespace files {

// True when the path names an entry of any kind: a folder, a file, or a link, even one
// that leads nowhere.
bool EsisteVoce(const QString &percorso);

// The last-modified time a copy gets: the time of its writing, or its source's (as the data
// update keeps it, so that a file copied back is not taken for a newer one).
enum class DataCopia { Nuova, Sorgente };

// Copies the plain file da (a link is no file to copy) to a, replacing what a names (a link
// there is replaced as itself). The copy is writable by its owner.
bool CopioFileArchivio(const QString &da, const QString &a, QString *errore = nullptr,
                       DataCopia data = DataCopia::Nuova);

// Copies the folder da with everything in it to a, which must not exist: the folders are
// made, the files copied with their permissions and the links copied as links; other
// entries (pipes, sockets, devices) are no archive content and are left out.
bool CopioCartella(const QString &da, const QString &a, QString *errore = nullptr);

// Gives a file or folder the new path a, which must not exist yet: an entry there is never
// replaced.
bool RinominoVoce(const QString &da, const QString &a, QString *errore = nullptr);

// Makes the folder (its parent exists); false when an entry of that name is there already.
bool CreoCartellaArchivio(const QString &percorso, QString *errore = nullptr);

// Removes a file, or a link as itself; true when nothing of that name is left (also when
// there was none). A folder is not removed here.
bool CancelloFileArchivio(const QString &percorso, QString *errore = nullptr);

// A hidden name beside the entry that no entry holds: "." + its name + segno + a number from
// 1, for a copy under way or an entry set aside.
QString NomeNascosto(const QString &voce, const QString &segno);

// The first name radice + "_" + k + estensione, k from 1, of which the folder holds no
// entry in any letter case (so that the archive still copies to media that ignore case).
QString NomeLibero(const QString &cartella, const QString &radice, const QString &estensione);

} // namespace files
