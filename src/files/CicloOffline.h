#pragma once
// The file cycle every offline editor goes through: FILE opens a set, SALVA saves the edits
// under a chosen name, ESCI leaves. The cycle asks the dialog, copies and rebuilds the set's
// members and keeps FileOffline; the editor brings what is its own: its check, its change
// test, its reader and writer, its saved copies and its messages.
//
// - FILE with changes (KPW edition): Yes opens another set only after a successful SALVA;
//   Cancel, or the question closed, keeps the set and its edits; No goes on.
// - SALVA (KPW edition only): the check; the dialog; the open set and the chosen path both
//   in the archive (the user archive, in the KPW edition also the edition's maps folder),
//   else nothing is made or written and the save fails; the chosen folder made; when the set is
//   another, the old set's members copied there (the members the editor writes must exist,
//   a missing other member is skipped); the editor's writer; the image rebuilt from the
//   parameter member whenever the editor wrote it. A refused check, a cancelled dialog or a
//   failed step puts back FileOffline, the path shown and the saved copies: the edits stay
//   pending and nothing tells the installer they were saved.
// - ESCI with changes (KPW edition): Yes leaves only after a successful SALVA; No leaves;
//   Cancel stays.
// - Outside the KPW edition nothing is written; leaving a set (FILE, ESCI) deletes its
//   parameter member only when the open made it from the image.
#include "files/FileTaratura.h"

#include <QString>

#include <functional>

namespace files {

// The members an editor's writer writes.
struct MembriScritti
{
    bool parametri = false;
    bool mappe = false;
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

    // A member was opened (its full path): the editor reads and shows the set.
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

    enum class EsitoFile { Aperto, Annullato, Tenuto };
    // FILE. Tenuto: the set and its edits stay as they were.
    EsitoFile File();
    // SALVA: true when the set was written whole.
    bool Salva();
    // ESCI: true when the editor may close.
    bool Esci();

private:
    // Outside the KPW edition: the open set's parameter member goes when this open made it.
    void LascioSet();

    EditorOffline &editor_;
};

} // namespace files
