// The self-adaptivity writes on a stub view and a stand-in queue: MandoMappe, the changed
// rows, the petrol propagation, the enable boxes of both twins, the undo, the confirmations
// and the state grid's tooltip.
#include "AmbienteArricchim.h"

#include "ecu/Interprete.h"
#include "kline/Avvisi.h"
#include "shell/Conversioni.h"
#include "shell/Testi.h"

using namespace screens;
using namespace provaarricchim;
using M = MappaArricchim;

namespace {

class ScrittureArricchim : public AmbienteArricchim
{
protected:
    // The base fixture goes first because the loading below uses the state and stubs it prepares.
    void SetUp() override
    {
        AmbienteArricchim::SetUp();
        LettiDallaEcu();
        // The connection has no context object and its lambda captures this, so nothing would end
        // it when the fixture dies. The handle is kept for TearDown to disconnect.
        avvisi = QObject::connect(&kline::avvisi(), &kline::Avvisi::segnalazione1,
                                  [this](const QString &t) { seconda.push_back(t); });
    }
    // The maps as the start reads leave them, the queue empty.
    void LettiDallaEcu()
    {
        // Also called in the middle of a test to start a new case: state, queue and recorded
        // starts must all go, or the earlier case's words and messages would be counted again.
        s.reset();
        screens::codaMessaggi().Svuoto();
        coda.avvii.clear();
        // The tick, in microseconds, fixes every petrol number in these tests: word 1001 is 6.517
        // ms and shows as 6.52.
        shell::edizione().TickCentralina = 6.510417;
        // Petrol in order along rows and columns; enrichment factors of 1 % (1030) that a
        // re-conversion would change; states 0..7.
        LeggoMappe([](int m, int r, int c) {
            // Word 1030 is 1030/1024, shown as 1 %, but 1 % typed afresh converts to 1034. A cell
            // sent as 1034 therefore betrays a conversion from text where the word should have
            // been kept.
            return std::uint16_t(m == 0 ? 1001 + 20 * r + 3 * c : m == 1 ? 1030 : (r + c) % 8);
        });
        // Both enables on is the common starting point; tests that need another one set it
        // themselves.
        Abilitazioni(true, true);
    }
    void TearDown() override
    {
        QObject::disconnect(avvisi);
        AmbienteArricchim::TearDown();
    }
    // The byte after 3B BC names the map and row. The cast keeps it positive where char is signed.
    static int Sotto(const QByteArray &payload) { return std::uint8_t(payload[2]); }
    static std::uint16_t Parola(const QByteArray &payload, int c)
    {
        // Words start at byte 3, low byte first, so column c takes bytes 3 + 2c and 4 + 2c, and 16
        // of them make a payload of 35 bytes.
        return std::uint16_t(std::uint8_t(payload[3 + 2 * c]) | (std::uint8_t(payload[4 + 2 * c]) << 8));
    }
    std::vector<int> Sotti() const
    {
        std::vector<int> v;
        for (const Voce &voce : Coda())
            v.push_back(Sotto(voce.payload));
        return v;
    }
    // The link confirms the write in flight (the stand-in knows the codes still to send).
    void Confermo(const QByteArray &payload, int codice)
    {
        // Code and payload must be in place before the continuation runs, since it learns from
        // them which write was confirmed. 7B BC is the positive answer to a 3B BC write.
        richieste.codice = codice;
        richieste.inVolo = payload;
        ecu::ProseguoDopoScrittura(Hex("7BBC"));
    }
    // Every queued write confirmed in order, as the link sends them.
    void ConfermoCoda()
    {
        // Works on a copy, so the loop does not depend on what the confirmations do to the queue.
        const std::vector<Voce> voci = Coda();
        richieste.posizioneCoda = 0;
        richieste.daInviareCoda.clear();
        // The first message counts as already in flight, so the codes still to send begin with the
        // second. The end of a queue is recognised by this list running out.
        for (std::size_t i = 1; i < voci.size(); ++i)
            richieste.daInviareCoda.push_back(voci[i].codice);
        for (const Voce &v : voci)
            Confermo(v.payload, v.codice);
    }

