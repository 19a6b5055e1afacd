#pragma once
// The tank-level sensor calibration as the ECU, the parameter file and the two tank screens
// hold it.
//
// PuntiSerbatoio: seven points, each a level in percent and a sensor voltage in mV: 0 the
// empty tank, 1 the full tank, 2..6 the thresholds of levels 1..5. For points 0 and 1 the
// voltage is stored and the percent follows from the installation word (0, and 80 or 100);
// for points 2..6 the percent is stored and the voltage derived from it on the line through
// points 0 and 1 (the sensor may rise or fall). ParametriSerbatoio: 0 the filling time,
// 1..3 the set's copies of the installation words 163 (bit 1 set: electronic millivolt
// sensor, clear: resistive or Hall), 164 and 161.
//
// Parameter-file records: 367 empty mV, 368 full mV, 362..366 levels 1..5 in percent, 360 the
// filling time; the copies are the low bytes of records 163, 164 and 161.
//
// LID 0xB6: the read answer 0x61 0xB6 has 19 data bytes: the seven points' words (signed,
// least significant byte first: the mV of points 0 and 1, the percent of points 2..6), the
// filling time, then one byte each for the copies of 163, 164 and 161. The write 0x3B 0xB6
// has the same fields without the copy of 161 (18 data bytes).
//
// Every value is a whole number as read, so a value nobody changed goes back as it came; a
// level shown in mV keeps its percent until a different voltage is typed for it.
#include "ecu/Parametri.h"
#include "ecu/Risposta.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace ecu {

constexpr std::uint8_t LidSerbatoio = 0xB6;

// Request codes of the tank screen: the start read, a write while editing, the exit write
// (the screen closes at its confirmation).
constexpr int CodiceLetturaSerbatoio = 310;
constexpr int CodiceScritturaSerbatoio = 311;
constexpr int CodiceUscitaSerbatoio = 312;

constexpr int NumeroPuntiSerbatoio = 7;
constexpr int PuntoVuoto = 0;
constexpr int PuntoPieno = 1;
constexpr int PrimoLivello = 2;
constexpr int UltimoLivello = 6;
constexpr int DatiSerbatoio = 19;           // data bytes of the read answer
constexpr int DatiScritturaSerbatoio = 18;  // of the write

// Elements of ParametriSerbatoio.
namespace ElementoSerbatoio {
constexpr int TempoRiempimento = 0;
constexpr int CopiaAbilSensori = 1;     // record 163
constexpr int CopiaConfigSensori = 2;   // record 164
constexpr int CopiaTipoImpianto = 3;    // record 161
} // namespace ElementoSerbatoio

constexpr double TempoMassimo = 10000;
constexpr double DistanzaMinimaMillivolt = 20;

using Punti = std::array<PuntoSerbatoio, NumeroPuntiSerbatoio>;

// The voltage of a level: m0 + (m1 - m0) x (p - e) / (f - e) with m0, m1 the voltages and e, f
// the percents of points 0 and 1 (current copies), rounded half to even; -1 when f = e or the
// result does not fit a signed 16-bit word.
qint16 CalcoloElettricoDaPerc(const Punti &punti, double percentuale);
qint16 CalcoloElettricoDaPerc(double percentuale);
// The level of a voltage: e + (f - e) x (v - m0) / (m1 - m0), rounded half to even; 0 when
// m1 = m0 or the result is outside 0..255.
quint8 CalcoloPercDaElettrico(const Punti &punti, double millivolt);
quint8 CalcoloPercDaElettrico(double millivolt);

// The full tank's percent from the installation word (rounded to a whole number first):
// online 80 in the TKR and TKR+HVP editions, offline 80 with bit 4 (direct injection);
// otherwise 80 with bit 2 (liquid injection), else 100 with bit 0, else 80.
double PercentualePieno(double parolaImpianto, bool offline, bool edizioneTKR);
// Point 0's percent := 0 and point 1's := PercentualePieno (current copies).
void ImpostoPercSerbatoio(Parametri &p, double parolaImpianto, bool offline, bool edizioneTKR);
// The same with the mode and the edition in use.
void ImpostoPercSerbatoio(double parolaImpianto);
bool EdizioneTKRSerbatoio();

// The voltages of points 2..6 from their percents (current copies).
void RicalcoloMillivoltLivelli(Parametri &p);

// A value typed for a point (current copies), in the unit its box shows: points 0 and 1 take
// mV and the levels' voltages follow their percents; a level in percent takes its percent and
// its voltage follows; a level in mV takes the voltage and its percent follows, unless the
// voltage is the one it already has (the percent is then kept).
enum class UnitaLivelli { Percentuale = 0, Millivolt = 1 };
void ImpostoPunto(Parametri &p, int punto, double valore, UnitaLivelli unita);

// Saved copies := current copies for every point and element.
void SalvatoComeCorrente(Parametri &p);

// The read answer into both copies of every point and element: then the percents of points
// 0 and 1 from the copy of 161 and the voltages of the levels. An answer of any other length
// than 19 data bytes throws ErroreRisposta before anything is stored.
void DecodificoSerbatoio(const Risposta &risposta, Parametri &p, bool offline, bool edizioneTKR);

// The write of the chosen copy (0 current, 1 saved): 0x3B 0xB6 and 18 data bytes. Throws
// ErroreValore, building nothing, when a value does not fit its field.
QByteArray PayloadSerbatoio(const Parametri &p, int copia);

