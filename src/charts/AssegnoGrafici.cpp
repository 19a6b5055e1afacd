/*
 * Keeps the assignment of channels to the four charts consistent across three places: the chart
 * entries, the channel flags and the settings keys. One toggle both adds and removes a channel,
 * deciding by its flag, and the restore drives that toggle through a callback after setting the
 * flag to get the direction it wants. The toggle writes no key; it returns the changed chart so
 * that the caller can.
 */
#include "charts/AssegnoGrafici.h"

#include "charts/NumeroIni.h"

#include "shell/File.h"

#include <limits>

namespace charts {

namespace {

constexpr auto SezioneGrafici = "GRAFICI";

QString Chiave(int grafico)
{
    return QStringLiteral("Grafico_") + QString::number(grafico + 1);
}

// The key's value as a channel number: a number within 32 bits, else nothing.
std::optional<int> CanaleDellaChiave(const ModoGrafici &modo, int grafico)
{
    const QString valore = shell::LeggoProfilo(shell::PercorsoProgramma(modo.FileImpostazioni()),
                                               QString::fromLatin1(SezioneGrafici), Chiave(grafico),
                                               QStringLiteral("-1"));
    // The bounds are those of int, which makes the narrowing cast below lossless.
    const std::optional<long long> v =
        Intero(valore, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!v)
        return std::nullopt;
    return int(*v);
}

} // namespace

int LeggoChiaveGrafico(const ModoGrafici &modo, int grafico)
{
    return CanaleDellaChiave(modo, grafico).value_or(-1);
}

void ScrivoChiaveGrafico(const ModoGrafici &modo, int grafico, int canale)
{
    shell::ScrivoProfilo(shell::PercorsoProgramma(modo.FileImpostazioni()), QString::fromLatin1(SezioneGrafici),
                         Chiave(grafico), QString::number(canale));
}

void ScrivoChiaveGrafico(const ModoGrafici &modo, int grafico)
{
    ScrivoChiaveGrafico(modo, grafico, modo.Grafici().at(std::size_t(grafico)).Canale);
}

std::optional<int> CambioGrafico(const ModoGrafici &modo, int canale, bool daImpostazioni)
{
    auto &grafici = modo.Grafici();
    // Tested before Graficabile, so a flagged channel can be taken off even when it may no longer
    // be charted.
    if (modo.Segnato(canale)) {
        modo.Segno(canale, false);
        for (int k = 0; k < NumeroGrafici; ++k) {
            if (grafici[std::size_t(k)].Canale == canale) {
                grafici[std::size_t(k)].Canale = -1;
                return k;
            }
        }
        return std::nullopt;
    }
    if (!modo.Graficabile(canale))
        return std::nullopt;
    for (int k = 0; k < NumeroGrafici; ++k) {
        ecu::CanaleGrafico &g = grafici[std::size_t(k)];
        const bool libero = g.Canale < 0 || g.Canale == canale;
        // From the settings, a chart already showing the channel also counts as free. If Grafico_1
        // and Grafico_3 both name 7, the restore reaches the third key with 7 on chart 0, and the
        // toggle picks chart 0 again instead of filling chart 2.
        if (daImpostazioni ? libero && CanaleDellaChiave(modo, k) == canale : g.Canale < 0) {
            g.Canale = canale;
            modo.Segno(canale, true);
            return k;
        }
    }
    return std::nullopt;
}

void RipristinoGrafici(const ModoGrafici &modo, const std::function<void(int canale)> &assegno)
{
    for (int a = 0; a < NumeroGrafici; ++a) {
        const int v = LeggoChiaveGrafico(modo, a);
        if (v < 0)
            continue;
        if (modo.Mostrato(v)) {
            if (modo.Grafici()[std::size_t(a)].Canale < 0) {
                // With the flag still set, the toggle would take the channel off instead of
                // assigning it.
                modo.Segno(v, false);
                assegno(v);
            }
            continue;
        }
        if (modo.Segnato(v))
            assegno(v);
        // Resets the key just read, even when the toggle freed a different chart.
        ScrivoChiaveGrafico(modo, a, -1);
    }
}

std::array<std::optional<RettangoloGrafico>, NumeroGrafici>
DisposizioneGrafici(const std::array<ecu::CanaleGrafico, NumeroGrafici> &grafici,
                    const std::array<RettangoloGrafico, NumeroGrafici> &layout)
{
    int n = 0;
    for (const ecu::CanaleGrafico &g : grafici)
        n += g.Canale >= 0 ? 1 : 0;
    std::array<std::optional<RettangoloGrafico>, NumeroGrafici> posti{};
    int p = 0;
    for (int k = 0; k < NumeroGrafici; ++k) {
        if (grafici[std::size_t(k)].Canale < 0)
            continue;
        // With charts 1 and 3 in use, n is 2 and they take places 0 and 1; with 0, 2 and 3 they
        // keep places 0, 2 and 3. The index n - 1 is valid because a free chart was skipped above,
        // so n is at least 1 here.
        const RettangoloGrafico &posto = layout[std::size_t(n < 3 ? p : k)];
        const RettangoloGrafico &misura = layout[std::size_t(n - 1)];
        posti[std::size_t(k)] = RettangoloGrafico{posto.Left, posto.Top, misura.Width, misura.Height};
        ++p;
    }
    return posti;
}

} // namespace charts