    QMetaObject::Connection avvisi;
    std::vector<QString> seconda;
};

TEST_F(ScrittureArricchim, MandoMappe_49WritesInOrderWithTheirWords_EndedAndStarted)
{
    // 12.5 % becomes 1024 * 1.125 = 1152, the one word expected to differ from the ECU's.
    vista.testo[1][0][0] = QStringLiteral("12.5");   // one edited cell
    kline::stato().Collegato = false;                // started all the same
    MandoMappe(vista, 0, 0, true, CodiceArricchim::Arricchimento);
    const std::vector<Voce> voci = Coda();
    ASSERT_EQ(voci.size(), 49u);
    for (int i = 0; i < 48; ++i) {
        // Sixteen rows per map, in the order enrichment, petrol, state. Message 17, for instance,
        // is petrol row 1, with identifier 0x11 and code 207.
        const int m = i / 16, r = i % 16;
        const int attesi[] = {0x20, 0x10, 0x30};
        EXPECT_EQ(voci[std::size_t(i)].codice, 206 + m);
        EXPECT_EQ(Sotto(voci[std::size_t(i)].payload), attesi[m] + r);
        ASSERT_EQ(voci[std::size_t(i)].payload.size(), 35);
        const M mappa = m == 0 ? M::Arricchimento : m == 1 ? M::Benzina : M::Stato;
        for (int c = 0; c < 16; ++c) {
            // The edited cell is checked on its own after the loop.
            if (i == 0 && c == 0)
                continue;
            EXPECT_EQ(Parola(voci[std::size_t(i)].payload, c), s.ParoleEcu[std::size_t(mappa)][std::size_t(r)][std::size_t(c)]);
        }
    }
    EXPECT_EQ(Parola(voci[0].payload, 0), 1152);
    // The enable byte closes the queue, after all 48 rows; 0F means both enables on.
    EXPECT_EQ(voci[48].payload, Hex("3BBC400F"));
    EXPECT_EQ(voci[48].codice, 209);
    // -1 marks the end of the list, right after its 49 entries.
    EXPECT_EQ(screens::codaMessaggi().CodiceLista[49], -1);
    // One start for the whole queue: the first message goes out and the others wait in the list
    // for their turn.
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload, voci[0].payload);
    EXPECT_EQ(coda.avvii[0].codice, 206);
    EXPECT_EQ(coda.avvii[0].timeOut, 2000);
    EXPECT_EQ(coda.avvii[0].intervallo, 100);
    ASSERT_FALSE(coda.statiDurante.empty());
    EXPECT_FALSE(coda.statiDurante.front());
    EXPECT_TRUE(coda.timeOut);
    EXPECT_EQ(screens::codaMessaggi().PosizioneLista, 0);

    coda.avvii.clear();
    // With the fourth argument false nothing is started and the list position stays at -1.
    MandoMappe(vista, 0, 0, false, CodiceArricchim::Arricchimento);
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_EQ(screens::codaMessaggi().PosizioneLista, -1);
}

TEST_F(ScrittureArricchim, ChangedRows_Enrichment_OnlyRowsDifferingFromTheEcu)
{
    vista.scheda = SchedaArricchimento;
    // -50 % is 1024 * 0.5 = 512 and 50 % is 1024 * 1.5 = 1536, the words expected in rows 3 and 9.
    vista.testo[1][3][4] = QStringLiteral("-50");
    vista.testo[1][9][0] = QStringLiteral("50");
    vista.testo[1][11][1] = QStringLiteral("1");      // typed what it shows: no change
    MandoRigheModificate(vista);
    const std::vector<Voce> voci = Coda();
    ASSERT_EQ(voci.size(), 2u);
    EXPECT_EQ(Sotti(), (std::vector<int>{0x23, 0x29}));
    EXPECT_EQ(voci[0].codice, 206);
    EXPECT_EQ(Parola(voci[0].payload, 4), 512);
    EXPECT_EQ(Parola(voci[0].payload, 5), 1030);      // untouched cells keep their words
    EXPECT_EQ(Parola(voci[1].payload, 0), 1536);
    EXPECT_EQ(coda.avvii.size(), 1u);
    EXPECT_TRUE(vista.schedeAbilitate);

    // Nothing differs: nothing sent, the queue cleared.
    coda.avvii.clear();
    // Typing back the shown 1 restores equality with word 1030, although 1 % by itself would
    // convert to 1034: the comparison respects what the cell shows.
    vista.testo[1][3][4] = QStringLiteral("1");
    vista.testo[1][9][0] = QStringLiteral("1");
    MandoRigheModificate(vista);
    EXPECT_TRUE(coda.avvii.empty());
    // An empty result has to clear the old queue as well, or the two rows of the earlier send
    // would still be listed.
    EXPECT_EQ(screens::codaMessaggi().PosizioneLista, -1);
    EXPECT_EQ(screens::codaMessaggi().CodiceLista[0], -1);
}

