// The self-adaptivity writes end to end: the real link on a fake line, the simulated ECU's
// memory holding the maps and the enable byte. The maps are taken from the memory's row
// answers as the start reads take them; every write then crosses the line, and the memory
// is compared word for word.
#include "AmbienteArricchim.h"
#include "ecu/LineaLink.h"

#include "simulator/Memoria.h"

#include "ecu/CollegamentoLink.h"
#include "kline/Collegamento.h"
#include "shell/Conversioni.h"
#include "screens/Prove.h"

#include <algorithm>
#include <memory>
#include <tuple>

using namespace screens;
using namespace provaarricchim;
using M = MappaArricchim;

namespace {

constexpr int Passo = 20;   // ms of the fake clock per step

class LineaArricchim : public AmbienteArricchim
{
protected:
    void SetUp() override
    {
        AmbienteArricchim::SetUp();
        screens::prove::ImpostoServiziCoda(nullptr);     // the link's write queue
        kline::agganci().reset();
        kline::CancelloGestori();
        ecu::CollegoAlLink();
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 1000);
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                memoria.mappe[2][std::size_t(r)][std::size_t(c)] = std::uint16_t((r * 3 + c) % 8);
        memoria.ImpostoAbilitazione(0x0F);
        LeggoDallaMemoria();
        memoria.scrittureConfermate.clear();
        iniziale = memoria.mappe;
    }
    void TearDown() override
    {
        linea.reset();
        kline::CancelloGestori();
        kline::agganci().reset();
        AmbienteArricchim::TearDown();
    }

    // The memory's row answers into the planes and the grids, the enable byte into the flags.
    void LeggoDallaMemoria()
    {
        for (int m = 0; m < 3; ++m)
            for (int r = 0; r < 16; ++r) {
                const QByteArray risposta = *memoria.Servo(QByteArray("\x21\xBC", 2) + char(SottoIdRiga(M(m), r)));
                ASSERT_EQ(risposta.size(), 35);
                std::array<std::uint16_t, 16> parole{};
                for (int c = 0; c < 16; ++c) {
                    parole[std::size_t(c)] = std::uint16_t(std::uint8_t(risposta[3 + 2 * c]) | (std::uint8_t(risposta[4 + 2 * c]) << 8));
                    MostroCella(vista, M(m), r, c, parole[std::size_t(c)]);
                }
                MemorizzoRigaLetta(M(m), r, parole);
            }
        const ecu::FileMappe::FlagAbilitazione letti = ecu::FileMappe::LeggoAbilitazione(memoria.Abilitazione());
        Abilitazioni(letti.tabella, letti.autoadattativita);
        s.AbilitazioneEcu = memoria.Abilitazione();
    }
    bool Avanzo(const std::function<bool()> &fine, int passi = 2000)
    {
        return linea->AvanzoFinche(fine, passi, Passo, [this](const QByteArray &r) -> std::optional<QByteArray> {
            if (auto risposta = memoria.Servo(r))
                return risposta;
            if (r == QByteArray("\x3E", 1))
                return QByteArray("\x7E\x00", 2);
            return std::nullopt;
        });
    }
    // Until the queue is confirmed to its end (the request code back to -1).
    bool FinoAllaFine(std::size_t scritture)
    {
        return Avanzo([this, scritture] {
            return memoria.scrittureConfermate.size() == scritture && kline::stato().CodiceRichiesta == -1;
        });
    }
    // The cells of the memory that differ from the maps read at the start.
    std::vector<std::tuple<int, int, int>> Cambiate() const
    {
        std::vector<std::tuple<int, int, int>> v;
        for (int m = 0; m < 3; ++m)
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 16; ++c)
                    if (memoria.mappe[std::size_t(m)][std::size_t(r)][std::size_t(c)]
                        != iniziale[std::size_t(m)][std::size_t(r)][std::size_t(c)])
                        v.emplace_back(m, r, c);
        return v;
    }

    ecusim::MemoriaEcu memoria;
    decltype(memoria.mappe) iniziale{};
    std::unique_ptr<ecutest::LineaLink> linea;
};

