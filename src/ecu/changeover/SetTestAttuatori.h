#pragma once
// The actuator-test settings as the ECU carries them on LID 0xCD: the number of gas injectors
// and the delay between two successive injectors. The read answer 0x61 0xCD n d carries the
// count; the write 0x3B 0xCD m d carries the injector mask m (bit i set: injector i + 1
// takes part) and the delay. The screen edits the mask and the delay and, when it is left,
// puts back the values as they were read.
#include "ecu/Risposta.h"
#include "ecu/Stato.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>

namespace ecu {

constexpr std::uint8_t LidTestAttuatori = 0xCD;

// Request codes of the actuator test: the settings read at load, the write after an edit,
// the writes when the screen is left.
constexpr int CodiceLetturaTest = 500;
constexpr int CodiceScritturaTest = 501;
constexpr int CodiceUscitaTest = 502;

constexpr int NumeroIniettoriMassimo = 8;   // controls of the screen
constexpr int RitardoMinimo = 1;            // the delay bar's range
constexpr int RitardoMassimo = 30;
constexpr int RitardoPredefinito = 3;       // a delay read outside the range
constexpr int DatiTestMinimi = 2;           // data bytes the read answer carries at least

// The settings as edited and as read (-1: not read yet); the injector count of the last
// answer is NumeroIniettoriTest of the ECU model's state.
struct StatoTestAttuatori
{
    int MascheraIniettori = -1;
    int MascheraIniettoriIniziale = -1;
    int RitardoAttuatori = -1;
    int RitardoAttuatoriIniziale = -1;

    void reset() { *this = StatoTestAttuatori(); }
};

StatoTestAttuatori &testAttuatori();

// The mask of the first n injectors (2^n - 1) for n = 1..8; nothing for any other count.
std::optional<int> MascheraDiIniettori(int numero);
// A delay outside 1..30 becomes 3.
int RitardoValido(int ritardo);

// The read answer: the count into NumeroIniettoriTest, the mask of that count (kept as it is
// for a count outside 1..8) and the valid delay, each also as the value read. An answer with
// fewer than 2 data bytes throws ErroreRisposta before anything is stored; further bytes are
// not used.
void DecodificoTestAttuatori(const Risposta &risposta, StatoTestAttuatori &test, StatoEcu &ecu);

// What the count does to the eight injector rows of the screen: row i (label, check box
// ticked, injector test option) shown and enabled for i below the count; its modular output
// option too in the KPW edition. A row not present is hidden, disabled and its box cleared.
struct RigaIniettore
{
    bool presente = false;
    bool modulare = false;
};
std::array<RigaIniettore, NumeroIniettoriMassimo> RigheIniettori(int numero, bool kpw);

// The write 0x3B 0xCD mask delay of the values as read (iniziali) or as edited; nothing while
// either is not known. Throws ErroreValore when one does not fit its byte.
std::optional<QByteArray> PayloadTestAttuatori(const StatoTestAttuatori &test, bool iniziali);

} // namespace ecu
