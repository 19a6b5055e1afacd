#pragma once
// The open/save dialog of the offline editors: the archive tree (the user archive, and in the
// KPW edition the edition's maps folder too), the brand, model, ECU and file name boxes, the
// files of the chosen ECU folder, and Open or Save by the mode. A file name typed or chosen
// stays when another folder is clicked.
//
// Open treats the picked member by the last four characters of its path (AproMembro): the
// set on disk is only read, what the open makes goes to the set's working copy; the dialog
// closes only when that worked, and stays with its message when it did not. Save only names
// the member to write, asking once before a set of another name is replaced (any member of
// it there, of any kind: the question names each); it creates nothing. Both remember the
// folder and the name for the next showing.
#include "screens/archive/SceltaArchivio.h"

#include "platform/forms/Forms.h"
#include "platform/forms/TreeView.h"

namespace screens {

class SalvaOff : public platform::Form
{
public:
    // The mode is ModoApriSalva, read at the load.
    explicit SalvaOff(QWidget *parent = nullptr);

    // What the showing does: the folder last used selected and clicked.
    void Attivo();
    void ApriFileClick();
    void TastoSalvaSClick();
    void TastoAnnullaSClick();

    const SceltaArchivio &Scelta() const { return scelta_; }
    SceltaArchivio &Scelta() { return scelta_; }
    qint32 NodoIniziale() const { return nodoIniziale_; }

    platform::TreeView LMappeS;
    platform::TextBox NomeMarcaS, NomeModelloS, NomeCentralinaS, NomeOrbModS;
    platform::Label LabEste, SegnalazioneS;
    platform::ListBox ListaOVQ;
    platform::ControlArray<platform::Label> LabSF{QStringLiteral("LabSF")}, DuePunti{QStringLiteral("DuePunti")};
    platform::CommandButton ApriFile, TastoSalvaS, TastoAnnullaS;

private:
    // The checked choice, remembered with the settings keys; false (with its message) when
    // it is incomplete or a name cannot be used.
    bool PrendoScelta(SceltaArchivio::Scelta &scelta);
    QString Estensione() const { return LabEste.Caption().trimmed(); }

    // What the message line shows; the hint is the archive choice's, through its share.
    enum class TipoRiga { Suggerimento, Scelta };
    shell::RigaMessaggio<TipoRiga> riga_{SegnalazioneS};
    SceltaArchivio scelta_;
    QString fileAperto_;
    qint32 nodoIniziale_ = -1;
};

// The dialog set as the one the offline editors' questions show (ImpostoDialogoFile): made,
// given the extension, shown modally.
void RegistroSalvaOff();

} // namespace screens
