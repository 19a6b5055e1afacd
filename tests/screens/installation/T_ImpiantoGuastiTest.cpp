// The online installation screen's exit under faults, end to end: the real link on a fake
// port and a fake clock, linked from scratch to the simulated ECU with its fault rules, the
// screen opened, read, edited and left with Yes. Whatever the fault, the ECU ends equal to
// the working file, or a notice names the sets that did not reach it; the link never loops.
#include "AmbienteSimulatore.h"
#include "kline/Ambiente.h"
#include "screens/GuastiSalvataggio.h"

#include "kline/ListeSeguite.h"
#include "kline/Trama.h"
#include "shell/Prove.h"

#include <functional>
#include <memory>
#include <ostream>

using namespace screens;
using namespace provaimpianto;
using ecusim::ImpiantoSimulato;
using ecusim::TipoGuasto;

namespace {

class T_ImpiantoGuasti : public AmbienteSimulatorePonte
{
protected:
    int Richieste(const QByteArray &inizio, int da = 0) const
    {
        int n = 0;
        for (int i = da; i < ecu.richieste.size(); ++i)
            n += ecu.richieste[i].startsWith(inizio) ? 1 : 0;
        return n;
    }
    QString Storia() const
    {
        QStringList r;
        for (const QByteArray &p : ecu.richieste)
            r << kline::TestoEsadecimale(p.left(3));
        return r.join(u'|');
    }

