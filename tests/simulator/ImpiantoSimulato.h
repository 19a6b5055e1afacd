#pragma once
// The installation sets of the simulated ECU: the installation words (0xC5) and the injector
// coefficients (0xC6), held as the data bytes of each set, and the map breakpoints (0xB4),
// which are words of the map memory (records 30 to 80 of a map image, MemoriaEcu): those of
// the memory given, the ECU's once the sets are installed on it, so that a set read from the
// ECU's map area holds the axes the screens show online. Reads 0x21 + LID answer 0x61 + LID +
// data; writes 0x3B + LID + data of the set's length are stored and confirmed 0x7B + LID; a
// write of another length gets the negative answer 0x7F 0x3B 0x13.
//
// Installed on a simulated ECU, a write of the installation words or of the injector
// coefficients is also a write of the ECU's memory at their parameter records (161 to 167, 251,
// 113 to 115, 119 to 121, 140 to 142; 230 to 250 and 308), one-byte fields into the low byte of
// their record: the other sets that carry those records (0xC8, 0xCC, 0xD0, the light records),
// the block reads and the image hold what the installation screen wrote.
//
// Header only, so that the unit tests can use the same sets without the frame layer.
#include "Memoria.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace ecusim {

struct ImpiantoSimulato
{
    QByteArray impianto;    // 28 data bytes
    QByteArray iniettori;   // 42, or 44 with Phi
    QList<QByteArray> scritture;    // write requests stored, in order
    // The memory the breakpoints are words of: a memory of their own until installed.
    std::shared_ptr<MemoriaEcu> memoria = std::make_shared<MemoriaEcu>();

    // A plausible installation: LPG aspirated, RPM signal, MAP sensor, 4 cylinders of 1598 cm3.
    ImpiantoSimulato()
    {
        impianto = Byte({0x00, 0x01, 0x11, 0x02, 0x20}) + Parola(1598) + QByteArray(1, char(4));
        for (int w : {4000, 10, 200, -5, 20, 300, -10, 30, 400, -15})
            impianto += Parola(w);
        for (int w : {8192, 500, -120, 2400, -60, 1700, 12, -3, 300, -2, 250, 1500, 4000, 40, -10, 313,
                      1000, 5, 375, 4, 63})
            iniettori += Parola(w);
    }

    static QByteArray Byte(std::initializer_list<int> v)
    {
        QByteArray b;
        for (int x : v)
            b += char(x);
        return b;
    }
    static QByteArray Parola(int w)
    {
        return Byte({w & 0xFF, (w >> 8) & 0xFF});
    }

    // The fields of a set written into the memory at their records.
    void ScrivoInMemoria(std::uint8_t lid, const QByteArray &dati) const
    {
        struct Campo { int record; int numByte; };
        static constexpr Campo impiantoRecord[] = {{161, 1}, {162, 1}, {163, 1}, {164, 1}, {165, 1}, {166, 2},
                                                   {167, 1}, {251, 2}, {113, 2}, {114, 2}, {115, 2}, {119, 2},
                                                   {120, 2}, {121, 2}, {140, 2}, {141, 2}, {142, 2}};
        std::vector<Campo> campi;
        if (lid == 0xC5)
            campi.assign(std::begin(impiantoRecord), std::end(impiantoRecord));
        else if (lid == 0xC6)
            for (int i = 0; i < dati.size() / 2; ++i)
                campi.push_back({i < 21 ? 230 + i : 308, 2});
        int posizione = 0;
        for (const Campo &c : campi) {
            if (posizione + c.numByte > dati.size())
                return;
            const std::uint32_t indirizzo = MemoriaEcu::IndirizzoRecord(c.record);
            const auto basso = std::uint8_t(dati[posizione]);
            const std::uint16_t parola = c.numByte == 2 ? std::uint16_t(basso | std::uint8_t(dati[posizione + 1]) << 8)
                                                        : std::uint16_t((memoria->Parola(indirizzo) & 0xFF00) | basso);
            memoria->ScrivoParola(indirizzo, parola);
            posizione += c.numByte;
        }
    }

    // The breakpoints' 102 data bytes (RPM, MAP and throttle, 17 words each, least significant
    // byte first), as the memory holds them; 800 + 375 i rpm, 300 + 100 i mbar and the throttle
    // at 0 %, 6 %, ... whole percents (700 + 228 i) in a fresh memory.
    QByteArray Limiti() const { return memoria->Limiti(); }
    void ImpostoLimiti(const QByteArray &dati) { memoria->ImpostoLimiti(dati); }

    QByteArray *Set(std::uint8_t lid)
    {
        switch (lid) {
        case 0xC5: return &impianto;
        case 0xC6: return &iniettori;
        default: return nullptr;
        }
    }

    // The answer to a request of these sets; nothing for any other request.
    std::optional<QByteArray> Rispondo(const QByteArray &richiesta)
    {
        if (richiesta.size() < 2)
            return std::nullopt;
        const auto servizio = std::uint8_t(richiesta[0]);
        const auto lid = std::uint8_t(richiesta[1]);
        // The command the installation screen sends with its start reads: acknowledged.
        if (servizio == 0x3B && lid == 0xCE)
            return Byte({0x7B, 0xCE});
        if (lid == 0xB4 && (servizio == 0x21 || servizio == 0x3B)) {
            const std::optional<QByteArray> risposta = memoria->Servo(richiesta);
            if (servizio == 0x3B && risposta && risposta->startsWith(char(0x7B)))
                scritture << richiesta;
            return risposta;
        }
        QByteArray *set = Set(lid);
        if (!set)
            return std::nullopt;
        if (servizio == 0x21 && richiesta.size() == 2)
            return Byte({0x61, lid}) + *set;
        if (servizio == 0x3B) {
            const QByteArray dati = richiesta.mid(2);
            const bool lunghezzaGiusta = dati.size() == set->size()
                                         || (lid == 0xC6 && (dati.size() == 42 || dati.size() == 44));
            if (!lunghezzaGiusta)
                return Byte({0x7F, 0x3B, 0x13});
            *set = dati;
            scritture << richiesta;
            ScrivoInMemoria(lid, dati);
            return Byte({0x7B, lid});
        }
        return std::nullopt;
    }
};

// Installs the sets on services 0x21 and 0x3B of a simulated ECU, the breakpoints over its
// memory; every other request of those services goes to the service given for it (or gets no
// answer without one).
template <class Ecu>
void InstalloImpianto(Ecu &ecu, ImpiantoSimulato &dati, typename Ecu::Servizio altri21 = {},
                      typename Ecu::Servizio altri3B = {})
{
    using Servizio = typename Ecu::Servizio;
    dati.memoria = ecu.memoriaCondivisa();
    auto installo = [&](std::uint8_t servizio, Servizio altri) {
        ecu.aggiungoServizio(servizio, [&dati, altri](Ecu &e, const QByteArray &r) -> std::optional<QByteArray> {
            if (auto risposta = dati.Rispondo(r))
                return risposta;
            if (altri)
                return altri(e, r);
            return std::nullopt;
        });
    };
    installo(0x21, altri21);
    installo(0x3B, altri3B);
}

} // namespace ecusim
