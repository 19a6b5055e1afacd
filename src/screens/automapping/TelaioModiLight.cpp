/*
 * Puts the correction sliders, live values, charts and advanced box on a host form, and turns the
 * user's edits into changes of the current line. The constructor creates the controls and ties
 * their handlers; texts, colours, values and places are then set through separate calls. An edit
 * takes one path: the handler checks that it may act, passes the new value to the matching
 * ModiLight function, shows the resulting line through MostroDopoModifica and ends with
 * LineaCambiata. Values set by the program must not take that path, so sliders are moved while
 * disabled, a state in which their handlers return at once.
 */
#include "screens/automapping/TelaioModiLight.h"

#include "ecu/automapping/StatoLight.h"
#include "screens/AvvisoLimiti.h"
#include "screens/Disposizione.h"
#include "screens/FiltroCaselle.h"
#include "screens/automapping/ComandiModiLight.h"
#include "screens/automapping/LightComune.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QApplication>

#include <algorithm>

namespace screens {

namespace {

using platform::Label;

constexpr int LarghezzaBoxTar = 3600;
constexpr int AltezzaBoxTar = 1500;
constexpr int LarghezzaBoxMoltModi = 6200;
constexpr int LarghezzaGrafico = 3600;
constexpr int AltezzaGrafico = 1500;

// The rows of the advanced box: the label, then the value label (>= 0), the bar (-1 - index)
// or the line value DatoDC (-10 - index), and the unit label (-1 none).
constexpr RigaMolt RigheMoltModi[] = {
    {0, -10 - 5, -1},   // M
    {1, -10 - 1, -1},   // Q
    {2, -10 - 4, 18},   // minimum QD
    {3, -100, 19},      // TON min: the field
    {4, 2, -1},         // fuel state
    {5, 1, -1},         // switch position
    {6, 4, -1},         // switch state
    {7, -1 - 1, 17},    // coolant progress
    {8, -1 - 0, -1},    // time progress
    {9, 0, 10},         // pressure difference, mbar
    {20, 3, 21},        // gas temperature, degrees
};

// A slider put on a position without its handler acting: disabled while it is set.
void PosizionoSenzaEffetto(platform::Slider &slider, int posizione)
{
    // CambioMarcia and CambioMinimo return when their slider is not enabled, so the value set in
    // between moves the slider without touching the line. The state read here is put back
    // afterwards.
    const bool abilitato = slider.Enabled();
    slider.setEnabled(false);
    slider.setValue(posizione);
    slider.setEnabled(abilitato);
}

} // namespace

// The controls come first and the handlers second, so the opening values set on the sliders reach
// no handler. The form is kept by reference and must outlive this object.
TelaioModiLight::TelaioModiLight(platform::Form &form, QString sezione, bool offline)
    : form_(form), offline_(offline), sezione_(std::move(sezione))
{
    CreoControlli();
    ImpostoGestori();
}

// These handlers capture this, and focus or value changes can still arrive while the controls are
// being taken down; emptied, they cannot call into an object half destroyed.
TelaioModiLight::~TelaioModiLight()
{
    DatoTOn.GotFocus = nullptr;
    DatoTOn.LostFocus = nullptr;
    DatoTOn.KeyPress = nullptr;
    ModiM.Change = nullptr;
    ModiQD.Change = nullptr;
}

// The section comes from the constructor, so the same controls can take their texts from the
// section of the screen that hosts them.
QString TelaioModiLight::Testo(const QString &chiave) const
{
    return shell::LeggoTesto(sezione_, chiave);
}

void TelaioModiLight::CreoControlli()
{
    platform::Form *f = &form_;
    // The two correction frames: MINIMO BoxTar(0), MARCIA BoxTar(1).
    struct Correzione
    {
        platform::Slider *slider;
        int etichetta;
        int valore;
    };
    // Ties each slider to its label and value: ModiQD has LabB(0) and DatoDC(3), ModiM has LabB(2)
    // and DatoDC(0). LabB(1) is the line at the bottom of the advanced box.
    const Correzione correzioni[] = {{&ModiQD, 0, 3}, {&ModiM, 2, 0}};
    for (int i = 0; i < 2; ++i) {
        platform::Frame &box = BoxTar.Load(i, f);
        box.Move(0, 0, LarghezzaBoxTar, AltezzaBoxTar);
        const Correzione &c = correzioni[i];
        c.slider->setParent(&box);
        // The limits go in before the value, so that 0 is not held to an earlier range.
        c.slider->setMin(MinimoCorrezione);
        c.slider->setMax(MassimoCorrezione);
        c.slider->setSmallChange(1);
        c.slider->setLargeChange(10);
        c.slider->setValue(0);
        c.slider->Move(200, 400, LarghezzaBoxTar - 400, 400);
        Label &l = LabB.Load(c.etichetta, &box);
        l.Move(200, 950, 1800, AltezzaRiga);
        Label &d = DatoDC.Load(c.valore, &box);
        d.Move(2100, 950, 1200, AltezzaRiga);
        d.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    // The six live values with their units.
    for (int i = 0; i < 6; ++i) {
        Labdc.Load(i, f).Move(0, 0, 2200, AltezzaRiga);
        DuePuntiM.Load(i, f).setCaption(QStringLiteral(": "));
        DuePuntiM(i).Move(0, 0, 150, AltezzaRiga);
        Label &d = DatoM.Load(i, f);
        d.Move(0, 0, 900, AltezzaRiga);
        d.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // LabTT 11..16 are the units of the live values, on the form; the numbers used by the
        // advanced box leave this run free.
        LabTT.Load(11 + i, f).Move(0, 0, 700, AltezzaRiga);
    }

    // The charts and their titles.
    for (int i = 0; i < 2; ++i) {
        LabGrafico.Load(i, f).Move(0, 0, LarghezzaGrafico, AltezzaRiga);
        LabGrafico(i).setAlignment(Qt::AlignCenter);
    }
    for (platform::PictureBox *g : {&Grafico, &Grafico1}) {
        g->setParent(f);
        g->Move(0, 0, LarghezzaGrafico, AltezzaGrafico);
        g->setBackColor(platform::colour::Black);
        g->setForeColor(platform::colour::Yellow);
        g->Cls();
    }
    // A child of Grafico, so the mark moves with the chart.
    SegnaLambda.setParent(&Grafico);
    SegnaLambda.Move(60, 60, 300, AltezzaRiga);
    SegnaLambda.setCaption(QStringLiteral("λ"));
    SegnaLambda.setForeColor(platform::colour::Yellow);

    Avanzate.setParent(f);
    Avanzate.Move(0, 0, 1800, AltezzaTasto);

    // The advanced box.
    BoxMolt.setParent(f);
    // The box opens over the other controls, which would show through an unfilled background.
    BoxMolt.setAutoFillBackground(true);
    int y = 300;
    for (const RigaMolt &r : RigheMoltModi) {
        LabTT.Load(r.etichetta, &BoxMolt).Move(150, y, 2900, AltezzaRiga - 20);
        if (r.valore >= 0) {
            // A row without a unit lends the value its unit's room: the switch's state texts
            // are read whole in every language.
            Label &d = DatoTT2.Load(r.valore, &BoxMolt);
            d.Move(3150, y, r.unita < 0 ? LarghezzaBoxMoltModi - 3150 - 300 : 1600, AltezzaRiga - 20);
            d.setAlignment(Qt::AlignCenter);
            d.setAutoFillBackground(true);
        } else if (r.valore == -100) {
            // The code -100 marks the typed field. It has to be tested before the next branch,
            // which would also accept it and read it as DatoDC(90).
            DatoTOn.setParent(&BoxMolt);
            DatoTOn.Move(3150, y, 1600, AltezzaRiga - 20);
            DatoTOn.setAlignment(Qt::AlignRight);
            DatoTOn.setMaxLength(5);
            // Enter moves the focus on, and losing the focus is what makes LascioTonMin take the
            // typed value.
            DatoTOn.setEnterMovesFocus(true);
        } else if (r.valore <= -10) {
            // Codes from -10 down name a line value: -15 is DatoDC(5), -11 is DatoDC(1) and -14 is
            // DatoDC(4).
            Label &d = DatoDC.Load(-10 - r.valore, &BoxMolt);
            d.Move(3150, y, 1600, AltezzaRiga - 20);
            d.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else {
            // What is left is -1 or -2, giving bar 0 for time and bar 1 for coolant.
            platform::ProgressBar &b = BarraTT2.Load(-1 - r.valore, &BoxMolt);
            b.Move(3150, y, 1600, AltezzaRiga - 60);
            b.setMin(0);
            b.setMax(100);
            b.setTextVisible(false);
        }
        if (r.unita >= 0)
            LabTT.Load(r.unita, &BoxMolt).Move(4850, y, 1200, AltezzaRiga - 20);
        y += AltezzaRiga;
    }
    LabB.Load(1, &BoxMolt).Move(150, y, 2900, AltezzaRiga - 20);
    y += AltezzaRiga + 60;
    OKErr.setParent(&BoxMolt);
    OKErr.Move((LarghezzaBoxMoltModi - 1200) / 2, y, 1200, AltezzaTasto);
    // The height follows the y reached, so a new row in the table makes the box taller. It stays
    // hidden and disabled until AproBoxMolt.
    BoxMolt.Move(0, 0, LarghezzaBoxMoltModi, y + AltezzaTasto + 150);
    BoxMolt.setVisible(false);
    BoxMolt.setEnabled(false);

    Segnalazione.setParent(f);
    Segnalazione.setWordWrap(true);
    Segnalazione.setAlignment(Qt::AlignCenter);
}

void TelaioModiLight::ImpostoGestori()
{
    ModiM.Change = [this] { CambioMarcia(); };
    ModiQD.Change = [this] { CambioMinimo(); };
    DatoTOn.GotFocus = [this] {
        // The text is kept before it is trimmed: LascioTonMin passes it on as the text the field
        // had before the edit.
        TestoPrecedenteTOn = DatoTOn.Text();
        DatoTOn.setText(DatoTOn.Text().trimmed());
    };
    // The key comes by reference, so the filter can change it before the field uses it; no minus
    // sign is accepted.
    DatoTOn.KeyPress = [this](int &tasto) { FiltroCasellaNumerica(DatoTOn, tasto, SegnoMeno::Mai, true); };
    DatoTOn.LostFocus = [this] { LascioTonMin(); };
    // -1 stands for no height given: the box then opens level with Avanzate.
    Avanzate.Click = [this] { AproBoxMolt(-1); };
    OKErr.Click = [this] {
        BoxMolt.setEnabled(false);
        BoxMolt.setVisible(false);
        // Comes before setFocus, because a disabled control cannot take the keyboard.
        Avanzate.setEnabled(true);
        // The keyboard stays on the screen, whose keys it serves.
        Avanzate.setFocus();
    };
}

void TelaioModiLight::ImpostoTestiTelaio()
{
    auto numerato = [this](const char *prefisso, int i) {
        return Testo(QString::fromLatin1(prefisso) + QString::number(i));
    };
    for (int i : BoxTar.indexes())
        BoxTar(i).setCaption(numerato("BOXTAR.", i));
    for (int i : LabB.indexes())
        LabB(i).setCaption(numerato("LABB.", i));
    for (int i : Labdc.indexes())
        Labdc(i).setCaption(numerato("LABDC.", i));
    for (int i : LabTT.indexes())
        LabTT(i).setCaption(numerato("LABTT.", i));
    for (int i : LabGrafico.indexes())
        LabGrafico(i).setCaption(numerato("LABGRAFICO.", i));
    BoxMolt.setCaption(Testo(QStringLiteral("BOXMOLT.0")));
    DatoTOn.setToolTip(Testo(QStringLiteral("DATOTON.TOOLTIPTEXT")));
    const QString tasti = QStringLiteral("TASTI");
    Avanzate.setCaption(shell::LeggoTesto(tasti, QStringLiteral("AVANZATE")));
    OKErr.setCaption(shell::LeggoTesto(tasti, QStringLiteral("OK")));
    // The unit beside the minimum QD is shown or hidden here, with the texts, according to
    // ModelloCommutatore; DisponoTelaio does not touch it.
    LabTT(18).setVisible(ModelloCommutatore());
}

void TelaioModiLight::ColoroTelaio(const QColor &sfondo)
{
    ColoroSfondo(form_, sfondo);
    for (int i : BoxTar.indexes())
        ColoroSfondo(BoxTar(i), sfondo);
    ColoroSfondo(BoxMolt, sfondo);
}

// Shows corrections that come from the program. The captions are written here because the slider
// handlers, which normally write them, do not act during PosizionoSenzaEffetto.
void TelaioModiLight::PosizionoCorrezioniTelaio(int minimo, int marcia)
{
    DatoDC(3).setCaption(QString::number(minimo));
    PosizionoSenzaEffetto(ModiQD, minimo);
    DatoDC(0).setCaption(QString::number(marcia));
    PosizionoSenzaEffetto(ModiM, marcia);
}

// Shows a whole line from texts already formatted, including the typed field; MostroDopoModifica,
// used after an edit, leaves that field alone.
void TelaioModiLight::MostroLineaTelaio(const QString &qdMinimo, const QString &m, const QString &q, const QString &tonMin)
{
    DatoDC(4).setCaption(qdMinimo);
    DatoDC(5).setCaption(m);
    DatoDC(1).setCaption(q);
    DatoTOn.setText(tonMin);
}

void TelaioModiLight::AbilitoCorrezioni(bool abilitate)
{
    // Disabling a frame also disables the slider inside it.
    BoxTar(0).setEnabled(abilitate);
    BoxTar(1).setEnabled(abilitate);
    Avanzate.setEnabled(abilitate);
}

// ---- the edits ---------------------------------------------------------------------------------

void TelaioModiLight::MostroDopoModifica()
{
    // The texts are read back from the current line after the change rather than worked out from
    // the slider, so the labels show what the change really gave.
    const TestiLinea t = TestiCorrentiModiLight();
    DatoDC(5).setCaption(t.M);
    DatoDC(1).setCaption(t.Q);
    DatoDC(4).setCaption(t.QDMinimo);
}

void TelaioModiLight::CambioMarcia()
{
    // Three conditions must hold: the slider is enabled (it is not during PosizionoSenzaEffetto),
    // changes are allowed, and a correction is possible. Otherwise neither the line nor the
    // caption changes.
    if (!ModiM.Enabled() || !CambiamentiAbilitati || !CorrezioniPossibili())
        return;
    const int v = ModiM.Value();
    DatoDC(0).setCaption(QString::number(v));
    // The position of the other slider goes along, so the change is made with both corrections
    // known.
    MarciaModiLight(v, ModiQD.Value());
    MostroDopoModifica();
    // Comes last, when the line and the labels already agree.
    LineaCambiata();
}

void TelaioModiLight::CambioMinimo()
{
    if (!ModiQD.Enabled() || !CambiamentiAbilitati || !CorrezioniPossibili())
        return;
    int v = ModiQD.Value();
    if (v < MinimoCorrezioneQD) {
        // The slider cannot rest at -100: it goes on to -99, which is what acts.
        v = MinimoCorrezioneQD;
        // Moving the slider in the ordinary way would call this handler again from inside itself.
        PosizionoSenzaEffetto(ModiQD, v);
    }
    DatoDC(3).setCaption(QString::number(v));
    MinimoModiLight(v);
    MostroDopoModifica();
    LineaCambiata();
}

// Takes the typed minimum. TestoTonMinModiLight returns the text to show, whether the entry was
// refused and, if there is one, the value to apply; the field is rewritten in every case.
void TelaioModiLight::LascioTonMin()
{
    // Kept apart because the field is overwritten before the notice, which has to quote what was
    // typed.
    const QString digitato = DatoTOn.Text();
    const EsitoTonMin esito = TestoTonMinModiLight(digitato, TestoPrecedenteTOn, offline_);
    DatoTOn.setText(esito.testo);
    if (esito.rifiutato)
        AvvisoFuoriLimitiCampo(Testo(QStringLiteral("LABTT.3")), digitato, LimiteTonMin(false), LimiteTonMin(true));
    // Without a value the line stays as it is and LineaCambiata is not called.
    if (!esito.valore)
        return;
    // The accepted text becomes the previous one, so a second pass without a new GotFocus, as when
    // the focus leaves after PrendoTonMin, starts from it.
    TestoPrecedenteTOn = esito.testo;
    TonMinModiLight(*esito.valore, ModiQD.Value(), offline_);
    MostroDopoModifica();
    LineaCambiata();
}

void TelaioModiLight::PrendoTonMin()
{
    // For actions that do not move the focus: the text still being typed is taken now rather than
    // when the field is left. Without the focus there is nothing pending.
    if (DatoTOn.hasFocus())
        LascioTonMin();
}

// ---- layout ------------------------------------------------------------------------------------

void TelaioModiLight::AproBoxMolt(int alto)
{
    // Stays disabled while the box is open; the handler of OKErr enables it again.
    Avanzate.setEnabled(false);
    const int w = form_.ScaleWidth();
    // Centred, and never past the left edge: on a form 12000 wide the box, 6200 wide, starts at
    // 2900.
    BoxMolt.Move(std::max(0, (w - BoxMolt.Width()) / 2), alto >= 0 ? alto : Avanzate.Top());
    // Needed because controls parented to the form later, such as Segnalazione, lie above the box.
    BoxMolt.raise();
    BoxMolt.setEnabled(true);
    BoxMolt.setVisible(true);
}

// Lays the controls out downwards from alto, each block using the places of the one before.
// frazione sets the centre of the first frame and, mirrored, that of the second: 12000 wide with
// 0.25 gives centres at 3000 and 9000, so left edges at 1200 and 7200.
void TelaioModiLight::DisponoTelaio(int larghezza, int altezza, int alto, double frazione)
{
    const int w = larghezza;
    BoxTar(0).Move(std::max(0, int(w * frazione) - LarghezzaBoxTar / 2), alto);
    BoxTar(1).Move(std::max(0, int(w * (1 - frazione)) - LarghezzaBoxTar / 2), alto);

    // Two columns of three live values, three equal gaps across the width.
    int yDati = alto + AltezzaBoxTar + 200;
    // Width of one item with its unit: 4050 with the sizes from CreoControlli. On a width of 12000
    // two items leave 3900, so the gaps are 1300 and the columns start at 1300 and 6650.
    const int larghezzaVoce = Labdc(0).Width() + DuePuntiM(0).Width() + DatoM(0).Width() + 100 + LabTT(11).Width();
    const int gap = std::max(0, (w - 2 * larghezzaVoce) / 3);
    const bool kpw = shell::edizione().EdizioneKPW;
    for (int i = 0; i < 6; ++i) {
        const int x = gap + (i / 3) * (larghezzaVoce + gap);
        const int y = yDati + (i % 3) * AltezzaRiga;
        Labdc(i).Move(x, y);
        DuePuntiM(i).Move(x + Labdc(i).Width(), y);
        DatoM(i).Move(DuePuntiM(i).Left() + DuePuntiM(i).Width(), y);
        LabTT(11 + i).Move(DatoM(i).Left() + DatoM(i).Width() + 100, y);
        // The gas items (2 and 5) only in the KPW edition, or always offline.
        const bool visibile = offline_ || kpw || (i % 3) != 2;
        for (QWidget *c : std::initializer_list<QWidget *>{&Labdc(i), &DuePuntiM(i), &DatoM(i), &LabTT(11 + i)})
            c->setVisible(visibile);
    }
    const int fineDati = yDati + 3 * AltezzaRiga;
    // The right edge follows LabTT(16), the unit of the last live value, which is placed even when
    // it is hidden; the button therefore stands in the same spot in every edition.
    Avanzate.Move(std::max(0, LabTT(16).Left() + LabTT(16).Width() - Avanzate.Width()), fineDati + 120);

    // The charts under the MINIMO (petrol time) and MARCIA (lambda) frames.
    const int yTitoli = Avanzate.Top() + Avanzate.Height() + 150;
    const int yGrafici = yTitoli + AltezzaRiga;
    // The charts take the left edges of the frames, so they follow frazione without a calculation
    // of their own.
    Grafico1.Move(BoxTar(0).Left(), yGrafici);
    Grafico.Move(BoxTar(1).Left(), yGrafici);
    LabGrafico(1).Move(Grafico1.Left(), yTitoli);
    LabGrafico(0).Move(Grafico.Left(), yTitoli);

    // The message line between the charts and the exit buttons.
    const int ySegnalazione = yGrafici + AltezzaGrafico + 60;
    // Leaves 2.4 button heights plus 60 free at the bottom for the exit buttons. When the charts
    // reach that far down, the message still keeps the height of one row.
    const int fine = altezza - int(2.4 * AltezzaTasto) - 60;
    Segnalazione.Move(Labdc(0).Left(), ySegnalazione, std::max(600, Grafico.Left() + Grafico.Width() - Labdc(0).Left()),
                      std::max(AltezzaRiga, fine - ySegnalazione));
}

} // namespace screens
