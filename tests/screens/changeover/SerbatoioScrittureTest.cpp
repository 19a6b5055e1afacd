// The outcome of the online tank screen's writes, end to end on the fake line: a restore the
// ECU refuses keeps the screen open with its message, and whatever the ECU did not take never
// reaches the working file.
#include "LineaSerbatoio.h"

#include "kline/ListeSeguite.h"
#include "screens/ScrittureVideata.h"

using namespace screens;
using namespace provaserbatoio;

namespace {

class SerbatoioScritture : public LineaSerbatoio
{
protected:
    // The full tank at 3000 mV, written and confirmed.
    void PienoA3000()
    {
        Digito(schermo->Livello(ecu::PuntoPieno), QStringLiteral("3000"));
        Attendo(1);
        ASSERT_EQ(serbatoio.Record(368), 3000);
    }
    bool Fermo()
    {
        return Avanzo([this] {
            return !avvisi.isEmpty() && Pronto() && kline::stato().CodiceRichiesta == -1 && !kline::stato().CodaSeguita.Attiva
                   && kline::stato().Riletture.isEmpty();
        }, 8000);
    }
};

} // namespace

TEST_F(SerbatoioScritture, ExitNo_TheRestoreRefused_TheScreenStaysWithItsMessage_YesThenKeepsTheEcusValue)
{
    Preparo();
    Apro();
    PienoA3000();
    ASSERT_EQ(Record(368).toInt(), 990);
    rifiuto = QByteArray("\x3B\xB6", 2);
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Fermo()) << Traccia();
    EXPECT_FALSE(Chiuso());
    EXPECT_TRUE(schermo->Esci.Enabled());
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].startsWith(kline::TestoInterruzione("RIPRISTINONONPRESO").left(20))) << avvisi[0].toStdString();
    EXPECT_TRUE(avvisi[0].contains(Testo("ERRORI", "22"))) << avvisi[0].toStdString();
    EXPECT_EQ(serbatoio.Record(368), 3000);
    EXPECT_EQ(Record(368).toInt(), 990);

    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(Record(368).toInt(), 3000);
    EXPECT_EQ(serbatoio.Record(368), 3000);
}

TEST_F(SerbatoioScritture, AnEditRefused_ToldMarkedAndLeftOutOfTheFile)
{
    Preparo();
    Apro();
    rifiuto = QByteArray("\x3B\xB6", 2);
    Digito(schermo->Livello(ecu::PuntoPieno), QStringLiteral("3000"));
    ASSERT_TRUE(Fermo()) << Traccia();
    ASSERT_EQ(avvisi.size(), 1);
    EXPECT_TRUE(avvisi[0].contains(schermo->LabSerb(1).Caption())) << avvisi[0].toStdString();
    EXPECT_FALSE(avvisi[0].contains(QStringLiteral("B6"))) << avvisi[0].toStdString();
    EXPECT_EQ(Casella(ecu::PuntoPieno), "3000");
    EXPECT_EQ(schermo->Livello(ecu::PuntoPieno).BackColor(), ColoreNonPreso);
    // Yes: the exit write goes (the ECU takes it now) and the file follows the ECU.
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(serbatoio.Record(368), 3000);
    EXPECT_EQ(Record(368).toInt(), 3000);
}

TEST_F(SerbatoioScritture, ExitYes_TheWriteNeverAnswered_GivenUp_TheFileKeepsTheEcusValue_Closed)
{
    Preparo();
    Apro();
    PienoA3000();
    Digito(schermo->Livello(ecu::PuntoPieno), QStringLiteral("2500"));
    Attendo(2);
    linea->Muta = [](const QByteArray &r) { return r.startsWith(QByteArray("\x3B\xB6", 2)); };
    Digito(schermo->Livello(ecu::PuntoPieno), QStringLiteral("2000"));
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(Avanzo([this] { return Pronto() && kline::stato().CodiceRichiesta == -1; }, 8000)) << Traccia();
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 12000)) << Traccia();
    EXPECT_EQ(serbatoio.Record(368), 2500);
    EXPECT_EQ(Record(368).toInt(), 2500);
    ASSERT_FALSE(avvisi.isEmpty());
    EXPECT_TRUE(avvisi.last().contains(schermo ? schermo->LabSerb(1).Caption() : Testo("Serbatoio", "LABSERB.1")))
        << avvisi.join(u'\n').toStdString();
}

// Esc with a box being typed in: its write goes and the ECU refuses it while the exit question
// waits. Yes sends the current values again: taken, nothing is told; refused again, one notice
// after the screen has closed says what the working files keep.
TEST_F(SerbatoioScritture, EditRefusedDuringTheExitQuestion_YesTellsOnlyWhatTheExitLeaves)
{
    for (const bool ancora : {false, true}) {
        SCOPED_TRACE(ancora);
        Preparo();
        AproAttivo();
        avvisi.clear();
        rifiuto = QByteArray("\x3B\xB6", 2);
        Rispondo(shell::Risposta::Si, [this, ancora] {
            EXPECT_TRUE(Avanzo([this] { return !rifiuto && Pronto() && !kline::stato().CodaSeguita.Attiva; }))
                << Traccia();
            if (ancora)
                rifiuto = QByteArray("\x3B\xB6", 2);
        });
        platform::TextBox &box = schermo->Livello(ecu::PuntoPieno);
        box.setFocus();
        ASSERT_TRUE(box.hasFocus());
        // 3000 mV, then 2500 mV over the 3000 the first run left in the ECU.
        QTest::keyClicks(&box, ancora ? QStringLiteral(" 2500") : QStringLiteral(" 3000"));
        QTest::keyClick(&box, Qt::Key_Escape);
        ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 8000)) << Traccia();
        EXPECT_EQ(serbatoio.Record(368), 3000);
        EXPECT_EQ(Record(368).toInt(), serbatoio.Record(368));
        if (!ancora) {
            EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(avvisi.size(), 1) << avvisi.join(u'\n').toStdString();
        EXPECT_TRUE(avvisi[0].startsWith(kline::TestoInterruzione("USCITANONPRESA").section(u'%', 0, 0)))
            << avvisi[0].toStdString();
        EXPECT_TRUE(avvisi[0].contains(Testo("Serbatoio", "LABSERB.1"))) << avvisi[0].toStdString();
    }
}
