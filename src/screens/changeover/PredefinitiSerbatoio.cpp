/*
 * Builds a fuel's tank values by laying catalogue columns over a copy of the built-in ones, and
 * puts the result into the current set. The untouched built-in values stay at hand as the
 * fallback.
 */
#include "screens/changeover/PredefinitiSerbatoio.h"

#include "catalog/Catalogo.h"
#include "catalog/Ricerca.h"
#include "screens/AvvisoCatalogo.h"

namespace screens {

ecu::ValoriSerbatoio ValoriPredefinitiSerbatoio(int carburante)
{
    const ecu::ValoriSerbatoio predefiniti = ecu::PredefinitiSerbatoio(carburante);
    ecu::ValoriSerbatoio valori = predefiniti;
    if (catalog::AproDBSensori()) {
        if (const auto riga = catalog::CercoUguale(QStringLiteral("SERBATOIO"), QStringLiteral("PER_CARBURANTE"),
                                                   {carburante})) {
            for (int c = 0; c < ecu::ColonnaSerbatoio::Numero; ++c) {
                if (const auto v = riga->numero(QString::fromLatin1(ecu::ColonneSerbatoio[std::size_t(c)])))
                    valori[std::size_t(c)] = *v;
            }
        }
    }
    catalog::ChiudoDBSensori();
    // The choice is for the whole set: one value too large for its word also discards the good
    // columns.
    return ecu::ValoriSerbatoioInParola(valori) ? valori : predefiniti;
}

void ImpostoPredefinitiSerbatoio(int carburante)
{
    // Made before the lookup and asked after it, so it spans the catalogue's opening.
    AvvisoCatalogo catalogo("CATALOGO_ILLEGGIBILE_SERBATOIO");
    const ecu::ValoriSerbatoio valori = ValoriPredefinitiSerbatoio(carburante);
    catalogo.Segnalo();
    ecu::ApplicoValoriSerbatoio(ecu::parametri(), valori);
}

} // namespace screens
