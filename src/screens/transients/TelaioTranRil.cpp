/*
 * Builds the controls of the transient tabs in code, in twips, and afterwards captions, colours,
 * sizes and switches them. The constructor adds the tabs and fills their pages, without captions
 * from the text file; ImpostoTestiTelaio gives those later and needs the controls to exist. Other
 * code reaches the boxes and labels by their index in the control arrays, so the numbers in the
 * tables here must agree with the text keys and with the editors. The tab methods only change what
 * is shown, and the last ones word a refused value for the user.
 */
#include "screens/transients/TelaioTranRil.h"

#include "screens/AvvisoLimiti.h"
#include "screens/Disposizione.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <array>
#include <utility>

namespace screens {

namespace {

using platform::Label;

// Geometry (twips).
constexpr int LarghezzaBoxTR = 11400;
constexpr int AltezzaBoxTR = 5700;
constexpr int Margine = 120;
constexpr int AltezzaRigaTranRil = 300;
constexpr int PassoRiga = 340;
// Sixteen cells of 660 and 60 spare make a grid 10620 twips wide, which from the margin of 120
// ends at 10740, inside the 11400 of BoxTR.
constexpr int LarghezzaCella = TelaioTranRil::LarghezzaCella;
constexpr int AltezzaCella = TelaioTranRil::AltezzaCella;
constexpr int LarghezzaCasella = 900;
constexpr int LarghezzaDidascalia = 3300;
constexpr int LarghezzaFreccia = 240;
// A grid of 16 cells across, its rows as high as its edit box.
constexpr int LarghezzaGriglia = TelaioTranRil::Colonne * LarghezzaCella + 60;
// Where the scalar rows start under the grids.
constexpr int TopScalari = 2100;
constexpr int SinistraLive = 6300;

// A caption as a name in a message: without its access-key mark and the blanks around it.
QString NomeDaDidascalia(QString didascalia)
{
    // Every ampersand goes, not just the first, so a caption "&Film " becomes "Film".
    return didascalia.remove(u'&').trimmed();
}

// The unit label MisComm of each changeover row, -1 for none.
constexpr int UnitaCasellaRitorno[12] = {0, 1, 2, 3, -1, 6, 7, 8, -1, -1, 5, 4};

// The design captions no key replaces.
constexpr const char *ScaleFilm[12] = {"-90%", "90%", "1", "25", "0%", "75%", "0", "5", "90%", "-90%", "1", "25"};

void Casella(platform::TextBox &b, int maxLength)
{
    b.setMaxLength(maxLength);
    b.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    b.setEnterMovesFocus(true);
}

// Makes a grid that shows all its cells at once: two rows take 2 * 285 + 60 = 630 twips, a single
// one 345. That is why both scroll bars can stay off.
void Griglia(platform::Grid &g, QWidget *pagina, int righe, int x, int y)
{
    g.setParent(pagina);
    g.setRows(righe);
    g.setCols(TelaioTranRil::Colonne);
    g.setFixedCols(0);
    // The heading row is fixed only where a second row holds the values. In a grid of one row that
    // row is the values, and fixing it would leave nothing to edit.
    g.setFixedRows(righe > 1 ? 1 : 0);
    g.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g.Move(x, y, LarghezzaGriglia, righe * AltezzaCella + 60);
}

// The box starts hidden in the corner of the page, with the size of one cell; it has no place of
// its own until a cell is edited.
void EditorGriglia(platform::TextBox &b, QWidget *pagina)
{
    b.setParent(pagina);
    Casella(b, 6);
    b.Move(0, 0, LarghezzaCella, AltezzaCella);
    b.setVisible(false);
}

void Freccia(Label &f, QWidget *pagina, int y)
{
    f.setParent(pagina);
    f.setCaption(QStringLiteral("\u25BC"));
    f.setAlignment(Qt::AlignCenter);
    f.Move(0, y, LarghezzaFreccia, 240);
    f.setVisible(false);
}

} // namespace

// The caption ends 60 twips before the box: with x 120 and xBox 3420 it is 3240 wide. The box
// comes as a plain QWidget, whose move and resize count pixels, so its twips are converted here,
// while the labels take twips themselves.
void RigaCasella(Label &didascalia, QWidget &casella, Label *unita, int x, int xBox, int y, int larghezzaBox)
{
    didascalia.Move(x, y, xBox - x - 60, AltezzaRigaTranRil);
    casella.move(platform::twipsToPixels(xBox), platform::twipsToPixels(y));
    casella.resize(platform::twipsToPixels(larghezzaBox), platform::twipsToPixels(AltezzaRigaTranRil));
    if (unita)
        unita->Move(xBox + larghezzaBox + 60, y, 700, AltezzaRigaTranRil);
}

TelaioTranRil::TelaioTranRil(platform::Form &form, QString sezione, bool online)
    : form_(form), sezione_(std::move(sezione)), online_(online)
{
    for (QWidget *w : std::initializer_list<QWidget *>{&SalvaConf, &Ripristina, &BoxTR, &Grafico})
        w->setParent(&form);
    Grafico.setVisible(online_);
    SalvaConf.Move(0, 0, 1815, 400);
    Ripristina.Move(0, 0, 1815, 400);
    BoxTR.Move(0, 720, LarghezzaBoxTR, AltezzaBoxTR);
    Cartelle.Move(0, 0, LarghezzaBoxTR, AltezzaBoxTR);
    CreoCartelle();
}

QString TelaioTranRil::TestoSezione(const QString &chiave) const
{
    return shell::LeggoTesto(sezione_, chiave);
}

void TelaioTranRil::CreoCartelle()
{
    // All the tabs are added before any page is filled, because the routines below ask for their
    // page by number. The open-loop tab is added offline too, with an empty page, so that the
    // numbers of the enum hold on both screens.
    for (int i = 0; i < NumeroCartelle; ++i)
        Cartelle.AddTab(QString());
    CreoTransitori();
    CreoRilasci();
    CreoRitorno();
    CreoFreddo();
    CreoFilm();
    if (online_)
        CreoAnelloAperto();
}

// One of the classic tabs: the threshold grid with its arrow, the flow grid, the scalar rows
// (the filter constant's hidden), the empty element hidden and the enable check box.
struct TabClassica
{
    int cartella;
    // The captions here and in the rows are indexes of Labtr, not texts.
    int didascaliaSoglie, didascaliaPortate;
    platform::Label *freccia;
    platform::Grid *soglie, *portate;
    platform::TextBox *editorSoglie, *editorPortate;
    // One scalar row: indexes into Soglia, Labtr and MisTr. A negative soglia marks an unused row,
    // a negative unita a row without a unit.
    struct Riga { int soglia; int didascalia; int unita; };
    std::array<Riga, 5> righe;
    int nascosta;       // the filter constant
    int vuota;          // the element without a parameter
    int abilitazione;   // the index of AbilTR
    int didascaliaAbilitazione;
};

// Lays out either classic tab from its table, top to bottom: threshold grid, flow grid, scalar
// rows, enable box. Each index may appear in one table only, since both tabs load into the same
// arrays.
void TelaioTranRil::CreoClassica(const TabClassica &t)
{
    QWidget *p = &Pagina(t.cartella);
    Labtr.Load(t.didascaliaSoglie, p).Move(Margine, 60, 6000, AltezzaRigaTranRil);
    Freccia(*t.freccia, p, 330);
    Griglia(*t.soglie, p, 2, Margine, 560);
    EditorGriglia(*t.editorSoglie, p);
    Labtr.Load(t.didascaliaPortate, p).Move(Margine, 1250, 6000, AltezzaRigaTranRil);
    Griglia(*t.portate, p, 1, Margine, 1560);
    EditorGriglia(*t.editorPortate, p);

    int y = TopScalari;
    for (const auto &r : t.righe) {
        if (r.soglia < 0)
            continue;
        platform::TextBox &box = Soglia.Load(r.soglia, p);
        Casella(box, 8);
        Label *unita = r.unita >= 0 ? &MisTr.Load(r.unita, p) : nullptr;
        RigaCasella(Labtr.Load(r.didascalia, p), box, unita, Margine, Margine + LarghezzaDidascalia, y,
                    LarghezzaCasella);
        // The hidden row is still created, so its index stays valid, but y does not advance and
        // the next row takes its place. On the transient tab Soglia 0 stands at 2100, the hidden 1
        // and the visible 2 both at 2440, 3 at 2780 and 10 at 3120; the enable box follows at
        // 3520.
        if (r.soglia == t.nascosta) {
            box.setEnabled(false);
            box.setVisible(false);
            Labtr(r.didascalia).setVisible(false);
        } else {
            y += PassoRiga;
        }
    }
    // This element has no caption and no place, but it must exist: with 4 and 9 loaded here, the
    // two tabs together give a Soglia at every index from 0 to 10.
    platform::TextBox &vuota = Soglia.Load(t.vuota, p);
    vuota.setMaxLength(8);
    vuota.setEnabled(false);
    vuota.setVisible(false);
    AbilTR.Load(t.abilitazione, p).Move(Margine, y + 60, 300, AltezzaRigaTranRil);
    Labtr.Load(t.didascaliaAbilitazione, p).Move(Margine + 320, y + 60, 4000, AltezzaRigaTranRil);
}

void TelaioTranRil::CreoTransitori()
{
    // Exit threshold, filter constant, hold, fade, the throttle maximum.
    CreoClassica({SchedaTransitori, 0, 1, &FrecciaTrans, &Transit, &PortataT, &Transitori, &PortataTrans,
                  {{{0, 2, -1}, {1, 3, -1}, {2, 4, -1}, {3, 5, -1}, {10, 25, 0}}}, 1, 4, 0, 20});
}

// The release tab has four scalar rows, so the fifth entry of the table is a filler with soglia
// -1, which CreoClassica skips.
void TelaioTranRil::CreoRilasci()
{
    CreoClassica({SchedaRilasci, 8, 9, &FrecciaRil, &Rilas, &PortataR, &Rilasci, &PortataRil,
                  {{{5, 10, -1}, {6, 11, -1}, {7, 12, -1}, {8, 13, -1}, {-1, 0, -1}}}, 6, 9, 1, 21});
}

void TelaioTranRil::CreoRitorno()
{
    QWidget *p = &Pagina(SchedaRitorno);
    // Rows of the three frames: the item, its unit (-1 none).
    const struct { platform::Frame *box; int primo; int ultimo; int x; int y; int altezza; } riquadri[] = {
        {&BoxRM, 0, 2, Margine, 60, 1700}, {&BOXMC, 3, 4, Margine, 1850, 1360}, {&BoxSmag, 5, 11, 5760, 60, 3150}};
    // The rows are numbered straight through the three frames, 0 to 11, and each frame starts
    // again at y 300. The last row of BoxSmag, the seventh, lies at 300 + 6 * 340 = 2340, within
    // the height of 3150.
    for (const auto &r : riquadri) {
        r.box->setParent(p);
        r.box->Move(r.x, r.y, 5520, r.altezza);
        int y = 300;
        for (int i = r.primo; i <= r.ultimo; ++i, y += PassoRiga) {
            platform::TextBox &box = DatoRComm.Load(i, r.box);
            Casella(box, 6);
            Label &didascalia = LabComm.Load(i, r.box);
            const int unita = UnitaCasellaRitorno[i];
            Label *u = unita >= 0 ? &MisComm.Load(unita, r.box) : nullptr;
            RigaCasella(didascalia, box, u, 120, 3900, y, 800);
            Label &dp = DuePunti.Load(i + 17, r.box);
            dp.setCaption(QStringLiteral(": "));
            dp.Move(3740, y, 160, AltezzaRigaTranRil);
            // RigaCasella made the caption 3720 wide, which would reach 3840 and run under the
            // colon at 3740. Narrowed to 3600 it ends at 3720.
            didascalia.setWidth(3600);
        }
    }
}

void TelaioTranRil::CreoFreddo()
{
    QWidget *p = &Pagina(SchedaFreddo);
    Parametri.setParent(p);
    Parametri.Move(Margine, 60, 6000, 1500);
    for (int i = 0; i < 3; ++i) {
        platform::TextBox &box = DatoFreddo.Load(i, &Parametri);
        Casella(box, 6);
        RigaCasella(LabFreddo.Load(i, &Parametri), box, &MisFreddo.Load(i, &Parametri), 120, 4000,
                    300 + i * PassoRiga, 900);
    }
    DatoSmagrimento.setParent(p);
    DatoSmagrimento.Move(Margine, 1700, 6000, 1150);
    // These two boxes are locked: they show values and take no typing. Their captions and units go
    // on from the three rows above, at indexes 3 and 4.
    platform::TextBox *vivi[] = {&DatoSmagr, &TempH2O};
    for (int i = 0; i < 2; ++i) {
        platform::TextBox &box = *vivi[i];
        box.setParent(&DatoSmagrimento);
        Casella(box, 8);
        box.setLocked(true);
        RigaCasella(LabFreddo.Load(3 + i, &DatoSmagrimento), box, &MisFreddo.Load(3 + i, &DatoSmagrimento), 120,
                    4000, 300 + i * PassoRiga, 900);
    }
}

void TelaioTranRil::CreoFilm()
{
    QWidget *p = &Pagina(SchedaFilm);
    // A slider row: caption, the end labels around the slider, the box after it.
    auto riga = [this](QWidget *contenitore, platform::Slider &s, int didascalia, bool trm, int scala, int casella,
                       int y, int minimo, int massimo, int piccolo, int grande) {
        s.setParent(contenitore);
        s.setMin(minimo);
        s.setMax(massimo);
        s.setSmallChange(piccolo);
        s.setLargeChange(grande);
        Label &l = trm ? LabtrM.Load(didascalia, contenitore) : Labtr.Load(didascalia, contenitore);
        l.Move(120, y, 2500, AltezzaRigaTranRil);
        LabPerc.Load(scala, contenitore).Move(2640, y, 560, AltezzaRigaTranRil);
        s.Move(3220, y, 3200, AltezzaRigaTranRil);
        LabPerc.Load(scala + 1, contenitore).Move(6460, y, 560, AltezzaRigaTranRil);
        platform::TextBox &box = DatoTR.Load(casella, contenitore);
        Casella(box, 6);
        box.Move(7100, y, 800, AltezzaRigaTranRil);
    };
    // This range is turned round, minimum 900 and maximum -900, against -900 to 900 for the
    // release slider below, though both show -90% at the left. Code that turns positions into
    // values has to treat the two differently.
    riga(p, X_Film_MAP_Tra, 0, true, 0, 0, 200, 900, -900, 9, 90);
    riga(p, X_Film_MAP_Ril, 4, true, 8, 4, 200 + 2 * PassoRiga, -900, 900, 9, 90);
    // The film-model release slider's end labels read "-90%" left and "90%" right: LabPerc 9
    // stands at the left.
    LabPerc(9).Move(2640, 200 + 2 * PassoRiga, 560, AltezzaRigaTranRil);
    LabPerc(8).Move(6460, 200 + 2 * PassoRiga, 560, AltezzaRigaTranRil);
    AvanzateTra.setParent(p);
    AvanzateTra.Move(Margine, 1300, 1815, 400);

    TransAltro.setParent(p);
    // The panel takes the same corner as the AVANZATE button, so only one of the two may be
    // visible at a time; MostroAvanzate and NascondoAvanzate keep it so.
    TransAltro.Move(Margine, 1300, 8300, 3200);
    QWidget *a = &TransAltro;
    riga(a, Tau_Film_MAP_Tra, 1, true, 2, 1, 300, 1, 25, 1, 5);
    riga(a, Tau_Film_MAP_Ril, 5, true, 10, 5, 300 + PassoRiga, 1, 25, 1, 5);
    // Positions are not the figures on the labels: this slider runs from 0 to 12 between 0% and
    // 75%, the next one from 0 to 625 between 0 and 5. The ranges must stay in step with the
    // conversions ElementoDaSlider, TestoDaSlider and SliderDaTesto.
    riga(a, PercWinDP, 2, true, 4, 2, 300 + 2 * PassoRiga, 0, 12, 1, 1);
    riga(a, DelayGasInj, 3, true, 6, 3, 300 + 3 * PassoRiga, 0, 625, 25, 100);
    // The captions can be set only now, when the six slider rows have loaded all twelve labels.
    for (int i = 0; i < 12; ++i)
        LabPerc(i).setCaption(QString::fromLatin1(ScaleFilm[i]));
    // Box 6 has no slider, so it is placed as a plain row, with its left edge at 7100 under the
    // boxes of the sliders.
    platform::TextBox &fine = DatoTR.Load(6, a);
    Casella(fine, 6);
    RigaCasella(Labtr.Load(31, a), fine, nullptr, 120, 7100, 300 + 4 * PassoRiga, 800);
    BoxTipoTrans.setParent(a);
    BoxTipoTrans.Move(120, 300 + 5 * PassoRiga + 60, 6000, AltezzaRigaTranRil);
    for (int i = 0; i < 2; ++i)
        TipoTrans.Load(i, &BoxTipoTrans).Move(i * 3000, 0, 2900, AltezzaRigaTranRil);
    AnnullaAltro.setParent(a);
    AnnullaAltro.Move(6400, 2650, 1700, 400);
    // The panel starts closed, and disabled as well as hidden, which matches the AVANZATE button
    // standing in its place.
    TransAltro.setEnabled(false);
    TransAltro.setVisible(false);
}

void TelaioTranRil::CreoAnelloAperto()
{
    QWidget *p = &Pagina(SchedaAnelloAperto);
    LabOL.Load(0, p).Move(Margine, 60, 6000, AltezzaRigaTranRil);
    AbilStrOL.setParent(p);
    AbilStrOL.Move(7000, 60, 300, AltezzaRigaTranRil);
    LabOL.Load(1, p).Move(7320, 60, 3800, AltezzaRigaTranRil);
    Freccia(FrecciaOL, p, 330);
    Griglia(ParamOL, p, 2, Margine, 560);
    EditorGriglia(ParametroOL, p);
    platform::TextBox &delta = DatoOL.Load(0, p);
    Casella(delta, 6);
    RigaCasella(LabOL.Load(2, p), delta, &MisTr.Load(5, p), Margine, Margine + LarghezzaDidascalia, 1250, 800);

    GraficoLambda.setParent(p);
    GraficoLambda.Move(Margine, 2000, LarghezzaGriglia, 2400);
    GraficoLambda.setBackColor(platform::colour::White);
    // The vertical scale goes from 100 at the top to 0 at the bottom, so larger values are drawn
    // higher.
    GraficoLambda.Scale(0, 100, 1600, 0);
    // Fifteen lines are enough to join sixteen points, one for each column of the grid. They stay
    // hidden until something is drawn.
    for (int i = 0; i < SegmentiOL; ++i) {
        platform::LineShape &l = Multi.Load(i, &GraficoLambda);
        l.setBorderColor(platform::colour::Blue);
        l.setBorderWidth(2);
        l.setVisible(false);
    }
    CancellaGraf.setParent(p);
    CancellaGraf.Move(Margine, 4500, 1815, 400);
    BoxSonda15.setParent(p);
    BoxSonda15.Move(2200, 4550, 4400, AltezzaRigaTranRil);
    Sonda15.Load(0, &BoxSonda15).Move(0, 0, 2100, AltezzaRigaTranRil);
    Sonda15.Load(1, &BoxSonda15).Move(2200, 0, 2100, AltezzaRigaTranRil);
    Sonda15(0).setCaption(QStringLiteral("Lambda 0-1V"));
    Sonda15(1).setCaption(QStringLiteral("Lambda 0-5V"));
    Sonda15(0).setValue(true);
}

void TelaioTranRil::ImpostoTestiTelaio()
{
    // A key is the array's name and the index, so Labtr(25) takes its caption from "LABTR.25".
    // Changing an index in the layout therefore changes the text that is shown.
    auto testo = [this](const char *radice, int i) {
        return TestoSezione(QString::fromLatin1(radice) + QString::number(i));
    };
    for (int i = 0; i < NumeroCartelle; ++i)
        Cartelle.setTabCaption(i, testo("CARTELLE.", i));
    Labtr.forEach([&](int i, Label &l) { l.setCaption(testo("LABTR.", i)); });
    LabtrM.forEach([&](int i, Label &l) { l.setCaption(testo("LABTRM.", i)); });
    TipoTrans.forEach([&](int i, platform::OptionButton &o) { o.setCaption(testo("TIPOTRANS.", i)); });
    LabComm.forEach([&](int i, Label &l) { l.setCaption(testo("LABCOMM.", i)); });
    MisComm.forEach([&](int i, Label &l) { l.setCaption(testo("MISCOMM.", i)); });
    LabFreddo.forEach([&](int i, Label &l) { l.setCaption(testo("LABFREDDO.", i)); });
    MisFreddo.forEach([&](int i, Label &l) { l.setCaption(testo("MISFREDDO.", i)); });
    LabOL.forEach([&](int i, Label &l) { l.setCaption(testo("LABOL.", i)); });
    const QString percento = shell::LeggoTesto(QStringLiteral("UNITA_MISURA"), QStringLiteral("UNITA_1"));
    // The labels of MisTr have no keys of their own: all of them get the same unit text.
    MisTr.forEach([&](int, Label &l) { l.setCaption(percento); });
    BoxRM.setCaption(TestoSezione(QStringLiteral("BOXRM.CAPTION")));
    BOXMC.setCaption(TestoSezione(QStringLiteral("BOXMC.CAPTION")));
    BoxSmag.setCaption(TestoSezione(QStringLiteral("BOXSMAG.CAPTION")));
    Parametri.setCaption(TestoSezione(QStringLiteral("PARAMETRI.CAPTION")));
    DatoSmagrimento.setCaption(TestoSezione(QStringLiteral("DATOSMAGR.CAPTION")));
    const QString tasti = QStringLiteral("TASTI");
    SalvaConf.setCaption(shell::LeggoTesto(tasti, QStringLiteral("MEMORIZZA")));
    Ripristina.setCaption(shell::LeggoTesto(tasti, QStringLiteral("RIPRISTINA")));
    AvanzateTra.setCaption(shell::LeggoTesto(tasti, QStringLiteral("AVANZATE")));
    AnnullaAltro.setCaption(shell::LeggoTesto(tasti, QStringLiteral("CHIUDI")));
    if (online_)
        CancellaGraf.setCaption(TestoSezione(QStringLiteral("CANCELLAGRAF.CAPTION")));

    // The KPW edition's rows: the transient type, rows 8..11 of the falling-speed strategy and
    // their units; without it they are hidden and their boxes disabled.
    const bool kpw = shell::edizione().EdizioneKPW;
    for (int i = 0; i < 2; ++i) {
        TipoTrans(i).setVisible(kpw);
        TipoTrans(i).setEnabled(kpw);
    }
    for (int i = 8; i <= 11; ++i) {
        LabComm(i).setVisible(kpw);
        DuePunti(i + 17).setVisible(kpw);
        DatoRComm(i).setVisible(kpw);
        DatoRComm(i).setEnabled(kpw);
    }
    // Units 4 and 5 belong to rows 11 and 10, as UnitaCasellaRitorno has them; rows 8 and 9 have
    // none. They must be hidden with their rows, or they would stand there alone.
    MisComm(4).setVisible(kpw);
    MisComm(5).setVisible(kpw);
}

// When no tab is both visible and enabled, the current one is left as it is.
void TelaioTranRil::PrimaCartella()
{
    for (int i = 0; i < Cartelle.Tabs(); ++i)
        if (Cartelle.TabVisible(i) && Cartelle.TabEnabled(i)) {
            Cartelle.setTab(i);
            return;
        }
}

void TelaioTranRil::CartellaMostrabile()
{
    const int ora = Cartelle.Tab();
    // The negative index is tested first, so that the tab control is not asked about a tab that
    // does not exist.
    if (ora < 0 || !Cartelle.TabVisible(ora) || !Cartelle.TabEnabled(ora))
        PrimaCartella();
}

// The changeover and cold-start tabs serve both families and are not touched. The tab in front is
// not chosen here, so after a change of family CartellaMostrabile or PrimaCartella has to see to
// it.
void TelaioTranRil::ImpostoCartelle(bool filmModel)
{
    for (int i : {SchedaTransitori, SchedaRilasci}) {
        Cartelle.setTabVisible(i, !filmModel);
        Cartelle.setTabEnabled(i, !filmModel);
    }
    for (int i : {SchedaFilm, SchedaAnelloAperto}) {
        Cartelle.setTabVisible(i, filmModel);
        Cartelle.setTabEnabled(i, filmModel);
    }
}

void TelaioTranRil::ColoroTelaio(platform::Colour sfondo)
{
    const QColor colore = shell::ColoreQt(sfondo);
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxTR, &Cartelle, &BoxRM, &BOXMC, &BoxSmag, &Parametri,
                                                       &DatoSmagrimento, &TransAltro, &BoxTipoTrans, &BoxSonda15})
        ColoroSfondo(*w, colore);
    for (int i = 0; i < NumeroCartelle; ++i)
        ColoroSfondo(Pagina(i), colore);
    TipoTrans.forEach([&](int, platform::OptionButton &o) { ColoroSfondo(o, colore); });
    Sonda15.forEach([&](int, platform::OptionButton &o) { ColoroSfondo(o, colore); });
    AbilTR.forEach([&](int, platform::CheckBox &c) { ColoroSfondo(c, colore); });
}

