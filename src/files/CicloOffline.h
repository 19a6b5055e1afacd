#pragma once
// The file cycle every offline editor goes through: FILE opens a set, SALVA saves the edits
// under a chosen name, ESCI leaves. The cycle asks the dialog, checks what the editor reads,
// copies and rebuilds the set's members and keeps FileOffline; the editor brings what is its
// own: the members it reads, its check, its change test, its reader and writer, its saved
// copies and its messages.
//
// Opening only reads the set: what the open makes from it (the parameter file from the image)
// goes to the set's working copy (CopiaParametri), which the editor reads and SALVA carries
// into the set it writes. A set opened and left unchanged is byte for byte as it was, and a
// write-protected set opens as any other.
//
// - FILE with changes (KPW edition): Yes opens another set only after a successful SALVA;
//   Cancel, or the question closed, keeps the set and its edits; No goes on. The members the
//   editor reads are then checked whole (ControlloMembro), and its own limits after
//   (ControlloValori): a set that fails is refused with the editor's message and the file
//   and line at fault, and the editor stays on the set it showed before, under that set's
//   name (empty when there was none). A cancelled dialog leaves no set open.
// - SALVA (KPW edition only): the check; the dialog; the open set and the chosen path both
//   in the archive (the user archive, in the KPW edition also the edition's maps folder),
//   else nothing is made or written and the save fails; the chosen folder made and asked
//   whether it takes the set (platform::writeRefusal): when it does not, the installer is
//   told why and asked for another name (the dialog again), nothing written; then the new
//   set made whole beside the chosen one under hidden names: the open set's members copied
//   (the members the editor writes must exist, a missing other member is skipped), the
//   parameter member taken from the set's working copy (the file the editor read), the
//   editor's writer, the image rebuilt from the parameter member whenever the editor wrote
//   it; only then does it take the chosen set's place in one step, every member of the set
//   there with it (SostituiscoSet: a set saved over another is never left mixed, and a
//   failure leaves the set there byte for byte). A refused check, a cancelled dialog or a
//   failed step puts back FileOffline, the path shown and the saved copies: the edits stay
//   pending and nothing tells the installer they were saved.
// - ESCI with changes (KPW edition): Yes leaves only after a successful SALVA; No leaves;
//   Cancel stays.
// - Outside the KPW edition nothing is written. Leaving a set (another opened, the dialog
//   cancelled, ESCI, a save under another name) drops its working copy.
#include "files/FileTaratura.h"

#include <QString>

#include <functional>
#include <optional>

namespace files {

// The members an editor's writer writes.
struct MembriScritti
{
    bool parametri = false;
    bool mappe = false;
};

// How an editor reads a member: not at all, when it exists, or always (missing, the set is
// refused).
enum class Lettura { No, SeEsiste, Richiesto };

// The members an editor's reader reads.
struct MembriLetti
{
    Lettura parametri = Lettura::Richiesto;
    Lettura mappe = Lettura::No;
};

// The questions of the cycle.
enum class Domanda { CambiamentiFile, CambiamentiEsci };

class EditorOffline
{
public:
    virtual ~EditorOffline() = default;

    // The extension the dialogs are asked with (EstImmagine for most editors).
    virtual QString EstensioneApri() const;
    virtual QString EstensioneSalva() const;

    // True when every value passes; on false the editor has marked the first bad one.
    virtual bool ControlloDati() = 0;
    // Told after a refused check.
    virtual void ControlloFallito() = 0;
    // True when a value differs from its saved copy.
    virtual bool Cambiamenti() const = 0;

    // The members the reader reads; each is checked whole before Leggo.
    virtual MembriLetti Letti() const = 0;
    // The editor's own limits on what the set holds, once its members are whole: the first
    // value outside them (DannoSet::Tipo::FuoriLimiti), nullopt when there is none.
    virtual std::optional<DannoSet> ControlloValori(const FileTaratura &set) const;
    // The editor's text for a set it cannot read; the cycle adds the file and line at fault.
    virtual QString TestoRifiuto() const = 0;
    // A member was opened (its full path) and the set passed the checks: the editor reads
    // and shows it (FileTaratura::Aperto gives the files to read).
    virtual void Leggo(const QString &percorso) = 0;
    // The open was cancelled: no set is open.
    virtual void NessunSet() = 0;

    virtual MembriScritti Membri() const = 0;
    // Writes the editor's values into the set's members and makes its saved copies equal to
    // them; false when a member cannot be written.
    virtual bool Scrivo(const FileTaratura &set) = 0;
    // Takes the saved copies aside; the function returned puts them back.
    virtual std::function<void()> ConservoCopie() = 0;

    // The set's path as the editor shows it.
    virtual QString PercorsoMostrato() const = 0;
    virtual void MostroPercorso(const QString &percorso) = 0;
    // Told after a failed save step (the folder, a copy, the writer, the image).
    virtual void SalvataggioFallito() = 0;

    // The cycle's questions, Yes / No / Cancel: the answer code of VisualizzoMessaggio.
    // FILE asks [SEGNALAZIONI] "SEGNALAZIONE_57" ("TITOLO_1"), ESCI "SEGNALAZIONE_55"
    // ("TITOLO_2").
    virtual int Chiedo(Domanda domanda);
};

class CicloOffline
{
public:
    explicit CicloOffline(EditorOffline &editor) : editor_(editor) {}

    enum class EsitoFile { Aperto, Annullato, Tenuto, Rifiutato };
    // FILE. Tenuto: the set and its edits stay as they were. Rifiutato: the set picked does
    // not open or fails its check, refused with its message; the set open before stays.
    EsitoFile File();
    // SALVA: true when the set was written whole.
    bool Salva();
    // Writes the open set in place without the dialog (the working copy into its parameter
    // member, the editor's writer, the image rebuilt): true when written whole. The caller
    // keeps and puts back the saved copies on false.
    bool ScrivoNelSet();
    // ESCI: true when the editor may close.
    bool Esci();

private:
    // The first fault of the set picked for what the editor reads.
    std::optional<DannoSet> ControlloApertura(const QString &scelto) const;
    // Writes the editor's values into the set a, from the open set da (its working copy for
    // a's parameter member), as one replacement of the set at a; the working copies of both
    // go after a success.
    bool ScrivoSet(const FileTaratura &da, const FileTaratura &a);

    EditorOffline &editor_;
};

} // namespace files
