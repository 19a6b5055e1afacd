#pragma once
// The sections and keys of a delivered INI-format file ("SECTION/KEY" in upper case), for the
// tests that check that two language files hold the same ones.
#include "platform/ProfileFile.h"

#include <QSet>
#include <QString>

namespace testsupport {

inline QSet<QString> ChiaviProfilo(const QString &percorso)
{
    const platform::ProfileFile file(percorso);
    QSet<QString> chiavi;
    for (const QString &sezione : file.sections())
        for (const QString &chiave : file.keys(sezione))
            chiavi.insert(sezione.toUpper() + u'/' + chiave.toUpper());
    return chiavi;
}

} // namespace testsupport
