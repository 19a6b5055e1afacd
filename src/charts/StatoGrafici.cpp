/*
 * Keeps the single chart state shared by the charts code and supplies the default channel
 * selection, built as a 30-slot table and then copied slot by slot into the shared ecu state.
 */
#include "charts/StatoGrafici.h"

#include "ecu/Stato.h"
#include "ecu/live/DatiLive.h"
#include "shell/Stato.h"

namespace charts {

StatoGrafici &statoGrafici()
{
    static StatoGrafici s;
    return s;
}

std::array<SlotPredefinito, 30> SelezionePredefinita()
{
    using namespace ecu::Canale;
    // Each entry is channel, shown, stored; channel -1 marks an empty slot.
    std::array<SlotPredefinito, 30> s{{
        {ABILSENS, 0, 1},       {TIPO_IMP, 0, 1},  {STATOCOM, 1, 1}, {STATOALIM, 1, 1},  {P1, 1, 1},
        {MAP, 1, 1},            {TEMPERATURAH2O, 1, 1}, {TEMPGAS, 1, 1}, {TPS, 1, 1},   {LIVELLOGAS, 0, 1},
        {TONINJB, 1, 1},        {TONINJG, 1, 1},   {GIRI, 1, 1},     {Lambda1, 1, 1},    {Lambda2, 0, 1},
        {PRESSBENZINA, 0, 1},   {VBATT, 1, 1},     {ALIMSENS, 1, 1}, {DELTAPTOT, 0, 1},  {FLAGTRANS, 0, 1},
        {QD, 0, 1},             {DCINJB, 0, 1},    {DCINJG, 0, 1},   {DELTAP, 0, 0},     {-1, 0, 0},
        {-1, 0, 0},             {-1, 0, 0},        {-1, 0, 0},       {-1, 0, 0},         {-1, 0, 0},
    }};
    const auto &e = shell::edizione();
    // Only the channel is replaced: slot 24 keeps 0, 0, so it starts neither shown nor stored.
    if (e.EdizioneTKR || e.EdizioneTKRHVP)
        s[24].canale = PRESSBENZSTIMATA;
    return s;
}

int ImpostoSelezionePredefinita()
{
    int mostrati = 0;
    const auto predefinita = SelezionePredefinita();
    for (std::size_t k = 0; k < predefinita.size(); ++k) {
        const SlotPredefinito &p = predefinita[k];
        ecu::stato().CanaliSelezionati[k] = ecu::CanaleSelezionato{p.canale, p.tipo, p.flag};
        // The table has 13 slots with tipo 1, whatever channel slot 24 holds.
        mostrati += p.tipo == 1 ? 1 : 0;
    }
    return mostrati;
}

} // namespace charts
