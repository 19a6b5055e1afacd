#pragma once
// The options of the main menu: for each function group and option, the screens it opens
// online and offline and the rule that decides, from the session's state, what pressing it
// does. The table starts with every option of the tool; the screens plug in by registering
// their factories under the names the table uses (shell::RegistroVideata), and an option
// whose screen is not registered does nothing. RegistroVoceMenu replaces an entry.
#include <QString>

#include <array>
#include <functional>

namespace screens {

// The state an option's rule reads.
struct Contesto
{
    bool offline = false;
    bool collegato = false;              // the ECU session is up
    bool datiLetti = false;              // the working files hold the ECU's image
    bool mappeLette = false;
    bool parametriModificati = false;    // unsaved changes of the image, the maps, the diagnosis
    bool mappeModificate = false;
    bool diagnosiModificata = false;
    std::array<bool, 14> videataModificata{};   // tuning screens with unsaved changes
    bool codiceHardwareNoto = false;     // the identification gave a hardware code
    bool softwareNoto = false;           // and a software identifier
    bool ecuAltroModello = false;        // the ECU runs another model's software
    bool ecuCancellata = false;          // the ECU holds no software (erased)
    bool edizioneDIAGV1 = false;
    int gruppoPrecedente = -1;           // the last function group opened

    bool immagineModificata() const { return parametriModificati || mappeModificate; }
};

// The state of the running session.
Contesto ContestoAttuale();

// What an option, a group key, Ctrl+F5 or the exit does.
struct Azione
{
    enum class Tipo {
        Nessuna,          // nothing happens
        Videata,          // the screen opens in front and the menu is unloaded
        VideataModale,    // the screen opens modally over the menu
        Lettura,          // the reading screen LeggoOrb first, then the screen chosen
        SalvaORB,         // the save screen first, with its labels
        Collegamento,     // the link is started; the menu stays
        Guidata,          // the guided installation starts
        Gruppo,           // a function group opens
        PassoOffline,     // the tool switches to offline
        PassoOnline,      // and back to online
        Uscita,           // the program ends
        Avviso,           // the option is refused with a message (avviso)
    };
    Tipo tipo = Tipo::Nessuna;
    QString videata;                 // the screen of Videata, VideataModale, Lettura (the one chosen)
    QString labMenu;                 // SalvaORB's hidden labels
    QString opzMenu;
    bool chiudoCollegamento = false; // the link is dropped first
    int gruppo = -1;                 // for Gruppo
    QString avviso;                  // for Avviso: the message shown

    bool operator==(const Azione &) const = default;
};

// The rule of an option: the action for the state (before the registry is asked whether
// the screen exists).
using Regola = std::function<Azione(const Contesto &)>;

struct VoceMenu
{
    QString online;    // screen online; "" when none
    QString offline;   // screen offline; "" when none
    Regola regola;
};

constexpr int NumeroGruppi = 4;
// The tuning group's deformation-maps option, edited online only.
constexpr int OpzioneDeformazione = 12;
// The diagnostics group's fault-memory option, the one the reading screen leads to.
constexpr int OpzioneMemoriaGuasti = 3;
constexpr int NumeroOpzioni = 13;   // Shift+F1..Shift+F12 press options 0..11

// Replaces the entry of an option; the table of the tool comes back with AzzeroVociMenu.
void RegistroVoceMenu(int gruppo, int opzione, VoceMenu voce);
void AzzeroVociMenu();
// The entry of an option; null when the option does not exist.
const VoceMenu *VoceDelMenu(int gruppo, int opzione);

// What pressing the option does. Online, an ECU of another model or an erased one leaves
// the programming group, the information screen and the utilities that do not read the ECU:
// the other options are refused with the message that says why (Avviso); an action whose
// screen (or the reading or save screen) is not registered becomes Nessuna.
Azione DecidoOpzione(int gruppo, int opzione, const Contesto &contesto);

// Whether an ECU of another model or without software leaves an option available online.
bool OpzioneConEcuBloccata(int gruppo, int opzione);
// The message of an ECU that is of another model (naming the software it runs) or erased;
// "" for an ECU of the edition's model.
QString TestoEcuBloccata();
// Choosing a function group: the save screen first when the changes of the group last open
// would be left behind online, else the group.
Azione DecidoGruppo(int gruppo, const Contesto &contesto);
// Ctrl+F5.
Azione DecidoCambioModo(const Contesto &contesto);
// The exit option.
Azione DecidoUscita(const Contesto &contesto);

// The screen names of the options.
constexpr auto NomeLettura = "LeggoOrb";
constexpr auto NomeSalvataggio = "SalvaORB";
constexpr auto NomeParametriCollegamento = "ParametriCollegamento";

} // namespace screens
