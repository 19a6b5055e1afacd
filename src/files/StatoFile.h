#pragma once
// Global state of the calibration files and the archive: the set open in the offline editor
// in front, the folders and names last used by the open/save dialog and by the online saves,
// and the archive folder of the last programming. Reset at every start of the program.
#include <QString>

namespace files {

namespace ModoDialogo {
constexpr qint16 Apri = 0;
constexpr qint16 Salva = -1;
} // namespace ModoDialogo

struct StatoFile
{
    // Full path of the member picked or saved for the offline editor in front; "" when none.
    QString FileOffline;
    // The dialog's last folder (root\fuel\brand\model\ECU, relative to the program folder)
    // and name (with the dialog's extension).
    QString PercorsoSalvaOffline;
    QString FileSalvaOffline;
    qint16 ModoApriSalva = ModoDialogo::Apri;
    qint16 ModoSfoglia = 0;             // 0: the archive tree, the only form there is
    // The last online save: folder, name and the tree node of that folder.
    QString PercorsoSalvaOnline;
    QString FileSalvaOnline;
    qint32 NodoSalvaOnline = -1;
    // Full path without extension of the set the online save screen is filing.
    QString PercorsoFileSalvato;
    // The save screen's run was the refusal (NO): it chooses the end text.
    bool SalvataggioRifiutato = false;
    // Archive folder of the last programming and its node in the programming screen's tree.
    QString PercorsoProgArchivio;
    qint32 LivelloArchivio = -1;

    void reset() { *this = StatoFile(); }
};

StatoFile &stato();

// The path of the set open in an offline editor, "" when none.
inline QString &fileOffline()
{
    return stato().FileOffline;
}

} // namespace files
