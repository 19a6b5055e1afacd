#include "AmbienteLive.h"

#include "ecu/live/TestiLive.h"

namespace ecutest {
namespace {

using ecu::statoLive;
using namespace shell::CodiceVideata;

struct CanaleDiProva
{
    const char *nome;
    int byte;
    int complemento = 0;
    double amplificazione = 1;
    double offset = 0;
    const char *formato = "#0";
    int memorizzato = 1;
};

class MessaggioProva : public AmbienteLive
{
protected:
    void SetUp() override
    {
        AmbienteLive::SetUp();
        Edizione("93 KPW");
        statoLive().MessaggioNuovo = true;
        shell::stato().VideataAttiva = Grafici;
        ecu::stato().DatiTempoReale[0].Dato.fill(QStringLiteral("old"));
    }
    static void Canali(std::initializer_list<CanaleDiProva> canali)
    {
        std::size_t i = 0;
        for (const CanaleDiProva &c : canali) {
            ecu::CanaleProva &k = statoLive().CanaliProva.at(i++);
            k.Nome = QString::fromLatin1(c.nome);
            k.Byte = c.byte;
            k.Complemento = c.complemento;
            k.Amplificazione = c.amplificazione;
            k.Offset = c.offset;
            k.Formato = QString::fromLatin1(c.formato);
            k.Memorizzato = c.memorizzato;
        }
    }
};

TEST_F(MessaggioProva, ChannelsDecodedInTheirWidths_SignedByWidth)
{
    struct Caso { CanaleDiProva canale; QByteArray dati; const char *atteso; };
    const Caso casi[] = {
        {{"A", 2, 1, 2.0, 10.0}, Byte({0xFF, 0xFF}), "8       "},
        {{"A", 4, 1, 2.0, 10.0}, Byte({0xFF, 0xFF, 0xFF, 0xFF}), "8       "},
        {{"A", 1, 1, 1.0, 0.0}, Byte({0xFF}), "-1      "},          // sign-extended from 8 bits
        {{"A", 1, 0, 1.0, 0.0}, Byte({0xFF}), "255     "},
        {{"A", 3, 1, 1.0, 0.0}, Byte({0xFE, 0xFF, 0xFF}), "-2      "},
        {{"A", 2, 1, 1.0, 0.0}, Byte({0x00, 0x80}), "-32768  "},
        {{"A", 2, 0, 0.1, 0.0, "#0.00"}, Byte({0x10, 0x27}), "1000.00 "},
        {{"A", 4, 0, 1.0, 0.0}, Byte({0x00, 0xE1, 0xF5, 0x05}), "10000000"},
        {{"A", 4, 0, 1.0, 0.5, "#0.0"}, Byte({0x00, 0xE1, 0xF5, 0x05}), "10000000"},   // cut after 8
    };
    for (const Caso &c : casi) {
        Canali({c.canale});
        ecu::InterpretoDatiTempoReale(Risposta(0xEF, c.dati));
        EXPECT_EQ(Testo(0), QString::fromLatin1(c.atteso));
    }
}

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
    EXPECT_EQ(statoLive().IndiceStorico, 0);
    EXPECT_EQ(statoLive().IndiceRegistrazione, 0);
    EXPECT_TRUE(statoLive().NuoviDatiProva);
    EXPECT_FALSE(statoLive().NuoviDatiGrafici);
}

TEST_F(MessaggioProva, DecodingEndsAtTheFirstEmptyName_EntryZeroIsAlwaysDecoded)
{
    Canali({{"", 1}, {"B", 1}, {"", 1}, {"D", 1}});
    ecu::DecodificoMessaggioProva(ecu::Risposta(Risposta(0xEF, Byte({5, 6, 7, 8}))));
    EXPECT_EQ(Testo(0), QStringLiteral("5       "));
    EXPECT_EQ(Testo(1), QStringLiteral("6       "));
    EXPECT_EQ(Testo(2), QStringLiteral("old"));
    EXPECT_EQ(Testo(3), QStringLiteral("old"));
}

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
