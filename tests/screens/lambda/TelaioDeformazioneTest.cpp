// The pieces both deformation screens share, without a link: the keys that edit a map grid's
// block, the value a cell's text stores, the walk of the block's rows and the grid block's
// layout.
#include "screens/lambda/TelaioDeformazione.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>

using namespace screens;

namespace {

struct CasoTasto
{
    const char *corrente;
    int tasto;
    bool conMeno;
    std::optional<const char *> atteso;
};

TEST(TastiMappaDeformazione, EachKeyGivesTheBlockItsText)
{
    const CasoTasto casi[] = {
        {"100", '5', false, "1005"},   // typing appends: a new value goes after Space
        {"", '0', false, "0"},
        {"75", 8, false, "7"},         // Backspace
        {"", 8, false, ""},
        {"1234", ' ', true, ""},       // Space empties
        {"", '-', true, "-"},          // "-" only on MappaRit and only in a blank cell
        {"  ", '-', true, "  -"},
        {"", '-', false, std::nullopt},
        {"12", '-', true, std::nullopt},
        {"12", 'a', true, std::nullopt},
        {"12", '.', true, std::nullopt},
        {"12", 13, true, std::nullopt},   // Enter commits elsewhere: no text of its own
    };
    for (const CasoTasto &c : casi) {
        const std::optional<QString> testo = TestoDopoTasto(QString::fromLatin1(c.corrente), c.tasto, c.conMeno);
        ASSERT_EQ(testo.has_value(), c.atteso.has_value()) << c.corrente << " key " << c.tasto;
        if (c.atteso) {
            EXPECT_EQ(*testo, QString::fromLatin1(*c.atteso)) << c.corrente << " key " << c.tasto;
        }
    }
}

TEST(TastiMappaDeformazione, ACellStoresItsNumberHeldToAWord_ANonNumberStoresNothing)
{
    const std::pair<const char *, std::optional<double>> casi[] = {
        {"75", 75},       {"-100", -100},    {"65535", 65535}, {"70000", 65535},
        {"-40000", -32768}, {"-32768", -32768}, {"0", 0},      {"", std::nullopt},
        {"-", std::nullopt}, {"12a", std::nullopt},
    };
    for (const auto &[testo, atteso] : casi)
        EXPECT_EQ(ValoreCella(QString::fromLatin1(testo)), atteso) << testo;
}

TEST(TastiMappaDeformazione, TheBlockIsWalkedFromItsCurrentRowEitherWay_KeysFillItWhole)
{
    platform::Grid g;
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setRows(16);
    g.setCols(16);
    g.setFillStyle(platform::Grid::FillStyle::Repeat);
    g.setRow(4);
    g.setCol(5);
    g.setRowSel(2);
    g.setColSel(3);
    EXPECT_EQ(RigheBlocco(g), (std::vector<int>{4, 3, 2}));
    g.setTextMatrix(4, 5, QStringLiteral("1"));
    ASSERT_TRUE(ModificoBlocco(g, '2', false));
    for (int a = 2; a <= 4; ++a)
        for (int b = 3; b <= 5; ++b)
            EXPECT_EQ(g.TextMatrix(a, b), QStringLiteral("12"));
    EXPECT_TRUE(g.TextMatrix(5, 5).isEmpty());
    EXPECT_FALSE(ModificoBlocco(g, '-', false));
    EXPECT_EQ(g.TextMatrix(2, 3), QStringLiteral("12"));
    g.setRow(7);
    EXPECT_EQ(RigheBlocco(g), (std::vector<int>{7}));
}

class FormaProva : public platform::Form, public TelaioDeformazione
{
public:
    FormaProva() : TelaioDeformazione(*this, QStringLiteral("Deformazione")) {}
    void ImpostoSondaInMem(int, bool) override {}
    void AbilitoSondaInMem(int, bool) override {}
    void ImpostoDatoAnt(int, const QString &) override {}
    void ImpostoSuggerimento(int, const QString &) override {}
    ecu::VistaGraficoVideata *Grafico(int) override { return nullptr; }
};

TEST(TelaioDeformazione, TheGridBlockIsCentredInEachTab_675TwipColumns)
{
    FormaProva f;
    f.resize(1000, 720);
    f.DispongoTelaio(120, 720, 14000, f.AltezzaCartelle());
    const int blocco = 17 * 675 + 45;
    for (auto [giri, map, mappa] : {std::tuple{&f.VettGiriA, &f.VettMAPA, &f.MappaAnt},
                                    std::tuple{&f.VettGiriR, &f.VettMAPR, &f.MappaRit}}) {
        EXPECT_EQ(giri->ColWidth(0), 675);
        EXPECT_EQ(mappa->ColWidth(15), 675);
        EXPECT_NEAR(giri->Left(), 14000 / 2 - blocco / 2, 15);
        EXPECT_NEAR(map->Left(), giri->Left() + 675 + 45, 15);
        EXPECT_EQ(mappa->Left(), map->Left());
        EXPECT_GT(mappa->Top(), map->Top() + map->Height() - 15);
        EXPECT_EQ(mappa->Rows(), 16);
        EXPECT_EQ(giri->Rows(), 16);
        EXPECT_EQ(map->Cols(), 16);
    }
    EXPECT_EQ(f.Cartelle.Tabs(), 2);
    EXPECT_EQ(&f.Mappa(ecu::MappaSonda::Rit), &f.MappaRit);
    EXPECT_EQ(&f.Griglia(ecu::GrigliaDeformazione::VettGiriR), &f.VettGiriR);
}

// A cell chosen (the grid's focus, a press on it, a move, or an Enter) opens as a box with its
// text selected: the first key replaces what the cell showed, the keys after it add to it.
TEST(TelaioDeformazione, TheFirstKeyAfterTheBlockIsChosenReplacesTheCell_TheNextOnesAppend)
{
    struct Caso
    {
        const char *nome;
        std::function<void(FormaProva &, platform::Grid &)> scelgo;
        ecu::MappaSonda mappa;
        const char *tasti;
        const char *atteso;
    };
    const Caso casi[] = {
        {"a press on the cell", [](FormaProva &, platform::Grid &g) { g.MouseDown(1, 0, 0, 0); }, ecu::MappaSonda::Ant, "10",
         "10"},
        {"the grid's focus", [](FormaProva &, platform::Grid &g) { g.GotFocus(); }, ecu::MappaSonda::Rit, "-5", "-5"},
        {"a move", [](FormaProva &, platform::Grid &g) { g.setCol(4); }, ecu::MappaSonda::Ant, "7", "7"},
        {"an Enter", [](FormaProva &f, platform::Grid &) { f.BloccoScelto(ecu::MappaSonda::Rit); }, ecu::MappaSonda::Rit,
         "3", "3"},
    };
    for (const Caso &c : casi) {
        FormaProva f;
        platform::Grid &g = f.Mappa(c.mappa);
        g.setRow(2);
        g.setCol(3);
        g.setTextMatrix(2, 3, QStringLiteral("-40"));
        g.setTextMatrix(2, 4, QStringLiteral("-40"));
        // Keys typed into a block already edited add to it.
        ASSERT_TRUE(f.ModificoMappa(c.mappa, '1'));
        c.scelgo(f, g);
        for (const char *k = c.tasti; *k; ++k)
            EXPECT_TRUE(f.ModificoMappa(c.mappa, *k)) << c.nome;
        EXPECT_EQ(g.Text(), QString::fromLatin1(c.atteso)) << c.nome;
        ASSERT_TRUE(f.ModificoMappa(c.mappa, '9'));
        EXPECT_EQ(g.Text(), QString::fromLatin1(c.atteso) + u'9') << c.nome;
    }
}

} // namespace
