#pragma once
// The main menu: four function groups (F1 to F4) and the options of the open group
// (Shift+F1 to Shift+F12), Esc to quit after a question, Ctrl+F5 to switch between online
// and offline. What each option does is decided by the option table (OpzioniMenu.h).
#include "screens/AperturaVideata.h"
#include "screens/shell/OpzioniMenu.h"

#include "platform/forms/Forms.h"
#include "shell/GestioneVideate.h"

#include <functional>

namespace screens {

class SeqFasato : public platform::Form, public shell::MenuPrincipale
{
public:
    explicit SeqFasato(QWidget *parent = nullptr);
    ~SeqFasato() override;

    // Resets the menu: no group open, the buttons captioned and shown by mode and edition.
    void AzzeroMenu();
    // 0..3 opens that group (online and not linked, groups 0 to 2 start the link); 99 ends
    // the program; -1 hides the option box; any other value opens no group.
    void AproGruppo(int gruppo);
    // A group's button or key: the save screen first when changes would be left behind.
    void ScelgoGruppo(int gruppo);
    // An option of the open group, by button or key.
    void ScelgoOpzione(int opzione);
    // Ctrl+F5 and Esc.
    void CambioModo();
    void ChiedoUscita();
    // The exit option.
    void Uscita();

    // The save screen SalvaORB over the menu, its hidden labels LabMenu and OpzMenu given
    // these captions, the menu disabled; nothing when the save screen is not registered.
    void AproSalvataggio(const QString &labMenu, const QString &opzMenu) override;

    // Status byte of the keep-alive answer: above 0 the diagnostics button (and, with that
    // group open, its fault-memory option) orange, 0 grey.
    void ColoroDiagnostica(int byteStato);

    int GruppoAperto() const { return gruppoAperto_; }

    platform::ControlArray<platform::CommandButton> TastoGruppo{QStringLiteral("TastoGruppo")};
    platform::Frame BoxOpzioni;
    platform::ControlArray<platform::CommandButton> TastoOpzione{QStringLiteral("TastoOpzione")};
    platform::CommandButton Esci;

protected:
    // Keys that reach the menu through its buttons without the key preview (the window was
    // not active) get the same handling.
    void takeKey(QKeyEvent *event) override;

private:
    // F1..F4, Shift+F1..F12, Ctrl+F5 and Esc; the code is set to 0 when taken.
    void GestiscoTasto(int &codice, int maiuscole);
    void Eseguo(const Azione &azione, int opzione);
    void Dispongo();
    void ColoroOpzioni();

    int gruppoAperto_ = -1;
    // Last: made once the members above are, gone before them.
    AperturaVideata<SeqFasato> apertura_;
};

// The menu loaded; null when none.
SeqFasato *MenuPrincipale();
// AproGruppo of the loaded menu, for the screens that end in a group (99 ends the program
// even without a menu).
void AproGruppo(int gruppo);

// AproSalvataggio of the loaded menu (a screen leaving with changes to save); nothing
// without a menu.
void AproSalvataggio(const QString &labMenu, const QString &opzMenu);

// Online to offline and back, the steps after the save screen included.
void PassoOffline();
void PassoOnline();

// How the program ends (the main window unloaded and the event loop left); tests replace it.
void ImpostoFineProgramma(std::function<void()> fine);
void FineProgramma();

// Colours of the diagnostics button.
constexpr platform::Colour ColoreAllarme = platform::Rgb(255, 128, 0);
constexpr platform::Colour ColoreNormale = platform::Rgb(192, 192, 192);

} // namespace screens
