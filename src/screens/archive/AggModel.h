#pragma once
// The data update: the installer picks a delivery folder (among the folders of the mounted
// volumes and of the file system) and presses Update; the tool's data files of that folder
// are copied into the program folder (files/AggiornamentoDati). The program folder itself, a
// delivery of another product model and one holding nothing to update are refused before
// anything is copied. The screen never talks to the ECU and reloads nothing: the outcome
// stays in its message line. While the update runs the picker and the buttons are disabled
// and the screen cannot be closed; once it ends, the control that had the keyboard has it
// again.
#include "screens/archive/VideataUtilita.h"

#include "platform/forms/Forms.h"

#include <QPointer>

namespace screens {

class AggModel : public platform::Form
{
public:
    explicit AggModel(QWidget *parent = nullptr);

    // The update from the folder chosen in the picker.
    void AggiornaClick();
    // The update from a folder as the picker gives it (any spelling, trailing separator).
    void AggiornoDa(const QString &scelta);
    bool Aggiornando() const { return aggiornando_; }

    platform::ControlArray<platform::Label> LabAggio{QStringLiteral("LabAggio")};
    // The folder picker: the volumes, and the folders of the one chosen.
    platform::ComboBox Volumi;
    platform::FolderTree Treefolder1;
    platform::Label Segnalazione;
    platform::CommandButton Aggiorna, Esci;

private:
    void Dispongo();
    void Abilito(bool abilitati);
    // The outcome's key of the update from the source folder: "SEGNALAZIONE.0" ... ".7".
    QString Aggiorno(const QString &percorsoOr);

    bool aggiornando_ = false;
    QPointer<QWidget> fuoco_;
};

// Registers the screen under its form name, for the utilities group's option.
void RegistroAggModel();

} // namespace screens
