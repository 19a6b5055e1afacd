// The online self-adaptivity screen end to end over the simulated ECU's pseudo-terminal with
// the real clock: the screen opened by its name reads the axes, the three maps and the sets
// its rules need; a predefined map file loaded from the box goes to the ECU as the file's
// words; petrol and enrichment cell edits and the block operation write only their rows; the
// undo gives the ECU back the maps as they were, word for word.
#include "screens/installation/AmbienteSimulatore.h"

#include "MappePredefiniteProva.h"
#include "simulator/ServerPty.h"

#include "ecu/lambda/SetLambda.h"
#include "ecu/live/CollegamentoLive.h"
#include "kline/Parametri5Baud.h"
#include "platform/SerialPort.h"
#include "screens/adaptivity/Arricchim.h"
#include "screens/adaptivity/ScrittureArricchim.h"
#include "shell/Videate.h"
#include "screens/automapping/BracciLight.h"
#include "ecu/live/TestiLive.h"
#include "shell/Conversioni.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Prove.h"

#include <QTest>

#include <array>

using namespace screens;

namespace {

class ArricchimPty : public provaimpianto::AmbienteSimulatore
{
protected:
    void SetUp() override
    {
        AmbienteSimulatore::SetUp();
        CollegoPseudoTerminale(server, porta);
        if (HasFatalFailure())
            return;
        ecu::CollegoDatiLive();
        ecu::RegistroBracciLambda(ecu::BracciLettura());
        RegistroBracciLight();
        RegistroBracciArricchim();
        RegistroArricchim();
        auto &memoria = ecu.memoria();
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                memoria.mappe[2][std::size_t(r)][std::size_t(c)] = std::uint16_t((r + 3 * c) % 8);
        memoria.ImpostoAbilitazione(0x0F);
    }
    void TearDown() override
    {
        delete arricchim.data();
        statoArricchim().reset();
        AmbienteSimulatore::TearDown();
    }
    int Scritture(qsizetype da) const
    {
        int n = 0;
        for (qsizetype i = da; i < ecu.richieste.size(); ++i)
            n += ecu.richieste[i].startsWith("\x3B\xBC") ? 1 : 0;
        return n;
    }
    // Until the write queue has gone out whole and the screen is given back.
    bool CodaFinita(qsizetype da, int scritture = 49)
    {
        return QTest::qWaitFor([this, da, scritture] {
            return Scritture(da) == scritture && arricchim && arricchim->isEnabled()
                   && kline::stato().CodiceRichiesta == -1 && codaMessaggi().PosizioneLista == -1;
        }, 20000);
    }
    // The sub-identifiers of the row writes sent from a request on.
    std::vector<int> Righe(qsizetype da) const
    {
        std::vector<int> v;
        for (qsizetype i = da; i < ecu.richieste.size(); ++i)
            if (ecu.richieste[i].startsWith("\x3B\xBC") && ecu.richieste[i].size() > 3)
                v.push_back(std::uint8_t(ecu.richieste[i][2]));
        return v;
    }
    // The screen opened over the link, its start reads done.
    void Apro()
    {
        kline::AvvioCollegamento();
        ASSERT_TRUE(QTest::qWaitFor([] { return kline::stato().Collegato; }, 3000));
        ASSERT_TRUE(shell::AproVideata(QStringLiteral("Arricchim")));
        arricchim = ArricchimAperto();
        ASSERT_TRUE(arricchim);
        ASSERT_TRUE(QTest::qWaitFor([this] {
            return arricchim->LetturaConclusa() && arricchim->isEnabled()
                   && kline::stato().SequenzaMessaggi.PosizioneLista == -1;
        }, 20000));
    }
    // The installer clicks a cell (the block to the corner given), types and presses Enter.
    void Scrivo(platform::Grid &g, platform::TextBox &box, int r, int c, const QString &testo, int rSel = -1,
                int cSel = -1)
    {
        g.setRow(r);
        g.setCol(c);
        g.GotFocus();
        if (rSel >= 0) {
            g.setRowSel(rSel);
            g.setColSel(cSel);
        }
        ASSERT_TRUE(box.Enabled());
        box.setText(testo);
        int invio = platform::key::Return;
        box.KeyPress(invio);
    }

