#pragma once
// The loader offered by the programming screen's loader box: of the loader files of
// CARICATORE\ (each opening with its name line: a model prefix of 7 characters and a loader
// number of 4 digits), the one of the edition's model with the highest number, judged by its
// name line and never by its file name; and the message that compares it with the ECU's own.
#include "shell/Stato.h"

#include <QString>
#include <QStringList>

namespace programming {

// The name-line prefix of the loaders of a model.
QString PrefissoCaricatore(shell::Modello modello);

struct CaricatoreScelto
{
    QString Base;        // the file name without its last 4 characters, "" when none
    int Numero = -1;     // its loader number, -1 when none

    bool trovato() const { return Numero >= 0; }
};

// Of the files (full paths, in the list's order), the first with the highest number among
// those whose name line (not a record, not empty) carries the prefix.
CaricatoreScelto ScelgoCaricatore(const QStringList &file, const QString &prefisso);

// The ECU's loader number: the value of the last 4 characters of its trimmed loader
// identifier (0 when they are no number).
int NumeroCaricatoreEcu(const QString &versioneCaricatore);

// The loader box's message ([TaraturaA] "SEGNALAZIONECAR.5" + ".6" for a newer ECU loader, ".7"
// for the same, ".1" for an older one), with an "XXX" of the first and last case cut off
// and the file's number written in its place.
QString MessaggioCaricatore(int numeroEcu, int numeroFile);

} // namespace programming
