#pragma once
// What every offline editor of a calibration file set is built on: a form on the offline
// editors' file cycle with its buttons FILE, ESCI and SALVA (SALVA shown in the KPW edition
// only) and the label of the open set; FILE pressed once when the editor is first shown, so
// that it opens on its file dialog; Esc without Shift, Ctrl or Alt pressing ESCI while ESCI
// is enabled; leaving (ESCI, Esc, or the form closed from outside) through the cycle, then
// back to the main menu. The editor brings what the cycle asks of it; the frame answers for it
// what most editors answer alike (the members read and written, the save question, the saved
// copies), and keeps whether the open set was read, with FILE and SALVA following it.
#include "files/CicloOffline.h"

#include "platform/forms/Forms.h"

namespace screens {

// Where the row of the open set sits (twips): its caption's left and top, the widths of the
// caption and of its ": ", their height and the height of the box of the path.
struct RigaNomeFile
{
    int sinistra = 150, alto = 100;
    int etichetta = 1100, duePunti = 150;
    int altezza = 330, altezzaNome = 500;
};

class VideataOffline : public platform::Form, protected files::EditorOffline
{
public:
    ~VideataOffline() override;

    // FILE: what the cycle did.
    files::CicloOffline::EsitoFile TastoFileClick();
    // SALVA: true when the set was written whole.
    bool TastoSalvaClick();
    // ESCI: true when the editor closes.
    bool EsciClick();

    platform::CommandButton Esci, TastoFile, TastoSalva;
    platform::Label NomeFileSelezionato;
    // The captions the editor loads on its rows: LabOP(0) the open set's.
    platform::ControlArray<platform::Label> LabOP{QStringLiteral("LabOP")};

    // The open set's records were read: what the editor shows is the set's, SALVA may write it.
    bool SetValido() const { return setValido_; }

    // files::EditorOffline: the path shown is the label's.
    QString PercorsoMostrato() const override;
    void MostroPercorso(const QString &percorso) override;
    // The parameter member read (it must exist) and written, the map member neither.
    files::MembriLetti Letti() const override { return {files::Lettura::Richiesto, files::Lettura::No}; }
    files::MembriScritti Membri() const override { return {true, false}; }
    // FILE and ESCI with changes both ask whether the set is to be saved: [SEGNALAZIONI]
    // "SEGNALAZIONE_57", titled "TITOLO_1".
    int Chiedo(files::Domanda domanda) override;
    // The saved copies taken aside: the parameter records.
    std::function<void()> ConservoCopie() override;

protected:
    // The form named nome (its objectName); the buttons captioned from [TASTI], ESCI and FILE
    // enabled, SALVA disabled until a set is read.
    explicit VideataOffline(const QString &nome, QWidget *parent);

    // The three buttons at the bottom of a form w x h twips: ESCI centred, its top 1.2 times
    // its height above the bottom; FILE 1.2 of its own widths to the left of ESCI, SALVA 1.2
    // widths of ESCI to its right, shown in the KPW edition only. Only places them: what is
    // enabled follows the set, not the size of the form.
    void DisponoTastiFile(int w, int h);
    // The label of the open set as a white box with a frame, its text wrapping.
    void PreparoNomeFile();
    // The row of the open set at the top of a form w twips wide: its caption, the ": " and the
    // box NomeFileSelezionato to 0.99 of the width (600 twips at least), where riga puts them.
    void DisponoNomeFile(platform::Label &etichetta, platform::Label &duePunti, int w, const RigaNomeFile &riga = {});

    void ImpostoSetValido(bool valido) { setValido_ = valido; }
    // FILE usable; SALVA usable when the open set was read, in the KPW edition only.
    void AbilitoTastiFile();
    // An information box with the text, titled [SEGNALAZIONI] "TITOLO_1".
    static void Segnalo(const QString &testo);
    // Why the editor's reader could not read the set picked (scelto): the cause it recorded,
    // its working copies named as the files they stand for (files::CausaDelScelto: the
    // parameter copy as the file picked), its words made here; a reason recorded as a text as
    // it stands; else that the file picked cannot be read. The reason is used up.
    static QString MotivoNonLetto(const QString &scelto, const files::FileTaratura &set);
    // The same for an editor that reads the set's own members (no working copy), or whose
    // parameter working copy is copia.
    static QString MotivoNonLetto(const QString &scelto, const QString &copia = QString());

    // Writes the open set in place, without the dialog (files::CicloOffline::ScrivoNelSet).
    bool ScrivoSetAperto() { return ciclo_.ScrivoNelSet(); }

    // Called by the cycle's steps before they look at the values: a value typed in the box
    // that has the focus counts (a key or a shortcut leaves it no lost focus).
    virtual void PrendoCasellaAttiva() {}
    // What the editor lets go of when it closes (a catalogue it opened).
    virtual void Chiudo() {}

    void showEvent(QShowEvent *event) override;

private:
    files::CicloOffline ciclo_{*this};
    bool setValido_ = false;
    bool filePremuto_ = false;
    bool chiusura_ = false;
};

} // namespace screens
