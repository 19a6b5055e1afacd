// The cold-start and changeover editors of the online transient screen end to end against the
// simulated ECU: each accepted edit one write of its group byte for byte with the stay code,
// the untouched values going back as the words that were read, the screen disabled until the
// confirmation; a refused value and an unchanged one sending nothing.
#include "screens/transients/LineaTranRil.h"

#include "kline/ListeSeguite.h"
#include "screens/ScrittureVideata.h"
#include "screens/shell/MDISeqF.h"
#include "shell/Prove.h"

using namespace screens;
using namespace provatranril;

namespace {

class FreddoRitornoLinea : public LineaTranRil
{
protected:
    // The classic set of the simulator: cold start -20.0 % (819) between 11.8 C (540) and
    // 78.6 C (600); changeover 1200 and 1500 rpm, 246.8 s (1234), 2500 rpm, 4 injections,
    // -10 % (922), 200 and 300 ms (hold, fade as the sum 500), -150, 6, 4200 rpm, TPS 2600.
    void AproClassica()
    {
        Preparo("93 KPW", Famiglia::Classica, 9);
        AproAttivo();
    }
};

} // namespace

TEST_F(FreddoRitornoLinea, ColdStart_AnEditIsOneWriteByteForByte_ARefusedOrUnchangedValueSendsNothing)
{
    AproClassica();
    schermo->Cartelle.setTab(TelaioTranRil::SchedaFreddo);
    Casella(schermo->DatoFreddo(0), QStringLiteral("-12.5"));
    EXPECT_TRUE(Attendo(1));
    ASSERT_EQ(transitori.scritture.size(), 1);
    EXPECT_EQ(transitori.scritture[0].toHex(' '), (QByteArray("\x3B\xD7", 2) + Parole({896, 540, 600})).toHex(' '));
    EXPECT_EQ(codiciScritture, QList<int>{301});
    EXPECT_EQ(p.DatiFreddo.ValoreFile[0], -12.5);

    // The upper temperature below the lower: refused, the lower box red; the confirmed value
    // typed again: nothing.
    Casella(schermo->DatoFreddo(2), QStringLiteral("5"));
    EXPECT_EQ(schermo->DatoFreddo(1).BackColor(), platform::Rgb(255, 0, 0));
    EXPECT_TRUE(schermo->DatoFreddo(2).hasFocus());
    Casella(schermo->DatoFreddo(2), QStringLiteral("78.6"));
    Casella(schermo->DatoFreddo(0), QStringLiteral("-12.5"));
    Polls();
    EXPECT_EQ(transitori.scritture.size(), 1);
    EXPECT_EQ(transitori.Record(322), 600);
}

TEST_F(FreddoRitornoLinea, Changeover_TheOtherIdleThresholdFollows_OneWriteByteForByte)
{
    AproClassica();
    schermo->Cartelle.setTab(TelaioTranRil::SchedaRitorno);
    Casella(schermo->DatoRComm(0), QStringLiteral("1600"));
    EXPECT_TRUE(Attendo(1));
    ASSERT_EQ(transitori.scritture.size(), 1);
    const QByteArray c9 = QByteArray("\x3B\xC9", 2) + Parole({1600, 1600, 1234, 2500}) + Parole({4}, 1)
                          + Parole({922, 200, 500, -150, 6, 4200, 2600});
    EXPECT_EQ(transitori.scritture[0].toHex(' '), c9.toHex(' '));
    EXPECT_EQ(schermo->DatoRComm(1).Text().trimmed(), QStringLiteral("1600"));
    EXPECT_EQ(codiciScritture, QList<int>{301});

    // Out of its limits in KPW: refused on tab 2; then mended, sent.
    Casella(schermo->DatoRComm(8), QStringLiteral("20"));
    Polls();
    EXPECT_EQ(transitori.scritture.size(), 1);
    EXPECT_EQ(schermo->DatoRComm(8).BackColor(), platform::Rgb(255, 0, 0));
    Casella(schermo->DatoRComm(8), QStringLiteral("-20"));
    Attendo(2);
    EXPECT_EQ(transitori.Record(341), -20);
    EXPECT_EQ(transitori.Record(225), 1600);
    EXPECT_EQ(transitori.Record(226), 1600);
}

