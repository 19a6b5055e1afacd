#pragma once
// The write requests of the installation set (service 0x3B): the three payloads, byte for
// byte in the layout the ECU reads them, and the builders that put one into the screens'
// write queue (CodaScritture.h) and, when asked, start it.
//
// Encoding: the value of the chosen copy (0 Valore, 1 ValoreSalvato), converted (throttle
// breakpoints to ECU throttle values, millisecond fields to ticks), rounded half up and cut
// into its record's NumByte bytes, least significant first; a negative value goes as its
// two's complement (-60 is 0xC4 0xFF). A throttle breakpoint or a millisecond field the
// installer did not change goes as the ECU value it was read from.
#include "ecu/ErroreValore.h"
#include "screens/CodaScritture.h"

#include <QByteArray>

#include <cstdint>

namespace screens {

// A value of the set that its word cannot carry (a breakpoint of 40000 rpm, an installation
// byte above 255): the payload is not built.
class ValoreFuoriParola : public ecu::ErroreValore
{
public:
    ValoreFuoriParola(std::uint8_t lid, double valore);
    std::uint8_t Lid() const { return lid_; }

private:
    std::uint8_t lid_;
};

// Each throws ValoreFuoriParola, and queues nothing, when a value does not fit its word.
QByteArray PayloadLimiti(int copia);        // 0x3B 0xB4, 104 bytes
QByteArray PayloadImpianto(int copia);      // 0x3B 0xC5, 30 bytes
QByteArray PayloadIniettori(int copia);     // 0x3B 0xC6, 44 bytes, 46 with Phi

// Each fills entry indice (0..119) and the end mark in indice + 1, the answer time-out held
// off meanwhile; unless nonAvvio, the queue starts from entry 0.
void MandoLimiti(int copia, int indice, bool nonAvvio, int codice);
void MandoParametriImpianto(int copia, int indice, bool nonAvvio, int codice);
void MandoParametriIniettore(int copia, int indice, bool nonAvvio, int codice);

} // namespace screens
