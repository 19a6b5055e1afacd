#pragma once
// The installation sets of the simulated ECU: the installation words (0xC5), the injector
// coefficients (0xC6) and the map breakpoints (0xB4), all of them records of one memory
// (MemoriaEcu): the ECU's once the sets are installed on it, a memory of their own before.
//   0xC5: the low bytes of 161 to 165, 166 (a word), the low byte of 167, then the words of
//         251 (gas-pressure saturation), 113 to 115 (gas-pressure conditioning), 119 to 121
//         (MAP conditioning) and 140 to 142 (water-temperature conditioning): 28 data bytes;
//   0xC6: the words of 230 to 250 (the 21 injector fields), then Phi from 308 when the ECU's
//         set carries it (44 data bytes, else 42);
//   0xB4: the map-area records 30 to 80 (17 engine speeds, 17 MAP values, 17 throttle values).
// So the other sets that carry those records (0xC8, 0xCC, 0xD0, 0xD9, the light records),
// the block reads and the image answer what the installation screen wrote, and the
// installation set answers what they wrote. Reads 0x21 + LID answer 0x61 + LID + data; writes
// 0x3B + LID + data of the set's length (0xC6: 42 or 44 bytes) are stored and confirmed
// 0x7B + LID, one-byte fields into the low byte of their record; a write of another length
// gets the negative answer 0x7F 0x3B 0x13.
//
// Header only, so that the unit tests can use the same sets without the frame layer.
#include "Memoria.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

namespace ecusim {

struct ImpiantoSimulato
{
    struct Campo
    {
        int record;
        int numByte;    // 1: the record's low byte
    };
    static constexpr Campo CampiImpianto[] = {{161, 1}, {162, 1}, {163, 1}, {164, 1}, {165, 1}, {166, 2},
                                              {167, 1}, {251, 2}, {113, 2}, {114, 2}, {115, 2}, {119, 2},
                                              {120, 2}, {121, 2}, {140, 2}, {141, 2}, {142, 2}};
    static constexpr int PrimoIniettore = 230;      // fields 0..20 in 230..250
    static constexpr int CampiIniettori = 21;
    static constexpr int RecordPhi = 308;
    static constexpr int ByteImpianto = 28;

    // The memory the sets are records of: a memory of their own until installed.
    std::shared_ptr<MemoriaEcu> memoria = std::make_shared<MemoriaEcu>();
    // Whether the ECU's injector set carries Phi (its software's layout; a write of either
    // length leaves it as it is).
    bool conPhi = false;
    QList<QByteArray> scritture;    // write requests stored, in order

