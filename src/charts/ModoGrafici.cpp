/*
 * Lets the chart screen treat two channel tables alike, the catalogue and the test message,
 * through one interface. Neither class holds data: both work on the shared ecu state, so their
 * const methods still change flags, slots and drawn ranges there. For a redraw, Scala supplies the
 * ranges, ScalaCambiata compares them with those last drawn, and SegnoScaleDisegnate records them
 * as drawn. ModoCanali and ModoProva hand out the single instance of each class.
 */
#include "charts/ModoGrafici.h"

#include "charts/Disegno.h"
#include "charts/Finestra.h"
#include "charts/ImpostazioniCanali.h"

#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "shell/File.h"

namespace charts {

namespace {

using ecu::statoLive;
namespace Canale = ecu::Canale;

// The acquisition period is in milliseconds: 300 samples at 100 ms make 30 seconds.
double Secondi(double campioni)
{
    return campioni * ecu::TempoAcqDati() / 1000.0;
}

class Canali final : public ModoGrafici
{
public:
    bool Prova() const override { return false; }
    int Storico() const override { return ecu::StoricoCanali; }
    std::array<ecu::CanaleGrafico, 4> &Grafici() const override { return ecu::stato().CanaliGrafici; }
    int NumeroCanali() const override { return ecu::NumeroCanaliCatalogo; }
    // Valido must come first, as Voce does not accept a number outside the table.
    bool Segnato(int c) const override { return Valido(c) && Voce(c).Checked; }
    void Segno(int c, bool segnato) const override
    {
        if (Valido(c))
            Voce(c).Checked = segnato;
    }
    bool Graficabile(int c) const override
    {
        // The state words are never charted.
        return Valido(c) && c != Canale::STATOCOM && c != Canale::STATOALIM && c != Canale::STATOAUTOMAPPA
               && c != Canale::FLAGTRANS;
    }
    bool Mostrato(int c) const override
    {
        if (!Valido(c))
            return false;
        // The same channel may fill several entries; one with a non-zero Tipo is enough.
        for (const ecu::CanaleSelezionato &s : ecu::stato().CanaliSelezionati)
            if (s.Canale == c && s.Tipo != 0)
                return true;
        return false;
    }
    QString FileImpostazioni() const override { return QString::fromLatin1(shell::NomeFileImpostazioni); }
    QString Didascalia(int c) const override { return ecu::DidascaliaCanale(c); }
    void MappoSlot() const override
    {
        // Clearing every slot first leaves at -1 a chart whose channel is no longer selected.
        auto &grafici = Grafici();
        for (ecu::CanaleGrafico &g : grafici)
            g.Slot = -1;
        // A channel selected twice is fed by its higher slot.
        const auto &selezione = ecu::stato().CanaliSelezionati;
        // Slots are walked upwards and a later match overwrites an earlier one: channel 5 in slots
        // 2 and 7 ends with 7. The test for >= 0 keeps an empty entry (-1) from matching a chart
        // without a channel.
        for (std::size_t s = 0; s < selezione.size(); ++s)
            for (ecu::CanaleGrafico &g : grafici)
                if (selezione[s].Canale >= 0 && selezione[s].Canale == g.Canale)
                    g.Slot = int(s);
    }
    // The sample axis keeps its window offsets while the seconds follow the window: with offsets 0
    // to 300, a window starting at 600 and a 100 ms period, the labels run from 60 to 90. The
    // channel number is not checked here, so the caller must pass a valid one.
    ScalaGrafico Scala(int c) const override
    {
        const ecu::CanaleCatalogo &k = Voce(c);
        const ecu::CanaleCatalogo &x = Voce(Canale::CAMPIONI);
        const double inizio = statoLive().InizioFinestra;
        return {k.MinimoScala,   k.MassimoScala, k.Tacche, k.Tick,
                k.Formato,       x.MinimoScala,  x.MassimoScala, x.Tacche,
                x.Tick,          Secondi(inizio + x.MinimoScala), Secondi(inizio + x.MassimoScala)};
    }
    bool ScalaCambiata(int c) const override
    {
        // Exact comparison of doubles works here because the drawn values are plain copies of the
        // scale values.
        const ecu::CanaleCatalogo &k = Voce(c);
        return k.MinimoScala != k.MinimoDisegnato || k.MassimoScala != k.MassimoDisegnato;
    }
    void SegnoScaleDisegnate() const override
    {
        // This marks the whole catalogue, charted or not, so a chart still waiting for its redraw
        // would no longer be reported by ScalaCambiata.
        for (ecu::CanaleCatalogo &k : statoLive().CatalogoCanali) {
            k.MinimoDisegnato = k.MinimoScala;
            k.MassimoDisegnato = k.MassimoScala;
        }
    }
    double AsseMinimo() const override { return Voce(Canale::CAMPIONI).MinimoScala; }
    double AsseMassimo() const override { return Voce(Canale::CAMPIONI).MassimoScala; }
    int AsseTacche() const override { return Voce(Canale::CAMPIONI).Tacche; }
    // Without the qualifier this would call itself endlessly.
    void CalcoloScalaAutomatica() const override { charts::CalcoloScalaAutomatica(); }
    void SalvoStorico() const override { ecu::SalvoStoricoGrafici(); }

private:
    bool Valido(int c) const { return c >= 0 && c < NumeroCanali(); }
    // A negative number turns into a huge index, which at() refuses like one past the end.
    static ecu::CanaleCatalogo &Voce(int c) { return statoLive().CatalogoCanali.at(std::size_t(c)); }
};

class CanaliProva final : public ModoGrafici
{
public:
    bool Prova() const override { return true; }
    int Storico() const override { return ecu::StoricoProva; }
    std::array<ecu::CanaleGrafico, 4> &Grafici() const override { return ecu::stato().CanaliGraficiProva; }
    int NumeroCanali() const override { return ecu::NumeroSlotLive; }
    bool Segnato(int c) const override { return Valido(c) && Voce(c).Checked != 0; }
    void Segno(int c, bool segnato) const override
    {
        // Set is stored as -1, but Segnato accepts any non-zero value.
        if (Valido(c))
            Voce(c).Checked = std::int16_t(segnato ? -1 : 0);
    }
    // Only exactly -1 counts, the value LeggoCanale stores when the file's key equals 1.
    bool Graficabile(int c) const override { return Valido(c) && Voce(c).Graficabile == -1; }
    bool Mostrato(int c) const override { return Valido(c) && Voce(c).Visualizzato != 0; }
    QString FileImpostazioni() const override { return QString::fromLatin1(NomeFileMessaggioProva); }
    QString Didascalia(int c) const override
    {
        // Name "Temp" with unit "C" gives "Temp [C]"; a blank unit leaves the name alone, without
        // brackets.
        const ecu::CanaleProva &k = Voce(c);
        QString testo = k.Nome.trimmed();
        if (!k.Unita_Misura.trimmed().isEmpty())
            testo += QStringLiteral(" [") + k.Unita_Misura.trimmed() + u']';
        return testo;
    }
    // The slot is the channel number itself, so no search is needed; a chart with no valid, named
    // channel gets -1.
    void MappoSlot() const override
    {
        // A user channel feeds its chart from its own text, while it has a name.
        for (ecu::CanaleGrafico &g : Grafici())
            g.Slot = Valido(g.Canale) && !Voce(g.Canale).Nome.trimmed().isEmpty() ? g.Canale : -1;
    }
    ScalaGrafico Scala(int c) const override
    {
        // The value scale comes from the display range, which the charts change, and not from the
        // Minimo and Maximo read from the file; the sample axis does use the file's values.
        const ecu::CanaleProva &k = Voce(c);
        const ecu::AsseCampioni &x = statoLive().AsseCampioniProva;
        const double inizio = statoLive().InizioFinestra;
        return {k.MinimoVisualizzato, k.MassimoVisualizzato, k.Tacche, k.Tick,
                k.Formato,            x.Minimo,              x.Massimo, x.Tacche,
                x.Tick,               Secondi(inizio + x.Minimo), Secondi(inizio + x.Massimo)};
    }
    bool ScalaCambiata(int c) const override
    {
        const ecu::CanaleProva &k = Voce(c);
        return k.MinimoVisualizzato != k.MinimoPrecedente || k.MassimoVisualizzato != k.MassimoPrecedente;
    }
    void SegnoScaleDisegnate() const override
    {
        // As in the catalogue set, all records are marked at once, including those on no chart.
        for (ecu::CanaleProva &k : statoLive().CanaliProva) {
            k.MinimoPrecedente = k.MinimoVisualizzato;
            k.MassimoPrecedente = k.MassimoVisualizzato;
        }
    }
    double AsseMinimo() const override { return statoLive().AsseCampioniProva.Minimo; }
    double AsseMassimo() const override { return statoLive().AsseCampioniProva.Massimo; }
    int AsseTacche() const override { return statoLive().AsseCampioniProva.Tacche; }
    void CalcoloScalaAutomatica() const override { charts::CalcoloScalaAutomaticaProva(); }
    void SalvoStorico() const override { ecu::SalvoStoricoGraficiProva(); }

private:
    bool Valido(int c) const { return c >= 0 && c < NumeroCanali(); }
    static ecu::CanaleProva &Voce(int c) { return statoLive().CanaliProva.at(std::size_t(c)); }
};

} // namespace

QStringList EtichetteAsseTempo(const ScalaGrafico &s)
{
    return EtichetteAsse(s.secondiInizio, s.secondiFine, s.taccheX, QString::fromLatin1(FormatoAsseTempo));
}

const ModoGrafici &ModoCanali()
{
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    static const Canali modo;
    return modo;
}

const ModoGrafici &ModoProva()
{
    static const CanaliProva modo;
    return modo;
}

} // namespace charts
