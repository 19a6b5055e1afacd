// The controls of the on-road auto-mapping screen, their captions and the layout on resize.
#include "screens/automapping/MappaLight.h"

#include "screens/Disposizione.h"
#include "screens/automapping/LightComune.h"
#include "shell/GestioneVideate.h"
#include "shell/PulsantiGuidati.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace screens {

namespace {

using platform::Label;

// Geometry (twips).
constexpr int LarghezzaLabdc = 2500;
constexpr int LarghezzaDuePunti = 150;
constexpr int LarghezzaDatoDC = 1000;
constexpr int LarghezzaBoxMappa = 4400;
constexpr int AltezzaBoxMappa = 1800;
constexpr int AltezzaTastoMappa = 450;
constexpr int DistanzaTasti = 150;
constexpr int LarghezzaBoxMoltMappa = 6600;
constexpr int LarghezzaBoxRetta = 3300;
constexpr int AltezzaBoxRetta = 1900;
constexpr int CellaStriscia = 48;           // pixels of one cell of the switch pictures

// The rows of the advanced box: the label, the value (DatoTT2 index, or -1 - bar index) and
// the unit label (-1 none).
constexpr RigaMolt RigheMoltMappa[] = {{0, 2, -1}, {16, 4, -1}, {2, -1, -1}, {1, -2, -1},
                                  {14, 3, 15}, {3, 0, 17}, {4, 1, -1}};

// The settings of the advanced box: label, scroll bar, value, unit.
struct ImpostazioneMolt
{
    // Index in LabTT of the caption on the left, the same number ImpostoTesti puts in the key: 5
    // is captioned from LABTT.5.
    int etichetta;
    // Pointers to members, so the table can be constexpr and exist before any screen does;
    // CreoBoxMolt resolves them on its own object with this->*.
    platform::ScrollBar MappaLight::*barra;
    platform::Label MappaLight::*valore;
    int unita;
    // Range, opening value and page step of the scroll bar; the small step is 1 for every row.
    // ErrMax, for instance, runs from 2 to 20, opens on 5 and pages by 5.
    int minimo, massimo, iniziale, grande;
};
constexpr ImpostazioneMolt Impostazioni[] = {
    {5, &MappaLight::ErrMax, &MappaLight::DatoErrMax, 6, 2, 20, 5, 5},
    {7, &MappaLight::DeltaPIni, &MappaLight::PortataIni, 8, -100, 400, 0, 10},
    {10, &MappaLight::PercErr, &MappaLight::LabPerc, 9, -100, 100, 0, 10},
};

// One cell of a switch picture: the lever on petrol (cell 0), off (1), changing (2) or on gas
// (3); the HVP strip draws the body square.
void DisegnoCella(QPainter &p, int cella, bool hvp)
{
    // Indexed directly by cella with no range check, so callers must stay within 0..3.
    const QColor colori[] = {QColor(230, 190, 0), QColor(150, 150, 150), QColor(255, 140, 0), QColor(0, 170, 0)};
    // With a 48 pixel cell the body is 40 x 28 pixels, centred on (24, 24); the lever circle is
    // drawn on the same centre line.
    const QRectF corpo(4, 10, CellaStriscia - 8, CellaStriscia - 20);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(60, 60, 60));
    if (hvp)
        p.drawRect(corpo);
    else
        p.drawRoundedRect(corpo, 10, 10);
    // The lever stands at 14 on petrol, at 34 on gas and at 24 for both off and changing; those
    // two differ by colour alone.
    const double x = cella == 0 ? 14 : cella == 3 ? CellaStriscia - 14 : CellaStriscia / 2.0;
    p.setBrush(colori[cella]);
    p.drawEllipse(QPointF(x, CellaStriscia / 2.0), 8, 8);
}

} // namespace

PallinoLight::PallinoLight(QWidget *parent) : platform::Control<QWidget>(parent)
{
    // Keeps the diameter computed in paintEvent positive: at 8 x 8 pixels the circle is still 6
    // wide.
    setMinimumSize(8, 8);
}

// Stores the colour and asks for a repaint; the drawing happens later in paintEvent, so several
// calls in a row may end in one repaint with the last colour.
void PallinoLight::setColore(std::uint32_t colore)
{
    colore_ = colore;
    update();
}

