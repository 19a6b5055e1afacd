#pragma once
// The user-defined test message on the wire: the request 0x21 0xEF built from the channels of
// CanaliProva and the decoding of its answer 0x61 0xEF into the live record. Both walk the
// same list: the channels from 0 up to the one before the first whose trimmed name is empty,
// at most 30.
#include "ecu/Risposta.h"

#include <QByteArray>

#include <cstdint>

namespace ecu {

// Bits 14-15 of a request word: the size of the value the ECU sends back.
// 1 byte: 01, 2 bytes: 10, 4 bytes: 11; any other width (3 bytes among them): 00.
int CodiceDimensione(int numByte);

// The request word of a channel: the low 14 bits of the address and the size code.
std::uint16_t ParolaRichiestaProva(std::int32_t indirizzo, int numByte);

// The request payload: 0x21 0xEF and one word per channel of the list, least significant
// byte first. At most 2 + 2 x 30 = 62 bytes; without a named channel 0 just 0x21 0xEF.
QByteArray CompongoRichiestaProva();

// The answer's values into the texts of the live record (sample 0), left-aligned in 8
// characters and never cut (ValoreASinistra): from position 3, each channel of the list takes
// Byte bytes, least significant first, made signed when Complemento is 1 (as a 16-bit value
// for 1 or 2 bytes, as a 32-bit one for 3 or 4), times Amplificazione plus Offset, written
// with Formato. From the first channel without a value on (its bytes past the end of the
// answer, or a width outside 1..4) every named channel shows "--------"; so do the named
// channels after the end of the list, which the request did not carry. Never reads past the
// end of the answer and never throws for what the settings file holds.
void DecodificoMessaggioProva(const Risposta &risposta);

} // namespace ecu
