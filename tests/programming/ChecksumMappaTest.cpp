// One map checksum: for every form the writers write a record in (the standard form, the
// map-row form of the block read, a word written unsigned), the checksum line 1's writer puts
// in the file, the one the whole-file check recomputes, the one the map write sends the ECU and
// the one the simulated ECU works out over the maps it received are the same number, the one
// the checksum's rule gives.
#include "AmbienteDownload.h"

#include "ecu/FileLavoro.h"
#include "ecu/Stato.h"
#include "ecu/images/MappaImmagine.h"
#include "kline/StatoLink.h"
#include "shell/Stato.h"

#include "simulator/ConfrontoSet.h"
#include "simulator/EcuSimulata.h"
#include "simulator/Memoria.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace checksummappatest {

using namespace programming;

// A record of the file as its writer spelled it.
struct Riga
{
    int numero;
    const char *testo;
};

struct Caso
{
    const char *nome;
    std::vector<Riga> righe;     // over a file of "000000" records
    int checksum;                // what the rule gives
};

// A state code in a pack's first place goes up 12 bits, in its last it stays; the low 16 bits
// of a negative code's 32-bit form are those of its unsigned word.
const Caso Casi[] = {
    {"all zero", {}, 0},
    {"the rule's own example", {{2, "000005"}, {593, "000002"}}, 8197},
    {"a state row 1..15, 0", {{593, "000001"}, {594, "000002"}, {595, "000003"}, {596, "000004"},
                              {597, "000005"}, {598, "000006"}, {599, "000007"}, {600, "000008"},
                              {601, "000009"}, {602, "000010"}, {603, "000011"}, {604, "000012"},
                              {605, "000013"}, {606, "000014"}, {607, "000015"}},
     0xE258},
    {"negative state code first, standard form", {{593, "-00001"}}, 0xF000},
    {"negative state code first, map-row form", {{593, "0000-1"}}, 0xF000},
    {"the same word unsigned", {{593, "065535"}}, 0xF000},
    {"negative state code last, map-row form", {{596, "0000-1"}}, 0xFFFF},
    {"negative state code last, unsigned", {{596, "065535"}}, 0xFFFF},
    {"two negative codes in one pack", {{594, "-00002"}, {596, "0000-3"}}, 0xFFFD},
    {"a state code of 16 over its neighbour", {{594, "000016"}, {595, "000001"}}, 0x1010},
    {"the highest state word", {{848, "032767"}}, 0x7FFF},
    {"the lowest word", {{848, "-32768"}}, 0x8000},
    {"negative petrol time, both forms", {{81, "-00100"}, {82, "00-100"}}, (2 * (65536 - 100)) & 0xFFFF},
    {"enrichment word unsigned and signed", {{337, "065535"}, {338, "-00001"}}, 0xFFFE},
    {"map-area words, the light line left out", {{3, "-00007"}, {16, "000010"}, {17, "012345"}, {22, "-00001"}, {23, "000001"}},
     (65536 - 7 + 10 + 1) & 0xFFFF},
    {"breakpoints and name", {{24, "022016"}, {30, "000800"}, {80, "004500"}}, (22016 + 800 + 4500) & 0xFFFF},
};

class ChecksumMappa : public provadownload::AmbienteDownload
{
protected:
    ChecksumMappa() { kline::stato().CodaMessaggi.Svuoto(); }

    QString Mappa(const Caso &c)
    {
        QList<QByteArray> record(ecu::FileMappe::NumeroRighe, QByteArray("000000"));
        for (const Riga &r : c.righe)
            record[r.numero - 1] = r.testo;
        QByteArray testo;
        for (const QByteArray &r : record)
            testo += r + "\r\n";
        ambiente.cartella.write(QStringLiteral("MAPPE.A93"), testo);
        return ambiente.cartella.file(QStringLiteral("MAPPE.A93"));
    }
};

