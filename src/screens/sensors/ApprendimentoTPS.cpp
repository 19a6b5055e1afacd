#include "screens/sensors/ApprendimentoTPS.h"

#include "ecu/Apprendimento.h"
#include "ecu/Parametri.h"
#include "ecu/Stato.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/DecodificoCanali.h"
#include "ecu/live/TestiLive.h"
#include "ecu/sensors/TaraturaTPS.h"
#include "platform/forms/NumberFormat.h"
#include "platform/forms/Pointer.h"
#include "screens/sensors/SensoriComune.h"
#include "shell/Conversioni.h"
#include "shell/Testi.h"

#include <algorithm>

namespace screens {

namespace {

constexpr double Nessuno = ecu::NessunaMarca;

// Phases of the learning.
constexpr std::uint8_t FaseMinimoStabile = 1;
constexpr std::uint8_t FaseRiposo = 2;
constexpr std::uint8_t FaseAccelerate = 10;
constexpr std::uint8_t FaseFinita = 20;

// The idle window of the engine speed (both ends excluded), and the waits in seconds.
constexpr double GiriMinimoMassimi = 1300;
constexpr double AttesaMinimoStabile = 1;
constexpr double AttesaRiposo = 10;
constexpr double AttesaAvviso = 5;
constexpr double AttesaFine = 2;

// Converter counts: the top of the 10-bit reading, the idle reading above which the sensor
// is inverted, the thresholds of a press over the idle value and the band of the peaks.
constexpr double ConteggioMassimo = 1023;
constexpr double SogliaRilascio = SogliaRilascioTPS;
constexpr double SogliaPressione = SogliaPressioneTPS;
constexpr double BandaPicchi = BandaPicchiTPS;

// The set a calibration gives: its span over the idle reading's value.
constexpr double CampoTPS = 3800;

constexpr double SecondiGiorno = 86400;

QString Segnalazione(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
}

double Adesso()
{
    return ecu::AdessoApprendimento();
}

// A mark some seconds before now. Just after midnight it falls on the day before, where the
// elapsed-time test finds it (a negative mark could read as none).
double PrimaDi(double secondi)
{
    const double t = Adesso() - secondi;
    return t < 0 ? t + SecondiGiorno : t;
}

bool Trascorso(double inizio, double secondi)
{
    return ecu::MarcaTrascorsa(inizio, secondi);
}

bool GiriDiMinimo(double giri)
{
    return giri > 0 && giri < GiriMinimoMassimi;
}

void TolgoAvviso(VistaApprendimentoTPS &vista)
{
    vista.MostroAvviso(QString());
}

// The engine is not in the condition the phase needs: the running wait is abandoned, and the
// warning shows once 5 s have passed since the engine left it.
void FuoriFinestra(VistaApprendimentoTPS &vista)
{
    ecu::StatoApprendimento &e = ecu::statoApprendimento();
    ecu::AvvioMarca(e.TempoControllo);
    if (Trascorso(e.TempoControllo, AttesaAvviso))
        vista.MostroAvviso(Segnalazione("SEGNALAZIONE_31"));
    e.TempoFase = Nessuno;
}

// The wait of an in-window phase begins: the warning mark goes 5 s back, so that leaving the
// window now shows the warning at once.
void AvvioAttesa()
{
    ecu::StatoApprendimento &e = ecu::statoApprendimento();
    e.TempoFase = Adesso();
    e.TempoControllo = PrimaDi(AttesaAvviso);
}

void MinimoStabile(VistaApprendimentoTPS &vista, double giri)
{
    ecu::StatoApprendimento &e = ecu::statoApprendimento();
    if (!GiriDiMinimo(giri)) {
        FuoriFinestra(vista);
        return;
    }
    TolgoAvviso(vista);
    if (e.TempoFase == Nessuno)
        AvvioAttesa();
    if (Trascorso(e.TempoFase, AttesaMinimoStabile)) {
        e.TempoFase = Nessuno;
        e.TempoControllo = Nessuno;
        e.FaseApprendimento = FaseRiposo;
    }
}

// The extreme idle reading over 10 s: the lowest while the readings stay at or below 700, the
// highest while they stay above (an inverted sensor); a reading on the other side starts the
// 10 s again.
void Riposo(VistaApprendimentoTPS &vista, double giri, double u)
{
    ecu::StatoApprendimento &e = ecu::statoApprendimento();
    ecu::StatoTPS &t = ecu::statoTPS();
    t.UltimoValoreTPS = u;
    if (!GiriDiMinimo(giri)) {
        FuoriFinestra(vista);
        return;
    }
    TolgoAvviso(vista);
    if (e.TempoFase == Nessuno) {
        AvvioAttesa();
        t.MinElTPS = Nessuno;
        t.RiposoTPS = Nessuno;
    }
    if (t.RiposoTPS == Nessuno)
        t.RiposoTPS = u;
    if (u > SogliaInversione && t.RiposoTPS > SogliaInversione) {
        t.RiposoTPS = std::max(t.RiposoTPS, u);
        t.UltimoValoreTPS = ConteggioMassimo - u;
    } else if (u <= SogliaInversione && t.RiposoTPS <= SogliaInversione) {
        t.RiposoTPS = std::min(t.RiposoTPS, u);
    } else {
        e.TempoFase = Nessuno;
    }
    if (e.TempoFase > Nessuno && Trascorso(e.TempoFase, AttesaRiposo)) {
        t.TPSInvertito = t.RiposoTPS > SogliaInversione;
        if (t.TPSInvertito)
            t.RiposoTPS = ConteggioMassimo - t.RiposoTPS;
        t.MinElTPS = t.RiposoTPS;
        t.ConteggioAccelerate = 0;
        t.PiccoAccelerata = t.MaxElTPS = t.BandaAltaTPS = t.BandaBassaTPS = Nessuno;
        e.TempoFase = e.TempoControllo = Nessuno;
        e.FaseApprendimento = FaseAccelerate;
        vista.MostroMessaggio(Segnalazione("SEGNALAZIONE_32"));
    }
}

// The set from the idle value and the highest peak, in raw counts again.
void CalcoloTaratura(VistaApprendimentoTPS &vista)
{
    ecu::StatoTPS &t = ecu::statoTPS();
    vista.MostroDatoTaratura(3, Intero(t.MaxElTPS));
    if (t.TPSInvertito) {
        t.MinElTPS = ConteggioMassimo - t.MinElTPS;
        t.MaxElTPS = ConteggioMassimo - t.MaxElTPS;
    }
    ecu::Parametri &p = ecu::parametri();
    p.CostanteTPS.Valore = CostanteCalibrata;
    p.OffsetTPS.Valore = t.MinElTPS * 8;
    // Left unrounded: the writer and the saver round it.
    p.AmplTPS.Valore = CampoTPS / (t.MaxElTPS - t.MinElTPS) * 1024;
    ecu::StatoApprendimento &e = ecu::statoApprendimento();
    e.TempoFase = e.TempoControllo = Nessuno;
    e.FaseApprendimento = FaseFinita;
}

// The calibration back to the one loaded or last saved, the minimum and maximum it gives.
void RipristinoTaratura()
{
    ecu::Parametri &p = ecu::parametri();
    for (ecu::ParametroCentralina *c : {&p.OffsetTPS, &p.AmplTPS, &p.CostanteTPS})
        c->Valore = c->ValoreSalvato;
    ecu::CalcoloMinMaxTPS();
}

// A reading further below the idle value taken than the release band: the idle was taken with
// the pedal not at rest, and the calibration would give a negative opening at idle. The
// learning ends refused, the calibration as it was, and it can be started again. A reading
// within the band below the idle (a count of sensor noise, a pedal that comes back a hair
// lower) is a released pedal like any other.
bool SottoRiposo(double lettura)
{
    return lettura < ecu::statoTPS().MinElTPS - SogliaRilascio;
}

void RifiutoRiposo(VistaApprendimentoTPS &vista, double lettura)
{
    const ecu::StatoTPS &t = ecu::statoTPS();
    // In raw counts: the idle taken, the full throttle so far (the highest peak counted, else
    // the press in progress, else the top of the reading) and the reading.
    const auto grezzo = [&t](double v) { return t.TPSInvertito ? ConteggioMassimo - v : v; };
    const double picco = t.MaxElTPS > Nessuno ? t.MaxElTPS : t.PiccoAccelerata > Nessuno ? t.PiccoAccelerata : ConteggioMassimo;
    const double minimo = grezzo(t.MinElTPS), massimo = grezzo(picco), grezza = grezzo(lettura);
    // The opening the learnt calibration would give to that reading.
    const double ampiezza = CampoTPS / (massimo - minimo) * 1024;
    const double apertura = shell::ConvertoTPSInPerc(
        ecu::ConvertoElettricoInTPS(grezza, minimo * 8, ampiezza, CostanteCalibrata));
    TolgoAvviso(vista);
    vista.MostroMessaggio(shell::CompongoTesto(QStringLiteral("T_TPS"), QStringLiteral("MSG_TPS.1"),
                              {Intero(minimo), Intero(grezza), platform::formatNumber(apertura, u"#0.0")}));
    RipristinoTaratura();
    ecu::stato().StatoTaratura = ecu::Taratura::Nessuna;
    ecu::statoApprendimento().FaseApprendimento = 0;
    vista.StatoPulsanti(false);
    platform::beep();
}

void Accelerate(VistaApprendimentoTPS &vista, double giri, double u)
{
    ecu::StatoTPS &t = ecu::statoTPS();
    if (!(giri > 0)) {
        FuoriFinestra(vista);
        return;
    }
    if (t.TPSInvertito)
        u = ConteggioMassimo - u;
    t.UltimoValoreTPS = u;
    if (SottoRiposo(u)) {
        RifiutoRiposo(vista, u);
        return;
    }
    TolgoAvviso(vista);
    if (u > t.MinElTPS + SogliaPressione) {
        if (!(t.BandaBassaTPS > Nessuno && u <= t.BandaBassaTPS))
            t.PiccoAccelerata = t.PiccoAccelerata == Nessuno ? u : std::max(u, t.PiccoAccelerata);
        // A press above the first peak's band: the count starts again, this press the first
        // one, with its peak so far. The peak is kept on purpose while the count and the
        // bands are cleared: the press under way is the new first press, and the highest
        // point it has reached belongs to it; clearing it would take a lower top for it.
        if (t.BandaAltaTPS > Nessuno && t.PiccoAccelerata > Nessuno && t.PiccoAccelerata > t.BandaAltaTPS) {
            t.MaxElTPS = t.BandaAltaTPS = t.BandaBassaTPS = Nessuno;
            t.ConteggioAccelerate = 0;
        }
    } else if (u < t.MinElTPS + SogliaRilascio && t.PiccoAccelerata > Nessuno) {
        if (t.MaxElTPS == Nessuno || t.MaxElTPS < t.PiccoAccelerata)
            t.MaxElTPS = t.PiccoAccelerata;
        ++t.ConteggioAccelerate;
        t.PiccoAccelerata = Nessuno;
        if (t.BandaAltaTPS == Nessuno) {
            t.BandaBassaTPS = t.MaxElTPS - BandaPicchi;
            t.BandaAltaTPS = std::min(t.MaxElTPS + BandaPicchi, ConteggioMassimo);
        }
        if (t.ConteggioAccelerate == 3)
            CalcoloTaratura(vista);
    }
}

// Phase 20, checked at every step: 2 s after it the learning ends.
void Fine(VistaApprendimentoTPS &vista)
{
    ecu::StatoApprendimento &e = ecu::statoApprendimento();
    if (e.FaseApprendimento != FaseFinita)
        return;
    ecu::AvvioMarca(e.TempoFase);
    if (!Trascorso(e.TempoFase, AttesaFine))
        return;
    TolgoAvviso(vista);
    vista.MostroMessaggio(Segnalazione("SEGNALAZIONE_33"));
    ecu::stato().StatoTaratura = ecu::Taratura::Nessuna;
    vista.StatoPulsanti(false);
}

} // namespace

void ImpostoScaleGraficoTPS()
{
    auto &catalogo = ecu::statoLive().CatalogoCanali;
    catalogo[ecu::Canale::TPS].MinimoScala = 0;
    catalogo[ecu::Canale::TPS].MassimoScala = ScalaConteggiTPS;
    catalogo[ecu::Canale::CAMPIONI].MinimoScala = 0;
    catalogo[ecu::Canale::CAMPIONI].MassimoScala = CampioniGraficoTPS;
}

void AvvioTaraturaTPS(VistaApprendimentoTPS &vista)
{
    if (ecu::stato().DatiTempoReale[0].Stato[0] == 1) {
        vista.FermoAvvioAutomatico();
        InizioTaraturaTPS(vista);
        return;
    }
    platform::beep();
    vista.MostroMessaggio(shell::LeggoTesto(QStringLiteral("T_TPS"), QStringLiteral("MSG_TPS.0")));
}

void InizioTaraturaTPS(VistaApprendimentoTPS &vista)
{
    vista.StatoPulsanti(true);
    ImpostoScaleGraficoTPS();
    ecu::StatoTPS &t = ecu::statoTPS();
    t.MinElTPS = t.MaxElTPS = Nessuno;
    t.TPSInvertito = false;
    t.BandaBassaTPS = t.BandaAltaTPS = Nessuno;
    ecu::StatoApprendimento &e = ecu::statoApprendimento();
    e.TempoFase = e.TempoControllo = Nessuno;
    vista.LineeMinimo(std::nullopt);
    vista.LineeMassimo(std::nullopt);
    ecu::AzzeroPuntiVideata();
    vista.RidisegnoGrafico();
    vista.MostroMessaggio(Segnalazione("SEGNALAZIONE_30"));
    ecu::stato().StatoTaratura = ecu::Taratura::TPS;
    e.FaseApprendimento = FaseMinimoStabile;
}

void ApprendoTPS(VistaApprendimentoTPS &vista)
{
    const ecu::StatoApprendimento &e = ecu::statoApprendimento();
    const auto &dato = ecu::stato().DatiTempoReale[0].Dato;
    if (!ecu::TestoNumerico(dato[0]) || !ecu::TestoNumerico(dato[1])) {
        // A reading the ECU did not give: no step, only the end of a finished learning.
        vista.MostroAvviso(Segnalazione("SEGNALAZIONE_31"));
    } else {
        const double giri = shell::ConvertoTestoInNumero(dato[1]);
        const double u = shell::ConvertoTestoInNumero(dato[0]);
        switch (e.FaseApprendimento) {
        case FaseMinimoStabile:
            MinimoStabile(vista, giri);
            break;
        case FaseRiposo:
            Riposo(vista, giri, u);
            break;
        case FaseAccelerate:
            Accelerate(vista, giri, u);
            break;
        default:
            break;
        }
    }
    Fine(vista);
}

void PassoTaraturaTPS(VistaApprendimentoTPS &vista)
{
    ApprendoTPS(vista);
    const ecu::StatoTPS &t = ecu::statoTPS();
    const auto noto = [](double v) { return v > Nessuno ? std::optional<double>(v) : std::nullopt; };
    vista.MostroDatoTaratura(2, t.MinElTPS > Nessuno ? Intero(t.MinElTPS) : QString());
    vista.LineeMinimo(noto(t.MinElTPS));
    vista.MostroDatoTaratura(3, t.MaxElTPS > Nessuno ? Intero(t.MaxElTPS) : QString());
    vista.LineeMassimo(noto(t.MaxElTPS));
    ecu::PassoGraficoVideata({{vista.GraficoLetture(), ecu::Canale::TPS, 0, t.UltimoValoreTPS, true}});
}

void AnnulloTaraturaTPS(VistaApprendimentoTPS &vista)
{
    TolgoAvviso(vista);
    vista.MostroMessaggio(Segnalazione("SEGNALAZIONE_34"));
    RipristinoTaratura();
    const ecu::StatoTPS &t = ecu::statoTPS();
    vista.MostroDatoTaratura(0, QString());
    vista.MostroDatoTaratura(1, QString());
    vista.MostroDatoTaratura(2, Intero(t.MinElTPS));
    vista.MostroDatoTaratura(3, Intero(t.MaxElTPS));
    ecu::stato().StatoTaratura = ecu::Taratura::Nessuna;
    vista.StatoPulsanti(false);
}

} // namespace screens
