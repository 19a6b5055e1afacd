#pragma once
// Security access of the programming runs: the seed answer is answered with the key, the
// accepted key with the tester identity write. The key comes from a key function; the
// default one XORs the 4-byte seed with the value of [SERIALE] "CHIAVEACCESSO" (8 hex digits,
// most significant first), and without that setting no key is made: the run gives up.
#include "kline/Servizi.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace kline {

// First codes of the programming runs that start with the security access.
constexpr std::array<int, 9> BasiAccessoSicuro = {100, 160, 600, 800, 1020, 1040, 1060, 1080, 1500};
constexpr int LunghezzaSeme = 4;

std::optional<QByteArray> ChiavePredefinita(const QByteArray &seme);
// The key function in use (agganci().Chiave, else the default one).
std::optional<QByteArray> CalcoloChiave(const QByteArray &seme);

// Whether the run can answer the seed: a key function of its own is set, or [SERIALE]
// "CHIAVEACCESSO" holds its 8 hex digits. Every run with a security access asks before it
// sends or deletes anything, and tells TestoChiaveMancante when not.
bool ChiaveDisponibile();
// The installer's text for a missing key: what is missing and where it is set.
QString TestoChiaveMancante();

// [IMPOSTAZIONI] "IDENTITATESTER", 10 characters (default "0000000000").
QByteArray IdentitaTester();

// Refusals of the security access (0x7F 0x27 0x22) in one run: the first ones reset the ECU
// and the run asks again after the reconnection; the last one gives the run up, so an ECU that
// never grants the access does not hold the screen for ever.
constexpr int MassimoRifiutiAccesso = 3;
// Counts one refusal; true while the run resets and asks again, false when it gives up (the
// count then starts over).
bool RitentoAccessoRifiutato();
// A new run starts with no refusal counted.
void AzzeroRifiutiAccesso();

// The answers 0x67 0x01 + seed and 0x67 0x02.
void GestiscoAccessoSicuro(const QByteArray &payload);

} // namespace kline
