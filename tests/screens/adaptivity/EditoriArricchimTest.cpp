// The rules of the self-adaptivity cell editors as plain functions: the petrol map's order
// check with the propagation that follows a Yes, and the block operation.
#include "screens/adaptivity/EditoriArricchim.h"

#include "shell/Stato.h"

#include <gtest/gtest.h>

#include <vector>

using namespace screens;

namespace {

// A petrol map in order everywhere (row r, column c: c + 1 + r / 10, so every cell is below its
// right neighbour and, by less, below the cell under it), with the first cells of row riga
// replaced.
GrigliaTesti Griglia(int riga, const std::vector<double> &inizio)
{
    GrigliaTesti g;
    for (int r = 0; r < LatoMappa; ++r)
        for (int c = 0; c < LatoMappa; ++c)
            g[std::size_t(r)][std::size_t(c)].Testo = QString::number(c + 1 + r / 10.0, 'f', 2);
    for (std::size_t c = 0; c < inizio.size(); ++c)
        g[std::size_t(riga)][c].Testo = QString::number(inizio[c], 'f', 2);
    return g;
}

// The rows from da to a, in the order they are walked.
std::vector<int> Da(int da, int a)
{
    std::vector<int> righe;
    for (int r = da; da <= a ? r <= a : r >= a; r += da <= a ? 1 : -1)
        righe.push_back(r);
    return righe;
}

std::vector<double> Riga(const GrigliaTesti &g, int riga, int n)
{
    std::vector<double> v;
    for (int c = 0; c < n; ++c)
        v.push_back(g[std::size_t(riga)][std::size_t(c)].Testo.toDouble());
    return v;
}

TEST(EditoriArricchim, OrderCheckAndPropagation_TheEditsOfTheTable)
{
    shell::stato().SeparatoreDecimale = u'.';
    struct Caso
    {
        const char *nome;
        int riga, colonna;
        std::vector<double> prima;   // the row's first cells, the new value already in
        int direzione;
        bool chiede;
        std::vector<double> dopo;    // the row after a Yes
        std::vector<int> righe;      // the rows written
    };
    auto riga = [](int r, int ultima, double nuovo) {
        std::vector<double> v;
        for (int c = 0; c < ultima; ++c)
            v.push_back(c + 1 + r / 10.0);
        v.push_back(nuovo);
        return v;
    };
    const Caso casi[] = {
        {"second raised to 4.00", 5, 1, {1, 4, 3, 3.5, 5}, 1, true, {1, 4, 4, 4, 5}, Da(5, 15)},
        {"third lowered to 1.50", 5, 2, {1, 2, 1.5, 4}, 2, true, {1, 1.5, 1.5, 4}, Da(5, 0)},
        {"raised in order", 5, 1, {1, 2.5, 3, 4}, 1, false, {1, 2.5, 3, 4}, {5}},
        {"raised above the cell below", 5, 3, {1.5, 2.5, 3.5, 5}, 1, true, {1.5, 2.5, 3.5, 5, 5.5}, Da(5, 9)},
        {"column 0 raised", 2, 0, {40}, 1, true, {40, 40, 40}, Da(2, 15)},
        {"column 15 lowered", 4, 15, riga(4, 15, 0.5), 2, true, {0.5, 0.5, 0.5}, Da(4, 0)},
        {"row 0 lowered", 0, 3, {1, 2, 3, 0}, 2, true, {0, 0, 0, 0}, {0}},
        {"row 15 raised in order", 15, 14, riga(15, 14, 16.6), 1, false, riga(15, 14, 16.6), {15}},
        {"no direction", 6, 1, {1, 9, 3}, 0, false, {1, 9, 3}, {}},
    };
    for (const Caso &c : casi) {
        GrigliaTesti g = Griglia(c.riga, c.prima);
        EXPECT_EQ(OrdineRotto(g, c.riga, c.colonna, c.direzione), c.chiede) << c.nome;
        const Propagazione p = PropagoModifica(g, c.riga, c.colonna, c.direzione);
        EXPECT_EQ(Riga(g, c.riga, int(c.dopo.size())), c.dopo) << c.nome;
        EXPECT_EQ(p.Righe, c.righe) << c.nome;
        // After the carry the map holds no break the question asked about.
        EXPECT_FALSE(OrdineRotto(g, c.riga, c.colonna, c.direzione)) << c.nome;
    }
    // After a raise above the cell below and a Yes, the value is carried down that column too,
    // as far as the cells below it are lower: the column is in order.
    GrigliaTesti g = Griglia(5, {1.5, 2.5, 3.5, 5});
    PropagoModifica(g, 5, 3, 1);
    for (int r = 6; r <= 9; ++r)
        EXPECT_EQ(g[std::size_t(r)][3].Testo, QStringLiteral("5.00")) << r;
    EXPECT_EQ(g[10][3].Testo, QStringLiteral("5.00"));
    EXPECT_EQ(g[11][3].Testo, QStringLiteral("5.10"));
    // The rows below are walked from the edited column too: one out of order there is put in
    // order and written after the edited row.
    GrigliaTesti h = Griglia(5, {1.5, 2.5, 9});
    h[7][3].Testo = QStringLiteral("1.00");
    EXPECT_TRUE(OrdineRotto(h, 5, 2, 1));
    const Propagazione p = PropagoModifica(h, 5, 2, 1);
    EXPECT_EQ(p.Righe, Da(5, 15));
    EXPECT_EQ(Riga(h, 5, 9), (std::vector<double>{1.5, 2.5, 9, 9, 9, 9, 9, 9, 9.5}));
    EXPECT_EQ(h[7][3].Testo, h[7][2].Testo);
}

TEST(EditoriArricchim, BlockOperations_TheFourOperationsAndTheirLimits)
{
    struct Caso
    {
        const char *operazione;
        double v, x, minimo, massimo, atteso;
    };
    const Caso casi[] = {
        {"%", 20, 10, -50, 50, 22.0},
        {"%", 48, 10, -50, 50, 50.0},
        {"-", -48, 5, -50, 50, -50.0},
        {"*", 60, 2, 0, 100, 100.0},
        {"+", 1.5, 2.25, 0, 100, 3.75},
        {"%", -20, -10, -50, 50, -18.0},
        {"?", 7, 3, 0, 100, 7},
    };
    for (const Caso &c : casi)
        EXPECT_DOUBLE_EQ(std::clamp(ApplicoOperazione(QString::fromLatin1(c.operazione), c.v, c.x), c.minimo, c.massimo),
                         c.atteso)
            << c.operazione << " " << c.v;
}

} // namespace
