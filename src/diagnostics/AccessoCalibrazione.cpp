/*
 * Tells whether a closed calibration comes from a catalogue that will not open, by opening it once
 * and comparing the number of the last recorded fault before and after.
 */
#include "diagnostics/AccessoCalibrazione.h"

#include "catalog/Catalogo.h"

namespace diagnostics {

std::optional<CalibrazioneChiusa> MotivoCalibrazioneChiusa(bool centralinaModificabile)
{
    if (centralinaModificabile)
        return std::nullopt;
    const int prima = catalog::UltimoGuastoCatalogo().numero;
    const bool aperto = catalog::AproDBCilindri();
    catalog::ChiudoDBCilindri();
    const catalog::GuastoCatalogo &g = catalog::UltimoGuastoCatalogo();
    // A failed opening that recorded no new fault gives no reason.
    if (aperto || g.numero == prima)
        return std::nullopt;
    CalibrazioneChiusa c;
    c.file = g.file;
    c.esito = g.esito;
    c.dettaglio = g.dettaglio;
    return c;
}

} // namespace diagnostics
