#pragma once
// A folder that takes no new entry, for the length of the object and for any user: its
// permissions without write, and for the superuser, whom permissions do not stop, this thread's
// file-system user a plain one while the folder's tree stays readable to all. Attiva() is false
// where the machine offers no way to (the superuser cannot lend itself another user).
#include <QDirIterator>
#include <QFileInfo>
#include <QString>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class CartellaSolaLettura
{
public:
    explicit CartellaSolaLettura(const QString &cartella) : cartella_(cartella)
    {
        if (::geteuid() == 0) {
            // The way down to the folder and what it holds readable by the plain user: read
            // (and for a folder, search) added for all, nothing taken away.
            for (QString c = QFileInfo(cartella_).absolutePath(); c != QStringLiteral("/"); c = QFileInfo(c).path())
                Aggiungo(c, S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH);
            QDirIterator it(cartella_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString voce = it.next();
                Aggiungo(voce, QFileInfo(voce).isDir() ? S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH : S_IRGRP | S_IROTH);
            }
        }
        ::chmod(qPrintable(cartella_), 0555);
        if (::geteuid() != 0) {
            attiva_ = true;
            return;
        }
        ::setfsuid(Utente);
        attiva_ = ::setfsuid(Utente) == int(Utente);
        if (!attiva_)
            ::setfsuid(0);
    }
    ~CartellaSolaLettura()
    {
        if (::geteuid() == 0)
            ::setfsuid(0);
        ::chmod(qPrintable(cartella_), 0755);
    }
    CartellaSolaLettura(const CartellaSolaLettura &) = delete;
    CartellaSolaLettura &operator=(const CartellaSolaLettura &) = delete;

    bool Attiva() const { return attiva_; }

private:
    static void Aggiungo(const QString &voce, mode_t bit)
    {
        struct stat s{};
        if (::lstat(qPrintable(voce), &s) == 0 && !S_ISLNK(s.st_mode) && (s.st_mode & bit) != bit)
            ::chmod(qPrintable(voce), (s.st_mode & 07777) | bit);
    }
    static constexpr uid_t Utente = 65534;
    QString cartella_;
    bool attiva_ = false;
};

} // namespace testsupport