// Works on the rows and columns the grids have at the moment, so it has to run again after a grid
// gains columns. For the open-loop grid only the row heights are set here.
void TelaioTranRil::GeometriaGriglie()
{
    using A = platform::Grid::Alignment;
    for (platform::Grid *g : {&Transit, &PortataT, &Rilas, &PortataR}) {
        for (int r = 0; r < g->Rows(); ++r)
            g->setRowHeight(r, AltezzaCella);
        for (int c = 0; c < g->Cols(); ++c) {
            g->setColWidth(c, LarghezzaCella);
            g->setColAlignment(c, A::RightCenter);
            g->setFixedAlignment(c, A::CenterCenter);
        }
    }
    if (online_) {
        for (int r = 0; r < ParamOL.Rows(); ++r)
            ParamOL.setRowHeight(r, AltezzaCella);
    }
}

void TelaioTranRil::MostroAvanzate()
{
    TransAltro.setEnabled(true);
    TransAltro.setVisible(true);
    AvanzateTra.setEnabled(false);
    AvanzateTra.setVisible(false);
}

void TelaioTranRil::NascondoAvanzate()
{
    // The order matters: Qt gives no focus to a disabled button, so it is enabled and shown first.
    // The focus then leaves the panel before the panel is disabled, otherwise Qt would move it to
    // some other control by itself.
    AvanzateTra.setEnabled(true);
    AvanzateTra.setVisible(true);
    AvanzateTra.setFocus();
    TransAltro.setEnabled(false);
    TransAltro.setVisible(false);
}

