/*
 * Resets the shared link state so that one status read is the only cyclic request; the list is
 * wiped first, so no entry left by earlier polling survives.
 */
#include "screens/programming/StatoPeriodico.h"

#include "ecu/Stato.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"

namespace screens {

void ImpostoStatoPeriodico()
{
    kline::StatoLink &l = kline::stato();
    l.MessaggiCiclici.fill({});
    l.MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaLettura(0xA7));
    l.PosCiclico = 0;
    l.IntervalloCiclico = l.Parametri.Distanza_TP;
    l.TimeOutCiclico = l.Parametri.Tempo_TP;
    l.SequenzaMessaggi.Fermo();
    l.CodaMessaggi.Fermo();
    ecu::stato().DatiTempoReale[0].Stato[0] = 0;
}

} // namespace screens
