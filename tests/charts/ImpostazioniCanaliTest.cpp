// The channel settings: the selection's flags from the settings file and the test message
// from its own file, over small files each case writes.
#include "AmbienteGrafici.h"

#include "charts/ImpostazioniCanali.h"
#include "ecu/live/MessaggioProva.h"
#include "shell/File.h"
#include "shell/Stato.h"
#include "support/TempFolder.h"
#include "support/TestiSenzaChiave.h"

#include <QFile>

#include <functional>
#include <optional>
#include <vector>

namespace charttests {
namespace {

using ecu::statoLive;

// The tests write small files into a temporary program folder, call LeggoImpostazioniCanali and
// compare the records it fills in the shared state. The folder is found because SetUp points
// PercorsoApp at it. That state outlives a read, so a second read within a test starts from what
// the first one left, which is how the tests tell the fields that are set afresh from those that
// are kept.
class ImpostazioniCanali : public AmbienteGrafici
{
protected:
    void SetUp() override
    {
        AmbienteGrafici::SetUp();
        // The path is set after reset(), which could otherwise wipe it.
        shell::stato().reset();
        shell::stato().PercorsoApp = cartella.path();
    }
    void Messaggio(const char *testo) const { cartella.write(QStringLiteral("MESSAGGIOPROVA.INI"), testo); }

