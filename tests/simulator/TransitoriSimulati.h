#pragma once
// The transient and release sets of the simulated ECU, held in its memory image at the
// parameter records they belong to, so that a write reads back in a block read:
//   0xB0  417..432, 195, 197, 191, 193 (words), 190 (low byte), and from software 9 on 199
//         (also below 9 in its reads, when the test says so);
//   0xB1  433..448;   0xB2  449..464, 196, 198, 192, 194, 190 (low byte);   0xB3  465..480;
//   0xC9  the low bytes of 162, 163, 164 (read only), then 225, 226, 227, 330, 331 (low
//         byte), 340, 343, 344, 341, 342, 345, 346;
//   0xD7  320, 321, 322;
//   0xD8  188, 189, 185, 186, 372, 250, 187 (low byte), 184, and three zero bytes;
//   0xDB  417..432, 190 (low byte), 191.
// A read 0x21 + LID answers 0x61 + LID and the fields (0xC9 with the three installation
// bytes first); a write 0x3B + LID with the fields of the right length is stored and
// confirmed 0x7B + LID, any other write gets 0x7F 0x3B 0x13.
//
// Two profiles fill the records with a plausible set of each family: the classic family
// (thresholds, flows, scalars) and the film-model family (the film scalars and the open-loop
// table in 417..432); both with a changeover to petrol and a cold start. A profile also sets
// the installation words the screens take their layout from: 162 (RPM signal 1, so the
// changeover to petrol is in use), 163 (0x11 classic: throttle sensor and lambda probe 1
// fitted; 0x10 film model: lambda probe 1 only) and 164 (0x02). The film model's 372 is also
// the RPM signal's window step. The simulated ECU starts with the classic sets and the film
// model's own scalars laid over its memory, and on a software with the film model (V93M) the
// film family's open-loop table over the classic thresholds; its installation words are left as
// they are (Partenza).
//
// Header only, so that the tests of the tool can serve the sets on a fake line.
#include "Memoria.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ecusim {

class TransitoriSimulati
{
public:
    enum class Famiglia { Classica, FilmModel };

    // versione: the software version the ECU runs (the 0xB0 set carries the throttle maximum
    // above 8). Without a family the records keep what the memory image holds.
    TransitoriSimulati(MemoriaEcu &memoria, std::optional<Famiglia> famiglia, std::function<int()> versione)
        : memoria_(memoria), versione_(std::move(versione))
    {
        if (famiglia)
            Profilo(*famiglia);
    }

    // Write requests stored, in order.
    QList<QByteArray> scritture;
    // The 0xB0 read carries the throttle maximum (record 199) whatever the version, as some
    // ECUs of software 8 and below send it; their writes still go without it.
    bool sogliaTPSSempreLetta = false;

    int Record(int record) const { return std::int16_t(memoria_.Parola(MemoriaEcu::IndirizzoRecord(record))); }
    int Basso(int record) const { return memoria_.Basso(MemoriaEcu::IndirizzoRecord(record)); }
    void Scrivo(int record, int valore) { memoria_.ScrivoParola(MemoriaEcu::IndirizzoRecord(record), std::uint16_t(valore)); }

    // The family's plausible set written into the records, and installation words 162..164.
    void Profilo(Famiglia famiglia)
    {
        Insiemi(famiglia);
        Scrivo(163, famiglia == Famiglia::Classica ? 0x11 : 0x10);
        Scrivo(162, 1);
        Scrivo(164, 0x02);
    }

    // The family's plausible set written into the records of the sets alone.
    void Insiemi(Famiglia famiglia)
    {
        if (famiglia == Famiglia::Classica) {
            for (int i = 0; i < 16; ++i) {
                Scrivo(417 + i, 40 + 25 * i);
                Scrivo(433 + i, 1024 + 31 * i);
                Scrivo(449 + i, -(30 + 20 * i));
                Scrivo(465 + i, 1100 - 13 * i);
            }
            Scrivo(417 + 15, 1500);     // above the limit: shown as 1000, written back as read
            Scrivo(433 + 3, 1126);      // 9.96 % shown as 10.0
            // The exit thresholds fit the screen's check: the transient one at or above the
            // highest release threshold (-30), the release one at or below the lowest
            // transient threshold (40).
            Scrivo(195, -20);
            Scrivo(197, 8);
            Scrivo(191, 5);
            Scrivo(193, 12);
            Scrivo(196, 30);
            Scrivo(198, 6);
            Scrivo(192, 3);
            Scrivo(194, 10);
            Scrivo(190, 1);
            Scrivo(199, 2601);          // 50.03 %
        } else {
            ScalariFilm();
            Scrivo(372, 7);
            Scrivo(250, 35);
            AnelloAperto();
        }
        const int ritorno[] = {1200, 1500, 1234, 2500, 4, 922, 200, 500, -150, 6, 4200, 2600};   // flow -10 %
        const int recordRitorno[] = {225, 226, 227, 330, 331, 340, 343, 344, 341, 342, 345, 346};
        for (int i = 0; i < 12; ++i)
            Scrivo(recordRitorno[i], ritorno[i]);
        Scrivo(320, 819);
        Scrivo(321, 540);       // 11.8 C
        Scrivo(322, 600);       // 78.6 C
    }

    // The family of the sets a software runs: the film model's on the V93M software.
    static Famiglia FamigliaDi(const QByteArray &software)
    {
        return software.startsWith("V93M") ? Famiglia::FilmModel : Famiglia::Classica;
    }

    // The sets the simulated ECU starts with, of the family its software runs, its installation
    // words left as they are: the classic sets with the film model's own scalars laid over
    // them, and for the film family its open-loop table in the records it shares with the
    // transient thresholds (417..432, 190, 191).
    void Partenza(Famiglia famiglia)
    {
        Insiemi(Famiglia::Classica);
        ScalariFilm();
        if (famiglia == Famiglia::FilmModel)
            AnelloAperto();
    }