// The set from a parameter file into both copies, then as after a read answer. False, with
// nothing changed and nothing created, when the file is missing or cannot be read or a record
// read holds no word (FileRecord::ValoreRichiesto: the file and the line recorded).
bool LeggoParametriSerbatoio(const QString &percorso);

// The current copies into a parameter file, all records or none (through a copy renamed into
// place); the copies go into the low bytes of 163, 164 and 161, whose high bytes stay. Then
// the saved copies follow and, online, the image is marked changed (cleared during the guided
// installation). False, with nothing written or marked, when the file is missing, a value
// does not fit its field or a write fails.
bool SalvoParametriSerbatoio(const QString &percorso);

// The predefined values of a fuel, in the order of the catalogue table SERBATOIO's columns.
namespace ColonnaSerbatoio {
enum : int {
    MillivoltVuoto, PercentualeVuoto, MillivoltPieno, PercentualePieno,
    Livello1, Livello2, Livello3, Livello4, Livello5, Tempo,
    Numero
};
} // namespace ColonnaSerbatoio
using ValoriSerbatoio = std::array<double, ColonnaSerbatoio::Numero>;
extern const std::array<const char *, ColonnaSerbatoio::Numero> ColonneSerbatoio;

constexpr int CarburanteGPL = 0;
constexpr int CarburanteMetano = 1;

// The built-in values: LPG (0) 45 / 0 / 990 / 80 mV and %, levels 7, 26, 45, 63, 85 %, time
// 0; CNG (1) 70 / 0 / 1050 / 100, 20, 40, 60, 80, 100 %, 5000.
ValoriSerbatoio PredefinitiSerbatoio(int carburante);
// Every value fits its field (signed 16-bit words).
bool ValoriSerbatoioInParola(const ValoriSerbatoio &valori);
// The values into the current copies (both fields of points 0 and 1, the levels' percents,
// the filling time), then the levels' voltages recomputed.
void ApplicoValoriSerbatoio(Parametri &p, const ValoriSerbatoio &valori);

// What the display routine does to either tank screen.
class VistaSerbatoio
{
public:
    virtual ~VistaSerbatoio() = default;
    // Livello(punto): the text as it stands (mV for points 0 and 1, percent for the levels).
    virtual void MostroLivello(int punto, const QString &testo) = 0;
    // SceltaSens(scelta) chosen without its click acting, and DatoTempo's text.
    virtual void ImpostoSensore(int scelta, const QString &testoTempo) = 0;
    // BoxSens, LabSerb(0), DuePunti(4) and DatoTempo shown (and BoxSens and DatoTempo
    // enabled) or hidden.
    virtual void MostroSensoreETempo(bool visibili) = 0;
    // Predefiniti(carburante) enabled and shown, the other one disabled and hidden.
    virtual void MostroPredefiniti(int carburante) = 0;
};

// The fuel whose predefined values an installation offers: LPG in the TKR editions and with
// liquid injection (bit 2 of the copy of 161), otherwise by the CNG bit 1.
int CarburanteDaPredefinire(const Parametri &p);

// The voltages of points 0 and 1 and the percents of the levels ("#0"), the sensor choice from
// bit 1 of the copy of 163 with the filling time, the sensor frame and the time in the KPW
// edition only, and the one predefined-values button of the installation.
void VisualizzoParametriSerbatoio(VistaSerbatoio &vista);

// The check before the tank values are written or saved.
struct IngressiLivelli
{
    std::array<QString, NumeroPuntiSerbatoio> testi;    // Livello(0..6)
    bool offline = false;                   // offline rules: sensor choice and time always
    bool boxSensAbilitato = false;          // online: the sensor frame is enabled
    bool kpw = false;
    std::array<bool, 2> sceltaSens{};       // SceltaSens(0), SceltaSens(1) chosen
    QString tempo;                          // DatoTempo
};

// What a failed check marks; every mark beeps. The level box is painted red and focused,
// then the sensor option SceltaSens(0) focused, then the time box painted red and focused, so
// the focus ends on the last mark.
struct EsitoLivelli
{
    // Why the marked point failed: its box holds no number a word holds, the last level is
    // outside 81..100 %, the levels' voltages are out of order (confronto: the point it must
    // lie below), the full and empty voltages are too close.
    enum class Motivo { Numero, Ultimo, Ordine, Distanza };
    std::optional<int> livello;
    Motivo motivo = Motivo::Numero;
    int confronto = -1;
    bool sensore = false;
    bool tempo = false;
    bool Valido() const { return !livello && !sensore && !tempo; }
};

// In order, stopping at the first failure of 1..4:
// 1. every box holds a number that fits a signed 16-bit word;
// 2. the percent of point 6 lies in 81..100;
// 3. the full and empty voltages at least 20 mV apart (box 0);
// 4. the levels' voltages rise strictly when the full voltage is above the empty one (the
//    first level not below the next is marked), else fall strictly (from level 5 down, the
//    first not below the one before is marked).
// Then, whatever 1..4 gave: online while the sensor frame is enabled, offline always, one
// sensor option must be chosen (otherwise the check ends there); the time must be a number in
// 0..10000 online with the electronic sensor in the KPW edition, offline always.
// Steps 2..4 read the points' current copies.
constexpr double PercentualeUltimoMinima = 81, PercentualeUltimoMassima = 100;
EsitoLivelli ControlloLivelli(const IngressiLivelli &ingressi, const Punti &punti);

} // namespace ecu
