#pragma once
// Which channel each of the four charts shows, without the widgets: the toggle that puts a
// channel on the first free chart or takes it off, the restore from the [GRAFICI] keys, the
// keys themselves and the place of each panel in use. The chart screen runs what follows a
// change (the key, the panels, the slots, the replot) and draws.
//
// The keys "Grafico_1" to "Grafico_4" of section [GRAFICI] belong to charts 0 to 3 and hold
// the chart's channel as decimal text, "-1" for a free chart; a missing key, a file that
// cannot be read or a value that is not a number reads "-1", and a write that fails is
// ignored, so the charts follow the clicks whatever the file does.
#include "charts/ModoGrafici.h"
#include "charts/StatoGrafici.h"

#include <array>
#include <functional>
#include <optional>

namespace charts {

constexpr int NumeroGrafici = 4;

// The value of key "Grafico_<grafico + 1>" rounded to an integer (halves to even); -1 for a
// missing key or a value that is not a number.
int LeggoChiaveGrafico(const ModoGrafici &modo, int grafico);
// The key of the chart written with its channel ("-1" when free).
void ScrivoChiaveGrafico(const ModoGrafici &modo, int grafico);
void ScrivoChiaveGrafico(const ModoGrafici &modo, int grafico, int canale);

// The toggle of a channel on its set of charts, up to the change (steps 1 to 4):
// - a channel flagged on a chart is taken off the first chart showing it; a flag left on a
//   channel that no chart shows is only cleared, and nothing changes;
// - a channel that may not be charted changes nothing;
// - from the settings, the first key naming the channel gives the chart, provided the chart
//   is free or already shows it (so no channel is ever on two charts); no such key, nothing;
// - from a click, the first free chart takes it; all four taken, nothing.
// Returns the chart that changed.
std::optional<int> CambioGrafico(const ModoGrafici &modo, int canale, bool daImpostazioni);

// The restore of the charts from the keys, chart by chart: a key naming a shown channel fills
// a free chart through assegno(canale) (the screen's toggle from the settings, after the
// channel's flag is cleared); a key naming a channel that is not shown (a number beyond the
// table included) takes that channel off its chart if it is flagged, through the same
// toggle, and is written "-1". A chart that holds a channel is left as it is.
void RipristinoGrafici(const ModoGrafici &modo, const std::function<void(int canale)> &assegno);

// The place and size of each chart's panel from the panel table: with one or two charts in
// use they take entries 0 and 1 in chart order, with three or four the entry of their number;
// the size is entry (charts in use - 1). A free chart has none.
std::array<std::optional<RettangoloGrafico>, NumeroGrafici>
DisposizioneGrafici(const std::array<ecu::CanaleGrafico, NumeroGrafici> &grafici,
                    const std::array<RettangoloGrafico, NumeroGrafici> &layout);

} // namespace charts
