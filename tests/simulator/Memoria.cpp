#include "Memoria.h"

#include "EcuSimulata.h"

#include <memory>

namespace ecusim {

// The block reads and the map writes served from one memory (installed with the base
// services, so every simulated ECU holds a coherent image).
void InstalloMemoria(EcuSimulata &ecu, std::shared_ptr<MemoriaEcu> memoria)
{
    const auto servizio = [memoria](EcuSimulata &, const QByteArray &r) { return memoria->Servo(r); };
    for (std::uint8_t lid : {0xF0, 0xB7, 0xBC})
        ecu.aggiungoServizio(0x21, lid, servizio);
    for (std::uint8_t lid : {0xB7, 0xBC, 0xBD})
        ecu.aggiungoServizio(0x3B, lid, servizio);
}

} // namespace ecusim
