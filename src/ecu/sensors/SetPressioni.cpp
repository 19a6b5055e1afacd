/*
 * Moves a pressure sensor's two calibration points and coefficients between a parameter file and
 * the shared parametri(), and computes the coefficients from the points. PrendoDatiFile makes
 * Valore and ValoreSalvato equal, CalcoloCoefficienti changes Valore alone, and SalvoTarature
 * makes the two equal again once the file is written. ControlloCambiamenti relies on that pair to
 * find unsaved work. SetDi supplies the fields and record numbers, so the same routines serve both
 * sensors.
 */
#include "ecu/sensors/SetPressioni.h"

#include "ecu/FileLavoro.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <array>
#include <cmath>

namespace ecu {

namespace {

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

// The file keeps both electrical values before both physical ones, unlike the ECU message, which
// pairs them point by point. For the MAP set this gives records 408 to 411, then 119 to 121.
std::array<RecordSet, 7> RecordPunti(const SetTaratura &set)
{
    const int el = set.recordElMinimo, c = set.recordOffsetC;
    return {{{set.ElMinimo, el}, {set.ElSpento, el + 1}, {set.FisMinimo, el + 2}, {set.FisSpento, el + 3},
             {set.OffsetC, c}, {set.Ampl, c + 1}, {set.OffsetF, c + 2}}};
}

// Call only for the petrol-pressure set: the MAP set has null member pointers here, and applying
// one to parametri() is undefined behaviour.
std::array<RecordSet, 2> RecordGiriPunti(const SetTaratura &set)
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
    // The fitted bit is tested first, so an absent MAP sensor is reported as not fitted whatever
    // bit 5 says. A ConfigSensoriMAP of 2 (bit 1 alone) gives TaraturaDaCatalogo, while 34 (bits 1
    // and 5) lets the points be taken.
    const Parametri &p = parametri();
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
    return sensore == SensorePressione::PressBenz && PressioneInBar() && !shell::stato().ModoOffline;
}

bool PrendoDatiFile(SensorePressione sensore, const QString &percorso)
{
    const SetTaratura &set = SetDi(sensore);
    // Read into a copy: a file that fails half-way leaves the set as it was.
    Parametri p = parametri();
    const bool letto = LeggoInFile(percorso, [&](FileRecord &file) {
        auto valore = [&file](int n) { return file.ValoreRichiesto(n); };
        // Only the low byte of an installation record belongs to the copy: a record value of 290
        // (0x122) is kept as 34 (0x22).
        auto basso = [&](int n) { return double(qint64(std::llround(valore(n))) & 0xFF); };
        Entrambi(p.*set.TipoImpianto, basso(RecordTipoImpianto));
        Entrambi(p.*set.AbilSensori, basso(RecordAbilSensori));
        Entrambi(p.*set.ConfigSensori, basso(RecordConfigSensori));
        if (GiriConPunti(sensore)) {
            for (const RecordSet &r : RecordGiriPunti(set))
                Entrambi(p.*r.campo, valore(r.numero));
        }
        for (const RecordSet &r : RecordPunti(set)) {
            double v = valore(r.numero);
            // The default goes into both copies, so replacing a 0 does not count as a change: a
            // MAP record 410 holding 0 loads as 350 in Valore and ValoreSalvato.
            if (r.campo == set.FisMinimo || r.campo == set.FisSpento)
                v = FisicoOPredefinito(sensore, r.campo == set.FisMinimo, v);
            Entrambi(p.*r.campo, v);
        }
    });
    if (!letto)
        return false;
    // The whole structure is replaced, so the reading callback must work on p alone: anything it
    // wrote to parametri() directly would be lost here.
    parametri() = p;
    return true;
}

bool ControlloCambiamenti(SensorePressione sensore)
{
    const SetTaratura &set = SetDi(sensore);
    const Parametri &p = parametri();
    for (const RecordSet &r : RecordPunti(set)) {
        if (Diverso(p.*r.campo))
            return true;
    }
    if (sensore == SensorePressione::PressBenz && PressioneInBar()) {
        for (const RecordSet &r : RecordGiriPunti(set)) {
            if (Diverso(p.*r.campo))
                return true;
        }
    }
    return false;
}

Coefficienti CoefficientiCalcolati(SensorePressione sensore)
{
    const SetTaratura &set = SetDi(sensore);
    const Parametri &p = parametri();
    // Bar values are multiplied by 10 to reach tenths of a bar, so a TKR span from 30 to 100 bar
    // enters the gain as 700.
    const double scala = sensore == SensorePressione::PressBenz && PressioneInBar() ? 10.0 : 1.0;
    const double fisSpento = (p.*set.FisSpento).Valore;
    const double elSpento = (p.*set.ElSpento).Valore;
    const double dFis = (fisSpento - (p.*set.FisMinimo).Valore) * scala;
    const double dEl = elSpento - (p.*set.ElMinimo).Valore;
    // Example for MAP: points 200 at 350 mbar and 850 at 1000 mbar give 650 / 650 x 1024 = 1024.
    // Equal electrical values would divide by zero, so they give a gain of 0.
    const double g = dEl != 0 ? (dFis / dEl) * 1024.0 : 0.0;
    Coefficienti c;
    c.Ampl = shell::Arrotondo(g, 0);
    // The offset is worked out from the rounded gain, not from g, so that the engine-off point
    // stays right and the gain's rounding error falls on the idle point. With gain 1024 and the
    // engine-off point 850 at 1000 mbar, t is 850 and OffsetF is (1000 - 850) x 8 = 1200.
    const double t = (c.Ampl * elSpento) / 1024.0;
    c.OffsetF = shell::Arrotondo((fisSpento * scala - t) * 8.0, 0);
    return c;
}

std::optional<PuntiSenzaGuadagno> ControlloDuePunti(SensorePressione sensore)
{
    const SetTaratura &set = SetDi(sensore);
    const Parametri &p = parametri();
    const PuntiSenzaGuadagno punti{DifettoPunti::ElettriciUguali, (p.*set.ElMinimo).Valore, (p.*set.FisMinimo).Valore,
                                   (p.*set.ElSpento).Valore, (p.*set.FisSpento).Valore};
    // Electrical equality is tested first, so when both pairs are equal the verdict is
    // ElettriciUguali.
    if (punti.elMinimo == punti.elSpento)
        return punti;
    if (punti.fisMinimo == punti.fisSpento) {
        PuntiSenzaGuadagno fisici = punti;
        fisici.difetto = DifettoPunti::FisiciUguali;
        return fisici;
    }
    return std::nullopt;
}

void CalcoloCoefficienti(SensorePressione sensore)
{
    const SetTaratura &set = SetDi(sensore);
    Parametri &p = parametri();
    // The result depends on the points alone, so repeating the call changes nothing further.
    // ControlloDuePunti is not consulted here: points it would reject still store a gain of 0.
    const Coefficienti c = CoefficientiCalcolati(sensore);
    (p.*set.OffsetC).Valore = c.OffsetC;
    (p.*set.Ampl).Valore = c.Ampl;
    (p.*set.OffsetF).Valore = c.OffsetF;
}

bool SalvoTarature(SensorePressione sensore, const QString &percorso, bool segnoModificati)
{
    const SetTaratura &set = SetDi(sensore);
    Parametri &p = parametri();
    // Decided once, so the engine speeds written to the file are the same ones whose saved copies
    // are updated afterwards.
    const bool giri = GiriConPunti(sensore);
    const bool salvato = SalvoInCopia(percorso, [&set, &p, giri](FileRecord &file) {
        if (giri) {
            for (const RecordSet &r : RecordGiriPunti(set))
                file.ScrivoValore(r.numero, (p.*r.campo).Valore);
        }
        for (const RecordSet &r : RecordPunti(set))
            file.ScrivoValore(r.numero, (p.*r.campo).Valore);
    });
    // The saved copies move only after the file is in place; moving them earlier would make
    // ControlloCambiamenti miss values that a failed write never stored.
    if (!salvato)
        return false;
    if (giri) {
        for (const RecordSet &r : RecordGiriPunti(set))
            (p.*r.campo).ValoreSalvato = (p.*r.campo).Valore;
    }
    for (const RecordSet &r : RecordPunti(set))
        (p.*r.campo).ValoreSalvato = (p.*r.campo).Valore;
    shell::StatoShell &s = shell::stato();
    // The guided installation takes precedence: it clears the flag even when segnoModificati is
    // true. Outside it, a false segnoModificati leaves the flag as it was.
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

} // namespace ecu
