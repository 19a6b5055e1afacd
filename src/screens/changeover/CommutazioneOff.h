#pragma once
// The offline changeover editor (tuning option 7 offline): the 21 changeover parameters of a
// calibration file set on the two pages of TelaioCommutazione, without state lines and
// without any exchange with the ECU.
//
// It opens on the file dialog (FILE); the set's parameter file is read (the pages stay
// disabled when it cannot be), SALVA (KPW edition) checks the texts and saves under a chosen
// name through the offline editors' file cycle (records 201..223, then the image rebuilt),
// ESCI leaves. Leaving a box only reformats it and stores its value. AVANZATE disables FILE and
// SALVA until the main page comes back. FILE and ESCI with changes (KPW edition) ask
// [SEGNALAZIONI] "SEGNALAZIONE_57": Yes goes on only once the set is saved (invalid values
// tell [CommutazioneOff] "SEGNALAZIONE.1" and keep the set open), No drops the edits, Cancel
// stays.
#include "screens/VideataOffline.h"
#include "screens/changeover/TelaioCommutazione.h"

namespace screens {

class CommutazioneOff : public VideataOffline, public TelaioCommutazione
{
public:
    explicit CommutazioneOff(QWidget *parent = nullptr);

    // The open set's parameter file was read.
    bool FileCaricato() const { return SetValido(); }

    // files::EditorOffline
    bool ControlloDati() override;
    void ControlloFallito() override;
    bool Cambiamenti() const override;
    QString TestoRifiuto() const override;
    void Leggo(const QString &percorso) override;
    void NessunSet() override;
    bool Scrivo(const files::FileTaratura &set) override;
    std::function<void()> ConservoCopie() override;
    void SalvataggioFallito() override;
    int Chiedo(files::Domanda domanda) override;

    platform::ControlArray<platform::Label> DuePuntiFile{QStringLiteral("DuePuntiFile")};

protected:
    void Lasciata(int voce) override;
    void AvanzataMostrata() override;
    void PrincipaleMostrata() override;
    void PrendoCasellaAttiva() override;

private:
    void Disposizione();
    void Avviso(const char *chiave) const;
    // Every Valore and ValoreSalvato 0.
    static void InitCommutazione();

    // The check runs for the save a question offered: its failure is told.
    bool dopoDomanda_ = false;
};

// Registers the editor under "CommutazioneOff" (tuning option 7 offline).
void RegistroCommutazioneOff();

} // namespace screens
