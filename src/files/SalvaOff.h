#pragma once
// The open and save dialog of the offline editors: the folders of the calibration archive,
// the sets of the chosen folder and, to save, the name typed for the new set.
#include "platform/forms/Forms.h"

#include <functional>

namespace files {

class SalvaOff : public platform::Form
{
public:
    // salva false: open a set of the list; true: name a set to save.
    SalvaOff(bool salva, const QString &estensione, QWidget *parent = nullptr);

    // The chosen image path, "" when cancelled.
    QString Scelta() const { return scelta_; }
    // Confirms the choice; false (with its message) when it cannot be taken.
    bool Confermo();

    platform::FolderTree Cartelle;
    platform::FileListBox ListaFile;
    platform::TextBox NomeFile;
    platform::CommandButton Apri, Annulla;
    platform::Label Avviso;

private:
    bool salva_;
    QString scelta_;
};

// The dialog as the editors call it; the result is also kept in fileOffline(). A test or
// an automation may answer in its place.
using SceltaFile = std::function<QString(bool salva, const QString &estensione)>;
void ImpostoSceltaFile(SceltaFile scelta);
QString ChiedoFileApri(const QString &estensione);
QString ChiedoFileSalva(const QString &estensione);

} // namespace files
