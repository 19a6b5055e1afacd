#pragma once
// A path as a text shown to the installer names it: the platform's separator, whichever of
// "\" and "/" the tool's own form of the path holds.
#include <QDir>
#include <QString>

namespace testsupport {

inline QString PercorsoMostrato(const QString &percorso)
{
    return QDir::toNativeSeparators(QString(percorso).replace(u'\\', u'/'));
}

} // namespace testsupport
