#include "ecu/live/BracciGrafici.h"

#include "ecu/Stato.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/DecodificoCanali.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "ecu/live/MessaggioProva.h"
#include "ecu/live/PassoGraficoVideata.h"
#include "ecu/live/TestiLive.h"
#include "shell/Conversioni.h"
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
    // The point at its measured time, so that the seconds of the time axis are the learning's.
    const std::int32_t precedente = l.CampioneVideata;
    l.CampioneVideata = PosizioneVideata();
    const double larghezza = vista.LarghezzaGrafico();
    const int spostamenti = SpostoFinestra(larghezza);
    if (spostamenti > 0) {
        for (int n = 0; n < spostamenti; ++n)
            vista.ScorroGrafico();
        const CanaleCatalogo &asse = l.CatalogoCanali[Canale::CAMPIONI];
        const double periodo = TempoAcqDati() / 1000.0;
        vista.DisegnoAsseTempo((l.InizioFinestra + asse.MinimoScala) * periodo,
                               (l.InizioFinestra + asse.MassimoScala) * periodo, asse.Tacche, asse.Tick);
        // The pen where the scroll took the point before.
        vista.PortoPennaX(double(precedente - l.InizioFinestra));
    }
    if (l.CampioneVideata != 0)
        vista.TraccioLinea(l.CampioneVideata - l.InizioFinestra, l.UltimoValoreLambda);
    else
        vista.DisegnoPunto(l.CampioneVideata, l.UltimoValoreLambda);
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
        // The level cut short by the answer's end is the number of the bytes it holds; one
        // with none of its bytes is missing.
        if (c == Canale::LIVELLOGAS) {
            statoLive().LivelloSerbatoioIntero = p + w - 1 <= risposta.Lunghezza();
            const double livello = shell::ConvertoByteInNumero(risposta.Payload().mid(p - 1, w));
            dato[std::size_t(s)] = p > risposta.Lunghezza()
                                       ? TestoMancante()
                                       : TestoADestra(FormattoNumero(livello, catalogo[Canale::LIVELLOGAS].Formato));
        }
        p += w;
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
