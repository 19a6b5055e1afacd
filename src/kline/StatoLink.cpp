/*
 * Creates the link's shared state, signals and hooks on first use, and resets the state.
 */
#include "StatoLink.h"

#include "kline/Avvisi.h"

namespace kline {

void StatoLink::reset()
{
    // Copied out first: the assignment below overwrites them.
    platform::SerialPort *porta = Porta;
    ParametriLink parametri = Parametri;
    *this = StatoLink();
    Porta = porta;
    Parametri = parametri;
}

StatoLink &stato()
{
    static StatoLink s;
    return s;
}

Avvisi &avvisi()
{
    static Avvisi a;
    return a;
}

Agganci &agganci()
{
    static Agganci g;
    return g;
}

} // namespace kline
