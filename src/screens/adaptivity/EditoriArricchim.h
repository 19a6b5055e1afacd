#pragma once
// The rules of the petrol and enrichment cell editors and of the block operation that both
// self-adaptivity screens share (the controls and their events are TelaioArricchim's, in
// EditoriArricchim.cpp).
//
// The petrol map is not to decrease towards higher load (to the right along a row) nor
// towards higher engine speed (down a column); equal neighbours are in order.
#include "screens/adaptivity/Arricchimento.h"

#include <QString>

namespace screens {

// Limits of a typed or operated cell.
constexpr double MassimoBenzina = MassimoBenzinaFile;
constexpr double MinimoArricchimento = -50.0;
constexpr double MassimoArricchimento = 50.0;

// Whether the change of cell (riga, colonna), already in the grid, breaks the order. Raised
// (direzione 1): rows riga..15, in each the columns colonna..15, a break where the right
// neighbour is lower or, below riga, the cell above is higher. Lowered (2): rows riga..0,
// columns colonna..0, a break where the left neighbour is higher or, above riga, the cell
// below is lower. The walk stops at the end of the first row holding a break. Any other
// direction finds none.
bool OrdineRotto(const GrigliaTesti &griglia, int riga, int colonna, int direzione);

// The operation of the block box on a value: "+" v + x, "-" v - x, "*" v x x, "%" v + x v / 100;
// any other text leaves v as it is.
double ApplicoOperazione(const QString &operazione, double v, double x);

} // namespace screens
