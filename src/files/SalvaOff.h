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
#include "files/SceltaArchivio.h"

#include "platform/forms/Forms.h"
#include "platform/forms/TreeView.h"

#include <functional>

namespace files {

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

    SceltaArchivio scelta_;
    QString fileAperto_;
    qint32 nodoIniziale_ = -1;
};

// How a picked member was opened.
enum class EsitoApertura { Aperto, Fallito, Ignorato };
// Opens a member by the last four characters of its full path (any edition's extensions), as
// the dialog's Open does, writing nothing into the set: an image is converted into the set's
// working copy of its parameter member (CopiaParametri); a parameter member is read as it is,
// or through a working copy without its comment lines when it holds some; a map member must
// exist (a working copy of its set is dropped). Fallito when the member is missing, the image
// cannot be converted or the copy cannot be made; motivo then names the file and the reason
// ([SEGNALAZIONI] "FILE_MANCANTE", "FILE_ILLEGGIBILE", "RIGA_NON_PAROLA",
// "IMMAGINE_DANNEGGIATA", "COPIA_NON_SCRITTA"), which the dialog's "SEGNALAZIONE.3" tells.
EsitoApertura AproMembro(const QString &percorso, QString *motivo = nullptr);
// True when the member, by the last four characters of its path (any letter case), is an image
// of any model: the member the open makes the parameter file from.
bool MembroImmagine(const QString &percorso);

// ChiedoFileApri: the dialog in open mode (ModoApriSalva, ModoSfoglia); the full path of
// the opened member, "" when cancelled. ChiedoFileSalva: the dialog in save mode (ModoSfoglia
// kept); the full path to write, "" when cancelled. Both leave their answer in FileOffline,
// which the dialog empties when it loads.
QString ChiedoFileApri(const QString &estensione, qint16 sfoglia = 0, qint16 modo = 0);
QString ChiedoFileSalva(const QString &estensione, qint16 ignorato = 0, qint16 modo = -1);

// A function that answers in the dialog's place with a full path ("" for cancel), for tests
// and automation: an open still treats the member as the dialog's Open does. An empty
// function brings the dialog back.
using SceltaFile = std::function<QString(bool salva, const QString &estensione)>;
void ImpostoSceltaFile(SceltaFile scelta);

} // namespace files
