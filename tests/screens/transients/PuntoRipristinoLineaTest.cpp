// The restore point of the online transient screen end to end against the simulated ECU: after
// MEMORIZZA and further edits, RIPRISTINA writes every group of the classic family with the
// stay code, the ECU's sets back at the kept values, and an edit back to a value from before
// the restore is written again.
#include "screens/transients/LineaTranRil.h"

#include "ecu/live/TestiLive.h"

using namespace screens;
using namespace provatranril;

TEST_F(LineaTranRil, RestorePoint_EveryGroupWrittenBack_AnEditBackToTheValueBeforeIsSent)
{
    Preparo("93 KPW", Famiglia::Classica, 9);
    AproAttivo();
    schermo->Cartelle.setTab(TelaioTranRil::SchedaFreddo);
    Casella(schermo->DatoFreddo(0), QStringLiteral("-12.5"));
    Attendo(1);
    EXPECT_FALSE(schermo->Ripristina.Enabled());
    schermo->SalvaConf.Click();
    ASSERT_TRUE(schermo->Ripristina.Enabled());

    Casella(schermo->DatoFreddo(0), QStringLiteral("-15"));
    Attendo(2);
    schermo->Cartelle.setTab(TelaioTranRil::SchedaRitorno);
    Casella(schermo->DatoRComm(0), QStringLiteral("1600"));
    Attendo(3);
    ASSERT_EQ(transitori.Record(226), 1600);

    codiciScritture.clear();
    schermo->Ripristina.Click();
    Attendo(9);
    ASSERT_EQ(transitori.scritture.size(), 9);
    QStringList lid;
    for (const QByteArray &s : transitori.scritture.mid(3))
        lid << QString::fromLatin1(s.left(2).toHex(' '));
    EXPECT_EQ(lid, QStringList({"3b b0", "3b b1", "3b b2", "3b b3", "3b d7", "3b c9"}));
    EXPECT_EQ(codiciScritture, QList<int>(6, 301));
    EXPECT_EQ(transitori.scritture[7].toHex(' '), (QByteArray("\x3B\xD7", 2) + Parole({896, 540, 600})).toHex(' '));
    EXPECT_EQ(transitori.Record(225), 1200);
    EXPECT_EQ(transitori.Record(226), 1500);
    EXPECT_EQ(schermo->DatoFreddo(0).Text().trimmed(), ecu::FormattoNumero(-12.5, QStringLiteral("#0.0")));

    // The cold start went before the last group of the queue: its file copy is current too.
    schermo->Cartelle.setTab(TelaioTranRil::SchedaFreddo);
    Casella(schermo->DatoFreddo(0), QStringLiteral("-15"));
    Attendo(10);
    ASSERT_EQ(transitori.scritture.size(), 10);
    EXPECT_EQ(transitori.Record(320), 870);     // -15 % as 870.4
}
