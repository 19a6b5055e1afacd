// The reading screen end to end: the link on a fake line, the simulated ECU's memory answering
// every block request, the screen opened as the menu opens it.
#include "ecu/Ambiente.h"
#include "ecu/LineaLink.h"
#include "simulator/Memoria.h"
#include "simulator/ProfiliEcu.h"

#include "ecu/CollegamentoLink.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "screens/reading/LeggoOrb.h"
#include "shell/GestioneVideate.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace {

// Avanzo moves the line by this much per step, so its default budget of 3000 steps is 60 s of fake
// time.
constexpr int Passo = 20;   // ms of the fake clock per step

// Drives the screen without an event loop: the tests call Avanzo, which moves the fake line and
// answers what it sends, while richieste_ and aperte collect what the assertions look at. Changing
// muta in a test makes the ECU go silent on chosen requests.
class LeggoOrbLinea : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        shell::stato().PercorsoApp = cartella.path();
        shell::stato().GruppoAttivo = shell::Gruppo::MessaPunto;
        shell::stato().OpzioneScelta = 0;
        // The state behind these accessors is shared by the tests, so it is cleared before the
        // link, the reading and the screen are set up again.
        ecu::statoLettura().reset();
        kline::stato().reset();
        kline::agganci().reset();
        kline::CancelloGestori();
        ecu::CollegoAlLink();
        ecu::PreparoLettura();
        screens::RegistroLeggoOrb();
        // Stands in for opening the tuning screen: the group and option asked for are noted, and a
        // non-empty aperte tells a test that the reading has finished.
        ecu::ImpostoAperturaScelta([this](int g, int o) { aperte.emplace_back(g, o); });
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 1000);
    }
    void TearDown() override
    {
        // The line goes first because it was built on orologio, which the base class owns and its
        // TearDown may touch.
        linea.reset();
        shell::AzzeroRegistroVideate();
        // Qt holds back deleteLater until an event loop runs, and none runs here, so the deletions
        // are forced by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The callback captures this fixture and must not outlive it.
        ecu::ImpostoAperturaScelta(nullptr);
        kline::CancelloGestori();
        kline::agganci().reset();
        kline::stato().reset();
        AmbienteEcu::TearDown();
    }

    // Steps until fine() holds or the step budget runs out; the ECU answers from the memory
    // unless muta says otherwise for a request.
    bool Avanzo(const std::function<bool()> &fine, int passi = 3000)
    {
        // The condition is tested before a step and again on return, so fine() must have no side
        // effects; counting belongs in muta, which sees a request once.
        for (int i = 0; i < passi && !fine(); ++i) {
            linea->Avanzo(Passo, [this](const QByteArray &r) -> std::optional<QByteArray> {
                // Noted before muta is asked, so requests left without an answer are in the list
                // too.
                richieste_.append(r);
                if (muta && muta(r))
                    return std::nullopt;
                // The explicit length keeps the zero byte, which a plain C string would lose.
                if (r == QByteArray("\x3E", 1))
                    return QByteArray("\x7E\x00", 2);
                if (auto sessione = Sessione(r))
                    return sessione;
                return memoria.Servo(r);
            });
        }
        return fine();
    }

    // The session services a rebuilt link asks for: initialisation, session, identification.
    std::optional<QByteArray> Sessione(const QByteArray &r) const
    {
        if (r == QByteArray("\x81", 1))
            return QByteArray::fromHex("c1ef8f");
        // A positive answer repeats the service byte plus 0x40: 10 81 gives 50 81, as 3E gives 7E
        // and 81 gives C1.
        if (r.startsWith("\x10\x81") || r.startsWith("\x10\x86"))
            return r.left(2).replace(0, 1, QByteArray(1, char(0x50)));
        if (r == QByteArray("\x1A\x80", 2))
            return ecusim::PayloadIdentificazione(*ecusim::Profilo(QStringLiteral("principale")));
        return std::nullopt;
    }

    // The QPointer turns null if the form is deleted, so a true result means the form still exists
    // after the opening call.
    QPointer<platform::Form> AproLettura()
    {
        shell::stato().ModoLettura = 1;
        return shell::AproVideata(QStringLiteral("LeggoOrb"));
    }

    testsupport::TempFolder cartella;
    ecusim::MemoriaEcu memoria;
    std::unique_ptr<ecutest::LineaLink> linea;
    std::function<bool(const QByteArray &)> muta;
    QList<QByteArray> richieste_;
    std::vector<std::pair<int, int>> aperte;
};

