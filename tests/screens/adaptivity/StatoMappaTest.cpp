// The state-map editor on a stub view and a stand-in queue: which states may be typed, the keys
// over a selection, the commit online (rows queued in walking order, beep, time-out held) and
// offline (painting only), its refusals and aborts, and the link down.
#include "AmbienteArricchim.h"

#include "kline/Avvisi.h"
#include "screens/adaptivity/StatoMappa.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

using namespace screens;
using namespace provaarricchim;
using M = MappaArricchim;

namespace {

// Fills the colour grids before each test, so a cell the code under test leaves alone can be told
// from one it paints.
constexpr std::uint32_t Nessuno = 0x123456;   // a colour no state paints

// Each test starts from known maps, an empty message list and no recorded starts. Grid 2 holds the
// states being edited; grids 0 and 1 hold the two maps coloured from them. Tests select cells,
// type with Tasto, then commit and look at texts, colours and queue.
class StatoMappa : public AmbienteArricchim
{
protected:
    void SetUp() override
    {
        AmbienteArricchim::SetUp();
        screens::codaMessaggi().Svuoto();
        coda.avvii.clear();
        // States (r + c) % 8, as the ECU holds them; every cell of the other maps one colour.
        LeggoMappe([](int m, int r, int c) { return std::uint16_t(m == 2 ? (r + c) % 8 : 1000); });
        // Done after the maps are read, so any colour that reading may have left in the cells is
        // overwritten.
        for (auto &g : vista.colore)
            for (auto &riga : g)
                riga.fill(Nessuno);
        // Bit 16 set and configuration 0 are the pair that lets "7" be typed online; tests that
        // need it refused change one of the two.
        p.AbilSensoriLambda.Valore = 16;
        p.SondaLambda[0].ConfigSonda.Valore = 0;
        // The lambda holds this fixture's address and has no context object to end it, so the
        // connection is kept for TearDown to cut.
        avvisi = QObject::connect(&kline::avvisi(), &kline::Avvisi::segnalazione1,
                                  [this](const QString &t) { seconda.push_back(t); });
    }
    void TearDown() override
    {
        QObject::disconnect(avvisi);
        // The shell state outlives the fixture: left offline, it would send later tests down the
        // branch that skips the queue.
        shell::stato().ModoOffline = false;
        AmbienteArricchim::TearDown();
    }
    // The first pair is the corner where the selection starts and the second its far end. Either
    // may be the greater, and that sets the walking direction.
    void Seleziono(int r, int c, int rSel, int cSel) { vista.selezione[2] = {r, c, rSel, cSel}; }
    void Tasto(int t)
    {
        // TastoStato takes the key by reference and may set it to 0 when it consumes it, so it
        // gets a copy.
        int k = t;
        TastoStato(vista, k, prima);
    }
    QString Stato(int r, int c) const { return vista.testo[2][std::size_t(r)][std::size_t(c)]; }
    std::uint32_t Colore(int m, int r, int c) const { return vista.colore[std::size_t(m)][std::size_t(r)][std::size_t(c)]; }
    // Reads cell c of a row message: three header bytes, then 16-bit words, low byte first. Cell 2
    // is at bytes 7 and 8. The casts to unsigned stop a byte of 0x80 or more from being
    // sign-extended into the high half.
    static std::uint16_t Parola(const QByteArray &payload, int c)
    {
        return std::uint16_t(std::uint8_t(payload[3 + 2 * c]) | (std::uint8_t(payload[4 + 2 * c]) << 8));
    }

