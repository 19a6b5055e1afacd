// The leaving of the online transient screen end to end against the simulated ECU: No after
// edits writes the saved values back with code 302 and closes on the last confirmation, the
// ECU's sets ending as they were read at opening; the same when the answer to an exit write is
// lost and the link is rebuilt; the classic family without throttle sensor and changeover
// writes only the cold start back; a whole run of edits on each tab, MEMORIZZA, more edits,
// RIPRISTINA and No ending with the ECU's sets as they were read.
#include "screens/transients/LineaTranRil.h"

#include <vector>

using namespace screens;
using namespace provatranril;

namespace {

class UscitaLinea : public LineaTranRil
{
protected:
    // Every record the screen's sets occupy in the simulator.
    std::vector<int> Insiemi() const
    {
        std::vector<int> r;
        for (int n = 417; n <= 480; ++n)
            r.push_back(transitori.Record(n));
        for (int n : {184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 225, 226, 227,
                      250, 320, 321, 322, 330, 331, 340, 341, 342, 343, 344, 345, 346, 372})
            r.push_back(transitori.Record(n));
        return r;
    }
    bool Chiuso() const { return shell::stato().VideataAttiva != CodiceTranRil; }
    // A cold-start and a changeover edit, each written and confirmed.
    void Modifico()
    {
        schermo->Cartelle.setTab(TelaioTranRil::SchedaFreddo);
        Casella(schermo->DatoFreddo(0), QStringLiteral("-12.5"));
        Attendo(1);
        schermo->Cartelle.setTab(TelaioTranRil::SchedaRitorno);
        Casella(schermo->DatoRComm(0), QStringLiteral("1600"));
        Attendo(2);
        ASSERT_EQ(transitori.Record(225), 1600);
    }
};

} // namespace

TEST_F(UscitaLinea, No_TheSavedValuesWrittenBack_ClosesOnTheLastConfirmation)
{
    Preparo("93 KPW", Famiglia::Classica, 9);
    const std::vector<int> lette = Insiemi();
    AproAttivo();
    Modifico();
    transitori.scritture.clear();
    codiciScritture.clear();
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->Uscita());
    EXPECT_FALSE(Chiuso());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    ASSERT_EQ(transitori.scritture.size(), 6);
    QStringList lid;
    for (const QByteArray &s : transitori.scritture)
        lid << QString::fromLatin1(s.left(2).toHex(' '));
    EXPECT_EQ(lid, QStringList({"3b b0", "3b b1", "3b b2", "3b b3", "3b d7", "3b c9"}));
    EXPECT_EQ(codiciScritture, QList<int>(6, 302));
    EXPECT_EQ(Insiemi(), lette);
}

TEST_F(UscitaLinea, No_AnExitAnswerLost_TheQueueSentAgainAfterTheRebuild_TheSetsAsRead)
{
    Preparo("V93M", Famiglia::FilmModel, 24);
    const std::vector<int> lette = Insiemi();
    AproAttivo();
    Modifico();
    transitori.scritture.clear();
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\xD7") && silenzi-- > 0; };
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 5000)) << Traccia();
    // Since opening: the edit, the exit write unanswered, the whole queue again.
    EXPECT_EQ(Richieste("\x3B\xD8"), 2);
    EXPECT_EQ(Richieste("\x3B\xD7"), 3);
    EXPECT_EQ(Richieste("\x3B\xC9"), 2);
    EXPECT_EQ(Richieste("\x3B\xDB"), 1);
    EXPECT_EQ(Insiemi(), lette);
}

