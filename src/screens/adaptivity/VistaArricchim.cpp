/*
 * Holds what the self-adaptivity view can do without knowing a screen's controls: the default
 * pointer and beep calls, the silent setting of an enable box, and the choice of the view that
 * callers reach. A caller asks vistaArricchim() and gets the screen in front or one shared empty
 * view, so it needs no null test.
 */
#include "screens/adaptivity/VistaArricchim.h"

#include "platform/forms/Pointer.h"

namespace screens {

void VistaArricchim::Clessidra()
{
    platform::showHourglass();
}

void VistaArricchim::PuntatoreNormale()
{
    platform::resetPointer();
}

void VistaArricchim::Beep()
{
    platform::beep();
}

void VistaArricchim::ImpostoCasellaInSilenzio(CasellaArricchim casella, bool spuntata, bool riabilita)
{
    // Disabling comes first because the click handler ignores a disabled box; ticking it earlier
    // would count as the installer's change. The former enabled state is not remembered: riabilita
    // alone decides how the box ends.
    AbilitoCasella(casella, false);
    Spunto(casella, spuntata);
    if (riabilita)
        AbilitoCasella(casella, true);
}

namespace {

// Used while no self-adaptivity screen is in front: does nothing and holds nothing.
class VistaAssente final : public VistaArricchim
{
public:
    QString TestoCella(MappaArricchim, int, int) const override { return {}; }
    void ImpostoTestoCella(MappaArricchim, int, int, const QString &) override {}
    void ColoroCella(MappaArricchim, int, int, std::uint32_t) override {}
    SelezioneGriglia Selezione(MappaArricchim) const override { return {}; }
    void ImpostoSelezione(MappaArricchim, const SelezioneGriglia &) override {}
    void AbilitoGriglia(MappaArricchim, bool) override {}
    bool SchedaAbilitata(int) const override { return false; }
    void AbilitoScheda(int, bool) override {}
    bool SchedaVisibile(int) const override { return false; }
    void MostroScheda(int, bool) override {}
    int SchedaCorrente() const override { return SchedaStato; }
    void ImpostoSchedaCorrente(int) override {}
    void AbilitoSchede(bool) override {}
    bool Spuntata(CasellaArricchim) const override { return false; }
    void Spunto(CasellaArricchim, bool) override {}
    bool CasellaAbilitata(CasellaArricchim) const override { return false; }
    void AbilitoCasella(CasellaArricchim, bool) override {}
    void AbilitoAnnullaUltima(bool) override {}
    void ImpostoTooltipStatoMappa(const QString &) override {}
    QString NomeVideata() const override { return QStringLiteral("Arricchim"); }
    void Clessidra() override {}
    void PuntatoreNormale() override {}
    void Beep() override {}
};

} // namespace

VistaArricchim &vistaArricchim()
{
    static VistaAssente assente;
    // The pointer form of the cast gives null for a screen of another kind instead of throwing.
    // The result follows the screen in front at the time of the call.
    if (auto *vista = dynamic_cast<VistaArricchim *>(&ecu::videataInFronte()))
        return *vista;
    return assente;
}

} // namespace screens