TEST_F(FreddoRitornoLinea, ColdStartRefused_ToldByItsNameAndMarked_ExitYesSendsNothingAndKeepsTheEcusValueInTheFile)
{
    AproClassica();
    schermo->Cartelle.setTab(TelaioTranRil::SchedaFreddo);
    const QString nome = schermo->LabFreddo(0).Caption().trimmed();
    rifiuto = QByteArray("\x3B\xD7", 2) + Parole({896, 540, 600});
    Casella(schermo->DatoFreddo(0), QStringLiteral("-12.5"));
    ASSERT_TRUE(Avanzo([this] { return !avvisi.isEmpty() && Pronto() && kline::stato().CodiceRichiesta == -1; })) << Traccia();
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].contains(nome)) << avvisi[0].toStdString();
    EXPECT_TRUE(avvisi[0].contains(Testo("ERRORI", "22"))) << avvisi[0].toStdString();
    EXPECT_FALSE(avvisi[0].contains(QStringLiteral("D7"))) << avvisi[0].toStdString();
    EXPECT_EQ(schermo->DatoFreddo(0).BackColor(), ColoreNonPreso);
    EXPECT_EQ(transitori.Record(320), 819);

    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return shell::stato().VideataAttiva != CodiceTranRil; })) << Traccia();
    EXPECT_TRUE(transitori.scritture.isEmpty());
    EXPECT_EQ(transitori.Record(320), 819);
    EXPECT_EQ(Record(320).toInt(), 819);
    ASSERT_EQ(avvisi.size(), 2);
    EXPECT_TRUE(avvisi[1].contains(nome)) << avvisi[1].toStdString();
}

// A value typed without Tab, then a click on Esci: leaving the box writes it, and "Save the
// changes?" opens while that write is in flight. The ECU refuses it meanwhile: the notice of
// the refusal is held while the question waits and told after it, never over the question;
// Cancel keeps the screen with the value marked as not taken, as the notice says.
TEST_F(FreddoRitornoLinea, WriteOfTheBoxLeftByTheClickOnExitRefusedDuringTheQuestion_OneBoxAtATime)
{
    AproClassica();
    screens::MDISeqF finestra;   // the main window, which shows the link's notices
    schermo->Cartelle.setTab(TelaioTranRil::SchedaFreddo);
    rifiuto = QByteArray("\x3B\xD7", 2) + Parole({896, 540, 600});
    platform::TextBox &box = schermo->DatoFreddo(0);
    box.setFocus();
    ASSERT_TRUE(box.hasFocus());
    QTest::keyClicks(&box, QStringLiteral(" -12.5"));
    const QString domanda = Testo("SEGNALAZIONI", "SEGNALAZIONE_55");
    QStringList mostrati;
    int aperti = 0, sovrapposti = 0;
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int codice, const QString &titolo, int predefinito) {
        domande.push_back({testo, codice, titolo, predefinito});
        sovrapposti += aperti > 0 ? 1 : 0;
        ++aperti;
        mostrati << testo;
        if (testo == domanda) {
            // While the question waits the link goes on: the refusal arrives, and is held.
            EXPECT_TRUE(Avanzo([this] { return !rifiuto && kline::stato().CodiceRichiesta == -1; })) << Traccia();
            EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
        --aperti;
        return shell::Risposta::Annulla;
    });
    QTest::mouseClick(&schermo->Esci, Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(mostrati.size(), 2) << mostrati.join(u'|').toStdString();
    EXPECT_EQ(mostrati[0], domanda);
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_EQ(mostrati[1], avvisi[0]);
    EXPECT_TRUE(avvisi[0].startsWith(kline::TestoInterruzione("NONPRESA").section(u'%', 0, 0))) << avvisi[0].toStdString();
    EXPECT_EQ(sovrapposti, 0) << "a box over another";
    EXPECT_EQ(shell::stato().VideataAttiva, CodiceTranRil);
    EXPECT_EQ(box.BackColor(), ColoreNonPreso);
    EXPECT_EQ(transitori.Record(320), 819);
}
