#pragma once
// The refusal of a calibration file or of maps made for a software that does not go with the
// one the ECU will run: both identifiers named, and why they do not go together (the ECU's is
// an older version, of another family or of another variant, or either is no software name).
#include <QString>

namespace programming {

enum class MaterialeVersioni { Parametri, Mappe };

struct RifiutoVersioni
{
    QString chiave;   // [SEGNALAZIONI] key; "" when they go together
    QString testo;    // the text with the edition's extension and both identifiers put in

    bool rifiutato() const { return !chiave.isEmpty(); }
};

// What the installer is told when the calibration (or the maps) made for fattoPer is to run on
// target: nothing when ConfrontoVersioni holds.
RifiutoVersioni ControlloVersioni(MaterialeVersioni materiale, const QString &fattoPer, const QString &target);

} // namespace programming
