#include "screens/automapping/ComandiModiLight.h"

#include "ecu/Parametri.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/automapping/StatoLight.h"
#include "screens/automapping/BracciLight.h"
#include "screens/automapping/LightComune.h"
#include "screens/automapping/ScrittureLight.h"
#include "screens/FiltroCaselle.h"
#include "screens/CodaScritture.h"
#include "platform/forms/NumberFormat.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <algorithm>
#include <cmath>

namespace screens {

namespace {

namespace S = ecu::SlotLight;

constexpr double TonMinimoMs = 1.0;
constexpr double TonMassimoMs = 20.0;
constexpr int LunghezzaTonMin = 5;

double Scala()
{
    return std::ldexp(1.0, shell::edizione().EsponenteLight);
}

// Q through the line's point at TON min with the minimum QD kept: QD min - TON x M / 2^E.
void CalcoloQ(double m, double qdMinimo, double ton)
{
    Slot(S::Q).Valore = qdMinimo - ton * m / Scala();
}

ecu::AcquisizioneLight &Gas()
{
    return ecu::statoLight().AcquisizioniGas;
}

QString TestoMs(double ms)
{
    return AllineatoA(platform::formatNumber(ms, u"#0.00"), LunghezzaTonMin).right(LunghezzaTonMin);
}

} // namespace

void QDDaLineaModiLight(int minimo, bool offline)
{
    const double qd = ecu::CalcoloQD(Slot(S::TonMin).Valore, Slot(S::M).Valore, Slot(S::Q).Valore);
    Gas().Portata[0] = qd;
    Gas().Portata[1] = offline ? qd : QDBaseLight(qd, minimo);
}

void MarciaModiLight(int v, int minimo)
{
    ecu::statoLight().CorrezioniLight[1] = v;
    // M held where it is computed, so that the screen shows what the write carries.
    const double m = std::clamp(Slot(S::M).ValoreSalvato * (v + 100.0) / 100.0, 0.0, ecu::MassimoM);
    Slot(S::M).Valore = m;
    CalcoloQ(m, Gas().Portata[0], Slot(S::TonMin).Valore);
    QDDaLineaModiLight(minimo, false);
}

void MinimoModiLight(int v)
{
    v = std::max(v, MinimoCorrezioneQD);
    ecu::statoLight().CorrezioniLight[0] = v;
    Gas().Portata[0] = Gas().Portata[1] * (v + 100.0) / 100.0;
    CalcoloQ(Slot(S::M).Valore, Gas().Portata[0], Slot(S::TonMin).Valore);
    Gas().Portata[0] = ecu::CalcoloQD(Slot(S::TonMin).Valore, Slot(S::M).Valore, Slot(S::Q).Valore);
}

void TonMinModiLight(double ms, int minimo, bool offline)
{
    Slot(S::TonMin).Valore = shell::ConvertoMsInTick(ms);
    QDDaLineaModiLight(minimo, offline);
}

EsitoTonMin TestoTonMinModiLight(const QString &testo, const QString &precedente, bool offline)
{
    const QString t = testo.trimmed();
    EsitoTonMin esito;
    double valore = 0.0;
    if (!offline) {
        // Online a text that is not a number takes back the one the field had, and the value
        // shows in its format.
        valore = shell::ConvertoTestoInNumero(TestoNumerico(t) ? t : precedente);
        esito.testo = platform::formatNumber(valore, u"#0.00");
    } else {
        // Offline it counts as 0; a value that does not change stays as typed.
        valore = TestoNumerico(t) ? shell::ConvertoTestoInNumero(t) : 0.0;
        esito.testo = t;
    }
    // A value beyond 1..20 ms is refused, not held at the end it crossed: the field takes
    // back the text it had.
    if (valore < TonMinimoMs || valore > TonMassimoMs) {
        esito.testo = precedente;
        esito.rifiutato = true;
        return esito;
    }
    if (valore == shell::ConvertoTestoInNumero(precedente))
        return esito;
    esito.testo = TestoMs(valore);
    esito.valore = valore;
    return esito;
}

QString LimiteTonMin(bool massimo)
{
    return platform::formatNumber(massimo ? TonMassimoMs : TonMinimoMs, u"#0.00");
}

QString TestoTonMin(double tick)
{
    return TestoMs(shell::ConvertoTickInMs(tick));
}

bool ControlloCambiamentiModiLight()
{
    for (int slot : {S::M, S::Q, S::TonMin})
        if (Slot(slot).Valore != Slot(slot).ValoreSalvato)
            return true;
    return false;
}

void MandoModificaModiLight()
{
    // Started as a write queue (position 0), so the link follows it: a late answer sends the
    // line again once the link is up, and a refused or given-up line is told. A newer edit
    // replaces a line not yet sent.
    MandoParametriLight(true, 0, ecu::CodiceLight::ModificaModiLight);
    codaMessaggi().PosizioneLista = 0;
    AvvioCoda();
}

namespace {

constexpr std::array<int, 3> SlotLinea{S::M, S::Q, S::TonMin};

} // namespace

LineaModiLight LineaCorrenteModiLight()
{
    LineaModiLight l;
    for (std::size_t i = 0; i < SlotLinea.size(); ++i)
        l.valori[i] = Slot(SlotLinea[i]).Valore;
    l.correzioni = ecu::statoLight().CorrezioniLight;
    return l;
}

void MettoLineaModiLight(const LineaModiLight &linea)
{
    for (std::size_t i = 0; i < SlotLinea.size(); ++i)
        Slot(SlotLinea[i]).Valore = linea.valori[i];
    ecu::statoLight().CorrezioniLight = linea.correzioni;
    QDDaLineaModiLight(linea.correzioni[0], false);
}

void RipristinoModiLight(const LineaModiLight &letta)
{
    // Built first: a value that does not fit leaves everything as it was.
    const LineaModiLight prima = LineaCorrenteModiLight();
    MettoLineaModiLight(letta);
    QByteArray payload;
    try {
        payload = ecu::PayloadParametriLight(ecu::parametri(), true);
    } catch (...) {
        MettoLineaModiLight(prima);
        throw;
    }
    AccodoScrittura(payload, 0, false, ecu::CodiceLight::UscitaModiLight);
}

TestiLinea TestiCorrentiModiLight()
{
    return TestiLineaModiLight(Gas().Portata[0]);
}

} // namespace screens
