#pragma once
// The offline transient editor (tuning option 8 offline): it opens a calibration file set and
// shows the transient and release values of its parameter and map files on the frame the
// online screen shares (TelaioTranRil), by family as online (classic: tabs 0 to 3; film model:
// tabs 2 to 5, the open-loop tab 5 empty here). The editors are the online screen's, given no
// writers: every edit changes Valore only and nothing is checked while editing. SALVA (KPW
// edition) checks the family's values by this editor's own rules (film model or, with the
// throttle sensor, the grids; the changeover when it is in use; the cold start), a refusal
// naming the value that stops the save, then saves the set under a chosen name
// with its image rebuilt: the offline editors' file cycle with this editor's check, change
// test, reader and writer. MEMORIZZA and RIPRISTINA keep and bring back the family's values
// on screen only. Nothing is sent to the ECU.
#include "screens/VideataOffline.h"
#include "screens/transients/EditoriFreddoRitorno.h"
#include "screens/transients/EditoriTranRil.h"
#include "screens/transients/TelaioTranRil.h"

namespace screens {

class TranRilOff : public VideataOffline, public TelaioTranRil
{
public:
    explicit TranRilOff(QWidget *parent = nullptr);

    // The records of the open set were read.
    bool FileLetto() const { return SetValido(); }

    // The editors of the grids, thresholds and film model, and of the cold start and the
    // changeover, with their checks.
    EditoriTranRil &Editori() { return editori_; }
    EditoriFreddoRitorno &FreddoRitorno() { return freddoRitorno_; }

    // files::EditorOffline
    // SALVA's checks in their order, stopping at the first refusal (FILE's Yes too).
    bool ControlloDati() override;
    void ControlloFallito() override;
    bool Cambiamenti() const override;
    files::MembriLetti Letti() const override { return {files::Lettura::SeEsiste, files::Lettura::SeEsiste}; }
    QString TestoRifiuto() const override;
    void Leggo(const QString &percorso) override;
    void NessunSet() override;
    bool Scrivo(const files::FileTaratura &set) override;
    std::function<void()> ConservoCopie() override;
    void SalvataggioFallito() override;
    // Both questions ask "SEGNALAZIONE_57", FILE titled "TITOLO_1", ESCI "TITOLO_2".
    int Chiedo(files::Domanda domanda) override;

    platform::Label LabGrafico;

protected:
    // VideataOffline: the box being typed in counts as left (a grid's cell editor drops what
    // was typed without Enter, as its leaving does).
    void PrendoCasellaAttiva() override;

private:
    void CreoControlli();
    void ImpostoTesti();
    void Disposizione();
    QString Testo(const char *chiave) const;

    EditoriTranRil editori_;
    EditoriFreddoRitorno freddoRitorno_;
};

// Before a set is read: the current, saved and file copies of the four vectors and of
// DatiRitorno := 0, and the current and saved copies of SoglieTranRil 0..10; restore points,
// ParametriTR, the cold start and the open-loop records keep theirs.
void InitTranRil();

// Registers the editor under "TranRilOff" (tuning option 8 offline).
void RegistroTranRilOff();

} // namespace screens
