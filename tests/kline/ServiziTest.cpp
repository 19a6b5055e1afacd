/*
 * Checks the payload that each request builder in the table produces, byte for byte. The table
 * pairs a builder call with the expected bytes as hex text, and one loop makes the call, turns the
 * result into text and compares the two. The payloads are bare: the header and checksum of a frame
 * are no part of them. No link, clock or program folder is needed, so a failure points at a
 * builder or at the hex formatting.
 */
#include "kline/Servizi.h"
#include "kline/Trama.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kline;

namespace {

// The call is kept as a function, so the builder runs inside the test loop, under the trace with
// the case's name, and not while the static table is being set up.
struct CasoRichiesta
{
    const char *nome;
    std::function<QByteArray()> richiesta;
    // Must match the formatter's style exactly: upper-case pairs parted by one space, as in "21
    // A7".
    const char *byte;   // the payload, in hex
};

// Zero arguments have cases of their own because a zero must still be sent: a sub-identifier of 0
// gives "21 A5 00", not "21 A5". Data holding zero bytes is given with its length, since a
// QByteArray made from the bare literal would stop at the first zero.
const CasoRichiesta CasiRichiesta[] = {
    {"read by local identifier", [] { return RichiestaLettura(0xA7); }, "21 A7"},
    {"read by local identifier and sub-identifier", [] { return RichiestaLettura(0xBC, 0x40); }, "21 BC 40"},
    {"read with a zero sub-identifier", [] { return RichiestaLettura(0xA5, 0); }, "21 A5 00"},
    {"write of an identifier alone", [] { return RichiestaScrittura(0xC3); }, "3B C3"},
    {"write of an identifier and its data", [] { return RichiestaScrittura(0xC8, QByteArray("\x01\x02\x03", 3)); },
     "3B C8 01 02 03"},
    {"write with a sub-identifier", [] { return RichiestaScrittura(0xB5, 0x12); }, "3B B5 12"},
    {"write of a one-byte command zero", [] { return RichiestaScrittura(0xCE, 0x00); }, "3B CE 00"},
    {"write with a sub-identifier and data", [] { return RichiestaScrittura(0xBC, 0x05, QByteArray("\xAA\xBB", 2)); },
     "3B BC 05 AA BB"},
    {"seed request", [] { return RichiestaSeme(); }, "27 01"},
    {"key", [] { return RichiestaChiave(QByteArray("\x10\x20\x30\x40", 4)); }, "27 02 10 20 30 40"},
    {"stored fault codes", [] { return RichiestaCodiciGuasto(); }, "18 00 FF 00"},
    {"status of one fault code", [] { return RichiestaStatoCodiceGuasto(0x13, 0x35); }, "17 13 35"},
    {"status of a fault code with a zero byte", [] { return RichiestaStatoCodiceGuasto(0x01, 0x00); }, "17 01 00"},
    {"fault memory cleared", [] { return RichiestaCancellazioneDiagnosi(); }, "14 FF 00"},
    {"input or output control", [] { return RichiestaControlloIngressiUscite(0x03, 0x07); }, "30 03 07"},
    {"routine started", [] { return RichiestaAvvioRoutine(0x02, QByteArray("\x01\x00\x00", 3)); }, "31 02 01 00 00"},
    {"routine started with no argument", [] { return RichiestaAvvioRoutine(0x01); }, "31 01"},
    {"routine results", [] { return RichiestaRisultatiRoutine(0x02); }, "33 02"},
    {"transfer data", [] { return RichiestaTrasferimentoDati(QByteArray("\x00\xFF", 2)); }, "36 00 FF"},
    {"transfer exit", [] { return RichiestaUscitaTrasferimento(); }, "37"},
    {"start communication", [] { return RichiestaAvvioComunicazione(); }, "81"},
    {"session start", [] { return RichiestaAvvioSessione(); }, "10 81"},
    {"baud switch to 10400", [] { return RichiestaCambioBaud(10400); }, "10 86 01"},
    {"baud switch to 19200", [] { return RichiestaCambioBaud(19200); }, "10 86 02"},
    {"baud switch to 38400", [] { return RichiestaCambioBaud(38400); }, "10 86 03"},
    {"tester present", [] { return RichiestaMantenimento(); }, "3E"},
    {"reset", [] { return RichiestaReset(); }, "11 01"},
};

} // namespace

// Each builder makes the bytes of its service, the service byte first.
TEST(Servizi, EachBuilderMakesTheBytesOfItsService)
{
    for (const CasoRichiesta &caso : CasiRichiesta) {
        SCOPED_TRACE(caso.nome);
        // Comparing text rather than raw bytes makes a failure print both payloads in readable
        // hex.
        EXPECT_EQ(TestoEsadecimale(caso.richiesta()), QString::fromLatin1(caso.byte));
    }
}
