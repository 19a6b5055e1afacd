#pragma once
// The tank (LID 0xB6), changeover (0xC3) and actuator-test (0xCD) sets of the simulated ECU.
// The tank and changeover sets live in its memory image at their parameter records, so that
// a write reads back in a block read of the parameter area:
//   0xC3: records 201..212 and 214..222 (the 21 words), in the long layout then record 223
//         (the duty-cycle limit in whole percent);
//   0xB6: records 367, 368, 362..366 and 360 (words), then the low bytes of 163, 164, 161.
// Reads 0x21 + LID answer 0x61 + LID + the data; a write 0x3B + LID + the data of the set's
// own length (0xC3: 42 bytes, 44 in the long layout; 0xB6: 18, the copy of 161 not written)
// is stored and confirmed 0x7B + LID, a write of another length gets 0x7F 0x3B 0x13. The ECU
// speaks the long changeover layout when its profile says so.
//
// The actuator-test settings answer 0x61 0xCD n d with the count and the delay set here (any
// values, to exercise the tool's range rules); a write 0x3B 0xCD m d stores the mask and the
// delay, which the next read answers.
//
// Header only, so that the tests of the tool can serve the sets on a fake line.
#include "Memoria.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace ecusim {

class CommutazioneSimulata
{
public:
    static constexpr int RecordCommutazione(int voce) { return voce <= 11 ? 201 + voce : 202 + voce; }
    static constexpr int RecordPercentuale = 223;
    // Tank records in the order of the set's words, then the three byte copies.
    static constexpr int RecordSerbatoio[] = {367, 368, 362, 363, 364, 365, 366, 360};
    static constexpr int RecordCopie[] = {163, 164, 161};

    // A plausible set on that memory: changeover at 30 / 40 degrees after 10.4 / 5.4 s, the
    // rpm and pressure windows, the end-of-gas limits 90 % (223 alike) and 95 %; the tank of
    // an LPG installation (45 / 990 mV, levels 7, 26, 45, 63, 85 %); four injectors, delay 7.
    explicit CommutazioneSimulata(MemoriaEcu &memoria) : memoria_(memoria)
    {
        const int voci[21] = {10, 557, 566, 52, 27, 1000, 4000, 1100, 800, 5000, 1200,
                              15, 50, 10, 25, 300, 1000, 29491, 31130, 850, 509};
        for (int i = 0; i < 21; ++i)
            Scrivo(RecordCommutazione(i), voci[i]);
        Scrivo(RecordPercentuale, 90);
        const int serbatoio[8] = {45, 990, 7, 26, 45, 63, 85, 0};
        for (int i = 0; i < 8; ++i)
            Scrivo(RecordSerbatoio[i], serbatoio[i]);
    }

    // The actuator-test settings the ECU answers, and the last ones written.
    int numeroIniettori = 4;
    int ritardo = 7;
    std::optional<std::pair<int, int>> impostazioniScritte;
    // Write requests stored, in order.
    QList<QByteArray> scritture;

    int Record(int record) const { return std::int16_t(memoria_.Parola(MemoriaEcu::IndirizzoRecord(record))); }
    void Scrivo(int record, int valore) { memoria_.ScrivoParola(MemoriaEcu::IndirizzoRecord(record), std::uint16_t(valore)); }

    // The answer to a request of these sets; nothing for any other request.
    std::optional<QByteArray> Rispondo(const QByteArray &richiesta, bool estesa)
    {
        if (richiesta.size() < 2)
            return std::nullopt;
        const auto servizio = std::uint8_t(richiesta[0]);
        const auto lid = std::uint8_t(richiesta[1]);
        if (lid != 0xB6 && lid != 0xC3 && lid != 0xCD)
            return std::nullopt;
        if (servizio == 0x21 && richiesta.size() == 2)
            return Testa(0x61, lid) + Dati(lid, estesa);
        if (servizio != 0x3B)
            return std::nullopt;
        if (richiesta.size() != 2 + LunghezzaScrittura(lid, estesa))
            return QByteArray("\x7F\x3B\x13", 3);
        Memorizzo(lid, richiesta.mid(2), estesa);
        scritture << richiesta;
        return Testa(0x7B, lid);
    }

private:
    static QByteArray Testa(std::uint8_t servizio, std::uint8_t lid)
    {
        QByteArray b;
        b.append(char(servizio)).append(char(lid));
        return b;
    }
    static int LunghezzaScrittura(std::uint8_t lid, bool estesa)
    {
        switch (lid) {
        case 0xC3: return estesa ? 44 : 42;
        case 0xB6: return 18;
        default: return 2;
        }
    }
    void Parola(QByteArray &b, int record) const
    {
        const std::uint16_t w = memoria_.Parola(MemoriaEcu::IndirizzoRecord(record));
        b.append(char(w & 0xFF)).append(char(w >> 8));
    }
    QByteArray Dati(std::uint8_t lid, bool estesa) const
    {
        QByteArray b;
        if (lid == 0xCD)
            return b.append(char(numeroIniettori)).append(char(ritardo));
        if (lid == 0xC3) {
            for (int i = 0; i < 21; ++i)
                Parola(b, RecordCommutazione(i));
            if (estesa)
                Parola(b, RecordPercentuale);
            return b;
        }
        for (int record : RecordSerbatoio)
            Parola(b, record);
        for (int record : RecordCopie)
            b.append(char(memoria_.Basso(MemoriaEcu::IndirizzoRecord(record))));
        return b;
    }
    void Memorizzo(std::uint8_t lid, const QByteArray &d, bool estesa)
    {
        auto parola = [&d](int i) { return std::uint8_t(d[2 * i]) | (std::uint8_t(d[2 * i + 1]) << 8); };
        if (lid == 0xCD) {
            impostazioniScritte = std::make_pair(int(std::uint8_t(d[0])), int(std::uint8_t(d[1])));
            ritardo = std::uint8_t(d[1]);
        } else if (lid == 0xC3) {
            for (int i = 0; i < 21; ++i)
                Scrivo(RecordCommutazione(i), parola(i));
            if (estesa)
                Scrivo(RecordPercentuale, parola(21));
        } else {
            for (int i = 0; i < 8; ++i)
                Scrivo(RecordSerbatoio[i], parola(i));
            for (int i = 0; i < 2; ++i)
                memoria_.ScrivoBasso(MemoriaEcu::IndirizzoRecord(RecordCopie[i]), std::uint8_t(d[16 + i]));
        }
    }

    MemoriaEcu &memoria_;
};

// Installs the sets on a simulated ECU for their three LIDs; estesa tells the changeover
// layout the ECU speaks at the time of each request.
template <class Ecu, class Estesa>
void InstalloCommutazione(Ecu &ecu, std::shared_ptr<CommutazioneSimulata> set, Estesa estesa)
{
    for (std::uint8_t lid : {0xB6, 0xC3, 0xCD})
        for (std::uint8_t servizio : {0x21, 0x3B})
            ecu.aggiungoServizio(servizio, lid, [set, estesa](Ecu &e, const QByteArray &r) {
                return set->Rispondo(r, estesa(e));
            });
}

} // namespace ecusim
