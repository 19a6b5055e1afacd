#pragma once
// What a refused run must leave as it was: the simulated ECU's flash and map memory (the map
// area, the three maps and their enabling), byte for byte.
#include "EcuSimulata.h"

#include <QByteArray>

namespace provaecu {

inline QByteArray Istantanea(ecusim::EcuSimulata &ecu)
{
    QByteArray b = ecu.flash().Leggo(ecusim::FlashEcu::Inizio, int(ecusim::FlashEcu::Fine - ecusim::FlashEcu::Inizio + 1));
    for (std::uint32_t a = ecusim::MemoriaEcu::InizioMappe; a <= ecusim::MemoriaEcu::FineMappe; ++a)
        b.append(char(ecu.memoria().Leggo(a)));
    for (const auto &mappa : ecu.memoria().mappe)
        for (const auto &riga : mappa)
            for (std::uint16_t cella : riga)
                b.append(char(cella >> 8)).append(char(cella & 0xFF));
    return b.append(char(ecu.memoria().Abilitazione()));
}

} // namespace provaecu
