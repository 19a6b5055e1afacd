#include "ecu/live/CollegamentoLive.h"

#include "ecu/InizializzoParametri.h"
#include "ecu/Interprete.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"

namespace ecu {

void CollegoDatiLive()
{
    for (int lid = 0; lid < 256; ++lid) {
        if (LidDatiTempoReale(std::uint8_t(lid)))
            kline::RegistroGestoreLettura(std::uint8_t(lid), &InterpretoDatiTempoReale);
    }
    // Read at every sample: the chart screen may change the period while it is in front.
    ImpostoTempoAcqDati([] { return kline::stato().Parametri.TempoAcqDati; });
    ImpostoInizializzoCanali(InizializzoCanali);
}

} // namespace ecu
