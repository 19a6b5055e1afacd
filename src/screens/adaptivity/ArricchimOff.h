#pragma once
// The offline self-adaptivity editor (tuning option 11 offline): the petrol, enrichment and
// state maps and the two enable flags of the map file of a calibration file set, on the
// shared frame of the online screen and the offline editors' file cycle. FILE opens a map
// file through the dialog (the dialog's extension EstMappe; the set's parameter file beside
// it, when there is one, gives the engine-speed signal, the sensors and probe 1's
// configuration); the display shows the saved copies; SALVA (KPW edition only) writes the map
// file alone, after the cycle has copied the old set's members to a new name; ESCI leaves,
// asking in the KPW edition when something changed. Outside the KPW edition FILE and SALVA are
// hidden and the exit deletes nothing: a map file opens as it is, no member is made for it.
// The predefined-maps box loads a file as a later load of the reader, kept as unsaved changes.
#include "screens/VideataOffline.h"
#include "screens/adaptivity/TelaioArricchim.h"

namespace screens {

class ArricchimOff : public VideataOffline, public TelaioArricchim
{
public:
    explicit ArricchimOff(QWidget *parent = nullptr);

    // The map file open was read.
    bool FileValido() const { return SetValido(); }

    // The open set shown from the screen's copies: axes, the saved maps with the state
    // colours, the state grid's tooltip, the boxes and tabs from the enable flags, the tab in
    // front the first enabled of petrol, enrichment, state.
    void VisualizzoDati();

    // files::EditorOffline
    QString EstensioneApri() const override;
    QString EstensioneSalva() const override;
    bool ControlloDati() override { return true; }
    void ControlloFallito() override {}
    bool Cambiamenti() const override;
    // The map file whole; the parameter file beside it whole when there is one.
    files::MembriLetti Letti() const override { return {files::Lettura::SeEsiste, files::Lettura::Richiesto}; }
    QString TestoRifiuto() const override;
    // A map file that cannot be read after all leaves the editor empty, no set open. Enrichment
    // cells outside -50..+50 % are shown as 0 %, petrol cells above 100 ms and states outside
    // 0..7 as they are, and all are named in a notice (AvvisoCelleFuoriLimiti).
    void Leggo(const QString &percorso) override;
    void NessunSet() override;
    files::MembriScritti Membri() const override { return {false, true}; }
    bool Scrivo(const files::FileTaratura &set) override;
    std::function<void()> ConservoCopie() override;
    void SalvataggioFallito() override;

    // A predefined map file: a later load of the reader, shown, kept as unsaved changes; a
    // file the reader refuses is told and changes nothing (false).
    bool CaricoMappePredefinite(const QString &percorso) override;

protected:
    void AbilitoUscita(bool abilitata) override { Esci.setEnabled(abilitata); }

private:
    void ImpostoTesti();
    void Apertura();
    void Disposizione();
    // Every grid and axis empty, the name cleared.
    void Svuoto();
};

// Registers the editor under "ArricchimOff" (tuning option 11 offline).
void RegistroArricchimOff();

} // namespace screens
