// The test message end to end: the settings read from the program folder, the request they
// make polled by the real link on a fake line, the simulated ECU answering from its table of
// addresses, and each answer decoded into the live record by the live-data interpreter.
#include "AmbienteGrafici.h"
#include "ecu/LineaLink.h"

#include "charts/FileAcquisizione.h"
#include "charts/ImpostazioniCanali.h"
#include "charts/Registrazione.h"
#include "charts/StatoGrafici.h"
#include "charts/VisualizzoDati.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/Richieste.h"
#include "ecu/live/BracciGrafici.h"
#include "ecu/live/CollegamentoLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "ecu/live/MessaggioProva.h"
#include "ecu/live/TestiLive.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "kline/Traccia.h"
#include "kline/Trama.h"
#include "platform/Clock.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "simulator/LiveData.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <memory>
#include <string>

namespace charttests {
namespace {

using ecu::statoLive;

// The same value is set as the sample time in the link's parameters and as the step the fake line
// advances by, so one call of Periodo1 should bring exactly one poll.
constexpr int Periodo = 250;

// Fixture whose tests run in a fixed order: Avvio writes and reads the settings and builds the
// line, then each Periodo1 plays one poll whose decoded texts Testo reads back. The simulated
// ECU's valoreProva may be set before or after Avvio, because it is consulted while a request is
// answered, but it must be in place before the first Periodo1.
class MessaggioProvaLinea : public AmbienteGrafici
{
protected:
    void SetUp() override
    {
        AmbienteGrafici::SetUp();
        shell::stato().reset();
        shell::ImpostoEdizione(QStringLiteral("93 KPW"));
        // The program folder becomes the temporary one, so the settings file written by Avvio is
        // found there and the message trace ends up there too.
        shell::stato().PercorsoApp = cartella.path();
        shell::stato().VideataAttiva = shell::CodiceVideata::Grafici;
        platform::setClock(&orologio);
        ecu::AzzeroBracciDatiTempoReale();
        // Empty writers keep the samples in memory; only a test that installs the recording
        // writers itself gets a file.
        ecu::ImpostoScrittoriAcquisizione({});
        kline::stato().reset();
        // Old handlers are cancelled before the two connections below, so that nothing left from
        // an earlier test answers along with the new ones.
        kline::CancelloGestori();
        ecu::CollegoAlLink();
        ecu::CollegoDatiLive();
        // Set after the reset of the link state above, which would otherwise discard it.
        kline::stato().Parametri.TempoAcqDati = Periodo;
        // Selects the test message instead of the chart channels as the source of the samples.
        statoLive().MessaggioNuovo = true;
    }
    void TearDown() override
    {
        // The line goes first, while the clock and the link state it was working with still exist.
        linea.reset();
        kline::ChiudoTraccia();
        kline::CancelloGestori();
        kline::stato().reset();
        ecu::ImpostoServiziRichieste(nullptr);
        // The installed clock is a member of this fixture, so the global pointer to it must be
        // cleared before the fixture is destroyed.
        platform::setClock(nullptr);
        shell::edizione() = shell::Edizione();
        AmbienteGrafici::TearDown();
    }

    // The settings read as the chart screen's load reads them, and the request they make put
    // alone in the periodic list.
    void Avvio(const std::string &messaggio)
    {
        cartella.write(QStringLiteral("MESSAGGIOPROVA.INI"), QByteArray::fromStdString(messaggio));
        charts::LeggoImpostazioniCanali();
        // The request is composed from the channels just read, so it has to follow the reading of
        // the settings; the line then receives it ready made.
        richiesta = ecu::CompongoRichiestaProva();
        linea = std::make_unique<ecutest::LineaLink>(orologio, richiesta, Periodo);
    }

    // One sample period; the simulated ECU answers every request of the periodic list.
    int Periodo1()
    {
        // Returns the count given by the fake line, which the tests require to be 1: one request
        // polled and answered in the period. It needs the line built by Avvio.
        return linea->Avanzo(Periodo, [this](const QByteArray &r) { return ecu.Rispondo(r); });
    }