TEST_F(ChecksumMappa, LineOneTheWholeFileCheckTheWriteAndTheEcuAgreeForEveryFormWritten)
{
    for (const Caso &c : Casi) {
        SCOPED_TRACE(c.nome);
        const QString file = Mappa(c);

        // Line 1 as its writer leaves it.
        ecu::AggiornoChecksumMappa(file);
        EXPECT_EQ(ecu::stato().ChecksumImmagine, c.checksum);
        EXPECT_EQ(ambiente.cartella.read(QStringLiteral("MAPPE.A93")).left(6), ecu::FormaStandard(c.checksum));

        // The whole-file check recomputes the same sum.
        EXPECT_TRUE(ecu::images::ControlloMappaIntera(file).valido());
        // A type flag set makes it a file of the edition's maps folder.
        const bool dellaCartellaMappe = std::any_of(c.righe.begin(), c.righe.end(), [](const Riga &r) {
            return r.numero == ecu::FileMappe::RigaTipo && QByteArray(r.testo) != "000000";
        });
        ecu::stato().ChecksumImmagine = -1;
        EXPECT_TRUE(ecu::images::ControlloFileMappa(file, dellaCartellaMappe ? shell::edizione().CartellaMappe : QStringLiteral("ARCHIVIO")));
        EXPECT_EQ(ecu::stato().ChecksumImmagine, c.checksum);

        // The map write sends it, and the simulated ECU's maps give it back.
        ecu::stato().ChecksumImmagine = -1;
        ASSERT_TRUE(ecu::images::PreparoInvioMappa(file, 158, true, true, 0, false));
        EXPECT_EQ(ecu::stato().ChecksumImmagine, c.checksum);
        const kline::ListaRichieste &coda = kline::stato().CodaMessaggi;
        const QByteArray a1 = coda.MessaggioLista[0];
        ASSERT_GE(a1.size(), 7);
        EXPECT_EQ(std::uint8_t(a1[5]) << 8 | std::uint8_t(a1[6]), c.checksum);
        ecusim::MemoriaEcu ecu;
        for (int i = 0; coda.CodiceLista[std::size_t(i)] != -1; ++i)
            ASSERT_EQ(ecu.Servo(coda.MessaggioLista[std::size_t(i)]).value_or(QByteArray()).left(1), QByteArray("\x7B")) << i;
        EXPECT_EQ(ecu.Parola(ecusim::MemoriaEcu::InizioMappe), c.checksum);
        EXPECT_EQ(ecu.ChecksumMappe(), c.checksum);
    }
}

// The simulated ECU checks the maps it holds against the checksum it was sent: the set
// comparison says when the two differ, even where the map member agrees word for word.
TEST_F(ChecksumMappa, TheSetComparisonTellsAChecksumTheEcuMapsDoNotGive)
{
    const Caso &c = Casi[3];
    const QString file = Mappa(c);
    ecu::AggiornoChecksumMappa(file);
    ASSERT_TRUE(ecu::images::PreparoInvioMappa(file, 158, true, true, 0, false));
    ecusim::EcuSimulata ecu;
    const kline::ListaRichieste &coda = kline::stato().CodaMessaggi;
    for (int i = 0; coda.CodiceLista[std::size_t(i)] != -1; ++i)
        ASSERT_TRUE(ecu.memoria().Servo(coda.MessaggioLista[std::size_t(i)]).has_value());
    // The parameter area as it stands, as the S-record image to compare with.
    QStringList immagine;
    const QByteArray area = ecu.flash().Leggo(ecusim::MemoriaEcu::InizioParametri, ecusim::MemoriaEcu::ByteParametri);
    for (int i = 0; i < area.size(); i += 32)
        immagine << supporto::S2(ecusim::MemoriaEcu::InizioParametri + std::uint32_t(i), area.mid(i, 32));
    const QString s19 = Scrivo(QStringLiteral("SET.F93"), immagine);
    EXPECT_EQ(ecusim::ConfrontoSet(ecu, s19, file), QString());

    // A checksum word one off, in the ECU and in the member alike.
    const std::uint16_t sbagliato = std::uint16_t(c.checksum + 1);
    ecu.memoria().ScrivoParola(ecusim::MemoriaEcu::InizioMappe, sbagliato);
    ecu::FileRecord(file).ScrivoValore(ecu::FileMappe::RigaChecksum, sbagliato);
    EXPECT_EQ(ecusim::ConfrontoSet(ecu, s19, file),
              QStringLiteral("map checksum %1 held, the maps give %2").arg(sbagliato).arg(c.checksum));
}

} // namespace checksummappatest