    // Opens the screen, waits for its start reads and changes the displacement.
    void AproEModifico(int cilindrata = 1800)
    {
        const int letture = Richieste(QByteArray("\x21\xC6", 2));
        schermo = new T_Impianto;
        schermo->resize(1000, 700);
        ASSERT_TRUE(Avanzo([this, letture] {
            return Richieste(QByteArray("\x21\xC6", 2)) == letture + 1 && kline::stato().CodiceRichiesta == -1;
        })) << Storia().toStdString();
        if (letture == 0) {
            ASSERT_EQ(schermo->Cilindrata.Text().trimmed(), QStringLiteral("1598"));
        }
        p.CilindrataMotore.Valore = cilindrata;
        schermo->Cilindrata.setText(QString::number(cilindrata));
    }
    bool Chiuso() const { return shell::stato().VideataAttiva != CodiceT_Impianto; }
    bool InRiposo() const
    {
        const auto &s = kline::stato();
        return Chiuso() && s.Collegato && s.CodaMessaggi.PosizioneLista == -1 && s.MessaggioDifferito.Messaggio.isEmpty()
               && !s.CodaSeguita.Attiva;
    }
    // The ECU's installation set holds the working file's displacement.
    bool EcuComeFile() const
    {
        return sim.Impianto().mid(5, 2) == ImpiantoSimulato::Parola(1800)
               && LeggoRecord(Parametri(), RecordImpianto::CilindrataMotore) == QByteArray("001800");
    }
    // Once the screen is gone the link stays up on the keep-alive alone.
    void ControlloRiposo()
    {
        const int da = int(ecu.richieste.size());
        ponte->avanzo(10000);
        EXPECT_EQ(Richieste(QByteArray("\x81", 1), da), 0) << "the link was rebuilt: " << Storia().toStdString();
        EXPECT_EQ(Richieste(QByteArray("\x21", 1), da), 0) << Storia().toStdString();
        EXPECT_GE(Richieste(QByteArray("\x3E", 1), da), 10);
        EXPECT_EQ(kline::stato().MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x3E", 1)));
        EXPECT_TRUE(kline::stato().MessaggiCiclici[1].isEmpty());
    }
};

// One fault at one write of the exit queue (B4, C5, C6 in this order).
struct CasoGuasto
{
    const char *nome;
    TipoGuasto tipo;
    int parametro;
    int scrittura;          // 0..2
    bool scrittoTutto;      // the write taken after a repeat; otherwise refused
};

void PrintTo(const CasoGuasto &c, std::ostream *os)
{
    *os << c.nome << " at write " << c.scrittura;
}

constexpr std::uint8_t Lid[] = {0xB4, 0xC5, 0xC6};
const char *const Nomi[] = {"the breakpoints", "the installation", "the injector parameters"};

class GuastoScrittura : public T_ImpiantoGuasti, public ::testing::WithParamInterface<CasoGuasto> {};

TEST_P(GuastoScrittura, EndsWithEcuAndFileEqualOrANoticeNamingWhatWasNotWritten)
{
    const CasoGuasto &c = GetParam();
    AproEModifico();
    ecu.aggiungoRegola({0x3B, Lid[c.scrittura], c.tipo, c.parametro, 0, 1});
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return InRiposo(); })) << Storia().toStdString();

    if (c.scrittoTutto) {
        EXPECT_TRUE(EcuComeFile()) << Storia().toStdString();
        EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
        EXPECT_TRUE(stati.filter(QStringLiteral("the write is being repeated (attempt 1)")).size() >= 1)
            << stati.join(u'\n').toStdString();
        EXPECT_EQ(stati.last().left(20), QStringLiteral("Connected to the ECU"));
    } else if (c.scrittura == 2) {
        // The injectors refused, unchanged: the ECU holds what the screen and the files show,
        // the displacement written before them.
        EXPECT_TRUE(EcuComeFile()) << Storia().toStdString();
        EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
        EXPECT_EQ(sim.scritture.size(), c.scrittura);
    } else {
        // The installation's change not taken (refused, or not sent after the refusal): the
        // notice names it alone, the unchanged sets being held by the ECU as shown.
        ASSERT_EQ(avvisi.size(), 1) << avvisi.join(u'\n').toStdString();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(avvisi[0].contains(QLatin1String(Nomi[k])), k == 1) << avvisi[0].toStdString();
        const QString codice = QStringLiteral("%1").arg(c.parametro, 2, 16, QLatin1Char('0')).toUpper();
        EXPECT_TRUE(avvisi[0].contains(QStringLiteral("(cod. %1H)").arg(codice))) << avvisi[0].toStdString();
        // The code's own text stands before it.
        EXPECT_FALSE(avvisi[0].contains(QStringLiteral("( (cod."))) << avvisi[0].toStdString();
        EXPECT_EQ(sim.scritture.size(), c.scrittura);
        // The working file keeps the displacement the ECU holds.
        EXPECT_EQ(sim.Impianto().mid(5, 2), ImpiantoSimulato::Parola(1598));
        EXPECT_EQ(LeggoRecord(Parametri(), RecordImpianto::CilindrataMotore), QByteArray("001598"));
    }
    ControlloRiposo();
}

INSTANTIATE_TEST_SUITE_P(
    Uscita, GuastoScrittura,
    ::testing::Values(CasoGuasto{"silence", TipoGuasto::Silenzio, 0, 0, true},
                      CasoGuasto{"silence", TipoGuasto::Silenzio, 0, 1, true},
                      CasoGuasto{"silence", TipoGuasto::Silenzio, 0, 2, true},
                      CasoGuasto{"bad checksum", TipoGuasto::ChecksumErrato, 0, 0, true},
                      CasoGuasto{"bad checksum", TipoGuasto::ChecksumErrato, 0, 1, true},
                      CasoGuasto{"bad checksum", TipoGuasto::ChecksumErrato, 0, 2, true},
                      CasoGuasto{"negative 22", TipoGuasto::Negativa, 0x22, 0, false},
                      CasoGuasto{"negative 22", TipoGuasto::Negativa, 0x22, 1, false},
                      CasoGuasto{"negative 22", TipoGuasto::Negativa, 0x22, 2, false},
                      CasoGuasto{"negative 72", TipoGuasto::Negativa, 0x72, 1, false}),
    [](const ::testing::TestParamInfo<CasoGuasto> &i) {
        std::string n = std::string(i.param.nome) + "_at_write_" + std::to_string(i.param.scrittura);
        for (char &ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST_F(T_ImpiantoGuasti, ALostLiveAnswerPendingWhenTheQueueStartsCostsItNoWrite)
{
    AproEModifico();
    // The next live poll gets no answer; Yes is pressed while it is out.
    ecu.aggiungoRegola({0x21, 0xA6, TipoGuasto::Silenzio, 0, 0, 1});
    const int da = int(ecu.richieste.size());
    ASSERT_TRUE(Avanzo([&] { return Richieste(QByteArray("\x21\xA6", 2), da) == 1; }));
    ASSERT_TRUE(kline::stato().RichiestaCiclica);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return InRiposo(); })) << Storia().toStdString();

    EXPECT_EQ(sim.scritture.size(), 3) << Storia().toStdString();
    EXPECT_TRUE(EcuComeFile());
    EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
    ControlloRiposo();
}

