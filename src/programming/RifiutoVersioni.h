#pragma once
// The refusal of a calibration file or of maps made for a software that does not go with the
// one the ECU will run: the refusal's own text naming both identifiers, then why they do not
// go together (the ECU's is an older version, of another family or of another variant, or
// either is no software name).
#include <QString>

namespace programming {

enum class MaterialeVersioni { Parametri, Mappe };

struct RifiutoVersioni
{
    QString chiave;         // [SEGNALAZIONI] "SEGNALAZIONE_58" (the calibration) or "SEGNALAZIONE_80"
                            // (the maps); "" when they go together
    QString chiaveMotivo;   // [SEGNALAZIONI] "MOTIVO_VERSIONI." + why, told after it
    QString testo;          // both, with the edition's extension and both identifiers put in

    bool rifiutato() const { return !chiave.isEmpty(); }
};

// What the installer is told when the calibration (or the maps) made for fattoPer is to run on
// target: nothing when ConfrontoVersioni holds.
RifiutoVersioni ControlloVersioni(MaterialeVersioni materiale, const QString &fattoPer, const QString &target);

} // namespace programming
