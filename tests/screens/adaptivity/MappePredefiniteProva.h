#pragma once
// A predefined map file for the online screen's tests, in the predefined-maps folder of the
// edition, with words the simulated ECU does not hold.
#include "ecu/FileLavoro.h"
#include "screens/adaptivity/MappePredefinite.h"

#include <QDir>
#include <QFile>

#include <cstdint>

namespace provaarricchim {

// The words of a predefined file, none equal to the simulated ECU's: petrol ticks that no
// two-decimal text carries back, enrichment factors of fractional percents, state codes.
inline std::uint16_t ParolaPredefinita(int m, int r, int c)
{
    switch (m) {
    case 0:
        return std::uint16_t(1001 + 16 * r + c);
    case 1:
        return std::uint16_t(1024 + 3 * (r - c));
    default:
        return std::uint16_t((2 * r + c) % 8);
    }
}

inline QString FilePredefinito(const QString &nome, int parolaAbilitazione)
{
    const QString cartella = screens::CartellaMappePredefinite();
    QDir().mkpath(cartella);
    QByteArray testo;
    for (int i = 0; i < ecu::FileMappe::NumeroRighe; ++i)
        testo += "000000\r\n";
    QFile f(cartella + nome);
    f.open(QIODevice::WriteOnly);
    f.write(testo);
    f.close();
    ecu::FileRecord file(cartella + nome);
    file.ScrivoValore(2, parolaAbilitazione);
    for (int m = 0; m < 3; ++m)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                file.ScrivoValore((m == 0 ? 81 : m == 1 ? 337 : 593) + 16 * r + c, ParolaPredefinita(m, r, c));
    ecu::AggiornoChecksumMappa(cartella + nome);
    return cartella + nome;
}

} // namespace provaarricchim
