#pragma once
// The test seam of the ECU's records and reads (the convention is shell/Prove.h's): the parts
// of this library a test puts its own in place of. No production header declares them and
// the program sets none of them.

namespace ecu {
class CanaleBlocchi;
}

namespace ecu::prove {

// The channel the block reads use in place of the link's own (canaleBlocchi); nullptr brings
// the link's back.
void ImpostoCanaleBlocchi(CanaleBlocchi *canale);

} // namespace ecu::prove