    static QString Testo(int slot) { return ecu::stato().DatiTempoReale[0].Dato.at(std::size_t(slot)); }

    testsupport::TempFolder cartella;
    platform::FakeClock orologio;
    ecusim::DatiLive ecu;
    QByteArray richiesta;
    std::unique_ptr<ecutest::LineaLink> linea;
};

// Two named channels and a third without Nome. The third has an address and a width but is not
// asked for: the request ends after two words and its slot shows the text for no channel.
TEST_F(MessaggioProvaLinea, ThreeChannels_TheTraceShowsTheRequestAndTheRecordTheScriptedValues)
{
    ecu.valoreProva = [](int indirizzo, int k) -> std::optional<std::uint32_t> {
        switch (indirizzo) {
        case 0x1234: return std::uint32_t(0xFFF6 - k);   // -10, -11, ... signed
        // With Offset=100 the text runs 140, 141 and so on, up to 144 at the fifth poll.
        case 0x0010: return std::uint32_t(40 + k);
        default: return std::nullopt;
        }
    };
    // Amplificazione is written with a decimal comma: the first raw value, -10, becomes -5.0 and
    // the next, -11, becomes -5.5.
    Avvio("[CAMPIONI]\r\nMassimo=600\r\n"
          "[CANALE_0]\r\nNome=Pressione\r\nIndirizzo=1234\r\nByte=2\r\nComplemento=1\r\nAmplificazione=0,5\r\nDecimali=1\r\n"
          "[CANALE_1]\r\nNome=Stato\r\nIndirizzo=0010\r\nByte=1\r\nOffset=100\r\nMemorizzato=1\r\n"
          "[CANALE_2]\r\nIndirizzo=0020\r\nByte=4\r\n");
    // After 21 EF each channel takes one word, low address byte first, with the size code in the
    // top two bits of the high byte: 0x1234 over 2 bytes gives 34 and 12 + 80 = 92, 0x0010 over 1
    // byte gives 10 and 00 + 40 = 40.
    ASSERT_EQ(richiesta, QByteArray::fromHex("21EF34921040"));
    for (int k = 0; k < 5; ++k) {
        ASSERT_EQ(Periodo1(), 1) << "poll " << k;
        EXPECT_EQ(Testo(0), ecu::TestoASinistra(QString::number(-5.0 - k / 2.0, 'f', 1))) << "poll " << k;
        EXPECT_EQ(Testo(1), ecu::TestoASinistra(QString::number(140 + k))) << "poll " << k;
        EXPECT_EQ(Testo(2), ecu::TestoSenzaCanale());
        EXPECT_EQ(statoLive().NumeroCampione, k + 1);
    }
    // The recording buffer holds only the stored channels, packed: channel 1 is the only one with
    // Memorizzato=1, so its text is at position 0. Entry 4 is the fifth sample, 40 + 4 + 100 =
    // 144.
    EXPECT_EQ(statoLive().BufferRegistrazione[4].Dato[0], ecu::TestoASinistra(QStringLiteral("144")));
    EXPECT_EQ(statoLive().AsseCampioniProva.Massimo, 600);

    // The trace is closed before it is read, so that its last lines are in the file.
    kline::ChiudoTraccia();
    const QString traccia = QString::fromLatin1(cartella.read(QStringLiteral("MESSAGGI.TXT")));
    const QString riga = kline::RigaTraccia(kline::CreoTrama(QByteArray::fromHex("21EF34921040")));
    // Checks that the expected line really spells out the request's bytes; the count below then
    // finds it once for each of the 5 polls.
    EXPECT_TRUE(riga.contains(QStringLiteral("21 EF 34 92 10 40")));
    EXPECT_EQ(traccia.count(riga + QStringLiteral("\r\n")), 5) << traccia.toStdString();
}

// The largest request, every live slot used with 4 bytes each. Channel 7 also has no divisions and
// an empty range, which must upset neither its own decoding nor that of the channels after it.
TEST_F(MessaggioProvaLinea, ThirtyFourByteChannels_EveryLongAnswerDecodes_ADivisionlessChannelBreaksNothing)
{
    std::string messaggio;
    for (int n = 0; n < ecu::NumeroSlotLive; ++n) {
        messaggio += "[CANALE_" + std::to_string(n) + "]\r\nNome=C" + std::to_string(n) + "\r\nByte=4\r\nIndirizzo="
                     + QString::number(0x100 + n, 16).toStdString() + "\r\n";
        // Appended straight after channel 7's own keys, so these lines fall into its section.
        if (n == 7)
            messaggio += "Tacche=0\r\nMinimo=5\r\nMassimo=5\r\n";
    }
    ecu.valoreProva = [](int indirizzo, int k) -> std::optional<std::uint32_t> {
        // Each channel has its own hundred thousands, so an answer decoded at a shifted position
        // would show at once: at poll 3 channel 7 reads 700003 and channel 29 reads 2900003.
        return std::uint32_t(100000 * (indirizzo - 0x100) + k);
    };
    Avvio(messaggio);
    // Two bytes of header and 30 words of two bytes.
    ASSERT_EQ(richiesta.size(), 62);
    // Tacche=0 is not taken over: the channel keeps 10 divisions.
    EXPECT_EQ(statoLive().CanaliProva[7].Tacche, 10);
    for (int k = 0; k < 50; ++k) {
        ASSERT_EQ(Periodo1(), 1) << "poll " << k;
        ASSERT_EQ(statoLive().NumeroCampione, k + 1) << "poll " << k;
        EXPECT_EQ(Testo(0), ecu::TestoASinistra(QString::number(k)));
        EXPECT_EQ(Testo(7), ecu::TestoASinistra(QString::number(700000 + k)));
        EXPECT_EQ(Testo(29), ecu::TestoASinistra(QString::number(2900000 + k)));
    }
    // After 50 long answers the link must be idle and healthy: still connected, no failed attempt
    // counted, free to send and with no request timeout running.
    EXPECT_TRUE(kline::stato().Collegato);
    EXPECT_EQ(kline::stato().TentativiFalliti, 0);
    EXPECT_TRUE(kline::stato().PossoInviare);
    EXPECT_FALSE(kline::stato().TimeOutReq.enabled());
    // Minimo and Massimo are both 5, yet the range shown must have a width, since a chart cannot
    // be scaled over an empty one.
    EXPECT_GT(statoLive().CanaliProva[7].MassimoVisualizzato, statoLive().CanaliProva[7].MinimoVisualizzato);
}

TEST_F(MessaggioProvaLinea, AShortAnswerShowsDashesFromTheFirstShortChannel_ThePollGoesOn)
{
    Avvio("[CANALE_0]\r\nNome=A\r\nByte=2\r\nIndirizzo=1\r\n[CANALE_1]\r\nNome=B\r\nByte=4\r\nIndirizzo=2\r\n"
          "[CANALE_2]\r\nNome=C\r\nByte=1\r\nIndirizzo=3\r\n");
    ecu.valoreProva = [](int indirizzo, int) { return std::optional<std::uint32_t>(indirizzo * 11); };
    // Cuts the answer so that A's two bytes arrive whole and B's four do not. C needs a single
    // byte but comes after B, so it shows dashes as well.
    ecu.byteProva = 4;
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(Periodo1(), 1) << "poll " << k;
        EXPECT_EQ(Testo(0), ecu::TestoASinistra(QStringLiteral("11")));
        EXPECT_EQ(Testo(1), ecu::TestoMancante());
        EXPECT_EQ(Testo(2), ecu::TestoMancante());
    }
    // A short answer still counts as a sample, and the checks below show that it is not held
    // against the link either.
    EXPECT_EQ(statoLive().NumeroCampione, 3);
    EXPECT_TRUE(kline::stato().Collegato);
    EXPECT_EQ(kline::stato().TentativiFalliti, 0);
}

// A width below 1 or above 4 (0, -1, 5) keeps the preset of one byte; 3 bytes go with the
// size code 00: the answer decodes channel by channel to the last.
TEST_F(MessaggioProvaLinea, AWidthOutsideOneToFour_KeepsOneByte_ThreeBytesGoWithSizeCodeZero)
{
    Avvio("[CANALE_0]\r\nNome=A\r\nByte=2\r\nIndirizzo=1\r\n[CANALE_1]\r\nNome=B\r\nByte=3\r\nIndirizzo=2\r\n"
          "[CANALE_2]\r\nNome=C\r\nByte=0\r\nIndirizzo=3\r\n[CANALE_3]\r\nNome=D\r\nByte=-1\r\nIndirizzo=4\r\n"
          "[CANALE_4]\r\nNome=E\r\nByte=5\r\nIndirizzo=5\r\n[CANALE_5]\r\nNome=F\r\nByte=4\r\nIndirizzo=6\r\n");
    // The widths 2, 3, 1, 1, 1 and 4 give the size codes 80, 00, 40, 40, 40 and C0 in the high
    // address byte.
    EXPECT_EQ(richiesta, QByteArray::fromHex("21EF" "0180" "0200" "0340" "0440" "0540" "06C0"));
    ecu.valoreProva = [](int indirizzo, int) { return std::optional<std::uint32_t>(indirizzo * 11); };
    ASSERT_EQ(Periodo1(), 1);
    // Channels are decoded one after the other, so a wrong width in any of them would shift the
    // next: the last reads 66 only if the five before it took 8 bytes together.
    for (int canale = 0; canale < 6; ++canale)
        EXPECT_EQ(Testo(canale), ecu::TestoASinistra(QString::number((canale + 1) * 11))) << canale;
}

TEST_F(MessaggioProvaLinea, ThreeByteChannelAskedWithCodeZeroAndDecodedOverThreeBytes_OneByteSignedAsSixteenBits)
{
    ecu.valoreProva = [](int indirizzo, int) -> std::optional<std::uint32_t> {
        switch (indirizzo) {
        case 0x100: return 0xFEDCBAu;
        case 0x101: return 0xC8u;
        case 0x102: return 0xFEDCBAu;
        case 0x103: return 0x8001u;
        default: return std::nullopt;
        }
    };
    Avvio("[CANALE_0]\r\nNome=Tre\r\nByte=3\r\nIndirizzo=100\r\n"
          "[CANALE_1]\r\nNome=Uno\r\nByte=1\r\nComplemento=1\r\nIndirizzo=101\r\n"
          "[CANALE_2]\r\nNome=TreSegno\r\nByte=3\r\nComplemento=1\r\nIndirizzo=102\r\n"
          "[CANALE_3]\r\nNome=Due\r\nByte=2\r\nComplemento=1\r\nIndirizzo=103\r\n");
    // The addresses start at 0x100, so the high byte is 01 plus the size code: 01 for 3 bytes, 41
    // for 1 byte, 81 for 2 bytes.
    EXPECT_EQ(richiesta, QByteArray::fromHex("21EF" "0001" "0141" "0201" "0381"));
    ASSERT_EQ(Periodo1(), 1);
    // The texts are spelled out with their padding to 8 characters. For the last channel 0x8001 is
    // 32769, and signed over 16 bits 32769 - 65536 = -32767.
    const struct { int canale; const char *atteso; } attesi[] = {
        {0, "16702650"},   // 0xFEDCBA over its 3 bytes
        {1, "200     "},   // 0xC8 signed as a 16-bit value
        {2, "16702650"},   // above 2 bytes signed as a 32-bit value
        {3, "-32767  "},
    };
    for (const auto &a : attesi)
        EXPECT_EQ(Testo(a.canale), QString::fromLatin1(a.atteso)) << a.canale;
    EXPECT_TRUE(kline::stato().Collegato);
    EXPECT_EQ(kline::stato().TentativiFalliti, 0);
}

// The sample test message of docs/settings.md, its block as the guide gives it.
std::string MessaggioDellaGuida()
{
    // An empty result stands for a guide that cannot be opened or a sample block that is not
    // found; the caller must check for it.
    QFile file(QStringLiteral(CARTELLA_DATI "/../docs/settings.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString testo = QString::fromUtf8(file.readAll());
    const qsizetype titolo = testo.indexOf(QStringLiteral("A sample `MESSAGGIOPROVA.INI`"));
    const qsizetype inizio = testo.indexOf(QStringLiteral("```ini\n"), titolo);
    const qsizetype fine = testo.indexOf(QStringLiteral("\n```"), inizio + 1);
    if (titolo < 0 || inizio < 0 || fine < 0)
        return {};
    // The text starts after the 7 characters of the opening fence, and the length includes the
    // line break before the closing fence, so the last setting keeps its line end. Line ends
    // become CR LF, as in the other settings of these tests.
    return testo.mid(inizio + 7, fine - inizio - 6).replace(u'\n', QStringLiteral("\r\n")).toStdString();
}

// The settings guide's sample file played: Indirizzo in hexadecimal makes the request's words,
// each value is the raw number times Amplificazione plus Offset, and Minimo and Massimo bound
// nothing: the charts scale themselves to the values from the first sample on.
TEST_F(MessaggioProvaLinea, TheSettingsGuidesSampleFile_HexAddressesScaledValuesAndChartsThatScaleThemselves)
{
    const std::string messaggio = MessaggioDellaGuida();
    ASSERT_FALSE(messaggio.empty());
    ecu.valoreProva = [](int indirizzo, int k) -> std::optional<std::uint32_t> {
        switch (indirizzo) {
        case 0x1A2C: return k == 0 ? 500u : 3000u;
        case 0x0040: return 60u;
        default: return std::nullopt;
        }
    };
    Avvio(messaggio);
    // 0x1A2C as 2 bytes (size code 10), 0x0040 as 1 byte (01), least significant byte first.
    EXPECT_EQ(richiesta, QByteArray::fromHex("21EF" "2C9A" "4040"));
    // A reference, so the range checks below see what each later poll makes of the channel.
    const ecu::CanaleProva &pressione = statoLive().CanaliProva[0];
    ASSERT_EQ(pressione.Nome, QStringLiteral("Gas pressure"));
    EXPECT_EQ(pressione.Minimo, 0);
    EXPECT_EQ(pressione.Massimo, 3000);
    ASSERT_EQ(Periodo1(), 1);
    EXPECT_EQ(Testo(0), ecu::TestoASinistra(QStringLiteral("900")));   // 500 x 2 - 100
    EXPECT_EQ(Testo(1), ecu::TestoASinistra(QStringLiteral("20")));    // 60 - 40
    // The first sample sets the chart's range about its value, not to Minimo..Massimo.
    EXPECT_LE(pressione.MinimoVisualizzato, 900);
    EXPECT_GE(pressione.MassimoVisualizzato, 900);
    // Needed besides the two checks above, which a chart left at 0..3000 would also pass, as 900
    // lies within it.
    EXPECT_FALSE(pressione.MinimoVisualizzato == pressione.Minimo && pressione.MassimoVisualizzato == pressione.Massimo);
    // A value beyond Massimo is charted, the range widened to it.
    ASSERT_EQ(Periodo1(), 1);
    // 3000 x 2 - 100, well above the Massimo of 3000.
    EXPECT_EQ(Testo(0), ecu::TestoASinistra(QStringLiteral("5900")));
    EXPECT_GE(pressione.MassimoVisualizzato, 5900);

    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/settings.md"));
    ASSERT_TRUE(guida.open(QIODevice::ReadOnly | QIODevice::Text));
    // Line breaks and repeated blanks become single spaces, so a sentence is found however the
    // guide wraps it.
    const QString testo = QString::fromUtf8(guida.readAll()).simplified();
    for (const char *frase : {"`Indirizzo` is the ECU address in hexadecimal digits without a prefix (`1A2C`, not `0x1A2C`",
                              "the value shown and recorded is the raw number x `Amplificazione` + `Offset`",
                              "`Minimo` and `Massimo` are the range a chart starts with, until its first sample: from then on "
                              "the charts scale themselves to the values"})
        EXPECT_TRUE(testo.contains(QString::fromLatin1(frase))) << frase;
}

// The value labels of the test message, as the chart screen's tick shows them.
class EtichetteRaccolte : public charts::VistaGrafici
{
public:
    void MostroDato(int i, const QString &testo) override { testi[std::size_t(i)] = testo; }
    void ColoroDato(int, platform::Colour, platform::Colour) override {}
    void PreparoGrafico(int, const charts::ScalaGrafico &, bool) override {}
    void RicaricoStorico(const charts::ModoGrafici &) override {}
    void Linea(int, float, float, float, float) override {}
    void Punto(int, float, float) override {}
    std::array<QString, 25> testi{};
};

// Values longer than the 8 characters of the display: the labels and the recording file take
// them whole.
TEST_F(MessaggioProvaLinea, LongValues_ShownAndRecordedWhole)
{
    ecu.valoreProva = [](int indirizzo, int) -> std::optional<std::uint32_t> {
        switch (indirizzo) {
        case 0x10: return 4294967295u;
        case 0x11: case 0x13: return 123456789u;
        // The negative number travels as its 32-bit two's complement; Complemento=1 on channel C
        // turns it back into -12345678.
        case 0x12: return std::uint32_t(-12345678);
        default: return std::nullopt;
        }
    };
    const QString percorso = shell::stato().PercorsoApp + QStringLiteral("\\ARCHIVI\\DIR_DATI\\LUNGHI.ACQ");
    // The settings hold the path with backslashes; the folder is created, and the file later read,
    // through its native form.
    QDir().mkpath(QFileInfo(shell::PercorsoNativo(percorso)).path());
    // This key is where LeggoFileRegistrazione below finds the recording file, which has to lie
    // under the recordings folder to be accepted.
    shell::ScrivoProfilo(shell::PercorsoProgramma(QStringLiteral("VARODEX93.INI")), QStringLiteral("MEMORIZZAZIONE"),
                         QStringLiteral("FileMemor"), percorso);
    charts::statoGrafici().reset();
    // SetUp left the writers empty; without these the samples would never reach the file.
    charts::ImpostoScrittoriRegistrazione();
    Avvio("[CANALE_0]\r\nNome=A\r\nByte=4\r\nIndirizzo=10\r\nMemorizzato=1\r\nVisualizzato=1\r\n"
          "[CANALE_1]\r\nNome=B\r\nByte=4\r\nIndirizzo=11\r\nMemorizzato=1\r\nVisualizzato=1\r\n"
          "[CANALE_2]\r\nNome=C\r\nByte=4\r\nComplemento=1\r\nIndirizzo=12\r\nMemorizzato=1\r\nVisualizzato=1\r\n"
          "[CANALE_3]\r\nNome=D\r\nByte=4\r\nDecimali=2\r\nIndirizzo=13\r\nMemorizzato=1\r\nVisualizzato=1\r\n");
    // The file name must be known before the start, which is refused when no file is set.
    charts::LeggoFileRegistrazione();
    charts::PremoInizio();
    ASSERT_EQ(statoLive().StatoRegistrazione, ecu::Registrazione::InCorso);
    const QStringList attesi{QStringLiteral("4294967295"), QStringLiteral("123456789"), QStringLiteral("-12345678"),
                             QStringLiteral("123456789.00")};
    EtichetteRaccolte etichette;
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(Periodo1(), 1) << "poll " << k;
        charts::EtichetteProva(etichette);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(Testo(c), attesi[c]) << "poll " << k << ", channel " << c;
            EXPECT_EQ(etichette.testi[std::size_t(c)], attesi[c]) << "poll " << k << ", channel " << c;
        }
    }
    // Three samples do not fill the recording buffer, so it is the stop that writes them; the file
    // can be read only after it.
    charts::PremoFine();
    ecu::ImpostoScrittoriAcquisizione({});
    const auto contenuto = charts::LeggoFileAcquisizione(shell::PercorsoNativo(percorso));
    ASSERT_TRUE(contenuto.has_value());
    ASSERT_EQ(contenuto->righe.size(), 3);
    for (const QStringList &riga : contenuto->righe) {
        // The sample number and the time come before the four stored channels.
        ASSERT_EQ(riga.size(), 2 + 4);
        EXPECT_EQ(riga.mid(2), attesi);
    }
}

} // namespace
} // namespace charttests
