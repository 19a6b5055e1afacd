#pragma once
// The probe area both lambda screens carry, online and offline: the two probe buttons, the
// probe frame BoxSonda with each probe's enable panel (fitted pair and fault-code box) and its
// four option frames, the level frame with its four boxes, the chart panel of the calibration
// and the message line. The frame implements what the display routine does to these controls
// (VistaLambda) and the showing of one probe; what a click does is the screen's own.
//
// An option set from code is set quietly: its click is not raised, and the screen is told
// through OpzioneImpostata so that it shows what the choice shows, sending nothing.
#include "charts/GraficoVideata.h"
#include "platform/forms/Forms.h"
#include "platform/forms/LineShape.h"
#include "platform/forms/PictureBox.h"
#include "screens/lambda/Lambda.h"

#include <QString>

#include <optional>

namespace ecu {
struct CanaleCatalogo;
}

namespace screens {

// The chart of the calibration: 300 samples across.
constexpr double CampioniGraficoLambda = 300;

class TelaioLambda : public VistaLambda
{
public:
    // The controls are made on the form; their captions come from the section given.
    TelaioLambda(platform::Form &form, QString sezione);
    ~TelaioLambda() override;

    // The pair of a probe (0 or 1) by what it sets.
    platform::ControlArray<platform::OptionButton> &Coppia(OpzioneLambda coppia, int sonda);
    const platform::ControlArray<platform::OptionButton> &Coppia(OpzioneLambda coppia, int sonda) const;
    // The level boxes LambdaM(0), LambdaM(1), SogliaLL and SogliaLH.
    platform::TextBox &Casella(TestoLambda livello);

    // Captions of the frame from the section, by its keys.
    void ImpostoTestiTelaio();
    // The back colour of the frame's containers, option buttons and axis strips.
    void ColoroTelaio(platform::Colour sfondo);
    // The frame centred in a form of that width, under the probe buttons spread evenly.
    void DispongoTelaio(int larghezza);

    // Probe i shown (the other one's controls hidden): its button red, its levels in the
    // boxes, its option frames enabled and shown as visibile (the emulation frame enabled only
    // in the KPW edition with emulation available, SegnaleGiriLambda 1), its enable panel
    // shown; the probe caption and the chart title; the chart panel as visibile, the level
    // frame as visibile in the KPW edition; the message line emptied. No record changes and
    // nothing is sent.
    void MostroSonda(int sonda, bool visibile);

    // The chart drawn blank with its axes: time from inizio to fine (seconds, "#0", with the
    // sample axis's divisions), values of the channel's display range, 300 samples across.
    void PreparoGraficoLambda(double inizio, double fine, const ecu::CanaleCatalogo &valori,
                              const ecu::CanaleCatalogo &campioni);
    // Threshold line SogliaLambda(k) across the chart at the value, or hidden.
    void LineaSogliaLambda(int k, std::optional<double> valore);

    // VistaLambda
    QString Sezione() const override { return sezione_; }
    void SelezionoOpzione(OpzioneLambda coppia, int sonda, int bottone) override;
    void AzzeroOpzione(OpzioneLambda coppia, int sonda) override;
    bool OpzioneSelezionata(OpzioneLambda coppia, int sonda) const override;
    void Abilito(ControlloLambda controllo, int indice, bool abilitato) override;
    void Mostro(ControlloLambda controllo, int indice, bool visibile) override;
    void ColoroSonda(int sonda, const QColor &colore) override;
    void ImpostoTesto(TestoLambda testo, const QString &valore) override;
    QString Testo(TestoLambda testo) const override;
    int LunghezzaMassima(TestoLambda testo) const override;

    platform::ControlArray<platform::CommandButton> Sonda{QStringLiteral("Sonda")};
    platform::Frame BoxSonda;
    platform::ControlArray<platform::Panel> AbilSensLambda{QStringLiteral("AbilSensLambda")};
    platform::ControlArray<platform::OptionButton> AbilSensPrecat1{QStringLiteral("AbilSensPrecat1")};
    platform::ControlArray<platform::OptionButton> AbilSensPrecat2{QStringLiteral("AbilSensPrecat2")};
    platform::ControlArray<platform::CheckBox> AbilDiagnosi{QStringLiteral("AbilDiagnosi")};
    platform::ControlArray<platform::Frame> BoxS{QStringLiteral("BoxS")};
    platform::ControlArray<platform::OptionButton> DirInvPre1{QStringLiteral("DirInvPre1")};
    platform::ControlArray<platform::OptionButton> CorrTensPre1{QStringLiteral("CorrTensPre1")};
    platform::ControlArray<platform::OptionButton> EmulazionePre1{QStringLiteral("EmulazionePre1")};
    platform::ControlArray<platform::OptionButton> DifferenzialePre1{QStringLiteral("DifferenzialePre1")};
    platform::ControlArray<platform::OptionButton> DirInvPre2{QStringLiteral("DirInvPre2")};
    platform::ControlArray<platform::OptionButton> CorrTensPre2{QStringLiteral("CorrTensPre2")};
    platform::ControlArray<platform::OptionButton> EmulazionePre2{QStringLiteral("EmulazionePre2")};
    platform::ControlArray<platform::OptionButton> DifferenzialePre2{QStringLiteral("DifferenzialePre2")};
    platform::Frame BoxInfLambda;
    platform::ControlArray<platform::TextBox> LambdaM{QStringLiteral("LambdaM")};
    platform::TextBox SogliaLL, SogliaLH;
    platform::ControlArray<platform::Label> LTarLambda{QStringLiteral("LTarLambda")};
    platform::Panel BoxLambda;
    platform::CommandButton IniTarLambda, AvantiLambda, AnnullaLambda;
    platform::PictureBox GraficoLambda, BoxScalaXLambda, BoxScalaYLambda;
    platform::LineShape ScalaXLambda{&BoxScalaXLambda}, ScalaYLambda{&BoxScalaYLambda};
    platform::ControlArray<platform::LineShape> SogliaLambda{QStringLiteral("SogliaLambda")};
    platform::Label Informo, InformoS, NomeLambda;
    platform::ControlArray<platform::Label> LabTarLambda{QStringLiteral("LabTarLambda")};
    platform::ControlArray<platform::Label> DatiTarLambda{QStringLiteral("DatiTarLambda")};
    platform::Label Msg_Lambda;
    platform::PictureClip Cancella, ScrollGrafico;
    // The calibration chart on GraficoLambda, with its two axis strips.
    charts::GraficoVideata GraficoTaratura{GraficoLambda, Cancella, ScrollGrafico, CampioniGraficoLambda};

protected:
    // The installer's click on an option of a pair (bottone 0 or 1), selected; not raised for
    // a selection made from code.
    virtual void ClicOpzione(OpzioneLambda coppia, int sonda, int bottone) = 0;
    // A selection made from code: what the choice shows, nothing sent.
    virtual void OpzioneImpostata(OpzioneLambda /*coppia*/, int /*sonda*/, int /*bottone*/) {}

    platform::Form &form_;

private:
    void CreoSonda(int sonda);
    void CreoLivelli();
    void CreoGrafico();
    QString TestoSezione(const QString &chiave) const;

    QString sezione_;
    bool quieto_ = false;
};

// The captions of a pair's two options: the key's stem followed by 0 and 1.
QString ChiaveCoppia(OpzioneLambda coppia, int sonda);

} // namespace screens
