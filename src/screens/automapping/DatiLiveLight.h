#pragma once
// What the light-mapping live records show on the two light screens, computed from the texts
// the decoders wrote (ecu/automapping/DatiLight.h) and from the light copies, without a display:
// the arms (BracciLight) hand these to the screen in front through its view (VisteLight.h).
// Texts are shown without their surrounding blanks; colours are 0x00BBGGRR back colours, with
// a text colour where one is given. A text that is not a number (a sensor not fitted, a field
// the answer did not carry) is neither coloured nor charted: a control that shows a value
// converted from it shows the text as it stands, a bar or the switch-position lamp keeps what
// it showed.
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace screens {

struct ColoreCampo
{
    std::uint32_t sfondo;
    std::optional<std::uint32_t> testo;     // none: the text keeps its colour
};

struct CampoLight
{
    QString testo;
    std::optional<ColoreCampo> colore;      // none: the colours stay as they are
};

// 0xA8 on MappaLight: DatoDC(0) engine speed, (1) petrol injection time in ms "#0.00", (2)
// petrol duty cycle, (3) MAP, (4) and Datoig gas injection time in ms "#0.00", (5) gas duty
// cycle, (8) lambda 1; (6) and (7) belong to the engine and are not set here.
struct DatiA8MappaLight
{
    std::array<std::optional<QString>, 9> DatoDC;
    QString Datoig;
};
DatiA8MappaLight DatiA8PerMappaLight();

// 0xA8 on ModiLight: DatoM(0) engine speed, (1) petrol and (2) gas injection time in ms
// "#0.00", (3) MAP, (4) petrol and (5) gas duty cycle; the tooltip of the lambda chart and of
// its label SegnaLambda, lambda 1, only while probe 1 is fitted (bit 4 of slot 6).
struct DatiA8ModiLight
{
    std::array<QString, 6> DatoM;
    std::optional<QString> SuggerimentoLambda;
};
DatiA8ModiLight DatiA8PerModiLight();

// 0xA9 on either screen:
// DatoTT2(2) fuel state (red 1, green 3, yellow otherwise: ColoreSpia);
// DatoTT2(4) switch state (ColoreCella: green 192 or more, red 21 or less, yellow for
//   0x40..0x4F, black text on each; else black with green text);
// DatoTT2(1) [COMMUTATORE] "STATO.0" on red or "STATO.1" on green by bit 0 of the switch
//   position (none when the position is not a number);
// BarraTT2(1) the coolant's progress, BarraTT2(0) the time's (none: the bar stays);
// DatoTT2(0) the pressure difference, green above the threshold of slot 11, red otherwise;
// DatoTT2(3) the gas temperature, green above the threshold of slot 12 (above 0 when that is
//   not positive), red otherwise.
struct DatiA9Light
{
    std::array<std::optional<CampoLight>, 5> DatoTT2;
    std::array<std::optional<double>, 2> BarraTT2;
};
DatiA9Light DatiA9PerLight();

// The cell of the changeover-switch picture strip for a switch state s: below 12 cell 1, 12 to
// 15 cell 0, 16 to 19 cell 2, 20 to 69 cell 3, above 69 cell 2 (between two of these whole
// numbers cell 0).
int CellaCommutatore(double s);

// The switch picture after an 0xA9 answer on the V93M, TKR and TKR+HVP models (never on model
// 93), from the switch state of record 0 and the one last acted on (record 1): on MappaLight at
// every answer, on ModiLight only when the two differ. Whenever they differ record 1 takes
// record 0's text. None when the picture stays (or the state is not a number).
std::optional<int> CellaDopoA9(bool sempre);

} // namespace screens