TEST_F(LeggoOrbLinea, ReadsTheImageOverTheLinkAndOpensTheChosenScreen)
{
    ASSERT_TRUE(AproLettura());
    ASSERT_TRUE(Avanzo([this] { return !aperte.empty(); }));
    int f0 = 0, b7 = 0, bc = 0;
    for (const QByteArray &r : richieste_) {
        f0 += r.startsWith("\x21\xF0");
        b7 += r.startsWith("\x21\xB7");
        bc += r.startsWith("\x21\xBC");
    }
    // 62 blocks of 50 records and a last one of 23 make 3123, the record count expected in
    // ORBMAPPA.TMP at 8 bytes a record.
    EXPECT_EQ(f0, 63);
    EXPECT_EQ(b7, 10);
    EXPECT_EQ(bc, 48);
    EXPECT_EQ(cartella.read("ORBMAPPA.TMP").size(), 3123 * 8);
    EXPECT_EQ(cartella.read("ORBMAPPA.TMP").mid(8, 6), "000000");
    // The ten B7 blocks bring 8 records apiece, 80 in all, which leaves 768 for the 48 BC blocks,
    // 16 apiece on average.
    EXPECT_EQ(cartella.read("MAPPA.TMP").size(), 848 * 8);
    EXPECT_EQ(cartella.read("MAPPA.TMP").mid(8 * 22, 6), "000000");
    EXPECT_TRUE(shell::stato().DatiLetti);
    EXPECT_TRUE(shell::stato().MappeLette);
    EXPECT_TRUE(kline::stato().PossoInviare);
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    // The group and option are those SetUp put in the shell's state before the screen was opened.
    EXPECT_EQ(aperte[0], std::make_pair(int(shell::Gruppo::MessaPunto), 0));
}

// The request of each area goes as soon as it may: the parameter area's first while the screen
// opens, the line being free, the map area's first the pause after the parameter area's last
// answer (no send interval waited before either).
TEST_F(LeggoOrbLinea, EachAreaStartsAsSoonAsTheLineAllows)
{
    // The link up and idle: the keep-alive answered a while ago.
    std::vector<std::pair<QByteArray, double>> scritte;   // request, ms of the fake clock
    const auto ecu = [&](const QByteArray &r) -> std::optional<QByteArray> {
        scritte.emplace_back(r, orologio.secondsSinceMidnight() * 1000.0);
        if (r == QByteArray("\x3E", 1))
            return QByteArray("\x7E\x00", 2);
        return memoria.Servo(r);
    };
    while (scritte.empty())
        linea->Avanzo(1, ecu);
    // 200 ms in which the line settles after the keep-alive; the list is then cleared so that its
    // front is the first request after the opening.
    for (int i = 0; i < 200; ++i)
        linea->Avanzo(1, ecu);
    scritte.clear();

    const double apertura = orologio.secondsSinceMidnight() * 1000.0;
    ASSERT_TRUE(AproLettura());
    // A step of zero lets a waiting request go without moving the clock, which is why its time can
    // be compared exactly with apertura.
    linea->Avanzo(0, ecu);
    ASSERT_FALSE(scritte.empty()) << "nothing sent once the screen was up";
    EXPECT_EQ(scritte.front().first, QByteArray::fromHex("21f000000e32"));
    EXPECT_DOUBLE_EQ(scritte.front().second, apertura);

    // Searched afresh at each call, because scritte grows between calls and growth can invalidate
    // its iterators.
    const auto primaB7 = [&] {
        return std::find_if(scritte.begin(), scritte.end(), [](const auto &s) { return s.first.startsWith("\x21\xB7"); });
    };
    for (int i = 0; i < 5000 && primaB7() == scritte.end(); ++i)
        linea->Avanzo(1, ecu);
    const auto b7 = primaB7();
    ASSERT_NE(b7, scritte.end());
    const auto ultimaF0 = std::prev(b7);
    // The last block starts at 0x1838, low byte first: 6200 bytes, or 3100 records of two bytes,
    // with 0x17 = 23 still to read.
    ASSERT_EQ(ultimaF0->first, QByteArray::fromHex("21f03818" "0e17"));
    // The fake line answers at once: the answer came when its request went.
    EXPECT_NEAR(b7->second - ultimaF0->second, kline::stato().Parametri.MsgSuccessivi, 1.0);
    EXPECT_EQ(b7->first, QByteArray::fromHex("21b7600910"));
}

