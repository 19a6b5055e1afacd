#pragma once
// A file that exists and cannot be opened for reading, for any user: for an ordinary user a
// file with no permissions; for the superuser, whom permissions do not stop, a link to an
// attribute of the kernel's /sys that only takes writes (its open for reading is refused
// whoever asks). Nothing is ever written through it.
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

namespace testsupport {

// Makes percorso such a file; false when this machine offers no way to (no /sys attribute of
// the kind for the superuser).
inline bool CreoFileIlleggibile(const QString &percorso)
{
    QFile::remove(percorso);
    if (geteuid() != 0) {
        QFile f(percorso);
        if (!f.open(QIODevice::WriteOnly) || f.write("000000\r\n") != 8)
            return false;
        f.close();
        return QFile::setPermissions(percorso, {});
    }
    for (const char *attributo : {"/sys/bus/platform/drivers_probe", "/sys/bus/pci/drivers_probe", "/sys/bus/cpu/drivers_probe"}) {
        const QString bersaglio = QString::fromLatin1(attributo);
        if (!QFileInfo(bersaglio).isFile() || QFile(bersaglio).open(QIODevice::ReadOnly))
            continue;
        if (QFile::link(bersaglio, percorso))
            return true;
    }
    return false;
}

} // namespace testsupport
