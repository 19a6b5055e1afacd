// The throttle calibration screen end to end: the real link on a fake line, the simulated
// ECU's memory serving the set and its live record carrying the throttle counts; the screen
// opened and read, the opening followed, the sensor switched off and on, and the screen left.
#include "AmbienteSensori.h"
#include "ecu/LineaLink.h"

#include "simulator/LiveData.h"
#include "simulator/ProfiliEcu.h"
#include "simulator/TaratureSimulate.h"

#include "ecu/Apprendimento.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/installation/SetImpianto.h"
#include "ecu/live/CollegamentoLive.h"
#include "ecu/sensors/TaraturaTPS.h"
#include "kline/Collegamento.h"
#include "kline/ListeSeguite.h"
#include "kline/RisposteNegative.h"
#include "screens/GuastiSalvataggio.h"
#include "screens/ScrittureVideata.h"
#include "screens/sensors/ScrittureNonPrese.h"
#include "screens/sensors/T_TPS.h"
#include "support/PercorsoMostrato.h"
#include "screens/Prove.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

namespace ttpslineatest {

using namespace screens;
using namespace provasensori;

namespace {

constexpr int Passo = 20;   // ms of the fake clock per step

class LineaTPS : public AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        screens::prove::ImpostoServiziCoda(nullptr);     // the real write queue of the link
        ecu::statoTPS().reset();
        ecu::diagnosiImpianto().reset();
        kline::agganci().reset();
        kline::CancelloGestori();
        ecu::CollegoAlLink();
        ecu::CollegoDatiLive();
        ecu::RegistroBracciTPS(ecu::BracciLettura());
        RegistroT_TPS();
        live.copione = [this](int k) {
            ecusim::ValoriLive v = ecusim::ValoriGenerati(k);
            v.tpsConteggi = conteggi;
            return v;
        };
        linea = std::make_unique<ecutest::LineaLink>(orologio, QByteArray("\x3E", 1), 1000);
    }
    void TearDown() override
    {
        delete schermo.data();
        linea.reset();
        kline::CancelloGestori();
        kline::agganci().reset();
        AmbienteSensori::TearDown();
    }

    bool Avanzo(const std::function<bool()> &fine, int passi = 2000)
    {
        return linea->AvanzoFinche(fine, passi, Passo, [this](const QByteArray &r) -> std::optional<QByteArray> {
            if (rifiuto && rifiuto(r))
                return QByteArray("\x7F\x3B\x22", 3);
            if (auto risposta = tarature.Rispondo(r))
                return risposta;
            if (auto risposta = live.Rispondo(r))
                return risposta;
            if (r == QByteArray("\x3E", 1))
                return QByteArray("\x7E\x00", 2);
            return ecusim::RispostaSessione(profilo, r);
        });
    }
    int Richieste(const char *inizio) const
    {
        int n = 0;
        for (const QByteArray &r : linea->Lette)
            n += r.startsWith(QByteArray(inizio, 2)) ? 1 : 0;
        return n;
    }
    QString Traccia() const { return QString::fromLatin1(QByteArrayList(linea->Lette).join(" ").toHex(' ')); }
    bool Chiuso() const { return shell::stato().VideataAttiva == 0; }
    // Opened and read: the ECU's set, not the empty working file's, on the screen.
    void Apro()
    {
        schermo = new T_TPS;
        schermo->resize(1000, 700);
        ASSERT_TRUE(Avanzo([this] { return schermo->DatiTarTPS(3).Caption() == QStringLiteral("900"); }))
            << Traccia().toStdString();
        ASSERT_TRUE(Avanzo([] { return codaMessaggi().PosizioneLista == -1; }));
        EXPECT_EQ(Richieste("\x21\xCC"), 1);
    }
    // The opening shown once the live record carries these counts.
    void Apertura(int c, const char *atteso)
    {
        conteggi = c;
        ASSERT_TRUE(Avanzo([&] { return schermo->DatiTarTPS(1).Caption() == QString::fromLatin1(atteso); }))
            << c << " " << Traccia().toStdString();
    }
    void EcuUgualeAlFile()
    {
        for (int n : {137, 138, 139})
            EXPECT_EQ(Record(n), ecu::FormaStandard(tarature.Record(n))) << "record " << n;
        EXPECT_EQ(Record(163), ecu::FormaStandard(tarature.Record(163) & 0xFF));
    }

