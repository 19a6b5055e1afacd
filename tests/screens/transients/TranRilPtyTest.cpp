// The online transient screen over the simulated ECU's pseudo-terminal with the real clock, the
// ECU as ecusim starts it (its default transient sets), worked by the keyboard: what reaches
// the ECU is read from the frames it served.
#include "screens/sensors/AmbienteSensori.h"

#include "screens/GuidaUtente.h"
#include "screens/PseudoTerminale.h"
#include "simulator/EcuSimulata.h"
#include "simulator/ImpiantoSimulato.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/lambda/SetLambda.h"
#include "ecu/live/CollegamentoLive.h"
#include "ecu/transients/SetTransitori.h"
#include "screens/transients/TranRil.h"
#include "screens/transients/Transitori.h"
#include "shell/GestioneVideate.h"
#include "support/RispostaBox.h"
#include "screens/Prove.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QTest>

using namespace screens;
using namespace provasensori;

namespace {

class TranRilPty : public AmbienteSensori
{
protected:
    // ecusim started with the profile named, the tool set to the edition that model runs.
    explicit TranRilPty(const char *profilo = "principale", const char *edizione = "93 KPW")
        : edizione_(QString::fromLatin1(edizione)), ecu(*ecusim::Profilo(QString::fromLatin1(profilo)))
    {
    }
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        QLocale::setDefault(QLocale::c());
        Edizione(edizione_);
        shell::stato().OpzioneScelta = 8;
        ecu::statoTransitori().reset();
        screens::prove::ImpostoServiziCoda(nullptr);
        kline::agganci().reset();
        kline::CancelloGestori();
        ecu::CollegoAlLink();
        ecu::CollegoDatiLive();
        ecu::RegistroBracciLambda(ecu::BracciLettura());
        ecu::RegistroBracciTransitori(ecu::BracciLettura());
        RegistroScrittureTranRil();
        RegistroTranRil();
        // The live records as ecusim serves them, after the installation sets.
        ecusim::InstalloImpianto(ecu, impianto, [this](ecusim::EcuSimulata &, const QByteArray &r) {
            return ecu.live().Rispondo(r);
        });
        provapty::CollegoPseudoTerminale(server, porta, cartella);
    }
    void TearDown() override
    {
        delete schermo.data();
        provapty::ScollegoPseudoTerminale();
        ecu::ImpostoScrittureTranRil({});
        ecu::statoTransitori().reset();
        AmbienteSensori::TearDown();
    }
    bool Pronto() const
    {
        return schermo && schermo->isEnabled() && kline::stato().SequenzaMessaggi.PosizioneLista == -1
               && !kline::stato().CodaSeguita.Attiva;
    }
    // The link up and the screen open by the menu's way, shown and active, its reads done.
    void Apro()
    {
        kline::AvvioCollegamento();
        ASSERT_TRUE(QTest::qWaitFor([] { return kline::stato().Collegato; }, 5000));
        ASSERT_TRUE(shell::AproVideata(QStringLiteral("TranRil")));
        schermo = TranRilAperto();
        ASSERT_TRUE(schermo);
        schermo->resize(1000, 700);
        schermo->show();
        QApplication::setActiveWindow(schermo);
        ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
        ASSERT_TRUE(QTest::qWaitFor([this] { return Pronto(); }, 8000));
        prima = int(ecu.richieste.size());
    }
    // Typed into a box of a tab from empty (Space first) and left with Tab.
    void Digito(int cartella, platform::TextBox &box, const QString &testo)
    {
        schermo->Cartelle.setTab(cartella);
        box.setFocus();
        ASSERT_TRUE(box.hasFocus());
        QTest::keyClicks(&box, QStringLiteral(" ") + testo);
        QTest::keyClick(&box, Qt::Key_Tab);
    }
    // The writes the ECU served since the screen was ready.
    QList<QByteArray> Scritture() const
    {
        QList<QByteArray> s;
        for (const QByteArray &r : ecu.richieste.mid(prima))
            if (r.startsWith('\x3B'))
                s << r;
        return s;
    }
    int Ecu(int n) { return ecu.transitori().Record(n); }

    QString edizione_;
    ecusim::EcuSimulata ecu;
    ecusim::ImpiantoSimulato impianto;
    ecusim::ServerPty server{ecu};
    platform::QtSerialPort porta;
    QPointer<TranRil> schermo;
    int prima = 0;
};

} // namespace

