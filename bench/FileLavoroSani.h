#pragma once
// A sound pair of working files in the program folder, every record "000000": a screen a
// benchmark opens reads its set from them as it does once the ECU's image was read (without
// them it tells the working files refused and waits for the installer).
#include "ecu/FileLavoro.h"

#include <QDir>
#include <QFile>

namespace bench {

inline void ScrivoFileLavoro(const QString &cartella)
{
    const auto scrivo = [&](const char *nome, int righe) {
        QFile file(QDir(cartella).filePath(QLatin1String(nome)));
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < righe; ++i)
            file.write("000000\r\n");
    };
    scrivo("ORBMAPPA.TMP", ecu::FileParametri::NumeroRecord);
    scrivo("MAPPA.TMP", ecu::FileMappe::NumeroRighe);
}

} // namespace bench