    ecusim::MemoriaEcu memoria;
    ecusim::TaratureSimulate tarature{memoria};
    ecusim::DatiLive live;
    int conteggi = 500;
    ecusim::ProfiloEcu profilo;
    std::unique_ptr<ecutest::LineaLink> linea;
    QPointer<T_TPS> schermo;
    // A request the ECU refuses (negative answer 22) while it holds.
    std::function<bool(const QByteArray &)> rifiuto;
};

} // namespace

TEST_F(LineaTPS, OpeningFollowsTheThrottleCounts_TheSensorSwitchedOffAndOnWritesTheSetEachTime)
{
    Apro();
    Apertura(900, "100");
    Apertura(100, "0");
    Apertura(500, "50");
    EXPECT_EQ(schermo->DatiTarTPS(0).Caption().trimmed().isEmpty(), false);
    EXPECT_GT(Richieste("\x21\xA7"), 0);

    schermo->AbilSensTPS(0).setValue(true);
    ASSERT_TRUE(Avanzo([this] { return tarature.scritture.size() == 1 && kline::stato().PossoInviare; }))
        << Traccia().toStdString();
    EXPECT_EQ(tarature.Record(163) & 0xFF, 0x18);
    schermo->AbilSensTPS(1).setValue(true);
    ASSERT_TRUE(Avanzo([this] { return tarature.scritture.size() == 2; })) << Traccia().toStdString();
    EXPECT_EQ(tarature.scritture[0].toHex(' '), QByteArray("\x3B\xCC\x20\x03\x00\x13\xE0\x15\x18\x22", 10).toHex(' '));
    EXPECT_EQ(tarature.scritture[1].toHex(' '), QByteArray("\x3B\xCC\x20\x03\x00\x13\xE0\x15\x19\x22", 10).toHex(' '));
    EXPECT_EQ(tarature.Record(163) & 0xFF, 0x19);
    EXPECT_FALSE(Chiuso());
}

TEST_F(LineaTPS, ExitYesWritesTheSetAndTheWorkingFileEqualsTheEcu)
{
    Apro();
    ecu::parametri().OffsetTPS.Valore = 1600;   // as a calibration leaves it
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
    ASSERT_EQ(tarature.scritture.size(), 1);
    EXPECT_EQ(tarature.scritture[0].toHex(' '), QByteArray("\x3B\xCC\x40\x06\x00\x13\xE0\x15\x19\x22", 10).toHex(' '));
    EcuUgualeAlFile();
    EXPECT_EQ(tarature.Record(137), 1600);
    EXPECT_EQ(domande.size(), 1u);
}

TEST_F(LineaTPS, ExitNoSendsTheSavedValuesBack_TheWorkingFileUntouched)
{
    Apro();
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    ecu::parametri().OffsetTPS.Valore = 1600;
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
    ASSERT_EQ(tarature.scritture.size(), 1);
    EXPECT_EQ(tarature.Record(137), 800);
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
}

TEST_F(LineaTPS, TimeOutOfTheExitWriteEndsWithEcuAndFileEqual)
{
    Apro();
    ecu::parametri().OffsetTPS.Valore = 1600;
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\xCC") && silenzi-- > 0; };
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 5000)) << Traccia().toStdString();
    EXPECT_EQ(Richieste("\x3B\xCC"), 2);
    // After the rebuilt link the write once more, and no new read.
    QStringList dopo;
    for (const QByteArray &r : linea->Lette.mid(linea->Lette.lastIndexOf(QByteArray("\x81", 1)) + 1))
        if (!r.startsWith("\x21\x38") && !r.startsWith("\x21\xA7"))
            dopo << QString::fromLatin1(r.left(2).toHex(' '));
    EXPECT_EQ(dopo.mid(0, 4), QStringList({"10 81", "1a 80", "10 86", "3b cc"}));
    EXPECT_EQ(Richieste("\x21\xCC"), 1);
    ASSERT_EQ(tarature.scritture.size(), 1);
    EcuUgualeAlFile();
    EXPECT_EQ(tarature.Record(137), 1600);
}

