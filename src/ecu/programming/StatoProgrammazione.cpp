#include "ecu/programming/StatoProgrammazione.h"

namespace ecu {

StatoProgrammazione &statoProgrammazione()
{
    static StatoProgrammazione s;
    return s;
}

void ChiudoFileProgrammazione()
{
    StatoProgrammazione &s = statoProgrammazione();
    if (s.FileProgrammazione)
        s.FileProgrammazione->close();
    s.FileProgrammazione.reset();
}

} // namespace ecu
