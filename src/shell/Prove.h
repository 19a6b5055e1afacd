#pragma once
// The test seam of the shell. What a test, a bench or the simulated workshop puts in place
// of a part of a library is set through the library's own Prove.h, in its folder, and
// nowhere else: namespace <library>::prove, one Imposto<what> per part that can be replaced,
// an empty value bringing the library's own part back. The program never replaces anything
// through it: no production header declares these functions, and besides the tests and the
// benches only the library's own sources include its Prove.h.
#include <QString>

#include <functional>

namespace shell::prove {

// A function that answers in the message box's place (VisualizzoMessaggio) with the answer
// a button would give; an empty function brings the box back.
using Visualizzatore = std::function<int(const QString &testo, int codice, const QString &titolo, int predefinito)>;
void ImpostoVisualizzatore(Visualizzatore visualizzatore);

} // namespace shell::prove
