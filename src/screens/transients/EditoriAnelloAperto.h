#pragma once
// The editors of the open-loop strategy on tab 5 of the online transient screen (film-model
// family): the enable AbilStrOL, the delta DatoOL(0), the table ParamOL with its cell editor
// ParametroOL and the curve Multi over the lambda chart, and the check ControlloDatiOL that the
// screen's exit runs too.
//
// Every accepted change sends the whole set (0x3B 0xDB) through the screen's writer: an enable
// click once the check passes, a delta or a table block when it differs from the value the ECU
// last confirmed (ValoreFile) and the check passes. A table entry is held within its limits by
// the editor; a delta outside them is refused by the check and stays in Valore, unsent.
#include "screens/EditoreCella.h"
#include "screens/transients/TelaioTranRil.h"

#include <functional>

namespace screens {

class EditoriAnelloAperto
{
public:
    struct Servizi
    {
        // The write of the open-loop set with the current values.
        std::function<void()> MandoParametriOL;
        // True while the program gives the focus back to a control.
        std::function<bool()> Ripristino;
    };

    // riposo takes the focus when Enter closes the cell editor.
    EditoriAnelloAperto(TelaioTranRil &t, QWidget &riposo, Servizi servizi);

    // The typed value of the cell editor into its block and onto the curve (Enter does it).
    void ModificoParametriOL() { editore_.Applico(); }
    // True when the 16 table cells and then the delta box hold numbers within their limits;
    // otherwise false after a beep with tab 5 in front and the refusal told: the bad cell's
    // editor opened, or the focus on the delta box.
    bool ControlloDatiOL();

    // The open cell of ParamOL, -1 while the editor is closed.
    int RigaGrigliaOL() const { return rigaOL_; }
    int ColonnaGrigliaOL() const { return colonnaOL_; }

private:
    void DeltaLasciato();
    void MandoSeControllato();

    TelaioTranRil &t_;
    Servizi servizi_;
    int rigaOL_ = -1;
    int colonnaOL_ = -1;
    EditoreCella editore_;
    bool controllo_ = false;    // ControlloDatiOL running
};

} // namespace screens
