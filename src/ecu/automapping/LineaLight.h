#pragma once
// The light line: the ECU turns a gas injection time TON (ECU timer ticks) into a flow value
// along QD = TON x M / 2^EsponenteLight + Q. Here: the light set's slots in
// Parametri::ParametriLight and their records, the 32-bit file form, the 0xD0 block both ways,
// the 0x7C correction write and the QD computations. Bytes and records only: what the
// answers do to the run and to the screens is in screens/automapping.
//
// The 0xD0 read answer, positions from 1 at the service byte, least significant byte first:
//   3-6 M, 7-10 Q (signed 32-bit), 11-12 TON min, 13-14 displacement, 15-16 cylinders,
//   17-18 correction factor (1024 = none) (signed 16-bit), 19 copy of installation byte 163,
//   20 copy of byte 164.
// The 0xD0 write, after 0x3B 0xD0: M (4), Q (4), TON min (2), displacement (2), the two byte
// copies; the cylinders and the correction factor are not written.
// The 0x7C write: 0x3B 0x7C and the factor in 2 bytes.
//
// A value the installer did not change goes back as the very word it was read as: TON min is
// held in ticks (the screens show it in ms), M and Q as whole numbers.
#include "ecu/Parametri.h"
#include "ecu/Risposta.h"

#include <QByteArray>

#include <array>
#include <cstdint>

