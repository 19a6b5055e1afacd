// The simulated ECU answers from one memory, as ecusim composes it: every parameter set a
// screen writes lands at the records its layout names, so the set read back, every other set
// that carries those records, the block reads of both areas and the light-mapping live
// records answer what was written; the installation set answers the memory's records.
#include "../../simulator/EcuSimulata.h"
#include "../../simulator/ImpiantoSimulato.h"

#include <gtest/gtest.h>
#include "support/Hex.h"

#include <map>
#include <vector>

namespace unamemoria {

using ecusim::MemoriaEcu;

// Where a field of a set lies: a parameter record (1 = 0xE0000) or a map-area record (1 =
// 0x960). Four bytes are two records, the high word first; one byte is the record's low byte.
enum class Area { Parametri, Mappe };

struct Campo
{
    int record;
    int numByte = 2;
    Area area = Area::Parametri;
    bool scritto = true;     // false: answered by the read only (a copy the write leaves out)
    // Where else the ECU keeps the same value (the light line in the map area too).
    int copia = 0;
};

struct Set
{
    const char *nome;
    QByteArray lid;          // the LID and the bytes that choose the set (a probe, a row)
    std::vector<Campo> campi;
    int zeri = 0;            // bytes of zeros after the fields, read and written
};

std::vector<Campo> Parole(int primo, int n)
{
    std::vector<Campo> c;
    for (int i = 0; i < n; ++i)
        c.push_back({primo + i});
    return c;
}
std::vector<Campo> operator+(std::vector<Campo> a, const std::vector<Campo> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The layouts of the sets, as the screens and the tool's parameter files place them.
std::vector<Set> Insiemi()
{
    const Campo b161{161, 1}, b162{162, 1}, b163{163, 1}, b164{164, 1};
    std::vector<Set> s;
    s.push_back({"installation", Hex("c5"),
                 {b161, b162, b163, b164, {165, 1}, {166}, {167, 1}, {251}, {113}, {114}, {115}, {119}, {120},
                  {121}, {140}, {141}, {142}}});
    s.push_back({"injectors", Hex("c6"), Parole(230, 21)});
    s.push_back({"breakpoints", Hex("b4"), [] {
                     std::vector<Campo> c;
                     for (int n = 30; n <= 80; ++n)
                         c.push_back({n, 2, Area::Mappe});
                     return c;
                 }()});
    s.push_back({"RPM signal", Hex("c8"), std::vector<Campo>{b161, b162, b163, b164, {370, 1}} + Parole(371, 10)});
    s.push_back({"throttle", Hex("cc"), Parole(137, 3) + std::vector<Campo>{b163, b164}});
    s.push_back({"MAP", Hex("d9"), Parole(119, 3) + std::vector<Campo>{b163, b164, b161, {408}, {410}, {409}, {411}}});
    s.push_back({"petrol pressure", Hex("da"),
                 Parole(149, 3) + std::vector<Campo>{b163, b164, b161, {412}, {414}, {413}, {415}}});
    s.push_back({"tank", Hex("b6"),
                 std::vector<Campo>{{367}, {368}} + Parole(362, 5) + std::vector<Campo>{{360}, b163, b164, {161, 1, Area::Parametri, false}}});
    s.push_back({"changeover", Hex("c3"), Parole(201, 12) + Parole(214, 9)});
    s.push_back({"light line", Hex("d0"),
                 {{281, 4, Area::Parametri, true, 17}, {283, 4, Area::Parametri, true, 19}, {285, 2, Area::Parametri, true, 21},
                  {166}, {167, 2, Area::Parametri, false}, {0, 2, Area::Parametri, false}, b163, b164}});
    for (int p = 0; p < 2; ++p)
        s.push_back({p == 0 ? "probe 1" : "probe 2", Hex("ba") + char(p),
                     std::vector<Campo>{b163, b164, b162, {260 + 6 * p, 1}} + Parole(261 + 6 * p, 4)});
    s.push_back({"deformation MAP axis", Hex("b8"), Parole(1010, 16)});
    s.push_back({"deformation speed axis", Hex("b9"), Parole(993, 16)});
    for (int r : {0x00, 0x1F, 0x40, 0x5F})
        s.push_back({"deformation row", Hex("b5") + char(r), Parole(1027 + 512 * (r >> 6) + 256 * ((r >> 4) & 1) + 16 * (r & 15), 16)});
    s.push_back({"transient thresholds", Hex("b0"),
                 Parole(417, 16) + std::vector<Campo>{{195}, {197}, {191}, {193}, {190, 1}, {199}}});
    s.push_back({"transient flows", Hex("b1"), Parole(433, 16)});
    s.push_back({"release thresholds", Hex("b2"),
                 Parole(449, 16) + std::vector<Campo>{{196}, {198}, {192}, {194}, {190, 1}}});
    s.push_back({"release flows", Hex("b3"), Parole(465, 16)});
    s.push_back({"changeover to petrol", Hex("c9"),
                 std::vector<Campo>{{162, 1, Area::Parametri, false}, {163, 1, Area::Parametri, false}, {164, 1, Area::Parametri, false},
                                    {225}, {226}, {227}, {330}, {331, 1}, {340}, {343}, {344}, {341}, {342}, {345}, {346}}});
    s.push_back({"cold start", Hex("d7"), Parole(320, 3)});
    s.push_back({"film model", Hex("d8"), {{188}, {189}, {185}, {186}, {372}, {250}, {187, 1}, {184}}, 3});
    s.push_back({"open loop", Hex("db"), Parole(417, 16) + std::vector<Campo>{{190, 1}, {191}}});
    return s;
}

// ecusim as its program composes it: the installation sets over the ECU's memory, every other
// read to the live records; the session opened.
class UnaMemoria : public testing::Test
{
protected:
    UnaMemoria()
    {
        ecusim::InstalloImpianto(ecu, impianto, [](ecusim::EcuSimulata &e, const QByteArray &r) { return e.live().Rispondo(r); });
        EXPECT_EQ(Chiedo(Hex("81")).left(1), Hex("c1"));
    }

    QByteArray Chiedo(const QByteArray &payload)
    {
        QByteArray risposta;
        for (const ecusim::Consegna &c : ecu.ricevo(ecusim::Incornicio(payload, ecu.indirizzo(), ecusim::Tester)))
            risposta += c.byte;
        if (risposta.size() < 4)
            return {};
        return risposta.mid(3, std::uint8_t(risposta[0]) - 0x80);
    }

    // Every word of both areas through the block reads, as values, 50 words a read (a frame
    // carries at most 127 bytes).
    std::map<std::pair<Area, int>, std::uint16_t> BlocchiLetti()
    {
        std::map<std::pair<Area, int>, std::uint16_t> parole;
        constexpr int Passo = 50;
        for (int primo = 1; primo <= MemoriaEcu::ByteParametri / 2; primo += Passo) {
            const int n = std::min(Passo, MemoriaEcu::ByteParametri / 2 - primo + 1);
            const std::uint32_t a = MemoriaEcu::IndirizzoRecord(primo);
            const QByteArray r = Chiedo(Hex("21f0") + char(a & 0xFF) + char((a >> 8) & 0xFF) + char(a >> 16) + char(n));
            EXPECT_EQ(r.size(), 2 + 2 * n) << primo;
            for (int i = 0; i < n && 3 + 2 * i < r.size(); ++i)
                parole[{Area::Parametri, primo + i}] = std::uint16_t(std::uint8_t(r[2 + 2 * i]) | std::uint8_t(r[3 + 2 * i]) << 8);
        }
        for (int primo = 1; primo <= 80; primo += 40) {
            const std::uint32_t a = MemoriaEcu::IndirizzoMappa(primo);
            const QByteArray r = Chiedo(Hex("21b7") + char(a & 0xFF) + char(a >> 8) + char(80));
            EXPECT_EQ(r.size(), 2 + 80);
            for (int i = 0; i < 40 && 3 + 2 * i < r.size(); ++i)
                parole[{Area::Mappe, primo + i}] = std::uint16_t(std::uint8_t(r[2 + 2 * i]) | std::uint8_t(r[3 + 2 * i]) << 8);
        }
        return parole;
    }

    ecusim::EcuSimulata ecu;
    ecusim::ImpiantoSimulato impianto;
};

// The value a set's answer carries for a field, from the words the memory holds.
std::uint32_t Atteso(const std::map<std::pair<Area, int>, std::uint16_t> &parole, const Campo &c)
{
    const std::uint16_t w = parole.at({c.area, c.record});
    if (c.numByte == 1)
        return w & 0xFF;
    if (c.numByte == 4)
        return std::uint32_t(w) << 16 | parole.at({c.area, c.record + 1});
    return w;
}

std::uint32_t Letto(const QByteArray &dati, int posizione, int numByte)
{
    std::uint32_t v = 0;
    for (int i = numByte - 1; i >= 0; --i)
        v = v << 8 | std::uint8_t(dati[posizione + i]);
    return v;
}

// Each set written through its LID with values of its own, then read back through its LID, the
// block reads of both areas and every other set: all answer the words written, and nothing
// else of the memory changed.
TEST_F(UnaMemoria, EverySetWrittenReadsBackThroughItsOwnServiceEveryOtherSetAndTheBlockReads)
{
    const std::vector<Set> insiemi = Insiemi();
    std::map<std::pair<Area, int>, std::uint16_t> attese = BlocchiLetti();
    std::uint32_t seme = 0x2468ACE1;
    for (const Set &set : insiemi) {
        SCOPED_TRACE(set.nome);
        // The write: fresh values for the fields the write carries, the read's copies left out.
        QByteArray scrittura = Hex("3b") + set.lid;
        for (const Campo &c : set.campi) {
            if (!c.scritto)
                continue;
            seme = seme * 1103515245u + 12345u;
            const std::uint32_t v = c.numByte == 4 ? seme : seme >> 16;
            for (int i = 0; i < c.numByte; ++i)
                scrittura += char((v >> (8 * i)) & 0xFF);
            const auto parola = [&attese](Area a, int n) -> std::uint16_t & { return attese[{a, n}]; };
            if (c.numByte == 1) {
                parola(c.area, c.record) = std::uint16_t((parola(c.area, c.record) & 0xFF00) | (v & 0xFF));
            } else if (c.numByte == 2) {
                parola(c.area, c.record) = std::uint16_t(v);
                if (c.copia)
                    parola(Area::Mappe, c.copia) = 0, parola(Area::Mappe, c.copia + 1) = std::uint16_t(v);
            } else {
                for (Area a : {c.area, Area::Mappe}) {
                    const int n = a == c.area ? c.record : c.copia;
                    parola(a, n) = std::uint16_t(v >> 16);
                    parola(a, n + 1) = std::uint16_t(v & 0xFFFF);
                }
            }
        }
        scrittura += QByteArray(set.zeri, '\0');
        ASSERT_EQ(Chiedo(scrittura), Hex("7b") + set.lid.left(1)) << scrittura.toHex().toStdString();

        // Both areas as the block reads answer them: what was written, the rest as it was.
        const auto lette = BlocchiLetti();
        for (const auto &[dove, parola] : attese)
            ASSERT_EQ(lette.at(dove), parola) << (dove.first == Area::Mappe ? "map record " : "record ") << dove.second;

        // Every set read back through its own LID carries the memory's words.
        for (const Set &altro : insiemi) {
            const QByteArray risposta = Chiedo(Hex("21") + altro.lid);
            ASSERT_TRUE(risposta.startsWith(Hex("61") + altro.lid)) << altro.nome;
            int posizione = 1 + altro.lid.size();
            for (const Campo &c : altro.campi) {
                ASSERT_LE(posizione + c.numByte, risposta.size()) << altro.nome;
                if (c.record) {
                    EXPECT_EQ(Letto(risposta, posizione, c.numByte), Atteso(attese, c))
                        << altro.nome << ", record " << c.record;
                }
                posizione += c.numByte;
            }
            EXPECT_EQ(risposta.size(), posizione + altro.zeri) << altro.nome;
        }

        // The light-mapping live records report the installation bytes and the changeover
        // thresholds the memory holds.
        const auto record = [&attese](int n) { return std::uint32_t(attese[{Area::Parametri, n}]); };
        const QByteArray a8 = Chiedo(Hex("21a8"));
        ASSERT_GE(a8.size(), 5);
        for (const auto &[posizione, n] : {std::pair{2, 161}, {3, 163}, {4, 164}})
            EXPECT_EQ(Letto(a8, posizione, 1), record(n) & 0xFF) << "0xA8, record " << n;
        const QByteArray a9 = Chiedo(Hex("21a9"));
        ASSERT_GE(a9.size(), 21);
        for (const auto &[posizione, n] : {std::pair{7, 203}, {11, 204}, {15, 217}, {19, 222}})
            EXPECT_EQ(Letto(a9, posizione, 2), record(n)) << "0xA9, record " << n;
    }
}

// The installation set is the memory's: records 163 and 165 as the image holds them, a write
// read back in every set that copies them.
TEST_F(UnaMemoria, TheInstallationSetCarriesTheMemorysRecords)
{
    // The installation ecusim starts with: LPG aspirated, RPM signal, sensors 0x19 and 0x22, a
    // switch with buzzer, 1598 cm3, 4 cylinders, then the conditioning words.
    EXPECT_EQ(Chiedo(Hex("21c5")).left(10), Hex("61c5" "00" "01" "19" "22" "20" "3e06" "04"));
    ecu.tarature().Scrivo(163, 25);
    ecu.tarature().Scrivo(165, -6065);
    const QByteArray c5 = Chiedo(Hex("21c5"));
    ASSERT_EQ(c5.size(), 2 + 28);
    EXPECT_EQ(std::uint8_t(c5[2 + 2]), 25);
    EXPECT_EQ(std::uint8_t(c5[2 + 4]), std::uint16_t(-6065) & 0xFF);
    EXPECT_EQ(c5.mid(2), impianto.Impianto());

    // The injector set holds no seeded word: the fields of a plausible injector.
    EXPECT_EQ(Chiedo(Hex("21c6")).mid(2), ecusim::ImpiantoSimulato::IniettoriPlausibili());
    // With Phi in the ECU's set, Phi is record 308.
    impianto.conPhi = true;
    ecu.tarature().Scrivo(308, 123);
    EXPECT_EQ(Chiedo(Hex("21c6")).mid(2 + 42), Hex("7b00"));
}

// The maps' enable byte is the map area's record 2 (the enable word of a map image): a write
// of either reads back through the other.
TEST_F(UnaMemoria, TheMapsEnableByteIsTheLowByteOfMapRecord2)
{
    ASSERT_EQ(Chiedo(Hex("3bbc400a")), Hex("7bbc"));
    EXPECT_EQ(Chiedo(Hex("21b7620902")), Hex("61b7" "0a00"));
    ASSERT_EQ(Chiedo(Hex("3bb7620902" "0005")), Hex("7bb7"));
    EXPECT_EQ(Chiedo(Hex("21bc40")), Hex("61bc40" "05"));
}

// The actuator-test settings: the delay written is the delay read next.
TEST_F(UnaMemoria, TheActuatorTestDelayWrittenIsReadBack)
{
    ASSERT_EQ(Chiedo(Hex("3bcd" "0f" "0c")), Hex("7bcd"));
    EXPECT_EQ(Chiedo(Hex("21cd")), Hex("61cd" "04" "0c"));
}

} // namespace unamemoria
