/*
 * Builds and drives the probe area of a lambda screen, which the derived screen completes by
 * answering ClicOpzione and, where it wants, OpzioneImpostata. The constructor makes the controls
 * of both probes in the same place, one set over the other; captions, colours and horizontal
 * positions come later from ImpostoTestiTelaio, ColoroTelaio and DispongoTelaio, and MostroSonda
 * then brings one probe into view. A user's click reaches the screen through the handlers set in
 * CreoSonda, while a selection from code goes through SelezionoOpzione with quieto_ raised, so the
 * two never mix. The display routine works on the same controls through the VistaLambda methods,
 * naming them by enumerators that are resolved here.
 */
#include "screens/lambda/TelaioLambda.h"

#include "charts/Disegno.h"
#include "ecu/Parametri.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/TestiLive.h"
#include "screens/FiltroCaselle.h"
#include "screens/lambda/LambdaComune.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QFont>
#include <QPalette>

#include <utility>
#include <vector>


namespace screens {

namespace {

using platform::Label;

// Geometry (twips): the probe buttons, the probe frame and what it holds.
constexpr int TopSonde = 720;
constexpr int LarghezzaSonda = 2415;
constexpr int AltezzaSonda = 495;
constexpr int TopBoxSonda = 1320;
constexpr int LarghezzaBoxSonda = 11655;
constexpr int AltezzaBoxSonda = 6200;
constexpr int TopAbilitazione = 360;   // under the frame's caption
constexpr int TopOpzioni = 1080;
constexpr int LarghezzaBoxS = 2775;
constexpr int AltezzaBoxS = 975;
constexpr int TopRiquadri = 2160;
constexpr int LarghezzaLivelli = 2535;
constexpr int AltezzaLivelli = 3375;
constexpr int LarghezzaPannello = 8175;
constexpr int AltezzaPannello = 3495;
// Inside the chart panel: the value strip, the plot, the time strip, the live values and the
// calibration buttons at the right.
constexpr int LarghezzaAsseY = 700;
constexpr int TopGrafico = 240;
constexpr int SinistraGrafico = 720;
constexpr int LarghezzaGrafico = 3945;
constexpr int AltezzaGrafico = 2625;
constexpr int AltezzaAsseX = 405;
constexpr int SinistraTasti = 5160;
constexpr int LarghezzaTasto = 2775;
constexpr int AltezzaTasto = 615;

// The upper threshold line; the lower one is green.
constexpr platform::Colour RossoSoglia = platform::Rgb(255, 64, 64);

// The position in this table is the frame's place within its probe: BoxS(4 * sonda + k) holds the
// pair Coppie[k]. MostroSonda and DispongoTelaio count on emulation being 2 and the differential
// pair 3, so a change of order must be carried there too.
constexpr OpzioneLambda Coppie[] = {OpzioneLambda::DirInv, OpzioneLambda::CorrTens, OpzioneLambda::Emulazione,
                                    OpzioneLambda::Differenziale};

} // namespace

// Probes count from 0 in code and from 1 in the keys: DirInv for probe 0 gives "DIRINVPRE1.", to
// which ImpostoTestiTelaio adds the option number, as in "DIRINVPRE1.0".
QString ChiaveCoppia(OpzioneLambda coppia, int sonda)
{
    const char *radice = "";
    switch (coppia) {
    case OpzioneLambda::DirInv: radice = "DIRINVPRE"; break;
    case OpzioneLambda::CorrTens: radice = "CORRTENSPRE"; break;
    case OpzioneLambda::Emulazione: radice = "EMULAZIONEPRE"; break;
    case OpzioneLambda::Differenziale: radice = "DIFFERENZIALEPRE"; break;
    case OpzioneLambda::AbilSens: radice = "ABILSENSPRECAT"; break;
    }
    return QString::fromLatin1(radice) + QString::number(sonda + 1) + u'.';
}

TelaioLambda::TelaioLambda(platform::Form &form, QString sezione) : form_(form), sezione_(std::move(sezione))
{
    // The buttons all start at the left edge, one upon the other; DispongoTelaio spreads them once
    // the form's width is known.
    for (int i = 0; i < ecu::NumeroSonde; ++i)
        Sonda.Load(i, &form).Move(0, TopSonde, LarghezzaSonda, AltezzaSonda);
    // The controls are members of this object and also Qt children of the form. A Qt parent
    // deletes the children it still has, so this object must go before the form does. Containers
    // are declared ahead of the single controls they hold, so those controls are destroyed first.
    BoxSonda.setParent(&form);
    BoxSonda.Move(0, TopBoxSonda, LarghezzaBoxSonda, AltezzaBoxSonda);
    for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda)
        CreoSonda(sonda);
    CreoLivelli();
    BoxLambda.setParent(&BoxSonda);
    BoxLambda.Move(3000, TopRiquadri, LarghezzaPannello, AltezzaPannello);
    CreoGrafico();
    Msg_Lambda.setParent(&BoxSonda);
    Msg_Lambda.setWordWrap(true);
    Msg_Lambda.Move(3000, TopRiquadri + AltezzaPannello, LarghezzaPannello, 450);
}