// ---- a write the ECU refuses or never answers ------------------------------------------------

namespace {

const QByteArray ScritturaTPS("\x3B\xCC", 2);

class NonPresaTPS : public LineaTPS, public testing::WithParamInterface<bool>
{
protected:
    bool SenzaRisposta() const { return GetParam(); }
    // Every write of the set refused, or unanswered (and not carried out).
    void NonPrendo()
    {
        const auto set = [](const QByteArray &r) { return r.startsWith(ScritturaTPS); };
        if (SenzaRisposta())
            linea->Muta = set;
        else
            rifiuto = set;
    }
    void Prendo()
    {
        linea->Muta = {};
        rifiuto = {};
    }
    bool Fermo()
    {
        return Avanzo([this] {
            return !avvisi.isEmpty() && schermo->isEnabled() && kline::stato().CodiceRichiesta == -1
                && kline::stato().Riletture.isEmpty() && kline::stato().Collegato;
        });
    }
};

} // namespace

TEST_P(NonPresaTPS, TheSensorSwitchedOff_ToldAndMarked_TheScreenUsable_YesWritesItAgainThenSaves)
{
    Apro();
    NonPrendo();
    schermo->AbilSensTPS(0).setValue(true);
    ASSERT_TRUE(Fermo()) << Traccia().toStdString();
    DettoNonPreso(avvisi, "NONPRESA", ScritturaTPS, SenzaRisposta());
    EXPECT_EQ(schermo->AbilSensTPS(0).BackColor(), ColoreNonPreso);
    EXPECT_TRUE(schermo->Esci.Enabled());
    EXPECT_EQ(tarature.Record(163) & 0xFF, 0x19);
    // Yes sends the screen's set at its leaving: taken now, the file follows the ECU.
    Prendo();
    avvisi.clear();
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
    EXPECT_EQ(tarature.Record(163) & 0xFF, 0x18);
    EcuUgualeAlFile();
    EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
}

TEST_P(NonPresaTPS, ExitYes_TheExitWriteNotTaken_TheFileKeepsTheEcusSetAndTheLeavingSaysSo)
{
    Apro();
    ecu::parametri().OffsetTPS.Valore = 1600;
    NonPrendo();
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso() && !avvisi.isEmpty(); })) << Traccia().toStdString();
    DettoNonPreso(avvisi, "USCITANONPRESA", ScritturaTPS, SenzaRisposta());
    EXPECT_EQ(tarature.Record(137), 800);
    EcuUgualeAlFile();
}

TEST_P(NonPresaTPS, ExitYes_TheExitWriteAndTheSaveRefused_TheLeavingNamesTheFileAndTheReason)
{
    Apro();
    ecu::parametri().OffsetTPS.Valore = 1600;
    const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    const provasalvataggio::GuastoSuFile guasto(provasalvataggio::Guasto::CartellaBloccata, Parametri());
    NonPrendo();
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso() && !avvisi.isEmpty(); })) << Traccia().toStdString();
    DettoNonPreso(avvisi, "USCITANONSALVATA", ScritturaTPS, SenzaRisposta());
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].contains(provasalvataggio::Motivo(provasalvataggio::Guasto::CartellaBloccata, Parametri())))
        << avvisi[0].toStdString();
    EXPECT_FALSE(avvisi[0].contains(kline::TestoInterruzione("USCITANONPRESA").section(u'.', 0, 0)));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
}

