/*
 * Describes the manifold-pressure editor as one constant table handed to the PressioneOff base,
 * which builds and runs the screen from it, and registers a factory under its name.
 */
#include "screens/sensors/MAPOff.h"

#include "shell/GestioneVideate.h"

namespace screens {

namespace {

constexpr DescrizionePressioneOff DescrizioneMAPOff{SensorePressione::MAP, "MAPOff", "LabMAP", "LabTarMAP", "DatiTarMAP",
                                                   "LABMAP.", "LABTARMAP.", true, false, false, false, 0};

} // namespace

MAPOff::MAPOff(QWidget *parent) : PressioneOff(DescrizioneMAPOff, parent) {}

void RegistroMAPOff()
{
    shell::RegistroVideata(QStringLiteral("MAPOff"), [](QWidget *parent) { return std::make_unique<MAPOff>(parent); });
}

} // namespace screens