    ecusim::ServerPty server{ecu};
    platform::QtSerialPort porta;
    QPointer<Arricchim> arricchim;
};

TEST_F(ArricchimPty, PredefinedMapFile_TheEcuTakesItsWords_TheUndoGivesBackTheOpeningMapsWordForWord)
{
    kline::AvvioCollegamento();
    ASSERT_TRUE(QTest::qWaitFor([] { return kline::stato().Collegato; }, 3000));
    ASSERT_TRUE(shell::AproVideata(QStringLiteral("Arricchim")));
    arricchim = ArricchimAperto();
    ASSERT_TRUE(arricchim);
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return arricchim->LetturaConclusa() && arricchim->isEnabled() && kline::stato().SequenzaMessaggi.PosizioneLista == -1;
    }, 20000));
    const auto iniziale = ecu.memoria().mappe;
    const std::uint8_t abilitazione = ecu.memoria().Abilitazione();

    provaarricchim::FilePredefinito(QStringLiteral("PRED.A93"), 15);
    arricchim->MappeDefault.Click();
    ASSERT_TRUE(arricchim->BoxDefAperto());
    ASSERT_TRUE(arricchim->ListaARR.setFileName(QStringLiteral("PRED.A93")));
    arricchim->ListaARR.Click();
    qsizetype da = ecu.richieste.size();
    arricchim->TastoOKMappe.Click();
    ASSERT_TRUE(CodaFinita(da));
    for (int m = 0; m < 3; ++m)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                ASSERT_EQ(ecu.memoria().mappe[std::size_t(m)][std::size_t(r)][std::size_t(c)],
                          provaarricchim::ParolaPredefinita(m, r, c))
                    << m << " " << r << "," << c;
    EXPECT_EQ(ecu.memoria().Abilitazione(), 0x0F);

    ASSERT_TRUE(QTest::qWaitFor([this] { return arricchim->AnnullaUltima.Enabled(); }, 3000));
    da = ecu.richieste.size();
    arricchim->AnnullaUltima.Click();
    ASSERT_TRUE(CodaFinita(da));
    EXPECT_EQ(ecu.memoria().mappe, iniziale);
    EXPECT_EQ(ecu.memoria().Abilitazione(), abilitazione);
}

