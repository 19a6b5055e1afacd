#pragma once
// The programming screens show their refusals in capitals. A refusal that names a file keeps
// the file as it is on disk: a path upper-cased on a case-sensitive disk names another file,
// and the installer would look for one that is not there.
#include <QString>
#include <QStringList>

namespace programming {

// testo in capitals, except where it names one of percorsi as the texts show a path
// (shell::PercorsoMostrato of its native form): those stay as they are.
QString RifiutoMaiuscolo(const QString &testo, const QStringList &percorsi = {});

} // namespace programming