TEST_F(T_ImpiantoGuasti, ExitWhileTheEcuIsSilentMidQueue_GivesTheRestUpWithANoticeAndNoRelinkLoop)
{
    AproEModifico();
    ASSERT_TRUE(schermo->Uscita());
    // Silent once the first write is confirmed.
    ASSERT_TRUE(Avanzo([this] { return sim.scritture.size() == 1; }));
    ecu.muta = true;
    ASSERT_TRUE(Avanzo([this] { return kline::stato().InizializzazioniFallite >= 2; })) << Storia().toStdString();
    EXPECT_FALSE(stati.filter(QStringLiteral("the write is being repeated (attempt 3)")).isEmpty())
        << stati.join(u'\n').toStdString();
    ASSERT_TRUE(schermo->Esci.Enabled());

    // Exit again: the writes waiting are given up, the files keep what the ECU holds, the
    // screen closes telling the setting the ECU did not take (the injectors, never sent, it
    // holds as the files do).
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Chiuso());
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].startsWith(kline::TestoInterruzione("USCITANONPRESA").section(u'%', 0, 0)))
        << avvisi[0].toStdString();
    EXPECT_TRUE(avvisi[0].contains(QStringLiteral("the installation"))) << avvisi[0].toStdString();
    EXPECT_FALSE(avvisi[0].contains(QStringLiteral("breakpoints")));
    EXPECT_FALSE(avvisi[0].contains(QStringLiteral("injector")));
    EXPECT_EQ(sim.Impianto().mid(5, 2), ImpiantoSimulato::Parola(1598));
    EXPECT_EQ(LeggoRecord(Parametri(), RecordImpianto::CilindrataMotore), QByteArray("001598"));

    ecu.muta = false;
    const int da = int(ecu.richieste.size());
    ASSERT_TRUE(Avanzo([] { return kline::stato().Collegato; }, 10000));
    EXPECT_EQ(Richieste(QByteArray("\x81", 1), da), 1);
    EXPECT_EQ(Richieste(QByteArray("\x3B", 1), da), 0) << Storia().toStdString();
    EXPECT_EQ(sim.scritture.size(), 1);
    ControlloRiposo();
    EXPECT_EQ(avvisi.size(), 1);
}

} // namespace

namespace {

TEST_F(T_ImpiantoGuasti, ARefusedStartReadNamesTheSetsNotReadAndTheScreenStaysOnTheFiles)
{
    ecu.aggiungoRegola({0x21, 0xB4, TipoGuasto::Negativa, 0x31, 0, 1});
    schermo = new T_Impianto;
    ASSERT_TRUE(Avanzo([this] { return !avvisi.isEmpty(); })) << Storia().toStdString();
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].contains(QStringLiteral("the breakpoints (engine speed, pressure, throttle), the injector "
                                                   "parameters, the changeover command")))
        << avvisi[0].toStdString();
    EXPECT_FALSE(avvisi[0].contains(QStringLiteral("the installation,")));
    EXPECT_TRUE(avvisi[0].contains(QStringLiteral("Request out of range (cod. 31H)"))) << avvisi[0].toStdString();
    EXPECT_FALSE(Chiuso());
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_EQ(Richieste(QByteArray("\x21\xC6", 2)), 0);
}

} // namespace

