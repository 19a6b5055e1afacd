#pragma once
// Negative answers 0x7F service code: the error text on the second status line (cleared after
// 5 s), the retries of busy and response-pending answers, the reset after a refused security
// access, the give-up of the request code's band and the common end.
#include "kline/ListeSeguite.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace kline {

constexpr int MassimoRitentativi = 20;
// The ECU reset sent when a programming request is refused.
constexpr int CodiceResetDopoRinuncia = 9999;
// Busy (0x21) answers to 0x33 0x01 repeated at these codes...
constexpr std::array<int, 9> CodiciRipetoOccupato = {122, 152, 182, 622, 822, 852, 1049, 1069, 1093};
// ...and response-pending (0x78) answers to 0x33 0x02 at these.
constexpr std::array<int, 9> CodiciRipetoInAttesa = {105, 165, 605, 805, 1025, 1045, 1065, 1085, 1506};

// [ERRORI] <code in two hex digits> + " (cod. " + code + "H)"; a code [ERRORI] does not name
// takes [ERRORI] "SCONOSCIUTO" in its place.
QString TestoRispostaNegativa(int codice);

void InterpretoRispostaNegativa(const QByteArray &payload);

// The give-up of the band of codice, then the common end: both lists inactive, sending
// allowed, code -1 (not for the codes 1 and 9999). motivo, the installer's text of why (the
// refusal's text), is kept in MotivoRinuncia for the band's screen to tell; tipo is how the
// lists given up are told. The reset of 9999 refused in its turn rebuilds the link, as a
// lost answer does: nothing else would ever be sent.
void RinuncioRichiesta(int codice, const QString &motivo, MotivoAbbandono tipo = MotivoAbbandono::RispostaNegativa);

} // namespace kline
