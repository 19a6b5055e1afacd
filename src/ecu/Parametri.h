#pragma once
// The ECU parameter records of the whole program, grouped by screen, in one struct reached
// through parametri(). Every group is indexed from 0; single records are plain members.
// The formats, widths and limits each group gets at start-up are in one table
// (TabellaLimiti) applied by ImpostoLimiti.
#include "ecu/Record.h"

#include <array>
#include <span>

namespace ecu {

using A = ParametroCentralina;
using B = ParametroEsteso;

struct Parametri
{
    // Installation
    std::array<A, 21> ParametriCommutazione{};
    A TipoImpianto, SegnaleGiri, AbilSensori, ConfigSensori, TipoCommutatore;
    A CilindrataMotore, NumeroCilindri;
    std::array<A, 17> LimitiGiri{}, LimitiMAP{}, LimitiTPS{};

    // Sensor conditioning
    A OffsetCP1, AmplP1, OffsetFP1, SaturazioneP1;
    A OffsetCMAP, AmplMAP, OffsetFMAP;
    A ElMinimoMAP, FisMinimoMAP, ElSpentoMAP, FisSpentoMAP;
    A OffsetCAcqua, AmplAcqua, OffsetFAcqua;
    A AbilSensoriMAP, ConfigSensoriMAP, TipoImpiantoMAP;
    A AbilSensoriPBenz, ConfigSensoriPBenz, TipoImpiantoPBenz;
    A ElMinimoPBenz, ElSpentoPBenz, FisMinimoPBenz, FisSpentoPBenz;
    A GiriMinimoPBenz, GiriSpentoPBenz, OffsetCPBenz, OffsetFPBenz, AmplPBenz;

    // Injectors
    std::array<A, 22> ParametriIniettore{};

    // Tank level
    std::array<A, 4> ParametriSerbatoio{};
    std::array<PuntoSerbatoio, 7> PuntiSerbatoio{};

    // Transients and releases
    A SegnaleGiriTranRil, AbilSensoriTranRil, ConfigSensoriTranRil;
    std::array<B, 16> SoglieTransitori{}, PortateTransitori{};
    std::array<B, 16> SoglieRilasci{}, PortateRilasci{};
    std::array<B, 11> SoglieTranRil{};
    B AbilTransitori;
    std::array<B, 12> DatiRitorno{};
    std::array<B, 8> ParametriTR{};
    B AbilStrategiaOL;
    std::array<B, 16> ParametriOL{};
    B DeltaOL;
    ValoriFreddo DatiFreddo;

    // Lambda probes and deformation maps
    A AbilSensoriLambda, NumeroSonda;
    B ConfigSensoriLambda, SegnaleGiriLambda;
    std::array<ParametriSonda, 2> SondaLambda{};
    FormatoCella FormatoMappaAnt, FormatoMappaRit;
    std::array<A, 17> AsseGiriDeformazione{}, AsseMAPDeformazione{};

    // Throttle
    A AbilSensoriTPS, ConfigSensoriTPS;
    A OffsetTPS, AmplTPS, CostanteTPS;

    // Light mapping and self-adaptivity
    std::array<A, 14> ParametriLight{};
    std::array<A, 2> AbilArricchimento{};
    std::array<A, 2> ValoriAutoadattativita{};

    // RPM signal
    std::array<B, 15> ParametriGiri{};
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
