#pragma once
// The program folder as another user's, for the test's own thread: its folders and files
// readable by all, the archive read-only and owned as it is, some folders left writable to
// all, and this thread's file-system user a plain one, so the program can change neither
// the archive's bytes nor its attribute, as with a file of another owner. Only a root test
// can lend itself another user: otherwise Attivo() is false and nothing is changed.
#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace provearchivio {

class SenzaScrittura
{
public:
    SenzaScrittura(const QString &radice, const QString &archivio, const QStringList &scrivibili)
    {
        if (::geteuid() != 0)
            return;
        ::chmod(qPrintable(radice), 0755);
        QDirIterator it(radice, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString voce = it.next();
            ::chmod(qPrintable(voce), QFileInfo(voce).isDir() ? 0755 : 0644);
        }
        for (const QString &cartella : scrivibili) {
            QDir().mkpath(cartella);
            ::chmod(qPrintable(cartella), 0777);
        }
        ::chmod(qPrintable(archivio), 0444);
        ::setfsuid(Utente);
        attivo_ = ::setfsuid(Utente) == int(Utente);
        if (!attivo_)
            ::setfsuid(0);
    }
    ~SenzaScrittura()
    {
        if (attivo_)
            ::setfsuid(0);
    }
    SenzaScrittura(const SenzaScrittura &) = delete;
    SenzaScrittura &operator=(const SenzaScrittura &) = delete;

    bool Attivo() const { return attivo_; }

private:
    static constexpr uid_t Utente = 65534;
    bool attivo_ = false;
};

} // namespace provearchivio
