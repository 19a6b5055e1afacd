#pragma once
// The archive of the recordings, a modal utility: the data sheets listed by brand and model
// (narrowed while they are typed), the sheet of the current line shown, the checked sheets
// deleted with their recordings and the folders they leave empty, the checked recordings
// exported to a folder chosen in EsportaFile.
#include "acquisitions/SchedaDati.h"

#include <functional>

namespace acquisitions {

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
    void CambioTesto(int i) override;
    void Esco() override;

private:
    struct Linea
    {
        QString marca;   // characters 1 to 50 of the line
        QString modello; // characters 51 to 100
        QString file;    // the hidden identifier, as stored
    };
    std::vector<Linea> LineeSpuntate() const;
    void CancelloDir(const PercorsoDati &percorso);
    // One checked line of the export; false ends it with the status already set.
    bool EsportoLinea(const Linea &l, bool &saltata);
    void Stato(const QString &testo);
    void StatoErrore(int errore);
    void DispongoArchivio();
};

} // namespace acquisitions
