#include "charts/VisualizzoDati.h"

#include "charts/Finestra.h"

#include "ecu/Stato.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "shell/Conversioni.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <cmath>
#include <cstdint>

namespace charts {

namespace {

using ecu::statoLive;
namespace Canale = ecu::Canale;
using platform::colour::Black;
using platform::colour::Green;
using platform::colour::Red;
using platform::colour::Yellow;

constexpr int NumeroEtichette = 25;
constexpr double Saturazione = 99;   // duty cycle, percent

// The value of a text: a number, or 0 for anything else.
double Valore(const QString &testo)
{
    return shell::ConvertoTestoInNumero(testo);
}

bool Dispari(double valore)
{
    return std::fmod(std::nearbyint(valore), 2.0) != 0;
}

// The labels of one injection time and its duty cycle: black on yellow from 99 % up.
void ColoroSaturazione(VistaGrafici &vista, int slotDc, int slotTempo)
{
    if (slotDc < 0)
        return;
    const bool saturo = Valore(ecu::stato().DatiTempoReale[0].Dato.at(std::size_t(slotDc))) >= Saturazione;
    const platform::Colour testo = saturo ? Black : Green;
    const platform::Colour sfondo = saturo ? Yellow : Black;
    vista.ColoroDato(slotDc, testo, sfondo);
    if (slotTempo >= 0)
        vista.ColoroDato(slotTempo, testo, sfondo);
}

// The text of a label: the sample's text without its padding.
QString TestoMostrato(const QString &testo)
{
    return testo.trimmed();
}

} // namespace

TestiStato TestiStato::Leggo()
{
    TestiStato t;
    const QString trans = QStringLiteral("STATOTRANS");
    for (int v : {0, 2, 3, 4, 5})
        t.transitorio[std::size_t(v)] = shell::LeggoTesto(trans, QStringLiteral("STATOT.") + QString::number(v));
    t.transitorioAltro = shell::LeggoTesto(trans, QStringLiteral("STATOT.99"));
    for (int v : {0, 1})
        t.commutatore[v] = shell::LeggoTesto(QStringLiteral("COMMUTATORE"), QStringLiteral("STATO.") + QString::number(v));
    return t;
}

QString FormattoEsadecimale(const QString &testo)
{
    const double v = ecu::TestoNumerico(testo) ? Valore(testo) : 0.0;
    const double r = std::nearbyint(v);   // halves to even
    if (!(r >= -2147483648.0 && r <= 4294967295.0))
        return ecu::TestoMancante();
    const auto parola = r < 0 ? std::uint32_t(std::int32_t(r)) : std::uint32_t(r);
    QString cifre = QString::number(parola, 16).toUpper();
    if (cifre.size() % 2 != 0)
        cifre.prepend(u'0');
    return cifre + u'H';
}

void EtichetteCanali(const TestiStato &testi, VistaGrafici &vista)
{
    const auto &dato = ecu::stato().DatiTempoReale[0].Dato;
    const auto &selezione = ecu::stato().CanaliSelezionati;
    // The switch state is this tick's, and only for a gas level shown after it.
    bool commutatoreLetto = false;
    double commutatore = 0;
    int tempoB = -1, tempoG = -1, dcB = -1, dcG = -1;
    for (int i = 0; i < NumeroEtichette; ++i) {
        const int c = selezione[std::size_t(i)].Canale;
        const QString &t = dato[std::size_t(i)];
        const bool numero = ecu::TestoNumerico(t);
        const double v = Valore(t);
        switch (c) {
        case Canale::FLAGTRANS: {
            QString testo = ecu::TestoMancante();
            if (numero) {
                const bool noto = v == 0 || v == 2 || v == 3 || v == 4 || v == 5;
                testo = noto ? testi.transitorio[std::size_t(v)] : testi.transitorioAltro;
            }
            vista.MostroDato(i, testo);
            break;
        }
        case Canale::STATOCOM:
            if (numero) {
                commutatoreLetto = true;
                commutatore = v;
                vista.MostroDato(i, testi.commutatore[Dispari(v) ? 1 : 0]);
            } else {
                vista.MostroDato(i, ecu::TestoMancante());
            }
            break;
        case Canale::STATOALIM:
            if (numero) {
                vista.MostroDato(i, TestoMostrato(t));
                const shell::ColoriCella colori = shell::ColoreCella(v);
                vista.ColoroDato(i, colori.testo, colori.sfondo);
            } else {
                vista.MostroDato(i, ecu::TestoMancante());
            }
            break;
        default:
            vista.MostroDato(i, TestoMostrato(t));
            if (c == Canale::TEMPGAS)
                vista.ColoroDato(i, v >= 0 ? Green : Black, v >= 0 ? Black : Yellow);
            else if (c == Canale::LIVELLOGAS && commutatoreLetto)
                vista.ColoroDato(i, Dispari(commutatore) ? Green : Black, Dispari(commutatore) ? Black : Red);
            else if (c == Canale::TONINJB)
                tempoB = i;
            else if (c == Canale::TONINJG)
                tempoG = i;
            else if (c == Canale::DCINJB)
                dcB = i;
            else if (c == Canale::DCINJG)
                dcG = i;
            break;
        }
    }
    ColoroSaturazione(vista, dcB, tempoB);
    ColoroSaturazione(vista, dcG, tempoG);
}

void EtichetteProva(VistaGrafici &vista)
{
    const auto &dato = ecu::stato().DatiTempoReale[0].Dato;
    const auto &canali = statoLive().CanaliProva;
    // While the ECU is silent every value is absent, the hexadecimal ones too (which would
    // read a text that is no number as 00H).
    const bool silenzio = statoLive().InterruzioneCampioni;
    for (int i = 0; i < NumeroEtichette; ++i) {
        const QString &t = dato[std::size_t(i)];
        vista.MostroDato(i, silenzio                                ? ecu::TestoMancante()
                            : canali[std::size_t(i)].TipoVis == 1 ? FormattoEsadecimale(t)
                                                                    : TestoMostrato(t));
    }
}

void PassoGrafici(const ModoGrafici &modo, VistaGrafici &vista)
{
    ecu::StatoLive &l = statoLive();
    auto &dati = ecu::stato().DatiTempoReale;
    const auto &grafici = modo.Grafici();
    const auto prepara = [&](bool asseTempo, auto condizione) {
        bool preparato = false;
        for (int k = 0; k < int(grafici.size()); ++k) {
            const int c = grafici[std::size_t(k)].Canale;
            if (c >= 0 && condizione(c)) {
                vista.PreparoGrafico(k, modo.Scala(c), asseTempo);
                preparato = true;
            }
        }
        return preparato;
    };

    // The newest sample at the window's right edge: the window moves by whole divisions
    // (when it cannot, it stays and the next sample tries again) and every chart is drawn
    // again from the history, written out first so that it holds every sample. Samples lie
    // where their measured time puts them.
    const double posizione = ecu::PosizioneCampione(dati[0].Tempo);
    if (posizione >= l.InizioFinestra + modo.AsseMassimo()) {
        modo.SalvoStorico();
        CalcoloScorrimento(posizione, modo.AsseMinimo(), modo.AsseMassimo(), modo.AsseTacche(), l.InizioFinestra);
        modo.CalcoloScalaAutomatica();
        prepara(true, [](int) { return true; });
        vista.RicaricoStorico(modo);
        modo.SegnoScaleDisegnate();
    }

    // A value that reached the edge of its scale since the last drawing.
    if (prepara(false, [&](int c) { return modo.ScalaCambiata(c); })) {
        modo.SalvoStorico();
        vista.RicaricoStorico(modo);
    }
    modo.SegnoScaleDisegnate();

    // Every sample since the one drawn last, oldest first, from the ring of recent samples:
    // a tick may come after several samples, and each one is drawn.
    std::array<std::int16_t, ecu::NumeroCampioniRecenti> nuovi{};
    int quanti = 0;
    bool trovato = dati[1].Campione == -1;
    ecu::PercorroAnello(ecu::NumeroCampioniRecenti, l.IndiceCampioniRecenti, [&](int i) {
        const ecu::CampioneLive &c = l.CampioniRecenti[std::size_t(i)];
        if (c.Campione <= 0 || c.Campione <= dati[1].Campione) {
            trovato = true;
            return false;
        }
        nuovi[std::size_t(quanti++)] = std::int16_t(i);
        return true;
    });
    const double inizio = l.InizioFinestra;
    // A last drawn sample the ring no longer holds is not joined to the samples after it.
    const ecu::CampioneLive *precedente = trovato && dati[1].Campione != -1 ? &dati[1] : nullptr;
    for (int n = quanti - 1; n >= 0; --n) {
        const ecu::CampioneLive &c = l.CampioniRecenti[std::size_t(nuovi[std::size_t(n)])];
        for (int k = 0; k < int(grafici.size()); ++k) {
            const ecu::CanaleGrafico &g = grafici[std::size_t(k)];
            if (g.Canale < 0 || g.Slot < 0 || g.Slot >= ecu::NumeroSlotLive)
                continue;
            const QString &corrente = c.Dato[std::size_t(g.Slot)];
            if (!ecu::TestoNumerico(corrente))
                continue;
            const auto x = float(ecu::PosizioneCampione(c.Tempo) - inizio);
            const auto y = float(Valore(corrente));
            // A sample after a gap (the ECU silent, the charts frozen) stands alone: no line is
            // drawn across it.
            const QString *prima = precedente && !c.DopoInterruzione ? &precedente->Dato[std::size_t(g.Slot)] : nullptr;
            if (prima && ecu::TestoNumerico(*prima))
                vista.Linea(k, float(ecu::PosizioneCampione(precedente->Tempo) - inizio), float(Valore(*prima)), x, y);
            else
                vista.Punto(k, x, y);
        }
        precedente = &c;
    }

    dati[1].Campione = dati[0].Campione;
    dati[1].Tempo = dati[0].Tempo;
    dati[1].Dato = dati[0].Dato;
}

void TickVisDati(const TestiStato &testi, VistaGrafici &vista)
{
    bool &nuovi = statoLive().NuoviDatiGrafici;
    if (!nuovi)
        return;
    nuovi = false;
    EtichetteCanali(testi, vista);
    PassoGrafici(ModoCanali(), vista);
}

void TickVisDatiProva(VistaGrafici &vista)
{
    bool &nuovi = statoLive().NuoviDatiProva;
    if (!nuovi)
        return;
    nuovi = false;
    EtichetteProva(vista);
    PassoGrafici(ModoProva(), vista);
}

} // namespace charts
