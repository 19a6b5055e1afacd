#include "programming/screens/Preparazione.h"

#include "programming/screens/TaraturaA.h"

namespace programming {

void PreparoVideateProgrammazione()
{
    RegistroTaraturaA();
}

} // namespace programming
