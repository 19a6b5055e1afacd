#pragma once
// Whether the diagnostic calibration may be opened on the identified ECU, and when not, why:
// the ECU's catalogue row says whether its calibration may be changed, so a catalogue that
// does not open leaves the calibration closed for a reason the installer can put right.
#include "catalog/Database.h"

#include <QString>

#include <optional>

namespace diagnostics {

struct CalibrazioneChiusa
{
    enum class Motivo {
        CatalogoIlleggibile,   // the sensor catalogue does not open: its file and reason
    };
    Motivo motivo = Motivo::CatalogoIlleggibile;
    QString file;
    catalog::EsitoApertura esito = catalog::EsitoApertura::Errore;
    QString dettaglio;
};

// Why the calibration of an ECU the link found not modifiable stays closed, looked up again
// in the catalogue: the catalogue that does not open, or nullopt when it opens (the ECU's row
// then decides, as at the identification). Nothing for a modifiable ECU.
std::optional<CalibrazioneChiusa> MotivoCalibrazioneChiusa(bool centralinaModificabile);

} // namespace diagnostics
