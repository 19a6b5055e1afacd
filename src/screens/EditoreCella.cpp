#include "screens/EditoreCella.h"

#include "ecu/live/TestiLive.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"

#include <algorithm>

namespace screens {

namespace {

constexpr platform::Colour Bianco = platform::Rgb(255, 255, 255);
constexpr platform::Colour Blu = platform::Rgb(0, 0, 255);
constexpr int LunghezzaEditor = 6;

QString Formattato(const ecu::ParametroEsteso &r, double v)
{
    return ecu::FormattoNumero(v, r.Formato.isEmpty() ? QStringLiteral("#0") : r.Formato);
}

} // namespace

EditoreCella::EditoreCella(platform::Grid &griglia, platform::TextBox &editor, QWidget &riposo, Regole regole)
    : griglia_(griglia), editor_(editor), riposo_(riposo), regole_(std::move(regole)),
      riga_(regole_.riga ? regole_.riga : &shell::stato().RigaGriglia),
      colonna_(regole_.colonna ? regole_.colonna : &shell::stato().ColonnaGriglia)
{
    editor_.setMaxLength(LunghezzaEditor);
    editor_.setBackColor(Blu);
    editor_.setForeColor(Bianco);
    editor_.setEnterMovesFocus(false);
    editor_.setEnabled(false);
    editor_.setVisible(false);
    griglia_.GotFocus = [this] { Apro(); };
    griglia_.Click = [this] {
        if (!Aperto() && griglia_.hasFocus())
            Apro();
    };
    editor_.GotFocus = [this] { editor_.setText(editor_.Text().trimmed()); };
    editor_.KeyPress = [this](int &tasto) { Tasto(tasto); };
    editor_.LostFocus = [this] {
        if (!aperto_ || applicando_ || (regole_.Sospeso && regole_.Sospeso()))
            return;
        if (regole_.ModificoUscendo)
            Concludo();
        else
            Chiudo();
    };
}

void EditoreCella::Apro()
{
    if (!griglia_.Enabled() || !griglia_.isEnabled() || (regole_.Ignoro && regole_.Ignoro()))
        return;
    Riga() = griglia_.Row();
    Colonna() = griglia_.Col();
    editor_.Move(griglia_.Left() + griglia_.CellLeft(), griglia_.Top() + griglia_.CellTop(), griglia_.CellWidth(),
                 griglia_.CellHeight());
    editor_.setText(griglia_.Text());
    if (regole_.Elemento) {
        const ecu::ParametroEsteso &r = regole_.Elemento(Colonna());
        editor_.setToolTip(Formattato(r, r.Minimo) + QStringLiteral("...") + Formattato(r, r.Massimo));
    }
    aperto_ = true;
    editor_.setEnabled(true);
    editor_.setVisible(true);
    editor_.raise();
    editor_.setFocus(Qt::OtherFocusReason);
}

void EditoreCella::Tasto(int &tasto)
{
    if (tasto == 13) {
        tasto = 0;
        if (!regole_.Sospeso || !regole_.Sospeso())
            Concludo();
        return;
    }
    FiltroCasellaNumerica(editor_, tasto, regole_.meno, regole_.decimali);
}

void EditoreCella::Concludo()
{
    applicando_ = true;
    Applico();
    // The focus leaves the box for the screen, which closes it: given back to the grid,
    // it would open the editor again.
    if (editor_.hasFocus())
        riposo_.setFocus(Qt::OtherFocusReason);
    applicando_ = false;
    Chiudo();
}

void EditoreCella::Nascondo()
{
    if (editor_.hasFocus())
        riposo_.setFocus(Qt::OtherFocusReason);
    editor_.setEnabled(false);
    editor_.setVisible(false);
}

void EditoreCella::Applico()
{
    if (regole_.Modifico) {
        regole_.Modifico();
        return;
    }
    if (Riga() == -1 || Colonna() == -1 || !TestoNumerico(editor_.Text()))
        return;
    const ecu::ParametroEsteso &r = regole_.Elemento(Colonna());
    const double v = std::clamp(shell::ConvertoTestoInNumero(editor_.Text()), std::min(r.Minimo, r.Massimo),
                                std::max(r.Minimo, r.Massimo));
    editor_.setText(Formattato(r, v));
    const double valore = shell::ConvertoTestoInNumero(editor_.Text());
    const int primaRiga = std::min(Riga(), griglia_.RowSel());
    const int ultimaRiga = std::max(Riga(), griglia_.RowSel());
    const auto [prima, ultima] = Colonne();
    for (int riga = primaRiga; riga <= ultimaRiga; ++riga) {
        for (int colonna = prima; colonna <= ultima; ++colonna) {
            regole_.Elemento(colonna).Valore = valore;
            griglia_.setTextMatrix(riga, colonna, editor_.Text());
        }
    }
    if (regole_.Applicato)
        regole_.Applicato();
}

void EditoreCella::Chiudo()
{
    if (!aperto_)
        return;
    aperto_ = false;
    Nascondo();
    bool cambiato = false;
    if (Colonna() != -1 && regole_.Elemento) {
        const auto [prima, ultima] = Colonne();
        for (int colonna = prima; colonna <= ultima; ++colonna) {
            const ecu::ParametroEsteso &r = regole_.Elemento(colonna);
            cambiato |= r.Valore != r.ValoreFile;
        }
    }
    griglia_.setRowSel(griglia_.Row());
    griglia_.setColSel(griglia_.Col());
    Riga() = -1;
    Colonna() = -1;
    if (regole_.Chiuso)
        regole_.Chiuso(cambiato);
}

std::pair<int, int> EditoreCella::Colonne() const
{
    const int colonna = Colonna();
    return {std::min(colonna, griglia_.ColSel()), std::max(colonna, griglia_.ColSel())};
}

} // namespace screens
