#pragma once
// The test seam of the ECU's records and reads (the convention is shell/Prove.h's): the parts
// of this library a test puts its own in place of. No production header declares them and
// the program sets none of them.
#include <QString>

#include <functional>

namespace ecu {
class CanaleBlocchi;
}

namespace ecu::prove {

// The channel the block reads use in place of the link's own (canaleBlocchi); nullptr brings
// the link's back.
void ImpostoCanaleBlocchi(CanaleBlocchi *canale);

// The rule that tells whether a fault code's enable bit is read online, in place of the one
// the installation set's reader is given (ecu::CodiceLeggibile, ecu/installation/SetImpianto.h);
// an empty rule gives the caller's back.
void ImpostoCodiceLeggibile(std::function<bool(const QString &codice)> leggibile);

} // namespace ecu::prove
