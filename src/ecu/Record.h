#pragma once
// The two layouts of an ECU parameter record and the composite records built from them.
// Plain values: a record carries the value in user units, its copies, its display format,
// its width on the wire and its limits. Limits both 0 mean "no range of its own".
#include "ecu/ErroreValore.h"

#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace ecu {

// Layout A.
struct ParametroCentralina
{
    double Valore = 0.0;            // current value: shown, edited, written
    double ValoreSalvato = 0.0;     // as loaded or last saved (change test)
    double ValorePrecedente = 0.0;  // undo value
    QString Formato;                // "#0", "#0.0", "#0.00", "#0.000" or empty
    std::int16_t NumByte = 0;       // bytes on the wire, least significant first
    double Minimo = 0.0;
    double Massimo = 0.0;
    double ValoreFile = 0.0;        // as read from the ECU or the file
};

// Layout B.
struct ParametroEsteso
{
    double Valore = 0.0;
    double ValoreSalvato = 0.0;
    double ValoreFile = 0.0;
    double ValoreMemorizzato = 0.0; // restore point of the transient screens
    QString Formato;
    std::int16_t NumByte = 0;
    double Minimo = 0.0;
    double Massimo = 0.0;
};

// One tank-level calibration point.
struct PuntoSerbatoio
{
    ParametroCentralina Percentuale;
    ParametroCentralina Millivolt;
};

// The settings of one lambda probe.
struct ParametriSonda
{
    bool Diagnosi = false;
    bool DiagnosiSalvata = false;
    ParametroCentralina ConfigSonda;
    ParametroCentralina LambdaMin;
    ParametroCentralina LambdaMax;
    ParametroCentralina SogliaLL;
    ParametroCentralina SogliaLH;
};

// The descriptor shared by every cell of a map.
struct FormatoCella
{
    QString Formato;
    std::int16_t NumByte = 0;
    double Minimo = 0.0;
    double Massimo = 0.0;
};

// One cell of a lambda deformation map.
struct CellaDeformazione
{
    double Valore = 0.0;
    double ValoreSalvato = 0.0;
};

using MappaDeformazione = std::array<std::array<CellaDeformazione, 16>, 16>;   // [row][column]

// The probe's configuration word in its three copies (the same ECU word as ConfigSonda).
struct ConfigDeformazione
{
    double Valore = 0.0;
    double ValoreSalvato = 0.0;
    double ValoreFile = 0.0;    // the word last read from or written to the file, or applied
                                // to the screen's tabs by the live record
};

// The deformation data of one lambda probe: its configuration word and its two 16 x 16 maps
// over engine speed (rows) and MAP (columns).
struct DeformazioneLambda
{
    ConfigDeformazione Config;
    MappaDeformazione MappaRit{};   // second map ("Ritardo")
    MappaDeformazione MappaAnt{};   // first map ("Centro sonda")
};

// The three cold-start values (0 enleanment %, 1 low temperature, 2 high temperature).
struct ValoriFreddo
{
    std::array<double, 3> Valore{};
    std::array<double, 3> ValoreSalvato{};
    std::array<double, 3> ValoreFile{};
    std::array<double, 3> ValoreMemorizzato{};
};

} // namespace ecu
