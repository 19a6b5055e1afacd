#pragma once
// A save into a map file: its line 1 (the map checksum) is brought up to date only over
// records found whole before the save wrote into them. A file whose records no longer agree
// with its line 1 (a digit changed on disk, a line lost) is refused, not written: a fresh
// checksum over it would make the changed value sound for every later check (the programming
// screen, the write-back, the filing).
#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"

#include <QString>

namespace ecu {

// The sentence naming the file and, in the installer's words, why it is not whole
// ([SEGNALAZIONI] "MAPPA_NON_INTERA" with ecu::images::TestoMotivo).
QString TestoMappaNonIntera(const QString &percorso, const ecu::images::EsitoControllo &esito);

// The working copy of a map file for a save (CopiaDiLavoro), made once the file has passed
// ecu::images::ControlloMappaIntera; ErroreFile, with TestoMappaNonIntera as its reason and
// nothing made or written, when it has not. The save writes into percorso(); sostituisco()
// then recomputes line 1 on the copy (AggiornoChecksumMappa) and puts the copy in the file's
// place.
class SalvataggioMappa
{
public:
    explicit SalvataggioMappa(const QString &percorso);

    const QString &percorso() const { return copia_.percorso(); }
    // False when the copy could not take the file's place (the file is as it was).
    bool sostituisco();

private:
    static const QString &Controllato(const QString &percorso);
    CopiaDiLavoro copia_;
};

} // namespace ecu
