#pragma once
// The cause of a read that failed on a set opened offline, named as the installer knows the
// set: the open reads working copies in place of the set's members (the parameter file made
// from the image picked, the map member's records alone), and a cause naming a copy names
// instead the file it stands for.
#include "files/FileTaratura.h"
#include "shell/File.h"

#include <QString>

namespace files {

// The cause with the set's parameter working copy named as scelto (the file picked) and its
// map copy as the set's map member, as the open's checks name them; a cause on any other
// file as it is.
shell::CausaFile CausaDelScelto(shell::CausaFile causa, const FileTaratura &set, const QString &scelto);

} // namespace files