void TelaioTranRil::DicoRifiuto(const QString &testo)
{
    // The text is kept online too; it stays until the next refusal replaces it or DimenticoRifiuto
    // clears it.
    rifiuto_ = testo;
    if (online_)
        AvvisoRifiuto(testo);
}

QString TelaioTranRil::CampoInCartella(int cartella, const QString &campo) const
{
    return shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("CAMPO_SCHEDA"),
        {NomeDaDidascalia(campo), NomeDaDidascalia(Cartelle.TabCaption(cartella))});
}

QString TelaioTranRil::CampoInColonna(const QString &campo, const platform::Grid &intestazione, int colonna) const
{
    // The speed is read from row 0 of intestazione, which must be a grid with a heading row; a
    // flow grid has none, and its row 0 holds values. A column beyond that grid counts as having
    // no speed instead of being read out of range.
    const QString giri = colonna < intestazione.Cols() ? intestazione.TextMatrix(0, colonna).trimmed() : QString();
    if (intestazione.Cols() <= 1 || giri.isEmpty())
        return NomeDaDidascalia(campo);
    return shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("CAMPO_COLONNA"),
        {NomeDaDidascalia(campo), giri});
}

QString TelaioTranRil::UnitaRitorno(int i) const
{
    // An index outside 0 to 11 gives "" just as a row without a unit does. Row 10, for example,
    // leads to MisComm(5), and row 4 to no unit.
    const int unita = i >= 0 && i < 12 ? UnitaCasellaRitorno[i] : -1;
    return unita >= 0 && MisComm.contains(unita) ? MisComm(unita).Caption().trimmed() : QString();
}

} // namespace screens
