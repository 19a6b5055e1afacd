#pragma once
// The copy of calibration files to another folder or a removable medium. The installer picks
// an ECU folder of the user archive, selects some of its map, image and parameter files,
// names a destination (typed, or picked among the folders of the mounted volumes) and
// presses Save: each file goes to the same place below the destination, that is
// destination/USER_MAPS/fuel/brand/model/ECU, the missing folders made, an existing file
// replaced only when the installer says so (the question names it, No is its default). The
// end message counts the files copied and those left as they were.
//
// Each file is written to a temporary beside its target, flushed to the medium and renamed
// into place: a failed copy leaves the old target whole, and a medium pulled after the end
// message holds whole files. What is written below the destination is named only by the tree
// and the file list, so nothing lands outside it.
#include "files/VideataUtilita.h"

#include "platform/forms/Forms.h"

namespace files {

class CreaDisco : public platform::Form
{
public:
    explicit CreaDisco(QWidget *parent = nullptr);

    // A folder of the tree clicked (also Enter in the tree on its selected node).
    void ClickNodo(const QString &chiave);
    void SalvaClick();
    // Copies the selected files of CartellaScelta below the destination (a folder, without a
    // trailing separator); false when the folder cannot be made or a file cannot be copied,
    // the files copied before staying complete.
    bool CreaDischetto(const QString &destinazione);
    // What the last copy did: the files written, and those left as they were at the
    // destination because the installer did not want them replaced.
    int Copiati() const { return copiati_; }
    int Saltati() const { return saltati_; }

    // The chosen ECU folder, the node's full path ("USER_MAPS\LPG\FIAT\PUNTO\ECU1"); "" when
    // no ECU folder is chosen.
    const QString &CartellaScelta() const { return cartellaScelta_; }

    platform::TreeView LMappe;
    platform::FileListBox ListaFile;
    platform::TextBox Destinazione;
    // The destination picker: the mounted volumes, removable ones first, and the folders of
    // the one chosen; a folder chosen there becomes the destination.
    platform::ComboBox Volumi;
    platform::FolderTree Treefolder1;
    platform::ControlArray<platform::Label> LabDisco{QStringLiteral("LabDisco")};
    platform::Label Segnalazione;
    platform::CommandButton Salva, Esci;

private:
    void Dispongo();
    bool Copio(const QString &destinazione);

    QString cartellaScelta_;
    int copiati_ = 0;
    int saltati_ = 0;
};

// Registers the screen under its form name, for the utilities group's option.
void RegistroCreaDisco();

} // namespace files
