#pragma once
// The installation, breakpoint and injector sets as the ECU carries them (LIDs 0xC5, 0xB4,
// 0xC6): their layouts, the decoding of the read answers into the records, and the arms of
// the parameter-set interpreter that serve the installation screen's start reads.
//
// Positions are 1-based as in Risposta (1 the service, 2 the LID, data from 3). Field widths
// are the records' NumByte. An answer whose length is not the one of its LID (0xC6: with or
// without Phi) is refused before anything is stored and takes the handler's failure path.
//
// Millisecond fields travel as ECU timer ticks. The ticks each one was read from are kept
// with the milliseconds they gave, so that a field the installer did not change goes back to
// the ECU and to the files as the very same ticks, whatever the two-decimal rounding did.
#include "ecu/Interprete.h"
#include "ecu/Parametri.h"
#include "ecu/Risposta.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <optional>

namespace ecu {

constexpr std::uint8_t LidLimiti = 0xB4;
constexpr std::uint8_t LidImpianto = 0xC5;
constexpr std::uint8_t LidIniettori = 0xC6;

// Request codes of the installation screen: its start reads and its exit writes.
constexpr int CodiceLetturaImpianto = 420;
constexpr int CodiceScritturaImpianto = 421;

constexpr int NumeroLimiti = 17;
constexpr int NumeroCampiIniettore = 21;    // fields 0..20; Phi is field 21
constexpr int CampoPhi = 21;
// The injector fields held in milliseconds in the set and in ticks outside it.
constexpr std::array<int, 3> CampiMillisecondi = {15, 18, 20};
bool CampoMillisecondi(int campo);

// State of the set that is not a record value.
struct StatoInstallazione
{
    bool PhiPresente = false;
    // Per millisecond field (in the order of CampiMillisecondi): the ticks it was last read
    // from or written as, and the milliseconds those ticks gave.
    struct Tick
    {
        std::optional<qint32> tick;
        double millisecondi = 0.0;
    };
    std::array<Tick, 3> TickLetti{};
    // Per throttle breakpoint: the ECU throttle value it was last read from or written as,
    // and the whole percent that value gave. A value off the whole-percent grid goes back
    // as it was while the breakpoint keeps that percent.
    struct Grezzo
    {
        std::optional<qint32> valore;
        double percentuale = 0.0;
    };
    std::array<Grezzo, 17> TPSLetti{};

    void reset() { *this = StatoInstallazione(); }
};

StatoInstallazione &installazione();

// Ticks as the set holds them: milliseconds through the field's display format ("#0.00")
// and read back, so the value has the decimals the screen shows.
double MillisecondiDaTick(double tick);
// Stores a millisecond field read as ticks into Valore and ValoreSalvato and remembers them
// (in the given state, or the global one).
void MemorizzoTick(Parametri &p, StatoInstallazione &stato, int campo, double tick);
void MemorizzoTick(Parametri &p, int campo, double tick);
// The ticks to send or save for a millisecond field holding ms: the ticks it was read from
// while it still holds the value they gave, otherwise ConvertoMsInTick.
qint32 TickDaScrivere(int campo, double ms);
// After the field went out (file or ECU) as these ticks for ms.
void RicordoTickScritti(int campo, qint32 tick, double ms);

// Payload lengths, service and LID included, from the records' widths.
int LunghezzaImpianto(const Parametri &p);      // 30
int LunghezzaLimiti(const Parametri &p);        // 104
int LunghezzaIniettori(const Parametri &p, bool conPhi);   // 44 / 46

// Throttle breakpoint: ECU throttle value to whole percent, and back.
double PercentualeDaTPS(double valore);
// Stores throttle breakpoint i read as an ECU throttle value into Valore and ValoreSalvato
// (whole percent) and remembers the value (in the given state, or the global one).
void MemorizzoTPS(Parametri &p, StatoInstallazione &stato, int indice, double grezzo);
void MemorizzoTPS(Parametri &p, int indice, double grezzo);
// The ECU throttle value to send or save for breakpoint i holding a percent: the value it
// was read from while it still holds the percent that value gave, otherwise
// ConvertoPercInTPS.
double TPSDaScrivere(int indice, double percentuale);
// After the breakpoint went out (file or ECU) as this value for this percent.
void RicordoTPSScritto(int indice, double grezzo, double percentuale);

// Decoders of the read answers (0x61 + LID): every value into Valore and ValoreSalvato.
// Each throws ErroreRisposta, before it stores anything, on a length not of its LID.
void DecodificoLimiti(const Risposta &risposta, Parametri &p);
void DecodificoImpianto(const Risposta &risposta, Parametri &p);
void DecodificoIniettori(const Risposta &risposta, Parametri &p);

// What a save of the set into the working files writes besides the set itself.
struct SalvataggioImpianto
{
    bool diagnosiAzzerate = true;     // the fault-code enable words 481..483 set to 0
    bool assiDeformazione = false;    // the deformation axes 993..1026 take the RPM and MAP breakpoints
    bool operator==(const SalvataggioImpianto &) const = default;
};

// The save after the installation screen's leaving writes (online, in the guided
// installation or not, every write confirmed or not). The fault-code enables go to 0 and the
// guided installation's deformation axes follow the breakpoints only when the ECU took every
// write: then the later steps carry them to the ECU. A leaving the ECU did not take whole
// ends there, and the files keep, beside the sets, what the ECU holds. Offline the enables
// go to 0 and the axes stay.
SalvataggioImpianto SalvataggioDopoScritture(bool online, bool guidata, bool tuttoPreso);

// The three arms of the installation screen (VideataAttiva 10, code 420):
// - 0xB4: answer timer stopped; on the installation screen, with code 420 the breakpoints
//   are stored and the list goes on, with another code the timer restarts at 200 ms; on any
//   other screen the arm declines, so that the other screens' arms of 0xB4 get the answer;
// - 0xC5: timer stopped, the whole set stored whatever the screen; on the installation
//   screen as 0xB4; on the self-adaptivity and diagnostics screens the arm declines (their
//   own arms go on with the answer); on any other screen the timer restarts at 200 ms;
// - 0xC6: timer stopped, stored whatever the screen; installation screen with code 420 goes
//   on, anything else restarts the timer at 200 ms.
// At the end of the list: the screen's
// display routine, request code -1, the list closed, after 0xB4 also status words 0 and 1
// of the earlier live sample set to -1, the form enabled and sending allowed.
void RegistroBracciImpianto(RegistroBracci &registro);

} // namespace ecu
