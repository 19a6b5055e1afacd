/*
 * Translates the path in a read failure from a working copy to the file it stands for, comparing
 * paths in native form.
 */
#include "files/CausaLettura.h"

namespace files {

shell::CausaFile CausaDelScelto(shell::CausaFile causa, const FileTaratura &set, const QString &scelto)
{
    const QString file = shell::PercorsoNativo(causa.percorso);
    // The empty test comes first: a set may have no such copy.
    if (!set.copiaParametri.isEmpty() && StessoPercorso(file, shell::PercorsoNativo(set.copiaParametri)))
        causa.percorso = scelto;
    else if (!set.copiaMappe.isEmpty() && StessoPercorso(file, shell::PercorsoNativo(set.copiaMappe)))
        causa.percorso = set.MembroMappe();
    return causa;
}

} // namespace files
