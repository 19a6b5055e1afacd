/*
 * Registers a start-up step that resets the calibration files' state.
 */
#include "files/Preparazione.h"

#include "files/StatoFile.h"
#include "shell/Avvio.h"

namespace files {

void PreparoFile()
{
    shell::RegistroInizializzazione([] { stato().reset(); });
}

} // namespace files
