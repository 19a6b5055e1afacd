#pragma once
// The offline editor of the throttle-position (TPS) calibration (tuning option 3 offline): it
// opens a calibration file set, shows the TPS calibration of its parameter file, lets the
// installer say whether the sensor is fitted and type the sensor's electrical minimum and
// maximum (converter counts), computes the calibration from them on a still chart, and in
// the KPW edition saves the set under a chosen name with its image rebuilt: the offline
// editors' file cycle with this editor's check, change test, reader and writer.
#include "diagnostics/AvvisoDatabase.h"
#include "platform/forms/LineShape.h"
#include "platform/forms/PictureBox.h"
#include "screens/VideataOffline.h"
#include "screens/sensors/TPS.h"
#include "screens/sensors/TelaioTPS.h"

namespace screens {

// The calibration computed from a typed minimum and maximum. A reading above 700 marks a
// sensor whose reading falls as the throttle opens: both readings are then taken as
// 1023 - reading while they are compared and drawn. The pair is accepted when the maximum is
// more than 150 counts above the minimum; the calibration is then offset = minimum x 8,
// constant 5600 and gain 3800 / (maximum - minimum) x 1024 rounded half up (negative for an
// inverted sensor), minimum and maximum in raw counts again.
struct CalibrazioneTPS
{
    bool invertito = false;
    double lineaMinimo = 0;     // the minimum line of the chart
    double lineaSoglia = 0;     // the threshold line, 150 counts above it
    bool accettata = false;
    double lineaMassimo = 0;    // the maximum line, when accepted
    double minimo = 0, massimo = 0;
    double offset = 0, amplificazione = 0, costante = 0;
};
CalibrazioneTPS CalcoloCalibrazioneTPS(double minimo, double massimo);

class TPSOff : public VideataOffline, public VistaTaraturaTPS
{
public:
    explicit TPSOff(QWidget *parent = nullptr);

    // The TPS records of the open set were read.
    bool FileValido() const { return SetValido(); }
    // Whether the last computation accepted the typed pair.
    bool CalibrazioneAccettata() const { return accettata_; }
    bool TPSInvertito() const { return invertito_; }

    // The installer's choice of a sensor option.
    void OpzioneSensore(int indice);
    // Starts editing the minimum and maximum.
    void IniTarTPSClick();
    // Ends the edit keeping the computed calibration; false (beep, the maximum focused) while
    // the typed pair is refused or gives values the ECU's words cannot hold.
    bool ConfermaTPSClick();
    // Ends the edit giving back the calibration it started from.
    void AnnullaTPSClick();
    // The calibration from the two value boxes, drawn on the chart.
    void CalcoloCalTPS();

    // VistaTaraturaTPS
    void MostroMinMax(const QString &minimo, const QString &massimo) override;
    void SelezionoSensore(int indice) override;
    void AzzeroSensore() override;
    void MostroPannello(bool visibile) override;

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

    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::Frame BoxTPS;
    platform::ControlArray<platform::OptionButton> AbilSensTPS{QStringLiteral("AbilSensTPS")};
    platform::CheckBox AbilDiagnosi;
    platform::Panel P_TPS;
    platform::ControlArray<platform::TextBox> DatiTarTPS{QStringLiteral("DatiTarTPS")};
    platform::ControlArray<platform::Label> LabTarTPS{QStringLiteral("LabTarTPS")};
    platform::PictureBox GraficoTPS, BoxScalaXTPS, BoxScalaYTPS;
    platform::LineShape ScalaXTPS{&BoxScalaXTPS}, ScalaYTPS{&BoxScalaYTPS};
    platform::LineShape MinimoTPS{&GraficoTPS}, MassimoTPS{&GraficoTPS};
    platform::ControlArray<platform::LineShape> SogliaTPS{QStringLiteral("SogliaTPS")};
    platform::Label Informo, Msg_TPS, NomeTPS;
    platform::CommandButton IniTarTPS, ConfermaTPS, AnnullaTPS;
    platform::PictureClip Cancella;

private:
    TelaioTPS Telaio();
    void CreoControlli();
    void ImpostoTesti();
    void ImpostoCaselle();
    void PreparoGrafico();
    void Disposizione();
    // The value boxes open for typing (white, black text) or locked (black, green text).
    void CaselleModificabili(bool modificabili);
    // Leaving the edit with the screen's message: the buttons of the set back.
    void FineModifica(const char *messaggio);
    // The typed pair refused, with the rule it breaks.
    QString TestoRifiutoCoppia();
    void Linea(platform::LineShape &linea, double y, platform::Colour colore);
    // The minimum, threshold and maximum lines of the set's minimum and maximum.
    void LineeDelSet();
    QString Testo(const char *chiave) const;
    QString Testo(const QString &chiave) const;
    QString Testo(const QString &chiave, const QStringList &valori) const;

    bool accettata_ = true;
    bool invertito_ = false;
    // A diagnostics database that the table of this opening could not read, told once.
    diagnostics::AvvisoDatabase avvisoDatabase_;
};

// Registers the editor under "TPSOff" (tuning option 3 offline).
void RegistroTPSOff();

} // namespace screens