TEST_F(ArricchimPty, CellEdits_OnlyTheirRowsWrittenWithTheOtherWordsKept_EachUndoGivesBackItsMapWordForWord)
{
    Apro();
    if (HasFatalFailure())
        return;
    shell::stato().SeparatoreDecimale = u'.';
    using M = MappaArricchim;
    const auto iniziale = ecu.memoria().mappe;
    Arricchim &a = *arricchim;

    // A petrol cell raised over its right neighbours asks; Yes carries it along the row and
    // down the columns, over every lower cell from it on, and writes those rows only.
    a.ImpostoSchedaCorrente(SchedaBenzina);
    const QString nuovo = TestoCella(M::Benzina, shell::ConvertoTestoInNumero(a.TestoCella(M::Benzina, 2, 6)) + 0.001);
    const double valore = shell::ConvertoTestoInNumero(nuovo);
    qsizetype da = ecu.richieste.size();
    QStringList domande;
    shell::prove::ImpostoVisualizzatore([&domande](const QString &testo, int, const QString &, int) {
        domande << testo;
        return shell::Risposta::Si;
    });
    // The cells carried: from (2, 1) on, each lower one next to a cell carried, to its left or
    // above it.
    std::array<std::array<bool, 16>, 16> portata{};
    std::vector<int> righe;
    for (int r = 2; r < 16; ++r) {
        bool riga = r == 2;
        for (int c = 1; c < 16; ++c) {
            const bool vicina = (r == 2 && c == 1) || (c > 1 && portata[std::size_t(r)][std::size_t(c - 1)])
                                || (r > 2 && portata[std::size_t(r - 1)][std::size_t(c)]);
            portata[std::size_t(r)][std::size_t(c)] =
                (r == 2 && c == 1)
                || (vicina && ValoreMostrato(M::Benzina, iniziale[0][std::size_t(r)][std::size_t(c)]) < valore);
            riga |= portata[std::size_t(r)][std::size_t(c)];
        }
        if (riga)
            righe.push_back(0x10 + r);
    }
    Scrivo(a.MappaBenz, a.MappaA, 2, 1, nuovo);
    ASSERT_TRUE(CodaFinita(da, int(righe.size())));
    ASSERT_EQ(domande.size(), 1);
    EXPECT_EQ(domande[0], shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_56")));
    EXPECT_EQ(Righe(da), righe);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            ASSERT_EQ(ecu.memoria().mappe[0][std::size_t(r)][std::size_t(c)],
                      portata[std::size_t(r)][std::size_t(c)] ? ParolaDi(M::Benzina, valore)
                                                              : iniziale[0][std::size_t(r)][std::size_t(c)])
                << r << "," << c;
        }
    EXPECT_EQ(a.TestoCella(M::Benzina, 2, 5), nuovo);

    // The undo gives the ECU back the petrol map as it was, word for word.
    ASSERT_TRUE(QTest::qWaitFor([&a] { return a.AnnullaUltima.Enabled(); }, 3000));
    da = ecu.richieste.size();
    a.AnnullaUltima.Click();
    ASSERT_TRUE(CodaFinita(da, 16));
    EXPECT_EQ(ecu.memoria().mappe, iniziale);

    // 100, the map's top, is stored as 100.00 (beyond it an entry is refused), carried down
    // the last column over every lower cell; the value a cell holds sends nothing.
    int sotto = 1;
    for (int r = 1; r < 16; ++r)
        sotto += shell::ConvertoTestoInNumero(a.TestoCella(M::Benzina, r, 15)) < 100 ? 1 : 0;
    da = ecu.richieste.size();
    Scrivo(a.MappaBenz, a.MappaA, 0, 15, QStringLiteral("100"));
    ASSERT_TRUE(CodaFinita(da, sotto));
    EXPECT_EQ(a.TestoCella(M::Benzina, 0, 15), "100.00");
    EXPECT_EQ(ecu.memoria().mappe[0][0][15], ParolaDi(M::Benzina, 100.0));
    da = ecu.richieste.size();
    Scrivo(a.MappaBenz, a.MappaA, 5, 5, a.TestoCella(M::Benzina, 5, 5));
    QTest::qWait(300);
    EXPECT_EQ(Scritture(da), 0);

    // A 3 x 2 enrichment block typed 50 shows 50 everywhere; only its 3 rows are written.
    a.ImpostoSchedaCorrente(SchedaArricchimento);
    const auto prima = ecu.memoria().mappe;
    da = ecu.richieste.size();
    Scrivo(a.MappaArr, a.MappaP, 4, 5, QStringLiteral("50"), 6, 6);
    ASSERT_TRUE(CodaFinita(da, 3));
    EXPECT_EQ(Righe(da), (std::vector<int>{0x24, 0x25, 0x26}));
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const bool blocco = r >= 4 && r <= 6 && c >= 5 && c <= 6;
            if (blocco) {
                EXPECT_EQ(a.TestoCella(M::Arricchimento, r, c), "50");
            }
            ASSERT_EQ(ecu.memoria().mappe[1][std::size_t(r)][std::size_t(c)],
                      blocco ? 1536 : prima[1][std::size_t(r)][std::size_t(c)])
                << r << "," << c;
        }

    // Its undo: the enrichment map as before, word for word.
    ASSERT_TRUE(QTest::qWaitFor([&a] { return a.AnnullaUltima.Enabled(); }, 3000));
    a.ImpostoSchedaCorrente(SchedaStato);
    da = ecu.richieste.size();
    a.AnnullaUltima.Click();
    ASSERT_TRUE(CodaFinita(da, 16));
    EXPECT_EQ(a.SchedaCorrente(), SchedaArricchimento) << "the undo goes back to the tab of the change";
    EXPECT_EQ(ecu.memoria().mappe[1], prima[1]);

    // F5 applies "%" to a block: rows 12 and 13 written.
    const double v = shell::ConvertoTestoInNumero(a.TestoCella(M::Arricchimento, 12, 0));
    a.MappaArr.setRow(12);
    a.MappaArr.setCol(0);
    a.MappaArr.GotFocus();
    a.MappaArr.setRowSel(13);
    a.MappaArr.setColSel(1);
    int f5 = platform::key::F1 + 4;
    a.MappaP.KeyDown(f5, 0);
    ASSERT_TRUE(a.OperazioneAperta());
    a.Opera.setText(QStringLiteral("10"));
    da = ecu.richieste.size();
    a.TastoOK.Click();
    ASSERT_TRUE(CodaFinita(da, 2));
    EXPECT_EQ(Righe(da), (std::vector<int>{0x2C, 0x2D}));
    const double atteso = std::clamp(v * 1.1, -50.0, 50.0);
    const QString testo = ecu::FormattoNumero(atteso, QStringLiteral("#0.0"));
    EXPECT_EQ(a.TestoCella(M::Arricchimento, 12, 0), testo);
    // The ECU holds the result with its tenth: the word of the value shown, not of a whole percent.
    const double mostrato = shell::ConvertoTestoInNumero(testo);
    ASSERT_NE(mostrato, std::round(mostrato)) << "a result with a tenth";
    EXPECT_EQ(ecu.memoria().mappe[1][12][0], std::lround(mostrato * 1024.0 / 100.0 + 1024.0));
    EXPECT_NE(ecu.memoria().mappe[1][12][0], std::lround(std::round(mostrato) * 1024.0 / 100.0 + 1024.0));
    EXPECT_EQ(ecu.memoria().mappe[1][12][2], prima[1][12][2]);
    EXPECT_FALSE(a.OperazioneAperta());
}

