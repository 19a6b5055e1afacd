#pragma once
// The sensor calibration sets of the simulated ECU (LID 0xD9 manifold pressure, 0xDA petrol
// pressure, 0xC8 RPM signal, 0xCC throttle position), held in its memory image at the parameter records they belong
// to, so that a write reads back in a block read of the parameter area:
//   MAP:            119-121 coefficients, the low bytes of 163, 164, 161, then 408, 410, 409,
//                   411 (idle electrical, idle physical, engine-off electrical and physical);
//   petrol pressure: 149-151, the same three low bytes, then 412, 414, 413, 415;
//   RPM signal:     the low bytes of 161-164 and 370, then 371-380;
//   throttle (0xCC): 137-139 (offset, gain, constant), then the low bytes of 163, 164.
// Reads 0x21 + LID answer 0x61 + LID + the set's data bytes (17, 17, 25 and 8); a write 0x3B +
// LID + those bytes is stored (a byte field into the low byte of its record) and confirmed
// 0x7B + LID; a write of another length gets 0x7F 0x3B 0x13.
//
// Also the engine held in one state for the calibration live record, as the simulator's
// "engine" command sets it.
//
// Header only, so that the tests of the tool can serve the sets on a fake line.
#include "LiveData.h"
#include "Memoria.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace ecusim {

class TaratureSimulate
{
public:
    // A field of a set's message: its parameter record and its width (1: the record's low
    // byte).
    struct Campo
    {
        int record;
        int numByte;
    };
    using Layout = std::span<const Campo>;

    static constexpr std::array<std::uint8_t, 4> Lid = {0xD9, 0xDA, 0xC8, 0xCC};

    // The fields of a set's message in their order; empty for any other LID.
    static Layout LayoutDi(std::uint8_t lid)
    {
        static constexpr Campo map[] = {{119, 2}, {120, 2}, {121, 2}, {163, 1}, {164, 1}, {161, 1},
                                        {408, 2}, {410, 2}, {409, 2}, {411, 2}};
        static constexpr Campo benzina[] = {{149, 2}, {150, 2}, {151, 2}, {163, 1}, {164, 1}, {161, 1},
                                            {412, 2}, {414, 2}, {413, 2}, {415, 2}};
        static constexpr Campo giri[] = {{161, 1}, {162, 1}, {163, 1}, {164, 1}, {370, 1},
                                         {371, 2}, {372, 2}, {373, 2}, {374, 2}, {375, 2},
                                         {376, 2}, {377, 2}, {378, 2}, {379, 2}, {380, 2}};
        static constexpr Campo tps[] = {{137, 2}, {138, 2}, {139, 2}, {163, 1}, {164, 1}};
        switch (lid) {
        case 0xD9: return map;
        case 0xDA: return benzina;
        case 0xC8: return giri;
        case 0xCC: return tps;
        default: return {};
        }
    }
    // Bytes of the message, service and LID included.
    static int Lunghezza(Layout layout)
    {
        int n = 2;
        for (const Campo &c : layout)
            n += c.numByte;
        return n;
    }

    // The sets on that memory, which receives a plausible installation: MAP sensor fitted and
    // calibrated by the installer (record 164 bits 1 and 5), throttle, petrol-pressure and
    // lambda sensors fitted (163 bits 0, 3, 4), both sensors calibrated at 200/350 and
    // 800/1000 (MAP) and 100/3000 and 700/4500 (petrol pressure, mbar); an RPM signal (162
    // 1) of 2 pulses, time-out 500, windows 50 % (step 4) and 50 % (64), 1.5 ms at cut-off
    // (230 ticks), 7000 rpm (period 2633), safety 12.5 % (exponent 3), reserved 11..44; a
    // throttle sensor calibrated from 100 to 900 converter counts (offset 800, gain 4864,
    // constant 5600).
    explicit TaratureSimulate(MemoriaEcu &memoria) : memoria_(memoria)
    {
        for (auto [record, valore] : std::initializer_list<std::pair<int, int>>{
                 {161, 0x00}, {162, 1}, {163, 0x19}, {164, 0x22},
                 {119, 0}, {120, 1109}, {121, 1069}, {408, 200}, {409, 800}, {410, 350}, {411, 1000},
                 {149, 0}, {150, 2560}, {151, 22000}, {412, 100}, {413, 700}, {414, 3000}, {415, 4500},
                 {406, 800}, {407, 0},
                 {370, 2}, {371, 500}, {372, 4}, {373, 230}, {374, 64}, {375, 2633}, {376, 3},
                 {377, 11}, {378, 22}, {379, 33}, {380, 44},
                 {137, 800}, {138, 4864}, {139, 5600}})
            Scrivo(record, valore);
    }