    // The text of the cell before editing. Tests take it from the selection's first corner before
    // typing, since the commit falls back on it.
    QString prima;
    std::vector<QString> seconda;
    QMetaObject::Connection avvisi;
};

TEST(StatoMappaAmmesso, ByEditionProbeAndConfiguration)
{
    struct Caso
    {
        const char *testo;
        bool kpw;
        int sensori, config;
        bool ammesso;
    };
    // "4" and "5" pass without a probe, and spaces around the digit are ignored. "2" and "6"
    // depend on the KPW flag alone. "7" needs bit 16 of the sensors, so 15 fails and 0x1F passes,
    // and a configuration of 0 or 2; 1 and 3 refuse it.
    const Caso casi[] = {
        {"4", false, 0, 0, true},   {"5", false, 0, 1, true},   {" 5 ", true, 0, 0, true},
        {"3", true, 16, 0, false},  {"0", true, 16, 0, false},  {"", true, 16, 0, false},
        {"x", true, 16, 0, false},  {"45", true, 16, 0, false}, {"2", true, 0, 0, true},
        {"2", false, 16, 0, false}, {"6", true, 0, 0, true},    {"6", false, 16, 0, false},
        {"7", false, 16, 0, true},  {"7", true, 0x1F, 2, true}, {"7", true, 0, 0, false},
        {"7", true, 15, 0, false},  {"7", true, 16, 1, false},  {"7", true, 16, 3, false},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(StatoMappaAmmesso(QString::fromLatin1(c.testo), c.kpw, c.sensori, c.config), c.ammesso)
            << c.testo << " kpw " << c.kpw << " " << c.sensori << " " << c.config;
}

TEST_F(StatoMappa, Ammesso_TheScreensValues_OnlineBeforeAndAfterTheLambdaAnswer_Offline)
{
    // At opening both online values are 0 until the 0xBA answer arrives.
    p.AbilSensoriLambda.Valore = 0;
    // The parameter file's value already has bit 16, yet "7" is refused below: online only the
    // value in AbilSensoriLambda counts.
    p.AbilSensori.Valore = 16;
    EXPECT_FALSE(StatoMappaAmmesso(QStringLiteral("7")));
    p.AbilSensoriLambda.Valore = 16;
    EXPECT_TRUE(StatoMappaAmmesso(QStringLiteral("7")));
    p.SondaLambda[0].ConfigSonda.Valore = 1;
    EXPECT_FALSE(StatoMappaAmmesso(QStringLiteral("7")));
    // Offline the parameter file's record 163 decides.
    shell::stato().ModoOffline = true;
    p.SondaLambda[0].ConfigSonda.Valore = 0;
    p.AbilSensoriLambda.Valore = 0;
    EXPECT_TRUE(StatoMappaAmmesso(QStringLiteral("7")));
    // The value 1 lacks bit 16. Until here the 16 set at the start of the test was still in force,
    // which is why "7" passed offline with the online value at 0.
    p.AbilSensori.Valore = 1;
    EXPECT_FALSE(StatoMappaAmmesso(QStringLiteral("7")));
    Edizione(QStringLiteral("93"));
    EXPECT_FALSE(StatoMappaAmmesso(QStringLiteral("2")));
    EXPECT_FALSE(StatoMappaAmmesso(QStringLiteral("6")));
    EXPECT_TRUE(StatoMappaAmmesso(QStringLiteral("4")));
}

TEST_F(StatoMappa, Keys_OnTheSelection_FillEmptyRefuse_TimeOutHeldAndGivenBack)
{
    Seleziono(2, 5, 2, 3);   // three cells, walked leftwards
    Tasto('5');
    for (int c : {3, 4, 5})
        EXPECT_EQ(Stato(2, c), "5") << c;
    // The neighbours on both sides keep their own states, 0 at column 6 and 4 at column 2, so the
    // fill stops at the selection's edges.
    EXPECT_EQ(Stato(2, 6), QString::number((2 + 6) % 8));
    EXPECT_EQ(Stato(2, 2), QString::number((2 + 2) % 8));
    ASSERT_FALSE(coda.statiDurante.empty());
    // The first state recorded during the key's work is off, and the time-out is on again
    // afterwards: it is held while the cells are rewritten.
    EXPECT_FALSE(coda.statiDurante.front());
    EXPECT_TRUE(coda.timeOut);

    Tasto('4');
    Tasto(platform::key::Back);
    for (int c : {3, 4, 5})
        EXPECT_EQ(Stato(2, c), "") << c;
    // A second Back finds the cells already empty and must leave them so.
    Tasto(platform::key::Back);
    EXPECT_EQ(Stato(2, 4), "");

    // "7" without probe 1, "2" and "6" outside KPW, other keys: nothing changes.
    Tasto('4');
    p.AbilSensoriLambda.Valore = 0;
    Edizione(QStringLiteral("93"));
    // The last two changes rule out "7", "2" and "6"; "3" is no admitted state and the other two
    // are not digits. The "4" typed before must survive each of them.
    for (int k : {int('7'), int('2'), int('6'), int('3'), int('a'), int('-')}) {
        Tasto(k);
        for (int c : {3, 4, 5})
            EXPECT_EQ(Stato(2, c), "4") << k;
    }
    // Typing alone starts no transmission; that is left to the commit.
    EXPECT_TRUE(coda.avvii.empty());
}

// Enter on an emptied selection is an undo. The first corner's old text goes into every selected
// cell: (3,3) held 6, so (4,4), which held 0, also ends as 6.
TEST_F(StatoMappa, SpaceThenEnter_TheSelectionBackToTheTextBefore_NothingSent)
{
    Seleziono(3, 3, 4, 4);
    prima = Stato(3, 3);
    Tasto(platform::key::Space);
    EXPECT_EQ(Stato(4, 4), "");
    int invio = platform::key::Return;
    TastoStato(vista, invio, prima);
    EXPECT_EQ(invio, 0) << "Enter is consumed";
    for (int r : {3, 4})
        for (int c : {3, 4})
            EXPECT_EQ(Stato(r, c), prima) << r << "," << c;
    EXPECT_TRUE(coda.avvii.empty());
    // A position of -1 means nothing has been put in the list.
    EXPECT_EQ(screens::codaMessaggi().PosizioneLista, -1);
    EXPECT_EQ(vista.beep, 0);
    EXPECT_FALSE(shell::stato().ModificheVideata);
    EXPECT_TRUE(coda.timeOut);
}

TEST_F(StatoMappa, Commit_RowsNineUpToFourQueuedInWalkingOrder_WholeRows_ColouredAndStarted)
{
    // Six rows, walked from 9 down to 4 because the selection starts at its lower end. Only column
    // 2 is edited.
    Seleziono(9, 2, 4, 2);
    prima = Stato(9, 2);
    Tasto('5');
    int invio = platform::key::Return;
    TastoStato(vista, invio, prima);

    const auto voci = Coda();
    ASSERT_EQ(voci.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const int r = 9 - i;
        const QByteArray &v = voci[std::size_t(i)].payload;
        // Three header bytes and 16 cells of two bytes make 35: the row travels whole even when
        // one cell changed.
        ASSERT_EQ(v.size(), 35);
        // The third byte carries the row as 0x30 + r, so row 9 is sent as 0x39.
        EXPECT_EQ(v.left(3), QByteArray::fromHex("3BBC") + char(0x30 + r));
        EXPECT_EQ(voci[std::size_t(i)].codice, 208);
        for (int c = 0; c < 16; ++c) {
            const int stato = c == 2 ? 5 : (r + c) % 8;
            ASSERT_EQ(Parola(v, c), stato) << r << "," << c;
            // A negative colour means the state has none, and the cell must then keep what it had.
            const qint32 atteso = shell::PrendoColoreStato(stato);
            for (int m : {0, 1})
                ASSERT_EQ(Colore(m, r, c), atteso < 0 ? Nessuno : std::uint32_t(atteso)) << m << " " << r << "," << c;
        }
    }
    EXPECT_EQ(Colore(0, 3, 2), Nessuno) << "a row outside the selection is not painted";
    // Six rows are queued but one start is made, with the first of them; the rest wait in the
    // list.
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload, voci[0].payload);
    EXPECT_EQ(coda.avvii[0].codice, 208);
    EXPECT_EQ(coda.avvii[0].timeOut, 2000);
    EXPECT_EQ(coda.avvii[0].intervallo, 100);
    // One beep for the whole commit, not one per row.
    EXPECT_EQ(vista.beep, 1);
    EXPECT_TRUE(shell::stato().ModificheVideata);
    EXPECT_EQ(s.TabUltimaModifica, SchedaStato);
    EXPECT_TRUE(coda.timeOut);
    EXPECT_FALSE(coda.statiDurante.front());
}

TEST_F(StatoMappa, Commit_AnEmptiedCellInALaterRowAborts_EarlierRowsKeepTheirColours_NothingSent)
{
    // Column 9 lies outside the selection, but rows are sent whole, so the gap still makes row 5
    // invalid.
    vista.testo[2][5][9] = QString();   // emptied earlier and never committed
    Seleziono(3, 0, 6, 0);
    prima = Stato(3, 0);
    Tasto('4');
    // Raised by hand so that the check below can see it cleared.
    s.AnnullamentoInCorso = true;
    ConfermoStato(vista, prima);
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_EQ(screens::codaMessaggi().PosizioneLista, -1);
    EXPECT_EQ(vista.beep, 0);
    EXPECT_FALSE(shell::stato().ModificheVideata);
    // Rows 3 and 4 pass and are painted, row 5 stops the walk and row 6 is not reached. The
    // accepted rows must not stay in the list either.
    EXPECT_EQ(Colore(0, 3, 0), std::uint32_t(shell::PrendoColoreStato(4)));
    EXPECT_EQ(Colore(1, 4, 0), std::uint32_t(shell::PrendoColoreStato(4)));
    EXPECT_EQ(Colore(0, 6, 0), Nessuno);
    EXPECT_FALSE(s.AnnullamentoInCorso) << "cleared by the rows accepted before the abort";
    EXPECT_TRUE(coda.timeOut);
}

TEST_F(StatoMappa, Commit_LinkDown_NothingSent_TheRowsBackFromTheEcuWithTheNotice)
{
    kline::stato().Collegato = false;
    Seleziono(1, 1, 2, 3);
    prima = Stato(1, 1);
    Tasto('5');
    ConfermoStato(vista, prima);
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_EQ(vista.beep, 0);
    // All 16 columns are compared, and the typed 5 is gone: (1,1) shows 2 again, as the ECU holds
    // it.
    for (int r : {1, 2})
        for (int c = 0; c < 16; ++c)
            ASSERT_EQ(Stato(r, c), QString::number((r + c) % 8)) << r << "," << c;
    // Two rows were selected, but the notice comes once.
    ASSERT_EQ(seconda.size(), 1u);
    EXPECT_EQ(seconda[0], shell::LeggoTesto(QStringLiteral("Arricchim"), QStringLiteral("NONSCRITTO")));
}

TEST_F(StatoMappa, Offline_CommitPaintsAndMarksTheScreen_NoQueueNoBeep)
{
    shell::stato().ModoOffline = true;
    // Offline this value, not the online one, decides whether "7" can be typed.
    p.AbilSensori.Valore = 16;
    Seleziono(0, 0, 0, 1);
    prima = Stato(0, 0);
    Tasto('7');
    ConfermoStato(vista, prima);
    EXPECT_EQ(Colore(0, 0, 1), std::uint32_t(shell::PrendoColoreStato(7)));
    EXPECT_EQ(Colore(1, 0, 0), std::uint32_t(shell::PrendoColoreStato(7)));
    EXPECT_TRUE(shell::stato().ModificheVideata);
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_TRUE(coda.statiDurante.empty()) << "offline the time-out is never touched";
    EXPECT_EQ(vista.beep, 0);
}

// The first argument is the text before, the second the text now. Spaces are ignored, so "4" and "
// 4" are equal and a lone space counts as empty. Emptying a filled cell is still a change to
// commit.
TEST(CommitUscendo, OnlyAChangedCellThatWasNotEmpty)
{
    EXPECT_TRUE(CommitUscendo(QStringLiteral("3"), QStringLiteral("4")));
    EXPECT_FALSE(CommitUscendo(QStringLiteral("4"), QStringLiteral(" 4")));
    EXPECT_FALSE(CommitUscendo(QString(), QStringLiteral("4")));
    EXPECT_FALSE(CommitUscendo(QStringLiteral(" "), QStringLiteral("4")));
    EXPECT_TRUE(CommitUscendo(QStringLiteral("4"), QString()));
}

} // namespace