TEST_F(LeggoOrbLinea, SilenceDuringTheMapAreaClosesTheScreenAndTheNextOptionReadsAgain)
{
    int blocchiMappe = 0;
    // The count moves on B7 requests alone, and just the fifth is met with silence.
    muta = [&](const QByteArray &r) { return r.startsWith("\x21\xB7") && ++blocchiMappe == 5; };
    QPointer<platform::Form> prima = AproLettura();
    ASSERT_TRUE(prima);
    ASSERT_TRUE(Avanzo([&] { return blocchiMappe == 5; }));
    // 200 steps give the link 4 s of fake time to notice the silence and drop.
    ASSERT_TRUE(Avanzo([] { return !kline::stato().Collegato; }, 200));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shell::NomeVideataInFronte().isEmpty() || shell::VideataInFronte()->isHidden());
    // The parameter area was complete before the maps began, so its flag survives the failure
    // while MappeLette stays false.
    EXPECT_TRUE(shell::stato().DatiLetti);
    EXPECT_FALSE(shell::stato().MappeLette);
    EXPECT_EQ(kline::stato().CodaMessaggi.PosizioneLista, -1);
    EXPECT_TRUE(aperte.empty());
    EXPECT_EQ(cartella.read("MAPPA.TMP").size(), 4 * 8 * 8);   // the blocks answered, no more

    // The next tuning option reads from the parameter area again.
    ASSERT_TRUE(AproLettura());
    // With the link down the first request is held as the deferred message instead of being sent,
    // and the old parameter file is already gone.
    EXPECT_EQ(kline::stato().MessaggioDifferito.Messaggio, QByteArray::fromHex("21f000000e32"));
    EXPECT_EQ(kline::stato().MessaggioDifferito.Codice, ecu::CodiceLettura::OrbParametri);
    EXPECT_FALSE(cartella.exists("ORBMAPPA.TMP"));
}

