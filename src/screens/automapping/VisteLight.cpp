#include "screens/automapping/VisteLight.h"

namespace screens {

namespace {

// A chart that draws nothing.
class GraficoAssente final : public ecu::VistaGraficoVideata
{
public:
    // Nonzero, so a ratio taken against this width stays defined.
    double LarghezzaScala() const override { return 100; }
    void ScorroGrafico() override {}
    void DisegnoAsseTempo(double, double) override {}
    void ImpostoScala(double, double) override {}
    void DisegnoTraccia(const std::array<ecu::PuntoGrafico, ecu::NumeroPuntiVideata> &, int, int) override {}
    void TraccioLinea(double, double) override {}
    void DisegnoPunto(double, double) override {}
};

// A pure virtual added to VistaMappaLight or its bases needs an override here too, or the static
// below no longer compiles.
class MappaLightAssente final : public VistaMappaLight
{
public:
    void MostroApertura(ecu::AperturaMappaLight) override {}
    void MostroPassoFase(const ecu::PassoFase &) override {}
    void ImpostoPulsantiA(bool) override {}
    void ChiudoUscita(bool, bool) override {}
    void MostroDatiA9(const DatiA9Light &) override {}
    void MostroCellaCommutatore(int) override {}
    void MostroDatiA8(const DatiA8MappaLight &) override {}
    bool AttendoSensoreMAP() const override { return false; }
    void ChiudoBoxNoMappa() override {}
    void MostroPunto(FramePunti, int, const QString &, std::optional<std::uint32_t>) override {}
    void MostroDatoG(int, const QString &) override {}
    void MostroCorrezione(const QString &) override {}
    void MostroErrore(const QString &, std::uint32_t) override {}
    void MostroIndicazioneCommutatore(int) override {}
    void MostroSegnalazione(const QString &) override {}
    void MostroSegnalazione1(const QString &) override {}
    void MostroCompletamento(const QString &) override {}
    void AbilitoPulsante(PulsanteLight, bool) override {}
    void MostroPulsante(PulsanteLight, bool) override {}
    QString TestoCilindrata() const override { return {}; }
    // 0 also lies within -100..100, so this value alone does not tell a missing screen from a
    // centred bar.
    int PosizionePercErr() const override { return 0; }
    QString TestoErrore() const override { return {}; }
};

class ModiLightAssente final : public VistaModiLight
{
public:
    void PosizionoCorrezioni(int, int) override {}
    void MostroLinea(const TestiLinea &) override {}
    void MostroRifiuto(bool) override {}
    void MostroDatiA9(const DatiA9Light &) override {}
    void MostroCellaCommutatore(int) override {}
    void MostroDatiA8(const DatiA8ModiLight &) override {}
    void MostroSuggerimentoBenzina(const QString &) override {}
    ecu::VistaGraficoVideata &GraficoLambda() override { return grafico_; }
    ecu::VistaGraficoVideata &GraficoBenzina() override { return grafico_; }

private:
    // One object can serve both charts because it keeps no state.
    GraficoAssente grafico_;
};

} // namespace

VistaMappaLight &vistaMappaLight()
{
    static MappaLightAssente assente;
    // The pointer form of the cast yields null on a mismatch, where the reference form would
    // throw.
    auto *vista = dynamic_cast<VistaMappaLight *>(&ecu::videataInFronte());
    return vista ? *vista : assente;
}

VistaModiLight &vistaModiLight()
{
    static ModiLightAssente assente;
    // Looked up anew on each call: a reference kept across a change of screen would still name the
    // earlier one.
    auto *vista = dynamic_cast<VistaModiLight *>(&ecu::videataInFronte());
    return vista ? *vista : assente;
}

} // namespace screens