    // The film model's open-loop table (0xDB): words 900 up to 1155 (88 % to 113 %), the
    // strategy enabled, its delta 102 (10 %).
    void AnelloAperto()
    {
        for (int i = 0; i < 16; ++i)
            Scrivo(417 + i, 900 + 17 * i);
        Scrivo(190, 1);
        Scrivo(191, 102);
    }

    // The film-model scalars that belong to the set alone (372 is also the RPM signal's window
    // step and 250 an injector record: those keep what their own sets hold).
    void ScalariFilm()
    {
        const int film[] = {-300, 12, 420, 20};
        const int record[] = {188, 189, 185, 186};
        for (int i = 0; i < 4; ++i)
            Scrivo(record[i], film[i]);
        Scrivo(187, 1);
        Scrivo(184, 0);             // read as 8000
    }

    // The answer to a request of these sets; nothing for any other request.
    std::optional<QByteArray> Rispondo(const QByteArray &richiesta)
    {
        if (richiesta.size() < 2)
            return std::nullopt;
        const auto servizio = std::uint8_t(richiesta[0]);
        const auto lid = std::uint8_t(richiesta[1]);
        if (Campi(lid).isEmpty())
            return std::nullopt;
        if (servizio == 0x21) {
            if (richiesta.size() != 2)
                return QByteArray("\x7F\x21\x12", 3);
            QByteArray d;
            d.append(char(0x61)).append(char(lid));
            if (lid == 0xC9) {
                for (int r : {162, 163, 164})
                    d.append(char(Basso(r)));
            }
            d += Dati(lid);
            if (lid == 0xB0 && sogliaTPSSempreLetta && versione_() <= 8)
                d.append(char(Basso(199))).append(char(memoria_.Parola(MemoriaEcu::IndirizzoRecord(199)) >> 8));
            return d;
        }
        if (servizio == 0x3B)
            return ScrivoSet(lid, richiesta);
        return std::nullopt;
    }

    static constexpr std::uint8_t Lid[] = {0xB0, 0xB1, 0xB2, 0xB3, 0xC9, 0xD7, 0xD8, 0xDB};

private:
    struct Campo
    {
        int record;     // 0: a zero byte
        int numByte;
    };

    QList<Campo> Campi(std::uint8_t lid) const
    {
        QList<Campo> c;
        auto vettore = [&c](int primo) {
            for (int i = 0; i < 16; ++i)
                c.append({primo + i, 2});
        };
        switch (lid) {
        case 0xB0:
            vettore(417);
            c.append({{195, 2}, {197, 2}, {191, 2}, {193, 2}, {190, 1}});
            if (versione_() > 8)
                c.append({199, 2});
            break;
        case 0xB1: vettore(433); break;
        case 0xB2:
            vettore(449);
            c.append({{196, 2}, {198, 2}, {192, 2}, {194, 2}, {190, 1}});
            break;
        case 0xB3: vettore(465); break;
        case 0xC9:
            c = {{225, 2}, {226, 2}, {227, 2}, {330, 2}, {331, 1}, {340, 2}, {343, 2}, {344, 2},
                 {341, 2}, {342, 2}, {345, 2}, {346, 2}};
            break;
        case 0xD7: c = {{320, 2}, {321, 2}, {322, 2}}; break;
        case 0xD8:
            c = {{188, 2}, {189, 2}, {185, 2}, {186, 2}, {372, 2}, {250, 2}, {187, 1}, {184, 2},
                 {0, 1}, {0, 1}, {0, 1}};
            break;
        case 0xDB:
            vettore(417);
            c.append({{190, 1}, {191, 2}});
            break;
        default:
            break;
        }
        return c;
    }

    QByteArray Dati(std::uint8_t lid) const
    {
        QByteArray d;
        for (const Campo &c : Campi(lid)) {
            const std::uint16_t w = c.record ? memoria_.Parola(MemoriaEcu::IndirizzoRecord(c.record)) : 0;
            d.append(char(w & 0xFF));
            if (c.numByte == 2)
                d.append(char(w >> 8));
        }
        return d;
    }

    std::optional<QByteArray> ScrivoSet(std::uint8_t lid, const QByteArray &richiesta)
    {
        const QList<Campo> campi = Campi(lid);
        int lunghezza = 2;
        for (const Campo &c : campi)
            lunghezza += c.numByte;
        if (richiesta.size() != lunghezza)
            return QByteArray("\x7F\x3B\x13", 3);
        int i = 2;
        for (const Campo &c : campi) {
            if (c.record)
                memoria_.ScrivoCampo(MemoriaEcu::IndirizzoRecord(c.record), richiesta, i, c.numByte);
            i += c.numByte;
        }
        scritture << richiesta;
        return QByteArray(1, char(0x7B)) + char(lid);
    }

    MemoriaEcu &memoria_;
    std::function<int()> versione_;
};

// The software version of a profile's identifier (characters 6 to 8).
inline int VersioneDi(const QByteArray &software)
{
    return software.mid(5, 3).toInt();
}

// Installs the sets on a simulated ECU for their LIDs (before the services' general entries).
template <class Ecu>
void InstalloTransitori(Ecu &ecu, std::shared_ptr<TransitoriSimulati> transitori)
{
    auto servizio = [transitori](Ecu &, const QByteArray &r) { return transitori->Rispondo(r); };
    for (std::uint8_t lid : TransitoriSimulati::Lid) {
        ecu.aggiungoServizio(0x21, lid, servizio);
        ecu.aggiungoServizio(0x3B, lid, servizio);
    }
}

} // namespace ecusim