TEST_F(LineaArricchim, ImageReadSentBack_TheSimulatedMapsWordForWordUnchanged)
{
    MandoMappe(vista, 0, 0, true, CodiceArricchim::Arricchimento);
    ASSERT_TRUE(FinoAllaFine(49));
    EXPECT_EQ(memoria.mappe, iniziale);
    EXPECT_EQ(memoria.Abilitazione(), 0x0F);
    const std::vector<QByteArray> &scritte = memoria.scrittureConfermate;
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(std::uint8_t(scritte[std::size_t(i)][2]), (std::array<int, 3>{0x20, 0x10, 0x30})[std::size_t(i / 16)] + i % 16);
    EXPECT_EQ(scritte[48], Hex("3BBC400F"));
    EXPECT_TRUE(kline::stato().PossoInviare);
    EXPECT_TRUE(vista.Ha("Abilito"));
    EXPECT_FALSE(vista.Ha("ChiudoMenu"));
    for (int m = 0; m < 3; ++m)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                ASSERT_EQ(s.ParoleEcu[std::size_t(m)][std::size_t(r)][std::size_t(c)],
                          iniziale[std::size_t(m)][std::size_t(r)][std::size_t(c)]);
}

TEST_F(LineaArricchim, ExitNo_ClosesOnTheEnableByteConfirmation)
{
    s.ChiusuraDopoInvio = true;
    MandoMappe(vista, 0, 0, true, CodiceArricchim::Arricchimento);
    ASSERT_TRUE(FinoAllaFine(49));
    EXPECT_TRUE(vista.Ha("ChiudoMenu"));
    EXPECT_FALSE(s.ChiusuraDopoInvio);
}

TEST_F(LineaArricchim, Edits_ChangeOnlyTheirOwnAndThePropagatedWords_TheUndoRestoresThem)
{
    // Enrichment: one cell.
    vista.scheda = SchedaArricchimento;
    vista.testo[1][3][4] = QStringLiteral("-20");
    MandoRigheModificate(vista);
    ASSERT_TRUE(FinoAllaFine(1));
    EXPECT_EQ(Cambiate(), (std::vector<std::tuple<int, int, int>>{{1, 3, 4}}));
    EXPECT_EQ(memoria.mappe[1][3][4], 819);

    // Petrol: (2, 5) raised above its right neighbours carries to them, row 2 only.
    vista.scheda = SchedaBenzina;
    s.DirezioneModifica = 1;
    s.RigaGriglia = 2;
    s.ColonnaGriglia = 5;
    const std::uint16_t ticks = std::uint16_t(shell::ConvertoMsInTick(3.50));
    std::vector<std::tuple<int, int, int>> attese{{1, 3, 4}, {0, 2, 5}};
    // Carried over each cell that shows less, and over a cell that shows 3.50 with a lower word
    // while it follows the value carried: the row never turns back in the ECU.
    std::uint16_t prima = ticks;
    bool portato = true;
    for (int c = 6; c < 16; ++c) {
        const std::uint16_t w = iniziale[0][2][std::size_t(c)];
        portato = ValoreMostrato(M::Benzina, w) < ValoreMostrato(M::Benzina, prima) || (portato && w < prima);
        if (portato)
            attese.emplace_back(0, 2, c);
        else
            prima = w;
    }
    ASSERT_GT(attese.size(), 2u);
    vista.testo[0][2][5] = QStringLiteral("3.50");
    MandoRigheModificate(vista);
    ASSERT_TRUE(FinoAllaFine(2));
    std::sort(attese.begin(), attese.end());
    EXPECT_EQ(Cambiate(), attese);
    for (const auto &[m, r, c] : attese)
        if (m == 0) {
            EXPECT_EQ(memoria.mappe[0][2][std::size_t(c)], ticks) << c;
        }
    EXPECT_TRUE(vista.annullaUltima);

    // The undo sends the petrol map as it was before its change.
    ClickAnnullaUltima(vista);
    ASSERT_TRUE(FinoAllaFine(18));
    EXPECT_EQ(Cambiate(), (std::vector<std::tuple<int, int, int>>{{1, 3, 4}}));
    EXPECT_EQ(s.MappaBenzina, s.PianoDaInviare(M::Benzina));

    // "MAPPA.TMP" then holds the ECU's words, not a value typed and never written.
    vista.testo[2][0][0] = QStringLiteral("7");
    p.ValoriAutoadattativita[0].Valore = 70000;
    p.ValoriAutoadattativita[1].Valore = -100000;
    Riga(2, 0x3F);
    ASSERT_TRUE(SalvoTaratureOnline());
    for (int m = 0; m < 3; ++m)
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c)
                ASSERT_EQ(Riga(ecu::FileMappe::RigaCella(m + 1, r, c)).toInt(),
                          memoria.mappe[std::size_t(m)][std::size_t(r)][std::size_t(c)]);
    EXPECT_EQ(Riga(2).toInt(), 0x3F);
    EXPECT_EQ(Riga(17).toInt(), 1);
    EXPECT_EQ(Riga(18).toInt(), 70000 - 65536);
    EXPECT_EQ(Riga(19).toInt(), -2);
    EXPECT_EQ(Riga(20).toInt(), 2 * 65536 - 100000);
    EXPECT_EQ(Riga(1).toInt(), ChecksumSemplice(Mappe()));
}

