#pragma once
// The editors of the two groups of single values on the transient screens' frame
// (TelaioTranRil): the cold start (tab 3, DatoFreddo 0..2: the enleanment and the two coolant
// temperatures it acts between, written with 0xD7) and the changeover to petrol (tab 2,
// DatoRComm 0..11, written with 0xC9), with their checks ControlloDatiFreddo and
// ControlloDatiRitorno that the exit of the screens runs too.
//
// A box left with a new value stores it; when it differs from the value the ECU last
// confirmed (ValoreFile) and its group's check passes, the group goes out at once through the
// screen's writer. A refused value stays in Valore, unsent, and is marked by the check; with the
// link down the writer queues nothing and the value stays changed for the exit to offer saving.
//
// The offline twin gives no writers: a box left with a value stores it and nothing more (the
// checks run when the set is saved); a cold-start box left empty shows its value again and is
// checked, as online.
#include "screens/transients/TelaioTranRil.h"

#include <array>
#include <functional>

namespace screens {

class EditoriFreddoRitorno
{
public:
    struct Servizi
    {
        // The writes of the groups 0xD7 and 0xC9 with the current values.
        std::function<void()> MandoDatiFreddo;
        std::function<void()> MandoDatiRitorno;
    };

    EditoriFreddoRitorno(TelaioTranRil &t, Servizi servizi);

    // True when the three cold-start boxes hold numbers within their limits, the lower
    // temperature below the upper; otherwise false after a beep, the first bad box red, tab 3
    // in front, the refusal told (TelaioTranRil::DicoRifiuto) and the focus on that box.
    bool ControlloDatiFreddo();
    // True when the changeover boxes hold numbers within their limits and, online, box 1 is
    // not below box 0; otherwise false after a beep, the first bad box red, tab 2 in front, the
    // refusal told and the focus on it. Boxes 8..11 are checked only in the KPW edition. Online
    // box 2 takes its record's limits (from 2 s) and box 11 its limits only with the throttle
    // sensor fitted (otherwise a number); offline nothing is checked without the throttle
    // sensor, box 2 takes 4 .. 6500 and the order of boxes 0 and 1 is not checked.
    bool ControlloDatiRitorno();

private:
    void ImpostoFreddo();
    void ImpostoRitorno();
    void FreddoLasciato(int i);
    void RitornoLasciato(int i);

    TelaioTranRil &t_;
    Servizi servizi_;
    // The value a cold-start box held when it got the focus or when Space emptied it.
    std::array<double, 3> precedenteFreddo_{};
    // A check running: the focus it moves makes a box store its value and ask for the check
    // again; that inner check sends nothing and moves nothing.
    bool controllo_ = false;
    // A cold-start box's leaving running (it may give the focus back to its box).
    bool lasciando_ = false;
};

} // namespace screens
