#pragma once
// The online self-adaptivity start reads and its live record, decoded from the answers.
//
// Start list (service 0x21, 2000 ms each): 0xB4 at code 201 (the breakpoints, shown as the
// axes' mid-points, nothing stored), then at code 202 the 48 map rows 0xBC 0x10..0x3F, the
// enable byte 0xBC 0x40, the installation set 0xC5, the light set 0xD0 (M and Q) and the
// lambda-probe set 0xBA, whose answer ends the list.
//
// Each answer is checked against the request in flight: 0xB4 104 bytes; 0xBC the
// sub-identifier asked, 35 bytes (4 for the enable byte). Anything else takes the failure
// path with nothing stored, so the read goes again after the link is rebuilt.
//
// Live record 0x61 0xAA (38 bytes from position 3): engine speed, MAP, a factor (percent
// deviation), the working point (row, petrol column, enrichment column), three injection
// times in ticks, both lambda probes, petrol pressure, throttle, P1, gas and water
// temperature, the supply state, M and Q (4 bytes signed each).
#include "ecu/Risposta.h"
#include "ecu/adaptivity/MappeArricchim.h"
#include "ecu/lambda/SetLambda.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ecu {

namespace CodiceLetturaArricchim {
constexpr int Assi = 201;
constexpr int Letture = 202;
constexpr int Ultimo = 209;     // the band of the screen's codes, writes included
} // namespace CodiceLetturaArricchim

constexpr std::uint8_t LidAssiArricchim = 0xB4;
constexpr int LunghezzaAssi = 104;
constexpr int LunghezzaRigaMappa = 35;
constexpr int LunghezzaAbilitazione = 4;
constexpr int VociLetturaArricchim = 53;

// The 53 start reads, in order, with their codes (each waits 2000 ms for its answer).
std::vector<VoceLista> ListaLettureArricchim();

// The 0xB4 answer: the axes' texts, each the mean of two breakpoints rounded to a whole
// number ("#0"); throttle breakpoints in percent.
struct AssiArricchim
{
    std::array<QString, LatoMappa> Giri, MAP, TPS;
};
AssiArricchim DecodificoAssiArricchim(const Risposta &risposta);

// A 0xBC answer against the sub-identifier asked: a map row's 16 words, or the enable byte.
struct RigaArricchim
{
    int SottoId = 0;
    std::array<std::uint16_t, LatoMappa> Parole{};
    int Abilitazione = -1;
};
RigaArricchim DecodificoRigaArricchim(const Risposta &risposta, int sottoIdChiesto);

// The live record decoded: the 19 field texts (each right-aligned in its 8 characters,
// "--------" where the answer does not hold its bytes, the petrol pressure "-" filled without
// its sensor), also written into slots 0..18 of the live record DatiTempoReale[0]; the label
// texts (DatoArr 0..19, a field's as its slot holds it, empty when the label shows nothing),
// the working point (-1 where missing or outside 0..15, all three -1 when the answer is
// shorter than the record), lambda 1, M and Q when whole, and the deviation label's colour.
struct DatiArricchim
{
    std::array<QString, 19> Campi{};
    std::array<QString, 20> Testi{};
    int Riga = -1, ColonnaBenz = -1, ColonnaArr = -1;
    std::optional<double> Lambda1;
    QString TestoLambda1;
    std::optional<double> M, Q;
    std::optional<std::uint32_t> ColoreScarto;
};
// abilSensori: bit 3 set, the petrol-pressure sensor fitted.
DatiArricchim DecodificoDatiArricchim(const Risposta &risposta, double tipoImpianto, int abilSensori);

} // namespace ecu
