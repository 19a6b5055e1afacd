/*
 * Sets up the petrol-pressure editor as a table of names, text keys and switches for the
 * PressioneOff base, whose constructor builds the controls from it, and registers a factory that
 * makes a new editor at each call.
 */
#include "screens/sensors/PressBenzOff.h"

#include "shell/GestioneVideate.h"

namespace screens {

namespace {

constexpr DescrizionePressioneOff DescrizionePressBenzOff{SensorePressione::PressBenz, "PressBenzOff", "LabPBenz",
                                                         "LabTarPBenz", "DatiTarPressBenz", "LABPBENZ.", "LABTARPBENZ.",
                                                         false, true, true, true, 1};

} // namespace

PressBenzOff::PressBenzOff(QWidget *parent) : PressioneOff(DescrizionePressBenzOff, parent) {}

void RegistroPressBenzOff()
{
    shell::RegistroVideata(QStringLiteral("PressBenzOff"),
                           [](QWidget *parent) { return std::make_unique<PressBenzOff>(parent); });
}

} // namespace screens