TelaioLambda::~TelaioLambda() = default;

// Both probes' controls get the same coordinates and are told apart by index alone: probe 0 has
// option frames 0 to 3, probe 1 has 4 to 7. Only hiding one set makes the other readable.
void TelaioLambda::CreoSonda(int sonda)
{
    // The enable panel: the fitted pair one above the other, the fault-code box beside them.
    platform::Panel &pannello = AbilSensLambda.Load(sonda, &BoxSonda);
    pannello.Move(360, TopAbilitazione, LarghezzaBoxSonda - 720, 2 * AltezzaRiga + 60);
    auto &abil = Coppia(OpzioneLambda::AbilSens, sonda);
    for (int k = 0; k < 2; ++k) {
        abil.Load(k, &pannello).Move(0, k * (AltezzaRiga + 30), 4200, AltezzaRiga);
        // The probe and option numbers are captured by value because the handler outlives the
        // loop. It passes on a click only when the option ends up selected, so the button that
        // loses the selection stays silent.
        abil(k).Click = [this, sonda, k] {
            if (!quieto_ && Coppia(OpzioneLambda::AbilSens, sonda)(k).Value())
                ClicOpzione(OpzioneLambda::AbilSens, sonda, k);
        };
    }
    platform::CheckBox &diagnosi = AbilDiagnosi.Load(sonda, &pannello);
    diagnosi.Move(4500, 165, 6200, AltezzaRiga);
    diagnosi.setEnterMovesFocus(true);
    diagnosi.setEnabled(false);
    diagnosi.setVisible(false);

    // The four option frames, one pair each; the differential pair's frame is never shown.
    for (int k = 0; k < 4; ++k) {
        // Each pair has a frame of its own because options exclude each other within their
        // container; two pairs in one frame would clear each other.
        platform::Frame &box = BoxS.Load(4 * sonda + k, &BoxSonda);
        box.Move(0, TopOpzioni, LarghezzaBoxS, AltezzaBoxS);
        const OpzioneLambda coppia = Coppie[k];
        auto &opzioni = Coppia(coppia, sonda);
        for (int b = 0; b < 2; ++b) {
            opzioni.Load(b, &box).Move(150, 250 + b * (AltezzaRiga + 30), LarghezzaBoxS - 250, AltezzaRiga);
            opzioni(b).Click = [this, coppia, sonda, b] {
                if (!quieto_ && Coppia(coppia, sonda)(b).Value())
                    ClicOpzione(coppia, sonda, b);
            };
        }
    }
    // Only the frame is put away. The pair's buttons exist all the same, so Coppia,
    // SelezionoOpzione and OpzioneSelezionata work on the differential pair as on the others.
    BoxS(4 * sonda + 3).setEnabled(false);
    BoxS(4 * sonda + 3).setVisible(false);
}

