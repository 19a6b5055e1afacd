#pragma once
// The in-place editor of a grid's value cells: a text box laid exactly over the cell, white on
// blue, at most 6 characters, its tooltip the element's limits ("min...max"), hidden and
// disabled while no cell is open. The grid's GotFocus opens it on the current cell (the cell
// clicked, or the one a check selected); Enter applies the typed value, held within the
// element's limits and formatted, to the cell or to the block selected, and closes it; leaving
// the box otherwise closes it and drops what was typed. shell::stato().RigaGriglia and
// ColonnaGriglia name the open cell, -1 while none is.
//
// The editor owns the grid's GotFocus and Click (a click on a grid that has the focus already,
// given back by the program, opens the editor too) and the box's GotFocus, KeyPress and
// LostFocus; what the values are and what a change does are the screen's (Elemento,
// Applicato, Chiuso). A screen whose cells are no column elements applies the entry itself
// (Modifico), and may have leaving the box apply it as Enter does (ModificoUscendo).
#include "ecu/Record.h"
#include "platform/forms/Forms.h"
#include "screens/installation/FiltroCaselle.h"

#include <functional>

namespace screens {

class EditoreCella
{
public:
    struct Regole
    {
        // Where "-" is taken: never, or only in an empty box.
        SegnoMeno meno = SegnoMeno::Mai;
        // The decimal separator taken once.
        bool decimali = false;
        // The element of a column: limits, format, Valore and ValoreFile (the tooltip of the
        // box and the change told to Chiuso; optional with Modifico).
        std::function<ecu::ParametroEsteso &(int colonna)> Elemento;
        // The screen's own application of the box's text, in place of the column elements.
        std::function<void()> Modifico;
        // Leaving the box applies the entry as Enter does, instead of dropping it.
        bool ModificoUscendo = false;
        // True while Enter and leaving the box do nothing: the box stays open as it is.
        std::function<bool()> Sospeso;
        // After an entry has reached the block (optional).
        std::function<void()> Applicato;
        // After the editor has closed: whether a column of the block now differs from the
        // value the ECU last confirmed (optional).
        std::function<void(bool cambiato)> Chiuso;
        // True while the grid's focus must not open the editor (optional).
        std::function<bool()> Ignoro;
        // Where the open cell is kept: shell::stato().RigaGriglia and ColonnaGriglia unless
        // given (a grid with its own pair).
        int *riga = nullptr;
        int *colonna = nullptr;
    };

    // riposo takes the focus when Enter closes the editor (the grid would open it again).
    EditoreCella(platform::Grid &griglia, platform::TextBox &editor, QWidget &riposo, Regole regole);

    bool Aperto() const { return aperto_; }

    // The grid's GotFocus: the box over the current cell with its text and the limits.
    void Apro();
    // The box's KeyPress: Space empties, digits and Backspace pass, "-" as the rules say,
    // Enter applies and closes; every other key is refused.
    void Tasto(int &tasto);
    // The typed value into the block (the Modifico routine of the grid): nothing when no
    // cell is open or the text is no number.
    void Applico();
    // Enter: the entry applied, then the editor closed.
    void Concludo();
    // The box's LostFocus: closed, the selection collapsed, the cell forgotten, then Chiuso.
    void Chiudo();
    // The box hidden and disabled, the cell still open (a question about the entry follows);
    // the focus it had goes to the resting control.
    void Nascondo();

private:
    // The columns from the edited one to the selection end.
    std::pair<int, int> Colonne() const;

    int &Riga() const { return *riga_; }
    int &Colonna() const { return *colonna_; }

    platform::Grid &griglia_;
    platform::TextBox &editor_;
    QWidget &riposo_;
    Regole regole_;
    int *riga_;
    int *colonna_;
    bool aperto_ = false;
    // An entry being applied: the focus it moves does not apply it again.
    bool applicando_ = false;
};

} // namespace screens
