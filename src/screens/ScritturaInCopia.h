#pragma once
// A save of the parameter screens into an existing 8-character record file, written through
// a copy of the file that takes its place only when complete.
#include "ecu/ErroreValore.h"
#include "ecu/FileLavoro.h"
#include "shell/File.h"

#include <QString>

namespace screens {

// The writing runs on the copy; false, with the file as it was, when anything fails (a file
// error or a value that does not fit its record).
template <class Scrittura>
bool ScrivoInCopia(const QString &percorso, Scrittura scrittura)
{
    try {
        ecu::CopiaDiLavoro copia(shell::PercorsoNativo(percorso));
        {
            ecu::FileRecord file(copia.percorso());
            scrittura(file);
        }
        return copia.sostituisco();
    } catch (const ecu::ErroreFile &) {
        return false;
    } catch (const ecu::ErroreValore &) {
        return false;
    }
}

} // namespace screens
