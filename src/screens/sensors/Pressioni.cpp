#include "screens/sensors/Pressioni.h"

#include "ecu/FileLavoro.h"
#include "platform/forms/NumberFormat.h"
#include "screens/CodaScritture.h"
#include "screens/sensors/SensoriComune.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <cmath>

namespace screens {

namespace {

using ecu::ParametroCentralina;
using ecu::SetTaratura;

bool Bit(double valore, int bit)
{
    return (qint64(std::llround(valore)) >> bit) & 1;
}

// The records of the points and coefficients in the file, with their values, in the order
// they are saved.
struct RecordSet
{
    SetTaratura::Campo campo;
    int numero;
};

std::array<RecordSet, 7> RecordPunti(const SetTaratura &set)
{
    const int el = set.recordElMinimo, c = set.recordOffsetC;
    return {{{set.ElMinimo, el}, {set.ElSpento, el + 1}, {set.FisMinimo, el + 2}, {set.FisSpento, el + 3},
             {set.OffsetC, c}, {set.Ampl, c + 1}, {set.OffsetF, c + 2}}};
}

std::array<RecordSet, 2> RecordGiri(const SetTaratura &set)
{
    return {{{set.GiriMinimo, set.recordGiriMinimo}, {set.GiriSpento, set.recordGiriMinimo + 1}}};
}

void Entrambi(ParametroCentralina &r, double v)
{
    r.Valore = v;
    r.ValoreSalvato = v;
}

bool Diverso(const ParametroCentralina &r)
{
    return r.Valore != r.ValoreSalvato;
}

} // namespace

bool PuntiAbilitati(SensorePressione sensore)
{
    return !PuntiSpenti(sensore);
}

std::optional<MotivoPuntiSpenti> PuntiSpenti(SensorePressione sensore)
{
    const ecu::Parametri &p = ecu::parametri();
    if (sensore == SensorePressione::MAP) {
        if (!Bit(p.ConfigSensoriMAP.Valore, 1))
            return MotivoPuntiSpenti::SensoreNonMontato;
        if (!Bit(p.ConfigSensoriMAP.Valore, 5))
            return MotivoPuntiSpenti::TaraturaDaCatalogo;
        return std::nullopt;
    }
    if (!Bit(p.AbilSensoriPBenz.Valore, 3))
        return MotivoPuntiSpenti::SensoreNonMontato;
    return std::nullopt;
}

bool GiriConPunti(SensorePressione sensore)
{
    return sensore == SensorePressione::PressBenz && ecu::PressioneInBar() && !shell::stato().ModoOffline;
}

UnitaFisica UnitaFisicaDi(SensorePressione sensore)
{
    if (sensore == SensorePressione::MAP)
        return {QStringLiteral("mbar"), QStringLiteral("mbar = kPa * 10")};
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
    const bool offline = shell::stato().ModoOffline;
    auto mostro = [&] {
        if (offline && vista)
            vista->MostroNomeFile(percorso);
    };
    const SetTaratura &set = ecu::SetDi(sensore);
    // Read into a copy: a file that fails half-way leaves the set as it was.
    ecu::Parametri p = ecu::parametri();
    const bool letto = ecu::LeggoInFile(percorso, [&](ecu::FileRecord &file) {
        auto valore = [&file](int n) { return file.Valore(n).value_or(0.0); };
        auto basso = [&](int n) { return double(qint64(std::llround(valore(n))) & 0xFF); };
        Entrambi(p.*set.TipoImpianto, basso(ecu::RecordTipoImpianto));
        Entrambi(p.*set.AbilSensori, basso(ecu::RecordAbilSensori));
        Entrambi(p.*set.ConfigSensori, basso(ecu::RecordConfigSensori));
        if (GiriConPunti(sensore)) {
            for (const RecordSet &r : RecordGiri(set))
                Entrambi(p.*r.campo, valore(r.numero));
        }
        for (const RecordSet &r : RecordPunti(set)) {
            double v = valore(r.numero);
            if (r.campo == set.FisMinimo || r.campo == set.FisSpento)
                v = ecu::FisicoOPredefinito(sensore, r.campo == set.FisMinimo, v);
            Entrambi(p.*r.campo, v);
        }
    });
    mostro();
    if (!letto)
        return false;
    ecu::parametri() = p;
    return true;
}

void VisualizzoTaratura(SensorePressione sensore, VistaTaratura &vista)
{
    const SetTaratura &set = ecu::SetDi(sensore);
    const ecu::Parametri &p = ecu::parametri();
    const bool abilitati = PuntiAbilitati(sensore);
    vista.MostroElettrico(Punto::Minimo, Intero((p.*set.ElMinimo).Valore));
    vista.MostroFisico(Punto::Minimo, Intero((p.*set.FisMinimo).Valore));
    vista.AbilitoPunto(Punto::Minimo, abilitati);
    vista.MostroElettrico(Punto::Spento, Intero((p.*set.ElSpento).Valore));
    vista.MostroFisico(Punto::Spento, Intero((p.*set.FisSpento).Valore));
    vista.AbilitoPunto(Punto::Spento, abilitati);
    vista.MostroPuntiSpenti(PuntiSpenti(sensore));
}

bool ControlloCambiamenti(SensorePressione sensore)
{
    const SetTaratura &set = ecu::SetDi(sensore);
    const ecu::Parametri &p = ecu::parametri();
    for (const RecordSet &r : RecordPunti(set)) {
        if (Diverso(p.*r.campo))
            return true;
    }
    if (sensore == SensorePressione::PressBenz && ecu::PressioneInBar()) {
        for (const RecordSet &r : RecordGiri(set)) {
            if (Diverso(p.*r.campo))
                return true;
        }
    }
    return false;
}

Coefficienti CoefficientiCalcolati(SensorePressione sensore)
{
    const SetTaratura &set = ecu::SetDi(sensore);
    const ecu::Parametri &p = ecu::parametri();
    const double scala = sensore == SensorePressione::PressBenz && ecu::PressioneInBar() ? 10.0 : 1.0;
    const double fisSpento = (p.*set.FisSpento).Valore;
    const double elSpento = (p.*set.ElSpento).Valore;
    const double dFis = (fisSpento - (p.*set.FisMinimo).Valore) * scala;
    const double dEl = elSpento - (p.*set.ElMinimo).Valore;
    const double g = dEl != 0 ? (dFis / dEl) * 1024.0 : 0.0;
    Coefficienti c;
    c.Ampl = shell::Arrotondo(g, 0);
    const double t = (c.Ampl * elSpento) / 1024.0;
    c.OffsetF = shell::Arrotondo((fisSpento * scala - t) * 8.0, 0);
    return c;
}

std::optional<PuntiSenzaGuadagno> ControlloDuePunti(SensorePressione sensore)
{
    const SetTaratura &set = ecu::SetDi(sensore);
    const ecu::Parametri &p = ecu::parametri();
    const PuntiSenzaGuadagno punti{DifettoPunti::ElettriciUguali, (p.*set.ElMinimo).Valore, (p.*set.FisMinimo).Valore,
                                   (p.*set.ElSpento).Valore, (p.*set.FisSpento).Valore};
    if (punti.elMinimo == punti.elSpento)
        return punti;
    if (punti.fisMinimo == punti.fisSpento) {
        PuntiSenzaGuadagno fisici = punti;
        fisici.difetto = DifettoPunti::FisiciUguali;
        return fisici;
    }
    return std::nullopt;
}

QString TestoPuntiSenzaGuadagno(const PuntiSenzaGuadagno &verdetto, const QString &unita)
{
    const char *chiave = verdetto.difetto == DifettoPunti::ElettriciUguali ? "PUNTI_ELETTRICI_UGUALI" : "PUNTI_PRESSIONI_UGUALI";
    return shell::TestoSegnalazioni(chiave, {Intero(verdetto.elMinimo), Intero(verdetto.fisMinimo), Intero(verdetto.elSpento),
                                             Intero(verdetto.fisSpento), unita});
}

void CalcoloCoefficienti(SensorePressione sensore)
{
    const SetTaratura &set = ecu::SetDi(sensore);
    ecu::Parametri &p = ecu::parametri();
    const Coefficienti c = CoefficientiCalcolati(sensore);
    (p.*set.OffsetC).Valore = c.OffsetC;
    (p.*set.Ampl).Valore = c.Ampl;
    (p.*set.OffsetF).Valore = c.OffsetF;
}

bool SalvoTarature(SensorePressione sensore, const QString &percorso, bool segnoModificati)
{
    const SetTaratura &set = ecu::SetDi(sensore);
    ecu::Parametri &p = ecu::parametri();
    const bool giri = GiriConPunti(sensore);
    const bool salvato = ecu::SalvoInCopia(percorso, [&set, &p, giri](ecu::FileRecord &file) {
        if (giri) {
            for (const RecordSet &r : RecordGiri(set))
                file.ScrivoValore(r.numero, (p.*r.campo).Valore);
        }
        for (const RecordSet &r : RecordPunti(set))
            file.ScrivoValore(r.numero, (p.*r.campo).Valore);
    });
    if (!salvato)
        return false;
    if (giri) {
        for (const RecordSet &r : RecordGiri(set))
            (p.*r.campo).ValoreSalvato = (p.*r.campo).Valore;
    }
    for (const RecordSet &r : RecordPunti(set))
        (p.*r.campo).ValoreSalvato = (p.*r.campo).Valore;
    shell::StatoShell &s = shell::stato();
    if (s.ProceduraGuidataAttiva)
        s.ParametriModificati = false;
    else if (segnoModificati)
        s.ParametriModificati = true;
    return true;
}

bool SalvoTaraturePressBenz(const QString &percorso)
{
    return SalvoTarature(SensorePressione::PressBenz, percorso, !shell::stato().ModoOffline);
}

void MandoTaratura(SensorePressione sensore, int copia, int indice, bool nonAvvio, int codice)
{
    AccodoScrittura(ecu::PayloadTaratura(ecu::SetDi(sensore), ecu::parametri(), copia), indice, nonAvvio, codice);
}

} // namespace screens