TEST_F(ArricchimPty, StateMap_ASelectionTypedAndCommitted_RowByRowInWalkingOrder_LeavingACellCommitsOnlyAChange)
{
    Apro();
    if (HasFatalFailure())
        return;
    using M = MappaArricchim;
    Arricchim &a = *arricchim;
    a.ImpostoSchedaCorrente(SchedaStato);
    platform::Grid &g = a.MappaStato;
    auto tasto = [&g](int k) { g.KeyPress(k); };
    auto griglia = [&a](int r, int c) { return std::uint16_t(a.TestoCella(M::Stato, r, c).toInt()); };
    // The installer clicks one cell.
    auto cella = [&g](int r, int c) {
        g.setRow(r);
        g.setCol(c);
        g.setRowSel(r);
        g.setColSel(c);
    };

    // From row 9 up to row 4 in column 3: "5" everywhere, Enter writes rows 9 down to 4, each
    // with its 16 states; the simulated map then equals the grid (a 3 read stays a 3).
    g.setRow(9);
    g.setCol(3);
    g.GotFocus();
    g.setRowSel(4);
    g.setColSel(3);
    tasto('5');
    qsizetype da = ecu.richieste.size();
    tasto(platform::key::Return);
    ASSERT_TRUE(CodaFinita(da, 6));
    EXPECT_EQ(Righe(da), (std::vector<int>{0x39, 0x38, 0x37, 0x36, 0x35, 0x34}));
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            ASSERT_EQ(ecu.memoria().mappe[2][std::size_t(r)][std::size_t(c)], griglia(r, c)) << r << "," << c;
    EXPECT_EQ(ecu.memoria().mappe[2][6][3], 5);
    EXPECT_EQ(a.MappaBenz.cellBackColor(6, 3), std::uint32_t(shell::PrendoColoreStato(5)));
    EXPECT_EQ(a.MappaArr.cellBackColor(6, 3), std::uint32_t(shell::PrendoColoreStato(5)));
    EXPECT_TRUE(shell::stato().ModificheVideata);

    // Leaving a changed cell commits its row; leaving one that was empty, or after the focus
    // went to a button, does not.
    const int prima00 = ecu.memoria().mappe[2][0][0];
    cella(0, 0);
    g.GotFocus();
    tasto(prima00 == 4 ? '5' : '4');
    da = ecu.richieste.size();
    g.setRow(1);
    ASSERT_TRUE(CodaFinita(da, 1));
    EXPECT_EQ(Righe(da), (std::vector<int>{0x30}));
    EXPECT_EQ(ecu.memoria().mappe[2][0][0], prima00 == 4 ? 5 : 4);

    a.ImpostoTestoCella(M::Stato, 2, 1, QString());
    cella(2, 1);
    g.GotFocus();
    tasto('4');
    da = ecu.richieste.size();
    cella(3, 1);
    g.GotFocus();
    tasto('4');
    g.LostFocus();
    cella(4, 1);
    // Row 2 now holds no empty cell but was never committed; a commit over row 12 holding an
    // emptied cell sends nothing.
    cella(12, 5);
    g.GotFocus();
    tasto(platform::key::Space);
    g.LostFocus();
    cella(12, 0);
    g.GotFocus();
    tasto('4');
    tasto(platform::key::Return);
    QTest::qWait(400);
    EXPECT_EQ(Scritture(da), 0);
    EXPECT_EQ(codaMessaggi().PosizioneLista, -1);
}

} // namespace
