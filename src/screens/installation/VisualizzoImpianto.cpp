/*
 * Fills an installation view from the ECU records in numbered steps: each list position is worked
 * out from a bit, a number or a search through the list's items, then set through the
 * VistaImpianto interface, so the same rules serve any view that implements it. The injector list
 * is loaded before anything is searched in it, and the fuel choice decides whether the pressure
 * switch is set. A forward guided step, online only, blanks many of the choices and also rewrites
 * two records, so the call is not a pure display. The petrol-pressure enabling rule is a separate
 * function that reads the shared state afresh at each call.
 */
#include "screens/installation/VisualizzoImpianto.h"

#include "ecu/Parametri.h"
#include "kline/StatoLink.h"
#include "platform/forms/NumberFormat.h"
#include "screens/installation/RicercheImpianto.h"
#include "shell/Stato.h"
#include "shell/Videate.h"

#include <cmath>

namespace screens {

// The list is disabled while its position changes and always ends enabled, whatever it was before;
// a caller that wants it otherwise must say so afterwards.
void VistaImpianto::SelezionoInSilenzio(ControlloImpianto lista, int posizione)
{
    Abilito(lista, false);
    Seleziono(lista, posizione);
    Abilito(lista, true);
}

namespace {

using C = ControlloImpianto;

// Records hold doubles, so they are rounded to the nearest whole number before their bits are
// read: 7.9999 gives 8, where truncation would give 7 and different bits.
qint64 InteroVisualizzato(double v)
{
    return qint64(std::llround(v));
}

int BitVisualizzato(double v, int bit)
{
    return int((InteroVisualizzato(v) >> bit) & 1);
}

constexpr int VersioneSoftwarePompa = 19;

bool IniezioneDirettaHw(const QString &codiceHardware)
{
    return codiceHardware.left(5) == QLatin1String("QN232");
}

} // namespace

// Offline the edition alone decides the petrol pressure; online direct injection is enough,
// otherwise the KPW edition and the software version are both needed. The PWM pump also needs bit
// 3 of the stored AbilSensori, so the record must be up to date before this is called.
AbilitazionePressione AbilitazionePressioneBenzina(const QString &codiceHardware)
{
    const auto &e = shell::edizione();
    const bool offline = shell::stato().ModoOffline;
    const bool diretta = IniezioneDirettaHw(codiceHardware);
    const bool versioneOk = kline::stato().VersioneSoftware >= VersioneSoftwarePompa;
    const int bit3 = BitVisualizzato(ecu::parametri().AbilSensori.Valore, 3);
    AbilitazionePressione a;
    a.pressBenzina = offline ? e.EdizioneKPW : diretta || (e.EdizioneKPW && versioneOk);
    a.pwmPompa = !diretta && e.EdizioneKPW && bit3 && (offline || versioneOk);
    return a;
}

void VisualizzoDatiImpianto(VistaImpianto &vista, const QString &codiceHardware)
{
    ecu::Parametri &p = ecu::parametri();
    const auto &s = shell::stato();
    const auto &e = shell::edizione();
    const bool offline = s.ModoOffline;
    const bool avantiGuidato = !offline && s.ProceduraGuidataAttiva && s.DirezioneAvanti;
    const bool diretta = IniezioneDirettaHw(codiceHardware);
    const double tipo = p.TipoImpianto.Valore;
    const double abil = p.AbilSensori.Valore;
    // Position -1 leaves the list without a choice on a forward guided step.
    auto regola = [&](C lista, int v) { vista.SelezionoInSilenzio(lista, avantiGuidato ? -1 : v); };

    // 1
    vista.ImpostoVoci(C::ListaIniettori, CaricoIniettori(tipo));

    // 2: fuel, or the one direct-injection entry
    int posizioneCarburante = 3;
    if (diretta) {
        vista.Mostro(C::IniezioneDiretta, true);
        vista.Abilito(C::GPLMetano, false);
        vista.Mostro(C::GPLMetano, false);
        vista.SelezionoInSilenzio(C::IniezioneDiretta, 0);
        // The lock comes after the quiet selection, which would otherwise enable the list again.
        vista.Blocco(C::IniezioneDiretta);
    } else {
        vista.Mostro(C::GPLMetano, true);
        vista.Abilito(C::IniezioneDiretta, false);
        vista.Mostro(C::IniezioneDiretta, false);
        // Bit 2 wins over bit 1, but only in the KPW edition: a type of 6 gives position 2 there
        // and 1 elsewhere. With direct injection the position stays 3, so step 8 is skipped.
        posizioneCarburante = e.EdizioneKPW && BitVisualizzato(tipo, 2) ? 2 : BitVisualizzato(tipo, 1);
        vista.SelezionoInSilenzio(C::GPLMetano, posizioneCarburante);
        vista.Blocco(C::GPLMetano);
    }

    // 3 to 7
    regola(C::TurboAsp, BitVisualizzato(tipo, 0));
    regola(C::VarodexSemi, BitVisualizzato(tipo, 3));
    regola(C::NCilindri, shell::CercoValoreInLista(p.NumeroCilindri.Valore, vista.Voci(C::NCilindri)));
    vista.ImpostoTesto(C::Cilindrata, avantiGuidato ? QString()
                                                    : platform::formatNumber(p.CilindrataMotore.Valore,
                                                                             p.CilindrataMotore.Formato,
                                                                             QStringLiteral(".")));
    // Searches the items loaded in step 1, so that step must come first.
    regola(C::ListaIniettori, CercoIniettore(tipo, p.ParametriIniettore[0].Valore, p.ParametriIniettore[1].Valore,
                                             vista.Voci(C::ListaIniettori)));

    // 8: the pressure switch belongs to liquid injection
    if (posizioneCarburante == 2)
        regola(C::Pressostato, BitVisualizzato(abil, 7));

    // 9, 10: MAP and water sensors, their bits cleared on a forward guided step
    auto config = InteroVisualizzato(p.ConfigSensori.Valore);
    // The cleared bits go back into the record, not just the lists: 0x32 becomes 0x02 in the V93M
    // edition and 0x20 in the others.
    if (avantiGuidato) {
        config &= ~qint64(e.EdizioneV93M ? 0x20 : 0x02);
        config &= ~qint64(0x10);
        p.ConfigSensori.Valore = double(config);
    }
    const int bit1 = int(config >> 1 & 1), bit4 = int(config >> 4 & 1), bit5 = int(config >> 5 & 1);
    // Outside V93M bit 5 counts only with bit 1 set: 0x20 gives 0, 0x02 gives 1, 0x22 gives 2.
    vista.SelezionoInSilenzio(C::ListaSensMAP, e.EdizioneV93M ? bit5 : (bit5 + 1) * bit1);
    vista.SelezionoInSilenzio(C::ListaSensAcqua, bit4);

    // 11: on a forward guided step the first switch is offered, and the set takes it as the
    // list's own click does (the type in the high nibble, the low one kept), so what the list
    // shows is what the exit writes; ValoreSalvato keeps the word read.
    const QList<int> dati = vista.DatiVoci(C::ListaCommutatori);
    if (avantiGuidato && !dati.isEmpty()) {
        // With 0x23 stored and a first item of 0x10 the record becomes 0x13.
        p.TipoCommutatore.Valore = double((InteroVisualizzato(p.TipoCommutatore.Valore) & 0x0F) | dati.front());
        vista.SelezionoInSilenzio(C::ListaCommutatori, 0);
    } else {
        vista.SelezionoInSilenzio(C::ListaCommutatori, shell::CercoItemData(p.TipoCommutatore.Valore, dati));
    }

    // 12: set directly, its handler runs
    if (!offline)
        vista.Seleziono(C::ListaGiri, avantiGuidato ? -1 : int(InteroVisualizzato(p.SegnaleGiri.Valore)));

    // 13
    regola(C::SegnaleTPS, BitVisualizzato(abil, 0));
    regola(C::SegnaleLambda1, BitVisualizzato(abil, 4));
    regola(C::SegnaleLambda2, BitVisualizzato(abil, 5));

    // 14: petrol pressure and PWM pump
    const AbilitazionePressione abilitazione = AbilitazionePressioneBenzina(codiceHardware);
    // Written out rather than through SelezionoInSilenzio because the final enabling depends on
    // the rule; the stored bit is shown on a forward guided step too.
    vista.Abilito(C::PressBenzina, false);
    vista.Seleziono(C::PressBenzina, BitVisualizzato(abil, 3));
    vista.Abilito(C::PressBenzina, abilitazione.pressBenzina);
    if (diretta) {
        vista.Mostro(C::EtichettaPWM, false);
        vista.Mostro(C::PWMPompa, false);
        vista.Abilito(C::PWMPompa, false);
    } else {
        vista.Mostro(C::EtichettaPWM, true);
        vista.Mostro(C::PWMPompa, true);
        vista.Abilito(C::PWMPompa, false);
        vista.Seleziono(C::PWMPompa, BitVisualizzato(abil, 2));
        vista.Abilito(C::PWMPompa, abilitazione.pwmPompa);
    }
}

} // namespace screens