// The level frame: upper threshold, lower threshold, minimum and maximum, each box under its
// label, right-aligned in 8 characters.
void TelaioLambda::CreoLivelli()
{
    BoxInfLambda.setParent(&BoxSonda);
    BoxInfLambda.Move(360, TopRiquadri, LarghezzaLivelli, AltezzaLivelli);
    LambdaM.Load(0, &BoxInfLambda);
    LambdaM.Load(1, &BoxInfLambda);
    SogliaLL.setParent(&BoxInfLambda);
    SogliaLH.setParent(&BoxInfLambda);
    // This order decides both the stacking and the caption: box k sits under LTarLambda(k), whose
    // text is LTARLAMBDA.k. The upper threshold comes first on screen, although LambdaM(0) and
    // LambdaM(1) are the minimum and maximum.
    platform::TextBox *caselle[] = {&SogliaLH, &SogliaLL, &LambdaM(0), &LambdaM(1)};
    for (int k = 0; k < 4; ++k) {
        // Each step of 770 holds a label of 420 and a box that ends 715 below the label's top. The
        // last one starts at 2570 and ends at 3285, inside the frame's 3375.
        const int y = 260 + k * 770;
        Label &etichetta = LTarLambda.Load(k, &BoxInfLambda);
        etichetta.setWordWrap(true);
        etichetta.Move(120, y, LarghezzaLivelli - 240, 420);
        etichetta.setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        platform::TextBox &c = *caselle[k];
        c.Move(600, y + 430, 1215, 285);
        c.setMaxLength(8);
        c.setAlignment(Qt::AlignRight);
        // The handlers refer to the text box itself, not to the local array of pointers, so they
        // stay valid after this method returns.
        c.KeyPress = [&c](int &tasto) { FiltroCasellaNumerica(c, tasto, SegnoMeno::Mai, false); };
        // MostroSonda pads a value with blanks up to the box's eight characters, which would leave
        // no room to type. The blanks are dropped on entry; a locked box keeps its alignment,
        // since nothing can be typed there.
        c.GotFocus = [&c] {
            if (!c.Locked())
                c.setText(c.Text().trimmed());
        };
    }
}

// The value strip starts at the panel's own corner, so its coordinates are the panel's; the time
// strip starts elsewhere and needs an offset. Both axis lines must meet the plot's edges exactly,
// or the divisions would not match the curve.
void TelaioLambda::CreoGrafico()
{
    NomeLambda.setParent(&BoxLambda);
    NomeLambda.setAlignment(Qt::AlignCenter);
    // The title centred over the plot, free to run past it towards the live values.
    NomeLambda.Move(SinistraGrafico - 400, 0, SinistraTasti - 60 - (SinistraGrafico - 400), TopGrafico);
    BoxScalaYLambda.setParent(&BoxLambda);
    BoxScalaYLambda.Move(0, 0, LarghezzaAsseY, TopGrafico + AltezzaGrafico + 150);
    GraficoLambda.setParent(&BoxLambda);
    GraficoLambda.Move(SinistraGrafico, TopGrafico, LarghezzaGrafico, AltezzaGrafico);
    // The time strip starts 405 left of the plot, at 315, and goes as far beyond it on the right.
    // Its axis line therefore starts at 405 inside the strip, which is 720 in the panel, the
    // plot's left edge, and ends at 4665, its right edge.
    const int sinistraAsseX = SinistraGrafico - AltezzaAsseX;
    BoxScalaXLambda.setParent(&BoxLambda);
    BoxScalaXLambda.Move(sinistraAsseX, TopGrafico + AltezzaGrafico, LarghezzaGrafico + 2 * AltezzaAsseX, AltezzaAsseX);
    // The strips overlap in the corner under the plot, from 315 to 700 across and 2865 to 3015
    // down, and the title crosses the top of the value strip. The value strip must come above the
    // time strip, and the title above both, so the title is raised last.
    BoxScalaYLambda.raise();
    NomeLambda.raise();
    ScalaYLambda.setPoints(LarghezzaAsseY - 30, TopGrafico, LarghezzaAsseY - 30, TopGrafico + AltezzaGrafico);
    ScalaYLambda.setBorderColor(platform::colour::Blue);
    ScalaXLambda.setPoints(AltezzaAsseX, 30, AltezzaAsseX + LarghezzaGrafico, 30);
    ScalaXLambda.setBorderColor(platform::colour::Blue);
    GraficoLambda.setBackColor(platform::colour::Black);
    GraficoLambda.setForeColor(platform::colour::Yellow);
    GraficoLambda.Cls();
    // The threshold lines stay hidden until LineaSogliaLambda is given a value for them.
    for (int k = 0; k < 2; ++k)
        SogliaLambda.Load(k, &GraficoLambda).setVisible(false);
    // The two notices take the same place in the middle of the plot, so only one can be read at a
    // time.
    for (Label *l : {&Informo, &InformoS}) {
        l->setParent(&GraficoLambda);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
        l->Move(100, AltezzaGrafico / 2 - 300, LarghezzaGrafico - 200, 600);
        l->setVisible(false);
    }

    // The live values (engine speed, the probe's signal) beside the chart, large.
    for (int k = 0; k < 2; ++k) {
        // A caption of 280 and a value of 420 fill 700 of each 800 step; the second pair ends at
        // 1560, above the buttons at 1800.
        const int y = 60 + k * 800;
        LabTarLambda.Load(k, &BoxLambda).Move(SinistraTasti, y, LarghezzaTasto, 280);
        Label &dato = DatiTarLambda.Load(k, &BoxLambda);
        dato.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dato.Move(SinistraTasti, y + 280, LarghezzaTasto, 420);
        QFont grande = dato.font();
        grande.setBold(true);
        grande.setPointSize(grande.pointSize() + 4);
        dato.setFont(grande);
    }
    IniTarLambda.setParent(&BoxLambda);
    IniTarLambda.Move(SinistraTasti, 1800, LarghezzaTasto, AltezzaTasto);
    AvantiLambda.setParent(&BoxLambda);
    // AvantiLambda lies exactly over IniTarLambda and starts hidden. Whoever shows one has to hide
    // the other.
    AvantiLambda.Move(SinistraTasti, 1800, LarghezzaTasto, AltezzaTasto);
    AnnullaLambda.setParent(&BoxLambda);
    AnnullaLambda.Move(SinistraTasti, 2520, LarghezzaTasto, AltezzaTasto);
    for (platform::CommandButton *b : {&AvantiLambda, &AnnullaLambda}) {
        b->setEnabled(false);
        b->setVisible(false);
    }
}

