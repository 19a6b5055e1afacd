#pragma once
// What a typed or acquired value does to the tank set, apart from the boxes that show it, so
// that both tank screens take a value alike and the rules are tested without a display.
#include "ecu/changeover/SetSerbatoio.h"

#include <QString>

#include <array>

namespace screens {

// The text a box shows once it has taken a value: "#0" right-aligned to the box's length.
QString TestoLivello(double valore, int lunghezza);

// The value a point's box shows in a unit: the voltage of points 0 and 1 whatever the unit;
// the percent or the voltage of a level.
double ValoreMostrato(const ecu::Parametri &p, int punto, ecu::UnitaLivelli unita);

// Whether a value a box accepted is written: the box held no number before, or another one
// than the value it is compared by (the voltage of points 0 and 1, a level's value in the
// unit shown).
bool LivelloCambiato(const QString &testoPrecedente, double valoreConfrontato);

// The fields of the set the ECU and the files keep (the voltages of points 0 and 1, the
// percents of the levels, the filling time and the three copies), current copies.
using CampiSerbatoio = std::array<double, ecu::NumeroPuntiSerbatoio + 4>;
CampiSerbatoio CampiCorrenti(const ecu::Parametri &p);

// Fields back into the current copies, the percents of points 0 and 1 and the levels'
// voltages computed again.
void MettoCampi(ecu::Parametri &p, const CampiSerbatoio &campi);

// A read of the set after a link rebuild, with the screen open: the read has just stored the
// ECU's set in both copies. A field the installer changed and that the ECU did not confirm
// (prima differs from confermati) gets back its value; every other field keeps the read one;
// the saved copies go back to those of before (the values the screen read at opening, which No
// writes back at the exit); then the percents of points 0 and 1 and the levels' voltages are
// computed again. True when a field got back a value the ECU does not hold, which is to be
// written again.
bool UniscoRilettura(ecu::Parametri &p, const ecu::Parametri &prima, const CampiSerbatoio &confermati);

} // namespace screens
