/*
 * Carries a pressure sensor's two calibration points between the shared parameter record and the
 * screens. Reading fills the record, showing copies its Valore fields into the view, and sending
 * builds a payload from one copy and queues it. Each sensor's set holds member pointers into
 * ecu::parametri(), so the same code serves both sensors. Showing reads no file, so the read has
 * to come first.
 */
#include "screens/sensors/Pressioni.h"

#include "platform/forms/NumberFormat.h"
#include "screens/CodaScritture.h"
#include "screens/sensors/SensoriComune.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

namespace screens {

UnitaFisica UnitaFisicaDi(SensorePressione sensore)
{
    if (sensore == SensorePressione::MAP)
        return {QStringLiteral("mbar"), QStringLiteral("mbar = kPa * 10")};
    // Only the petrol pressure depends on PressioneInBar: 250 kPa is then 2.5 bar instead of 2500
    // mbar.
    if (ecu::PressioneInBar())
        return {QStringLiteral("bar"), QStringLiteral("bar = kPa / 100")};
    return {QStringLiteral("mbar"), QStringLiteral("mbar = kPa * 10")};
}

QString ChiaveBoxSpento(SensorePressione sensore)
{
    return sensore == SensorePressione::PressBenz && ecu::PressioneInBar() ? QStringLiteral("BOXSPENTOTKR.CAPTION")
                                                                          : QStringLiteral("BOXSPENTO.CAPTION");
}

bool PrendoDatiFile(SensorePressione sensore, VistaTaratura *vista, const QString &percorso)
{
    const bool letto = ecu::PrendoDatiFile(sensore, percorso);
    if (shell::stato().ModoOffline && vista)
        vista->MostroNomeFile(percorso);
    return letto;
}

void VisualizzoTaratura(SensorePressione sensore, VistaTaratura &vista)
{
    const ecu::SetTaratura &set = ecu::SetDi(sensore);
    const ecu::Parametri &p = ecu::parametri();
    // The points are shown even when they may not be used; only the frames follow this flag.
    const bool abilitati = PuntiAbilitati(sensore);
    vista.MostroElettrico(Punto::Minimo, Intero((p.*set.ElMinimo).Valore));
    vista.MostroFisico(Punto::Minimo, Intero((p.*set.FisMinimo).Valore));
    vista.AbilitoPunto(Punto::Minimo, abilitati);
    vista.MostroElettrico(Punto::Spento, Intero((p.*set.ElSpento).Valore));
    vista.MostroFisico(Punto::Spento, Intero((p.*set.FisSpento).Valore));
    vista.AbilitoPunto(Punto::Spento, abilitati);
    vista.MostroPuntiSpenti(PuntiSpenti(sensore));
}

QString TestoPuntiSenzaGuadagno(const PuntiSenzaGuadagno &verdetto, const QString &unita)
{
    // Every verdict other than equal electrical values gets the equal-pressures text, so a further
    // DifettoPunti value needs its own key here.
    const char *chiave = verdetto.difetto == DifettoPunti::ElettriciUguali ? "PUNTI_ELETTRICI_UGUALI" : "PUNTI_PRESSIONI_UGUALI";
    return shell::TestoSegnalazioni(chiave, {Intero(verdetto.elMinimo), Intero(verdetto.fisMinimo), Intero(verdetto.elSpento),
                                             Intero(verdetto.fisSpento), unita});
}

void MandoTaratura(SensorePressione sensore, int copia, int indice, bool nonAvvio, int codice)
{
    // The payload is complete before AccodoScrittura is entered, which is why a value that does
    // not fit leaves the queue untouched.
    AccodoScrittura(ecu::PayloadTaratura(ecu::SetDi(sensore), ecu::parametri(), copia), indice, nonAvvio, codice);
}

} // namespace screens
