// Services of a programming session: security access 0x27 (seed, then the key, which must be
// the seed XOR chiaveAccesso, most significant byte first), the tester identity 0x3B 0x98 and
// date 0x3B 0x99 writes, the erase routine 0x31 0x02 (start and end, 3 bytes each: the flash
// erased over that range, answered 0x71 0x02 0x00) and its result 0x33 0x02 (0x73 0x02 0x00),
// the check routine 0x31 0x01 (start, end, two zero bytes: 0x71 0x01) and its result 0x33 0x01
// (0x73 0x01 + the scripted status, or without a status), and the reset 0x11 0x01 that ends the session: the next
// identification reports the loader identifier the flash holds (FlashEcu); the software
// identifier is always the memory's.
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
    ecu.aggiungoServizio(0x31, 0x02, [](EcuSimulata &e, const QByteArray &r) -> std::optional<QByteArray> {
        if (r.size() != 8)
            return Negativa(0x31, 0x13);
        const std::uint32_t inizio = Indirizzo3(r, 2), fine = Indirizzo3(r, 5);
        if (inizio < FlashEcu::Inizio || fine > FlashEcu::Fine || inizio > fine)
            return Negativa(0x31, 0x31);
        e.flash().Cancello(inizio, fine);
        return QByteArray("\x71\x02\x00", 3);
    });
    ecu.aggiungoServizio(0x31, 0x01, [](EcuSimulata &, const QByteArray &r) -> std::optional<QByteArray> {
        if (r.size() != 10)
            return Negativa(0x31, 0x13);
        return QByteArray("\x71\x01", 2);
    });
    ecu.aggiungoServizio(0x33, 0x01, [](EcuSimulata &e, const QByteArray &) -> std::optional<QByteArray> {
        if (e.routine.occupato > 0) {
            --e.routine.occupato;
            return Negativa(0x33, 0x21);
        }
        const QByteArray risultato("\x73\x01", 2);
        return e.routine.statoControllo ? risultato + char(*e.routine.statoControllo) : risultato;
    });
    ecu.aggiungoServizio(0x33, 0x02, [](EcuSimulata &e, const QByteArray &) -> std::optional<QByteArray> {
        if (e.routine.inAttesa > 0) {
            --e.routine.inAttesa;
            return Negativa(0x33, 0x78);
        }
        return QByteArray("\x73\x02\x00", 3);
    });
    ecu.aggiungoServizio(0x11, [](EcuSimulata &e, const QByteArray &r) -> std::optional<QByteArray> {
        if (r.size() < 2 || std::uint8_t(r[1]) != 0x01)
            return Negativa(0x11, 0x12);
        e.accessoConcesso = false;
        e.chiudoSessione();
        if (const auto caricatore = e.flash().CaricatoreProgrammato())
            e.profilo().versioneCaricatore = *caricatore;
        return QByteArray("\x51\x01", 2);
    });
}

} // namespace ecusim
