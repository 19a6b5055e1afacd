#pragma once
// The screens of the tool and where they are shown. Each screen registers a factory under
// its form name ("T_Impianto", "SalvaORB", "SeqFasato"...); the main window gives the client
// area the screens open in and the status bar they are sized against. One screen is in front
// at a time; the main menu is held apart, since a few screens (the reading and the save
// screens) open over it while it stays loaded.
#include "platform/forms/ControlArray.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>

namespace shell {

using FabbricaVideata = std::function<std::unique_ptr<platform::Form>(QWidget *parent)>;

// Registers (or replaces) the factory of a screen.
void RegistroVideata(const QString &nome, FabbricaVideata fabbrica);
// A modal dialog that is not a toolkit form registers how to show it instead: the function
// shows it over the parent and returns its answer.
using AperturaModale = std::function<int(QWidget *parent)>;
void RegistroVideataModale(const QString &nome, AperturaModale apertura);
// Whether a screen or a modal dialog of that name is registered.
bool VideataRegistrata(const QString &nome);
// Forgets every factory and unloads what is open (tests).
void AzzeroRegistroVideate();

constexpr auto NomeMenuPrincipale = "SeqFasato";

// The client area and the status bar's geometry (twips, in client-area coordinates).
void ImpostoAreaVideate(QWidget *area, std::function<QRect()> boxMessaggi);
QWidget *AreaVideate();
QRect GeometriaBoxMessaggi();

// The main window as the screens reach it: the window of the client area its form gives
// (ImpostoAreaVideate); nullptr while none is given. The form itself sits above every screen.
QWidget *FinestraPrincipale();
// The main window takes back its own caption (TitoloFinestraPrincipale); nothing without one.
void AggiornoTitoloPrincipale();

// Loads a screen into the client area and shows it in front; the screen in front before is
// unloaded. nullptr (and nothing changed) when no screen of that name is registered.
platform::Form *AproVideata(const QString &nome);
// Loads a screen over the screen in front without unloading it (the caller disables the one
// under it) and shows it. The registry keeps the screen in front as it was; the screen over
// it goes when it is unloaded, or with the screen under it. nullptr when no screen of that
// name is registered.
platform::Form *AproVideataSopra(const QString &nome);
// The screen open over the screen in front; nullptr when none.
platform::Form *VideataSopra();
// Shows a screen modally over the main window and unloads it when it closes; its modal
// answer, or -1 when no screen of that name is registered.
int AproVideataModale(const QString &nome);
// The screen in front (not the menu); nullptr when none.
platform::Form *VideataInFronte();
// The form name of the screen in front; "" when none.
QString NomeVideataInFronte();

// Loads and shows the main menu when it is not loaded; unloads it.
platform::Form *CaricoMenu();
void ScaricoMenu();
platform::Form *MenuCaricato();

// What the main menu's form offers the screens below it.
class MenuPrincipale
{
public:
    virtual ~MenuPrincipale() = default;
    // The save screen over the menu, its hidden labels LabMenu and OpzMenu given these
    // captions, the menu disabled; nothing when the save screen is not registered.
    virtual void AproSalvataggio(const QString &labMenu, const QString &opzMenu) = 0;
};
// AproSalvataggio of the loaded menu (a screen leaving with changes to save); nothing without
// a menu.
void AproSalvataggio(const QString &labMenu, const QString &opzMenu);

// Unloads a screen (in front or the menu): hidden at once, deleted once the event that
// closes it is over.
void ScaricoVideata(platform::Form *videata);

// Steps of closing a screen that belong to the layers above the shell: the catalogue's
// recordsets and connection, and stopping the screen's request lists.
struct AgganciVideate
{
    std::function<void()> ChiudoCatalogo;
    std::function<void()> FermoSequenze;
};
AgganciVideate &agganciVideate();

// Closes a screen: the catalogue closed, VideataAttiva := 0, the request lists stopped, the
// screen unloaded; then the next guided step (guidata) or the main menu.
void ChiudoVideata(platform::Form &videata, bool guidata);

// A screen whose leaving steps must run however it goes registers them; the shell then runs
// them instead of closing the screen itself. Forgotten when the screen unloads.
void ImpostoUscitaVideata(platform::Form &videata, std::function<void()> uscita);
// The screen in front closed the way it leaves: its own leaving steps when it registered
// some, otherwise ChiudoVideata back to the menu. Nothing when no screen is in front.
void ChiudoVideataInFronte();

// The four indications (engine, changeover switch, key, gear) of a screen created on it:
// caption, its ": " label and value, each pair placed later by DisponoIndicazioni.
void CreoIndicazioni(platform::Form &videata, platform::ControlArray<platform::Label> &indicazioni,
                     platform::ControlArray<platform::Label> &duePunti,
                     platform::ControlArray<platform::Label> &stati);

// The indications (engine, changeover switch, key, gear) in two rows: captions 0 and 2 at the
// left, 1 and 3 from half the width, each followed by its ": " label and its value, a value
// ending 50 twips before the next column.
void DisponoIndicazioni(platform::ControlArray<platform::Label> &indicazioni,
                        platform::ControlArray<platform::Label> &duePunti,
                        platform::ControlArray<platform::Label> &stati, int larghezza);

// Sizes a screen on the client area above the status bar: width = bar width - 80, height =
// bar top - 100 - margine (twips).
void DimensionoVideata(platform::Form &videata, int margine);
// The whole client area: width = bar width, height = bar top + 250.
void DimensionoFormIntero(platform::Form &videata);

// Asks every open screen (the one in front, then the menu) whether it may close, through
// its Unload event; false as soon as one refuses.
bool ChiedoChiusuraVideate();

} // namespace shell
