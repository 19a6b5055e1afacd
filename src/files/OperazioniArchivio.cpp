/*
 * Copies, renames, makes and deletes archive entries, each operation answering false with a reason
 * text when it fails. Both copies take the same path: build under a hidden name in the target's
 * folder, flush, rename, then flush the folder so that the rename itself lasts. When only that
 * last flush fails the answer is false although the new entry is already in place. The searches
 * for a free name count a link without a target as taken.
 */
#include "files/OperazioniArchivio.h"

#include "platform/Paths.h"
#include "platform/Storage.h"
#include "shell/File.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <system_error>

namespace files {

namespace {

namespace fs = std::filesystem;

// The name is encoded as Qt encodes file names, so that both libraries address the same bytes on
// disk.
fs::path Percorso(const QString &percorso)
{
    return fs::path(QFile::encodeName(percorso).toStdString());
}

void Motivo(QString *errore, const QString &motivo)
{
    if (errore)
        *errore = motivo;
}

void Motivo(QString *errore, const std::error_code &codice)
{
    Motivo(errore, QString::fromLocal8Bit(codice.message()));
}

QString Cartella(const QString &percorso)
{
    return QFileInfo(percorso).absolutePath();
}

// The file flushed to its medium (opened again for the purpose).
bool Scarico(const QString &percorso)
{
    QFile file(percorso);
    return file.open(QIODevice::ReadOnly) && platform::syncFile(file);
}

// The folder da copied into a, which is made here; the files flushed, the links copied as
// links.
bool CopioAlbero(const fs::path &da, const fs::path &a, std::error_code &codice)
{
    // create_directory answers false without an error when the folder is already there; that case
    // becomes file_exists, so that a copy never merges into an existing folder.
    if (!fs::create_directory(a, codice) && !codice)
        codice = std::make_error_code(std::errc::file_exists);
    if (codice)
        return false;
    // A default-constructed iterator marks the end. A failed open or increment also ends the loop,
    // which is why codice is looked at again after it.
    fs::directory_iterator voce(da, codice), fine;
    for (; !codice && voce != fine; voce.increment(codice)) {
        const fs::path arrivo = a / voce->path().filename();
        // symlink_status looks at the entry itself: a link to a folder is copied as a link, so the
        // recursion cannot leave the tree or run in circles through it.
        const fs::file_status tipo = voce->symlink_status(codice);
        if (codice)
            return false;
        if (fs::is_symlink(tipo)) {
            fs::copy_symlink(voce->path(), arrivo, codice);
        } else if (fs::is_directory(tipo)) {
            CopioAlbero(voce->path(), arrivo, codice);
        } else if (fs::is_regular_file(tipo)) {
            if (fs::copy_file(voce->path(), arrivo, fs::copy_options::none, codice)
                && !Scarico(QFile::decodeName(arrivo.c_str())))
                codice = std::make_error_code(std::errc::io_error);
        }
        if (codice)
            return false;
    }
    if (codice)
        return false;
    // The folder is flushed after its entries are made; the folders inside it were flushed by
    // their own calls.
    if (!platform::syncFolder(QFile::decodeName(a.c_str())))
        codice = std::make_error_code(std::errc::io_error);
    return !codice;
}

} // namespace

bool EsisteVoce(const QString &percorso)
{
    const QFileInfo info(percorso);
    // QFileInfo::exists follows a link and is false when its target is gone, so the link itself is
    // asked for as well.
    return info.exists() || info.isSymLink();
}

QString NomeNascosto(const QString &voce, const QString &segno)
{
    const QFileInfo info(voce);
    for (int n = 1;; ++n) {
        // For "/x/SET" with ".copia" the first try is "/x/.SET.copia1", then "/x/.SET.copia2". The
        // name is found free, not reserved.
        const QString nome = info.absolutePath() + QStringLiteral("/.") + info.fileName() + segno + QString::number(n);
        if (!EsisteVoce(nome))
            return nome;
    }
}

bool CopioFileArchivio(const QString &da, const QString &a, QString *errore, DataCopia data)
{
    const QFileInfo sorgente(da);
    if (sorgente.isSymLink() || !sorgente.isFile()) {
        Motivo(errore, std::make_error_code(std::errc::no_such_file_or_directory));
        return false;
    }
    QFile lettura(da);
    if (!lettura.open(QIODevice::ReadOnly)) {
        Motivo(errore, lettura.errorString());
        return false;
    }
    // The temporary lies in the target's folder because a rename works only within one file
    // system. Until its automatic removal is switched off, each early return deletes it.
    QTemporaryFile copia(Cartella(a) + QStringLiteral("/.") + QFileInfo(a).fileName() + QStringLiteral(".XXXXXX"));
    if (!copia.open()) {
        Motivo(errore, copia.errorString());
        return false;
    }
    while (!lettura.atEnd()) {
        const QByteArray pezzo = lettura.read(1 << 16);
        if (lettura.error() != QFileDevice::NoError) {
            Motivo(errore, lettura.errorString());
            return false;
        }
        // A full medium gives its reason in errno only: Qt's own text for it has none.
        errno = 0;
        if (copia.write(pezzo) != pezzo.size()) {
            Motivo(errore, shell::MotivoFile(copia));
            return false;
        }
    }
    // A temporary file starts out private to its owner, so the source's permissions are put on it;
    // owner read and write are added so that a read-only source still gives a writable copy.
    copia.setPermissions(sorgente.permissions() | QFile::ReadOwner | QFile::WriteOwner);
    errno = 0;
    if (!platform::syncFile(copia)) {
        Motivo(errore, shell::MotivoFile(copia));
        return false;
    }
    // Set once everything is written: a later write would move it again.
    if (data == DataCopia::Sorgente
        && !copia.setFileTime(sorgente.lastModified(), QFileDevice::FileModificationTime)) {
        Motivo(errore, copia.errorString());
        return false;
    }
    // The rename replaces the entry of that name itself, a link included.
    std::error_code codice;
    fs::rename(Percorso(copia.fileName()), Percorso(a), codice);
    if (codice) {
        Motivo(errore, codice);
        return false;
    }
    // The file now lives under the target's name, so there is no temporary left to remove.
    copia.setAutoRemove(false);
    if (!platform::syncFolder(Cartella(a))) {
        Motivo(errore, std::make_error_code(std::errc::io_error));
        return false;
    }
    return true;
}

bool CopioCartella(const QString &da, const QString &a, QString *errore)
{
    const QFileInfo sorgente(da);
    if (sorgente.isSymLink() || !sorgente.isDir()) {
        Motivo(errore, std::make_error_code(std::errc::no_such_file_or_directory));
        return false;
    }
    if (EsisteVoce(a)) {
        Motivo(errore, std::make_error_code(std::errc::file_exists));
        return false;
    }
    const QString temporanea = NomeNascosto(a, QStringLiteral(".copia"));
    std::error_code codice;
    // The target is tested again because copying a tree can take long. An entry that appeared
    // meanwhile becomes file_exists in the branch below, and the temporary tree is removed.
    if (CopioAlbero(Percorso(da), Percorso(temporanea), codice) && !EsisteVoce(a))
        fs::rename(Percorso(temporanea), Percorso(a), codice);
    else if (!codice)
        codice = std::make_error_code(std::errc::file_exists);
    if (codice) {
        std::error_code ignorato;
        fs::remove_all(Percorso(temporanea), ignorato);
        Motivo(errore, codice);
        return false;
    }
    if (!platform::syncFolder(Cartella(a))) {
        Motivo(errore, std::make_error_code(std::errc::io_error));
        return false;
    }
    return true;
}

bool RinominoVoce(const QString &da, const QString &a, QString *errore)
{
    const QByteArray origine = QFile::encodeName(da), arrivo = QFile::encodeName(a);
    // With RENAME_NOREPLACE the kernel tests and renames in one step, so an entry made in between
    // is not overwritten.
    if (::renameat2(AT_FDCWD, origine.constData(), AT_FDCWD, arrivo.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system that cannot refuse to replace: the test first, then the plain rename.
    if (errno == EINVAL || errno == ENOSYS) {
        if (EsisteVoce(a)) {
            Motivo(errore, std::make_error_code(std::errc::file_exists));
            return false;
        }
        if (std::rename(origine.constData(), arrivo.constData()) == 0)
            return true;
    }
    // errno belongs to the last rename tried: renameat2 when it failed for another reason, the
    // plain rename when the fallback ran.
    Motivo(errore, std::error_code(errno, std::generic_category()));
    return false;
}

bool CreoCartellaArchivio(const QString &percorso, QString *errore)
{
    std::error_code codice;
    if (!fs::create_directory(Percorso(percorso), codice) && !codice)
        codice = std::make_error_code(std::errc::file_exists);
    if (codice) {
        Motivo(errore, codice);
        return false;
    }
    return true;
}

bool CancelloFileArchivio(const QString &percorso, QString *errore)
{
    std::error_code codice;
    const fs::file_status tipo = fs::symlink_status(Percorso(percorso), codice);
    if (!fs::exists(tipo))
        return true;
    if (fs::is_directory(tipo)) {
        Motivo(errore, std::make_error_code(std::errc::is_a_directory));
        return false;
    }
    fs::remove(Percorso(percorso), codice);
    if (codice) {
        Motivo(errore, codice);
        return false;
    }
    return true;
}

QString NomeLibero(const QString &cartella, const QString &radice, const QString &estensione)
{
    const QDir dir(cartella);
    for (int k = 1;; ++k) {
        const QString nome = radice + u'_' + QString::number(k) + estensione;
        // With "SET_1.F93" in the folder, "set_1.F93" counts as taken and k goes on to 2.
        if (!EsisteVoce(dir.filePath(platform::resolveEntry(cartella, nome))))
            return nome;
    }
}

} // namespace files
