#include "screens/automapping/VisteLight.h"

namespace screens {

namespace {

class MappaLightAssente final : public VistaMappaLight
{
public:
    void MostroApertura(ecu::AperturaMappaLight) override {}
    void MostroPassoFase(const ecu::PassoFase &) override {}
    void ImpostoPulsantiA(bool) override {}
    void ChiudoUscita(bool, bool) override {}
};

class ModiLightAssente final : public VistaModiLight
{
public:
    void PosizionoCorrezioni(int, int) override {}
    void MostroLinea(const TestiLinea &) override {}
    void MostroRifiuto(bool) override {}
};

} // namespace

VistaMappaLight &vistaMappaLight()
{
    static MappaLightAssente assente;
    auto *vista = dynamic_cast<VistaMappaLight *>(&ecu::videataInFronte());
    return vista ? *vista : assente;
}

VistaModiLight &vistaModiLight()
{
    static ModiLightAssente assente;
    auto *vista = dynamic_cast<VistaModiLight *>(&ecu::videataInFronte());
    return vista ? *vista : assente;
}

} // namespace screens
