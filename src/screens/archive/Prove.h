#pragma once
// The test seam of the archive's screens (the convention is shell/Prove.h's; the namespace is
// the one of this folder's code): the parts of this library a test puts its own in place of.
// No production header declares them and the program sets none of them.
#include "platform/Storage.h"

#include <functional>
#include <vector>

namespace files::prove {

// The volumes the folder pickers show (PreparoSceltaCartella) in place of the system's mount
// list; an empty function brings the system's list back.
using ElencoVolumi = std::function<std::vector<platform::Volume>()>;
void ImpostoElencoVolumi(ElencoVolumi elenco);

} // namespace files::prove
