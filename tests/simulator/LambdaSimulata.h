#pragma once
// The lambda-probe sets of the simulated ECU, held in its memory image at the parameter
// records they belong to, so that a write reads back in a block read of the parameter area:
//   0xBA p   probe settings: the low bytes of 163, 164, 162 and 260 + 6p, then the words
//            261..264 + 6p (0x21 0xBA without a probe byte answers probe 0);
//   0xB8     MAP axis: the words 1010..1025;  0xB9  engine-speed axis: 993..1008;
//   0xB5 s   deformation row s = row + 16 map + 64 probe: the 16 words from record
//            1027 + 512 probe + 256 map + 16 row.
// Writes 0x3B + LID + the read answer's data of the right length are stored and confirmed
// 0x7B + LID; any other write gets 0x7F 0x3B 0x13, a read of no set 0x7F 0x21 0x12.
// 0x21 0xA5 p answers the deformation live record of probe p from a script.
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

// One sample of the deformation live record.
struct CampioneDeformazione
{
    int giri = 800;
    int map = 400;
    int ix = 0;
    int iy = 0;
    int ingresso = 450;     // input probe signal, signed
    int uscita = 460;       // deformed signal
};

// The default script: the working point sweeps the bands, the engine speed along the rows
// up and down in 64 answers (4 a band), the MAP across the columns in 32 (2 a band), both on
// the simulator's axes' band mid-points; the probe signal swings between 100 and 900 in a
// triangle of 20 answers and the deformed signal follows it, stretched by the band (up to a
// quarter more at the last row) and shifted by the column.
inline CampioneDeformazione CampioneDeformazioneGenerato(int k, int /*sonda*/)
{
    CampioneDeformazione c;
    const int giro = k % 128;
    c.ix = (giro < 64 ? giro : 127 - giro) / 4;
    const int mappa = k % 64;
    c.iy = (mappa < 32 ? mappa : 63 - mappa) / 2;
    c.giri = 800 + 500 * c.ix + 250;
    c.map = 200 + 56 * c.iy + 28;
    const int fase = k % 20;
    c.ingresso = 100 + 80 * (fase < 10 ? fase : 20 - fase);
    c.uscita = c.ingresso + c.ingresso * c.ix / 60 + 5 * c.iy - 40;
    return c;
}

// A working point held by the simulator's input: its band indexes; the signals keep swinging.
inline CampioneDeformazione CampioneDeformazioneTenuto(int k, int sonda, int ix, int iy)
{
    CampioneDeformazione c = CampioneDeformazioneGenerato(k, sonda);
    c.ix = ix;
    c.iy = iy;
    c.giri = 800 + 500 * ix + 250;
    c.map = 200 + 56 * iy + 28;
    c.uscita = c.ingresso + c.ingresso * ix / 60 + 5 * iy - 40;
    return c;
}

class LambdaSimulata
{
public:
    static constexpr int RecordAbilSensori = 163;
    static constexpr int RecordConfigSensori = 164;
    static constexpr int RecordSegnaleGiri = 162;
    static constexpr int RecordAsseGiri = 993;
    static constexpr int RecordAsseMAP = 1010;
    static constexpr int LunghezzaSonda = 15;
    static constexpr int LunghezzaRiga = 35;

    static constexpr int RecordConfigSonda(int sonda) { return 260 + 6 * sonda; }
    static constexpr int RecordCella(int selettore, int colonna)
    {
        return 1027 + 512 * (selettore >> 6) + 256 * ((selettore >> 4) & 1) + 16 * (selettore & 0x0F) + colonna;
    }
    static constexpr bool SelettoreValido(int s) { return s >= 0 && s <= 0x5F && (s & 0x20) == 0; }

    // Plausible settings: both probes straight voltage probes (probe 1 emulated), levels
    // 100..900 with thresholds 400 and 500; the axes 800..8800 rpm and 200..1100 mbar; every
    // cell from its place, a few of them negative.
    explicit LambdaSimulata(MemoriaEcu &memoria) : memoria_(memoria)
    {
        for (int p = 0; p < 2; ++p) {
            Scrivo(RecordConfigSonda(p), p == 0 ? 0x04 : 0x00);
            int livello = 0;
            for (int v : {100, 900, 400, 500})
                Scrivo(RecordConfigSonda(p) + 1 + livello++, v + 10 * p);
        }
        for (int i = 0; i < 17; ++i) {
            Scrivo(RecordAsseGiri + i, 800 + 500 * i);
            Scrivo(RecordAsseMAP + i, 200 + 56 * i);
        }
        for (int s = 0; s < 0x60; ++s) {
            if (!SelettoreValido(s))
                continue;
            for (int c = 0; c < 16; ++c)
                Scrivo(RecordCella(s, c), ((s * 37 + c * 11) % 200) - 40);
        }
    }

    // Write requests stored, in order.
    QList<QByteArray> scritture;
    // The live record's values of answer k for probe p.
    std::function<CampioneDeformazione(int k, int sonda)> copione = CampioneDeformazioneGenerato;
    int campione = 0;

    int Record(int record) const { return std::int16_t(memoria_.Parola(MemoriaEcu::IndirizzoRecord(record))); }
    void Scrivo(int record, int valore) { memoria_.ScrivoParola(MemoriaEcu::IndirizzoRecord(record), std::uint16_t(valore)); }

