#pragma once
// The interpreter of the periodic live-data answers (0x61 and one of the twelve live LIDs).
// Periodic requests carry no request code, so an answer selects its arm by the LID and by
// the screen in front (VideataAttiva) alone. Every arm has the same shape: the answer
// time-out stopped; when the screen in front is one of the arm's, the status line (not for
// 0xAA and 0xAB) and the arm's body; then sending is allowed again. An exception in a body
// takes the failure path: the request code put back, the time-out re-armed at 200 ms, and
// sending left forbidden, so that the link's late-answer path takes over. What the body
// wrote before the error stays written.
//
// The arms of the chart screens (0xA1), of the lambda calibration screen (0xA1), of the tank
// screen (0x37) and of the test message (0xEF) are built in; the screens of the other live
// records register theirs with BracciDatiTempoReale().Registro.
#include "ecu/Risposta.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

namespace ecu {

constexpr std::uint8_t LidDatiSerbatoio = 0x37;
constexpr std::uint8_t LidDatiTPS = 0x38;
constexpr std::uint8_t LidDatiGrafici = 0xA1;
constexpr std::uint8_t LidDatiTransitori = 0xA3;
constexpr std::uint8_t LidDatiGiri = 0xA4;
constexpr std::uint8_t LidDatiImpianto = 0xA6;
constexpr std::uint8_t LidDatiLight1 = 0xA8;
constexpr std::uint8_t LidDatiLight2 = 0xA9;
constexpr std::uint8_t LidDatiArricchimento = 0xAA;
constexpr std::uint8_t LidDatiTransitori2 = 0xAB;
constexpr std::uint8_t LidDatiTaratura = 0xC7;
constexpr std::uint8_t LidMessaggioProva = 0xEF;

// The body of an arm (step 4 of the common shape).
using CorpoLive = std::function<void(const Risposta &)>;

// Arm bodies by LID and screen id.
class RegistroBracciLive
{
public:
    // The body serves the LID on each of the screens; a later registration replaces it.
    void Registro(std::uint8_t lid, std::initializer_list<int> videate, CorpoLive corpo);
    // nullptr when the LID has no arm for the screen.
    const CorpoLive *Cerco(std::uint8_t lid, int videata) const;
    void Svuoto() { bracci_.clear(); }

private:
    std::map<std::pair<std::uint8_t, int>, CorpoLive> bracci_;
};

// The registry, holding the built-in arms; AzzeroBracciDatiTempoReale returns it to them.
RegistroBracciLive &BracciDatiTempoReale();
void AzzeroBracciDatiTempoReale();

// False for the two arms that leave the status line alone (0xAA, 0xAB).
bool SegnalazioneDatiTempoReale(std::uint8_t lid);

// Entry point, called by the answer dispatcher with the answer payload. An answer whose LID
// is not a live LID changes nothing at all.
void InterpretoDatiTempoReale(const QByteArray &risposta);

} // namespace ecu
