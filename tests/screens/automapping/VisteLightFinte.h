#pragma once
// Stub views of the two light screens that record what the handlers do to them, for the tests
// and the light benchmark. ModiLight's two small charts are the chart library's own
// (charts::GraficoVideata on plot areas the stub owns), each behind a recorder of the calls the
// live step makes; the stub's Apro does what the screen's load does for the live data.
#include "charts/Disegno.h"
#include "charts/GraficoVideata.h"
#include "ecu/automapping/DatiLight.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "screens/automapping/VisteLight.h"

#include <QString>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

namespace provalight {

// What a stub view was asked, in order.
class Eventi
{
public:
    std::vector<std::string> eventi;
    void Aggiungo(std::string e) { eventi.push_back(std::move(e)); }
    bool Ha(const std::string &e) const { return std::find(eventi.begin(), eventi.end(), e) != eventi.end(); }
};

class MappaLightFinta final : public screens::VistaMappaLight, public Eventi
{
public:
    std::vector<ecu::AperturaMappaLight> aperture;
    std::vector<ecu::PassoFase> passi;
    std::vector<screens::DatiA8MappaLight> datiA8;
    std::vector<screens::DatiA9Light> datiA9;
    std::vector<int> celle;
    bool boxNoMappa = false;        // BoxNoMappa and OKCollegato enabled

    void VisualizzoDati() override { Aggiungo("VisualizzoDati"); }
    void Abilito() override { Aggiungo("Abilito"); }
    void Chiudo(bool guidata) override { Aggiungo(guidata ? "ChiudoGuidata" : "ChiudoMenu"); }
    void MostroApertura(ecu::AperturaMappaLight a) override
    {
        aperture.push_back(a);
        Aggiungo("Apertura");
    }
    void MostroPassoFase(const ecu::PassoFase &p) override
    {
        passi.push_back(p);
        Aggiungo("PassoFase");
    }
    void ImpostoPulsantiA(bool guidata) override { Aggiungo(guidata ? "PulsantiAGuidata" : "PulsantiA"); }
    void ChiudoUscita(bool guidata, bool salvataggio) override
    {
        Aggiungo(std::string("Uscita") + (guidata ? " guidata" : "") + (salvataggio ? " SalvaORB" : ""));
    }
    void MostroDatiA8(const screens::DatiA8MappaLight &d) override { datiA8.push_back(d); }
    bool AttendoSensoreMAP() const override { return boxNoMappa; }
    void ChiudoBoxNoMappa() override
    {
        boxNoMappa = false;
        Aggiungo("ChiudoBoxNoMappa");
    }
    void MostroDatiA9(const screens::DatiA9Light &d) override { datiA9.push_back(d); }
    void MostroCellaCommutatore(int cella) override { celle.push_back(cella); }

    // What the acquisition engine drives: the points' counters and lamps (the lamps' colours
    // in the order set), the line box, DatoDC(6) and (7), the instruction, both lines and the
    // buttons; and what it reads back.
    struct Punto
    {
        QString conteggio;
        std::optional<std::uint32_t> colore;    // never set: none
        std::vector<std::uint32_t> colori;
    };
    struct Pulsante
    {
        std::optional<bool> abilitato, visibile;
    };
    std::map<std::pair<screens::FramePunti, int>, Punto> punti;
    std::map<int, QString> datiG;
    QString correzione, errore;
    std::optional<std::uint32_t> coloreErrore;
    std::vector<int> indicazioni;
    QString segnalazione, segnalazione1;
    std::vector<QString> segnalazioni1;
    bool completamento = false;   // the last warning-line text was a successful end
    std::map<screens::PulsanteLight, Pulsante> pulsanti;
    QString cilindrata = QStringLiteral("1600");
    int percErr = 0;

    Punto &PuntoDi(screens::FramePunti f, int k) { return punti[{f, k}]; }
    void MostroPunto(screens::FramePunti f, int k, const QString &conteggio, std::optional<std::uint32_t> colore) override
    {
        Punto &p = punti[{f, k}];
        p.conteggio = conteggio;
        if (colore) {
            p.colore = colore;
            if (p.colori.empty() || p.colori.back() != *colore)
                p.colori.push_back(*colore);
        }
    }
    void MostroDatoG(int i, const QString &t) override { datiG[i] = t; }
    void MostroCorrezione(const QString &t) override { correzione = t; }
    void MostroErrore(const QString &t, std::uint32_t sfondo) override
    {
        errore = t;
        coloreErrore = sfondo;
    }
    void MostroIndicazioneCommutatore(int n) override { indicazioni.push_back(n); }
    void MostroSegnalazione(const QString &k) override { segnalazione = k; }
    void MostroSegnalazione1(const QString &k) override
    {
        segnalazione1 = k;
        segnalazioni1.push_back(k);
        completamento = false;
    }
    void MostroCompletamento(const QString &k) override
    {
        MostroSegnalazione1(k);
        completamento = true;
    }
    void AbilitoPulsante(screens::PulsanteLight p, bool a) override { pulsanti[p].abilitato = a; }
    void MostroPulsante(screens::PulsanteLight p, bool v) override { pulsanti[p].visibile = v; }
    QString TestoCilindrata() const override { return cilindrata; }
    int PosizionePercErr() const override { return percErr; }
    QString TestoErrore() const override { return errore; }
};

// A chart of the library with the calls the live step made on it written down.
class GraficoRegistrato final : public ecu::VistaGraficoVideata
{
public:
    GraficoRegistrato()
    {
        area.resize(300, 100);
        area.Cls();
        charts::PreparoSfondoGrafico(area, sfondo);
    }