// The leaving's message of a save that failed: the reason the save recorded, used up; with
// none recorded, still the file that was not saved, never a reason of no file.
TEST_F(LineaTPS, TheLeavingOfASaveThatFailedWithNoReason_NamesTheFileNotSaved)
{
    struct Caso
    {
        const char *nome;
        QString registrato;     // the last file error the save left
        QString motivo;         // what the leaving's message carries after what was not taken
    };
    const QString mostrato = testsupport::PercorsoMostrato(Parametri());
    const Caso casi[] = {
        {"a recorded reason", QStringLiteral("the disk is full"), QStringLiteral("the disk is full")},
        {"no reason recorded", QString(), kline::TestoInterruzione("MOTIVO.NONSALVATI").arg(mostrato)},
    };
    QWidget finestra;
    const screens::ScrittureVideata scritture(finestra, shell::CodiceVideata::T_TPS, {});
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        shell::AzzeroErroreFile();
        if (!c.registrato.isEmpty())
            shell::RegistroErroreFile(c.registrato);
        avvisi.clear();
        const screens::ElencoPerMotivo nonPresi{{{kline::TestoInterruzione("MOTIVO.RIFIUTATA"), {QStringLiteral("TPS")}}}};
        screens::DicoUscitaNonPresa(scritture, nonPresi, false, screens::MotivoNonSalvato(false, Parametri()));
        ASSERT_EQ(avvisi.size(), 1) << avvisi.join(u'\n').toStdString();
        EXPECT_EQ(avvisi[0], kline::TestoInterruzione("USCITANONSALVATA").arg(nonPresi.Testo(), c.motivo));
        if (c.registrato.isEmpty()) {
            EXPECT_TRUE(avvisi[0].contains(mostrato)) << avvisi[0].toStdString();
        }
        EXPECT_TRUE(shell::UltimoErroreFile().isEmpty()) << "the reason is used up";
    }
    EXPECT_FALSE(screens::MotivoNonSalvato(true, Parametri()).has_value());
}

// A leaving's sets whose ECU values are unknown (given up without an answer, not read back)
// are told in their own words, never as saved with what the ECU holds: alone, or in one message
// with the sets the ECU did not take whose words for those claim nothing of the unknown ones;
// saved or not, in the guided installation or not. The kind, not the reason's words, sorts them: a known set and
// an unknown one of the same reason stay apart.
TEST_F(LineaTPS, TheLeavingTellsTheSetsNotReadBackAsUnknown_EachGroupInItsWords)
{
    using screens::ElencoPerMotivo;
    const QString rifiutata = kline::TestoRispostaNegativa(0x22);
    const QString tentativi = kline::TestoInterruzione("MOTIVO.TENTATIVI").arg(kline::TentativiScrittura);
    const QString perche = QStringLiteral("the disk is full");
    const ElencoPerMotivo::Gruppo noto{rifiutata, {QStringLiteral("TPS")}, false};
    const ElencoPerMotivo::Gruppo notoSilenzio{tentativi, {QStringLiteral("MAP")}, false};
    const ElencoPerMotivo::Gruppo ignoto{tentativi, {QStringLiteral("lambda"), QStringLiteral("RPM")}, true};
    const QString detto = QStringLiteral("TPS (") + rifiutata + u')';
    const QString dettoIgnoto = QStringLiteral("lambda, RPM (") + tentativi + u')';
    const auto T = [](const char *chiave, const QStringList &valori) { return kline::TestoInterruzione(chiave, valori); };
    struct Caso
    {
        const char *nome;
        std::vector<ElencoPerMotivo::Gruppo> gruppi;
        bool guidataFinita;
        bool salvato;
        QString atteso;
    };
    const Caso casi[] = {
        {"not taken", {noto}, false, true, T("USCITANONPRESA", {detto})},
        {"unknown", {ignoto}, false, true, T("USCITANONRILETTA", {dettoIgnoto})},
        {"both", {noto, ignoto}, false, true, T("USCITAMISTA", {detto, dettoIgnoto})},
        {"a known and an unknown set of one reason", {notoSilenzio, ignoto}, false, true,
         T("USCITAMISTA", {QStringLiteral("MAP (") + tentativi + u')', dettoIgnoto})},
        {"unknown, not saved", {ignoto}, false, false, T("USCITANONRILETTANONSALVATA", {dettoIgnoto, perche})},
        {"both, not saved", {noto, ignoto}, false, false, T("USCITAMISTANONSALVATA", {detto, dettoIgnoto, perche})},
        {"guided, not taken", {noto}, true, true, T("GUIDATANONPRESA", {detto})},
        {"guided, unknown", {ignoto}, true, true, T("GUIDATANONRILETTA", {dettoIgnoto})},
        {"guided, both", {noto, ignoto}, true, true, T("GUIDATAMISTA", {detto, dettoIgnoto})},
    };
    QWidget finestra;
    const screens::ScrittureVideata scritture(finestra, shell::CodiceVideata::T_TPS, {});
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        shell::AzzeroErroreFile();
        if (!c.salvato)
            shell::RegistroErroreFile(perche);
        avvisi.clear();
        const ElencoPerMotivo nonPresi{c.gruppi};
        screens::DicoUscitaNonPresa(scritture, nonPresi, c.guidataFinita, screens::MotivoNonSalvato(c.salvato, Parametri()));
        ASSERT_EQ(avvisi.size(), 1) << avvisi.join(u'\n').toStdString();
        EXPECT_EQ(avvisi[0], c.atteso);
    }
    // What the ECU holds of the writes not confirmed while it holds the values shown, alike.
    const ElencoPerMotivo::Gruppo tenuto{tentativi, {QStringLiteral("TPS")}, false};
    const QString dettoTenuto = QStringLiteral("TPS (") + tentativi + u')';
    struct CasoConfermati
    {
        const char *nome;
        std::vector<ElencoPerMotivo::Gruppo> gruppi;
        QStringList attesi;
    };
    const CasoConfermati confermati[] = {
        {"nothing", {}, {}},
        {"held", {tenuto}, {T("USCITANONCONFERMATA", {dettoTenuto})}},
        {"unknown", {ignoto}, {T("USCITANONRILETTA", {dettoIgnoto})}},
        {"both", {tenuto, ignoto}, {T("USCITAMISTACONFERMATA", {dettoTenuto, dettoIgnoto})}},
    };
    for (const CasoConfermati &c : confermati) {
        SCOPED_TRACE(c.nome);
        avvisi.clear();
        screens::DicoUscitaNonConfermata(ElencoPerMotivo{c.gruppi});
        EXPECT_EQ(avvisi, c.attesi);
    }
}