    // A plausible installation in a memory of their own: LPG aspirated, RPM signal, MAP
    // sensor, 4 cylinders of 1598 cm3, a switch with buzzer, the injector of the catalogue.
    ImpiantoSimulato()
    {
        ImpostoImpianto(ImpiantoPlausibile());
        ImpostoIniettori(IniettoriPlausibili());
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

    // The plausible sets' data bytes.
    static QByteArray ImpiantoPlausibile()
    {
        QByteArray b = Byte({0x00, 0x01, 0x11, 0x02, 0x20}) + Parola(1598) + QByteArray(1, char(4));
        for (int w : {4000, 10, 200, -5, 20, 300, -10, 30, 400, -15})
            b += Parola(w);
        return b;
    }
    static QByteArray IniettoriPlausibili()
    {
        QByteArray b;
        for (int w : {8192, 500, -120, 2400, -60, 1700, 12, -3, 300, -2, 250, 1500, 4000, 40, -10, 313,
                      1000, 5, 375, 4, 63})
            b += Parola(w);
        return b;
    }
    // The records of the plausible installation that no other set of the simulated ECU lays:
    // the switch type (165), the gas-pressure and water-temperature conditioning and the
    // injector fields; the installation words 161 to 164, 166 and 167 and the MAP
    // conditioning are the calibration and light sets' (TaratureSimulate, LightSimulata).
    static void CompletoInstallazione(MemoriaEcu &m)
    {
        const QByteArray impianto = ImpiantoPlausibile();
        int posizione = 0;
        for (const Campo &c : CampiImpianto) {
            const bool altrui = (c.record >= 161 && c.record <= 164) || c.record == 166 || c.record == 167
                                || (c.record >= 119 && c.record <= 121);
            if (!altrui)
                m.ScrivoCampo(MemoriaEcu::IndirizzoRecord(c.record), impianto, posizione, c.numByte);
            posizione += c.numByte;
        }
        const QByteArray iniettori = IniettoriPlausibili();
        for (int i = 0; i < CampiIniettori; ++i)
            m.ScrivoCampo(MemoriaEcu::IndirizzoRecord(PrimoIniettore + i), iniettori, 2 * i, 2);
    }

    // The sets' data bytes as the memory holds them.
    QByteArray Impianto() const { return Leggo(CampiImpianto); }
    QByteArray Iniettori() const
    {
        QByteArray b;
        for (int i = 0; i < CampiIniettori + (conPhi ? 1 : 0); ++i)
            b += Parola(memoria->Parola(MemoriaEcu::IndirizzoRecord(i < CampiIniettori ? PrimoIniettore + i : RecordPhi)));
        return b;
    }
    // The data bytes into the memory, as a write stores them; the injector set of 44 bytes
    // also makes the ECU's set carry Phi (42: not).
    void ImpostoImpianto(const QByteArray &dati) { Scrivo(CampiImpianto, dati); }
    void ImpostoIniettori(const QByteArray &dati)
    {
        conPhi = dati.size() > 2 * CampiIniettori;
        ScrivoIniettori(dati);
    }

    // The breakpoints' 102 data bytes (RPM, MAP and throttle, 17 words each, least significant
    // byte first), as the memory holds them; 800 + 375 i rpm, 300 + 100 i mbar and the throttle
    // at 0 %, 6 %, ... whole percents (700 + 228 i) in a fresh memory.
    QByteArray Limiti() const { return memoria->Limiti(); }
    void ImpostoLimiti(const QByteArray &dati) { memoria->ImpostoLimiti(dati); }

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
        if (lid != 0xC5 && lid != 0xC6)
            return std::nullopt;
        if (servizio == 0x21 && richiesta.size() == 2)
            return Byte({0x61, lid}) + (lid == 0xC5 ? Impianto() : Iniettori());
        if (servizio == 0x3B) {
            const QByteArray dati = richiesta.mid(2);
            const bool lunghezzaGiusta = lid == 0xC5 ? dati.size() == ByteImpianto
                                                     : dati.size() == 2 * CampiIniettori || dati.size() == 2 * CampiIniettori + 2;
            if (!lunghezzaGiusta)
                return Byte({0x7F, 0x3B, 0x13});
            if (lid == 0xC5)
                Scrivo(CampiImpianto, dati);
            else
                ScrivoIniettori(dati);
            scritture << richiesta;
            return Byte({0x7B, lid});
        }
        return std::nullopt;
    }

private:
    QByteArray Leggo(std::span<const Campo> campi) const
    {
        QByteArray b;
        for (const Campo &c : campi) {
            const std::uint16_t parola = memoria->Parola(MemoriaEcu::IndirizzoRecord(c.record));
            b += char(parola & 0xFF);
            if (c.numByte == 2)
                b += char(parola >> 8);
        }
        return b;
    }
    // The fields present in the data (a short array leaves the records after it as they are).
    void Scrivo(std::span<const Campo> campi, const QByteArray &dati)
    {
        int posizione = 0;
        for (const Campo &c : campi) {
            if (posizione + c.numByte > dati.size())
                return;
            memoria->ScrivoCampo(MemoriaEcu::IndirizzoRecord(c.record), dati, posizione, c.numByte);
            posizione += c.numByte;
        }
    }
    void ScrivoIniettori(const QByteArray &dati)
    {
        for (int i = 0; 2 * i + 1 < dati.size() && i <= CampiIniettori; ++i)
            memoria->ScrivoCampo(MemoriaEcu::IndirizzoRecord(i < CampiIniettori ? PrimoIniettore + i : RecordPhi), dati,
                                 2 * i, 2);
    }
};

// Installs the sets on services 0x21 and 0x3B of a simulated ECU, over its memory: from then
// on they read and write the ECU's records (what the sets held in their own memory stays
// there). Every other request of those services goes to the service given for it (or gets no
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
