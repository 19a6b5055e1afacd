#pragma once
// The offline installation editor: the installation, breakpoint and injector values of a
// calibration file set on disk, in the same installation frame as the online screen, with
// the readers, writers, change test and display routine they share (ModoOffline selects the
// file set). FILE opens a set (pressed once when the editor is first shown), SALVA saves it
// under a chosen name (KPW edition only), ESCI leaves asking first when there are changes:
// the offline editors' file cycle, with this editor's check, change test, reader and writer.
// A set is taken only whole: the cycle refuses a damaged one with this editor's message, and
// the set shown before stays.
#include "diagnostics/AvvisoDatabase.h"
#include "screens/VideataOffline.h"
#include "screens/installation/TelaioImpianto.h"

namespace screens {

class ImpiantoOff : public VideataOffline, public TelaioImpianto
{
public:
    explicit ImpiantoOff(QWidget *parent = nullptr);

    // FILE picks and reads a set; a damaged set is refused with its message.
    // Box 0 breakpoints, 1 injector, 2 none.
    void StatoAbilVideata(bool abilita, int box) override;
    bool FileCaricato() const { return SetValido(); }

    // EditorOffline
    bool ControlloDati() override { return TelaioImpianto::ControlloDati(); }
    files::MembriLetti Letti() const override { return {files::Lettura::Richiesto, files::Lettura::Richiesto}; }
    QString TestoRifiuto() const override;
    void Leggo(const QString &percorso) override;
    void NessunSet() override;
    void ControlloFallito() override;
    bool Cambiamenti() const override;
    files::MembriScritti Membri() const override { return {true, true}; }
    bool Scrivo(const files::FileTaratura &set) override;
    std::function<void()> ConservoCopie() override;
    void SalvataggioFallito() override;
    // ESCI with changes asks its own question (the cycle's "SEGNALAZIONE_55", "TITOLO_2").
    int Chiedo(files::Domanda domanda) override { return files::EditorOffline::Chiedo(domanda); }

    platform::Label LabOP0;

protected:
    bool CampoIniettoreModificabile(int campo) const override;
    void Chiudo() override;

private:
    void Dispongo();
    void Bit(ecu::ParametroCentralina &p, int bit, bool acceso);
    void ImpostoGestori();
    // The pressure-switch row (caption and list) shown and enabled, or hidden and disabled.
    void MostroPressostato(bool visibile);
    // After an installer's fuel choice: the fuel's injectors and gas-pressure conditioning.
    void RicaricoPerCarburante();
    // The cylinder counts of the set's hardware; every count the ECUs know when the
    // catalogue has no row for it, so that the set's own count can be shown and kept.
    void CaricoNumeroCilindri(const QString &codiceHardware);

    QString codiceHardware_;
    // A diagnostics database that the table of this opening could not read, told once.
    diagnostics::AvvisoDatabase avvisoDatabase_;
};

// Registers the editor as the tuning option 0 offline.
void RegistroImpiantoOff();

} // namespace screens
