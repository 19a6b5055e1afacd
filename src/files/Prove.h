#pragma once
// The test seam of the calibration files (the convention is shell/Prove.h's): the parts of
// this library a test or a bench puts its own in place of. No production header declares
// them and the program sets none of them.
#include <QString>

#include <functional>
#include <optional>

namespace files::prove {

// A function that answers the offline editors' questions (ChiedoFileApri, ChiedoFileSalva)
// in the dialog's place with a full path ("" for cancel): an open still treats the member as
// the dialog's Open does. An empty function brings the dialog back.
using SceltaFile = std::function<QString(bool salva, const QString &estensione)>;
void ImpostoSceltaFile(SceltaFile scelta);

// A hand on the disk under a set's replacement or delete: asked before each copy of
// CopioSetArchivio and each move of SostituiscoSet and CancelloSetArchivio (the putting back
// after a failure excepted) with its source and its target (GuastoSimulato); a reason
// returned (the disk's words) fails the step as the disk would, nothing lets it go. An empty
// function takes the hand away.
using GuastoSet = std::function<std::optional<QString>(const QString &da, const QString &a)>;
void ImpostoGuastoSet(GuastoSet guasto);

} // namespace files::prove
