#include "Preparazione.h"

#include "FileSoftware.h"
#include "ImmagineS19.h"

#include "ecu/lettura/LetturaBlocchi.h"
#include "shell/Avvio.h"

namespace programming {

void PreparoProgrammazione()
{
    shell::RegistroCaricamento(&ControlloFileSoftware);
    ecu::ImpostoConversioneImmagine(&ConvertoImmagineInS19);
}

} // namespace programming
