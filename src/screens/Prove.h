#pragma once
// The test seam of the screens' kit (the convention is shell/Prove.h's): the parts of this
// library a test puts its own in place of. No production header declares them and the
// program sets none of them.

namespace screens {
class ServiziCoda;
}

namespace screens::prove {

// What the write queue's builders use of the link (serviziCoda) in place of the link's own;
// nullptr brings the link's back.
void ImpostoServiziCoda(ServiziCoda *servizi);

} // namespace screens::prove
