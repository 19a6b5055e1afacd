#pragma once
// The copy of calibration sets to another folder or a removable medium. The installer picks
// an ECU folder of the user archive, selects some of its map, image and parameter files,
// names a destination (typed, or picked among the folders of the mounted volumes) and
// presses Save: each file selected stands for its calibration set (files/SetArchivio), which
// goes whole to the same place below the destination, that is
// destination/USER_MAPS/fuel/brand/model/ECU, the missing folders made. A set the destination
// holds already is replaced whole only when the installer says so: one question for the set,
// naming each of its files there (No is its default). The end message counts the sets copied
// and those left as they were.
//
// Each member is written to a temporary beside its target, flushed to the medium and renamed
// into place once every member of its set is written: a failed copy leaves the old set whole,
// and a medium pulled after the end message holds whole sets. What is written below the
// destination is named only by the tree and the file list, so nothing lands outside it.
#include "screens/archive/VideataUtilita.h"

#include "platform/forms/Forms.h"

namespace screens {

class CreaDisco : public platform::Form
{
public:
    explicit CreaDisco(QWidget *parent = nullptr);

    // A folder of the tree clicked (also Enter in the tree on its selected node).
    void ClickNodo(const QString &chiave);
    void SalvaClick();
    // Copies the sets of the selected files of CartellaScelta below the destination (a folder,
    // without a trailing separator); false when the folder cannot be made or a set cannot be
    // copied, the sets copied before staying complete.
    bool CreaDischetto(const QString &destinazione);
    // What the last copy did: the sets written, and those left as they were at the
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

} // namespace screens