QString TelaioLambda::TestoSezione(const QString &chiave) const
{
    return shell::LeggoTesto(sezione_, chiave);
}

// Besides the fixed captions, this resets the texts that ImpostoTesto can change, the probe
// frame's caption and LabTarLambda(1). Called again later, it puts the section's first texts back,
// whichever probe is shown.
void TelaioLambda::ImpostoTestiTelaio()
{
    for (int i : Sonda.indexes())
        Sonda(i).setCaption(TestoSezione(QStringLiteral("SONDA.%1").arg(i)));
    BoxSonda.setCaption(TestoSezione(QStringLiteral("BOXSONDA.0")));
    for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
        for (OpzioneLambda coppia : {OpzioneLambda::AbilSens, OpzioneLambda::DirInv, OpzioneLambda::CorrTens,
                                     OpzioneLambda::Emulazione, OpzioneLambda::Differenziale}) {
            const QString chiave = ChiaveCoppia(coppia, sonda);
            Coppia(coppia, sonda).forEach(
                [&](int b, platform::OptionButton &o) { o.setCaption(TestoSezione(chiave + QString::number(b))); });
        }
        AbilDiagnosi(sonda).setCaption(TestoSezione(QStringLiteral("ABILDIAGNOSI.CAPTION")));
    }
    LTarLambda.forEach([this](int k, Label &l) { l.setCaption(TestoSezione(QStringLiteral("LTARLAMBDA.%1").arg(k))); });
    LabTarLambda.forEach(
        [this](int k, Label &l) { l.setCaption(TestoSezione(QStringLiteral("LABTARLAMBDA.%1").arg(k))); });
    IniTarLambda.setCaption(TestoSezione(QStringLiteral("INITARLAMBDA.CAPTION")));
    AvantiLambda.setCaption(TestoSezione(QStringLiteral("AVANTILAMBDA.CAPTION")));
    AnnullaLambda.setCaption(TestoSezione(QStringLiteral("ANNULLALAMBDA.CAPTION")));
}

