// Services of a programming session: security access 0x27 (seed, then the key, which must be
// the seed XOR chiaveAccesso, most significant byte first), the tester identity 0x3B 0x98 and
// date 0x3B 0x99 writes, the erase start 0x31 0x02 (start and end, 3 bytes each, answered
// 0x71 0x02 0x00), and the reset 0x11 0x01 that ends the session.
#include "EcuSimulata.h"

namespace ecusim {

namespace {

QByteArray ChiaveAttesa(const EcuSimulata &ecu)
{
    QByteArray chiave(ecu.seme.size(), '\0');
    for (int i = 0; i < ecu.seme.size() && i < 4; ++i)
        chiave[i] = char(std::uint8_t(ecu.seme[i]) ^ std::uint8_t(ecu.chiaveAccesso >> (24 - 8 * i)));
    return chiave;
}

} // namespace

void InstalloServiziSessione(EcuSimulata &ecu)
{
    ecu.aggiungoServizio(0x27, 0x01, [](EcuSimulata &e, const QByteArray &) -> std::optional<QByteArray> {
        e.accessoConcesso = false;
        return QByteArray("\x67\x01", 2) + e.seme;
    });
    ecu.aggiungoServizio(0x27, 0x02, [](EcuSimulata &e, const QByteArray &r) -> std::optional<QByteArray> {
        if (r.mid(2) != ChiaveAttesa(e))
            return Negativa(0x27, 0x35);
        e.accessoConcesso = true;
        return QByteArray("\x67\x02", 2);
    });
    ecu.aggiungoServizio(0x3B, 0x98, [](EcuSimulata &e, const QByteArray &r) -> std::optional<QByteArray> {
        if (!e.accessoConcesso)
            return Negativa(0x3B, 0x33);
        if (r.size() < 12)
            return Negativa(0x3B, 0x12);
        e.profilo().identitaTester = r.mid(2, 10);
        return QByteArray("\x7B\x98", 2);
    });
    ecu.aggiungoServizio(0x3B, 0x99, [](EcuSimulata &e, const QByteArray &r) -> std::optional<QByteArray> {
        if (!e.accessoConcesso)
            return Negativa(0x3B, 0x33);
        if (r.size() < 6)
            return Negativa(0x3B, 0x12);
        e.profilo().dataUltima = r.mid(2, 4);
        if (e.profilo().dataPrima == QByteArray(4, char(0xFF)))
            e.profilo().dataPrima = r.mid(2, 4);
        return QByteArray("\x7B\x99", 2);
    });
    ecu.aggiungoServizio(0x31, 0x02, [](EcuSimulata &, const QByteArray &r) -> std::optional<QByteArray> {
        if (r.size() != 8)
            return Negativa(0x31, 0x13);
        return QByteArray("\x71\x02\x00", 3);
    });
    ecu.aggiungoServizio(0x11, [](EcuSimulata &e, const QByteArray &r) -> std::optional<QByteArray> {
        if (r.size() < 2 || std::uint8_t(r[1]) != 0x01)
            return Negativa(0x11, 0x12);
        e.accessoConcesso = false;
        e.chiudoSessione();
        return QByteArray("\x51\x01", 2);
    });
}

} // namespace ecusim