    testsupport::TempFolder cartella;
};

// A field of the records read, as text, and what it must read.
struct Attesa
{
    // A function rather than a value, because the table is built before the file is read; the
    // field is looked up when the case is checked.
    std::function<QString()> campo;
    // Not owned: the text must outlive the table, as string constants do.
    const char *atteso;
};

// 17 digits are enough to tell two different doubles apart, which is why an Offset of -1,5E-1 is
// expected back as -0.14999999999999999.
QString Testo(double v) { return QString::number(v, 'g', 17); }
std::function<QString()> Asse(double ecu::AsseCampioni::*f) { return [f] { return Testo(statoLive().AsseCampioniProva.*f); }; }
std::function<QString()> Asse(std::int16_t ecu::AsseCampioni::*f) { return [f] { return Testo(statoLive().AsseCampioniProva.*f); }; }
template <class T>
std::function<QString()> Campo(int n, T ecu::CanaleProva::*f)
{
    // Numbers go through double whatever their width, so a TipoVis of 255 prints as 255 and not as
    // a character; texts pass as they are. at() throws on a channel number outside the array.
    return [n, f] {
        const ecu::CanaleProva &k = statoLive().CanaliProva.at(std::size_t(n));
        if constexpr (std::is_same_v<T, QString>)
            return k.*f;
        else
            return Testo(double(k.*f));
    };
}
// The request bytes in hex with a blank between. Without channels it is "21 ef". With channel 0
// unnamed, a named channel 1 adds nothing, and in the example request the unnamed channel 2 is
// left out.
std::function<QString()> Richiesta() { return [] { return QString::fromLatin1(ecu::CompongoRichiestaProva().toHex(' ')); }; }

struct Caso
{
    const char *nome;
    const char *file;   // nullptr: no "MESSAGGIOPROVA.INI"
    std::vector<Attesa> attese;
};

using K = ecu::CanaleProva;
using A = ecu::AsseCampioni;

// Presets repair what the file leaves out or gets wrong. An upper end not above the lower one
// becomes the lower end plus the preset span: 200 to 100 on the axis gives 200 + 300 = 500, and a
// channel from 2000 without an upper end gives 2000 + 1000 = 3000. At 1e300 adding 1000 changes
// nothing in a double, so both ends go back to 0 and 1000. A margin of 0 or -3 is refused on the
// axis, while a channel keeps its -3.
TEST_F(ImpostazioniCanali, TestMessageFile_EachKeyOfItsKindOrThePreset)
{
    // Longer than the 254 characters kept of a text, so the cut is visible.
    const std::string lunga(300, 'n');
    const std::string conNomeLungo = "[CANALE_0]\nNome=" + lunga + "\n";
    const std::string tagliata = lunga.substr(0, 254);   // outlives the table that points into it
    // Numbers take a comma or a point. Halves go to the even neighbour (2.5 to 2, 3.5 to 4), and a
    // result outside the field's range leaves the preset: Byte 70000 stays 1. Decimali 2,6 rounds
    // to three places, while 0,4 is above 0 but rounds to none and leaves "#0.". Addresses are hex
    // without prefix or suffix: 1A40 is 6720, FFFFFFFF wraps to -1, nine digits are refused.
    // Checked and Graficabile store true as -1, Visualizzato and Memorizzato as 1.
    const Caso casi[] = {
        {"no file", nullptr,
         {{Asse(&A::Minimo), "0"}, {Asse(&A::Massimo), "300"}, {Asse(&A::Tacche), "6"}, {Asse(&A::Tick), "10"},
          {Asse(&A::Percentuale), "1"}, {Asse(&A::Decimali), "0"}, {[] { return statoLive().AsseCampioniProva.Unita_Misura; }, ""},
          {Campo(0, &K::Nome), ""}, {Campo(29, &K::Byte), "1"}, {Campo(0, &K::Formato), "#0"},
          {Campo(0, &K::Visualizzato), "0"}, {Campo(0, &K::Memorizzato), "0"}, {Campo(0, &K::Graficabile), "0"},
          {Campo(0, &K::Checked), "0"}, {Campo(29, &K::Minimo), "0"}, {Campo(29, &K::Massimo), "1000"},
          {Campo(0, &K::Tacche), "10"}, {Campo(0, &K::Tick), "5"}, {Campo(0, &K::Percentuale), "1"},
          {Campo(0, &K::Unita_Misura), ""}, {Campo(0, &K::TipoVis), "0"}, {Campo(0, &K::Complemento), "0"},
          {Campo(0, &K::Offset), "0"}, {Campo(0, &K::Amplificazione), "1"}, {Campo(0, &K::Indirizzo), "0"},
          {Richiesta(), "21 ef"}}},
        {"axis range inverted", "[CAMPIONI]\nMinimo=200\nMassimo=100\n", {{Asse(&A::Massimo), "500"}}},
        {"axis upper end not a number", "[CAMPIONI]\nMinimo=400\nMassimo=abc\n", {{Asse(&A::Massimo), "700"}}},
        {"axis margin 0, channel margin -3", "[CAMPIONI]\nPercentuale=0\n[CANALE_0]\nPercentuale=-3\n",
         {{Asse(&A::Percentuale), "1"}, {Campo(0, &K::Percentuale), "-3"}}},
        {"axis margin -3", "[CAMPIONI]\nPercentuale=-3\n", {{Asse(&A::Percentuale), "1"}}},
        {"axis divisions 0 and -2, ticks, decimals", "[CAMPIONI]\nTacche=0\nTick=4\nDecimali=2,5\nUnita_Misura=s\n[CANALE_0]\nTacche=-2\n",
         {{Asse(&A::Tacche), "6"}, {Asse(&A::Tick), "4"}, {Asse(&A::Decimali), "2"}, {Campo(0, &K::Tacche), "10"},
          {[] { return statoLive().AsseCampioniProva.Unita_Misura; }, "s"}}},
        {"channel range inverted", "[CANALE_0]\nMinimo=10\nMassimo=5\n", {{Campo(0, &K::Massimo), "1010"}}},
        {"channel lower end above the preset upper", "[CANALE_0]\nMinimo=2000\n", {{Campo(0, &K::Massimo), "3000"}}},
        {"channel upper end not a number", "[CANALE_0]\nMinimo=2000\nMassimo=x\n", {{Campo(0, &K::Massimo), "3000"}}},
        {"a lower end adding 1000 cannot move", "[CANALE_0]\nMinimo=1e300\n",
         {{Campo(0, &K::Minimo), "0"}, {Campo(0, &K::Massimo), "1000"}}},
        {"numbers with exponents", "[CANALE_0]\nMassimo=2.5e3\nAmplificazione=1e3\nOffset= -1,5E-1 \n[CANALE_1]\nMassimo=1e999\nOffset=1e\n",
         {{Campo(0, &K::Massimo), "2500"}, {Campo(0, &K::Amplificazione), "1000"}, {Campo(0, &K::Offset), "-0.14999999999999999"},
          {Campo(1, &K::Massimo), "1000"}, {Campo(1, &K::Offset), "0"}}},
        {"decimals", "[CANALE_0]\nDecimali=2\n[CANALE_1]\nDecimali=2,6\n[CANALE_2]\nDecimali=2.6\n[CANALE_3]\nDecimali=0\n"
                     "[CANALE_4]\nDecimali=-1\n[CANALE_5]\nDecimali=abc\n[CANALE_6]\nDecimali=40\n[CANALE_7]\nDecimali=0,4\n",
         {{Campo(0, &K::Formato), "#0.00"}, {Campo(1, &K::Formato), "#0.000"}, {Campo(2, &K::Formato), "#0.000"},
          {Campo(3, &K::Formato), "#0"}, {Campo(4, &K::Formato), "#0"}, {Campo(5, &K::Formato), "#0"},
          {Campo(6, &K::Formato), "#0.000000000000000"}, {Campo(7, &K::Formato), "#0."}}},
        {"flags", "[CANALE_0]\nChecked=1\nVisualizzato=1.0\nMemorizzato=1abc\nGraficabile=1\n"
                  "[CANALE_1]\nChecked=1,0\nGraficabile=yes\nVisualizzato=2\n[CANALE_2]\nChecked=2\nGraficabile=1,0\nMemorizzato=yes\n",
         {{Campo(0, &K::Checked), "-1"}, {Campo(0, &K::Visualizzato), "1"}, {Campo(0, &K::Memorizzato), "1"},
          {Campo(0, &K::Graficabile), "-1"}, {Campo(1, &K::Checked), "-1"}, {Campo(1, &K::Graficabile), "0"},
          {Campo(1, &K::Visualizzato), "0"}, {Campo(2, &K::Checked), "0"}, {Campo(2, &K::Graficabile), "-1"},
          {Campo(2, &K::Memorizzato), "0"}}},
        {"addresses", "[CANALE_0]\nIndirizzo=1A40\n[CANALE_1]\nIndirizzo=0x1A40\n[CANALE_2]\nIndirizzo=\n[CANALE_3]\nIndirizzo=1a40\n"
                      "[CANALE_4]\nIndirizzo=FFFFFFFF\n[CANALE_5]\nIndirizzo=123456789\n[CANALE_6]\nIndirizzo=1A40H\n[CANALE_7]\nIndirizzo=-1\n",
         {{Campo(0, &K::Indirizzo), "6720"}, {Campo(1, &K::Indirizzo), "0"}, {Campo(2, &K::Indirizzo), "0"},
          {Campo(3, &K::Indirizzo), "6720"}, {Campo(4, &K::Indirizzo), "-1"}, {Campo(5, &K::Indirizzo), "0"},
          {Campo(6, &K::Indirizzo), "0"}, {Campo(7, &K::Indirizzo), "0"}}},
        {"integers round halves to even", "[CANALE_0]\nTacche=2.5\nTick=12,5\n[CANALE_1]\nTacche=3.5\nTick=12.5\n[CANALE_2]\nTacche=0\nByte=2,5\n",
         {{Campo(0, &K::Tacche), "2"}, {Campo(0, &K::Tick), "12"}, {Campo(1, &K::Tacche), "4"}, {Campo(1, &K::Tick), "12"},
          {Campo(2, &K::Tacche), "10"}, {Campo(2, &K::Byte), "2"}}},
        {"outside the field's range", "[CANALE_0]\nByte=70000\nTick=-32768\nPercentuale=32768\nTipoVis=256\nComplemento=-1\n"
                                      "[CANALE_1]\nTipoVis=255\nComplemento=1\nTacche=32767\n",
         {{Campo(0, &K::Byte), "1"}, {Campo(0, &K::Tick), "-32768"}, {Campo(0, &K::Percentuale), "1"},
          {Campo(0, &K::TipoVis), "0"}, {Campo(0, &K::Complemento), "0"}, {Campo(1, &K::TipoVis), "255"},
          {Campo(1, &K::Complemento), "1"}, {Campo(1, &K::Tacche), "32767"}}},
        {"widths of 1 to 4 bytes, 3 among them; below or above keeps the preset",
         "[CANALE_0]\nByte=3\n[CANALE_1]\nByte=0\n[CANALE_2]\nByte=-2\n[CANALE_3]\nByte=5\n[CANALE_4]\nByte=4\n"
         "[CANALE_5]\nByte=2\n[CANALE_6]\nByte=1\n[CANALE_7]\nByte=x\n[CANALE_8]\nByte=2.6\n[CANALE_9]\nByte=32767\n",
         {{Campo(0, &K::Byte), "3"}, {Campo(1, &K::Byte), "1"}, {Campo(2, &K::Byte), "1"}, {Campo(3, &K::Byte), "1"},
          {Campo(4, &K::Byte), "4"}, {Campo(5, &K::Byte), "2"}, {Campo(6, &K::Byte), "1"}, {Campo(7, &K::Byte), "1"},
          {Campo(8, &K::Byte), "3"}, {Campo(9, &K::Byte), "1"}}},
        {"texts as read, cut at 254", conNomeLungo.c_str(),
         {{Campo(0, &K::Nome), tagliata.c_str()}}},
        {"channel 0 unnamed, channel 1 named", "[CANALE_0]\nIndirizzo=10\n[CANALE_1]\nNome=B\nUnita_Misura=bar\nIndirizzo=20\n",
         {{Campo(0, &K::Indirizzo), "16"}, {Campo(1, &K::Nome), "B"}, {Campo(1, &K::Unita_Misura), "bar"}, {Richiesta(), "21 ef"}}},
        {"the example request", "[CANALE_0]\nNome=Pressione\nIndirizzo=1234\nByte=2\n[CANALE_1]\nNome=Stato\nIndirizzo=0010\n"
                                "[CANALE_2]\nIndirizzo=55\nByte=4\n",
         {{Richiesta(), "21 ef 34 92 10 40"}}},
    };
    // The cases share one state and run in order, so an expected preset also shows that a value
    // from the case before is gone.
    for (const Caso &c : casi) {
        if (c.file)
            Messaggio(c.file);
        else
            QFile::remove(cartella.file(QStringLiteral("MESSAGGIOPROVA.INI")));
        charts::LeggoImpostazioniCanali();
        // EXPECT rather than ASSERT, so one wrong field does not hide the rest of the case.
        for (const Attesa &a : c.attese)
            EXPECT_EQ(a.campo(), QString::fromLatin1(a.atteso)) << c.nome;
    }
}

TEST_F(ImpostazioniCanali, EachCallReadsAfresh_ChartRangesStay_CheckedComesFromTheFile)
{
    Messaggio("[CANALE_0]\nNome=A\nChecked=1\nMassimo=50\n");
    charts::LeggoImpostazioniCanali();
    // A reference into the live records: the second read fills them in place, so k shows the new
    // values.
    ecu::CanaleProva &k = statoLive().CanaliProva[0];
    EXPECT_EQ(k.Checked, -1);
    EXPECT_EQ(k.Massimo, 50);

    // The charts take the channel off and move its scale; the file changes meanwhile.
    k.Checked = 0;
    // Six different numbers, so a value put into the wrong field would show as well as one
    // overwritten.
    k.MinimoVisualizzato = 5;
    k.MassimoVisualizzato = 45;
    k.MinimoPrecedente = 6;
    k.MassimoPrecedente = 44;
    k.MinimoDati = 7;
    k.MassimoDati = 43;
    // Massimo is left out this time and Checked is still 1: the first must fall back to its
    // preset, the second must undo the 0 set above.
    Messaggio("[CANALE_0]\nNome=B\nChecked=1\n");
    charts::LeggoImpostazioniCanali();
    EXPECT_EQ(k.Nome, QStringLiteral("B"));
    EXPECT_EQ(k.Checked, -1);
    EXPECT_EQ(k.Massimo, 1000);   // the preset again: the key is gone
    EXPECT_EQ(k.MinimoVisualizzato, 5);
    EXPECT_EQ(k.MassimoVisualizzato, 45);
    EXPECT_EQ(k.MinimoPrecedente, 6);
    EXPECT_EQ(k.MassimoPrecedente, 44);
    EXPECT_EQ(k.MinimoDati, 7);
    EXPECT_EQ(k.MassimoDati, 43);
}

// Vis with the channel number sets Tipo and Mem with the number sets Flag; a missing key changes
// nothing. The reading is stricter than for the test message, where 1.0 counts as 1.
TEST_F(ImpostazioniCanali, SelectionFlags_ExactlyOneIsSet_AMissingKeyKeepsTheFlag)
{
    auto &selezione = ecu::stato().CanaliSelezionati;
    // Channel, Tipo, Flag in that order. Entry 0 has no Mem30 key and must keep its 1; entry 3 has
    // no key at all and keeps both values.
    selezione[0] = {30, 1, 1};
    selezione[1] = {0, 0, 1};
    selezione[2] = {7, 1, 0};
    selezione[3] = {8, 0, 0};
    selezione[4] = {-1, 0, 0};
    cartella.write(QStringLiteral("VARODEX93.INI"),
                   "[CANALI_A0]\r\nVis30=yes\r\nVis0=1\r\nMem0=0\r\nVis7= 1 \r\nMem7=1.0\r\nVis-1=1\r\n");
    charts::LeggoImpostazioniCanali();
    struct Voce { int tipo; int flag; };
    // "yes" turns entry 0 off, " 1 " with its blanks still counts for entry 2, and Mem7=1.0 does
    // not.
    const Voce attese[] = {{0, 1}, {1, 0}, {1, 0}, {0, 0}, {1, 0}};
    for (std::size_t j = 0; j < std::size(attese); ++j) {
        EXPECT_EQ(selezione[j].Tipo, attese[j].tipo) << "entry " << j;
        EXPECT_EQ(selezione[j].Flag, attese[j].flag) << "entry " << j;
    }
    EXPECT_EQ(selezione[29].Tipo, 1);   // every empty entry reads Vis-1

    QFile::remove(cartella.file(QStringLiteral("VARODEX93.INI")));
    // With no file there is no key to read, so the flags of the first read stay.
    charts::LeggoImpostazioniCanali();
    EXPECT_EQ(selezione[0].Tipo, 0);
    EXPECT_EQ(selezione[0].Flag, 1);
    EXPECT_EQ(selezione[1].Tipo, 1);
}

// The test message that cannot be charted is told by why, whatever words the language file
// has for it: with the key of its text gone the refusal stands, naming the file; a named first
// channel is no refusal.
TEST_F(ImpostazioniCanali, AnEmptyTestMessageIsRefusedWithItsTextMissingFromTheLanguageFile)
{
    struct Caso
    {
        const char *nome;
        const char *file;    // nullptr: no "MESSAGGIOPROVA.INI"
        const char *chiave;  // the key taken out of the language file
        std::optional<charts::MessaggioProvaVuoto> motivo;
    };
    using V = charts::MessaggioProvaVuoto;
    const Caso casi[] = {
        {"no file", nullptr, "PROVAMANCANTE", V::FileMancante},
        {"no channel", "[CAMPIONI]\r\nMassimo=600\r\n", "PROVASENZACANALI", V::SenzaCanali},
        {"the first channel unnamed", "[CANALE_0]\r\nIndirizzo=1\r\n[CANALE_1]\r\nNome=B\r\n", "PROVASENZACANALI",
         V::SenzaCanali},
        {"a named first channel", "[CANALE_0]\r\nNome=A\r\nIndirizzo=1\r\n", "PROVASENZACANALI", std::nullopt},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The English texts without the key under test; an empty result ends the test before it is
        // dereferenced.
        const std::optional<QByteArray> testi =
            testsupport::TestiSenzaChiave(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), "Grafici", c.chiave);
        ASSERT_TRUE(testi);
        cartella.write(QStringLiteral("PROVA.L93"), *testi);
        // Makes PROVA.L93 in the program folder the language file, so a text looked up for the
        // refusal finds its key gone.
        shell::stato().Lingua = QStringLiteral("PROVA");
        if (c.file)
            Messaggio(c.file);
        else
            QFile::remove(cartella.file(QStringLiteral("MESSAGGIOPROVA.INI")));
        charts::LeggoImpostazioniCanali();
        const std::optional<charts::RifiutoMessaggioProva> rifiuto = charts::MotivoMessaggioProva();
        // An ASSERT, because past it c.motivo has a value wherever rifiuto has one, so both can be
        // dereferenced below.
        ASSERT_EQ(rifiuto.has_value(), c.motivo.has_value());
        if (!rifiuto)
            continue;
        EXPECT_EQ(int(rifiuto->motivo), int(*c.motivo));
        // The refusal carries the path in the program folder, so the file can be named even though
        // its text is gone.
        EXPECT_EQ(rifiuto->file, shell::PercorsoProgramma(QStringLiteral("MESSAGGIOPROVA.INI")));
    }
}

} // namespace
} // namespace charttests