void TelaioLambda::ColoroTelaio(platform::Colour sfondo)
{
    const QColor colore = shell::ColoreQt(sfondo);
    // The option buttons are listed with the containers because they paint a background of their
    // own and would otherwise stand out as patches.
    std::vector<QWidget *> contenitori{&BoxSonda, &BoxInfLambda, &BoxLambda};
    AbilSensLambda.forEach([&](int, platform::Panel &p) { contenitori.push_back(&p); });
    BoxS.forEach([&](int, platform::Frame &f) { contenitori.push_back(&f); });
    for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
        for (OpzioneLambda coppia : {OpzioneLambda::AbilSens, OpzioneLambda::DirInv, OpzioneLambda::CorrTens,
                                     OpzioneLambda::Emulazione, OpzioneLambda::Differenziale})
            Coppia(coppia, sonda).forEach([&](int, platform::OptionButton &o) { contenitori.push_back(&o); });
    }
    for (QWidget *w : contenitori) {
        // The palette is copied, changed and set back, so the other colours of each control are
        // kept. Qt fills a child widget with its Window colour only when autoFillBackground is on.
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, colore);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    for (platform::PictureBox *striscia : {&BoxScalaXLambda, &BoxScalaYLambda}) {
        striscia->setBackColor(sfondo);
        striscia->setFont(charts::FontAssi());
        // Clearing the strips also removes axis divisions already drawn, so PreparoGraficoLambda
        // belongs after this call.
        striscia->Cls();
    }
}

// Only horizontal positions change. For a form 12000 wide the two buttons are centred at 4000 and
// 8000, and the probe frame starts at 172; in a form narrower than the frame it starts at 0, so
// its left side stays in view.
void TelaioLambda::DispongoTelaio(int larghezza)
{
    const int n = Sonda.Count();
    for (int i : Sonda.indexes())
        Sonda(i).setLeft((i + 1) * larghezza / (n + 1) - Sonda(i).Width() / 2);
    BoxSonda.setLeft(std::max(0, (larghezza - BoxSonda.Width()) / 2));
    // Three frames leave four equal gaps: (11655 - 3 * 2775) / 4 = 832, which puts them at 832,
    // 4439 and 8046. The fourth frame, never shown, is left out of the count.
    const int spazio = (BoxSonda.Width() - 3 * BoxS(0).Width()) / 4;
    for (int sonda = 0; sonda < ecu::NumeroSonde; ++sonda) {
        int x = spazio;
        for (int k = 0; k < 3; ++k) {
            BoxS(4 * sonda + k).setLeft(x);
            x += BoxS(4 * sonda + k).Width() + spazio;
        }
    }
}

// The other probe is hidden in the same loop that fills the chosen one. The levels are read from
// the ECU parameters, so whatever was typed in the boxes and not stored there is replaced.
void TelaioLambda::MostroSonda(int sonda, bool visibile)
{
    const ecu::Parametri &p = ecu::parametri();
    const bool kpw = shell::edizione().EdizioneKPW;
    for (int j = 0; j < ecu::NumeroSonde; ++j) {
        if (j != sonda) {
            ColoroSonda(j, QColor(192, 192, 192));
            NascondoSonda(*this, j);
            continue;
        }
        ColoroSonda(j, QColor(255, 0, 0));
        const ecu::ParametriSonda &s = p.SondaLambda[std::size_t(j)];
        const auto mostro = [](platform::TextBox &c, const ecu::ParametroCentralina &r) {
            // The text is aligned to the box's length, then its last eight characters are kept, so
            // it never exceeds the box.
            c.setText(AllineatoA(ecu::FormattoNumero(r.Valore, r.Formato), c.MaxLength()).right(c.MaxLength()));
        };
        mostro(LambdaM(0), s.LambdaMin);
        mostro(LambdaM(1), s.LambdaMax);
        mostro(SogliaLH, s.SogliaLH);
        mostro(SogliaLL, s.SogliaLL);
        // The first two frames follow visibile alone. The emulation frame is shown with them but
        // can be used only where emulation is available, so the installer still sees its setting.
        for (int k = 0; k < 2; ++k) {
            BoxS(4 * j + k).setEnabled(visibile);
            BoxS(4 * j + k).setVisible(visibile);
        }
        BoxS(4 * j + 2).setVisible(visibile);
        BoxS(4 * j + 2).setEnabled(visibile && EmulazioneDisponibile());
        // The enable panel ignores visibile: on a probe taken off it is the one place where the
        // probe can be fitted again.
        AbilSensLambda(j).setEnabled(true);
        AbilSensLambda(j).setVisible(true);
    }
    DidascalieSonda(*this, sonda);
    BoxLambda.setEnabled(visibile);
    BoxLambda.setVisible(visibile);
    BoxInfLambda.setEnabled(visibile && kpw);
    BoxInfLambda.setVisible(visibile && kpw);
    // The message line goes with the chart panel: hidden for a probe taken off, it must come
    // back for a fitted one, or the calibration's steps would not be seen.
    Msg_Lambda.setEnabled(visibile);
    Msg_Lambda.setVisible(visibile);
    // A message left by the probe shown before would otherwise be read as belonging to this one.
    Msg_Lambda.setCaption(QString());
}

