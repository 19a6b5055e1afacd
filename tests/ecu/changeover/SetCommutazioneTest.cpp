// The changeover set: the conversions of its words both ways, the word kept for a value nobody
// changed, the two layouts of 0xC3, the parameter-file records and the check of the screens'
// texts.
#include "AmbienteCommutazione.h"

#include <ostream>

using namespace ecu;
using namespace provacommutazione;

namespace {

// A test works on the one set p of its environment, so order matters: Leggo fills the current and
// the saved values, Voce edits the current ones, and Payload shows the bytes that would then be
// sent.
class SetCommutazioneTest : public AmbienteCommutazione
{
protected:
    void Leggo(const QByteArray &risposta)
    {
        // The edition is looked up at each call, so a test that needs another one has to set it
        // before it reads: the scale of item 16 depends on it.
        DecodificoCommutazione(Risposta(risposta), p, commutazione(), shell::edizione().modello93());
    }
    // Copy 0 builds the write from the current values, copy 1 from the saved ones.
    QByteArray Payload(int copia = 0) const
    {
        return PayloadCommutazione(p, commutazione(), copia, shell::edizione().modello93());
    }
    // The word of an item in a write payload.
    static int Parola(const QByteArray &payload, int voce)
    {
        // Words follow the two header bytes, low byte first: item 17 lies in bytes 36 and 37. The
        // unsigned casts keep a byte above 0x7F from spreading its sign over the other half, and
        // the outer cast gives the word its sign back, so 0x8000 comes out as -32768.
        return std::int16_t(std::uint8_t(payload[2 + 2 * voce]) | (std::uint8_t(payload[3 + 2 * voce]) << 8));
    }
    // Hands out a reference, so a test can change Valore and leave ValoreSalvato as it was read.
    // The index is not checked.
    ParametroCentralina &Voce(int i) { return p.ParametriCommutazione[std::size_t(i)]; }
    // The texts the screens would show for the values read.
    std::array<QString, NumeroVociCommutazione> Testi() const
    {
        std::array<QString, NumeroVociCommutazione> t;
        for (int i = 0; i < NumeroVociCommutazione; ++i)
            t[std::size_t(i)] = TestoVoceCommutazione(i);
        return t;
    }
};

} // namespace

namespace ecu {
// Has to stand in the namespace of VoceDaSegnare: GoogleTest finds a printer by argument-dependent
// lookup and would not see one placed in the unnamed namespace.
void PrintTo(const VoceDaSegnare &v, std::ostream *os)
{
    *os << "item " << v.voce << (v.pagina == PaginaCommutazione::Principale ? " (main page)" : " (advanced page)");
    // A value of -1 marks a failure of a single item, with no pair of items to name.
    if (v.maggiore != -1)
        *os << ", item " << v.maggiore << " not above item " << v.minore;
}
} // namespace ecu

namespace {

// One item on its way through the set: the word read, the value it shows, a value typed over it
// and the word that must then be sent.
struct CasoConversione
{
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *nome;
    const char *edizione;
    int voce;
    int grezzo;
    double mostrato;
    double digitato;
    int scritto;    // the word of the typed value
};

void PrintTo(const CasoConversione &c, std::ostream *os)
{
    *os << c.nome;
}

// Delays count five to the second: 7 is 1.4 s and shows as 1, while a typed 5 gives 25. Item 16 on
// V93M has 740 to the unit: 1000 / 740 shows as 1.4 and 2.0 gives 1480; on the 93 the same word is
// shown as it is.
const CasoConversione Conversioni[] = {
    {"Temperature565", "93", 1, 565, 38.7, 40.0, 566},
    {"Temperature600", "93", 2, 600, 78.6, 20.0, 548},
    {"ChangeBackTemperature", "93", 20, 509, -20.0, -30.0, 499},
    {"DelayWholeSeconds", "93", 3, 7, 1, 5, 25},
    {"FillingTimeTenths", "93", 11, 7, 1.4, 2, 10},
    {"ConsumptionScaledOnV93M", "V93M", 16, 1000, 1.4, 2.0, 1480},
    {"ConsumptionRawOnModel93", "93", 16, 1000, 1000, 2000, 2000},
    {"FinalDutyCycleFullScale", "93", 18, 32767, 100, 50, 16384},
    {"PulsesAsTheyAre", "93", 0, 12, 12, 30, 30},
};

// Takes WithParamInterface and not TestWithParam because the fixture already derives from the
// GoogleTest base class, which must not be inherited twice.
class ConversioneCommutazione : public SetCommutazioneTest, public ::testing::WithParamInterface<CasoConversione>
{
};

} // namespace

