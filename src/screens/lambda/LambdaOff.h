#pragma once
// The offline editor of the two lambda probes (tuning option 4 offline): it opens a
// calibration file set and shows the probe settings of its parameter file in the probe area
// the online screen shares (TelaioLambda). The fitted and configuration options change the
// records only; in the KPW edition the four levels of the probe shown are calibrated by hand,
// each drawn as a dotted line across a still chart of 300 samples by 0..5000 mV, and SALVA
// saves the set under a chosen name with its image rebuilt: the offline editors' file cycle
// with this editor's check, change test, reader and writer. Nothing is sent to the ECU.
#include "diagnostics/AvvisoDatabase.h"
#include "platform/forms/LineShape.h"
#include "screens/VideataOffline.h"
#include "screens/lambda/TelaioLambda.h"

namespace screens {

// Where the manual calibration stands.
enum class FaseTaraturaLambda { Nessuna, Inizio, Valori };

class LambdaOff : public VideataOffline, public TelaioLambda
{
public:
    explicit LambdaOff(QWidget *parent = nullptr);

    // The parameter file of the open set was read.
    bool FileLetto() const { return SetValido(); }
    // The ECU software version of the last set opened (characters 6 to 8 of its software
    // identifier), 0 when it has none.
    int VersioneSoftwareSet() const { return versioneSet_; }
    FaseTaraturaLambda Fase() const { return fase_; }

    // The probe shown switched to i: its options, levels and panels; no record changes.
    void ClicSonda(int sonda);
    // The manual calibration of the probe shown: the start draws the four levels, the second
    // step opens the boxes, the confirmation keeps what they hold (unsaved until SALVA), the
    // cancellation gives the probe its saved levels back.
    void IniTarLambdaClick();
    void AvantiLambdaClick();
    void ConfermaLambdaClick();
    void AnnullaLambdaClick();
    // The four boxes into the probe's levels (a level typed above 32767 held there; a box
    // that still shows its level as read keeps the record's own value), each drawn as its line.
    void CalcoloCalLambda();

    // files::EditorOffline
    bool ControlloDati() override;
    void ControlloFallito() override;
    bool Cambiamenti() const override;
    QString TestoRifiuto() const override;
    void Leggo(const QString &percorso) override;
    void NessunSet() override;
    bool Scrivo(const files::FileTaratura &set) override;
    void SalvataggioFallito() override;

    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::CommandButton ConfermaLambda;
    platform::LineShape MinimoLambda{&GraficoLambda}, MassimoLambda{&GraficoLambda};

protected:
    // TelaioLambda
    void ClicOpzione(OpzioneLambda coppia, int sonda, int bottone) override;
    void OpzioneImpostata(OpzioneLambda coppia, int sonda, int bottone) override;
    // VideataOffline: the level box being typed in counts as left.
    void PrendoCasellaAttiva() override;

private:
    void CreoControlli();
    void ImpostoTesti();
    void ImpostoCaselle();
    void PreparoGrafico();
    void Disposizione();
    // A fitted option of probe p shown (bottone 1) or not: the probe's frames, the bit of
    // the fitted word, the chart, level and message panels, the fault-code box as the set
    // holds it. Nothing for a probe not shown.
    void OpzioneAbilitazione(int sonda, int bottone);
    void LivelloLasciato(TestoLambda livello);
    void CaselleBloccate(bool bloccate);
    // The calibration start, shown where the edition offers it.
    void MostroIniTar(bool visibile);
    // Leaving the calibration: the probe's controls and the file buttons back, the lines
    // hidden.
    void FineTaratura();
    void NascondoLinee();
    QString Testo(const char *chiave) const;

    int versioneSet_ = 0;
    FaseTaraturaLambda fase_ = FaseTaraturaLambda::Nessuna;
    bool fineInCorso_ = false;
    // A diagnostics database that the table of this opening could not read, told once.
    diagnostics::AvvisoDatabase avvisoDatabase_;
};

// For both probes the configuration word and the two thresholds, value and saved copy, := 0;
// the limits, the diagnosis flags and the fitted and emulation words keep theirs.
void InitLambda();

// Registers the editor under "LambdaOff" (tuning option 4 offline).
void RegistroLambdaOff();

} // namespace screens