// Strips, lines and divisions are handed over before the time axis is drawn, because the drawing
// call receives only the two times. The value axis takes its format from the channel, the time
// axis a fixed one in whole numbers.
void TelaioLambda::PreparoGraficoLambda(double inizio, double fine, const ecu::CanaleCatalogo &valori,
                                        const ecu::CanaleCatalogo &campioni)
{
    GraficoTaratura.ImpostoAsseTempo({&BoxScalaXLambda, &ScalaXLambda, campioni.Tacche, campioni.Tick, QStringLiteral("#0")});
    GraficoTaratura.ImpostoAsseValori({&BoxScalaYLambda, &ScalaYLambda, valori.Tacche, valori.Tick, valori.Formato});
    GraficoTaratura.DisegnoAsseTempo(inizio, fine);
    GraficoTaratura.ImpostoScala(valori.MinimoScala, valori.MassimoScala);
}

void TelaioLambda::LineaSogliaLambda(int k, std::optional<double> valore)
{
    platform::LineShape &linea = SogliaLambda(k);
    if (!valore) {
        linea.setVisible(false);
        return;
    }
    charts::PosizionoLineaOrizzontale(GraficoLambda, linea, *valore, k == 0 ? platform::colour::Green : RossoSoglia);
}

// ---- VistaLambda -----------------------------------------------------------------------------

platform::ControlArray<platform::OptionButton> &TelaioLambda::Coppia(OpzioneLambda coppia, int sonda)
{
    // as_const selects the const overload, without which this method would call itself for ever.
    // Removing const from the result is allowed because the object is not const here.
    return const_cast<platform::ControlArray<platform::OptionButton> &>(std::as_const(*this).Coppia(coppia, sonda));
}

const platform::ControlArray<platform::OptionButton> &TelaioLambda::Coppia(OpzioneLambda coppia, int sonda) const
{
    // Any number other than 0 means the second probe; the range is not checked.
    const bool prima = sonda == 0;
    switch (coppia) {
    case OpzioneLambda::DirInv: return prima ? DirInvPre1 : DirInvPre2;
    case OpzioneLambda::CorrTens: return prima ? CorrTensPre1 : CorrTensPre2;
    case OpzioneLambda::Emulazione: return prima ? EmulazionePre1 : EmulazionePre2;
    case OpzioneLambda::Differenziale: return prima ? DifferenzialePre1 : DifferenzialePre2;
    case OpzioneLambda::AbilSens: break;
    }
    return prima ? AbilSensPrecat1 : AbilSensPrecat2;
}

// A reference has to come back in every case, so a name that is not a level yields LambdaM(0).
// Testo and ImpostoTesto therefore deal with the captions before they turn to this method.
platform::TextBox &TelaioLambda::Casella(TestoLambda livello)
{
    switch (livello) {
    case TestoLambda::LambdaMax: return LambdaM(1);
    case TestoLambda::SogliaLL: return SogliaLL;
    case TestoLambda::SogliaLH: return SogliaLH;
    default: return LambdaM(0);
    }
}

void TelaioLambda::SelezionoOpzione(OpzioneLambda coppia, int sonda, int bottone)
{
    platform::OptionButton &o = Coppia(coppia, sonda)(bottone ? 1 : 0);
    // setQuietly is given the chosen button alone, while its neighbour changes too; quieto_
    // silences the handlers of every pair meanwhile. It is lowered before OpzioneImpostata, so the
    // screen may select further options from there.
    quieto_ = true;
    platform::setQuietly(o, [&o] { o.setValue(true); });
    quieto_ = false;
    OpzioneImpostata(coppia, sonda, bottone ? 1 : 0);
}

