#pragma once
// The offline mapping-mode editor (tuning option 9 offline): the MARCIA and MINIMO sliders,
// the TON min field and the advanced box of ModiLight on the light line of a calibration file
// set, with nothing sent, no live data and no changeover button. It opens on the file dialog
// (FILE; the KPW edition lists parameter images, the others S-record images); the set's
// parameter and map images give M, Q and TON min ([ModiLightOff] "SEGNALAZIONE.1" and the
// corrections disabled when either is missing). SALVA (KPW edition) writes records 281..285
// and map lines 17..22 into a set of the chosen name through the offline editors' file cycle
// and rebuilds its image ("SEGNALAZIONE.2" when that fails). ESCI leaves; FILE and ESCI with
// changes (KPW edition) ask first.
//
// Offline a TON min change makes the new minimum QD the base of the MINIMO correction.
#include "screens/VideataOffline.h"
#include "screens/automapping/TelaioModiLight.h"

namespace screens {

class ModiLightOff : public VideataOffline, public TelaioModiLight
{
public:
    explicit ModiLightOff(QWidget *parent = nullptr);

    // The open set's two images were read.
    bool FileCaricato() const { return SetValido(); }

    // files::EditorOffline
    QString EstensioneApri() const override;
    QString EstensioneSalva() const override;
    bool ControlloDati() override { return true; }
    void ControlloFallito() override {}
    bool Cambiamenti() const override;
    files::MembriLetti Letti() const override { return {files::Lettura::Richiesto, files::Lettura::Richiesto}; }
    QString TestoRifiuto() const override;
    void Leggo(const QString &percorso) override;
    void NessunSet() override;
    files::MembriScritti Membri() const override { return {true, true}; }
    bool Scrivo(const files::FileTaratura &set) override;
    std::function<void()> ConservoCopie() override;
    void SalvataggioFallito() override;
    // ESCI with changes asks its own question (the cycle's "SEGNALAZIONE_55", "TITOLO_2").
    int Chiedo(files::Domanda domanda) override { return files::EditorOffline::Chiedo(domanda); }

    platform::ControlArray<platform::Label> DuePuntiFile{QStringLiteral("DuePuntiFile")};

protected:
    void LineaCambiata() override {}
    void PrendoCasellaAttiva() override { PrendoTonMin(); }

private:
    void Disposizione();
    // VisualizzoParametriModiLightOff: the line of the set read, the sliders where they are.
    void VisualizzoParametri();
};

// The editor's back colour on every model: light green.
constexpr std::uint32_t SfondoModiLightOff = 0xC0FFC0;

// Registers the editor under "ModiLightOff" (tuning option 9 offline).
void RegistroModiLightOff();

} // namespace screens
