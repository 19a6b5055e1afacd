#pragma once
// The test seam of the acquisitions archive (the convention is shell/Prove.h's): the parts of
// this library a test puts its own in place of. No production header declares them and the
// program sets none of them.
#include <functional>

namespace acquisitions::prove {

// A fault of the file layer: while set, each copy (CopioFile, CopioFileDati) and each delete
// (CancelloFileDati) asks it before it touches the disk and fails with the error number it
// answers, the destination left as it was (0 goes on). An empty function takes it away.
void ImpostoGuastoScrittura(std::function<int()> guasto);

} // namespace acquisitions::prove
