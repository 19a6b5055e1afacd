#pragma once
// The light set of the simulated ECU (LID 0xD0), held in its memory image at the parameter
// records it belongs to, so that a block read of the parameter area and a 0xD0 read agree:
//   M in 281 (high word) and 282, Q in 283 and 284, TON min in 285, the displacement in 166,
//   the cylinders in 167, the copies of installation bytes 163 and 164 their records' low
//   bytes. The line (M, Q, TON min) is also in the map area's records 17 to 22, each high
//   word then low word, as a map image carries it: a line write sets both places, so a block
//   read of either area answers what the tool's working files hold.
// 0x21 0xD0 answers 0x61 0xD0 + 18 bytes (M, Q, TON min, displacement, cylinders, the
// correction factor, the two copies); 0x3B 0xD0 + 14 bytes stores M, Q, TON min, the
// displacement and the copies (the cylinders and the correction factor stay) and is
// confirmed 0x7B 0xD0; 0x3B 0x7C + 2 bytes sets the correction factor; 0x3B 0xCE + 1 byte
// moves the changeover switch to the position the command names (bit 0; the tools send the
// inverse of the position reported, so each press toggles it), which the 0xA9 live record
// reports. A request of another length gets 0x7F + service + 0x13.
// The light-mapping live records report what the image holds: the installation bytes 161, 163
// and 164 (their records' low bytes, so a line write, or an installation write, is seen in the
// next 0xA8, and a line write carrying the 0xA8's copies puts back what the ECU holds) and the
// changeover thresholds of records 203, 204, 217 and 222 in the 0xA9.
// While the road of an auto-mapping run is driven (strada, StradaLight.h), the 0xA8 record
// reports its engine speed, pressure, petrol injection time and fuel state, the time on gas
// following the last correction factor written, and a changeover command moves the car to gas
// (1) or petrol (0).
//
// Header only, so that the tests of the tool can serve the set on a fake line.
#include "LiveData.h"
#include "Memoria.h"
#include "StradaLight.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <memory>
#include <optional>

namespace ecusim {

class LightSimulata
{
public:
    static constexpr int RecordMAlta = 281, RecordMBassa = 282, RecordQAlta = 283, RecordQBassa = 284;
    static constexpr int RecordTonMin = 285, RecordCilindrata = 166, RecordCilindri = 167;
    static constexpr int RecordTipoImpianto = 161, RecordAbilSensori = 163, RecordConfigSensori = 164;
    static constexpr int RecordSoglie[] = {203, 204, 217, 222};
    static constexpr int RecordMappaLinea = 17;     // map-area records 17..22: M, Q, TON min

    // A plausible line on that memory: M 70000, Q -100000 (both across their word halves),
    // TON min 350 ticks, 4 cylinders of 1598 cm3; no correction.
    explicit LightSimulata(MemoriaEcu &memoria) : memoria_(memoria)
    {
        ImpostoLinea(70000, -100000, 350);
        Parola(RecordCilindrata, 1598);
        Parola(RecordCilindri, 4);
    }

    int fattoreCorrezione = 1024;
    int posizioneCommutatore = 1;       // 0xA9 byte 4, bit 0
    QList<QByteArray> scritture;        // write requests stored, in order
    StradaLight strada;                 // the road of an auto-mapping run, when attiva

    void ImpostoLinea(std::int64_t m, std::int64_t q, int tonMin)
    {
        Doppia(RecordMAlta, std::uint32_t(m));
        Doppia(RecordQAlta, std::uint32_t(q));
        Parola(RecordTonMin, tonMin);
        const std::uint32_t mappa[] = {std::uint32_t(m), std::uint32_t(q), std::uint16_t(tonMin)};
        for (int i = 0; i < 3; ++i) {
            memoria_.ScrivoParola(MemoriaEcu::IndirizzoMappa(RecordMappaLinea + 2 * i), std::uint16_t(mappa[i] >> 16));
            memoria_.ScrivoParola(MemoriaEcu::IndirizzoMappa(RecordMappaLinea + 2 * i + 1), std::uint16_t(mappa[i] & 0xFFFF));
        }
    }
    std::uint32_t M() const { return Doppia(RecordMAlta); }
    std::int32_t Q() const { return std::int32_t(Doppia(RecordQAlta)); }
    int TonMin() const { return memoria_.Parola(MemoriaEcu::IndirizzoRecord(RecordTonMin)); }
    int Record(int record) const { return memoria_.Parola(MemoriaEcu::IndirizzoRecord(record)); }
    // The sensor-enable byte the 0xA8 record reports: record 163's low byte.
    void ImpostoSensori(std::uint8_t sensori) { memoria_.ScrivoBasso(MemoriaEcu::IndirizzoRecord(RecordAbilSensori), sensori); }

