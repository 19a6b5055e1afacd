#pragma once
// The workshop: the tool as its program starts it (every group prepared as main() prepares
// them, the program folder with the delivered texts, the main window loaded with its menu)
// against the simulated ECU as ecusim serves it (its installation sets, then its live
// records) over a fake line. The fake clock drives the link's timers and the screens' own
// timers alike; the installer presses the keys of the menu and answers Yes to every question.
#include "Ambiente.h"

#include "EcuSimulata.h"
#include "ImpiantoSimulato.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace platform {
class Form;
class Timer;
class TreeView;
}
namespace screens {
class MDISeqF;
class SeqFasato;
}

namespace provaofficina {

// The simulator's own ECU: its software's variant suits its hardware code ("00"), as the sets
// of the archive and the start maps are made for.
ecusim::ProfiloEcu ProfiloOfficina();

class Officina
{
public:
    explicit Officina(const ecusim::ProfiloEcu &profilo = ProfiloOfficina());
    ~Officina();

    // The fake clock on by 10 ms steps until fine holds or ms have passed: the bytes carried,
    // the link's timers fired, and every running timer of the screens ticked once its
    // interval has passed.
    bool Avanzo(int ms, const std::function<bool()> &fine = {});
    // A key of the menu as the keyboard gives it (Qt key and modifiers); a key of the screen
    // in front as its key preview gets it (key code and Shift mask).
    void TastoMenu(int tasto, Qt::KeyboardModifiers modificatori = Qt::NoModifier);
    void Tasto(int codice, int maiuscole = 0);
    // The main menu, loaded (null when a screen took its place).
    screens::SeqFasato *Menu() const;
    platform::Form *InFronte() const;
    QString NomeInFronte() const;
    // The link up, the ECU identified and nothing in flight.
    bool Libero() const;
    // Until the screen of that name is in front and the link is free.
    bool AttendoVideata(const QString &nome, int ms = 120000);

    // F2 then Shift+F1: the image read, then the installation screen; back to the menu.
    // True when both working files were written by the read.
    bool LeggoImmagine();
    // The working files' records (lines, "*" comment lines left out).
    QList<QByteArray> Righe(const QString &percorso) const;
    QString FileLavoroParametri() const;
    QString FileLavoroMappe() const;

    // The save screen opened over the menu by a group change with the image marked changed,
    // as an edit leaves it, the set filed as USER_MAPS\LPG\MARCA\MODELLO\ECU\<nome> and
    // written back; true once the run ended with the ECU linked again.
    bool SalvoNellArchivio(const QString &nome);
    // The same from the save screen already in front.
    bool ScrivoDalSalvataggio(const QString &nome);
    // The delivered sensor catalogue and diagnostics database of the edition, from the build's
    // SENSORI folder into the program folder's.
    void DatabaseForniti(const QString &cartellaForniti);
    // A member of that set (extension as the edition names it: EstImmagine, EstParametri,
    // EstMappe).
    QString Membro(const QString &nome, const QString &estensione) const;
    QString CartellaSet() const;

    // The ECU meanwhile holds another calibration of the same software (its memory from
    // another seed, its identity kept): only what the tool writes can give it a set again.
    void AltraCalibrazione(std::uint32_t seme);
    // The key of a tree's node by its full path ("USER_MAPS\LPG"); "" when there is none.
    static QString Nodo(const platform::TreeView &albero, const QString &percorso);

    provalink::Ambiente ambiente;
    ecusim::EcuSimulata ecu;
    ecusim::ImpiantoSimulato impianto;
    provalink::Ponte ponte;
    std::unique_ptr<screens::MDISeqF> finestra;
    QStringList messaggi;    // every message box's text
    int fini = 0;            // the program's end asked

    // What the tool and the ECU are doing, for a failure's message.
    QString Stato() const;

private:
    // A step of a longer action: a failure tells the step and the state.
    bool Passo(bool riuscito, const char *cosa);
    void TickTimer();
    std::map<const platform::Timer *, qint64> ultimoTick_;
    QString cartellaLavoro_;
};

} // namespace provaofficina
