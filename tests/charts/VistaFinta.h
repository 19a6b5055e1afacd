#pragma once
// The chart screen's drawing written down: the labels' texts and colours, the charts prepared
// with their scales, the reloads from the history (drawn on fake plot areas) and the lines
// and points of the plot step.
#include "AreaFinta.h"

#include "charts/Storico.h"
#include "charts/VisualizzoDati.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace charttests {

class VistaFinta final : public charts::VistaGrafici
{
public:
    struct Preparato
    {
        int grafico;
        charts::ScalaGrafico scala;
        bool asseTempo;
    };

    std::map<int, QString> testi;
    std::map<int, std::pair<platform::Colour, platform::Colour>> colori;   // text, background
    std::vector<Preparato> preparati;
    int ricariche = 0;
    std::array<AreaFinta, 4> storico;   // what the reloads drew on each chart
    std::vector<std::string> tratti;    // "k linea x1,y1-x2,y2" and "k punto x,y"

    void MostroDato(int i, const QString &testo) override { testi[i] = testo; }
    void ColoroDato(int i, platform::Colour testo, platform::Colour sfondo) override { colori[i] = {testo, sfondo}; }
    void PreparoGrafico(int k, const charts::ScalaGrafico &scala, bool asseTempo) override
    {
        preparati.push_back({k, scala, asseTempo});
    }
    void RicaricoStorico(const charts::ModoGrafici &modo) override
    {
        ++ricariche;
        std::vector<charts::GraficoStorico<AreaFinta>> inUso;
        for (std::size_t k = 0; k < 4; ++k) {
            storico[k].chiamate.clear();
            if (modo.Grafici()[k].Canale >= 0)
                inUso.push_back({modo.Grafici()[k].Slot, &storico[k]});
        }
        charts::RicaricoStorico<AreaFinta>(modo.Storico(), inUso, modo.AsseMinimo());
    }
    void Linea(int k, float x1, float y1, float x2, float y2) override
    {
        tratti.push_back(std::to_string(k) + " linea " + AreaFinta::Testo(x1) + "," + AreaFinta::Testo(y1) + "-"
                         + AreaFinta::Testo(x2) + "," + AreaFinta::Testo(y2));
    }
    void Punto(int k, float x, float y) override
    {
        tratti.push_back(std::to_string(k) + " punto " + AreaFinta::Testo(x) + "," + AreaFinta::Testo(y));
    }
    void Azzero()
    {
        testi.clear();
        colori.clear();
        preparati.clear();
        ricariche = 0;
        tratti.clear();
    }
};

} // namespace charttests
