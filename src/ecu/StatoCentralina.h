#pragma once
// The ECU status answer 0x61 0xA7: six status bytes into status words 0..5 of the current
// live sample, the link confirmed on the status line, then the screen in front adapts its
// controls through its StatoCentralina hook. No request code is tested (the request is
// periodic) and none is changed; sending is allowed again. A byte an answer cut short does
// not carry reads 0 (no status word is ever written back).
//
// The decisions the screens take from the status words are pure functions here, so they
// are the same wherever the screen is built.
#include "ecu/Interprete.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ecu {

constexpr std::uint8_t LidStatoCentralina = 0xA7;
constexpr int NumeroByteStato = 6;

using ParoleStato = std::array<std::int16_t, 11>;

// Stores the status bytes of an answer into the words (positions 3..8 -> words 0..5), 0 for a
// position past the answer's end.
void DecodificoStatoCentralina(const Risposta &risposta, ParoleStato &stato);

void RegistroBraccioStato(RegistroBracci &registro);

// Tank screen: the two acquisition buttons; on model 93 only with bit 0 of word 1 set.
bool AcquisizioneSerbatoioAbilitata(const ParoleStato &stato, bool modello93);

// Actuator test: shape i lit green (true) or red (false) by bit i of word 5, for the first
// numeroIniettori shapes (at most the eight the screen has); the others are left untouched.
std::array<std::optional<bool>, 8> ColoriCilindri(const ParoleStato &stato, int numeroIniettori);

// Image save: allowed on the other models, and on model 93 while word 0 is at most 1.
bool SalvataggioConsentito(const ParoleStato &stato, bool modello93);

// Image upload: refused on model 93 while word 0 is not 0 and bit 0 of word 1 is set.
bool LetturaImmagineConsentita(const ParoleStato &stato, bool modello93);

// RPM-signal screen: what the status words do to its controls, as the final state of each
// control group (nullopt: left as it is).
struct CondizioniGiri
{
    bool guidata = false;               // guided installation running
    bool kpw = false;                   // KPW edition
    bool sensoreGiriConfigurato = false;// bit 1 of ConfigSensori
    bool segnaleGiri = false;           // SegnaleGiri not 0
    int sorgenteGiri = 0;               // ParametriGiri(1), the screen's RPM-signal-source copy
    bool opzioneSceltaGiri = false;     // one of the three AbilSensGiri options selected
    bool boxTaraturaAbilitato = false;  // one of the three BoxTGiri boxes enabled
};

struct EffettiGiri
{
    // Segnalazione: true the lock text ("SEGNALAZIONE1.2" of [SALVAORB]), false emptied.
    std::optional<bool> Avviso;
    // AbilSensGiri(0..2), LTarGiri(0), VarodexSemi(0..1): enabled or disabled, values kept.
    std::optional<bool> ControlliImpostazione;
    std::optional<bool> AbilDiagnosi;
    bool TastoTarGiri = false;
    std::optional<bool> Avanzate;
};

EffettiGiri EffettiStatoGiri(const ParoleStato &stato, const CondizioniGiri &condizioni);

} // namespace ecu