    // The answer to a request of these sets; nothing for any other request.
    std::optional<QByteArray> Rispondo(const QByteArray &richiesta)
    {
        if (richiesta.size() < 2)
            return std::nullopt;
        const auto servizio = std::uint8_t(richiesta[0]);
        const auto lid = std::uint8_t(richiesta[1]);
        if (servizio == 0x21)
            return Leggo(lid, richiesta);
        if (servizio == 0x3B)
            return ScrivoSet(lid, richiesta);
        return std::nullopt;
    }

private:
    // The records of a set's data bytes in order, with their widths; empty when the request
    // names no set.
    struct Campo
    {
        int record;
        int numByte;
    };
    static QList<Campo> Campi(std::uint8_t lid, int argomento)
    {
        QList<Campo> c;
        switch (lid) {
        case 0xBA:
            if (argomento < 0 || argomento > 1)
                return {};
            c = {{RecordAbilSensori, 1}, {RecordConfigSensori, 1}, {RecordSegnaleGiri, 1},
                 {RecordConfigSonda(argomento), 1}};
            for (int i = 1; i <= 4; ++i)
                c.append({RecordConfigSonda(argomento) + i, 2});
            break;
        case 0xB8: case 0xB9:
            for (int i = 0; i < 16; ++i)
                c.append({(lid == 0xB8 ? RecordAsseMAP : RecordAsseGiri) + i, 2});
            break;
        case 0xB5:
            if (!SelettoreValido(argomento))
                return {};
            for (int i = 0; i < 16; ++i)
                c.append({RecordCella(argomento, i), 2});
            break;
        default:
            break;
        }
        return c;
    }
    // Sets whose data start with a probe or row byte.
    static bool ConArgomento(std::uint8_t lid) { return lid == 0xBA || lid == 0xB5; }

    std::optional<QByteArray> Leggo(std::uint8_t lid, const QByteArray &richiesta)
    {
        QByteArray d;
        d.append(char(0x61)).append(char(lid));
        if (lid == 0xA5) {
            if (richiesta.size() != 3)
                return QByteArray("\x7F\x21\x12", 3);
            return d + Live(std::uint8_t(richiesta[2]));
        }
        if (lid != 0xBA && lid != 0xB5 && lid != 0xB8 && lid != 0xB9)
            return std::nullopt;
        // 0x21 0xBA alone reads probe 0.
        const int argomento = richiesta.size() > 2 ? std::uint8_t(richiesta[2]) : (lid == 0xBA ? 0 : -1);
        const QList<Campo> campi = Campi(lid, argomento);
        const bool lunghezzaGiusta = lid == 0xBA ? richiesta.size() <= 3 : richiesta.size() == (lid == 0xB5 ? 3 : 2);
        if (campi.isEmpty() || !lunghezzaGiusta)
            return QByteArray("\x7F\x21\x12", 3);
        if (ConArgomento(lid))
            d.append(char(argomento));
        for (const Campo &c : campi) {
            const std::uint16_t w = memoria_.Parola(MemoriaEcu::IndirizzoRecord(c.record));
            d.append(char(w & 0xFF));
            if (c.numByte == 2)
                d.append(char(w >> 8));
        }
        return d;
    }

    std::optional<QByteArray> ScrivoSet(std::uint8_t lid, const QByteArray &richiesta)
    {
        if (lid != 0xBA && lid != 0xB5 && lid != 0xB8 && lid != 0xB9)
            return std::nullopt;
        const QByteArray rifiuto("\x7F\x3B\x13", 3);
        int i = 2;
        int argomento = -1;
        if (ConArgomento(lid)) {
            if (richiesta.size() < 3)
                return rifiuto;
            argomento = std::uint8_t(richiesta[2]);
            i = 3;
        }
        const QList<Campo> campi = Campi(lid, argomento);
        int lunghezza = i;
        for (const Campo &c : campi)
            lunghezza += c.numByte;
        if (campi.isEmpty() || richiesta.size() != lunghezza)
            return rifiuto;
        for (const Campo &c : campi) {
            const std::uint32_t indirizzo = MemoriaEcu::IndirizzoRecord(c.record);
            memoria_.ScrivoCampo(indirizzo, richiesta, i, c.numByte);
            i += c.numByte;
        }
        scritture << richiesta;
        return QByteArray(1, char(0x7B)) + char(lid);
    }

    QByteArray Live(int sonda)
    {
        const CampioneDeformazione c = copione(campione++, sonda);
        QByteArray d(3, char(0));
        d.append(char(sonda));
        d.append(char(sonda <= 1 ? memoria_.Basso(MemoriaEcu::IndirizzoRecord(RecordConfigSonda(sonda))) : 0));
        for (int w : {c.giri, c.map, c.ix, c.iy, c.ingresso, c.uscita})
            d.append(char(w & 0xFF)).append(char((w >> 8) & 0xFF));
        return d;
    }

    MemoriaEcu &memoria_;
};

// Installs the sets on a simulated ECU for their LIDs (before the services' general entries).
template <class Ecu>
void InstalloLambda(Ecu &ecu, std::shared_ptr<LambdaSimulata> lambda)
{
    auto servizio = [lambda](Ecu &, const QByteArray &r) { return lambda->Rispondo(r); };
    for (std::uint8_t lid : {0xBA, 0xB8, 0xB9, 0xB5}) {
        ecu.aggiungoServizio(0x21, lid, servizio);
        ecu.aggiungoServizio(0x3B, lid, servizio);
    }
    ecu.aggiungoServizio(0x21, 0xA5, servizio);
}

} // namespace ecusim
