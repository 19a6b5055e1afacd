#include "ecu/live/BracciGrafici.h"

#include "ecu/Stato.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/DecodificoCanali.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "ecu/live/TestiLive.h"
#include "shell/Stato.h"

#include <cmath>

namespace ecu {

namespace {

using namespace shell::CodiceVideata;

VistaTaraturaLambda *vistaLambda = nullptr;

// Slots of the lambda screen's selection.
constexpr int SlotGiriLambda = 12;
constexpr int SlotLambda1 = 13;

// The test message replaces the channel list on the chart screens of the KPW edition.
bool MessaggioProvaAttivo()
{
    return shell::edizione().EdizioneKPW && statoLive().MessaggioNuovo;
}

void PassoTaraturaLambda(VistaTaraturaLambda &vista)
{
    StatoLive &l = statoLive();
    vista.ApprendoSoglieLambda(stato().StatoTaratura);
    ++l.CampioneVideata;
    const double larghezza = vista.LarghezzaGrafico();
    if (larghezza <= l.CampioneVideata - l.InizioFinestra) {
        l.InizioFinestra = std::int32_t(std::nearbyint(larghezza / 2.0 + l.InizioFinestra));
        vista.ScorroGrafico();
        const CanaleCatalogo &asse = l.CatalogoCanali[Canale::CAMPIONI];
        const double periodo = TempoAcqDati() / 1000.0;
        vista.DisegnoAsseTempo((l.InizioFinestra + asse.MinimoScala) * periodo,
                               (l.InizioFinestra + asse.MassimoScala) * periodo, asse.Tacche, asse.Tick);
        vista.PortoPennaX(larghezza / 2.0);
    }
    if (l.CampioneVideata != 0)
        vista.TraccioLinea(l.CampioneVideata - l.InizioFinestra, l.UltimoValoreLambda);
    else
        vista.DisegnoPunto(l.CampioneVideata, l.UltimoValoreLambda);
}

// Two's complement of a value of numByte bytes (1 to 4).
double ConSegnoPerLarghezza(double v, int numByte)
{
    const double modulo = std::ldexp(1.0, 8 * numByte);
    return v >= modulo / 2 ? v - modulo : v;
}

} // namespace

void ImpostoVistaLambda(VistaTaraturaLambda *vista)
{
    vistaLambda = vista;
}

void CorpoGrafici(const Risposta &risposta)
{
    if (MessaggioProvaAttivo())
        return;
    DecodificoCanali(risposta.Payload(), LidDatiGrafici);
    RegistroCampione(SorgenteCanali());
}

void CorpoTaraturaLambda(const Risposta &risposta)
{
    DecodificoCanali(risposta.Payload(), LidDatiGrafici);
    if (!vistaLambda)
        return;
    const auto &dato = stato().DatiTempoReale[0].Dato;
    vistaLambda->MostroDatoTaratura(0, dato.at(SlotGiriLambda).trimmed());
    vistaLambda->MostroDatoTaratura(1, dato.at(std::size_t(SlotLambda1 + statoLive().SondaCorrente)).trimmed());
    switch (stato().StatoTaratura) {
    case Taratura::TPS:
        vistaLambda->PassoTaraturaTPS();
        break;
    case Taratura::Lambda1:
    case Taratura::Lambda2:
        PassoTaraturaLambda(*vistaLambda);
        break;
    default:
        break;
    }
}

void CorpoSerbatoio(const Risposta &risposta)
{
    const auto &selezione = stato().CanaliSelezionati;
    const auto &catalogo = statoLive().CatalogoCanali;
    auto &dato = stato().DatiTempoReale[0].Dato;
    int p = 3;
    for (int s = 0; s < NumeroSlotLive; ++s) {
        const int c = selezione[std::size_t(s)].Canale;
        // A channel outside the catalogue has no width: the walk cannot go on past it.
        if (c < 0 || c >= NumeroCanaliCatalogo)
            return;
        const int w = catalogo[std::size_t(c)].NumByte;
        if (c == Canale::LIVELLOGAS) {
            dato[std::size_t(s)] = p + w - 1 > risposta.Lunghezza()
                                       ? TestoMancante()
                                       : TestoADestra(FormattoNumero(risposta.SenzaSegno(p, w), catalogo[Canale::LIVELLOGAS].Formato));
        }
        p += w;
    }
}

void DecodificoMessaggioProva(const Risposta &risposta)
{
    const auto &canali = statoLive().CanaliProva;
    auto &dato = stato().DatiTempoReale[0].Dato;
    int t = 3;
    for (int m = 0; m < NumeroSlotLive; ++m) {
        const CanaleProva &k = canali[std::size_t(m)];
        if (m > 0 && k.Nome.trimmed().isEmpty())
            return;
        if (k.Byte < 1 || k.Byte > 4)
            throw ErroreRisposta("test-message channel of an impossible width");
        if (t + k.Byte - 1 > risposta.Lunghezza()) {
            // A short answer: this channel and the named ones after it have no value.
            for (int r = m; r < NumeroSlotLive && (r == 0 || !canali[std::size_t(r)].Nome.trimmed().isEmpty()); ++r)
                dato[std::size_t(r)] = TestoMancante();
            return;
        }
        double v = risposta.SenzaSegno(t, k.Byte);
        if (k.Complemento == 1)
            v = ConSegnoPerLarghezza(v, k.Byte);
        v = v * k.Amplificazione + k.Offset;
        dato[std::size_t(m)] = TestoASinistra(FormattoNumero(v, k.Formato));
        t += k.Byte;
    }
}

void CorpoMessaggioProva(const Risposta &risposta)
{
    if (!MessaggioProvaAttivo())
        return;
    DecodificoMessaggioProva(risposta);
    RegistroCampione(SorgenteProva());
}

void RegistroBracciGrafici(RegistroBracciLive &registro)
{
    registro.Registro(LidDatiGrafici, {Grafici, Memorf, ImpReg}, CorpoGrafici);
    registro.Registro(LidDatiGrafici, {T_Lambda}, CorpoTaraturaLambda);
    registro.Registro(LidDatiSerbatoio, {Serbatoio}, CorpoSerbatoio);
    registro.Registro(LidMessaggioProva, {Grafici, Memorf, ImpReg}, CorpoMessaggioProva);
}

} // namespace ecu
