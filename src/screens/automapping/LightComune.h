#pragma once
// What the sources of the light mapping and of the mapping-mode screens share beside their
// own declarations: the light parameter slots, the models with a changeover switch, the
// tuning options of the two screens and the sizes their frames have in common.
#include "ecu/Parametri.h"
#include "shell/Stato.h"

#include <cstddef>

namespace screens {

// A light parameter slot of the ECU's parameters.
inline ecu::ParametroCentralina &Slot(int slot)
{
    return ecu::parametri().ParametriLight[std::size_t(slot)];
}

// The models whose ECU drives a changeover switch of its own (V93M, TKR, TKR with HVP).
inline bool ModelloCommutatore()
{
    const auto &e = shell::edizione();
    return e.EdizioneV93M || e.EdizioneTKR || e.EdizioneTKRHVP;
}

// The tuning options of the mapping-mode editor and of the light mapping.
constexpr std::size_t OpzioneModiLight = 9;
constexpr int OpzioneMappaLight = 10;

// The acquisitions averaged into one point of the light mapping.
constexpr int CampioniPunto = 50;

// Sizes both screens' frames use (twips): a row, the switch picture's side, a button's width,
// the mapping-mode screen's button height.
constexpr int AltezzaRiga = 300;
constexpr int LatoCommutatore = 900;
constexpr int LarghezzaTasto = 1500;
constexpr int AltezzaTasto = 400;

// A row of a frame's advanced box: the label, the value it shows and the unit label (-1
// none); each frame tells how its value is coded.
struct RigaMolt
{
    int etichetta;
    int valore;
    int unita;
};

} // namespace screens
