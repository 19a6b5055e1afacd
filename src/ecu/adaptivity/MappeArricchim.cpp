/*
 * Builds the write payloads for the map rows and the enable byte, and picks the request code that
 * goes with each map.
 */
#include "ecu/adaptivity/MappeArricchim.h"

#include "kline/Servizi.h"

namespace ecu {

int CodiceRiga(MappaArricchim mappa)
{
    switch (mappa) {
    case MappaArricchim::Benzina:
        return CodiceArricchim::Benzina;
    case MappaArricchim::Arricchimento:
        return CodiceArricchim::Arricchimento;
    case MappaArricchim::Stato:
        break;
    }
    return CodiceArricchim::Stato;
}

std::uint8_t SottoIdRiga(MappaArricchim mappa, int riga)
{
    // The enum counts maps from 0 and the layout from 1, hence the + 1.
    return std::uint8_t(FileMappe::SottoIdentificatore(int(mappa) + 1, riga));
}

QByteArray PayloadRiga(MappaArricchim mappa, int riga, std::span<const std::uint16_t, LatoMappa> parole)
{
    QByteArray payload = kline::RichiestaScrittura(LidMappe, SottoIdRiga(mappa, riga));
    // Low byte first: the word 0x1234 is appended as 0x34, then 0x12.
    for (std::uint16_t parola : parole)
        payload.append(char(parola & 0xFF)).append(char(parola >> 8));
    return payload;
}

QByteArray PayloadAbilitazione(std::uint8_t byte)
{
    return kline::RichiestaScrittura(LidMappe, SottoIdAbilitazione, QByteArray(1, char(byte)));
}

} // namespace ecu
