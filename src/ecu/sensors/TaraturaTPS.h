#pragma once
// The throttle-position sensor (TPS) calibration as the ECU carries it (LID 0xCC): how the
// ECU turns its 10-bit reading x of the sensor (0..1023) into its throttle value,
// Int((Int((8x - offset) x gain / 1024) + constant) / 8), on which 700 is the closed and 4500
// the fully open throttle. The set is OffsetTPS (the electrical minimum x 8), AmplTPS
// (3800 x 1024 / (maximum - minimum), negative for a sensor whose reading falls as the
// throttle opens), CostanteTPS (5600 after every calibration) and the copies of the
// installation bytes 163 and 164; parameter-file records 137, 138, 139, 163, 164.
//
// The read answer (0x61 0xCC) and the write request (0x3B 0xCC) carry the same 10 bytes,
// positions counted from 1 at the service byte: 1 service, 2 LID, 3-4 offset, 5-6 gain, 7-8
// constant (16-bit, least significant first, two's complement: 0x8000 is -32768), 9 copy of
// 163, 10 copy of 164.
#include "ecu/Interprete.h"
#include "ecu/Parametri.h"
#include "ecu/Risposta.h"

#include <QByteArray>

#include <cstdint>

namespace ecu {

constexpr std::uint8_t LidTPS = 0xCC;
constexpr int LunghezzaTPS = 10;

// Request codes of the throttle screen: its start read, the write on leaving and the write of
// a change of the sensor option.
constexpr int CodiceLetturaTPS = 290;
constexpr int CodiceUscitaTPS = 292;
constexpr int CodiceSensoreTPS = 293;
// Every request of the screen carries a code of this band (time-outs, negative answers).
constexpr int PrimoCodiceTPS = 290;
constexpr int UltimoCodiceTPS = 299;

// The electrical minimum and maximum of the sensor (converter counts) the screens show: derived
// from the set at every read, set by a calibration while it runs; and the state of the
// throttle self-learning (-1 for none). While it learns, the readings of a sensor whose value
// falls as the pedal is pressed are taken as 1023 - x, and so are the minimum and maximum
// until the calibration is computed.
struct StatoTPS
{
    double MinElTPS = 0.0;
    double MaxElTPS = 0.0;
    bool TPSInvertito = false;
    double UltimoValoreTPS = 0.0;       // the last reading taken, the one charted
    double RiposoTPS = -1.0;            // the extreme idle reading since the steady wait began
    int ConteggioAccelerate = 0;        // full-throttle presses counted
    double PiccoAccelerata = -1.0;      // the peak of the press in progress
    double BandaAltaTPS = -1.0;         // the first counted peak + 80 (at most 1023) and - 80
    double BandaBassaTPS = -1.0;

    void reset() { *this = StatoTPS(); }
};

StatoTPS &statoTPS();

// Minimum offset / 8; maximum minimum + 1024 / gain x 3800 (below the minimum for a negative
// gain). A gain of 0 gives no maximum: it is left equal to the minimum.
struct MinMaxTPS
{
    double minimo = 0.0;
    double massimo = 0.0;
};
MinMaxTPS CalcoloMinMaxTPS(double offset, double amplificazione);
// The same from the Valore of the set into statoTPS().
void CalcoloMinMaxTPS();

// True when offset, gain and constant of the copy (0 Valore, 1 ValoreSalvato), rounded half
// up, fit a signed word and the two byte copies a byte.
bool TPSInCampo(const Parametri &p, int copia);

// The write request: 0x3B 0xCC and the 8 data bytes of the chosen copy; any other copy number
// gives 0x3B 0xCC alone. Throws ErroreValore, building nothing, when a value does not fit its
// field: a write never wraps.
QByteArray PayloadTPS(const Parametri &p, int copia);

// The read answer into Valore and ValoreSalvato of the five records. An answer of any other
// length than 10 throws ErroreRisposta before anything is stored.
void DecodificoTPS(const Risposta &risposta, Parametri &p);

// The arm of the throttle screen's start read: the answer timer stopped, the set stored and
// its minimum and maximum derived whatever the screen and the code; unless the throttle screen
// is in front with code 290 the answer time-out restarts at 200 ms. Then the pause, the next
// entry of the write queue, and at its end the screen's display routine, the form enabled,
// sending allowed; inside the guided installation with the sensor fitted (bit 0 of the copy
// of 163) the screen's EnableTaratura.
void RegistroBracciTPS(RegistroBracci &registro);

} // namespace ecu