namespace {

// The exit question of the installation answered each way while the ECU refuses the
// installation's write: nothing goes before the answer, so nothing is refused while the
// question waits; Yes writes, and the one notice of what the ECU did not take comes once the
// screen has closed; No and Cancel send nothing and tell nothing.
TEST_F(T_ImpiantoGuasti, ExitQuestionAnsweredEachWay_ARefusedWriteToldOnceAfterTheScreenHasClosed)
{
    struct Caso
    {
        const char *nome;
        int risposta;
        bool chiuso;
    };
    const Caso casi[] = {
        {"Yes", shell::Risposta::Si, true}, {"No", shell::Risposta::No, true}, {"Cancel", shell::Risposta::Annulla, false}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        AproEModifico();
        if (HasFatalFailure())
            return;
        ecu.aggiungoRegola({0x3B, 0xC5, TipoGuasto::Negativa, 0x22, 0, 1});
        const int scritture = Richieste(QByteArray("\x3B", 1));
        avvisi.clear();
        bool inDomanda = false;
        std::vector<std::pair<bool, bool>> quando;   // told during the question, with the screen
        const auto connessione = QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta,
                                                  [&] { quando.emplace_back(inDomanda, !Chiuso()); });
        shell::prove::ImpostoVisualizzatore([&](const QString &, int, const QString &, int) {
            inDomanda = true;
            ponte->avanzo(1000);
            inDomanda = false;
            return c.risposta;
        });
        EXPECT_EQ(schermo->Uscita(), c.risposta != shell::Risposta::Annulla);
        ASSERT_TRUE(Avanzo([this, &c] { return c.chiuso ? InRiposo() : kline::stato().CodiceRichiesta == -1; }))
            << Storia().toStdString();
        QObject::disconnect(connessione);
        EXPECT_EQ(Chiuso(), c.chiuso);
        if (c.risposta == shell::Risposta::Si) {
            ASSERT_EQ(avvisi.size(), 1) << avvisi.join(u'\n').toStdString();
            EXPECT_TRUE(avvisi[0].startsWith(kline::TestoInterruzione("USCITANONPRESA").section(u'%', 0, 0)))
                << avvisi[0].toStdString();
            EXPECT_TRUE(avvisi[0].contains(QLatin1String(Nomi[1]))) << avvisi[0].toStdString();
            ASSERT_EQ(quando.size(), 1u);
            EXPECT_FALSE(quando[0].first) << "told while the question was open";
            EXPECT_FALSE(quando[0].second) << "told with the screen still open";
        } else {
            EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
            EXPECT_EQ(Richieste(QByteArray("\x3B", 1)), scritture) << Storia().toStdString();
        }
        EXPECT_EQ(sim.Impianto().mid(5, 2), ImpiantoSimulato::Parola(1598));
        EXPECT_EQ(LeggoRecord(Parametri(), RecordImpianto::CilindrataMotore), QByteArray("001598"));
        shell::prove::ImpostoVisualizzatore([](const QString &, int, const QString &, int) { return shell::Risposta::No; });
        if (!Chiuso()) {
            EXPECT_TRUE(schermo->Uscita());
        }
        ASSERT_TRUE(Avanzo([this] { return InRiposo(); })) << Storia().toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

namespace {

// Yes, the ECU takes the installation, and the working files refuse the save (the map file not
// whole, the parameter file's folder taking nothing): one notice names the file and why, the
// files stay as they were.
TEST_F(T_ImpiantoGuasti, WorkingFilesRefuseTheSave_NamedWithTheReason_TheFilesAsTheyWere)
{
    int cilindrata = 1800;
    for (const provasalvataggio::CasoGuasto &g : provasalvataggio::Guasti) {
        SCOPED_TRACE(g.nome);
        CreoFileLavoro(cartella);
        ++cilindrata;   // a change for the ECU every time
        AproEModifico(cilindrata);
        if (HasFatalFailure())
            return;
        const QString file = g.guasto == provasalvataggio::Guasto::MappaNonIntera ? Mappe() : Parametri();
        const provasalvataggio::GuastoSuFile guasto(g.guasto, file);
        const QByteArray parametri = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
        const QByteArray mappe = cartella.read(QStringLiteral("MAPPA.TMP"));
        avvisi.clear();
        ASSERT_TRUE(schermo->Uscita());
        ASSERT_TRUE(Avanzo([this] { return InRiposo(); })) << Storia().toStdString();
        ASSERT_EQ(avvisi.size(), 1) << avvisi.join(u'\n').toStdString();
        EXPECT_TRUE(avvisi[0].startsWith(shell::LeggoTesto(QStringLiteral("T_Impianto"), QStringLiteral("SEGNALAZIONE.4"))
                                         + QStringLiteral(" (")))
            << avvisi[0].toStdString();
        EXPECT_TRUE(avvisi[0].contains(provasalvataggio::Motivo(g.guasto, file))) << avvisi[0].toStdString();
        EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), parametri);
        EXPECT_EQ(cartella.read(QStringLiteral("MAPPA.TMP")), mappe);
        EXPECT_EQ(sim.Impianto().mid(5, 2), ImpiantoSimulato::Parola(cilindrata)) << "the ECU took the installation";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

namespace {

// Yes, the ECU refuses the installation and the working files refuse the save: the one notice
// after the screen closed names what the ECU did not take and the file with the reason, and
// never says the files were saved.
TEST_F(T_ImpiantoGuasti, RefusedWriteAndRefusedSave_OneNoticeNamesTheFileAndTheReason_NeverThatTheySaved)
{
    for (const provasalvataggio::CasoGuasto &g : provasalvataggio::Guasti) {
        SCOPED_TRACE(g.nome);
        CreoFileLavoro(cartella);
        AproEModifico();
        if (HasFatalFailure())
            return;
        ecu.aggiungoRegola({0x3B, 0xC5, TipoGuasto::Negativa, 0x22, 0, 1});
        const QString file = g.guasto == provasalvataggio::Guasto::MappaNonIntera ? Mappe() : Parametri();
        const provasalvataggio::GuastoSuFile guasto(g.guasto, file);
        const QByteArray parametri = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
        avvisi.clear();
        ASSERT_TRUE(schermo->Uscita());
        ASSERT_TRUE(Avanzo([this] { return InRiposo(); })) << Storia().toStdString();
        EXPECT_TRUE(Chiuso());
        ASSERT_EQ(avvisi.size(), 1) << avvisi.join(u'\n').toStdString();
        EXPECT_TRUE(avvisi[0].startsWith(kline::TestoInterruzione("USCITANONSALVATA").section(u'%', 0, 0)))
            << avvisi[0].toStdString();
        EXPECT_TRUE(avvisi[0].contains(QLatin1String(Nomi[1]))) << avvisi[0].toStdString();
        EXPECT_TRUE(avvisi[0].contains(provasalvataggio::Motivo(g.guasto, file))) << avvisi[0].toStdString();
        EXPECT_FALSE(avvisi[0].contains(kline::TestoInterruzione("USCITANONPRESA").section(u'.', 0, 0)))
            << avvisi[0].toStdString();
        EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), parametri);
        EXPECT_EQ(sim.Impianto().mid(5, 2), ImpiantoSimulato::Parola(1598)) << "the ECU kept its installation";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
