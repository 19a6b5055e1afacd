#pragma once
// KWP2000 frames on the K-line, as this tool and the ECU write them:
// [0x80 + n] [target] [source] [payload of n bytes] [checksum], n from 1 to 127, the checksum
// being the sum of every preceding byte modulo 256. A request goes from the tester (0xF1) to
// the ECU address; an answer comes back with the two addresses swapped.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace kline {

constexpr std::uint8_t IndirizzoTester = 0xF1;
constexpr std::uint8_t IndirizzoEcuPredefinito = 0x91;
constexpr int LunghezzaMassimaPayload = 127;

// A frame that cannot be built (empty payload, more than 127 bytes). Thrown inside an answer
// handler it sends the exchange down the failure path; nothing is written to the line.
class ErroreTrama : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Sum of the bytes modulo 256.
std::uint8_t SommaControllo(const QByteArray &bytes);

// A request frame ready for the line, as CreoTrama makes it. Its own type, so that a frame
// cannot be put where a payload belongs (a request list's entry, framed again when sent);
// everywhere else it is the bytes it holds.
class Trama : public QByteArray
{
public:
    Trama() = default;
    explicit Trama(const QByteArray &byte) : QByteArray(byte) {}
};

// The request frame of a payload for the ECU at indirizzoEcu. Throws ErroreTrama when the
// payload is empty or longer than 127 bytes.
Trama CreoTrama(const QByteArray &payload, std::uint8_t indirizzoEcu);

// The same with the ECU address of the link parameters ("Code_adresse").
Trama CreoTrama(const QByteArray &payload);

// Whether bytes have the shape of a request frame of this tool: a header 0x80 + n with n the
// bytes between the addresses and the checksum, the tester as the source, the checksum right.
// No payload the tool sends has it (a service byte is below 0x80, or its length differs).
bool FormaTramaRichiesta(const QByteArray &byte);

// The answer frame an ECU would send (used by the simulator and by tests).
QByteArray CreoTramaRisposta(const QByteArray &payload, std::uint8_t indirizzoEcu);

// What the cutter found at the head of the receive buffer.
enum class EsitoTaglio {
    Risposta,          // a sound answer from the ECU: payload holds it
    Eco,               // our own request coming back from the adapter: skipped
    EcoDiversa,        // a sound tester frame that is not the request just written: dropped
    ChecksumErrato,    // dropped
    IndirizzoErrato,   // checksum right, addresses not ours: dropped
    ByteScartati,      // bytes before a plausible header: dropped
    TramaIncompleta,   // the start of a frame that a later sound frame (or silence) overtook
};

struct Taglio
{
    EsitoTaglio esito;
    QByteArray trama;     // the bytes taken off the buffer
    QByteArray payload;   // only for Risposta
};

// Cuts the next item off the head of buffer. Returns nothing when the buffer is empty or
// holds only the beginning of a frame (the bytes stay for the next receive event).
//
// A frame starts at a plausible header: a first byte 0x81..0xFF followed by the two
// addresses of an answer (0xF1, the ECU) or of our own request (the ECU, 0xF1), as far as
// they have arrived. The cutter resynchronises byte by byte:
// - a complete frame that fails its checksum or its addresses gives up its first byte only,
//   and the search goes on from the next one (the dropped item holds every byte up to the
//   next place a frame may start);
// - an incomplete frame at the head yields to a complete sound frame that starts later,
//   provided what follows that frame up to the end of the buffer is sound frames too (with
//   at most the beginning of one more): a stray header claiming many bytes then cannot hold
//   a whole answer behind it, while a long answer whose data happen to look like a frame is
//   not cut, since its remaining data follow in the same bytes;
// - the line is half-duplex, so every byte written comes back: a sound tester frame at the
//   head is our echo only when it equals richiesta (the frame just written) byte for byte;
//   any other is a fault, dropped as a frame that fails its checksum is (first byte only);
// - nothing else is ever dropped. Every item gives back exactly the bytes it took off.
std::optional<Taglio> TaglioTrama(QByteArray &buffer, std::uint8_t indirizzoEcu, const QByteArray &richiesta);

// Whether bytes just received may begin a frame: the receive event drops an incomplete
// frame that waited longer than the inter-byte time when new bytes start a frame of their own.
bool InizioTramaPlausibile(const QByteArray &byte, std::uint8_t indirizzoEcu);

// Text of an outcome for the trace and the log.
QString DescrivoEsito(EsitoTaglio esito);

// Upper-case hex bytes separated by one space ("81 91 F1 3E 41").
QString TestoEsadecimale(const QByteArray &bytes);

} // namespace kline