// 3.5 raised at column 0 of a row whose nine cells after it show less and whose next one shows
// 3.50 at word 537 (a tick of 6.510417 us: 3.5 ms is word 538): the row the ECU then holds
// carries 538 in all eleven cells and never turns back.
TEST_F(LineaArricchim, PetrolCarry_ThreeAndAHalfAlongTheRow_TheEcuRowNeverTurnsBack)
{
    shell::edizione().TickCentralina = 6.510417;
    const std::array<std::uint16_t, 16> riga{300, 400, 401, 402, 403, 404, 405, 406, 407, 408, 537, 553, 560, 570, 580, 590};
    memoria.mappe[0][2] = riga;
    LeggoDallaMemoria();
    ASSERT_EQ(vista.testo[0][2][10], QStringLiteral("3.50"));
    memoria.scrittureConfermate.clear();
    vista.scheda = SchedaBenzina;
    s.DirezioneModifica = 1;
    s.RigaGriglia = 2;
    s.ColonnaGriglia = 0;
    vista.testo[0][2][0] = QStringLiteral("3.50");
    MandoRigheModificate(vista);
    ASSERT_TRUE(Avanzo([this] { return !memoria.scrittureConfermate.empty() && kline::stato().CodiceRichiesta == -1; }));
    const std::array<std::uint16_t, 16> attesa{538, 538, 538, 538, 538, 538, 538, 538, 538, 538, 538, 553, 560, 570, 580, 590};
    EXPECT_EQ(memoria.mappe[0][2], attesa);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(vista.testo[0][2][std::size_t(c)], TestoCella(M::Benzina, ValoreMostrato(M::Benzina, attesa[std::size_t(c)]))) << c;
}

TEST_F(LineaArricchim, EnableBox_WrittenOverTheLine_LinkDownWritesNothing)
{
    vista.Clicco(CasellaArricchim::AbilTab, false);
    ASSERT_TRUE(FinoAllaFine(1));
    EXPECT_EQ(memoria.Abilitazione(), 0x00);
    ClickAnnullaUltima(vista);
    ASSERT_TRUE(FinoAllaFine(2));
    EXPECT_EQ(memoria.Abilitazione(), 0x0F);
    EXPECT_EQ(s.AbilitazioneEcu, 0x0F);

    kline::stato().Collegato = false;
    vista.Clicco(CasellaArricchim::AbilTab, false);
    EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty());
    EXPECT_EQ(memoria.scrittureConfermate.size(), 2u);
    EXPECT_TRUE(vista.spuntata[CasellaArricchim::AbilTab]);
}

} // namespace