TEST_P(ConversioneCommutazione, ReadRoundedToFormat_UntouchedGoesBackAsRead_TypedIsConverted)
{
    const CasoConversione &c = GetParam();
    // Must come before Leggo, which decodes with the edition active at that moment.
    Edizione(c.edizione);
    auto parole = ParoleCommutazione;
    parole[std::size_t(c.voce)] = c.grezzo;
    Leggo(RispostaCommutazione(parole));
    EXPECT_DOUBLE_EQ(Voce(c.voce).Valore, c.mostrato);
    EXPECT_DOUBLE_EQ(Voce(c.voce).ValoreSalvato, c.mostrato);
    // Converting the shown value back would lose the word: a delay of 7 shows as 1, and 1 converts
    // to 5. The untouched item must still send 7.
    EXPECT_EQ(Parola(Payload(), c.voce), c.grezzo);
    Voce(c.voce).Valore = c.digitato;
    EXPECT_EQ(Parola(Payload(), c.voce), c.scritto);
    EXPECT_EQ(Parola(Payload(1), c.voce), c.grezzo);   // the saved copy is still the value read
}

INSTANTIATE_TEST_SUITE_P(Voci, ConversioneCommutazione, ::testing::ValuesIn(Conversioni),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(SetCommutazioneTest, DutyCycleLimit_FullScaleAndHalf_NormalLayout)
{
    Leggo(RispostaCommutazione());
    EXPECT_FALSE(commutazione().CommutazioneEstesa);
    EXPECT_EQ(Voce(17).Massimo, 100);
    EXPECT_EQ(SuggerimentoVoceCommutazione(17), "50.0...100.0");
    EXPECT_DOUBLE_EQ(Voce(17).Valore, 90.0);
    // 100 % is 32767, the highest signed word, since 32768 would turn negative.
    EXPECT_EQ(ConvertoPercInQ15(100), 32767);
    EXPECT_EQ(ConvertoPercInQ15(50), 16384);
    Voce(17).Valore = 100;
    // Two header bytes and 21 words of two bytes.
    EXPECT_EQ(Payload().size(), 2 + 42);
    EXPECT_EQ(Parola(Payload(), 17), 32767);
    Voce(17).Valore = 50;
    EXPECT_EQ(Parola(Payload(), 17), 16384);
    // Above 100 % the fraction no longer fits its word: nothing is built.
    Voce(17).Valore = 150;
    EXPECT_THROW(Payload(), ErroreValore);
}

// The long layout adds a 22nd word with the whole percentage of item 17, which can pass 100 where
// the fraction of word 17 cannot.
TEST_F(SetCommutazioneTest, LongLayout_WholePercentWins_Maximum199_BothWordsWritten)
{
    Leggo(RispostaCommutazione(ParoleCommutazione, 150));
    EXPECT_TRUE(commutazione().CommutazioneEstesa);
    EXPECT_EQ(Voce(17).Valore, 150);
    EXPECT_EQ(Voce(17).Massimo, 199);
    EXPECT_EQ(SuggerimentoVoceCommutazione(17), "50.0...199.0");
    QByteArray w = Payload();
    ASSERT_EQ(w.size(), 2 + 44);
    // The item was not edited, so its fraction goes back untouched although the value shown is
    // 150.
    EXPECT_EQ(Parola(w, 17), 29491);    // the fraction as read
    EXPECT_EQ(Parola(w, 21), 150);
    Voce(17).Valore = 120;
    w = Payload();
    // After an edit both words are made from the new value: 120 goes whole into word 21, while the
    // fraction stops at its full scale.
    EXPECT_EQ(Parola(w, 17), 32767);
    EXPECT_EQ(Parola(w, 21), 120);
    // A normal answer again: the short layout and its maximum.
    Leggo(RispostaCommutazione());
    EXPECT_FALSE(commutazione().CommutazioneEstesa);
    EXPECT_EQ(Voce(17).Massimo, 100);
    EXPECT_EQ(Payload().size(), 2 + 42);
}

TEST_F(SetCommutazioneTest, LongerAnswer_LongLayoutWithTheBytesAfterItsWordsLeftAlone)
{
    QByteArray r = RispostaCommutazione(ParoleCommutazione, 150);
    // Two bytes more than the long layout's 44. They are neither decoded nor sent back, so the
    // write keeps its own length.
    r += QByteArray::fromHex("3412");
    Leggo(r);
    EXPECT_TRUE(commutazione().CommutazioneEstesa);
    EXPECT_EQ(Voce(17).Valore, 150);
    EXPECT_EQ(Voce(17).Massimo, 199);
    EXPECT_EQ(Payload().size(), 2 + 44);
}

TEST_F(SetCommutazioneTest, AnswerTooShortForItsWords_RefusedBeforeAnythingIsStored)
{
    // A good read first, so that the checks after the loop have a known state to compare with.
    Leggo(RispostaCommutazione());
    // 43 data bytes: the long layout with its percentage word cut to a byte.
    for (int dati : {40, 41, 43}) {
        // The 150 would show up in item 17 and in the layout flag if a refused answer had been
        // stored in part. With 40 bytes the word of item 20 is missing, with 41 it is cut in half.
        QByteArray r = RispostaCommutazione(ParoleCommutazione, 150);
        r = r.left(2 + dati);
        while (r.size() < 2 + dati)
            r += char(0x01);
        EXPECT_THROW(Leggo(r), ErroreRisposta) << dati;
    }
    EXPECT_DOUBLE_EQ(Voce(1).Valore, 30.0);
    EXPECT_FALSE(commutazione().CommutazioneEstesa);
    EXPECT_EQ(Voce(17).Valore, 90);
}

TEST_F(SetCommutazioneTest, SignedWordsAndTheRawWordKeptForAnyValueThatFits)
{
    auto parole = ParoleCommutazione;
    parole[19] = 0x8000;
    Leggo(RispostaCommutazione(parole));
    EXPECT_EQ(Voce(19).Valore, -32768);
    EXPECT_EQ(Parola(Payload(), 19), -32768);
    // 40000 is above 32767. Building the write tests only whether the word can hold the value; the
    // limits of the screens are a separate check.
    Voce(5).Valore = 40000;
    EXPECT_THROW(Payload(), ErroreValore);
}

TEST_F(SetCommutazioneTest, Display_TextsAndToolTipsInTheirFormats)
{
    Leggo(RispostaCommutazione());
    // Stands in for a screen and keeps, for each item, the text and the tool tip it is handed.
    struct Vista final : VistaCommutazione
    {
        std::array<std::pair<QString, QString>, NumeroVociCommutazione> v;
        void MostroVoce(int i, const QString &t, const QString &s) override { v[std::size_t(i)] = {t, s}; }
    } vista;
    VisualizzoParametriCommutazione(vista);
    EXPECT_EQ(vista.v[0], std::make_pair(QString("10"), QString("0...30")));
    EXPECT_EQ(vista.v[1], std::make_pair(QString("30.0"), QString("-5.0...90.0")));
    EXPECT_EQ(vista.v[3].first, "10");      // 10.4 s shown in whole seconds
    EXPECT_EQ(vista.v[16], std::make_pair(QString("1000"), QString("1...30000")));
    EXPECT_EQ(vista.v[20], std::make_pair(QString("-20.0"), QString("-39.0...-5.0")));
    // The rounding done for display is no change: current and saved values were rounded alike when
    // read. An edit of the current value alone is what counts.
    EXPECT_FALSE(ControlloCambiamentiCommutazione());
    Voce(8).Valore = 801;
    EXPECT_TRUE(ControlloCambiamentiCommutazione());
}

TEST_F(SetCommutazioneTest, Checks_LimitsInclusive_CrossChecks_Item19Never_FirstFailureOnly)
{
    Leggo(RispostaCommutazione());
    const auto base = Testi();
    // The unedited texts must pass, or a failure below could not be put down to the texts a case
    // replaces.
    ASSERT_FALSE(ControlloDatiCommutazione(base));
    using P = PaginaCommutazione;
    struct Caso
    {
        std::vector<std::pair<int, const char *>> testi;
        // Empty when the texts must be accepted. A failed limit names only the item and its page;
        // a failed cross check adds the item that should be higher and the one that should be
        // lower.
        std::optional<VoceDaSegnare> atteso;
    };
    // Limits are tried on all the items before any pair is compared: in the last case item 15 is
    // told although items 1 and 2 are also in the wrong order. Among limits the lowest item comes
    // first, so an empty item 2 hides item 15. Equal values fail a cross check, as with 5 and 5 in
    // items 3 and 4.
    const Caso casi[] = {
        {{{0, "30"}, {9, "10000"}, {20, "-39"}, {14, "0.2"}}, std::nullopt},
        {{{0, "31"}}, VoceDaSegnare{0, P::Principale}},
        {{{9, "10001"}}, VoceDaSegnare{9, P::Avanzata}},
        {{{20, "-39,1"}}, VoceDaSegnare{20, P::Avanzata}},
        {{{14, "0.1"}}, VoceDaSegnare{14, P::Avanzata}},
        {{{1, "90.0"}, {2, "80.0"}}, VoceDaSegnare{1, P::Principale, 2, 1}},
        {{{3, "5"}, {4, "5"}}, VoceDaSegnare{3, P::Principale, 3, 4}},
        {{{5, "4000"}}, VoceDaSegnare{5, P::Avanzata, 6, 5}},
        {{{8, "5000"}}, VoceDaSegnare{8, P::Avanzata, 9, 8}},
        {{{19, "abc"}}, std::nullopt},
        {{{19, "99999"}}, std::nullopt},
        {{{7, "1.1.0"}}, VoceDaSegnare{7, P::Avanzata}},
        {{{2, ""}, {15, "0"}}, VoceDaSegnare{2, P::Principale}},
        {{{15, "0"}, {1, "90"}, {2, "80"}}, VoceDaSegnare{15, P::Avanzata}},
    };
    for (const Caso &c : casi) {
        auto testi = base;
        std::string nome;
        for (auto [voce, testo] : c.testi) {
            testi[std::size_t(voce)] = QString::fromLatin1(testo);
            nome += std::to_string(voce) + "=" + testo + " ";
        }
        EXPECT_EQ(ControlloDatiCommutazione(testi), c.atteso) << nome;
    }
    // The advanced page's OK: limits of items 5..20 only, no cross check.
    auto testi = base;
    // Item 0 is out of its limits but outside the range asked for, and item 6 is below item 5,
    // which only the cross checks would refuse.
    testi[0] = "99";
    testi[6] = "2000";
    testi[5] = "3000";
    EXPECT_FALSE(ControlloLimitiCommutazione(testi, 5, 20));
    testi[12] = "61";
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // of its arguments.
    EXPECT_EQ(ControlloLimitiCommutazione(testi, 5, 20), (VoceDaSegnare{12, P::Avanzata}));
}

TEST_F(SetCommutazioneTest, FileRead_Item17FromRecord223WhenAbove0_MaximumByMode_BadRecordRefusedAtItsLine)
{
    const int parole[] = {10, 557, 566, 52, 27, 1000, 4000, 1100, 800, 5000, 1200,
                          15, 50, 10, 25, 300, 1000, 29491, 31130, 850, 509};
    for (int i = 0; i < 21; ++i)
        ScrivoRecord(RecordCommutazione(i), parole[i]);
    // Item 17 has two sources: its fraction in its own record, here 90 %, and the whole percentage
    // in record 223, which wins when above 0 and raises the maximum to 199.
    ScrivoRecord(223, 95);
    ASSERT_TRUE(LeggoParametriCommutazione(File()));
    EXPECT_EQ(Voce(17).Valore, 95);
    EXPECT_EQ(Voce(17).Massimo, 199);
    EXPECT_DOUBLE_EQ(Voce(1).Valore, 30.0);
    EXPECT_EQ(Voce(3).ValoreSalvato, 10);

    ScrivoRecord(223, 0);
    ASSERT_TRUE(LeggoParametriCommutazione(File()));
    EXPECT_DOUBLE_EQ(Voce(17).Valore, 90.0);
    EXPECT_EQ(Voce(17).Massimo, 100);
    // Offline the maximum is 199 even with record 223 at 0.
    shell::stato().ModoOffline = true;
    ASSERT_TRUE(LeggoParametriCommutazione(File()));
    EXPECT_EQ(Voce(17).Massimo, 199);

    // A record that holds no number is no 0: the file is refused at its line, the set unchanged.
    ScrivoTesto(208, "12A4..");
    // A marker that differs from what the file would give. It must survive, which shows that the
    // records before the bad one were not stored either way for this item.
    Voce(7).Valore = 7;
    EXPECT_FALSE(LeggoParametriCommutazione(File()));
    ASSERT_TRUE(shell::UltimaCausaFile().has_value());
    EXPECT_EQ(shell::UltimaCausaFile()->tipo, shell::CausaFile::Tipo::NonParola);
    EXPECT_EQ(shell::UltimaCausaFile()->riga, 208);
    EXPECT_EQ(Voce(7).Valore, 7);

    // A missing file changes nothing and creates nothing.
    Voce(0).Valore = 3;
    EXPECT_FALSE(LeggoParametriCommutazione(cartella.file("NESSUNO.M93")));
    EXPECT_FALSE(cartella.exists("NESSUNO.M93"));
    EXPECT_EQ(Voce(0).Valore, 3);
}

TEST_F(SetCommutazioneTest, SaveWithoutEdits_KeepsRecords201To222_Writes223_ReopensTheSame)
{
    const int parole[] = {10, 557, 566, 52, 27, 1000, 4000, 1100, 800, 5000, 1200,
                          15, 50, 10, 25, 300, 1000, 29491, 31130, 850, 509};
    for (int i = 0; i < 21; ++i)
        ScrivoRecord(RecordCommutazione(i), parole[i]);
    // Record 213 lies among the items' records but belongs to none of them. Text that is no number
    // proves that it is neither parsed nor rewritten.
    ScrivoTesto(213, "ABCDEF");
    const QByteArray prima = cartella.read("ORBMAPPA.TMP");
    ASSERT_TRUE(LeggoParametriCommutazione(File()));
    ASSERT_TRUE(SalvoParametriCommutazione(File()));
    QByteArray dopo = cartella.read("ORBMAPPA.TMP");
    EXPECT_EQ(dopo.size(), prima.size());
    // Records take 8 bytes each, so record n starts at byte (n - 1) * 8.
    EXPECT_EQ(dopo.mid(200 * 8, 22 * 8), prima.mid(200 * 8, 22 * 8));   // records 201..222
    EXPECT_EQ(Record(223), "000090");
    EXPECT_TRUE(shell::stato().ParametriModificati);

    // An edit changes its record alone; the values reopen as they were saved.
    Voce(3).Valore = 5;
    Voce(20).Valore = -21;
    // With the guided procedure active a successful save leaves the modified flag off; the save
    // before it had switched it on.
    shell::stato().ProceduraGuidataAttiva = true;
    ASSERT_TRUE(SalvoParametriCommutazione(File()));
    EXPECT_FALSE(shell::stato().ParametriModificati);
    EXPECT_EQ(Voce(3).ValoreSalvato, 5);
    EXPECT_EQ(Record(204), "000025");
    EXPECT_EQ(Record(222), "000508");
    EXPECT_EQ(Record(205), "000027");
    EXPECT_EQ(Record(213), "ABCDEF");
    // A copy by value, since the reset that follows clears the set it is compared with.
    const auto salvate = p.ParametriCommutazione;
    p.reset();
    ImpostoLimiti(p, true);
    ASSERT_TRUE(LeggoParametriCommutazione(File()));
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(Voce(i).Valore, salvate[std::size_t(i)].Valore) << i;
}

TEST_F(SetCommutazioneTest, SaveRefused_MissingFileOrWordThatDoesNotFit_NothingWrittenNothingSaved)
{
    ASSERT_TRUE(LeggoParametriCommutazione(File()));
    Voce(0).Valore = 7;
    EXPECT_FALSE(SalvoParametriCommutazione(cartella.file("NESSUNO.M93")));
    EXPECT_FALSE(cartella.exists("NESSUNO.M93"));
    // One word that does not fit stops the whole save: the good edit of item 0 must not reach the
    // file, and its saved value stays 0.
    Voce(5).Valore = 33000;
    const QByteArray prima = cartella.read("ORBMAPPA.TMP");
    EXPECT_FALSE(SalvoParametriCommutazione(File()));
    EXPECT_EQ(cartella.read("ORBMAPPA.TMP"), prima);
    EXPECT_EQ(Voce(0).ValoreSalvato, 0);
    EXPECT_FALSE(shell::stato().ParametriModificati);
}
