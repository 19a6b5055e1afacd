/*
 * Builds the controls of the self-adaptivity screens and gives the editing code access to them by
 * map, tab and box instead of by widget. The constructor creates three tab pages, each with a
 * title, a map grid and its two axis grids, then the boxes and buttons around them, and installs
 * the editors. ImpostoTestiTelaio fills in the captions and AperturaTelaio brings the controls and
 * the shared state back to their starting values. DisponoSchede must run before DisponoCaselle,
 * which places the boxes from the tab control's position. The remaining methods are short
 * accessors through which procedures such as ConfermoStato read and change the screen.
 */
#include "screens/adaptivity/TelaioArricchim.h"

#include "ecu/Parametri.h"
#include "screens/Disposizione.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

namespace screens {

namespace {

using M = MappaArricchim;

// Geometry (twips): cells, the engine-speed axis column, the margins inside a tab page.
constexpr int LarghezzaCella = 675;
constexpr int AltezzaCella = 285;
constexpr int LarghezzaAsse = 675;
constexpr int Margine = 60;
constexpr int Bordo = 0;            // the grids are drawn without a frame
constexpr int AltezzaLinguette = TelaioArricchim::AltezzaLinguetteTelaio;
constexpr int AltezzaCasella = 300;
constexpr int LarghezzaMappeDefault = 1950;

// With 16 cells a side the grid is 16 * 675 = 10800 wide and, below, 16 * 285 = 4560 high.
constexpr int LarghezzaGriglia = LatoMappa * LarghezzaCella + Bordo;
constexpr int AltezzaGriglia = LatoMappa * AltezzaCella + Bordo;
// Stacked downwards: the title row starts at 60, the load axis at 60 + 285 + 60 = 405 and the map
// at 405 + 285 + 60 = 750.
constexpr int YAsseCarico = Margine + AltezzaCella + Margine;
constexpr int YGriglia = YAsseCarico + AltezzaCella + Bordo + Margine;
// The map starts to the right of the speed axis, at 60 + 675 + 45 = 780, which makes the page 780
// + 10800 + 60 = 11640 wide.
constexpr int XGriglia = Margine + LarghezzaAsse + 45;
constexpr int LarghezzaPagina = XGriglia + LarghezzaGriglia + Margine;
constexpr int AltezzaPagina = YGriglia + AltezzaGriglia + Margine;

void PreparoGriglia(platform::Grid &g, int righe, int colonne, int larghezza)
{
    // Without fixed rows or columns a grid index is directly a map index, so cell (0, 0) of the
    // grid is cell (0, 0) of the map.
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setRows(righe);
    g.setCols(colonne);
    for (int r = 0; r < righe; ++r)
        g.setRowHeight(r, AltezzaCella);
    for (int c = 0; c < colonne; ++c) {
        g.setColWidth(c, larghezza);
        g.setColAlignment(c, platform::Grid::Alignment::RightCenter);
    }
    g.setFrameShape(QFrame::NoFrame);
    // With the scroll bars off, cells outside the grid's rectangle could not be reached by them,
    // so the size given by Move has to hold all rows and columns.
    g.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace

TelaioArricchim::TelaioArricchim(platform::Form &form, QString sezione) : form_(form), sezione_(std::move(sezione))
{
    TabMappe.setParent(&form);
    // These arrays and the names below run in parallel: index t is the tab number, with petrol 0,
    // enrichment 1 and state 2. Reordering one means reordering all of them, and the tab constants
    // used by ImpostoEdizione must agree with the order.
    platform::Grid *mappe[] = {&MappaBenz, &MappaArr, &MappaStato};
    platform::Grid *giri[] = {&VettGiriC, &VettGiriP, &VettGiriS};
    platform::Grid *carico[] = {&VettMAPC, &VettMapP, &VettMAPS};
    const char *nomi[][3] = {{"MappaBenz", "VettGiriC", "VettMAPC"},
                             {"MappaArr", "VettGiriP", "VettMapP"},
                             {"MappaStato", "VettGiriS", "VettMAPS"}};
    for (int t = 0; t < NumeroMappe; ++t) {
        platform::Panel &pagina = TabMappe.AddTab(QString());
        // The title label gets the tab number as its index, which is how ImpostoTestiTelaio finds
        // it again.
        platform::Label &titolo = LabEvi.Load(t, &pagina);
        titolo.Move(Margine, Margine, LarghezzaPagina - 2 * Margine, AltezzaCella);
        mappe[t]->setParent(&pagina);
        PreparoGriglia(*mappe[t], LatoMappa, LatoMappa, LarghezzaCella);
        mappe[t]->Move(XGriglia, YGriglia, LarghezzaGriglia, AltezzaGriglia);
        giri[t]->setParent(&pagina);
        PreparoGriglia(*giri[t], LatoMappa, 1, LarghezzaAsse);
        // The speed axis shares the map's top edge and row height, so its row r stands beside map
        // row r.
        giri[t]->Move(Margine, YGriglia, LarghezzaAsse + Bordo, AltezzaGriglia);
        carico[t]->setParent(&pagina);
        PreparoGriglia(*carico[t], 1, LatoMappa, LarghezzaCella);
        // The load axis shares the map's left edge and column width, so its column c stands above
        // map column c.
        carico[t]->Move(XGriglia, YAsseCarico, LarghezzaGriglia, AltezzaCella + Bordo);
        for (int k = 0; k < 3; ++k)
            (k == 0 ? mappe : k == 1 ? giri : carico)[t]->setObjectName(QString::fromLatin1(nomi[t][k]));
    }
    TabMappe.setObjectName(QStringLiteral("TabMappe"));
    // The control is a margin wider than the page on both sides, 11640 + 120 = 11760, and taller
    // by the height of the tab captions.
    TabMappe.Move(0, 0, LarghezzaPagina + 2 * Margine, AltezzaPagina + AltezzaLinguette);
    AbilTab.setParent(&form);
    AbilTab.setObjectName(QStringLiteral("AbilTab"));
    AbilMB.setParent(&form);
    AbilMB.setObjectName(QStringLiteral("AbilMB"));
    AnnullaUltima.setParent(&form);
    AnnullaUltima.setObjectName(QStringLiteral("AnnullaUltima"));
    // What counts here is the size; DisponoCaselle later moves both enable boxes and uses their
    // heights to space them.
    AbilTab.Move(0, 0, 3000, AltezzaCasella);
    AbilMB.Move(0, 0, 2800, AltezzaCasella);
    AnnullaUltima.Move(0, 0, 2400, 400);

    // The block-operation box and the advanced panel: captioned here, shown by their editors.
    for (platform::Frame *box : {&BoxOperazione, &BoxAvanzate}) {
        box->setParent(&form);
        box->setVisible(false);
    }
    BoxOperazione.setObjectName(QStringLiteral("BoxOperazione"));
    BoxAvanzate.setObjectName(QStringLiteral("BoxAvanzate"));
    Oper.setParent(&BoxOperazione);
    Avanzate.setParent(&form);
    Avanzate.setObjectName(QStringLiteral("Avanzate"));
    Avanzate.setVisible(false);
    Avanzate.Move(0, 0, 1815, 400);
    MappeDefault.setParent(&form);
    MappeDefault.setObjectName(QStringLiteral("MappeDefault"));
    MappeDefault.Move(0, 0, LarghezzaMappeDefault, 400);
    MappeDefault.Click = [this] { ClickMappeDefault(); };
    CreoBoxDef();
    CreoEditori();
    // Installs the focus, cell-change and key handlers of MappaStato, which capture this object
    // and so must not be called after it is gone.
    CreoEditoreStato();
    CreoPannello();
}

void TelaioArricchim::ImpostoTestiTelaio()
{
    for (int t = 0; t < NumeroMappe; ++t) {
        const QString testo = shell::LeggoTesto(sezione_, QStringLiteral("TABMAPPE.") + QString::number(t));
        TabMappe.setTabCaption(t, testo);
        // The ampersand marks the shortcut letter in a tab caption; the title above the grid shows
        // the same text without it.
        LabEvi(t).setCaption(shell::TolgoAmpersand(testo));
    }
    AbilTab.setCaption(shell::LeggoTesto(sezione_, QStringLiteral("ABILTAB.CAPTION")));
    AbilMB.setCaption(shell::LeggoTesto(sezione_, QStringLiteral("ABILMB.CAPTION")));
    AnnullaUltima.setCaption(shell::LeggoTesto(sezione_, QStringLiteral("ANNULLAULTIMA.0")));

    auto testo = [this](const QString &chiave) { return shell::LeggoTesto(sezione_, chiave); };
    // The button captions come from this common section, while the texts read through the lambda
    // come from the section of the screen itself.
    const QString tasti = QStringLiteral("TASTI");
    BoxOperazione.setCaption(testo(QStringLiteral("BOXOPERAZIONE.CAPTION")));
    Avanzate.setCaption(shell::LeggoTesto(tasti, QStringLiteral("AVANZATE")));
    // Walking the indexes that exist lets the label array have gaps without a missing label being
    // addressed.
    for (int i : Labdc.indexes())
        Labdc(i).setCaption(testo(QStringLiteral("LABDC.") + QString::number(i)));
    // The panel's rows: P1 and P1 - MAP in mbar, the gas and water temperatures in degrees C,
    // the gas injectors' duty cycle in percent.
    const char *unita[] = {"UNITA_5", "UNITA_5", "UNITA_9", "UNITA_9", "UNITA_1"};
    // The unit table has five entries, so a label with an index outside 0 to 4 is passed over
    // instead of reading beyond the table.
    for (int u : LabUm.indexes())
        if (u >= 0 && u < 5)
            LabUm(u).setCaption(shell::LeggoTesto(QStringLiteral("UNITA_MISURA"), QString::fromLatin1(unita[u])));
    MappeDefault.setCaption(testo(QStringLiteral("MAPPEDEFAULT.CAPTION")));
    BoxDef.setCaption(testo(QStringLiteral("BOXDEF.CAPTION")));
    for (int i : LabMDef.indexes())
        LabMDef(i).setCaption(testo(QStringLiteral("LABMDEF.") + QString::number(i)));
    for (int i : LabOp.indexes())
        LabOp(i).setCaption(testo(QStringLiteral("LABOP.") + QString::number(i)));
    TastoOK.setCaption(shell::LeggoTesto(tasti, QStringLiteral("OK")));
    TastoAnn.setCaption(shell::LeggoTesto(tasti, QStringLiteral("ANNULLA")));
    TastoOKMappe.setCaption(shell::LeggoTesto(tasti, QStringLiteral("OK")));
    TastoOK1.setCaption(shell::LeggoTesto(tasti, QStringLiteral("OK")));
    TastoAnnullaMappe.setCaption(shell::LeggoTesto(tasti, QStringLiteral("ANNULLA")));
}

void TelaioArricchim::AperturaTelaio()
{
    statoArricchim().reset();
    shell::stato().ModificheVideata = false;
    ecu::Parametri &p = ecu::parametri();
    // Clears sensor values left in the shared parameters. While AbilSensoriLambda is 0 its bit 4
    // is clear, so online StatoMappaAmmesso refuses state 7 until a value has been loaded.
    p.AbilSensoriLambda.Valore = 0;
    p.ConfigSensoriLambda.Valore = 0;
    p.SegnaleGiriLambda.Valore = 0;
    for (auto &sonda : p.SondaLambda)
        sonda.ConfigSonda.Valore = 0;
    ImpostoEdizione(shell::edizione().EdizioneKPW);
    SchedeImpaginate = 0;
    ScartoPannelloX = ScartoPannelloY = -1;
    BoxAvanzate.setEnabled(false);
    BoxAvanzate.setVisible(false);
    TestoCellaStato.clear();
    // Emptied before it is filled, otherwise each opening would add the four operators again.
    // Their order gives the list indexes: "+" 0, "-" 1, "*" 2, "%" 3.
    Oper.Clear();
    for (const char *o : {"+", "-", "*", "%"})
        Oper.AddItem(QString::fromLatin1(o));
    BoxOperazione.setEnabled(false);
    BoxOperazione.setVisible(false);
    Opera.setText(QString());
    AnnullaUltima.setEnabled(false);
    // The value and its saved copy both become 0, so the enable records start with no difference
    // between them.
    for (auto &f : p.AbilArricchimento)
        f.Valore = f.ValoreSalvato = 0;
    // Has to follow ImpostoEdizione, which enables this box in the KPW edition; of that call's
    // effect on the box just the visibility remains.
    AbilMB.setEnabled(false);
}

void TelaioArricchim::ColoroTelaio(platform::Colour sfondo)
{
    const QColor colore = shell::ColoreQt(sfondo);
    // The boxes that open over the grids fill their background, so that no cell shows
    // through their texts.
    for (QWidget *w : {static_cast<QWidget *>(&TabMappe), static_cast<QWidget *>(&AbilTab),
                       static_cast<QWidget *>(&AbilMB), static_cast<QWidget *>(&BoxAvanzate),
                       static_cast<QWidget *>(&BoxOperazione), static_cast<QWidget *>(&BoxDef)})
        ColoroSfondo(*w, colore);
    // The pages are widgets of their own and get the colour too. The map and axis grids are in
    // neither list.
    for (int t = 0; t < NumeroMappe; ++t)
        ColoroSfondo(TabMappe.Page(t), colore);
}

void TelaioArricchim::ImpostoEdizione(bool kpw)
{
    // Moves off the petrol tab before it is disabled and hidden, so that the tab in front is not
    // one the installer can no longer see.
    if (!kpw && TabMappe.Tab() == SchedaBenzina)
        TabMappe.setTab(SchedaArricchimento);
    TabMappe.setTabEnabled(SchedaBenzina, kpw);
    TabMappe.setTabVisible(SchedaBenzina, kpw);
    // Opening the screen disables this box again, so being enabled here is not yet its state after
    // AperturaTelaio.
    AbilMB.setEnabled(kpw);
    AbilMB.setVisible(kpw);
}

void TelaioArricchim::DisponoSchede(int larghezzaForm, int alto)
{
    // Leaves 100 twips free on each side: a form 12000 wide gives a tab control 11800 wide at left
    // 100. The height is not passed.
    const int larghezza = larghezzaForm - 200;
    TabMappe.Move((larghezzaForm - larghezza) / 2, alto, larghezza);
}

void TelaioArricchim::DisponoCaselle()
{
    // The gap above each box is half its own height. With a height of 300, AbilTab starts 150
    // below the tab control and AbilMB 450 below the top of AbilTab.
    AbilTab.Move(TabMappe.Left(), TabMappe.Top() + TabMappe.Height() + AbilTab.Height() / 2);
    AbilMB.Move(TabMappe.Left(), AbilTab.Top() + AbilTab.Height() + AbilMB.Height() / 2);
    // Lines up the right edges: with the tab control at 100 and 11800 wide, a button 1950 wide
    // starts at 100 + 11800 - 1950 = 9950.
    MappeDefault.Move(TabMappe.Left() + TabMappe.Width() - MappeDefault.Width(), AbilTab.Top());
}

platform::Grid &TelaioArricchim::Griglia(MappaArricchim mappa)
{
    // Whatever is neither petrol nor enrichment falls to the state grid, so a further map value
    // would silently end up there.
    return mappa == M::Benzina ? MappaBenz : mappa == M::Arricchimento ? MappaArr : MappaStato;
}

const platform::Grid &TelaioArricchim::Griglia(MappaArricchim mappa) const
{
    return mappa == M::Benzina ? MappaBenz : mappa == M::Arricchimento ? MappaArr : MappaStato;
}

QString TelaioArricchim::TestoCella(MappaArricchim griglia, int riga, int colonna) const
{
    return Griglia(griglia).TextMatrix(riga, colonna);
}

void TelaioArricchim::ImpostoTestoCella(MappaArricchim griglia, int riga, int colonna, const QString &testo)
{
    Griglia(griglia).setTextMatrix(riga, colonna, testo);
}

void TelaioArricchim::ColoroCella(MappaArricchim griglia, int riga, int colonna, std::uint32_t colore)
{
    // By cell, so that the grid's current cell and selection stay as they are.
    platform::Grid &g = Griglia(griglia);
    // ColoreGriglia is a marker, not a colour to draw: it is replaced by the base colour of the
    // grid's palette. StatiDaEcu passes it to remove the paint of a cell.
    g.setCellBackColor(riga, colonna,
                       colore == ColoreGriglia ? platform::fromQColor(g.palette().color(QPalette::Base))
                                               : platform::Colour(colore));
}

SelezioneGriglia TelaioArricchim::Selezione(MappaArricchim griglia) const
{
    const platform::Grid &g = Griglia(griglia);
    // The first pair is the current cell, the second the opposite corner. The corner may lie above
    // or to the left, so a caller cannot assume that Riga is the smaller row.
    return {g.Row(), g.Col(), g.RowSel(), g.ColSel()};
}

void TelaioArricchim::ImpostoSelezione(MappaArricchim griglia, const SelezioneGriglia &s)
{
    platform::Grid &g = Griglia(griglia);
    // The current cell is set first and the corner last, so the selection is restored even if
    // moving the current cell collapses it.
    g.setRow(s.Riga);
    g.setCol(s.Colonna);
    g.setRowSel(s.RigaSel);
    g.setColSel(s.ColonnaSel);
}

void TelaioArricchim::AbilitoGriglia(MappaArricchim griglia, bool abilitata)
{
    Griglia(griglia).setEnabled(abilitata);
}

bool TelaioArricchim::SchedaAbilitata(int scheda) const
{
    // Enabled and visible are separate settings of a tab; ImpostoEdizione changes the two together
    // for the petrol tab.
    return TabMappe.TabEnabled(scheda);
}

void TelaioArricchim::AbilitoScheda(int scheda, bool abilitata)
{
    TabMappe.setTabEnabled(scheda, abilitata);
}

bool TelaioArricchim::SchedaVisibile(int scheda) const
{
    return TabMappe.TabVisible(scheda);
}

void TelaioArricchim::MostroScheda(int scheda, bool visibile)
{
    TabMappe.setTabVisible(scheda, visibile);
}

int TelaioArricchim::SchedaCorrente() const
{
    return TabMappe.Tab();
}

void TelaioArricchim::ImpostoSchedaCorrente(int scheda)
{
    TabMappe.setTab(scheda);
}

void TelaioArricchim::AbilitoSchede(bool abilitate)
{
    // Acts on the whole control: in Qt disabling a parent also blocks its children, so the grids
    // stop taking input at once. Enabling it again leaves disabled a grid that AbilitoGriglia had
    // switched off by itself.
    TabMappe.setEnabled(abilitate);
}

platform::CheckBox &TelaioArricchim::Casella(CasellaArricchim casella)
{
    // As with the grids, the second branch takes whatever is not AbilTab.
    return casella == CasellaArricchim::AbilTab ? AbilTab : AbilMB;
}

const platform::CheckBox &TelaioArricchim::Casella(CasellaArricchim casella) const
{
    return casella == CasellaArricchim::AbilTab ? AbilTab : AbilMB;
}

bool TelaioArricchim::Spuntata(CasellaArricchim casella) const
{
    // A value other than 0 counts as ticked, although Spunto itself writes just 0 or 1.
    return Casella(casella).Value() != 0;
}

void TelaioArricchim::Spunto(CasellaArricchim casella, bool spuntata)
{
    Casella(casella).setValue(spuntata ? 1 : 0);
}

bool TelaioArricchim::CasellaAbilitata(CasellaArricchim casella) const
{
    return Casella(casella).isEnabled();
}

void TelaioArricchim::AbilitoCasella(CasellaArricchim casella, bool abilitata)
{
    Casella(casella).setEnabled(abilitata);
}

void TelaioArricchim::AbilitoAnnullaUltima(bool abilitato)
{
    // AperturaTelaio starts with the button disabled, so it stays off until a caller switches it
    // on here.
    AnnullaUltima.setEnabled(abilitato);
}

void TelaioArricchim::ImpostoTooltipStatoMappa(const QString &testo)
{
    MappaStato.setToolTip(testo);
}

} // namespace screens
