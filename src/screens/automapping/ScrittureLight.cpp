#include "screens/automapping/ScrittureLight.h"

#include "ecu/Parametri.h"
#include "ecu/light/LineaLight.h"
#include "ecu/light/StatoLight.h"
#include "screens/installation/ScrittureImpianto.h"

#include <algorithm>

namespace screens {

void MandoParametriLight(bool correnti, int indice, int codice)
{
    AccodoScrittura(ecu::PayloadParametriLight(ecu::parametri(), correnti), indice, true, codice);
}

void MandoCorrezioneLight(int fase, int codice, double valore)
{
    // Both built first: a value refused leaves the queue and the run as they were.
    const QByteArray correzione = ecu::PayloadCorrezioneLight(valore);
    const QByteArray linea = ecu::PayloadParametriLight(ecu::parametri(), true);
    AccodoScrittura(correzione, 0, true, codice);
    AccodoScrittura(linea, 1, false, codice);
    ecu::StatoLight &s = ecu::statoLight();
    // The factor as computed, within the range the write holds it to (the wire rounds it).
    s.FattoreCorrezioneLight = std::clamp(valore, ecu::FattoreMinimo, ecu::FattoreMassimo);
    s.FaseLight = fase;
    s.TempoFase = -1.0;
}

} // namespace screens