    // Write requests stored, in order.
    QList<QByteArray> scritture;

    int Record(int record) const { return std::int16_t(memoria_.Parola(MemoriaEcu::IndirizzoRecord(record))); }
    void Scrivo(int record, int valore)
    {
        memoria_.ScrivoParola(MemoriaEcu::IndirizzoRecord(record), std::uint16_t(valore));
    }

    // The answer to a request of these sets; nothing for any other request.
    std::optional<QByteArray> Rispondo(const QByteArray &richiesta)
    {
        if (richiesta.size() < 2)
            return std::nullopt;
        const auto servizio = std::uint8_t(richiesta[0]);
        const auto lid = std::uint8_t(richiesta[1]);
        const Layout layout = LayoutDi(lid);
        if (layout.empty())
            return std::nullopt;
        QByteArray risposta;
        if (servizio == 0x21 && richiesta.size() == 2) {
            risposta.append(char(0x61)).append(char(lid));
            for (const Campo &c : layout) {
                const std::uint16_t parola = memoria_.Parola(MemoriaEcu::IndirizzoRecord(c.record));
                risposta.append(char(parola & 0xFF));
                if (c.numByte == 2)
                    risposta.append(char(parola >> 8));
            }
            return risposta;
        }
        if (servizio != 0x3B)
            return std::nullopt;
        if (richiesta.size() != Lunghezza(layout))
            return risposta.append(char(0x7F)).append(char(0x3B)).append(char(0x13));
        int i = 2;
        for (const Campo &c : layout) {
            const std::uint32_t indirizzo = MemoriaEcu::IndirizzoRecord(c.record);
            memoria_.ScrivoCampo(indirizzo, richiesta, i, c.numByte);
            i += c.numByte;
        }
        scritture << richiesta;
        return risposta.append(char(0x7B)).append(char(lid));
    }

private:
    MemoriaEcu &memoria_;
};

// Installs the sets on a simulated ECU for their LIDs (before the services' general entries).
template <class Ecu>
void InstalloTarature(Ecu &ecu, std::shared_ptr<TaratureSimulate> tarature)
{
    for (std::uint8_t lid : TaratureSimulate::Lid)
        for (std::uint8_t servizio : {0x21, 0x3B})
            ecu.aggiungoServizio(servizio, lid,
                                 [tarature](Ecu &, const QByteArray &r) { return tarature->Rispondo(r); });
}

// The engine states of the calibration live record.
namespace StatoMotore {
constexpr int Spento = 0;
constexpr int Minimo = 1;
constexpr int InMoto = 2;
} // namespace StatoMotore

// A sample with the engine held in a state: its speed, the sensors' electrical values of that
// state (manifold vacuum at idle, atmospheric pressure with the engine off; off or idling, the
// throttle released) and the state.
inline ValoriLive MotoreInStato(ValoriLive v, int stato)
{
    switch (stato) {
    case StatoMotore::Spento: v.giri = 0; v.map = 810; v.pressioneBenzina = 380; break;
    case StatoMotore::Minimo: v.giri = 800; v.map = 215; v.pressioneBenzina = 620; break;
    default: v.giri = 2500; v.map = 480; v.pressioneBenzina = 640; break;
    }
    if (stato != StatoMotore::InMoto) {
        v.tps = 700;
        v.tpsConteggi = ConteggiTPS(v.tps);
    }
    v.statoAlimentazione = stato;
    return v;
}

} // namespace ecusim