    platform::PictureBox area;
    platform::PictureClip sfondo, scorrimento;
    charts::GraficoVideata grafico{area, sfondo, scorrimento, 100};
    std::vector<std::string> chiamate;

    int Conto(const std::string &inizio) const
    {
        return int(std::count_if(chiamate.begin(), chiamate.end(),
                                 [&](const std::string &c) { return c.rfind(inizio, 0) == 0; }));
    }

    double LarghezzaScala() const override { return grafico.LarghezzaScala(); }
    void ScorroGrafico() override
    {
        chiamate.push_back("scorro");
        grafico.ScorroGrafico();
    }
    void DisegnoAsseTempo(double basso, double alto) override { grafico.DisegnoAsseTempo(basso, alto); }
    void ImpostoScala(double basso, double alto) override
    {
        chiamate.push_back("scala " + Testo(basso) + " " + Testo(alto));
        grafico.ImpostoScala(basso, alto);
    }
    void DisegnoTraccia(const std::array<ecu::PuntoGrafico, ecu::NumeroPuntiVideata> &punti, int recente,
                        int quale) override
    {
        chiamate.push_back("traccia");
        grafico.DisegnoTraccia(punti, recente, quale);
    }
    void TraccioLinea(double x, double y) override
    {
        chiamate.push_back("linea " + Testo(x) + " " + Testo(y));
        grafico.TraccioLinea(x, y);
    }
    void DisegnoPunto(double x, double y) override
    {
        chiamate.push_back("punto " + Testo(x) + " " + Testo(y));
        grafico.DisegnoPunto(x, y);
    }

private:
    static std::string Testo(double v) { return QString::number(v).toStdString(); }
};

class ModiLightFinta final : public screens::VistaModiLight, public Eventi
{
public:
    int minimo = -999, marcia = -999;
    screens::TestiLinea testi;
    std::vector<bool> rifiuti;
    std::vector<screens::DatiA8ModiLight> datiA8;
    std::vector<screens::DatiA9Light> datiA9;
    std::vector<int> celle;
    QString suggerimentoBenzina;
    GraficoRegistrato lambda, benzina;

    // What the screen's load prepares for the live data: the light texts' slots, the ring
    // empty with the window at 0, the two charts' display ranges (lambda 0..1000, petrol
    // injection time 0..100) set on a horizontal scale of 0 to 300.
    void Apro()
    {
        ecu::PreparoDatiLight();
        ecu::AzzeroPuntiVideata();
        auto &catalogo = ecu::statoLive().CatalogoCanali;
        for (auto [grafico, canale, alto] : {std::tuple{&lambda, ecu::Canale::Lambda1, 1000.0},
                                             std::tuple{&benzina, ecu::Canale::TONINJB, 100.0}}) {
            ecu::CanaleCatalogo &k = catalogo[std::size_t(canale)];
            k.MinimoScala = 0;
            k.MassimoScala = alto;
            charts::ImpostoScalaGrafico(grafico->area, 0, alto, 0, 300, 1, grafico->sfondo);
        }
    }

    void VisualizzoDati() override { Aggiungo("VisualizzoDati"); }
    void Abilito() override { Aggiungo("Abilito"); }
    void Chiudo(bool guidata) override { Aggiungo(guidata ? "ChiudoGuidata" : "ChiudoMenu"); }
    void PosizionoCorrezioni(int mi, int ma) override
    {
        minimo = mi;
        marcia = ma;
        Aggiungo("Correzioni");
    }
    void MostroLinea(const screens::TestiLinea &t) override
    {
        testi = t;
        Aggiungo("Linea");
    }
    void MostroRifiuto(bool r) override
    {
        rifiuti.push_back(r);
        Aggiungo(r ? "Rifiutata" : "Libera");
    }
    void MostroDatiA8(const screens::DatiA8ModiLight &d) override { datiA8.push_back(d); }
    void MostroSuggerimentoBenzina(const QString &t) override { suggerimentoBenzina = t; }
    ecu::VistaGraficoVideata &GraficoLambda() override { return lambda; }
    ecu::VistaGraficoVideata &GraficoBenzina() override { return benzina; }
    void MostroDatiA9(const screens::DatiA9Light &d) override { datiA9.push_back(d); }
    void MostroCellaCommutatore(int cella) override { celle.push_back(cella); }
};

} // namespace provalight
