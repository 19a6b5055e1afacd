#pragma once
// The in-place editor of a grid's value cells: a text box laid exactly over the cell, white on
// blue, at most 6 characters, its tooltip the element's limits ("min...max"), hidden and
// disabled while no cell is open. The grid's GotFocus opens it on the current cell (the cell
// clicked, or the one a check selected) with the cell's text selected, so that the first key
// typed replaces it; the double click that opened it, its second press landing on the box,
// leaves the whole text selected. Enter applies the typed value, formatted, to the cell or to the block
// selected, and closes the box; leaving the box otherwise closes it and drops what was typed.
// Only a value the installer typed is applied: Enter on the text the cell showed changes
// nothing. A typed value outside the cell's limits is refused with the limits told (never held
// at the limit it crossed) and the box stays open on it. So is a text that is not what the
// installer typed or that the cell cannot hold as it shows: more decimals than its format
// holds, or a key the box left out (one it takes no such character for, or one past its
// length); the refusal tells the form and the range the cell takes. Esc in the open box drops
// the entry and closes the box, the screen staying open and the grid holding the keys: a
// character typed on it opens the box on the current cell as the first key of a new entry. shell::stato().RigaGriglia and
// ColonnaGriglia name the open cell, -1 while none is.
//
// The editor owns the grid's GotFocus, Click and KeyPress (a click on a grid that has the focus
// already, given back by the program, opens the editor too) and the box's GotFocus, KeyPress
// and LostFocus; what the values are and what a change does are the screen's (Elemento,
// Applicato, Chiuso). A screen whose cells are no column elements applies the entry itself
// (Modifico), and may have leaving the box apply it as Enter does (ModificoUscendo).
#include "ecu/Record.h"
#include "platform/forms/Forms.h"
#include "screens/FiltroCaselle.h"

#include <functional>
#include <memory>
#include <optional>

namespace screens {

class EditoreCella
{
public:
    // The range an entry must lie in (both ends allowed) and the format it is told in.
    struct LimitiCella
    {
        double minimo = 0, massimo = 0;
        QString formato;
    };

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
        // The limits of a column's cells, where the column elements do not give them (with
        // Modifico); without either, an entry is not held to any.
        std::function<LimitiCella(int colonna)> Limiti;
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
    ~EditoreCella();
    EditoreCella(const EditoreCella &) = delete;
    EditoreCella &operator=(const EditoreCella &) = delete;

    bool Aperto() const { return aperto_; }

    // The grid's GotFocus: the box over the current cell with its text and the limits.
    void Apro();
    // The box's KeyPress: Space empties, digits and Backspace pass, "-" as the rules say,
    // Enter applies and closes; every other key is refused, and so is the entry it was
    // typed into.
    void Tasto(int &tasto);
    // Esc in the open box: the entry dropped, the box closed as it opened (false when no box
    // is open).
    bool Annullo();
    // The typed value into the block (the Modifico routine of the grid): nothing when no
    // cell is open, nothing was typed or the text is no number. False, nothing applied and
    // the limits told, when the value lies outside the cell's limits.
    bool Applico();
    // Enter: the entry applied, then the editor closed; a refused entry keeps it open with
    // the text selected. uscendo: the box is being left, so a refused entry closes it.
    void Concludo(bool uscendo = false);
    // An entry the screen makes in the box for the installer (a block operation's result):
    // applied by the next Concludo as if typed.
    void Scrivo(const QString &testo);
    // Whether the installer has typed in the box since it opened (a key that edited it, or a
    // text other than the cell's).
    bool Digitato() const;
    // The box's LostFocus: closed, the selection collapsed, the cell forgotten, then Chiuso
    // (changed: an entry applied since the box opened left a value the ECU has not confirmed).
    void Chiudo();
    // The box hidden and disabled, the cell still open (a question about the entry follows);
    // the focus it had goes to the resting control.
    void Nascondo();

private:
    // The columns from the edited one to the selection end.
    std::pair<int, int> Colonne() const;
    // The limits of a column, if any.
    std::optional<LimitiCella> Limiti(int colonna) const;
    // The box's text refused by the one rule (VerificoValore) with the column's limits, and
    // told.
    bool Rifiutato();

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
    // The installer typed in the box since it opened; the cell's text it opened with.
    bool digitato_ = false;
    QString testoAperto_;
    // A key typed since the box opened was left out of its text; that key was a minus sign.
    bool scartato_ = false;
    bool menoScartato_ = false;
    // The focus given back to the grid by an Esc: its GotFocus opens nothing.
    bool ritorno_ = false;
    // Sees Esc before the screen's key preview does.
    std::unique_ptr<QObject> esc_;
    // Keeps the whole text selected through the double click that opened the box.
    std::unique_ptr<QObject> clic_;
    // An entry was applied since the box opened: its close may have something to send.
    bool applicato_ = false;
};

// The one rule of a typed value, the editor's and every box's or grid's that types its values
// itself: the verdict on the text typed, given the field's limits (both ends allowed, none
// without them), where it takes a minus sign and the keys left out of the text as typed.
// Refused, in this order: a minus sign on a field that takes none (typed, or left out of the
// text: then told with it, "-5"); a key left out, or more decimals than the limits' format holds (the form told); an
// empty text where a number is needed; a number outside the limits (the range told). A text
// that is no number otherwise is not refused here: the caller puts back what it held.
struct RegolaValore
{
    std::optional<EditoreCella::LimitiCella> limiti;
    SegnoMeno meno = SegnoMeno::Mai;
    // A key typed was left out of the text; the key left out was a minus sign.
    bool scartato = false;
    bool menoScartato = false;
    // An empty text is refused as a missing number, instead of leaving the field as it was.
    bool vuotoRifiutato = false;
};

enum class MotivoRifiuto {
    SenzaMeno,     // a minus sign on a field that takes none
    Forma,         // a key left out, or too many decimals
    Vuoto,         // no number typed where one is needed
    FuoriLimiti,   // a number outside the limits
};

struct RifiutoValore
{
    MotivoRifiuto motivo;
    QString testo;
    std::optional<EditoreCella::LimitiCella> limiti;
};

std::optional<RifiutoValore> VerificoValore(const QString &testo, const RegolaValore &regola);

// The refusal of a grid cell's entry, told in the words of the cell editor.
void DicoRifiutoCella(const RifiutoValore &rifiuto);
// The refusal of a named field's value, its unit after the range's top ("mbar"), as a text.
QString TestoRifiutoCampo(const QString &campo, const RifiutoValore &rifiuto, const QString &unita = {});

} // namespace screens
