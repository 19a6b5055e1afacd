/*
 * Loads the link's shared state with a screen's start reads and periodic requests, and resets the
 * lambda chart. Each call replaces what the previous screen left there.
 */
#include "screens/LettureVideata.h"

#include "charts/Disegno.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"

namespace screens {

void ImpostoLetture(const std::vector<ecu::VoceLista> &letture, int timeOutMs)
{
    kline::ListaRichieste &lista = kline::stato().SequenzaMessaggi;
    lista.Svuoto();
    for (std::size_t i = 0; i < letture.size(); ++i) {
        lista.MessaggioLista[i] = letture[i].messaggio;
        lista.CodiceLista[i] = letture[i].codice;
        lista.TimeOutLista[i] = timeOutMs;
    }
    // The -1 ends the list, so the arrays need one entry beyond the reads: three reads fill 0 to 2
    // and the mark goes in 3.
    lista.CodiceLista[letture.size()] = -1;
    lista.PosizioneLista = 0;
}

void ImpostoCiclici(std::initializer_list<QByteArray> payload, int intervalloMs, int timeOutMs)
{
    auto &s = kline::stato();
    // Emptied first, or a shorter list would leave older requests behind it; the payloads must fit
    // the entries.
    s.MessaggiCiclici.fill({});
    std::size_t i = 0;
    for (const QByteArray &p : payload)
        s.MessaggiCiclici[i++] = kline::CreoTrama(p);
    s.PosCiclico = 0;
    s.IntervalloCiclico = intervalloMs;
    s.TimeOutCiclico = timeOutMs;
}

void PreparoGraficoLambda(charts::GraficoVideata &grafico, platform::PictureBox &area, platform::PictureClip &sfondo,
                          double massimo)
{
    ecu::AzzeroPuntiVideata();
    auto &lambda1 = ecu::statoLive().CatalogoCanali[ecu::Canale::Lambda1];
    lambda1.MinimoScala = lambda1.MinimoDisegnato = 0;
    lambda1.MassimoScala = lambda1.MassimoDisegnato = massimo;
    charts::PreparoSfondoGrafico(area, sfondo);
    grafico.ImpostoScala(0, massimo);
}

} // namespace screens