    // The live sample with the switch where the commands left it, the installation bytes 161,
    // 163 (the low byte of the sensor word) and 164 and the thresholds from the image; on the
    // road of a run, the road's values.
    ValoriLive Applico(ValoriLive v)
    {
        if (strada.attiva)
            v = strada.Applico(v, fattoreCorrezione);
        v.posizioneCommutatore = posizioneCommutatore;
        v.tipoImpianto = memoria_.Basso(MemoriaEcu::IndirizzoRecord(RecordTipoImpianto));
        v.abilSensori = (v.abilSensori & ~0xFF) | memoria_.Basso(MemoriaEcu::IndirizzoRecord(RecordAbilSensori));
        v.configSensori = memoria_.Basso(MemoriaEcu::IndirizzoRecord(RecordConfigSensori));
        int *soglie[] = {&v.sogliaAcqua, &v.ritardoCommutazione, &v.sogliaDeltaP, &v.sogliaGas};
        for (int i = 0; i < 4; ++i)
            *soglie[i] = Record(RecordSoglie[i]);
        return v;
    }

    // The answer to a request of this set; nothing for any other request.
    std::optional<QByteArray> Rispondo(const QByteArray &richiesta)
    {
        if (richiesta.size() < 2)
            return std::nullopt;
        const auto servizio = std::uint8_t(richiesta[0]);
        const auto lid = std::uint8_t(richiesta[1]);
        if (servizio == 0x21 && lid == 0xD0)
            return richiesta.size() == 2 ? Lettura() : Rifiuto(servizio);
        if (servizio != 0x3B)
            return std::nullopt;
        switch (lid) {
        case 0xD0:
            if (richiesta.size() != 16)
                return Rifiuto(servizio);
            ImpostoLinea(Dati(richiesta, 2, 4), std::int32_t(Dati(richiesta, 6, 4)), int(Dati(richiesta, 10, 2)));
            Parola(RecordCilindrata, int(Dati(richiesta, 12, 2)));
            memoria_.ScrivoBasso(MemoriaEcu::IndirizzoRecord(RecordAbilSensori), std::uint8_t(richiesta[14]));
            memoria_.ScrivoBasso(MemoriaEcu::IndirizzoRecord(RecordConfigSensori), std::uint8_t(richiesta[15]));
            break;
        case 0x7C:
            if (richiesta.size() != 4)
                return Rifiuto(servizio);
            fattoreCorrezione = int(Dati(richiesta, 2, 2));
            break;
        case 0xCE:
            if (richiesta.size() != 3)
                return Rifiuto(servizio);
            posizioneCommutatore = std::uint8_t(richiesta[2]) & 1;
            if (strada.attiva)
                strada.carburante = posizioneCommutatore ? 3 : 1;
            break;
        default:
            return std::nullopt;
        }
        scritture << richiesta;
        QByteArray conferma;
        return conferma.append(char(0x7B)).append(char(lid));
    }

private:
    static QByteArray Rifiuto(std::uint8_t servizio)
    {
        QByteArray n;
        return n.append(char(0x7F)).append(char(servizio)).append(char(0x13));
    }
    static std::uint32_t Dati(const QByteArray &r, int da, int numByte)
    {
        std::uint32_t v = 0;
        for (int i = numByte - 1; i >= 0; --i)
            v = (v << 8) | std::uint8_t(r[da + i]);
        return v;
    }
    static void Aggiungo(QByteArray &b, std::uint32_t v, int numByte)
    {
        for (int i = 0; i < numByte; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    }

    void Parola(int record, int valore) { memoria_.ScrivoParola(MemoriaEcu::IndirizzoRecord(record), std::uint16_t(valore)); }
    void Doppia(int alta, std::uint32_t v)
    {
        Parola(alta, int(v >> 16));
        Parola(alta + 1, int(v & 0xFFFF));
    }
    std::uint32_t Doppia(int alta) const { return std::uint32_t(Record(alta)) << 16 | std::uint32_t(Record(alta + 1)); }

    QByteArray Lettura() const
    {
        QByteArray b;
        b.append(char(0x61)).append(char(0xD0));
        Aggiungo(b, M(), 4);
        Aggiungo(b, std::uint32_t(Q()), 4);
        for (int record : {RecordTonMin, RecordCilindrata, RecordCilindri})
            Aggiungo(b, std::uint32_t(Record(record)), 2);
        Aggiungo(b, std::uint32_t(fattoreCorrezione), 2);
        b.append(char(memoria_.Basso(MemoriaEcu::IndirizzoRecord(RecordAbilSensori))));
        b.append(char(memoria_.Basso(MemoriaEcu::IndirizzoRecord(RecordConfigSensori))));
        return b;
    }

    MemoriaEcu &memoria_;
};

// Installs the set on a simulated ECU for its requests (before the services' general
// entries).
template <class Ecu>
void InstalloLight(Ecu &ecu, std::shared_ptr<LightSimulata> light)
{
    const auto servizio = [light](Ecu &, const QByteArray &r) { return light->Rispondo(r); };
    ecu.aggiungoServizio(0x21, 0xD0, servizio);
    for (std::uint8_t lid : {0xD0, 0x7C, 0xCE})
        ecu.aggiungoServizio(0x3B, lid, servizio);
}

} // namespace ecusim
