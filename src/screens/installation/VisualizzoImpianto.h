#pragma once
// The display routine the online installation screen and its offline twin share: the set's
// values shown in the screen's controls, through the abstract view each screen implements
// (a stub view in the tests, no display needed).
#include <QString>
#include <QStringList>

namespace screens {

// The controls the routine touches, named as both screens name them.
enum class ControlloImpianto {
    GPLMetano, IniezioneDiretta, TurboAsp, VarodexSemi, NCilindri, Cilindrata, ListaIniettori,
    Pressostato, ListaSensMAP, ListaSensAcqua, ListaCommutatori, ListaGiri, SegnaleTPS,
    SegnaleLambda1, SegnaleLambda2, PressBenzina, PWMPompa,
    EtichettaPWM,   // caption and colon of the PWM-pump row (LTarImpianto and DuePunti)
};

class VistaImpianto
{
public:
    virtual ~VistaImpianto() = default;

    // Items of a list, as the screen filled them.
    virtual QStringList Voci(ControlloImpianto lista) const = 0;
    virtual QList<int> DatiVoci(ControlloImpianto lista) const = 0;
    virtual void ImpostoVoci(ControlloImpianto lista, const QStringList &voci) = 0;
    // -1 clears the selection.
    virtual void Seleziono(ControlloImpianto lista, int posizione) = 0;
    virtual void ImpostoTesto(ControlloImpianto casella, const QString &testo) = 0;
    virtual void Abilito(ControlloImpianto controllo, bool abilitato) = 0;
    virtual void Mostro(ControlloImpianto controllo, bool visibile) = 0;
    // The installer can no longer change the selection.
    virtual void Blocco(ControlloImpianto lista) = 0;

    // Set from code without its selection handler acting: disabled, set, enabled again.
    void SelezionoInSilenzio(ControlloImpianto lista, int posizione);
};

// VisualizzoDatiImpianto: fills the injector list, selects in every list the entry the set
// gives (none on a forward guided step online), shows the fuel or the direct-injection
// choice and the PWM-pump row by the hardware ("QN232...": direct injection), enables the
// petrol-pressure and PWM-pump choices by edition and ECU software version. On a forward
// guided step online it clears the MAP-sensor bit (bit 5 in the V93M model, bit 1 in the
// others) and the water-sensor bit 4 of ConfigSensori, and puts the changeover-switch list on
// its first switch with that switch's type in TipoCommutatore, in Valore only: every list
// shows what the set holds.
void VisualizzoDatiImpianto(VistaImpianto &vista, const QString &codiceHardware);

// Whether the petrol-pressure and PWM-pump choices may be used, by the set's sensor bits,
// the hardware, the edition and (online) the ECU software version: the display routine's
// rules, which also hold whenever a box gives the screen back.
struct AbilitazionePressione
{
    bool pressBenzina = false;
    bool pwmPompa = false;
};
AbilitazionePressione AbilitazionePressioneBenzina(const QString &codiceHardware);

} // namespace screens
