#pragma once
// The test seam of the archive's screens (the convention is shell/Prove.h's; the namespace is
// the one of this folder's code): the parts of this library a test puts its own in place of.
// No production header declares them and the program sets none of them.
#include "platform/Storage.h"

#include <QSize>

#include <functional>
#include <vector>

namespace screens {
class SalvaORB;
}

namespace screens::prove {

// The volumes the folder pickers show (PreparoSceltaCartella) in place of the system's mount
// list; an empty function brings the system's list back.
using ElencoVolumi = std::function<std::vector<platform::Volume>()>;
void ImpostoElencoVolumi(ElencoVolumi elenco);

// Called each time the save screen's write-back phase starts (SalvaORB::SeInvio), after the
// screen is locked, to watch the hand-over; an empty function calls nothing.
void ImpostoInvio(std::function<void(SalvaORB &)> invio);

// The save screen's resolution for its layout (the taller tree at 1024 x 768 in the guided
// installation) in place of the primary screen's; an empty function brings that back.
void ImpostoRisoluzione(std::function<QSize()> risoluzione);

} // namespace screens::prove