TEST_F(LeggoOrbLinea, ACorruptedAnswerMidReadIsToldAndTheNextTryReadsBothFilesWhole)
{
    shell::edizione().EdizioneKPW = true;   // the frame trace
    cartella.copyDelivered(QStringLiteral("INGLESE.L93"));
    shell::stato().Lingua = QStringLiteral("INGLESE");
    QStringList avvisi;
    const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta,
                                              [&](const QString &t) { avvisi << t; });
    // The 30th parameter block arrives with a bad checksum, once.
    int f0 = 0;
    linea->guasto = [&](QByteArray trama) {
        // Three header bytes come before the payload, and 61 F0 is the positive answer to 21 F0.
        // The count runs on past 30, so the second reading gets its answers intact.
        if (trama.mid(3, 2) == QByteArray("\x61\xF0") && ++f0 == 30)
            trama[trama.size() - 1] = char(trama[trama.size() - 1] ^ 0x5A);
        return trama;
    };
    ASSERT_TRUE(AproLettura());
    ASSERT_TRUE(Avanzo([&] { return !avvisi.isEmpty(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shell::NomeVideataInFronte().isEmpty());
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].contains(QStringLiteral("interrupted. Reason: an answer of the ECU arrived damaged.")))
        << avvisi[0].toStdString();
    EXPECT_FALSE(shell::stato().DatiLetti);
    EXPECT_FALSE(shell::stato().MappeLette);
    EXPECT_TRUE(aperte.empty());
    const QString traccia = QString::fromLatin1(cartella.read("MESSAGGI.TXT"));
    EXPECT_TRUE(traccia.contains(QStringLiteral("-- dropped (bad checksum): ")));
    // 240 is 0xF0, the area byte of the request that was under way.
    EXPECT_TRUE(traccia.contains(QStringLiteral("-- link rebuilt: answer corrupted to request code 240")));

    // The option chosen again: the link is rebuilt and both areas are read whole.
    ASSERT_TRUE(Avanzo([] { return kline::stato().Collegato; }));
    // Cleared so that the 63 counted below belong to the second reading alone, without the blocks
    // asked for before the damage.
    richieste_.clear();
    ASSERT_TRUE(AproLettura());
    ASSERT_TRUE(Avanzo([this] { return !aperte.empty(); }));
    QObject::disconnect(connessione);
    EXPECT_EQ(std::count_if(richieste_.begin(), richieste_.end(), [](const QByteArray &r) { return r.startsWith("\x21\xF0"); }), 63);
    EXPECT_EQ(cartella.read("ORBMAPPA.TMP").size(), 3123 * 8);
    EXPECT_EQ(cartella.read("MAPPA.TMP").size(), 848 * 8);
    EXPECT_TRUE(shell::stato().DatiLetti);
    EXPECT_TRUE(shell::stato().MappeLette);
    // Still one: the listener stayed connected through the second reading, which raised no further
    // notice.
    EXPECT_EQ(avvisi.size(), 1);
}

TEST_F(LeggoOrbLinea, AWorkingFileThatCannotBeReplacedIsToldWithItsReasonAndTheScreenGoes)
{
    cartella.copyDelivered(QStringLiteral("INGLESE.L93"));
    shell::stato().Lingua = QStringLiteral("INGLESE");
    cartella.write(QStringLiteral("ORBMAPPA.TMP/x"), "x");   // a folder in its place
    QStringList avvisi;
    const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta,
                                              [&](const QString &t) { avvisi << t; });
    // The notice comes during the opening call itself, with no step of the line, while the form is
    // still there to be returned.
    ASSERT_TRUE(AproLettura());
    QObject::disconnect(connessione);
    ASSERT_EQ(avvisi.size(), 1);
    // An empty reason would leave ": ." in the text, so the second condition makes sure that a
    // cause is given.
    EXPECT_TRUE(avvisi[0].contains(QStringLiteral("Reason: a working file could not be written: ")) && !avvisi[0].contains(QStringLiteral(": .")))
        << avvisi[0].toStdString();
    // Ordinary events go first, so that a deletion requested while they are handled is carried out
    // by the second call.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shell::NomeVideataInFronte().isEmpty());
    EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty());
}

TEST_F(LeggoOrbLinea, TheScreenShowsItsTextAndProgress)
{
    platform::Form *form = AproLettura();
    ASSERT_TRUE(form);
    auto *lettura = dynamic_cast<screens::LeggoOrb *>(form);
    ASSERT_TRUE(lettura);
    // The bar's range is the 63 blocks of the parameter area.
    EXPECT_EQ(lettura->BarraLettura.Max(), 63);
    EXPECT_EQ(lettura->BarraLettura.Value(), 0);
    int f0 = 0;
    muta = [&](const QByteArray &r) { return r.startsWith("\x21\xF0") && ++f0 > 10; };
    // Stops as the eleventh request goes out, before the silence has had time to close the screen
    // and leave lettura dangling.
    Avanzo([&] { return f0 > 10; });
    // Ten and not eleven: the bar counts blocks answered, not blocks requested.
    EXPECT_EQ(lettura->BarraLettura.Value(), 10);
}

} // namespace