// Leaves both options of the pair off, a state no click can produce. OpzioneImpostata is not
// called, so the caller must show what an empty pair means.
void TelaioLambda::AzzeroOpzione(OpzioneLambda coppia, int sonda)
{
    // Options of one container exclude each other: none can be cleared alone.
    Coppia(coppia, sonda).forEach([](int, platform::OptionButton &o) {
        platform::setQuietly(o, [&o] {
            // An exclusive button that is on refuses to be switched off, so exclusion is lifted
            // for the change and restored at once for later clicks.
            o.setAutoExclusive(false);
            o.setValue(false);
            o.setAutoExclusive(true);
        });
    });
}

// False means that neither option is on, as after AzzeroOpzione; which of the two is on is not
// told.
bool TelaioLambda::OpzioneSelezionata(OpzioneLambda coppia, int sonda) const
{
    bool scelta = false;
    Coppia(coppia, sonda).forEach([&scelta](int, const platform::OptionButton &o) { scelta = scelta || o.Value(); });
    return scelta;
}

namespace {

// The index counts only for the three arrays and is ignored for the single controls. For BoxS it
// is the frame number, 4 * sonda + k, not the probe. An enumerator outside the list gives null,
// which Abilito and Mostro pass over.
QWidget *Controllo(TelaioLambda &t, ControlloLambda controllo, int indice)
{
    switch (controllo) {
    case ControlloLambda::Sonda: return &t.Sonda(indice);
    case ControlloLambda::BoxS: return &t.BoxS(indice);
    case ControlloLambda::AbilSensLambda: return &t.AbilSensLambda(indice);
    case ControlloLambda::BoxSonda: return &t.BoxSonda;
    case ControlloLambda::BoxLambda: return &t.BoxLambda;
    case ControlloLambda::BoxInfLambda: return &t.BoxInfLambda;
    }
    return nullptr;
}

} // namespace

void TelaioLambda::Abilito(ControlloLambda controllo, int indice, bool abilitato)
{
    if (QWidget *w = Controllo(*this, controllo, indice))
        w->setEnabled(abilitato);
}

void TelaioLambda::Mostro(ControlloLambda controllo, int indice, bool visibile)
{
    if (QWidget *w = Controllo(*this, controllo, indice))
        w->setVisible(visibile);
}

void TelaioLambda::ColoroSonda(int sonda, const QColor &colore)
{
    Sonda(sonda).setBackColor(platform::fromQColor(colore));
}

void TelaioLambda::ImpostoTesto(TestoLambda testo, const QString &valore)
{
    switch (testo) {
    case TestoLambda::BoxSonda: BoxSonda.setCaption(valore); break;
    case TestoLambda::NomeLambda: NomeLambda.setCaption(valore); break;
    case TestoLambda::LabTarLambda1: LabTarLambda(1).setCaption(valore); break;
    case TestoLambda::MsgLambda: Msg_Lambda.setCaption(valore); break;
    // A level is written as received; the alignment with blanks that MostroSonda applies is up to
    // the caller here.
    default: Casella(testo).setText(valore); break;
    }
}

QString TelaioLambda::Testo(TestoLambda testo) const
{
    switch (testo) {
    case TestoLambda::BoxSonda: return BoxSonda.Caption();
    case TestoLambda::NomeLambda: return NomeLambda.Caption();
    case TestoLambda::LabTarLambda1: return LabTarLambda(1).Caption();
    case TestoLambda::MsgLambda: return Msg_Lambda.Caption();
    // Casella exists only in non-const form; the cast is harmless since the box is only read.
    default: return const_cast<TelaioLambda *>(this)->Casella(testo).Text();
    }
}

// Meant for the level boxes, which all take 8 characters; a caption's name would give the length
// of LambdaM(0).
int TelaioLambda::LunghezzaMassima(TestoLambda testo) const
{
    return const_cast<TelaioLambda *>(this)->Casella(testo).MaxLength();
}

} // namespace screens
