#pragma once
// A folder that takes no new entry, for the length of the object and for any user: its
// permissions without write, and for the superuser, whom permissions do not stop, this thread's
// file-system user a plain one while the folder's tree stays readable to all. Attiva() is false
// where the machine offers no way to (the superuser cannot lend itself another user).
//
// Nothing stays changed after it: every permission it changed goes back as it stood, and this
// thread gets its own file-system user back. The file-system user is the calling thread's
// alone, and a thread started meanwhile would keep the plain one for good (its later writes
// refused in other tests): Qt's pooled ones are joined when the object goes, and any other
// found then fails the test.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace testsupport {

class CartellaSolaLettura
{
public:
    explicit CartellaSolaLettura(const QString &cartella) : cartella_(cartella)
    {
        const bool superutente = ::geteuid() == 0;
        if (superutente) {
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
        if (struct stat s{}; ::stat(qPrintable(cartella_), &s) == 0 && ::chmod(qPrintable(cartella_), 0555) == 0)
            cambiati_.emplace_back(cartella_, s.st_mode & 07777);
        if (!superutente) {
            attiva_ = true;
            return;
        }
        // setfsuid answers the user before the call: an invalid one asks without changing.
        utentePrima_ = uid_t(::setfsuid(uid_t(-1)));
        ::setfsuid(Utente);
        attiva_ = ::setfsuid(Utente) == int(Utente);
        if (!attiva_)
            ::setfsuid(utentePrima_);
    }
    ~CartellaSolaLettura()
    {
        if (::geteuid() == 0) {
            ::setfsuid(utentePrima_);
            // Qt's pooled threads started meanwhile (an image converted in parts while a
            // screen paints) are joined; the pool starts new ones with this thread's user.
            QThreadPool::globalInstance()->waitForDone();
            // A joined thread may still be ending in the system a moment after.
            QStringList diversi = ThreadConUtenteDiverso();
            for (int i = 0; i < 100 && !diversi.isEmpty(); ++i) {
                ::usleep(10000);
                diversi = ThreadConUtenteDiverso();
            }
            EXPECT_EQ(diversi, QStringList())
                << "threads started while " << qPrintable(cartella_) << " was read-only keep its plain user";
        }
        for (auto c = cambiati_.crbegin(); c != cambiati_.crend(); ++c)
            ::chmod(qPrintable(c->first), c->second);
    }
    CartellaSolaLettura(const CartellaSolaLettura &) = delete;
    CartellaSolaLettura &operator=(const CartellaSolaLettura &) = delete;

    bool Attiva() const { return attiva_; }

private:
    void Aggiungo(const QString &voce, mode_t bit)
    {
        struct stat s{};
        if (::lstat(qPrintable(voce), &s) == 0 && !S_ISLNK(s.st_mode) && (s.st_mode & bit) != bit
            && ::chmod(qPrintable(voce), (s.st_mode & 07777) | bit) == 0)
            cambiati_.emplace_back(voce, s.st_mode & 07777);
    }
    // The threads of the process whose file-system user is not the one this thread has, each
    // as its number and name.
    QStringList ThreadConUtenteDiverso() const
    {
        QStringList diversi;
        const QString proprio = QString::number(utentePrima_);
        for (const QString &thread : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stato(QStringLiteral("/proc/self/task/") + thread + QStringLiteral("/status"));
            if (!stato.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &riga : stato.readAll().split('\n')) {
                // "Uid:" real, effective, saved and file-system user.
                if (!riga.startsWith("Uid:"))
                    continue;
                const QList<QByteArray> utenti = riga.mid(4).simplified().split(' ');
                if (utenti.size() == 4 && QString::fromLatin1(utenti[3]) != proprio) {
                    QFile nome(QStringLiteral("/proc/self/task/") + thread + QStringLiteral("/comm"));
                    diversi << thread + u' ' + (nome.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(nome.readAll().trimmed()) : QString());
                }
            }
        }
        return diversi;
    }

    static constexpr uid_t Utente = 65534;
    QString cartella_;
    std::vector<std::pair<QString, mode_t>> cambiati_;   // each path changed, with its mode before
    uid_t utentePrima_ = 0;
    bool attiva_ = false;
};

} // namespace testsupport
