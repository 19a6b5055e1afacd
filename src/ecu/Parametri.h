#pragma once
// The ECU parameter records of the whole program, grouped by screen, in one struct reached
// through parametri(). Every group is indexed from 0; single records are plain members.
// The formats, widths and limits each group gets at start-up are in one table
// (TabellaLimiti) applied by ImpostoLimiti.
#include "ecu/Record.h"

#include <array>
#include <span>

namespace ecu {

struct Parametri
{
    // Installation
    std::array<ParametroCentralina, 21> ParametriCommutazione{};
    ParametroCentralina TipoImpianto, SegnaleGiri, AbilSensori, ConfigSensori, TipoCommutatore;
    ParametroCentralina CilindrataMotore, NumeroCilindri;
    std::array<ParametroCentralina, 17> LimitiGiri{}, LimitiMAP{}, LimitiTPS{};

    // Sensor conditioning
    ParametroCentralina OffsetCP1, AmplP1, OffsetFP1, SaturazioneP1;
    ParametroCentralina OffsetCMAP, AmplMAP, OffsetFMAP;
    ParametroCentralina ElMinimoMAP, FisMinimoMAP, ElSpentoMAP, FisSpentoMAP;
    ParametroCentralina OffsetCAcqua, AmplAcqua, OffsetFAcqua;
    ParametroCentralina AbilSensoriMAP, ConfigSensoriMAP, TipoImpiantoMAP;
    ParametroCentralina AbilSensoriPBenz, ConfigSensoriPBenz, TipoImpiantoPBenz;
    ParametroCentralina ElMinimoPBenz, ElSpentoPBenz, FisMinimoPBenz, FisSpentoPBenz;
    ParametroCentralina GiriMinimoPBenz, GiriSpentoPBenz, OffsetCPBenz, OffsetFPBenz, AmplPBenz;

    // Injectors
    std::array<ParametroCentralina, 22> ParametriIniettore{};

    // Tank level
    std::array<ParametroCentralina, 4> ParametriSerbatoio{};
    std::array<PuntoSerbatoio, 7> PuntiSerbatoio{};

    // Transients and releases
    ParametroCentralina SegnaleGiriTranRil, AbilSensoriTranRil, ConfigSensoriTranRil;
    std::array<ParametroEsteso, 16> SoglieTransitori{}, PortateTransitori{};
    std::array<ParametroEsteso, 16> SoglieRilasci{}, PortateRilasci{};
    std::array<ParametroEsteso, 11> SoglieTranRil{};
    ParametroEsteso AbilTransitori;
    std::array<ParametroEsteso, 12> DatiRitorno{};
    std::array<ParametroEsteso, 8> ParametriTR{};
    ParametroEsteso AbilStrategiaOL;
    std::array<ParametroEsteso, 16> ParametriOL{};
    ParametroEsteso DeltaOL;
    ValoriFreddo DatiFreddo;
    std::array<std::int32_t, 17> BreakpointGiri{};     // engine-speed breakpoints of the maps

    // Lambda probes and deformation maps
    ParametroCentralina AbilSensoriLambda, NumeroSonda;
    ParametroEsteso ConfigSensoriLambda, SegnaleGiriLambda;
    std::array<ParametriSonda, 2> SondaLambda{};
    FormatoCella FormatoMappaAnt, FormatoMappaRit;
    std::array<ParametroCentralina, 17> AsseGiriDeformazione{}, AsseMAPDeformazione{};
    std::array<DeformazioneLambda, 2> DeformazioneSonda{};

    // Throttle
    ParametroCentralina AbilSensoriTPS, ConfigSensoriTPS;
    ParametroCentralina OffsetTPS, AmplTPS, CostanteTPS;

    // Light mapping and self-adaptivity
    std::array<ParametroCentralina, 14> ParametriLight{};
    std::array<ParametroCentralina, 2> AbilArricchimento{};
    std::array<ParametroCentralina, 2> ValoriAutoadattativita{};

    // RPM signal
    std::array<ParametroEsteso, 15> ParametriGiri{};

    // Every value, copy, format, width and limit back to 0 or empty.
    void reset() { *this = Parametri(); }
};

Parametri &parametri();

// References to the four fields the start-up sets, whatever the record's layout.
struct CampiLimite
{
    QString &Formato;
    std::int16_t &NumByte;
    double &Minimo;
    double &Massimo;
};

// One row of the start-up table: elements primo..ultimo of a group get these values.
// A null formato leaves the format empty.
struct VoceLimiti
{
    const char *gruppo;
    CampiLimite (*campi)(Parametri &, int indice);
    int elementi;               // size of the group
    int primo;
    int ultimo;
    const char *formato;
    std::int16_t numByte;
    double minimo;
    double massimo;
};

// Every group InizializzoParametri gives a format, width or limits, element by element,
// except element 16 of ParametriCommutazione, which depends on the edition.
std::span<const VoceLimiti> TabellaLimiti();

// Element 16 of ParametriCommutazione: the model 93 or the other models' row.
const VoceLimiti &LimitiConsumo(bool modello93);

// Applies the table (and the edition's element 16) to p; values and copies are untouched.
void ImpostoLimiti(Parametri &p, bool modello93);

} // namespace ecu
