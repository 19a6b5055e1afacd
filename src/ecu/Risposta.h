#pragma once
// A received answer payload read by 1-based positions (1 the service, 2 the LID, data from 3),
// fields least significant byte first. Every read is checked against the answer's length: a
// field past the end throws ErroreRisposta, which the handler turns into its failure path.
#include <QByteArray>

#include <cstdint>
#include <stdexcept>

namespace ecu {

class ErroreRisposta : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Risposta
{
public:
    explicit Risposta(QByteArray payload) : byte_(std::move(payload)) {}

    int Lunghezza() const { return int(byte_.size()); }
    std::uint8_t Servizio() const { return Byte(1); }
    std::uint8_t Lid() const { return Byte(2); }

    std::uint8_t Byte(int posizione) const;
    // n bytes (1..4) from the position, least significant first.
    std::uint32_t SenzaSegno(int posizione, int numByte) const;
    // A 16-bit or 32-bit field as signed (0x8000 -> -32768).
    double ConSegno16(int posizione) const;
    double ConSegno32(int posizione) const;

    // Throws unless the answer holds at least this many bytes (positions 1..lunghezza).
    void RichiedoLunghezza(int lunghezza) const;
    // Throws unless the answer holds exactly this many bytes (block reads).
    void RichiedoLunghezzaEsatta(int lunghezza) const;

    const QByteArray &Payload() const { return byte_; }

private:
    QByteArray byte_;
};

} // namespace ecu
