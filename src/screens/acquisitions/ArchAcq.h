#pragma once
// The archive of the recordings, a modal utility: the data sheets listed by brand and model
// (narrowed while they are typed), the sheet of the line the installer chooses shown, the
// checked sheets deleted with their recordings and the folders they leave empty, the checked
// recordings exported to a folder chosen in EsportaFile (the end text counting what was
// copied, replaced and skipped).
#include "screens/acquisitions/SchedaDati.h"

#include <functional>

namespace screens {

class ArchAcq : public VideataScheda
{
public:
    explicit ArchAcq(QWidget *parent = nullptr);

    platform::Label Segnalazione;
    platform::CommandButton Esporta;
    platform::CommandButton Cancella;

    // The list of the sheets whose brand and model begin with the boxes' texts, from the
    // index seek on and stopping at the first sheet that fails.
    void RicostruiscoElenco();
    void Cancello();
    void Esporto();

    // Shows the export folder dialog; tests put the installer's choice in its place.
    static std::function<void()> &SceltaCartella();

protected:
    // A brand or model typed is the list's filter: the frame then names no sheet.
    void CambioTesto(int i) override;
    void Esco() override;
    // The frame names the sheet chosen from the list, not the filter typed in its boxes.
    void ImpostoCaptionScheda() override;

private:
    struct Linea
    {
        QString marca;   // the line's key (ChiaveRiga): brand and model padded to 50
        QString modello;
        QString file;    // the hidden identifier, as stored
    };
    std::vector<Linea> LineeSpuntate() const;
    // A line's key as the ticks are kept across a rebuild of the list.
    static QString ChiaveSpunta(const Linea &l);
    // The delete question with the brand, model and identifier of the sheets that go (the
    // first ten, and how many more).
    QString DomandaCancellazione(const std::vector<Linea> &linee) const;
    void CancelloDir(const acquisitions::PercorsoDati &percorso);
    // What an export did, for its end text.
    struct ContoEsportazione
    {
        int copiate = 0;
        int sostituite = 0;   // copies over a file the folder held already
        int senzaFile = 0;    // sheets without a recording
        int stessoFile = 0;   // the destination was the recording itself
    };
    // The names of the copies of the checked lines, in their order: the identifier, or, for
    // an identifier two of them share, brand_model_identifier, so that no copy replaces
    // another of the same export.
    static std::vector<QString> NomiEsportazione(const std::vector<Linea> &linee);
    // One checked line copied to destinazione; false ends the export with the status set.
    bool EsportoLinea(const Linea &l, const QString &destinazione, ContoEsportazione &conto);
    // The status line, red for a failure.
    void Stato(const QString &testo, bool errore = true);
    // A file error: its generic text, the file or folder and the system's reason.
    void StatoErrore(int errore, const QString &percorso, bool cartella = false);
    void DispongoArchivio();

    // Without the archive neither Export nor Delete can work: both stay disabled and the
    // status line says why.
    bool archivioAperto_ = false;
    // Brand and model of the sheet the boxes show, chosen from the list; empty for none.
    QString marcaMostrata_;
    QString modelloMostrato_;
    // Ticked sheets the typed filter hides: ticked again when the list shows them again.
    QStringList spuntateNascoste_;
};

} // namespace screens
