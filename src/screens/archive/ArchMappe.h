#pragma once
// The map archive manager: the folders of the user archive "USER_MAPS" on the left (root,
// fuel, brand, model, ECU), the image and map files of the chosen folder on the right, and
// the commands below them: copy and paste of files and of folders, delete, rename and new
// folder. The screen works on whole files and folders and never opens a calibration file.
//
// What a level allows: the root takes a pasted set only; a fuel folder a new brand, a pasted
// brand and a pasted set; brand and model folders everything; an ECU folder everything but a
// new folder. A folder's path and level come from its node's full path and key. Typed names
// and the language's default folder name pass the archive's name check and stay under
// "USER_MAPS"; a rename or a new folder the disk refuses changes nothing on screen.
//
// The list shows the image and map files of the folder. A file's commands act on the file
// the installer picked and what is one with it (files/SetArchivio's unit): an image takes its
// parameter-record file along (written from it, not listed), a map file goes alone, and the
// other files of its set stay where they are; copying or renaming one map file is how a set's
// parameters are paired with another set's maps. Copy remembers the file; the paste copies it,
// beside itself under the first free name_k, elsewhere under its own name, in place of the
// file of that name and kind there after a question naming both (No the default). Rename
// gives it the new name, onto a name taken only after such a question. Delete deletes it
// after a question that names what goes and defaults to No. A delete or a replacement is one
// step: what goes is moved aside first and removed only once everything is in place. The disk
// side is files/OperazioniArchivio.
#include "platform/forms/Forms.h"

namespace screens {

// Pictures of the file list: an image file and a map file of each model's edition.
namespace ImmagineFile {
constexpr int Modello93 = 1;
constexpr int V93M = 3;
constexpr int TKR = 5;
} // namespace ImmagineFile

class ArchMappe : public platform::Form
{
public:
    explicit ArchMappe(QWidget *parent = nullptr);

    // A folder of the tree chosen (click, the keyboard, Enter on the selected node).
    void ClickCartella(const QString &chiave);
    // A file of the list chosen.
    void ClickFile(const QString &chiave);
    // Fills the file list with the folder's image files, then its map files, then its
    // parameter-record files.
    void ElencoFile(const QString &cartella);

    // The commands of the folder side (0) and of the file side (1).
    void CopiaClick(int lato);
    void IncollaClick(int lato);
    void CancellaClick(int lato);
    void RinominaClick(int lato);
    void CreaClick();
    // Leaves the paste mode of a side.
    void EscoIncolla(int lato);

    // The screen's state. Folders are tool paths: PercorsoApp + "\USER_MAPS\..."; node
    // indexes count from 1 in each tree, -1 for none.
    const QString &CartellaCorrente() const { return cartellaCorrente_; }
    int NodoCorrente() const { return nodoCorrente_; }
    int NodoCartella() const { return nodoCartella_; }
    const QString &CartellaCopiata() const { return cartellaCopiata_; }
    const QString &FileCorrente() const { return fileCorrente_; }
    const QString &FileCopiato() const { return fileCopiato_; }
    int NodoFile() const { return nodoFile_; }

    platform::TreeView LMappe;
    platform::TreeView ListaFile;
    platform::ControlArray<platform::CommandButton> Copia{QStringLiteral("Copia")};
    platform::ControlArray<platform::CommandButton> Incolla{QStringLiteral("Incolla")};
    platform::ControlArray<platform::CommandButton> Cancella{QStringLiteral("Cancella")};
    platform::ControlArray<platform::CommandButton> Rinomina{QStringLiteral("Rinomina")};
    platform::CommandButton Crea, Esci;

private:
    void Dispongo();
    void TastiLato(int lato);
    void Tasti(int lato, bool mostrati);
    void Tasto(platform::CommandButton &tasto, bool mostrato);
    void IncollaUnita();
    void IncollaCartella();
    void CancelloUnita();
    // The list's nodes after a paste: those of the files replaced removed, the new files
    // added; the node of scelto chosen.
    void AggiornoNodiUnita(const QStringList &prima, const QStringList &dopo, const QString &scelto);
    int ImmagineMembro(const QString &nome) const;
    // Whether the list shows a file of that name: images and map files.
    static bool Elencato(const QString &nome);
    void FineModificaCartella(const QString &chiave, QString &testo, bool &annulla);
    void FineModificaFile(const QString &chiave, QString &testo, bool &annulla);
    void Tastiera(int &tasto, int maiuscole);
    void AzzeroCartella();
    void RicreoAlbero();
    int ImmagineBase() const;

    QString cartellaCorrente_;
    int nodoCorrente_ = -1;
    int nodoCartella_ = -1;
    QString cartellaCopiata_;
    QString fileCorrente_;
    QString fileCopiato_;
    int nodoFile_ = -1;
};

// Registers the screen under its form name, for the utilities group's option.
void RegistroArchMappe();

} // namespace screens
