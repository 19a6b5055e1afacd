/*
 * Lays out six text grids on two tab pages and turns keystrokes into text over a rectangular block
 * of map cells. A key reaches ModificoMappa, which passes it through ModificoBlocco to
 * TestoDopoTasto and records whether it was taken or left out; RegolaMappa later hands that record
 * out together with the map's limits. Choosing a block arms a flag that makes the next accepted
 * key replace the old text. Cells hold plain text throughout, and ValoreCella is the step that
 * makes a number of it. Sizes are measured from the prepared grids, so these must be filled before
 * the layout is computed.
 */
#include "screens/lambda/TelaioDeformazione.h"

#include "screens/FiltroCaselle.h"
#include "screens/lambda/LambdaComune.h"
#include "shell/Conversioni.h"
#include "shell/Testi.h"

#include <QTabBar>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace screens {

namespace {

using G = ecu::GrigliaDeformazione;

constexpr int LarghezzaColonna = 675;
constexpr int Scarto = 45;
constexpr int AltezzaRigaDef = 240;
// Used twice in AltezzaCartelle: as the gap above the MAP header and again as the margin below the
// map.
constexpr int AltoIntestazione = 60;
// The tab bar above the pages and a grid's frame around its cells.
constexpr int AltezzaSchede = 360;

// Character codes, compared in the same switch as '-', so the key passed in must be a character
// and not a Qt::Key value, where Backspace has another number.
constexpr int TastoIndietro = 8;
constexpr int TastoSpazio = 32;

void PreparoGriglia(platform::Grid &g, QWidget &pagina, int righe, int colonne)
{
    g.setParent(&pagina);
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setRows(righe);
    g.setCols(colonne);
    g.setFillStyle(platform::Grid::FillStyle::Repeat);
    g.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int c = 0; c < colonne; ++c)
        g.setColWidth(c, LarghezzaColonna);
    for (int r = 0; r < righe; ++r)
        g.setRowHeight(r, AltezzaRigaDef);
    for (int r = 0; r < righe; ++r)
        for (int c = 0; c < colonne; ++c) {
            // The text goes in before the alignment, because the next line uses the cell's item
            // without checking that it exists.
            g.setTextMatrix(r, c, QString());
            g.item(r, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    g.setRow(0);
    g.setCol(0);
}

// The height that shows every row of the grid, its frame included.
int AltezzaGriglia(const platform::Grid &g)
{
    // Summed from the pixel heights the rows really have, since converting each row from twips can
    // round; adding up the nominal 240 twips could cut the last row.
    int altezza = 2 * g.frameWidth();
    for (int r = 0; r < g.Rows(); ++r)
        altezza += g.rowHeight(r);
    return platform::pixelsToTwips(altezza) + 15;
}

int LarghezzaGriglia(const platform::Grid &g)
{
    int larghezza = 2 * g.frameWidth();
    for (int c = 0; c < g.Cols(); ++c)
        larghezza += g.columnWidth(c);
    return platform::pixelsToTwips(larghezza) + 15;
}

} // namespace

// No value and an empty text mean different things: the first says the key was not taken and the
// cells stay as they are, the second is an edit that clears them. Neither length nor range is
// checked here, so "6553" and then 9 gives "65539".
std::optional<QString> TestoDopoTasto(const QString &corrente, int tasto, bool conMeno)
{
    if (tasto >= '0' && tasto <= '9')
        return corrente + QChar(tasto);
    switch (tasto) {
    case TastoIndietro: return corrente.left(std::max<qsizetype>(corrente.size() - 1, 0));
    case TastoSpazio: return QString();
    case '-':
        // Blanks count as empty but are kept, so the sign lands after them.
        if (conMeno && corrente.trimmed().isEmpty())
            return corrente + u'-';
        return std::nullopt;
    default: return std::nullopt;
    }
}

std::vector<int> RigheBlocco(const platform::Grid &griglia)
{
    std::vector<int> righe;
    // The step must point towards RowSel, as the loop ends only on meeting it: Row 5 and RowSel 3
    // give 5, 4, 3. With both equal, the single row is added before the test stops the loop.
    const int passo = griglia.RowSel() >= griglia.Row() ? 1 : -1;
    for (int a = griglia.Row();; a += passo) {
        righe.push_back(a);
        if (a == griglia.RowSel())
            break;
    }
    return righe;
}

bool ModificoBlocco(platform::Grid &griglia, int tasto, bool conMeno, bool sostituisco)
{
    // Worked out once, from the current cell alone: if it shows "12" and its neighbour "80",
    // typing 5 puts "125" in both.
    const std::optional<QString> testo = TestoDopoTasto(sostituisco ? QString() : griglia.Text(), tasto, conMeno);
    if (!testo)
        return false;
    // The block may have been dragged up or to the left; without ordering the corners the loops
    // below would then write nothing.
    const int r0 = std::min(griglia.Row(), griglia.RowSel()), r1 = std::max(griglia.Row(), griglia.RowSel());
    const int c0 = std::min(griglia.Col(), griglia.ColSel()), c1 = std::max(griglia.Col(), griglia.ColSel());
    for (int a = r0; a <= r1; ++a)
        for (int b = c0; b <= c1; ++b)
            griglia.setTextMatrix(a, b, *testo);
    return true;
}

std::optional<double> ValoreCella(const QString &testo)
{
    if (!TestoNumerico(testo))
        return std::nullopt;
    // Halves go upwards on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2. The clamp then
    // turns 70000 into 65535.
    return std::clamp(std::floor(shell::ConvertoTestoInNumero(testo) + 0.5), MinimoParola, MassimoParola);
}

TelaioDeformazione::TelaioDeformazione(platform::Form &form, QString sezione) : sezione_(std::move(sezione))
{
    AbilDef.setParent(&form);
    AbilDef.setObjectName(QStringLiteral("AbilDef"));
    Cartelle.setParent(&form);
    Cartelle.setObjectName(QStringLiteral("Cartelle"));
    platform::Panel &ant = Cartelle.AddTab(QString());
    platform::Panel &rit = Cartelle.AddTab(QString());
    struct Posto
    {
        platform::Grid *griglia;
        platform::Panel *pagina;
        const char *nome;
        int righe, colonne;
    };
    // Each header has as many cells as the map has columns or rows, so a header cell stands for
    // the map column or row of the same index.
    for (const Posto &p : {Posto{&VettMAPA, &ant, "VettMAPA", 1, LatoMappa}, Posto{&VettGiriA, &ant, "VettGiriA", LatoMappa, 1},
                           Posto{&MappaAnt, &ant, "MappaAnt", LatoMappa, LatoMappa}, Posto{&VettMAPR, &rit, "VettMAPR", 1, LatoMappa},
                           Posto{&VettGiriR, &rit, "VettGiriR", LatoMappa, 1}, Posto{&MappaRit, &rit, "MappaRit", LatoMappa, LatoMappa}}) {
        p.griglia->setObjectName(QString::fromLatin1(p.nome));
        PreparoGriglia(*p.griglia, *p.pagina, p.righe, p.colonne);
    }
    // The headers only mark the working point: they take no keyboard.
    for (platform::Grid *g : {&VettMAPA, &VettGiriA, &VettMAPR, &VettGiriR})
        g->setFocusPolicy(Qt::NoFocus);
    // Three events arm the replacement, because a press on the cell already current in a focused
    // grid need not change the selection or the focus.
    for (ecu::MappaSonda m : {ecu::MappaSonda::Ant, ecu::MappaSonda::Rit}) {
        platform::Grid &g = Mappa(m);
        g.GotFocus = [this, m] { BloccoScelto(m); };
        g.SelChange = [this, m] { BloccoScelto(m); };
        g.MouseDown = [this, m](int, int, double, double) { BloccoScelto(m); };
    }
}

// On a freshly chosen cell showing "120", 4 gives "4" and then 5 gives "45". Backspace as the
// first key works on an empty text too, so it clears the whole block instead of dropping one
// character. A first key that is left out keeps the replacement armed for the next one.
bool TelaioDeformazione::ModificoMappa(ecu::MappaSonda mappa, int tasto)
{
    const auto m = std::size_t(mappa);
    bool &nuovo = bloccoNuovo_[m];
    const bool rit = mappa == ecu::MappaSonda::Rit;
    const bool inizio = nuovo;
    const bool modificato = ModificoBlocco(Mappa(mappa), tasto, rit, nuovo);
    if (modificato) {
        // A new entry (the first key over the cell chosen, or Space): the keys left out
        // before it are gone with the text they were typed into.
        if (inizio || tasto == TastoSpazio)
            AzzeroScartati(mappa);
        nuovo = false;
    } else if (tasto > TastoSpazio) {
        // A character left out leaves the cell other than what was typed.
        scartato_[m] = true;
        // Stays set through later keys until AzzeroScartati clears it. A misplaced minus on the
        // delay map counts only as a key left out, since the sign itself is allowed there.
        menoScartato_[m] = menoScartato_[m] || (tasto == '-' && !rit);
    }
    return modificato;
}

void TelaioDeformazione::BloccoScelto(ecu::MappaSonda mappa)
{
    bloccoNuovo_[std::size_t(mappa)] = true;
}

void TelaioDeformazione::AzzeroScartati(ecu::MappaSonda mappa)
{
    scartato_[std::size_t(mappa)] = menoScartato_[std::size_t(mappa)] = false;
}

RegolaValore TelaioDeformazione::RegolaMappa(ecu::MappaSonda mappa, bool tasti) const
{
    const bool rit = mappa == ecu::MappaSonda::Rit;
    const ecu::FormatoCella &f = rit ? ecu::parametri().FormatoMappaRit : ecu::parametri().FormatoMappaAnt;
    RegolaValore regola;
    // The delay map goes down to the lowest word that reads back as itself: -32768 would go
    // out as 0x8000, which the ECU's answer gives back as 0.
    constexpr double MinimoRitardo = MinimoParola + 1;
    // The delay map's own minimum holds only if it is lower still: a format starting at 0 is
    // widened to -32767, while the other map keeps its format's minimum unchanged.
    regola.limiti = EditoreCella::LimitiCella{rit ? std::min(f.Minimo, MinimoRitardo) : f.Minimo, f.Massimo, f.Formato};
    regola.meno = rit ? SegnoMeno::CasellaVuota : SegnoMeno::Mai;
    if (tasti) {
        regola.scartato = scartato_[std::size_t(mappa)];
        regola.menoScartato = menoScartato_[std::size_t(mappa)];
    }
    return regola;
}

QString TelaioDeformazione::TestoTelaio(const QString &chiave) const
{
    return shell::LeggoTesto(sezione_, chiave);
}

platform::Grid &TelaioDeformazione::Griglia(ecu::GrigliaDeformazione griglia)
{
    switch (griglia) {
    case G::MappaAnt: return MappaAnt;
    case G::MappaRit: return MappaRit;
    case G::VettMAPA: return VettMAPA;
    case G::VettMAPR: return VettMAPR;
    case G::VettGiriA: return VettGiriA;
    // Falls out to the return after the switch, so that every path yields a grid.
    case G::VettGiriR: break;
    }
    return VettGiriR;
}

platform::Grid &TelaioDeformazione::Mappa(ecu::MappaSonda mappa)
{
    return mappa == ecu::MappaSonda::Ant ? MappaAnt : MappaRit;
}

void TelaioDeformazione::ImpostoTestiTelaio()
{
    AbilDef.setCaption(TestoTelaio(QStringLiteral("ABILDEF.CAPTION")));
    for (int scheda = 0; scheda < Cartelle.Tabs(); ++scheda)
        Cartelle.setTabCaption(scheda, TestoTelaio(QStringLiteral("CARTELLE.%1").arg(scheda)));
}

int TelaioDeformazione::AltezzaCartelle() const
{
    // The tab bar grows with the font and style in use, so its size hint replaces the nominal
    // height when it is larger.
    const int schede = std::max(AltezzaSchede, platform::pixelsToTwips(Cartelle.tabBar()->sizeHint().height()) + 60);
    // Measured on the first page only; the second has grids of the same shape, prepared alike.
    return schede + AltoIntestazione + AltezzaGriglia(VettMAPA) + Scarto + AltezzaGriglia(MappaAnt) + AltoIntestazione;
}

void TelaioDeformazione::DispongoTelaio(int sinistra, int alto, int larghezza, int altezza)
{
    Cartelle.Move(sinistra, alto, larghezza, altezza);
    // The block is one speed column, the gap and the map's columns, so centring it puts the map
    // itself slightly right of the page's middle.
    const int blocco = (VettMAPA.Cols() + VettGiriA.Cols()) * LarghezzaColonna + Scarto;
    const int sinistraGiri = larghezza / 2 - blocco / 2;
    // Taken from the first page's header and applied to both pages, which keeps the maps in the
    // same place when the tab changes.
    const int altoMappa = AltoIntestazione + AltezzaGriglia(VettMAPA) + Scarto;
    for (auto [giri, map, mappa] : {std::tuple{&VettGiriA, &VettMAPA, &MappaAnt}, std::tuple{&VettGiriR, &VettMAPR, &MappaRit}}) {
        const int sinistraMap = sinistraGiri + giri->ColWidth(0) + Scarto;
        giri->Move(sinistraGiri, altoMappa, LarghezzaGriglia(*giri), AltezzaGriglia(*giri));
        map->Move(sinistraMap, AltoIntestazione, LarghezzaGriglia(*map), AltezzaGriglia(*map));
        mappa->Move(sinistraMap, altoMappa, LarghezzaGriglia(*mappa), AltezzaGriglia(*mappa));
    }
}

void TelaioDeformazione::ImpostoAbilDef(bool spuntato)
{
    AbilDef.setValue(spuntato ? 1 : 0);
}

void TelaioDeformazione::AbilitoAbilDef(bool abilitato)
{
    AbilDef.setEnabled(abilitato);
}

void TelaioDeformazione::AbilitoCartelle(bool abilitato)
{
    Cartelle.setEnabled(abilitato);
}

void TelaioDeformazione::MostroCartella(int scheda)
{
    Cartelle.setTab(scheda);
}

void TelaioDeformazione::AbilitoCartella(int scheda, bool abilitata)
{
    Cartelle.setTabEnabled(scheda, abilitata);
}

// Writes the text alone: the record of keys left out and the replacement flag of a map are not
// reset here.
void TelaioDeformazione::ImpostoCella(ecu::GrigliaDeformazione griglia, int riga, int colonna, const QString &testo)
{
    Griglia(griglia).setTextMatrix(riga, colonna, testo);
}

void TelaioDeformazione::SvuotoGriglia(ecu::GrigliaDeformazione griglia)
{
    platform::Grid &g = Griglia(griglia);
    for (int r = 0; r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c)
            g.setTextMatrix(r, c, QString());
}

// On a header grid this leaves the typing state alone, as the constructor ties the selection
// handlers to the two maps only.
void TelaioDeformazione::SelezionoRiga(ecu::GrigliaDeformazione griglia, int riga)
{
    Griglia(griglia).setRow(riga);
}

void TelaioDeformazione::SelezionoColonna(ecu::GrigliaDeformazione griglia, int colonna)
{
    Griglia(griglia).setCol(colonna);
}

} // namespace screens
