#pragma once
// The ECU's features that follow from its catalogue row, set at every identification: the
// product type (1 standard, 2 OEM) and whether the installer may change its calibration.
// The catalogue group assigns the link's identification hook (PreparoCatalogo) because the
// link itself must not read the catalogue.
#include <QString>

#include <optional>

#include "catalog/Chiavi.h"

namespace catalog {

struct FunzioniCentralina
{
    int TipoProdottoECU = 1;
    bool CentralinaModificabile = false;

    bool operator==(const FunzioniCentralina &) const = default;
};

// The features of a found row (nothing: no row or no catalogue, the defaults). In the KPW
// edition a found row is always modifiable. A Null Modificabile leaves the default.
FunzioniCentralina FunzioniDaCilindri(const std::optional<DatiCilindri> &riga, bool edizioneKPW);

// Opens DbCilindri, seeks the CILINDRI row of the first 8 characters of the hardware code,
// closes it and returns the features.
FunzioniCentralina CercoFunzioni(const QString &codiceHardware, bool edizioneKPW);

// The feature set-up of the identification: the features of the identified ECU's code, in
// the edition that runs, stored in the link's state.
void AbilitoFunzioni();

// Assigns the link's hook to AbilitoFunzioni; called once at start-up.
void PreparoCatalogo();

} // namespace catalog
