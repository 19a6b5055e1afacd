/*
 * Reads bytes and multi-byte integers from an answer; the signed reads go through SenzaSegno,
 * which checks width and length before using Byte.
 */
#include "ecu/Risposta.h"

#include "shell/Conversioni.h"

namespace ecu {

std::uint8_t Risposta::Byte(int posizione) const
{
    if (posizione < 1 || posizione > Lunghezza())
        throw ErroreRisposta("answer read past its end");
    return std::uint8_t(byte_[posizione - 1]);
}

std::uint32_t Risposta::SenzaSegno(int posizione, int numByte) const
{
    if (numByte < 1 || numByte > 4)
        throw ErroreRisposta("field width out of range");
    // The last byte sits at posizione + numByte - 1: two bytes from position 3 need a length of 4.
    RichiedoLunghezza(posizione + numByte - 1);
    std::uint32_t v = 0;
    // Starts from the most significant byte, stored last: 0x34, 0x12 gives 0x12, then 0x1234.
    for (int i = numByte - 1; i >= 0; --i)
        v = (v << 8) | Byte(posizione + i);
    return v;
}

double Risposta::ConSegno16(int posizione) const
{
    return shell::ConvertoConSegno16(SenzaSegno(posizione, 2));
}

double Risposta::ConSegno32(int posizione) const
{
    return shell::ConvertoConSegno32(SenzaSegno(posizione, 4));
}

void Risposta::RichiedoLunghezza(int lunghezza) const
{
    if (Lunghezza() < lunghezza)
        throw ErroreRisposta("answer shorter than its layout");
}

void Risposta::RichiedoLunghezzaEsatta(int lunghezza) const
{
    if (Lunghezza() != lunghezza)
        throw ErroreRisposta("answer length differs from its layout");
}

} // namespace ecu