// Whether the leaving has something to tell is decided on the sets not taken, not on their
// words: a set whose reason has no words is told all the same, an empty list tells nothing.
TEST_F(LineaTPS, TheLeavingTellsWhatWasNotTakenWhateverItsWords)
{
    struct Caso
    {
        const char *nome;
        screens::ElencoPerMotivo nonPresi;
        bool daDire;
    };
    const Caso casi[] = {
        {"nothing not taken", {}, false},
        {"a set with its reason", {{{QStringLiteral("refused"), {QStringLiteral("TPS")}}}}, true},
        {"a set whose reason has no words", {{{QString(), {QStringLiteral("TPS")}}}}, true},
        {"a reason without a name", {{{QStringLiteral("refused"), {}}}}, true},
    };
    QWidget finestra;
    const screens::ScrittureVideata scritture(finestra, shell::CodiceVideata::T_TPS, {});
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(screens::UscitaNonPresaDaDire(scritture, c.nonPresi, false), c.daDire);
        EXPECT_EQ(c.nonPresi.vuoto(), !c.daDire);
    }
    EXPECT_EQ(screens::ElencoPerMotivo({{{QStringLiteral("a"), {QStringLiteral("X"), QStringLiteral("Y")}},
                                         {QStringLiteral("b"), {QStringLiteral("Z")}}}})
                  .Testo(),
              QStringLiteral("X, Y (a); Z (b)"));
}

TEST_P(NonPresaTPS, ExitNo_TheRestoreNotTaken_KeepsTheScreenOpenWithItsMessage_YesThenKeepsTheEcusSet)
{
    Apro();
    schermo->AbilSensTPS(0).setValue(true);
    ASSERT_TRUE(Avanzo([this] { return tarature.scritture.size() == 1 && kline::stato().PossoInviare; }));
    NonPrendo();
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Fermo()) << Traccia().toStdString();
    EXPECT_FALSE(Chiuso());
    DettoNonPreso(avvisi, "RIPRISTINONONPRESO", ScritturaTPS, SenzaRisposta());
    EXPECT_EQ(tarature.Record(163) & 0xFF, 0x18);
    Prendo();
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
    EXPECT_EQ(tarature.Record(163) & 0xFF, 0x18);
    EcuUgualeAlFile();
}