TEST_F(TranRilPty, DefaultSets_ThrottleMaximumRefusedWithItsRange_AChangeoverEditAt2sWritten_ExitYesCloses)
{
    // ecusim lays the classic family's sets over its seeded memory.
    EXPECT_EQ(Ecu(417), 40);
    EXPECT_EQ(Ecu(195), -20);
    // The ECU holds 2.0 s as the longest time on petrol (record 227 in fifths of a second).
    ecu.transitori().Scrivo(227, 10);
    Apro();
    EXPECT_EQ(schermo->DatoRComm(2).Text().trimmed(), QStringLiteral("2.0"));
    EXPECT_EQ(schermo->Soglia(10).Text().trimmed(), QStringLiteral("50"));

    // 150 % in the throttle maximum: told by name, tab and range, nothing sent.
    domande.clear();
    Digito(TelaioTranRil::SchedaTransitori, schermo->Soglia(10), QStringLiteral("150"));
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO")
                                    .arg(QStringLiteral("Transients tab, Throttle maximum for transients"),
                                         QStringLiteral("150"), QStringLiteral("1"), QStringLiteral("100 %")));
    EXPECT_TRUE(schermo->Soglia(10).hasFocus());
    // As the user guide quotes it.
    EXPECT_TRUE(provaguida::TestoGuida().contains(u'"' + domande[0].testo + u'"')) << domande[0].testo.toStdString();
    QTest::qWait(600);
    EXPECT_TRUE(Scritture().isEmpty());
    EXPECT_EQ(Ecu(199), 2601);
    // The box keeps the focus until it holds a value the ECU takes: 60 % goes as 700 + 38 x 60.
    Digito(TelaioTranRil::SchedaTransitori, schermo->Soglia(10), QStringLiteral("60"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Scritture().size() == 4 && Pronto(); }, 5000));
    EXPECT_EQ(Scritture()[0].right(2).toHex(' '), QByteArray("a4 0b"));
    EXPECT_EQ(Ecu(199), 2980);
    EXPECT_EQ(domande.size(), 1u);

    // A changeover edit while the ECU holds 2.0 s goes out at once, the whole set.
    domande.clear();
    Digito(TelaioTranRil::SchedaRitorno, schermo->DatoRComm(0), QStringLiteral("1300"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Scritture().size() == 5 && Pronto(); }, 5000));
    EXPECT_TRUE(domande.empty());
    EXPECT_EQ(Scritture()[4].left(8).toHex(' '), QByteArray("3b c9 14 05 dc 05 0a 00"));
    EXPECT_EQ(Ecu(225), 1300);
    EXPECT_EQ(Ecu(227), 10);

    // Esc, Yes: the screen closes with the ECU holding the edit and the working file too.
    Rispondo(shell::Risposta::Si);
    QTest::keyClick(&schermo->DatoRComm(1), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return shell::stato().VideataAttiva != CodiceTranRil; }, 5000));
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "SEGNALAZIONE_55"));
    EXPECT_EQ(Scritture().size(), 5);
    EXPECT_EQ(Ecu(225), 1300);
    EXPECT_EQ(Record(225).toInt(), 1300);
    EXPECT_EQ(Record(227).toInt(), 10);
}

// ecusim playing a V93M ECU, whose software has the film model: its transient sets as it starts
// are the film family's, the open-loop table (records 417..432) in open-loop percent.
class TranRilPtyFilm : public TranRilPty
{
protected:
    TranRilPtyFilm() : TranRilPty("v93m", "V93M KPW") {}
};

TEST_F(TranRilPtyFilm, DefaultSets_TheOpenLoopTableInItsRange_AChangeoverEditWritten_ExitYesCloses)
{
    Apro();
    for (int c = 0; c < 16; ++c) {
        const double v = p.ParametriOL[std::size_t(c)].Valore;
        EXPECT_TRUE(v >= 50 && v <= 150) << "open-loop column " << c << ": " << v << " %";
    }
    EXPECT_TRUE(schermo->ParamOL.TextMatrix(1, 0).trimmed().toInt() >= 50) << schermo->ParamOL.TextMatrix(1, 0).toStdString();

    // A changeover edit goes out at once, the whole set.
    domande.clear();
    Digito(TelaioTranRil::SchedaRitorno, schermo->DatoRComm(0), QStringLiteral("1300"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Scritture().size() == 1 && Pronto(); }, 5000));
    EXPECT_TRUE(domande.empty()) << domande.front().testo.toStdString();
    EXPECT_EQ(Ecu(225), 1300);

    // Esc, Yes: every check passes on the sets as ecusim holds them, the screen closes with the
    // ECU holding the edit and the working file too.
    Rispondo(shell::Risposta::Si);
    QTest::keyClick(&schermo->DatoRComm(1), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return shell::stato().VideataAttiva != CodiceTranRil; }, 5000))
        << (domande.empty() ? std::string() : domande.back().testo.toStdString());
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "SEGNALAZIONE_55"));
    EXPECT_EQ(Ecu(225), 1300);
    EXPECT_EQ(Record(225).toInt(), 1300);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(Record(417 + c).toInt(), Ecu(417 + c)) << c;
}

// A flow the ECU holds outside its range stops the throttle maximum typed: the refusal is told in
// the program's own message box, which takes the keyboard from the screen; once answered, the
// bad cell's editor is open over it with the keys, and the value typed there goes out with the
// throttle maximum.
TEST_F(TranRilPty, AFlowOutOfItsRange_AfterTheMessageBox_ItsCellEditorHasTheKeys_TheValueTypedGoes)
{
    ecu.transitori().Scrivo(433, 3072);   // 200 % in the first transient flow
    Apro();
    ASSERT_EQ(schermo->PortataT.TextMatrix(0, 0).trimmed(), QStringLiteral("200"));
    provabox::RispostaBox risposte;
    Digito(TelaioTranRil::SchedaTransitori, schermo->Soglia(10), QStringLiteral("70"));
    ASSERT_EQ(risposte.domande.size(), 1);
    EXPECT_TRUE(risposte.domande[0].contains(QStringLiteral("200"))) << risposte.domande[0].toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return schermo->isActiveWindow() && schermo->PortataTrans.hasFocus(); }, 2000));
    EXPECT_TRUE(schermo->PortataTrans.isVisible());
    EXPECT_TRUE(Scritture().isEmpty());
    QTest::keyClicks(&schermo->PortataTrans, QStringLiteral("50"));
    QTest::keyClick(&schermo->PortataTrans, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Scritture().size() == 4 && Pronto(); }, 5000));
    EXPECT_EQ(Ecu(433), 1536);
    EXPECT_EQ(Ecu(199), 700 + 38 * 70);
    EXPECT_EQ(risposte.domande.size(), 1);
}
