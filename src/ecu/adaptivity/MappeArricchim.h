#pragma once
// The three self-adaptivity maps of the ECU, their writes (service 0x3B, local identifier
// 0xBC) and the enable byte.
//
// Writes, each with a 2000 ms time-out:
//   0x3B 0xBC (0x10 + r) + 16 words, least significant byte first   petrol row r, ticks   207
//   0x3B 0xBC (0x20 + r) + 16 words                                  enrichment row        206
//   0x3B 0xBC (0x30 + r) + 16 words                                  state row             208
//   0x3B 0xBC 0x40 b   the enable byte 0x05 x table OR 0x0A x self-adaptivity             209
#include "ecu/FileLavoro.h"
#include "ecu/reading/LetturaBlocchi.h"

#include <QByteArray>

#include <cstdint>
#include <span>

namespace ecu {

// The three maps: their grid, their tab of TabMappe and their map in the ECU are numbered
// alike (petrol 0 MappaBenz, enrichment 1 MappaArr, state 2 MappaStato).
enum class MappaArricchim { Benzina = 0, Arricchimento = 1, Stato = 2 };
constexpr int NumeroMappe = 3;
constexpr int LatoMappa = 16;

constexpr std::uint8_t SottoIdAbilitazione = 0x40;

namespace CodiceArricchim {
constexpr int Arricchimento = 206;
constexpr int Benzina = 207;
constexpr int Stato = 208;
constexpr int Abilitazione = 209;
} // namespace CodiceArricchim

// The enable byte the online screen writes (0x00, 0x05, 0x0A, 0x0F).
constexpr std::uint8_t ByteAbilitazione(bool tabella, bool autoadattativita)
{
    return std::uint8_t(FileMappe::ParolaAbilitazione({tabella, autoadattativita}));
}

// The request code of a map's rows.
int CodiceRiga(MappaArricchim mappa);
// 0x10, 0x20 or 0x30 + row.
std::uint8_t SottoIdRiga(MappaArricchim mappa, int riga);
QByteArray PayloadRiga(MappaArricchim mappa, int riga, std::span<const std::uint16_t, LatoMappa> parole);
QByteArray PayloadAbilitazione(std::uint8_t byte);

} // namespace ecu