INSTANTIATE_TEST_SUITE_P(T_TPS, NonPresaTPS, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &i) { return i.param ? "unanswered" : "refused"; });

// ---- the self-learning on the simulated ECU's throttle run ---------------------------------

namespace {

struct CasoImparo
{
    const char *nome;
    bool invertito;
    QByteArray scrittura;   // 0x3B 0xCC of the learned set, then the two sensor bytes
    int offset, ampl;
    double ritardo = 0;     // s between the start of the run and the installer's click
};

void PrintTo(const CasoImparo &c, std::ostream *os)
{
    *os << c.nome;
}

class ImparoTPS : public LineaTPS, public ::testing::WithParamInterface<CasoImparo>
{
};

} // namespace

TEST_P(ImparoTPS, TheThrottleRunIsLearnedAndExitYesWritesAndSavesTheLearnedSet)
{
    const CasoImparo &c = GetParam();
    // The engine idles; the installer's run begins once the learning is started, or the
    // given seconds before (the run typed on the simulator, then the start button pressed).
    std::optional<double> inizio;
    live.copione = [this, &inizio, &c](int k) {
        const double t = inizio ? orologio.secondsSinceMidnight() - *inizio : 0;
        return ecusim::ValoriApprendimentoTPS(ecusim::ValoriGenerati(k), t, c.invertito);
    };
    tarature.Scrivo(139, 5000);   // a constant no calibration leaves: the learned set differs
    live.statoCentralina[0] = 1;  // the ECU status reports the engine idling
    Apro();
    ASSERT_TRUE(Avanzo([] { return ecu::stato().DatiTempoReale[0].Stato[0] == 1; })) << Traccia().toStdString();
    schermo->IniTarTPS.Click();
    ASSERT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::TPS);
    inizio = orologio.secondsSinceMidnight() - c.ritardo;
    const QString fine = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_33"));
    ASSERT_TRUE(Avanzo([&] { return schermo->Msg_TPS.Caption() == fine; }, 2500))
        << int(ecu::statoApprendimento().FaseApprendimento) << " " << ecu::statoTPS().MinElTPS << " "
        << ecu::statoTPS().ConteggioAccelerate << " "
        << schermo->Msg_TPS.Caption().toStdString() << " " << ecu::statoLive().CampioneVideata << " "
        << schermo->Informo.Caption().toStdString();
    EXPECT_GT(ecu::statoLive().CampioneVideata, 40);
    EXPECT_TRUE(schermo->MassimoTPS.isVisibleTo(schermo));
    EXPECT_EQ(tarature.scritture.size(), 0);

    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
    ASSERT_EQ(tarature.scritture.size(), 1);
    EXPECT_EQ(tarature.scritture[0].left(8).toHex(' '), c.scrittura.toHex(' '));
    EXPECT_EQ(tarature.scritture[0].size(), 10);
    EXPECT_EQ(Record(137), ecu::FormaStandard(c.offset));
    EXPECT_EQ(Record(138), ecu::FormaStandard(c.ampl));
    EXPECT_EQ(Record(139), ecu::FormaStandard(5600));
    EcuUgualeAlFile();
    EXPECT_EQ(domande.size(), 1u);   // the question on leaving with changes
}