namespace ecu {

constexpr std::uint8_t LidLight = 0xD0;
constexpr std::uint8_t LidCorrezioneLight = 0x7C;
constexpr std::uint8_t LidComandoCommutatore = 0xCE;

// Request codes of the light screens.
namespace CodiceLight {
constexpr int Correzione = 270;         // a correction write alone (the run)
constexpr int FineFase = 271;           // correction then line at a phase end; the switch command
constexpr int LetturaMappaLight = 272;  // start reads of MappaLight
constexpr int UscitaMappaLight = 273;   // its exit writes
constexpr int AvvioMappaLight = 274;    // the line with the MAP sensor declared
constexpr int LetturaModiLight = 280;
constexpr int ModificaModiLight = 281;
constexpr int UscitaModiLight = 282;
constexpr int LetturaArricchim = 202;   // the self-adaptivity screen's start reads
} // namespace CodiceLight

// The slots of ParametriLight.
namespace SlotLight {
constexpr int Cilindri = 0;
constexpr int Cilindrata = 1;
constexpr int M = 2;
constexpr int Q = 3;
constexpr int Correzione = 4;       // the ECU's correction factor as a percent deviation
constexpr int TonMin = 5;           // ticks
constexpr int AbilSensori = 6;      // copy of installation byte 163
constexpr int ConfigSensori = 7;    // copy of byte 164; bit 1: MAP sensor present
constexpr int TipoImpianto = 8;     // copy of byte 161
constexpr int PrimaSoglia = 9;      // 9..12: the changeover words of records 203, 204, 217, 222
constexpr int Rifiuto = 13;         // record 2: 1 refuses the on-road auto-mapping
} // namespace SlotLight

// The record of a slot of the parameters' ParametriLight.
ParametroCentralina &ParametroLight(int slot);

// Their records in the parameter file.
namespace RecordLight {
constexpr int Rifiuto = 2;
constexpr int TipoImpianto = 161;
constexpr int AbilSensori = 163;
constexpr int ConfigSensori = 164;
constexpr int Cilindrata = 166;
constexpr int Cilindri = 167;
constexpr std::array<int, 4> Soglie = {203, 204, 217, 222};
constexpr int MAlta = 281;          // M high half, then low half
constexpr int MBassa = 282;
constexpr int QAlta = 283;
constexpr int QBassa = 284;
constexpr int TonMin = 285;
// The petrol points of the auto-mapping, written only: point k's average MAP in 289 + 3k,
// petrol injection time (ticks) in 290 + 3k, engine speed in 291 + 3k.
constexpr int PrimoPunto = 289;
constexpr int UltimoPunto = 297;
} // namespace RecordLight
// The map file holds M, Q and TON min in lines 17..22 (FileMappe::PrimaRigaLight), high half
// first, written only.

constexpr double MassimoM = 2147483647.0;       // M is 0..2^31 - 1
constexpr double MinimoQ = -2147483648.0;       // Q is a signed 32-bit number
constexpr double MassimoQ = 2147483647.0;
constexpr double FattoreNeutro = 1024.0;        // correction factor 1.0
constexpr double FattoreMinimo = 1.0;           // the 0x7C write holds the factor within these
constexpr double FattoreMassimo = 65535.0;

// ---- the 32-bit file form -----------------------------------------------------------------
// A 32-bit value in two records, high half first, each half in its signed 16-bit form:
// low = N(V) AND 0xFFFF, high = N((V - low) / 65536) AND 0xFFFF, N the nearest whole number
// with halves to even (40000 -> 0 / -25536; -100000 -> -2 / 31072; -1 -> -1 / -1).
struct MezzeParole
{
    double alta = 0.0;
    double bassa = 0.0;
};
MezzeParole DivisoInMezze(double valore);
// M from its records: both halves unsigned. A high half of 0x8000 or more (an M of 2^31 or
// more, which no write of ours produces) reads as MassimoM.
double UniscoM(double alta, double bassa);
// Q from its records: the high half signed, the low half unsigned.
double UniscoQ(double alta, double bassa);

// ---- the ECU block ------------------------------------------------------------------------
constexpr int LunghezzaLetturaLight = 20;       // 0x61 0xD0 + 18 data bytes
constexpr int LunghezzaScritturaLight = 16;     // 0x3B 0xD0 + 14
constexpr int LunghezzaCorrezioneLight = 4;     // 0x3B 0x7C + 2

// The read answer into ParametriLight: M (0 read as 1), Q, TON min, displacement and cylinders
// into Valore, and into ValoreSalvato unless mantengoSalvati; the correction percent and the
// two byte copies into both. An answer of any other length throws ErroreRisposta before
// anything is stored.
void DecodificoParametriLight(const Risposta &risposta, Parametri &p, bool mantengoSalvati);
// The saved copies keep their values while ModiLight is in front with its own unsaved-changes
// flag (element 9 of VideataModificata) set: its change test then compares against the line
// before its own edits.
bool MantengoSalvatiLight();

// The values of the line as the 0xD0 write and the working files carry them, from Valore
// (correnti) or ValoreSalvato: M to the nearest whole number (halves to even) held within
// 0..MassimoM, Q likewise within MinimoQ..MassimoQ, TON min and the displacement rounded half
// up, the two byte copies rounded half up. Throws ErroreValore when a value is not a number,
// or TON min or the displacement does not fit 16 bits (-32768..65535) or a copy a byte (0..255):
// then naming the value's record in the parameter file (RecordLight) and that range.
struct ValoriLight
{
    double M = 0, Q = 0, TonMin = 0, Cilindrata = 0, AbilSensori = 0, ConfigSensori = 0;
};
ValoriLight ValoriDaScrivere(const Parametri &p, bool correnti);

// 0x3B 0xD0 and the 14 bytes. Throws as ValoriDaScrivere.
QByteArray PayloadParametriLight(const Parametri &p, bool correnti);
// The factor the 0x7C write carries: rounded half up and held within FattoreMinimo..
// FattoreMassimo. Throws ErroreValore when it is not a number.
double FattoreTenuto(double fattore);
// 0x3B 0x7C and the held factor in 2 bytes, least significant first (1024 -> 00 04).
QByteArray PayloadCorrezioneLight(double fattore);

// ---- QD ----------------------------------------------------------------------------------
// TON x M / 2^EsponenteLight + Q, unrounded (E 8, TON 1000, M 512, Q -100 -> 1900).
double CalcoloQD(double ton, double m, double q);
// The same with M and Q of the set (slots 2 and 3).
double CalcoloQDCorrente(double ton);
// value + 2^32 when negative.
double ConvertoSenzaSegno32(double valore);

} // namespace ecu
