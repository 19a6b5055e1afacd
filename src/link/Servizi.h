#pragma once
// The KWP2000 services the tool sends, by name, and the builders of their requests: every
// request payload starts here. The callers name the local identifier (ecu::Lid... where the
// ECU's records are named) and the data; the service byte and its sub-function come from here.
#include <QByteArray>

#include <cstdint>

namespace kline {

// Reading and writing a record by its local identifier.
constexpr std::uint8_t ServizioLettura = 0x21;
constexpr std::uint8_t ServizioScrittura = 0x3B;

// The security access service and its seed sub-function: the request every programming run
// opens with, answered by 0x67 0x01 and the seed.
constexpr std::uint8_t ServizioAccessoSicuro = 0x27;
constexpr std::uint8_t SottofunzioneSeme = 0x01;
QByteArray RichiestaSeme();   // 0x27 0x01

// Payloads of the link's own requests.
QByteArray RichiestaAvvioComunicazione();   // 0x81
QByteArray RichiestaAvvioSessione();        // 0x10 0x81
QByteArray RichiestaCambioBaud(int baud);   // 0x10 0x86 b (1: 10400, 2: 19200, 3: 38400)
QByteArray RichiestaMantenimento();         // 0x3E
QByteArray RichiestaReset();                // 0x11 0x01

} // namespace kline