TEST_F(UscitaLinea, OutsideKpw_TheHiddenChangeoverRowsNotChecked_AnEditWrites_YesSavesWritesAndLeaves)
{
    // The filter threshold at its own maximum -1, which shows an empty (and hidden) box.
    Preparo("93", Famiglia::Classica, 9);
    transitori.Scrivo(341, -1);
    AproAttivo();
    schermo->Cartelle.setTab(TelaioTranRil::SchedaRitorno);
    EXPECT_FALSE(schermo->DatoRComm(8).isVisibleTo(schermo));
    EXPECT_TRUE(schermo->DatoRComm(8).Text().trimmed().isEmpty());
    const qsizetype prima = transitori.scritture.size();
    Casella(schermo->DatoRComm(0), QStringLiteral("1300"));
    Attendo(prima + 1);
    ASSERT_EQ(transitori.scritture.size(), prima + 1) << Traccia();
    EXPECT_EQ(transitori.Record(225), 1300);
    EXPECT_EQ(transitori.Record(341), -1);
    EXPECT_NE(schermo->DatoRComm(8).BackColor(), platform::Rgb(255, 0, 0));
    // Yes: the exit's check passes, the values are saved, the screen closes.
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(transitori.Record(225), 1300);
    EXPECT_EQ(Record(225).toInt(), 1300) << "saved into the working image";
}

TEST_F(UscitaLinea, No_ClassicWithoutThrottleSensorOrChangeover_OnlyTheColdStartWrittenBack)
{
    Preparo("93", Famiglia::Classica, 9);
    transitori.Scrivo(162, 2);
    transitori.Scrivo(163, 0);
    AproAttivo();
    schermo->Cartelle.setTab(TelaioTranRil::SchedaFreddo);
    const qsizetype prima = transitori.scritture.size();
    Casella(schermo->DatoFreddo(0), QStringLiteral("-12.5"));
    Attendo(prima + 1);
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    ASSERT_EQ(transitori.scritture.size(), prima + 2);
    EXPECT_EQ(transitori.scritture.back().toHex(' '),
              (QByteArray("\x3B\xD7", 2) + Parole({819, 540, 600})).toHex(' '));
    EXPECT_EQ(codiciScritture.back(), 302);
    EXPECT_EQ(transitori.Record(320), 819);
}

TEST_F(UscitaLinea, ARun_EditsEachTabMemorisesEditsRestoresAndLeavesWithNo_TheSetsAsReadAtOpening)
{
    Preparo("93 KPW", Famiglia::Classica, 9);
    const std::vector<int> lette = Insiemi();
    AproAttivo();
    auto cella = [this](platform::Grid &g, int colonna, const QString &testo, platform::TextBox &editor) {
        schermo->Soglia(2).setFocus();
        g.setRow(g.Rows() - 1);
        g.setCol(colonna);
        g.setColSel(colonna);
        g.setFocus();
        QTest::keyClicks(&editor, QStringLiteral(" ") + testo);
        QTest::keyClick(&editor, Qt::Key_Return);
    };
    auto modifico = [&](const QString &soglia, const QString &rilascio, const QString &freddo, const QString &giri) {
        const qsizetype n = transitori.scritture.size();
        schermo->Cartelle.setTab(TelaioTranRil::SchedaTransitori);
        cella(schermo->Transit, 4, soglia, schermo->Transitori);
        Attendo(n + 4);
        schermo->Cartelle.setTab(TelaioTranRil::SchedaRilasci);
        cella(schermo->Rilas, 2, rilascio, schermo->Rilasci);
        Attendo(n + 8);
        schermo->Cartelle.setTab(TelaioTranRil::SchedaFreddo);
        Casella(schermo->DatoFreddo(0), freddo);
        Attendo(n + 9);
        schermo->Cartelle.setTab(TelaioTranRil::SchedaRitorno);
        Casella(schermo->DatoRComm(3), giri);
        Attendo(n + 10);
    };
    modifico(QStringLiteral("333"), QStringLiteral("-44"), QStringLiteral("-12.5"), QStringLiteral("2800"));
    schermo->SalvaConf.Click();
    modifico(QStringLiteral("444"), QStringLiteral("-55"), QStringLiteral("-15"), QStringLiteral("2900"));
    schermo->Ripristina.Click();
    Attendo(26);
    EXPECT_EQ(transitori.Record(417 + 4), 333);
    EXPECT_EQ(transitori.Record(330), 2800);
    EXPECT_NE(Insiemi(), lette);

    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(transitori.scritture.size(), 32);
    EXPECT_EQ(Insiemi(), lette);
}
