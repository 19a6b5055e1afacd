#include "Preparazione.h"

#include "FileSoftware.h"

#include "shell/Avvio.h"

namespace programming {

void PreparoProgrammazione()
{
    shell::RegistroCaricamento(&ControlloFileSoftware);
}

} // namespace programming