void PallinoLight::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The disabled state shows in the outline alone; the fill keeps the stored colour.
    p.setPen(QPen(isEnabled() ? Qt::black : Qt::gray, 1));
    p.setBrush(shell::ColoreQt(colore_));
    // The 2 pixels taken off leave room for the outline inside the widget. A 20 x 16 control gives
    // a circle of 14, drawn from (3, 1).
    const int lato = std::min(width(), height()) - 2;
    p.drawEllipse((width() - lato) / 2, (height() - lato) / 2, lato, lato);
}

// Creates the controls with their sizes, parents and opening states. Most places given as 0, 0 are
// provisional: Disposizione sets them at layout, often moving a control without resizing it, so
// the sizes given here count. ImpostoTesti and Disposizione reach the arrays by index, so they
// need this to have run first.
void MappaLight::CreoControlli()
{
    // DuePunti is shared by two groups: 0..3 go with these indications, 4..12 with the nine live
    // values below.
    for (int i = 0; i < 4; ++i) {
        Indicazioni.Load(i, this);
        DuePunti.Load(i, this).setCaption(QStringLiteral(": "));
        StatiMacchina.Load(i, this).setForeColor(platform::colour::Blue);
    }
    for (int i = 0; i < 9; ++i) {
        Labdc.Load(i, this).Move(0, 0, LarghezzaLabdc, AltezzaRiga);
        DuePunti.Load(4 + i, this).setCaption(QStringLiteral(": "));
        DuePunti(4 + i).Move(0, 0, LarghezzaDuePunti, AltezzaRiga);
        Label &d = DatoDC.Load(i, this);
        d.Move(0, 0, LarghezzaDatoDC, AltezzaRiga);
        d.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        d.setFrameShape(QFrame::Panel);
        d.setFrameShadow(QFrame::Sunken);
        d.setAutoFillBackground(true);
        d.setBackColor(platform::colour::White);
    }

    // Both frames are built by the same code: f picks the control arrays, the ones ending in B for
    // frame 0 and in G for frame 1. Their three rows stand at 380, 830 and 1280.
    for (int f = 0; f < 2; ++f) {
        platform::Frame &box = BoxMappa.Load(f, this);
        box.Move(0, 0, LarghezzaBoxMappa, AltezzaBoxMappa);
        auto &seleziono = f == 0 ? SelezionoB : SelezionoG;
        auto &pallino = f == 0 ? PallinoB : PallinoG;
        auto &conteggio = f == 0 ? NAcqB : NAcqG;
        for (int k = 0; k < 3; ++k) {
            const int y = 380 + k * 450;
            // One run of LabAcq covers both frames: 0..2 in the first and 3..5 in the second,
            // which are also the numbers of their LABACQ texts.
            LabAcq.Load(3 * f + k, &box).Move(150, y, 2300, AltezzaRiga);
            platform::OptionButton &o = seleziono.Load(k, &box);
            o.Move(2500, y, 300, AltezzaRiga);
            // The option buttons open hidden and disabled although they have a place in the row;
            // the coloured dot and the count beside them are visible from the start.
            o.setVisible(false);
            o.setEnabled(false);
            pallino.Load(k, &box).Move(2950, y, AltezzaRiga, AltezzaRiga);
            Label &n = conteggio.Load(k, &box);
            n.Move(3400, y, 800, AltezzaRiga);
            n.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            n.setFrameShape(QFrame::Panel);
            n.setFrameShadow(QFrame::Sunken);
        }
    }
    for (Label *l : {&Segnalazione, &Segnalazione1}) {
        l->setParent(this);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
    }
    Segnalazione1.setForeColor(platform::colour::Red);

    // The four buttons are children of BoxTasti, so Disposizione centres the group by moving the
    // box alone.
    BoxTasti.setParent(this);
    for (platform::CommandButton *b : {&TastoStart, &Restart, &TastoStop, &Precedente})
        b->setParent(&BoxTasti);
    TastoStart.Move(DistanzaTasti, DistanzaTasti, LarghezzaTasto, AltezzaTastoMappa);
    // Restart lies exactly over TastoStart, so just one of the two may be visible at a time;
    // Restart opens hidden and disabled below.
    Restart.Move(TastoStart.Left(), TastoStart.Top(), LarghezzaTasto, AltezzaTastoMappa);
    TastoStop.Move(TastoStart.Left() + LarghezzaTasto + DistanzaTasti, DistanzaTasti, LarghezzaTasto, AltezzaTastoMappa);
    Precedente.Move(TastoStop.Left() + LarghezzaTasto + DistanzaTasti, DistanzaTasti, LarghezzaTasto, AltezzaTastoMappa);
    // Three button widths and four gaps: four buttons, but two share the first place.
    BoxTasti.Move(0, 0, 3 * LarghezzaTasto + 4 * DistanzaTasti, AltezzaTastoMappa + 2 * DistanzaTasti);
    TastoStop.setEnabled(false);
    for (platform::CommandButton *b : {&Restart, &Precedente}) {
        b->setVisible(false);
        b->setEnabled(false);
    }

    // LabTT: the advanced box's rows, and 13 the displacement on the form.
    for (int i = 0; i < 18; ++i)
        LabTT.Load(i, i == 13 ? static_cast<QWidget *>(this) : &BoxMolt);
    LabTT(13).Move(0, 0, 2300, AltezzaRiga);
    // DatoCil 0 and 1 belong to the advanced box, where CreoBoxMolt places and hides them; 2 is
    // the field on the form, beside LabTT(13).
    for (int i = 0; i < 3; ++i) {
        platform::TextBox &t = DatoCil.Load(i, i == 2 ? static_cast<QWidget *>(this) : &BoxMolt);
        t.setAlignment(Qt::AlignRight);
        t.setMaxLength(8);
    }
    DatoCil(2).Move(0, 0, 1000, AltezzaRiga);
    UMis.Load(0, this).Move(0, 0, 300, AltezzaRiga);
    UMis.Load(1, this).Move(0, 0, 200, AltezzaRiga);
    UMis(1).setCaption(QStringLiteral("3"));
    // Aligned to the top, and placed 40 twips higher than UMis(0) by Disposizione, so that the 3
    // reads as an exponent.
    UMis(1).setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Commutatore.setParent(this);
    Commutatore.setObjectName(QStringLiteral("Commutatore"));
    Commutatore.Move(0, 0, LatoCommutatore, LatoCommutatore);
    // The icon has the size of one cell, so the clipped picture is shown without scaling.
    Commutatore.setIconSize(QSize(CellaStriscia, CellaStriscia));
    CreoStrisceCommutatore();

    Avanzate.setParent(this);
    Avanzate.Move(0, 0, 1800, AltezzaTastoMappa);
    // Must follow the loading of LabTT and DatoCil above, because CreoBoxMolt places their
    // elements by index.
    CreoBoxMolt();

    BoxRetta.setParent(this);
    BoxRetta.Move(0, 0, LarghezzaBoxRetta, AltezzaBoxRetta);
    // These captions are fixed here; ImpostoTesti does not replace them when it loads the texts of
    // the language.
    const char *etichette[] = {"K ", "M ", "Q ", "TON Inj gas", "TON 1 ms"};
    for (int i = 0; i < 5; ++i) {
        Label &l = LabRetta.Load(i, &BoxRetta);
        l.setCaption(QString::fromLatin1(etichette[i]));
        l.Move(150, 300 + i * 300, 1500, AltezzaRiga - 20);
    }
    // The indexes go up by four, so i / 4 gives the row: 0, 4 and 8 land at 300, 600 and 900,
    // level with the first three captions. Datoig and TOnInt take the two rows left, at 1200 and
    // 1500.
    for (int i : {0, 4, 8}) {
        Label &d = DatiG.Load(i, &BoxRetta);
        d.Move(1700, 300 + (i / 4) * 300, 1400, AltezzaRiga - 20);
        d.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    Datoig.setParent(&BoxRetta);
    Datoig.Move(1700, 1200, 1400, AltezzaRiga - 20);
    Datoig.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TOnInt.setParent(&BoxRetta);
    TOnInt.Move(1700, 1500, 1400, AltezzaRiga - 20);
    TOnInt.setAlignment(Qt::AlignRight);
    TOnInt.setMaxLength(8);
    TOnInt.setText(QStringLiteral("154"));

    // BoxNoMappa gets its size and place in Disposizione, as do the message and the two buttons
    // inside it.
    BoxNoMappa.setParent(this);
    Segnalazione2.setParent(&BoxNoMappa);
    Segnalazione2.setWordWrap(true);
    Segnalazione2.setAlignment(Qt::AlignCenter);
    OKCollegato.setParent(&BoxNoMappa);
    OKScollegato.setParent(&BoxNoMappa);
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxNoMappa, &BoxMolt}) {
        w->setVisible(false);
        w->setEnabled(false);
    }
    // The callback captures this, so it must not be called after the screen is gone.
    guidati_ = CreoTastiUscita(*this, Esci, EsciTar, AvantiTar, IndietroTar, [this] { return Uscita(); });
    AvantiTar.setEnabled(false);
}