// The simulator's throttle with a count of noise (`throttle noise 1`), the learning started
// and the screen left by the keyboard: the pedal back from the presses a count or two below the
// idle value taken is a released pedal, the learning ends complete, and Exit, Yes writes the
// learned set, which the ECU and the working file then hold.
TEST_F(LineaTPS, ALearningWithACountOfNoise_EndsComplete_ExitYesWritesTheLearnedSet)
{
    constexpr int Rumore = 1;
    std::optional<double> inizio;
    live.copione = [this, &inizio](int k) {
        const double t = inizio ? orologio.secondsSinceMidnight() - *inizio : 0;
        return ecusim::RumoreTPS(ecusim::ValoriApprendimentoTPS(ecusim::ValoriGenerati(k), t, false, Rumore), Rumore, k);
    };
    live.statoCentralina[0] = 1;
    Apro();
    schermo->show();
    QApplication::setActiveWindow(schermo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
    ASSERT_TRUE(Avanzo([] { return ecu::stato().DatiTempoReale[0].Stato[0] == 1; })) << Traccia().toStdString();
    // A button's Alt letter presses it as a click shown on the screen: it acts when it comes up.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return ecu::stato().StatoTaratura == ecu::Taratura::TPS; }, 2000));
    inizio = orologio.secondsSinceMidnight();

    // Every reading the learning takes once the pedal is back, and the lowest of them.
    const QString fine = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_33"));
    double minimoPreso = -1, piuBassa = 1024;
    ASSERT_TRUE(Avanzo([&] {
        const auto &t = ecu::statoTPS();
        if (ecu::statoApprendimento().FaseApprendimento == 10) {
            minimoPreso = t.MinElTPS;
            piuBassa = std::min(piuBassa, t.UltimoValoreTPS);
        }
        return schermo->Msg_TPS.Caption() == fine || ecu::stato().StatoTaratura != ecu::Taratura::TPS;
    }, 2500)) << Traccia().toStdString();
    EXPECT_EQ(schermo->Msg_TPS.Caption(), fine);
    EXPECT_LT(piuBassa, minimoPreso) << "a reading below the idle value taken came";
    const ecu::Parametri &p = ecu::parametri();
    EXPECT_EQ(p.OffsetTPS.Valore, minimoPreso * 8);
    EXPECT_EQ(p.CostanteTPS.Valore, 5600);

    ASSERT_TRUE(Avanzo([this] { return schermo->Esci.Enabled() && codaMessaggi().PosizioneLista == -1; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !domande.empty(); }, 2000));
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia().toStdString();
    ASSERT_EQ(tarature.scritture.size(), 1);
    const QByteArray scritta = tarature.scritture[0];
    EXPECT_EQ(scritta.left(2), QByteArray("\x3B\xCC", 2));
    EXPECT_EQ(tarature.Record(137), std::lround(minimoPreso * 8));
    EXPECT_EQ(tarature.Record(138), std::lround(p.AmplTPS.Valore));
    EXPECT_EQ(tarature.Record(139), 5600);
    EcuUgualeAlFile();
    EXPECT_EQ(domande.size(), 1u);
}

// "Save the changes?" answered Yes while the link is being rebuilt (the ECU silent since the
// question opened): the answer is acted on once the link is back, the set written then, and
// the screen closes with the ECU and the working file equal.
TEST_F(LineaTPS, ExitYesWhileTheLinkIsRebuilt_ActedOnOnceItIsBack_EcuAndFileEqual)
{
    Apro();
    ecu::parametri().OffsetTPS.Valore = 1600;
    bool rotto = false;
    // The ECU falls silent while the question waits: the link is lost and being rebuilt.
    Rispondo(shell::Risposta::Si, [this, &rotto] {
        linea->Muta = [](const QByteArray &) { return true; };
        rotto = Avanzo([] { return !kline::stato().Collegato; }, 3000);
    });
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(rotto) << Traccia().toStdString();
    EXPECT_FALSE(Chiuso());
    linea->Muta = {};
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 6000)) << Traccia().toStdString();
    ASSERT_EQ(tarature.scritture.size(), 1);
    EXPECT_EQ(tarature.Record(137), 1600);
    EcuUgualeAlFile();
    EXPECT_EQ(domande.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Corse, ImparoTPS,
                         ::testing::Values(CasoImparo{"Idle100", false, QByteArray("\x3B\xCC\x20\x03\x00\x13\xE0\x15", 8), 800, 4864},
                                           CasoImparo{"InvertedIdle900", true, QByteArray("\x3B\xCC\x20\x1C\x00\xED\xE0\x15", 8), 7200, -4864},
                                           CasoImparo{"StartedTwoSecondsIntoTheRun", false, QByteArray("\x3B\xCC\x20\x03\x00\x13\xE0\x15", 8), 800, 4864, 2}),
                         [](const ::testing::TestParamInfo<CasoImparo> &i) { return std::string(i.param.nome); });

}  // namespace ttpslineatest
