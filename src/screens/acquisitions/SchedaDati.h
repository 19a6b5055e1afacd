#pragma once
// What the data sheet of a recording (Memorf) and its offline twin (MemorfOFF) share: the nine
// boxes of the sheet in the frame Scheda with their labels, the list of sheets ElencoEsi with
// the identifiers in the hidden NomeEsi, the buttons Memorizza and Esci, the box conventions
// (trimmed on entry, padded to their width on leaving, the key filter of the brand, model and
// identifier boxes), the list line, choosing a sheet, the messages and the layout.
#include "acquisitions/ArchivioDati.h"
#include "acquisitions/PercorsiArchivio.h"

#include "platform/forms/Forms.h"

namespace screens {

class VideataScheda : public platform::Form
{
public:
    static constexpr int NumeroBox = acquisitions::NumeroColonne;

    platform::Frame Scheda;
    platform::ControlArray<platform::TextBox> Inf_Scheda{QStringLiteral("Inf_Scheda")};
    platform::ControlArray<platform::Label> LabScheda{QStringLiteral("LabScheda")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ListBox ElencoEsi;
    platform::ListBox NomeEsi;
    platform::CommandButton Memorizza;
    platform::CommandButton Esci;

    // False only while the screen writes the box texts itself.
    bool FiltroAttivo = false;

    // The layout for the present size (each statement on its own).
    void Dispongo();

    // The key of a list line as the lookups and the archive's folders take it: the brand
    // trimmed, upper-cased and padded to 50, the model trimmed and padded to 50 (the
    // identifier is in NomeEsi at the same position).
    struct ChiaveElenco
    {
        QString marca;
        QString modello;
    };
    const ChiaveElenco &ChiaveRiga(int n) const { return chiavi_.at(std::size_t(n)); }

protected:
    VideataScheda(const QString &nome, QWidget *parent);
    ~VideataScheda() override;

    // Texts of the form's language section, the archive opened; false (list, sheet and
    // Memorizza disabled) when it cannot be. What the open met is told: a repair (what it
    // kept, where the damaged file is), a file another program holds, a file that cannot be
    // read (with a new archive offered, the old file kept aside).
    bool CaricoComune(int margine);
    // Why the archive is not open after CaricoComune, naming its file ("" when it is): for a
    // screen that keeps it in sight after the message.
    const QString &MotivoArchivioChiuso() const { return motivoChiuso_; }
    QString Testo(const QString &chiave) const;
    QString Testo(const QString &chiave, const QStringList &valori) const;

    // A change of a box's text, typed or pasted, that passed the key filter.
    virtual void CambioTesto(int i) { (void)i; }

    // Empties the list and adds a line per sheet the visitor takes (true goes on). The list's
    // Click is not the installer's while it is refilled. A walk the archive breaks off leaves
    // the lines read before it, and its reason in the result.
    bool ElencoInRiempimento() const { return riempio_; }
    acquisitions::EsitoArchivio RiempioElenco(const QString &marca, const QString &modello,
                                const std::function<bool(const acquisitions::SchedaArchivio &)> &prendo);
    // Algorithm of choosing the sheet of the selected line: the boxes filled from its row;
    // false when no line is selected or the row is not found.
    bool ScelgoScheda();
    // The frame's caption: the sheet's brand and model as the boxes hold them.
    virtual void ImpostoCaptionScheda();
    // The caption naming brand and model, or the sheet alone when both are empty.
    void CaptionScheda(const QString &marca, const QString &modello);

    // The first empty of brand, model and identifier told by its label (beep and message),
    // the focus left on it; false then.
    bool ChiaveCompleta();
    // A brand, model or identifier holding a character a key refuses (ControlloChiave): beep,
    // the focus to that box and the installer told which box and which character ([form]
    // "CARATTERENONAMMESSO"); false then.
    bool ChiaveAmmessa();
    // The row the boxes make, the identifier upper-cased and trimmed.
    acquisitions::SchedaArchivio SchedaDaiBox(qint64 riga) const;
    // A store that failed after writing its row: the row put back as it was (the sheet
    // before, rewritten; a new row, deleted).
    static void AnnulloScheda(const std::optional<acquisitions::SchedaArchivio> &prima, const acquisitions::SchedaArchivio &scritta);
    QString BoxTrim(int i) const { return Inf_Scheda(i).Text().trimmed(); }

    // Asks whether to replace the sheet of an existing key and its recording ([form]
    // "SOSTITUZIONE", No the default); true for Yes. Otherwise the focus goes to the
    // identifier box.
    bool ConfermoSostituzione();
    // The failures of a store: the generic text of a file error's code, else the screen's
    // "ERRORE" text, with the file or folder that failed and the system's reason.
    void MostroErroreFile(int errore, const QString &percorso, bool cartella = false);
    // The text of a file error: [ERRORI_GENERICI] "ERRORE.<n>" of its code, or altrimenti for
    // a code without one, then the file or folder and the system's reason.
    static QString TestoErroreFile(int errore, const QString &percorso, bool cartella, const QString &altrimenti);
    void MostroErrore(const QString &motivo);
    void MostroNomeNonValido();
    // The texts of the two above, and the box (with its beep) they are shown in.
    QString TestoErrore(const QString &motivo) const;
    QString TestoNomeNonValido() const;
    void MostroAvviso(const QString &testo);
    // An archive open for reading alone refuses to store or delete: told, naming its file;
    // true when refused.
    bool RifiutoSolaLettura();

    void ChiudoArchivio();
    // Esci and Esc act only while the main window is enabled.
    static bool FinestraPrincipaleAbilitata();

    // Esci's work, which each screen does its own way.
    virtual void Esco() = 0;
    // Whether Esci and Esc may leave now (a screen may ask first); true by default.
    virtual bool LascioScheda() { return true; }

private:
    void CreoControlli();
    // The installer told what the archive's open met; the archive's state afterwards.
    bool DicoArchivio(bool aperto);
    void ImpostoTesto(int i, const QString &testo);
    void EntroBox(int i);
    void LascioBox(int i);
    void ChangeBox(int i);
    void TastoBox(int i, int &ascii);

    QString sezione_;
    std::vector<ChiaveElenco> chiavi_;
    QString motivoChiuso_;
    std::array<QString, NumeroBox> ultimoTesto_;
    bool scrivo_ = false;
    bool riempio_ = false;
};

} // namespace screens