// Fills the advanced box from top to bottom with y as a running position: the value rows, the
// settings with their scroll bars, the hidden fields and the two buttons. The box height comes
// from the y reached, so a row added to either table makes the box taller by itself.
void MappaLight::CreoBoxMolt()
{
    BoxMolt.setParent(this);
    // The box opens over other controls of the form; without a filled background they would show
    // through it.
    BoxMolt.setAutoFillBackground(true);
    int y = 300;
    for (const RigaMolt &r : RigheMoltMappa) {
        LabTT(r.etichetta).Move(150, y, 2900, AltezzaRiga - 20);
        if (r.valore >= 0) {
            // A row without a unit lends the value its unit's room: the switch's state texts
            // are read whole in every language.
            Label &d = DatoTT2.Load(r.valore, &BoxMolt);
            // With a unit the value ends at 4750, just before the unit at 4850; without one it is
            // 3150 wide (6600 - 3150 - 300).
            d.Move(3150, y, r.unita < 0 ? LarghezzaBoxMoltMappa - 3150 - 300 : 1600, AltezzaRiga - 20);
            d.setAlignment(Qt::AlignCenter);
            d.setAutoFillBackground(true);
        } else {
            // A negative code names a bar: -1 is BarraTT2(0) and -2 is BarraTT2(1). The shift by
            // one is needed because 0 already means DatoTT2(0).
            platform::ProgressBar &b = BarraTT2.Load(-1 - r.valore, &BoxMolt);
            b.Move(3150, y, 2400, AltezzaRiga - 60);
            b.setMin(0);
            b.setMax(100);
            b.setTextVisible(false);
        }
        if (r.unita >= 0)
            LabTT(r.unita).Move(4850, y, 600, AltezzaRiga - 20);
        y += AltezzaRiga;
    }
    y += 120;
    for (const ImpostazioneMolt &i : Impostazioni) {
        LabTT(i.etichetta).Move(150, y, 2900, AltezzaRiga);
        platform::ScrollBar &b = this->*i.barra;
        b.setParent(&BoxMolt);
        b.Move(3150, y, 2400, AltezzaRiga - 40);
        // The range is set before the value, so that an opening value is not held to whatever
        // range the bar had before.
        b.setMin(i.minimo);
        b.setMax(i.massimo);
        b.setValue(i.iniziale);
        b.setSmallChange(1);
        b.setLargeChange(i.grande);
        Label &v = this->*i.valore;
        v.setParent(&BoxMolt);
        v.Move(5600, y, 500, AltezzaRiga);
        v.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        LabTT(i.unita).Move(6150, y, 300, AltezzaRiga);
        y += AltezzaRiga + 100;
    }
    // K carburante and MAP 0: kept hidden, written at opening and read back on OK.
    for (int i : {0, 1}) {
        // y does not advance here: both pairs share one place, and the buttons below start at that
        // same y. This works while the fields stay hidden; showing them would need rows of their
        // own.
        LabTT(11 + i).Move(150, y, 2900, AltezzaRiga);
        DatoCil(i).Move(3150, y, 1200, AltezzaRiga);
        for (QWidget *w : std::initializer_list<QWidget *>{&LabTT(11 + i), &DatoCil(i)}) {
            w->setVisible(false);
            w->setEnabled(false);
        }
    }
    OKErr.setParent(&BoxMolt);
    AnnullaErr.setParent(&BoxMolt);
    // The two buttons stand either side of the middle of the box (3300), with a gap of 200 between
    // them.
    OKErr.Move(LarghezzaBoxMoltMappa / 2 - LarghezzaTasto - 100, y, LarghezzaTasto, AltezzaTastoMappa);
    AnnullaErr.Move(LarghezzaBoxMoltMappa / 2 + 100, y, LarghezzaTasto, AltezzaTastoMappa);
    BoxMolt.Move(0, 0, LarghezzaBoxMoltMappa, y + AltezzaTastoMappa + 200);
}

