#pragma once
// The mapping-mode editors' edits of the light line, without a display: the MARCIA and
// MINIMO corrections, the TON min field's rules, the line written after each edit and the
// restoring write of the No answer. The online editor ModiLight and its offline twin
// ModiLightOff apply the results to their controls.
//
// The values: M, Q and TON min in ParametriLight slots 2, 3 and 5 (Valore and ValoreSalvato);
// the minimum QD (QD at TON min) in Portata[0] of the gas points and the base QD, the minimum
// QD at MINIMO 0 %, in Portata[1]; the slider positions in CorrezioniLight (0 MINIMO, 1
// MARCIA). M, Q and the two QDs stay unrounded between edits; the write and the files round.
#include "screens/automapping/VisteLight.h"

#include <QString>

#include <array>
#include <optional>

namespace screens {

// The slider range of both corrections, percent.
constexpr int MinimoCorrezione = -100;
constexpr int MassimoCorrezione = 100;
// The MINIMO slider never rests at -100 (the base QD would be undefined): it goes on to this.
constexpr int MinimoCorrezioneQD = -99;

// MARCIA at v: CorrezioniLight[1] := v; M := the saved M x (v + 100) / 100, held within
// 0..MassimoM; Q follows the new slope with the minimum QD kept (CalcoloQ); then the minimum
// QD from the line and the base QD from it and the MINIMO position minimo.
void MarciaModiLight(int v, int minimo);

// MINIMO at v (-99..100; -100 counts as -99): CorrezioniLight[0] := v; the minimum QD := base
// QD x (v + 100) / 100, Q follows with M kept; the base QD stays.
void MinimoModiLight(int v);

// TON min typed as ms (already held within 1..20): the nearest whole number of ticks; Q kept,
// so the minimum QD moves; the base QD from it and the MINIMO position (online) or equal to it
// (offline).
void TonMinModiLight(double ms, int minimo, bool offline);

// The TON min field left with testo, which had precedente when it got the focus. Online a
// text that is not a number takes precedente back; offline it counts as 0. A value outside
// 1..20 ms is refused (rifiutato, the field shows precedente again, nothing changes).
// valore: the ms to store when it differs from precedente's value (none: nothing changes);
// testo: the text the field shows ("#0.00" right-aligned in 5 characters when the value
// changed; when not, the text as typed, online in "#0.00").
struct EsitoTonMin
{
    QString testo;
    std::optional<double> valore;
    bool rifiutato = false;
};
EsitoTonMin TestoTonMinModiLight(const QString &testo, const QString &precedente, bool offline);
// The lowest (massimo false) or highest TON min in ms, "#0.00".
QString LimiteTonMin(bool massimo);

// The TON min text of ticks as the field shows it: ms "#0.00", right-aligned in 5 characters.
QString TestoTonMin(double tick);

// M, Q or TON min differs from its saved copy.
bool ControlloCambiamentiModiLight();

// The current line written under 281 as the one pending request (a pending one replaced),
// followed by the link: sent again after a rebuild, told when refused or given up.
// Throws ecu::ErroreValore, queueing nothing, when a value does not fit its field.
void MandoModificaModiLight();

// The line of the editor as the leaving puts it back: M, Q and TON min (Valore of slots 2, 3
// and 5) with the slider positions CorrezioniLight.
struct LineaModiLight
{
    std::array<double, 3> valori{};
    std::array<int, 2> correzioni{};
    bool operator==(const LineaModiLight &) const = default;
};
LineaModiLight LineaCorrenteModiLight();
// linea into the current values, the minimum QD and base QD from it and its MINIMO position.
void MettoLineaModiLight(const LineaModiLight &linea);

// The No answer while linked: letta (the line read at this opening) becomes the current line
// again with its slider positions and is written under 282, a write queue the link follows.
// The saved copies (the sliders' base), the working files and the option's changed flag stay
// as they are: the working files take nothing from a leaving without its changes. Throws
// ecu::ErroreValore, with nothing changed or queued, when a value does not fit its field.
void RipristinoModiLight(const LineaModiLight &letta);

// The texts of the current line (TestiLineaModiLight of the minimum QD of Portata[0]).
TestiLinea TestiCorrentiModiLight();

// The QD minimum and base of the current line with the MINIMO position minimo, as a read
// or an opening sets them (the base from the position) or as offline (base = minimum).
void QDDaLineaModiLight(int minimo, bool offline);

} // namespace screens
