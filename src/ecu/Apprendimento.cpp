/*
 * Keeps the one self-learning state shared by the learnings, stamps a mark only while it holds
 * none, and judges elapsed time by the link's timeout test.
 */
#include "ecu/Apprendimento.h"

#include "kline/Richieste.h"
#include "platform/Clock.h"

namespace ecu {

StatoApprendimento &statoApprendimento()
{
    static StatoApprendimento s;
    return s;
}

double AdessoApprendimento()
{
    return platform::clock().secondsSinceMidnight();
}

void AvvioMarca(double &marca)
{
    if (marca == NessunaMarca)
        marca = AdessoApprendimento();
}

bool MarcaTrascorsa(double marca, double secondi)
{
    return kline::ControlloTempoScaduto(marca, secondi);
}

} // namespace ecu