// Draws the switch pictures in code: two strips of 192 x 48 pixels with four cells side by side,
// rounded body for comm and square body for hvp. The cell order is the one DisegnoCella takes and
// MostroCellaStrisciaLight cuts out.
void CreoStrisceCommutatoreLight(platform::PictureClip &comm, platform::PictureClip &hvp)
{
    for (bool conHvp : {false, true}) {
        QImage striscia(4 * CellaStriscia, CellaStriscia, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it must be filled; transparent lets the button
        // face show around the drawn body.
        striscia.fill(Qt::transparent);
        QPainter p(&striscia);
        for (int cella = 0; cella < 4; ++cella) {
            p.save();
            // Moves the origin to the cell, so DisegnoCella can draw as if at 0: cell 2 starts at
            // pixel 96. The save and restore around it stop the shifts from adding up.
            p.translate(cella * CellaStriscia, 0);
            DisegnoCella(p, cella, conHvp);
            p.restore();
        }
        // Painting is closed before the image is handed over, so the clip never receives a picture
        // with a painter still open on it.
        p.end();
        (conHvp ? hvp : comm).setPicture(striscia);
    }
}

void MostroCellaStrisciaLight(platform::CommandButton &commutatore, const platform::PictureClip &striscia, int cella)
{
    // Cells are square, so the strip height is also the cell width: cell 3 of a 48 pixel strip is
    // cut from x = 144.
    const int lato = striscia.Height();
    commutatore.setIcon(QIcon(QPixmap::fromImage(striscia.Clip(cella * lato, 0, lato, lato))));
    // An icon cannot be asked which cell it shows; the property keeps the number on the button for
    // code that needs it.
    commutatore.setProperty("cella", cella);
}

void MappaLight::CreoStrisceCommutatore()
{
    CreoStrisceCommutatoreLight(SequenzaComm, SequenzaCommHVP);
}

// Loads the texts by control index, so a control takes the text whose key ends in its own number.
// Disposizione measures the caption of UMis(0), so it has to run again after the texts change.
void MappaLight::ImpostoTesti()
{
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    setCaption(guidata ? shell::SostituiscoPasso(Testo(QStringLiteral("CAPTION.1"))) : Testo(QStringLiteral("CAPTION.0")));
    // The title of the host window follows the caption of the screen; with no screen area there is
    // no window to name and the step is skipped.
    if (QWidget *area = shell::AreaVideate())
        area->window()->setWindowTitle(Caption());
    ImpostoIndicazioniTaratura(Indicazioni, StatiMacchina);
    auto numerato = [this](const char *prefisso, int i) {
        return Testo(QString::fromLatin1(prefisso) + QString::number(i));
    };
    for (int i : Labdc.indexes())
        Labdc(i).setCaption(numerato("LABDC.", i));
    for (int f = 0; f < 2; ++f)
        BoxMappa(f).setCaption(numerato("BOXMAPPA.", f));
    for (int i : LabAcq.indexes())
        LabAcq(i).setCaption(numerato("LABACQ.", i));
    for (int i : LabTT.indexes())
        LabTT(i).setCaption(numerato("LABTT.", i));
    BoxMolt.setCaption(Testo(QStringLiteral("BOXMOLT.0")));
    const QString tasti = QStringLiteral("TASTI");
    auto tasto = [&tasti](const char *chiave) { return shell::LeggoTesto(tasti, QString::fromLatin1(chiave)); };
    TastoStart.setCaption(tasto("TASTOSTART.0"));
    // Restart has no key of its own: it is the second caption of TASTOSTART, as the two buttons
    // share one place.
    Restart.setCaption(tasto("TASTOSTART.1"));
    TastoStop.setCaption(tasto("TASTOSTOP.0"));
    Precedente.setCaption(tasto("RIPETI"));
    Avanzate.setCaption(tasto("AVANZATE"));
    for (platform::CommandButton *b : {&OKErr, &OKCollegato, &OKScollegato})
        b->setCaption(tasto("OK"));
    AnnullaErr.setCaption(tasto("ANNULLA"));
    Esci.setCaption(tasto("ESCI"));
    UMis(0).setCaption(shell::LeggoTesto(QStringLiteral("UNITA_MISURA"), QStringLiteral("UNITA_7")));
}

// Places the controls from top to bottom, each step reading places set by earlier ones, so the
// order of the blocks matters. It relies on the sizes from CreoControlli and can run again at
// every resize.
void MappaLight::Disposizione()
{
    // Any failure leaves the places reached.
    try {
        const int w = ScaleWidth(), h = ScaleHeight();
        DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);

        // The live values in three columns: 0-2, 3-5, 6-7 with 8 under column 2.
        const int colonna = w / 3;
        // Starts 200 under the last indication, which is why DisponoIndicazioni has to come first.
        const int cimaLive = StatiMacchina(3).Top() + StatiMacchina(3).Height() + 200;
        for (int i = 0; i < 9; ++i) {
            const int c = std::min(i / 3, 2);
            const int r = i == 8 ? 2 : i % 3;
            const int x = c * colonna + 150;
            const int y = cimaLive + r * AltezzaRiga;
            // The label takes what the colon, the value and the margins leave of the column, never
            // less than 600: a column of 5000 gives 3550.
            const int etichetta = std::max(600, colonna - LarghezzaDuePunti - LarghezzaDatoDC - 300);
            Labdc(i).Move(x, y, etichetta, AltezzaRiga);
            DuePunti(4 + i).Move(x + etichetta + 15, y);
            DatoDC(i).Move(x + etichetta + LarghezzaDuePunti + 30, y);
        }

        // The point frames at 30 % of the height, Commutatore centred between them.
        const int libero = std::max(0, w - 2 * LarghezzaBoxMappa - LatoCommutatore);
        // Goes lower than 30 % when the live values reach further down: with a height of 9000 the
        // frames start at 2700 unless the three rows end below that.
        const int cima = std::max(h * 3 / 10, cimaLive + 3 * AltezzaRiga + 150);
        // A quarter of the free width goes outside each frame and a quarter on each side of
        // Commutatore: 2000 free gives four gaps of 500. When nothing is free the frames sit at
        // the edges.
        BoxMappa(0).Move(libero / 4, cima);
        BoxMappa(1).Move(w - libero / 4 - LarghezzaBoxMappa, cima);
        const int sinistra = BoxMappa(0).Left(), destra = BoxMappa(1).Left() + LarghezzaBoxMappa;
        Commutatore.Move(sinistra + LarghezzaBoxMappa + (BoxMappa(1).Left() - sinistra - LarghezzaBoxMappa - LatoCommutatore) / 2,
                         cima);

        int y = cima + AltezzaBoxMappa + 60;
        Segnalazione.Move(sinistra, y, destra - sinistra, 560);
        y += 580;
        Segnalazione1.Move(sinistra, y, destra - sinistra, 560);
        y += 600;
        Avanzate.Move(destra - Avanzate.Width(), y);
        LabTT(13).Move(150, y + 60);
        DatoCil(2).Move(150 + LabTT(13).Width() + 60, y + 60);
        // The unit as wide as its text needs and the exponent right after it: "cm" and "3"
        // read as one unit.
        UMis(0).Move(DatoCil(2).Left() + DatoCil(2).Width() + 60, y + 60,
                     platform::pixelsToTwips(UMis(0).sizeHint().width()),
                     UMis(0).Height());
        UMis(1).Move(UMis(0).Left() + UMis(0).Width(), y + 20);

        y += AltezzaTastoMappa + 150;
        BoxTasti.Move((w - BoxTasti.Width()) / 2, y);
        // Covers the area from the top of the point frames to the bottom of BoxTasti, so it must
        // come after BoxTasti is placed. Its two buttons share one place and must not be shown
        // together.
        BoxNoMappa.Move(sinistra, cima, destra - sinistra, BoxTasti.Top() + BoxTasti.Height() - cima);
        const int margine = 300;
        Segnalazione2.Move(margine, 400, BoxNoMappa.Width() - 2 * margine, 900);
        for (platform::CommandButton *b : {&OKCollegato, &OKScollegato})
            b->Move((BoxNoMappa.Width() - LarghezzaTasto) / 2, 1500, LarghezzaTasto, AltezzaTastoMappa);

        DisponoTastiUscita(Esci, EsciTar, IndietroTar, AvantiTar, w, h);
        const bool kpw = shell::edizione().EdizioneKPW;
        BoxRetta.setVisible(kpw);
        BoxRetta.setEnabled(kpw);
        // Measured from the bottom of Esci, so DisponoTastiUscita has to run before it.
        BoxRetta.Move(destra + 100 - LarghezzaBoxRetta, Esci.Top() + Esci.Height() - AltezzaBoxRetta);
        DisponoBoxMolt();
    } catch (const std::exception &) {
    }
}

void MappaLight::DisponoBoxMolt()
{
    // Lines up the right edges of the box and of Avanzate, at half the height of the button:
    // Avanzate at 6000 puts the box at 3000. It needs Avanzate already placed.
    BoxMolt.Move(Avanzate.Left() + Avanzate.Width() - BoxMolt.Width(), Avanzate.Top() / 2);
}

} // namespace screens