TEST_F(ScrittureArricchim, ChangedRows_Petrol_EditedRowThenPropagatedRowsInVisitOrder)
{
    struct Caso
    {
        const char *nome;
        int direzione, riga, colonna;
        QString valore;
        std::vector<int> righe;
    };
    // 9.00 is about word 1382, above the map's highest, 1346, so rows 5 to 15 all change. 1.00 is
    // about word 154, below every word read, so rows 5 to 0 change and are sent going upwards.
    // 7.18 is about word 1103, not above the cells to its right or below, so it moves no other
    // cell.
    const Caso casi[] = {
        // Carried down the column and up it as well: every row from the edited one on.
        {"raised", 1, 5, 2, QStringLiteral("9.00"), {0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F}},
        {"lowered", 2, 5, 13, QStringLiteral("1.00"), {0x15, 0x14, 0x13, 0x12, 0x11, 0x10}},
        {"raised in order", 1, 5, 2, QStringLiteral("7.18"), {0x15, 0x17}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        LettiDallaEcu();
        vista.scheda = SchedaBenzina;
        // Row 7 is out of order from column 2 on, row 2 before column 13.
        vista.testo[0][7][3] = QStringLiteral("1.00");
        // A raise visits rows downwards from the edited one and a lowering visits them upwards.
        // This text is therefore not sent by the two raises, nor is row 7's by the lowering,
        // although both differ from the ECU.
        vista.testo[0][2][10] = QStringLiteral("99.00");
        // Direction 1 is a raise and 2 a lowering. Together with the row and column it describes
        // one edit, and sending uses it up: the checks below expect 0 and -1 afterwards.
        s.DirezioneModifica = c.direzione;
        s.RigaGriglia = c.riga;
        s.ColonnaGriglia = c.colonna;
        vista.testo[0][std::size_t(c.riga)][std::size_t(c.colonna)] = c.valore;
        MandoRigheModificate(vista);
        EXPECT_EQ(Sotti(), c.righe);
        for (const Voce &v : Coda())
            EXPECT_EQ(v.codice, 207);
        EXPECT_EQ(s.DirezioneModifica, 0);
        EXPECT_EQ(s.RigaGriglia, -1);
        EXPECT_EQ(s.MappaBenzina[std::size_t(c.riga)][std::size_t(c.colonna)].Valore,
                  shell::ConvertoTestoInNumero(c.valore));
        // The undo plane took the map as it was before the change.
        EXPECT_EQ(s.PianoAnnulla(M::Benzina)[std::size_t(c.riga)][std::size_t(c.colonna)].Parola,
                  s.ParoleEcu[0][std::size_t(c.riga)][std::size_t(c.colonna)]);
    }
}

TEST_F(ScrittureArricchim, ChangedRows_PetrolRaised_CarriesRightAndTheOtherCellsKeepTheirWords)
{
    vista.scheda = SchedaBenzina;
    s.DirezioneModifica = 1;
    s.RigaGriglia = 0;
    s.ColonnaGriglia = 1;
    // 6.62 ms is word 1017. The cell below holds 1024 and shows 6.67, so the carry stops within
    // row 0 and a single row is sent.
    vista.testo[0][0][1] = QStringLiteral("6.62");    // above columns 2..5 of row 0, below the cell under it
    MandoRigheModificate(vista);
    const std::vector<Voce> voci = Coda();
    ASSERT_EQ(voci.size(), 1u);
    const std::uint16_t nuova = std::uint16_t(shell::ConvertoMsInTick(6.62));
    EXPECT_EQ(Parola(voci[0].payload, 0), 1001);
    EXPECT_EQ(Parola(voci[0].payload, 1), nuova);
    // Column 5 holds 1016, shown as 6.61, and is raised to 1017; column 6 holds 1019, shown as
    // 6.63, and keeps its word.
    for (int c = 2; c < 16; ++c) {
        const std::uint16_t letta = std::uint16_t(1001 + 3 * c);
        if (ValoreMostrato(M::Benzina, letta) < 6.62)
            EXPECT_EQ(Parola(voci[0].payload, c), nuova) << c;
        else
            EXPECT_EQ(Parola(voci[0].payload, c), letta) << c;
    }
}

TEST_F(ScrittureArricchim, ChangedRows_LinkDown_RowsBackToTheEcuWithANotice)
{
    kline::stato().Collegato = false;
    // Taken before the attempt, because a refused write must leave the undo plane untouched.
    const Mappa16x16 annulla = s.PianoAnnulla(M::Benzina);
    vista.scheda = SchedaBenzina;
    s.DirezioneModifica = 1;
    s.RigaGriglia = 4;
    s.ColonnaGriglia = 4;
    // 20.00 is higher than every cell of the map, so the carry would overwrite the rest of the
    // row. The check on column 15 shows that carried cells go back too, not just the typed one.
    vista.testo[0][4][4] = QStringLiteral("20.00");
    MandoRigheModificate(vista);
    EXPECT_TRUE(coda.avvii.empty());
    // 1001 + 80 + 12 is the word read for row 4, column 4.
    EXPECT_EQ(vista.testo[0][4][4], TestoCella(M::Benzina, ValoreMostrato(M::Benzina, 1001 + 80 + 12)));
    EXPECT_EQ(vista.testo[0][4][15], TestoCella(M::Benzina, ValoreMostrato(M::Benzina, 1001 + 80 + 45)));
    EXPECT_EQ(s.MappaBenzina[4][4], s.PianoDaInviare(M::Benzina)[4][4]);
    EXPECT_EQ(s.PianoAnnulla(M::Benzina), annulla);
    ASSERT_EQ(seconda.size(), 1u);
    EXPECT_EQ(seconda[0], shell::LeggoTesto(QStringLiteral("Arricchim"), QStringLiteral("NONSCRITTO")));
    // Without this, a key missing from the text file could pass the comparison above as two equal
    // empty texts.
    EXPECT_FALSE(seconda[0].isEmpty());

    // The same refusal on the enrichment tab, which takes no direction or position and adds a
    // second notice.
    vista.scheda = SchedaArricchimento;
    vista.testo[1][2][2] = QStringLiteral("10");
    MandoRigheModificate(vista);
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_EQ(vista.testo[1][2][2], QStringLiteral("1"));
    EXPECT_EQ(seconda.size(), 2u);
}

TEST(PropagazioneBenzina, TheRowsOfThePart)
{
    // Cells not given show 50.00, higher than nearly all the values tried, so a raise in row 0
    // normally finds nothing to carry in the rows below.
    auto riga = [](std::initializer_list<const char *> testi) {
        GrigliaTesti g;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                g[std::size_t(r)][std::size_t(c)] = {QStringLiteral("50.00"), 5000 + r};
        int c = 0;
        for (const char *t : testi)
            g[0][std::size_t(c++)] = {QString::fromLatin1(t), 100 + c};
        return g;
    };
    struct Caso
    {
        const char *nome;
        std::initializer_list<const char *> prima;
        int colonna, direzione;
        std::vector<const char *> dopo;
        std::vector<int> righe;
    };
    // In the first case 4.00 overwrites 3.00 and 3.50 to its right and stops at 5.00. In the
    // second, 1.50 pulls the 2.00 on its left down and leaves 1.00. The edited row is reported
    // even when no other cell moves; direction 0 reports none.
    const Caso casi[] = {
        {"raised", {"1.00", "4.00", "3.00", "3.50", "5.00"}, 1, 1, {"1.00", "4.00", "4.00", "4.00", "5.00"}, {0}},
        {"lowered", {"1.00", "2.00", "1.50", "4.00"}, 2, 2, {"1.00", "1.50", "1.50", "4.00"}, {0}},
        {"in order", {"1.00", "2.50", "3.00"}, 1, 1, {"1.00", "2.50", "3.00"}, {0}},
        {"column 15 raised", {"1.00"}, 15, 1, {"1.00"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"column 0 lowered", {"60.00"}, 0, 2, {"60.00"}, {0}},
        {"no direction", {"9.00", "1.00"}, 0, 0, {"9.00", "1.00"}, {}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        GrigliaTesti g = riga(c.prima);
        const Propagazione p = PropagoModifica(g, 0, c.colonna, c.direzione);
        for (std::size_t i = 0; i < c.dopo.size(); ++i)
            EXPECT_EQ(g[0][i].Testo, QString::fromLatin1(c.dopo[i])) << i;
        if (c.direzione == 1 && c.colonna == 15)
            EXPECT_EQ(p.Righe.size(), 1u);
        else
            EXPECT_EQ(p.Righe, c.righe);
    }
    // A copied cell carries the word its neighbour goes out as (the edited cell's is its new
    // value's); a raise above the cells below carries down the column over them too.
    auto cella = [](std::int32_t parola) {
        // Builds a cell whose text and word agree, as after a read.
        return CellaTesto{TestoCella(M::Benzina, ValoreMostrato(M::Benzina, parola)), parola};
    };
    GrigliaTesti g = riga({"1.00", "4.00", "3.00"});
    // Both cells show less than 4.00, so the raise must go down column 1 and then right along row
    // 1. Row 2 is still at 50.00 and ends the carry.
    g[1][1] = cella(300);
    g[1][2] = cella(150);
    const Propagazione p = PropagoModifica(g, 0, 1, 1);
    // The edited cell still has its old word beside the new text. Copying that word would send the
    // neighbour a value that does not match the 4.00 it shows.
    EXPECT_EQ(g[0][2].Parola, ParolaDi(M::Benzina, 4.00));
    for (int c = 1; c <= 2; ++c) {
        EXPECT_EQ(g[1][std::size_t(c)].Testo, QStringLiteral("4.00")) << c;
        EXPECT_EQ(g[1][std::size_t(c)].Parola, ParolaDi(M::Benzina, 4.00)) << c;
    }
    EXPECT_EQ(p.Righe, (std::vector<int>{0, 1}));
    // Row 15 lowered visits upwards to row 0, carrying up the column over every higher cell.
    GrigliaTesti h = riga({});
    h[15][3] = {QStringLiteral("1.00"), 1};
    // Column 3 of row 9 already equals the carried value, but the visit may not stop there: cells
    // to its left and rows above it are still at 50.00 and have to come down.
    h[9][3] = {QStringLiteral("1.00"), 2};
    EXPECT_EQ(PropagoModifica(h, 15, 3, 2).Righe, (std::vector<int>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(h[9][0].Testo, QStringLiteral("1.00"));
    EXPECT_EQ(h[0][3].Testo, QStringLiteral("1.00"));
}

// With a tick of 6.510417 us two words show as one time (537 and 538 as 3.50, 1001 and 1002 as
// 6.52): the carry compares the words next to the value it carries, so the row never turns
// back in the ECU; cells the change does not reach keep their words.
TEST(PropagazioneBenzina, TheCarryComparesWords_TheRowNeverTurnsBackInTheEcu)
{
    // The tick belongs to the shared edition object, so it is saved here and put back at the end
    // for the tests that follow.
    const double tick = shell::edizione().TickCentralina;
    shell::edizione().TickCentralina = 6.510417;
    auto cella = [](std::int32_t parola) {
        return CellaTesto{TestoCella(M::Benzina, ValoreMostrato(M::Benzina, parola)), parola};
    };
    // Passing the cell's own word lets an untouched cell keep it. Word 950 shows as 6.18, which
    // taken alone would convert to 949.
    auto parole = [](const GrigliaTesti &g, int r) {
        std::vector<std::int32_t> v;
        for (int c = 0; c < 16; ++c)
            v.push_back(ParolaDi(M::Benzina, shell::ConvertoTestoInNumero(g[std::size_t(r)][std::size_t(c)].Testo),
                                 g[std::size_t(r)][std::size_t(c)].Parola));
        return v;
    };
    struct Caso
    {
        const char *nome;
        int direzione, colonna;
        QString digitato;
        std::vector<std::int32_t> prima, dopo;
    };
    const std::vector<std::int32_t> in9(9, 538);
    // 3.50 typed converts to 538, so the 537 further right, which also shows 3.50, must be lifted
    // or the row would fall by one. Likewise 6.52 typed is 1001, and the 1002 on its left has to
    // come down.
    const Caso casi[] = {
        // 3.5 raised at column 0 over nine lower cells, then a 3.50 of word 537, then 3.60.
        {"raised", 1, 0, QStringLiteral("3.50"),
         {300, 400, 401, 402, 403, 404, 405, 406, 407, 408, 537, 553, 560, 570, 580, 590},
         {538, 538, 538, 538, 538, 538, 538, 538, 538, 538, 538, 553, 560, 570, 580, 590}},
        // Shown in order already: the 6.52 of word 1002 left of a 6.52 typed (1001) takes 1001.
        {"lowered", 2, 5, QStringLiteral("6.52"),
         {900, 950, 990, 1000, 1002, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000, 2100},
         {900, 950, 990, 1000, 1001, 1001, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000, 2100}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        GrigliaTesti g;
        // The other rows lie 2000 words higher, out of reach of a carry that starts in row 0.
        for (int r = 0; r < 16; ++r)
            for (int k = 0; k < 16; ++k)
                g[std::size_t(r)][std::size_t(k)] = cella(c.prima[std::size_t(k)] + (r == 0 ? 0 : 2000));
        g[0][std::size_t(c.colonna)].Testo = c.digitato;   // the value typed, its old word kept
        // Recorded after the typed value is set and before the carry, to prove that row 1 is left
        // as it was.
        const std::vector<std::int32_t> sotto = parole(g, 1);
        PropagoModifica(g, 0, c.colonna, c.direzione);
        EXPECT_EQ(parole(g, 0), c.dopo);
        EXPECT_EQ(parole(g, 1), sotto) << "a row the carry does not reach";
        // The rule the carry exists for: words never decrease from one column to the next.
        for (int k = 1; k < 16; ++k)
            EXPECT_LE(parole(g, 0)[std::size_t(k - 1)], parole(g, 0)[std::size_t(k)]) << k;
    }
    shell::edizione().TickCentralina = tick;
}

TEST_F(ScrittureArricchim, Boxes_RefusedWithoutRpmSignalOrThrottle_AlsoWhenSwitchingOff)
{
    // Each case has exactly one of the two settings different from 1, so either alone is enough
    // for a refusal, whether the value is 0 or 2.
    struct Caso
    {
        double segnale, sensori;
        CasellaArricchim casella;
        bool nuovo;
    } const casi[] = {{2, 1, CasellaArricchim::AbilTab, false}, {1, 0, CasellaArricchim::AbilMB, false},
                      {0, 1, CasellaArricchim::AbilMB, false}, {1, 2, CasellaArricchim::AbilTab, false}};
    for (const Caso &c : casi) {
        p.SegnaleGiri.Valore = c.segnale;
        p.AbilSensori.Valore = c.sensori;
        // Settings and stubs live on between cases; emptying the list keeps the count at one
        // question per click.
        domande.clear();
        vista.Clicco(c.casella, c.nuovo);
        // The click unticks the box, and the refusal has to tick it again without changing either
        // enable or writing anything.
        EXPECT_TRUE(vista.spuntata[c.casella]);
        EXPECT_TRUE(vista.abilitata[c.casella]);
        EXPECT_EQ(p.AbilArricchimento[0].Valore, 1);
        EXPECT_EQ(p.AbilArricchimento[1].Valore, 1);
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo, shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_71")));
        EXPECT_FALSE(domande[0].testo.isEmpty());
        EXPECT_EQ(domande[0].codice, 64);
        EXPECT_EQ(domande[0].titolo, shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")));
        EXPECT_TRUE(coda.avvii.empty());
        EXPECT_FALSE(vista.annullaUltima);
    }
}

TEST_F(ScrittureArricchim, Boxes_UntickingTableWithBothOnWrites00_UndoWrites0F)
{
    // Starts on a tab that the click is about to disable, to check that the view leaves it for the
    // state tab.
    vista.scheda = SchedaBenzina;
    vista.Clicco(CasellaArricchim::AbilTab, false);
    ASSERT_EQ(coda.avvii.size(), 1u);
    // The byte is 00 and not 0A, because switching the table off takes self-adaptivity off with
    // it.
    EXPECT_EQ(coda.avvii[0].payload, Hex("3BBC4000"));
    EXPECT_EQ(coda.avvii[0].codice, 209);
    EXPECT_FALSE(vista.spuntata[CasellaArricchim::AbilMB]);
    EXPECT_FALSE(vista.abilitata[CasellaArricchim::AbilMB]);
    EXPECT_FALSE(vista.schedaAbilitata[SchedaBenzina]);
    EXPECT_FALSE(vista.schedaAbilitata[SchedaArricchimento]);
    EXPECT_EQ(vista.scheda, SchedaStato);
    EXPECT_TRUE(vista.annullaUltima);
    EXPECT_TRUE(s.ModificaAnnullabile);
    EXPECT_FALSE(vista.Ha("ClickDaCodice"));

    // The undo brings back both enables with one write. The recorded starts add up to two, but the
    // queue holds a single message since the undo replaces the first one.
    ClickAnnullaUltima(vista);
    ASSERT_EQ(coda.avvii.size(), 2u);
    EXPECT_EQ(Coda().size(), 1u);
    EXPECT_EQ(coda.avvii[1].payload, Hex("3BBC400F"));
    EXPECT_TRUE(vista.spuntata[CasellaArricchim::AbilTab]);
    EXPECT_TRUE(vista.spuntata[CasellaArricchim::AbilMB]);
    EXPECT_TRUE(vista.abilitata[CasellaArricchim::AbilMB]);
    EXPECT_TRUE(vista.schedaAbilitata[SchedaBenzina]);
    EXPECT_TRUE(vista.schedaAbilitata[SchedaArricchimento]);
    EXPECT_FALSE(vista.annullaUltima);
    // AnnullamentoInCorso marks the write in flight as an undo, so its confirmation does not offer
    // to undo again.
    EXPECT_TRUE(s.AnnullamentoInCorso);
    EXPECT_FALSE(s.ModificaAnnullabile);
    EXPECT_FALSE(vista.Ha("ClickDaCodice"));
}

TEST_F(ScrittureArricchim, Boxes_TickingBytes_TableOnly05_SelfAdaptivityBack0F)
{
    // With the table off the self-adaptivity box is disabled; ticking the table opens it, which
    // the second click needs.
    Abilitazioni(false, false);
    vista.Clicco(CasellaArricchim::AbilTab, true);
    EXPECT_TRUE(vista.abilitata[CasellaArricchim::AbilMB]);
    EXPECT_TRUE(vista.schedaAbilitata[SchedaArricchimento]);
    vista.Clicco(CasellaArricchim::AbilMB, true);
    ASSERT_EQ(coda.avvii.size(), 2u);
    // Bits 0 and 2 follow the table and bits 1 and 3 self-adaptivity: 05 is the table alone, 0F
    // both.
    EXPECT_EQ(coda.avvii[0].payload, Hex("3BBC4005"));
    EXPECT_EQ(coda.avvii[1].payload, Hex("3BBC400F"));
    // A click that brings no change and a click on a disabled box must both be ignored, so the
    // count of starts stays at two.
    vista.Clicco(CasellaArricchim::AbilMB, true);    // already its record's value
    vista.abilitata[CasellaArricchim::AbilMB] = false;
    vista.Clicco(CasellaArricchim::AbilMB, false);   // disabled
    EXPECT_EQ(coda.avvii.size(), 2u);
    EXPECT_EQ(ByteAbilitazione(false, true), 0x0A);
}

TEST_F(ScrittureArricchim, Boxes_LinkDown_BoxGoesBackWithANotice)
{
    kline::stato().Collegato = false;
    vista.Clicco(CasellaArricchim::AbilTab, false);
    // The box and its record go back together. If one of them kept the new value, screen and ECU
    // would disagree about the enable.
    EXPECT_TRUE(vista.spuntata[CasellaArricchim::AbilTab]);
    EXPECT_EQ(p.AbilArricchimento[0].Valore, 1);
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_FALSE(vista.annullaUltima);
    EXPECT_EQ(seconda.size(), 1u);
    EXPECT_TRUE(domande.empty());
}

TEST_F(ScrittureArricchim, Boxes_Offline_EnablesChangeWithoutWritesAndTheUndoDoesNothing)
{
    // Offline the missing link is no error: enables change in memory, no notice appears and no
    // write is queued.
    shell::stato().ModoOffline = true;
    kline::stato().Collegato = false;
    vista.nome = QStringLiteral("ArricchimOff");
    vista.Clicco(CasellaArricchim::AbilTab, false);
    EXPECT_EQ(p.AbilArricchimento[0].Valore, 0);
    EXPECT_EQ(p.AbilArricchimento[0].ValorePrecedente, 1);
    EXPECT_EQ(p.AbilArricchimento[1].Valore, 0);
    EXPECT_FALSE(vista.annullaUltima);
    EXPECT_TRUE(seconda.empty());
    // There is no write to take back offline, so the enable stays at 0.
    ClickAnnullaUltima(vista);
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_EQ(p.AbilArricchimento[0].Valore, 0);
    // 13 is the Enter key, treated as Tab here; 9 is Tab itself and is left alone.
    EXPECT_TRUE(InvioComeTab(13));
    EXPECT_FALSE(InvioComeTab(9));
}

TEST_F(ScrittureArricchim, Undo_PredefinedMaps_49WritesPetrolEnrichmentStateEnable_PlanesStay)
{
    // This flag makes the undo send the three complete maps and the enable byte, where an ordinary
    // undo sends one map.
    s.MappePredefiniteCaricate = true;
    for (int c = 0; c < 16; ++c)
        vista.testo[0][0][std::size_t(c)] = QStringLiteral("30.00");   // the loaded file
    s.PianoAnnulla(M::Stato)[2][3] = CellaPiano(M::Stato, 5);
    // Copies of both sets of planes, compared again after all 49 confirmations.
    const auto annulla = s.Annulla;
    const auto daInviare = s.DaInviare;
    vista.annullaUltima = true;
    ClickAnnullaUltima(vista);
    const std::vector<Voce> voci = Coda();
    ASSERT_EQ(voci.size(), 49u);
    // The undo sends petrol first, then enrichment and state, so the codes run 207, 206, 208,
    // unlike MandoMappe's 206, 207, 208.
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(voci[std::size_t(i)].codice, (std::array<int, 3>{207, 206, 208})[std::size_t(i / 16)]);
    EXPECT_EQ(Sotto(voci[0].payload), 0x10);
    EXPECT_EQ(Sotto(voci[16].payload), 0x20);
    EXPECT_EQ(Sotto(voci[32].payload), 0x30);
    EXPECT_EQ(voci[48].codice, 209);
    // Column 5 goes out as 1016, the word of the undo plane, and not as the 30.00 on screen.
    EXPECT_EQ(Parola(voci[0].payload, 5), 1001 + 15);
    EXPECT_EQ(Parola(voci[16].payload, 5), 1030);
    EXPECT_EQ(vista.testo[2][2][3], QStringLiteral("5"));
    // State 5 is red, and the state colours appear on both coloured grids. Cell 0,0 holds state 0,
    // which has no colour, and takes the grid's own.
    EXPECT_EQ(vista.colore[0][2][3], 0x0000FFu);
    EXPECT_EQ(vista.colore[1][2][3], 0x0000FFu);
    EXPECT_EQ(vista.colore[1][0][0], ColoreGriglia);
    EXPECT_EQ(s.MappaBenzina, s.PianoAnnulla(M::Benzina));
    EXPECT_FALSE(s.MappePredefiniteCaricate);
    EXPECT_TRUE(s.AnnullamentoInCorso);
    EXPECT_FALSE(vista.annullaUltima);
    EXPECT_EQ(vista.clessidre, 1);
    ASSERT_EQ(coda.avvii.size(), 1u);

    // The queue ends with the enable byte, so no row code closes it and the planes do not move.
    ConfermoCoda();
    EXPECT_EQ(s.Annulla, annulla);
    EXPECT_EQ(s.DaInviare, daInviare);
    EXPECT_FALSE(vista.annullaUltima);
}

TEST_F(ScrittureArricchim, Undo_LastCellChangeOnItsTab)
{
    vista.scheda = SchedaStato;
    // The last change was made on another tab than the one shown, so the undo has to go to that
    // tab first and then forget it.
    s.TabUltimaModifica = SchedaArricchimento;
    s.PianoAnnulla(M::Arricchimento)[1][1] = CellaPiano(M::Arricchimento, 1100);
    vista.testo[1][1][1] = QStringLiteral("40");
    ClickAnnullaUltima(vista);
    EXPECT_EQ(vista.scheda, SchedaArricchimento);
    EXPECT_EQ(s.TabUltimaModifica, NessunaScheda);
    const std::vector<Voce> voci = Coda();
    // An ordinary undo sends all 16 rows of the map, not just the one that differs.
    ASSERT_EQ(voci.size(), 16u);
    EXPECT_EQ(voci[1].codice, 206);
    // Word 1100 is 7.4 % and shows as 7. The payload carries 1100 itself; going through the text
    // would give 1096.
    EXPECT_EQ(Parola(voci[1].payload, 1), 1100);
    EXPECT_EQ(vista.testo[1][1][1], QStringLiteral("7"));
}

TEST_F(ScrittureArricchim, Confirmations_PlanesMoveOnlyAtTheEndOfARowQueue)
{
    vista.scheda = SchedaArricchimento;
    vista.testo[1][3][3] = QStringLiteral("10");
    vista.testo[1][6][0] = QStringLiteral("-10");
    MandoRigheModificate(vista);
    ASSERT_EQ(Coda().size(), 2u);
    const auto daInviare = s.PianoDaInviare(M::Arricchimento);

    // One code still to send: the first confirmation is not the end of the queue.
    richieste.daInviareCoda = {206};
    Confermo(Coda()[0].payload, 206);
    EXPECT_EQ(s.PianoDaInviare(M::Arricchimento), daInviare);      // one more row to go
    // 10 % is 1126.4, rounded to 1126; -10 % in the other row is 921.6, rounded to 922. The ECU
    // words follow each confirmation at once, while the planes wait for the last.
    EXPECT_EQ(s.ParoleEcu[1][3][3], 1126);                          // but the ECU holds it
    EXPECT_FALSE(vista.annullaUltima);
    Confermo(Coda()[1].payload, 206);
    // At the end the planes shift by one step: what was last sent becomes the undo, and the
    // confirmed map takes its place.
    EXPECT_EQ(s.PianoAnnulla(M::Arricchimento), daInviare);
    EXPECT_EQ(s.PianoDaInviare(M::Arricchimento)[3][3].Valore, 10);
    // The neighbour of an edited cell keeps 1030 through the shift, not the 1034 its text would
    // give.
    EXPECT_EQ(ParolaDi(M::Arricchimento, s.PianoDaInviare(M::Arricchimento)[3][4]), 1030);
    EXPECT_EQ(s.ParoleEcu[1][6][0], 922);
    EXPECT_TRUE(vista.annullaUltima);
    EXPECT_TRUE(vista.Ha("Abilito"));
    EXPECT_EQ(richieste.codice, -1);
    EXPECT_TRUE(richieste.possoInviare);

    // A queue that ends with the enable byte leaves the planes as they are.
    const auto piani = s.DaInviare;
    // Reset by hand, so that a true value afterwards could come just from the queue now confirmed.
    vista.annullaUltima = false;
    MandoMappe(vista, 0, 0, true, CodiceArricchim::Arricchimento);
    ConfermoCoda();
    EXPECT_EQ(s.DaInviare, piani);
    EXPECT_FALSE(vista.annullaUltima);
    EXPECT_FALSE(vista.Ha("ChiudoMenu"));
    EXPECT_EQ(s.AbilitazioneEcu, 0x0F);
}

TEST_F(ScrittureArricchim, Confirmations_209ClosesOnlyWithChiusuraDopoInvio)
{
    // All four combinations: without ChiusuraDopoInvio nothing closes, and with it the guided
    // procedure decides which of the two closings runs.
    for (bool chiusura : {false, true}) {
        for (bool guidata : {false, true}) {
            vista.eventi.clear();
            s.ChiusuraDopoInvio = chiusura;
            shell::stato().ProceduraGuidataAttiva = guidata;
            richieste.daInviareCoda.clear();
            Confermo(Hex("3BBC4005"), 209);
            EXPECT_EQ(vista.Ha("ChiudoMenu"), chiusura && !guidata);
            EXPECT_EQ(vista.Ha("ChiudoGuidata"), chiusura && guidata);
            // The request is used up by this confirmation, so a later enable write does not close
            // the screen.
            EXPECT_FALSE(s.ChiusuraDopoInvio);
            EXPECT_TRUE(vista.Ha("Abilito"));
            EXPECT_EQ(s.AbilitazioneEcu, 5);
        }
    }
    // Another code is not this arm's.
    vista.eventi.clear();
    // The same payload under code 210 must not enable the view, so the code decides and not the
    // bytes.
    Confermo(Hex("3BBC4005"), 210);
    EXPECT_FALSE(vista.Ha("Abilito"));
}

TEST_F(ScrittureArricchim, Undo_AfterARowQueueEndsWithUndo_ButtonStaysDisabled)
{
    vista.scheda = SchedaBenzina;
    // An ordinary row queue would enable the undo button when it ends. Here the rows are
    // themselves an undo, so the view is enabled again but the button is not.
    ClickAnnullaUltima(vista);
    ConfermoCoda();
    EXPECT_FALSE(vista.annullaUltima);
    EXPECT_TRUE(vista.Ha("Abilito"));
}

TEST_F(ScrittureArricchim, Tooltip_ByEditionProbeAndConfiguration)
{
    struct Caso
    {
        const char *edizione;
        int sonda;
        double config;
        // Edition 93 KPW has a text of its own. In edition 93 the second text needs probe 0 and a
        // configuration other than 0, fractions such as 3.2 included; the remaining cases get the
        // first.
        const char *chiave;
    } const casi[] = {{"93 KPW", 0, 1, "MAPPASTATO.TOOLTIPTEXT"}, {"93", 0, 1, "MAPPASTATO.TOOLTIPTEXT2"},
                      {"93", 0, 0, "MAPPASTATO.TOOLTIPTEXT1"},   {"93", 1, 1, "MAPPASTATO.TOOLTIPTEXT1"},
                      {"93", 0, 3.2, "MAPPASTATO.TOOLTIPTEXT2"}};
    for (const Caso &c : casi) {
        shell::ImpostoEdizione(QString::fromLatin1(c.edizione));
        for (const QString &videata : {QStringLiteral("Arricchim"), QStringLiteral("ArricchimOff")}) {
            const QString atteso = shell::LeggoTesto(videata, QString::fromLatin1(c.chiave));
            // Guards against a missing key, with which both sides could be empty and still compare
            // equal.
            EXPECT_FALSE(atteso.isEmpty()) << c.chiave;
            EXPECT_EQ(LeggoTestoStatoMappa(c.sonda, c.config, videata), atteso);
        }
    }
    // The overload that takes the parameters derives probe and configuration from them. With 16
    // and configuration 1 it reaches the same text as probe 1 in the table, the edition still
    // being the last one set in the loop.
    p.AbilSensoriLambda.Valore = 16;
    p.SondaLambda[0].ConfigSonda.Valore = 1;
    EXPECT_EQ(LeggoTestoStatoMappa(p, QStringLiteral("Arricchim")),
              shell::LeggoTesto(QStringLiteral("Arricchim"), QStringLiteral("MAPPASTATO.TOOLTIPTEXT1")));
}

} // namespace
