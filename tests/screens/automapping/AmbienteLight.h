#pragma once
// Surroundings of the light set's tests: the ECU model's fakes, the light state and the write
// queue reset, the light arms registered, and stub views of the two light screens that record
// what the handlers do to them.
#include "ecu/Ambiente.h"
#include "screens/installation/AmbienteImpianto.h"

#include "ecu/light/LineaLight.h"
#include "ecu/light/StatoLight.h"
#include "link/StatoLink.h"
#include "screens/automapping/BracciLight.h"
#include "screens/automapping/VisteLight.h"
#include "screens/installation/ScrittureImpianto.h"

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
};

class ModiLightFinta final : public screens::VistaModiLight, public Eventi
{
public:
    int minimo = -999, marcia = -999;
    screens::TestiLinea testi;
    std::vector<bool> rifiuti;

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
};

class AmbienteLight : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        kline::stato().reset();
        shell::ImpostoEdizione(QStringLiteral("93"));
        ecu::ImpostoLimiti(p, true);
        ecu::statoLight().reset();
        screens::codaMessaggi().Svuoto();
        screens::ImpostoServiziCoda(&coda);
        screens::RegistroBracciLight();
    }
    void TearDown() override
    {
        screens::ImpostoServiziCoda(nullptr);
        ecu::statoLight().reset();
        kline::stato().reset();
        AmbienteEcu::TearDown();
    }
    // The screen in front and its id.
    void InFronte(ecu::VideataParametri &vista, int videata)
    {
        ecu::ImpostoVideataInFronte(&vista);
        shell::stato().VideataAttiva = videata;
    }
    ecu::ParametroCentralina &Slot(int s) { return p.ParametriLight[std::size_t(s)]; }
    static QByteArray Hex(const char *t) { return QByteArray::fromHex(t); }

    provaimpianto::CodaFinta coda;
    MappaLightFinta mappa;
    ModiLightFinta modi;
    ecu::Parametri &p = ecu::parametri();
    ecu::StatoLight &s = ecu::statoLight();
};

} // namespace provalight
