#pragma once
// What both mapping-mode editors carry, online (ModiLight) and offline (ModiLightOff): the
// MINIMO frame BoxTar(0) (slider ModiQD, LabB(0), the position DatoDC(3)) and the MARCIA frame
// BoxTar(1) (ModiM, LabB(2), DatoDC(0)); the six live values Labdc / DatoM with their units
// LabTT(11..16); the two small charts Grafico (lambda 1, with SegnaLambda) and Grafico1
// (petrol injection time) under their titles LabGrafico(0..1); the advanced box BoxMolt
// (M DatoDC(5), Q DatoDC(1), minimum QD DatoDC(4), the TON min field DatoTOn, the changeover
// values DatoTT2(0..4) and bars BarraTT2(0..1)) opened by Avanzate and closed by OKErr; the
// message line Segnalazione and Esci.
//
// The sliders run from -100 to 100 (steps 1 and 10); a position put by code never acts (the
// slider is disabled while it is set). A position the installer gives acts only while the
// slider is enabled, CambiamentiAbilitati holds and the editor allows it (the link, online);
// MINIMO at -100 goes on to -99 and acts once with -99. The TON min field takes digits, one
// decimal separator (typed "." or ","), Backspace, a blank (empties it) and Enter (on to the
// next control); leaving it applies the editors' rule (ComandiModiLight.h).
#include "platform/forms/Forms.h"
#include "platform/forms/PictureBox.h"

#include <QString>

namespace screens {

class TelaioModiLight
{
public:
    // The controls made on the form; their captions from the section given.
    TelaioModiLight(platform::Form &form, QString sezione, bool offline);
    virtual ~TelaioModiLight();

    // The captions of the frames, labels, box and buttons; LabTT(18), the unit of the minimum
    // QD, shown on the V93M, TKR and TKR+HVP models only.
    void ImpostoTestiTelaio();
    // The back colour of the form, the frames and the box.
    void ColoroTelaio(const QColor &sfondo);

    // Both sliders on their CorrezioniLight positions without acting, and the line's texts.
    void PosizionoCorrezioniTelaio(int minimo, int marcia);
    void MostroLineaTelaio(const QString &qdMinimo, const QString &m, const QString &q, const QString &tonMin);
    // The two frames and Avanzate enabled or not.
    void AbilitoCorrezioni(bool abilitate);

    // The MINIMO and MARCIA frames centred at frazione and 1 - frazione of the form's width
    // at alto, the live values in two columns of three under them, the charts under those
    // with their titles, Avanzate right-aligned under the live values, Segnalazione above the
    // exit buttons.
    void DisponoTelaio(int larghezza, int altezza, int alto, double frazione);
    // BoxMolt opened at that height, centred across the form.
    void AproBoxMolt(int alto);

    platform::ControlArray<platform::Frame> BoxTar{QStringLiteral("BoxTar")};
    platform::Slider ModiM, ModiQD;
    platform::ControlArray<platform::Label> LabB{QStringLiteral("LabB")};
    platform::ControlArray<platform::Label> DatoDC{QStringLiteral("DatoDC")};
    platform::ControlArray<platform::Label> Labdc{QStringLiteral("Labdc")};
    platform::ControlArray<platform::Label> DuePuntiM{QStringLiteral("DuePuntiM")};
    platform::ControlArray<platform::Label> DatoM{QStringLiteral("DatoM")};
    platform::ControlArray<platform::Label> LabTT{QStringLiteral("LabTT")};
    platform::ControlArray<platform::Label> LabGrafico{QStringLiteral("LabGrafico")};
    platform::PictureBox Grafico, Grafico1;
    platform::Label SegnaLambda;
    platform::PictureClip Cancella, ScrollGrafico;
    platform::CommandButton Avanzate;
    platform::Frame BoxMolt;
    platform::TextBox DatoTOn;
    platform::ControlArray<platform::Label> DatoTT2{QStringLiteral("DatoTT2")};
    platform::ControlArray<platform::ProgressBar> BarraTT2{QStringLiteral("BarraTT2")};
    platform::CommandButton OKErr;
    platform::Label Segnalazione;

    // The slider handlers act only while this holds.
    bool CambiamentiAbilitati = true;
    // The field's text when it got the focus.
    QString TestoPrecedenteTOn;

protected:
    // The editor allows a slider move to act (online: the link is up).
    virtual bool CorrezioniPossibili() const { return true; }
    // After a slider or TON min change stored its values: the editor sends them (online).
    virtual void LineaCambiata() = 0;
    // The form's section text.
    QString Testo(const QString &chiave) const;
    // The TON min field left (its rule applied) when it holds the focus: a key or a shortcut
    // leaves it no lost focus.
    void PrendoTonMin();

    platform::Form &form_;
    const bool offline_;

private:
    void CreoControlli();
    void ImpostoGestori();
    void CambioMarcia();
    void CambioMinimo();
    void LascioTonMin();
    void MostroDopoModifica();

    QString sezione_;
};

} // namespace screens
