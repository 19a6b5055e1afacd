/*
 * Exercises the configurable test message from both ends: the 0x21 0xEF request composed from the
 * channel table, and the answer decoded with each channel's width, sign, gain, offset and format.
 * Most answers go through the live dispatcher, which decodes them only with a KPW edition and the
 * MessaggioNuovo flag, then feeds the texts to the recording buffer and the history. Channel
 * table, counters and buffers all live in statoLive(), so loops that depend on a first sample
 * reset it and set the flag again.
 */
#include "AmbienteLive.h"

#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/MessaggioProva.h"
#include "ecu/live/TestiLive.h"
#include "kline/Trama.h"

#include <QFile>

namespace ecutest {
namespace {

using ecu::statoLive;
using namespace shell::CodiceVideata;

// The defaults leave the raw value unchanged and recorded, so a case needs to give only the fields
// it is about.
struct CanaleDiProva
{
    const char *nome;
    int byte;
    int complemento = 0;
    double amplificazione = 1;
    double offset = 0;
    const char *formato = "#0";
    int memorizzato = 1;
    std::int32_t indirizzo = 0;
};

class MessaggioProva : public AmbienteLive
{
protected:
    void SetUp() override
    {
        AmbienteLive::SetUp();
        // The edition must contain KPW and the flag below must be set; without either one no test
        // message is decoded.
        Edizione("93 KPW");
        statoLive().MessaggioNuovo = true;
        shell::stato().VideataAttiva = Grafici;
        ecu::stato().DatiTempoReale[0].Dato.fill(QStringLiteral("old"));
    }
    // Fills the table from slot 0 and leaves the slots after the list as they were. A shorter list
    // set after a longer one would therefore still see the old names, unless the state is reset in
    // between.
    static void Canali(std::initializer_list<CanaleDiProva> canali)
    {
        std::size_t i = 0;
        for (const CanaleDiProva &c : canali) {
            ecu::CanaleProva &k = statoLive().CanaliProva.at(i++);
            k.Nome = QString::fromLatin1(c.nome);
            k.Byte = std::int16_t(c.byte);
            k.Complemento = std::uint8_t(c.complemento);
            k.Amplificazione = c.amplificazione;
            k.Offset = c.offset;
            k.Formato = QString::fromLatin1(c.formato);
            k.Memorizzato = std::int16_t(c.memorizzato);
            k.Indirizzo = c.indirizzo;
        }
    }
};

// Up to two bytes are signed as a 16-bit value, so one byte 0xFF stays 255 while FF FF is -1.
// Three or four bytes are signed as a 32-bit value, so three bytes never turn negative: 00 00 80
// is 8388608.
TEST_F(MessaggioProva, ChannelsDecodedInTheirWidths_SignedAsSixteenBitsUpToTwoBytes)
{
    struct Caso { CanaleDiProva canale; QByteArray dati; const char *atteso; };
    // The text is value × gain + offset, padded on the right to 8 characters and never cut. FF FF
    // with gain 2 and offset 10 gives -1 × 2 + 10 = 8; 0x0C with 0.1 and 0.05 gives 1.25, shown as
    // 1.3.
    const Caso casi[] = {
        {{"A", 2, 1, 2.0, 10.0}, Byte({0xFF, 0xFF}), "8       "},
        {{"A", 4, 1, 2.0, 10.0}, Byte({0xFF, 0xFF, 0xFF, 0xFF}), "8       "},
        {{"A", 1, 1, 1.0, 0.0}, Byte({0xFF}), "255     "},          // signed as a 16-bit value
        {{"A", 1, 1, 1.0, 0.0}, Byte({0xC8}), "200     "},
        {{"A", 1, 0, 1.0, 0.0}, Byte({0xFF}), "255     "},
        {{"A", 3, 1, 1.0, 0.0}, Byte({0xFE, 0xFF, 0xFF}), "16777214"},   // signed as a 32-bit value
        {{"A", 2, 1, 1.0, 0.0}, Byte({0x00, 0x80}), "-32768  "},
        {{"A", 2, 0, 0.1, 0.0, "#0.00"}, Byte({0x10, 0x27}), "1000.00 "},
        {{"A", 4, 0, 1.0, 0.0}, Byte({0x00, 0xE1, 0xF5, 0x05}), "100000000"},
        {{"A", 4, 0, 1.0, 0.5, "#0.0"}, Byte({0x00, 0xE1, 0xF5, 0x05}), "100000000.5"},   // whole
        // The signed boundaries of each width, and the same bytes unsigned.
        {{"A", 1, 1}, Byte({0x7F}), "127     "},
        {{"A", 1, 1}, Byte({0x80}), "128     "},
        {{"A", 1, 0}, Byte({0x80}), "128     "},
        {{"A", 2, 1}, Byte({0xFF, 0x7F}), "32767   "},
        {{"A", 2, 0}, Byte({0x00, 0x80}), "32768   "},
        {{"A", 2, 0}, Byte({0xFF, 0xFF}), "65535   "},
        {{"A", 3, 1}, Byte({0xFF, 0xFF, 0x7F}), "8388607 "},
        {{"A", 3, 1}, Byte({0x00, 0x00, 0x80}), "8388608 "},
        {{"A", 3, 0}, Byte({0x00, 0x00, 0x80}), "8388608 "},
        {{"A", 4, 1}, Byte({0xFF, 0xFF, 0xFF, 0x7F}), "2147483647"},
        {{"A", 4, 1}, Byte({0x00, 0x00, 0x00, 0x80}), "-2147483648"},
        {{"A", 4, 1, 1e-3}, Byte({0x00, 0x00, 0x00, 0x80}), "-2147484"},
        {{"A", 4, 0, 1e-3}, Byte({0x00, 0x00, 0x00, 0x80}), "2147484 "},
        {{"A", 4, 0, 1e-6, 0, "#0.000"}, Byte({0xFF, 0xFF, 0xFF, 0xFF}), "4294.967"},
        // Gain and offset with decimals.
        {{"A", 2, 1, 0.25, -1.5, "#0.00"}, Byte({0xFE, 0xFF}), "-2.00   "},
        {{"A", 1, 0, 0.1, 0.05, "#0.0"}, Byte({0x0C}), "1.3     "},
        {{"A", 2, 0, 1e12}, Byte({0xFF, 0xFF}), "65535000000000000"},
        {{"A", 4, 0, 1e308}, Byte({0xFF, 0xFF, 0xFF, 0xFF}), "--------"},   // beyond a 64-bit float
    };
    for (const Caso &c : casi) {
        // Each case replaces slot 0 only, so no other channel ever gets a name here.
        Canali({c.canale});
        ecu::InterpretoDatiTempoReale(Risposta(0xEF, c.dati));
        EXPECT_EQ(Testo(0), QString::fromLatin1(c.atteso)) << c.canale.byte << " bytes " << c.dati.toHex().constData();
    }
}

// Values longer than the 8 characters they are shown in: the live record and the recording
// buffer keep them whole, the history's 8-character field marks them.
TEST_F(MessaggioProva, LongValuesKeptWhole_InTheRecordingBuffer_MarkedInTheHistoryField)
{
    struct Caso { CanaleDiProva canale; QByteArray dati; const char *atteso; };
    const Caso casi[] = {
        {{"A", 4}, Byte({0xFF, 0xFF, 0xFF, 0xFF}), "4294967295"},
        {{"A", 4}, Byte({0x15, 0xCD, 0x5B, 0x07}), "123456789"},
        {{"A", 4, 1}, Byte({0xB2, 0x9E, 0x43, 0xFF}), "-12345678"},
        {{"A", 4, 0, 1.0, 0.0, "#0.00"}, Byte({0x15, 0xCD, 0x5B, 0x07}), "123456789.00"},
    };
    for (const Caso &c : casi) {
        // Puts the counters back so that this sample lands in entry 0 of the buffer again; the
        // reset also drops the flag and the channels, which have to be set after it.
        statoLive().reset();
        statoLive().MessaggioNuovo = true;
        Canali({c.canale});
        ecu::InterpretoDatiTempoReale(Risposta(0xEF, c.dati));
        const QString atteso = QString::fromLatin1(c.atteso);
        EXPECT_EQ(Testo(0), atteso) << c.atteso;
        EXPECT_EQ(statoLive().BufferRegistrazione[0].Dato[0], atteso) << c.atteso;
        ecu::SalvoStoricoGraficiProva();
        const QByteArray storico = cartella.read(QString::fromLatin1(ecu::NomeFileStoricoProva));
        // Exactly one record is expected, which is why the file is removed at the end of each
        // pass.
        ASSERT_EQ(storico.size(), ecu::LunghezzaRecordStorico) << c.atteso;
        // The first channel's text field starts at byte 16 of the record. It has room for 8
        // characters, so a longer value is marked with asterisks rather than cut into a wrong but
        // plausible number.
        EXPECT_EQ(storico.mid(16, 8), QByteArray("********")) << c.atteso;
        QFile::remove(cartella.file(QString::fromLatin1(ecu::NomeFileStoricoProva)));
    }
}

// A takes two bytes and B one, leaving three for C, which needs four. Decoding ends there, so D
// shows dashes too although a single byte would do for it. This differs from the four-byte words
// of the ordinary channels, which use whatever bytes are present.
TEST_F(MessaggioProva, ChannelsPastTheEndShowDashes_TheSampleIsStillCounted)
{
    Canali({{"A", 2}, {"B", 1}, {"C", 4}, {"D", 1}});
    ecu::InterpretoDatiTempoReale(Risposta(0xEF, Byte({0x34, 0x12, 7, 1, 2, 3})));
    EXPECT_EQ(Testo(0), QStringLiteral("4660    "));
    EXPECT_EQ(Testo(1), QStringLiteral("7       "));
    EXPECT_EQ(Testo(2), ecu::TestoMancante());   // its bytes would end past the answer
    EXPECT_EQ(Testo(3), ecu::TestoMancante());
    EXPECT_EQ(Testo(4), ecu::TestoSenzaCanale());
    EXPECT_EQ(statoLive().NumeroCampione, 1);
    // The indices point at the entry last written, so after one sample they are 0 while the count
    // is 1.
    EXPECT_EQ(statoLive().IndiceStorico, 0);
    EXPECT_EQ(statoLive().IndiceRegistrazione, 0);
    EXPECT_TRUE(statoLive().NuoviDatiProva);
    EXPECT_FALSE(statoLive().NuoviDatiGrafici);
}

// A name made of a blank counts as empty. The bytes 7 and 8 remain unread in the first case: D is
// dashed because its position depends on the channels before it, and decoding has already ended.
TEST_F(MessaggioProva, DecodingEndsAtTheFirstEmptyName_TheNamedChannelsAfterItHaveNoValue)
{
    struct Caso { const char *nome; std::initializer_list<CanaleDiProva> canali; std::vector<const char *> attesi; };
    const Caso casi[] = {
        {"channel 2 unnamed", {{"A", 1}, {"B", 1}, {" ", 1}, {"D", 1}}, {"5       ", "6       ", "old", "--------"}},
        {"channel 0 unnamed", {{"", 1}, {"B", 1}, {"", 1}, {"D", 1}}, {"old", "--------", "old", "--------"}},
    };
    for (const Caso &c : casi) {
        ecu::stato().DatiTempoReale[0].Dato.fill(QStringLiteral("old"));
        Canali(c.canali);
        // Called directly, the decoder leaves an unnamed slot as it was; through the dispatcher
        // the same slot gets the no-channel text.
        ecu::DecodificoMessaggioProva(ecu::Risposta(Risposta(0xEF, Byte({5, 6, 7, 8}))));
        for (std::size_t i = 0; i < c.attesi.size(); ++i)
            EXPECT_EQ(Testo(int(i)), QString::fromLatin1(c.attesi[i])) << c.nome << ", channel " << i;
        EXPECT_EQ(Testo(4), QStringLiteral("old")) << c.nome;
    }
}

// With an invalid width there is no telling where the next channel starts, so B and every named
// channel after it get dashes even though bytes are left over. A, decoded before it, keeps its
// value 1.
TEST_F(MessaggioProva, AWidthOutsideOneToFour_EndsTheDecodingAndTheAnswerIsProcessed)
{
    for (const int larghezza : {0, 7, -1, 5}) {
        statoLive().reset();
        statoLive().MessaggioNuovo = true;
        // Cleared on each pass so that the check at the end proves this answer allowed sending.
        richieste.possoInviare = false;
        Canali({{"A", 2}, {"B", larghezza}, {"C", 1}, {"", 1}, {"E", 1}});
        ecu::InterpretoDatiTempoReale(Risposta(0xEF, Byte({1, 0, 2, 3, 4, 5, 6, 7, 8})));
        EXPECT_EQ(Testo(0), QStringLiteral("1       ")) << larghezza;
        EXPECT_EQ(Testo(1), ecu::TestoMancante()) << larghezza;
        EXPECT_EQ(Testo(2), ecu::TestoMancante()) << larghezza;
        EXPECT_EQ(Testo(3), ecu::TestoSenzaCanale()) << larghezza;
        EXPECT_EQ(Testo(4), ecu::TestoMancante()) << larghezza;
        EXPECT_EQ(statoLive().NumeroCampione, 1) << larghezza;
        EXPECT_TRUE(richieste.possoInviare) << larghezza;   // not the failure path
        EXPECT_EQ(richieste.riarmi, 0) << larghezza;
    }
}

// Each word is the low 14 bits of the address plus a size code in bits 14 and 15: 01 for one byte,
// 10 for two, 11 for four, 00 for any other width. It goes out low byte first. The list ends at
// the first unnamed channel, so a named one after it is not requested.
TEST_F(MessaggioProva, RequestCarriesOneWordPerNamedChannel_AddressLowBitsAndSizeCode)
{
    struct Caso { const char *nome; std::initializer_list<CanaleDiProva> canali; QByteArray attesa; };
    // 0x1234 in two bytes is 0x1234 + 0x8000 = 0x9234, sent as 34 92. Address -1 keeps only
    // 0x3FFF, which with the same code becomes 0xBFFF, sent as FF BF.
    const Caso casi[] = {
        // 0x1234 in 2 bytes, 0x0010 in 1, then an unnamed channel.
        {"two channels", {{"A", 2, 0, 1, 0, "#0", 1, 0x1234}, {"B", 1, 0, 1, 0, "#0", 1, 0x0010}, {"", 4, 0, 1, 0, "#0", 1, 0x55}},
         QByteArray::fromHex("21EF34921040")},
        {"4 bytes, widths without a code", {{"A", 4, 0, 1, 0, "#0", 1, 0x0102}, {"B", 3, 0, 1, 0, "#0", 1, 0x0304}, {"C", 0, 0, 1, 0, "#0", 1, 0x10}},
         QByteArray::fromHex("21EF02C104031000")},
        {"14 bits of the address", {{"A", 1, 0, 1, 0, "#0", 1, 0x7FFF}, {"B", 2, 0, 1, 0, "#0", 1, -1}}, QByteArray::fromHex("21EFFF7FFFBF")},
        {"no named channel", {{" ", 2, 0, 1, 0, "#0", 1, 0x1234}, {"B", 1}}, QByteArray::fromHex("21EF")},
    };
    for (const Caso &c : casi) {
        statoLive().reset();
        Canali(c.canali);
        EXPECT_EQ(ecu::CompongoRichiestaProva().toHex(' '), c.attesa.toHex(' ')) << c.nome;
    }
}

// The largest table gives 2 + 30 × 2 = 62 request bytes and 2 + 30 × 4 = 122 answer bytes; framing
// adds 4 to each. More slots or wider channels would lengthen both, so the frame limits have to be
// checked again if these change.
TEST_F(MessaggioProva, ThirtyFourByteChannels_TheLongestRequestAndAnswerFitAFrame)
{
    for (ecu::CanaleProva &k : statoLive().CanaliProva) {
        k.Nome = QStringLiteral("X");
        k.Byte = 4;
    }
    const QByteArray richiesta = ecu::CompongoRichiestaProva();
    EXPECT_EQ(richiesta.size(), 62);
    EXPECT_EQ(kline::CreoTrama(richiesta).size(), 62 + 4);
    QByteArray dati;
    // Each channel carries its own slot number, so a slip of even one byte would show in the last
    // text, 29.
    for (int i = 0; i < ecu::NumeroSlotLive; ++i)
        dati += Byte({i, 0, 0, 0});
    const QByteArray risposta = Risposta(0xEF, dati);
    ASSERT_EQ(risposta.size(), 122);
    EXPECT_EQ(kline::CreoTramaRisposta(risposta, 0x91).size(), 122 + 4);
    ecu::DecodificoMessaggioProva(ecu::Risposta(risposta));
    EXPECT_EQ(Testo(0), QStringLiteral("0       "));
    EXPECT_EQ(Testo(29), QStringLiteral("29      "));
}

// A is not marked for recording, so B moves up to position 0 of the buffer and C to position 1.
// The history does not pack: it keeps A in place and blanks the slots that have no channel.
TEST_F(MessaggioProva, RecordingPacksTheStoredChannels_HistoryBlanksTheUnusedOnes)
{
    Canali({{"A", 1, 0, 1, 0, "#0", 0}, {"B", 1, 0, 1, 0, "#0", 1}, {"C", 1, 0, 1, 0, "#0", 1}});
    ecu::InterpretoDatiTempoReale(Risposta(0xEF, Byte({1, 2, 3})));
    EXPECT_EQ(statoLive().BufferRegistrazione[0].Dato[0], QStringLiteral("2       "));
    EXPECT_EQ(statoLive().BufferRegistrazione[0].Dato[1], QStringLiteral("3       "));
    EXPECT_EQ(statoLive().BufferRegistrazione[0].Dato[2], ecu::TestoVuoto());
    EXPECT_EQ(statoLive().StoricoGrafico[0].Dato[0], QStringLiteral("1       "));
    EXPECT_EQ(statoLive().StoricoGrafico[0].Dato[3], ecu::TestoVuoto());
}

TEST_F(MessaggioProva, WithoutTheBoxOrTheKPWFlag_OnlyTheCommonShapeRuns)
{
    Canali({{"A", 1}});
    for (const char *edizione : {"93 KPW", "93"}) {
        // Each pass leaves out just one of the two conditions: the first has KPW without the flag,
        // the second the flag without KPW.
        statoLive().MessaggioNuovo = std::string(edizione) == "93";   // box ticked only without KPW
        Edizione(edizione);
        richieste.possoInviare = false;
        richieste.collegatoMostrato = 0;
        ecu::InterpretoDatiTempoReale(Risposta(0xEF, Byte({9})));
        EXPECT_EQ(Testo(0), QStringLiteral("old")) << edizione;
        EXPECT_EQ(statoLive().NumeroCampione, 0) << edizione;
        EXPECT_TRUE(richieste.possoInviare) << edizione;
        EXPECT_EQ(richieste.collegatoMostrato, 1) << edizione;
    }
}

// The recording buffer holds 241 entries, 0 to 240. After 241 samples the index stands on the last
// one, and the next sample returns it to 0 instead of running past the end; by then the history
// file must exist.
TEST_F(MessaggioProva, NotRecording_TheTwoHundredFortySecondSampleWrapsTheBuffer)
{
    Canali({{"A", 1}});
    for (int i = 0; i < 241; ++i)
        ecu::InterpretoDatiTempoReale(Risposta(0xEF, Byte({i & 0xFF})));
    EXPECT_EQ(statoLive().IndiceRegistrazione, 240);
    ecu::InterpretoDatiTempoReale(Risposta(0xEF, Byte({1})));
    EXPECT_EQ(statoLive().IndiceRegistrazione, 0);
    EXPECT_TRUE(cartella.exists(QString::fromLatin1(ecu::NomeFileStoricoProva)));
}

} // namespace
} // namespace ecutest
