// The diagnostic calibration through the tool's own screens against the simulated ECU, by the
// keyboard as an installer works: the image read, the diagnostics screen, P1608 switched on
// in the calibration panel and saved into the working image, the screen left for the save
// screen, the image written back; the ECU then holds the code's thresholds as the points the
// panel showed, and read again they load as those points and pass the panel's checks.
#include "Officina.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Numerazione.h"
#include "diagnostics/Stato.h"
#include "ecu/FileLavoro.h"
#include "kline/StatoLink.h"
#include "screens/diagnostics/Diagnostica.h"
#include "screens/shell/MDISeqF.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace diagnosisimulata {

using provaofficina::Officina;
namespace Car = diagnostics::Caratteristica;

constexpr int P1608 = diagnostics::IndiceCodice("P1608");

// The key pressed on the control that has the keyboard, as the installer presses it.
void Premo(Qt::Key tasto, Qt::KeyboardModifiers modificatori = Qt::NoModifier)
{
    QWidget *fuoco = QApplication::focusWidget();
    ASSERT_NE(fuoco, nullptr) << "no control has the keyboard";
    QTest::keyClick(fuoco, tasto, modificatori);
}

// The diagnostics group (F3) and its diagnostics option (Shift+F4): the screen in front, its
// fault list read.
screens::Diagnostica *AproDiagnostica(Officina &o)
{
    o.TastoMenu(Qt::Key_F3);
    o.TastoMenu(Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_TRUE(o.AttendoVideata(QStringLiteral("Diagnostica"))) << o.Stato().toStdString();
    auto *d = dynamic_cast<screens::Diagnostica *>(o.InFronte());
    EXPECT_NE(d, nullptr);
    if (d) {
        EXPECT_TRUE(o.Avanzo(30000, [&] { return o.Libero() && d->Calibrazione.Enabled(); }))
            << o.Stato().toStdString();
    }
    return d;
}

// Alt+L opens the calibration panel (the button's Alt letter presses it as a click shown on
// the screen: it acts when it comes up).
void AproPannello(screens::Diagnostica &d)
{
    Premo(Qt::Key_L, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.BoxCal.Visible(); }, 2000));
    ASSERT_EQ(QApplication::focusWidget(), &d.CalibraErrori);
}

// The ECU's diagnosis area and the working image's word of a record.
int RecordEcu(Officina &o, int record)
{
    return std::int16_t(o.ecu.memoria().Parola(ecusim::MemoriaEcu::IndirizzoRecord(record)));
}
QByteArray RecordFile(Officina &o, int record)
{
    return o.Righe(o.FileLavoroParametri()).value(record - 1).left(6);
}

TEST(DiagnosiSimulata, P1608SwitchedOnByKeyboardAndSaved_ItsThresholdsInTheEcuAsPoints_ReadAgainTheyPassTheChecks)
{
    Officina o;
    o.DatabaseForniti(QStringLiteral(CARTELLA_SENSORI_FORNITI));
    // A diagnosis area every check accepts: every code off.
    for (int r = diagnostics::PrimoRecordDiagnosi; r <= diagnostics::UltimoRecordDiagnosi; ++r)
        o.ecu.memoria().ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(r), 0);
    o.finestra->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(o.finestra.get()));
    ASSERT_TRUE(o.LeggoImmagine());

    screens::Diagnostica *d = AproDiagnostica(o);
    ASSERT_NE(d, nullptr);
    AproPannello(*d);
    // Down to P1608's row, Space ticks it: its defaults, 819 and 1229 points.
    const auto suP1608 = [&] {
        return d->CalibraErrori.List(d->CalibraErrori.ListIndex()).startsWith(QStringLiteral("P1608"));
    };
    for (int i = 0; i < d->CalibraErrori.ListCount() && !suP1608(); ++i)
        Premo(Qt::Key_Down);
    ASSERT_TRUE(suP1608());
    Premo(Qt::Key_Space);
    const auto &p1608 = diagnostics::stato().TabellaDiagnosi[P1608];
    ASSERT_EQ(p1608.Abilitato, 1);
    EXPECT_EQ(p1608.Caratteristiche[Car::MinFis].Testo.trimmed(), QStringLiteral("819"));
    EXPECT_EQ(p1608.Caratteristiche[Car::MaxFis].Testo.trimmed(), QStringLiteral("1229"));

    // Alt+O and Yes: saved into the working image as those points, the panel closed.
    o.messaggi.clear();
    Premo(Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d->BoxCal.Visible() || !d->Segnalazione.Caption().isEmpty(); }, 2000));
    ASSERT_FALSE(d->BoxCal.Visible()) << d->Segnalazione.Caption().toStdString();
    const int minFis = diagnostics::RecordCaratteristica(Car::MinFis, P1608);
    const int maxFis = diagnostics::RecordCaratteristica(Car::MaxFis, P1608);
    ASSERT_EQ(minFis, 840);
    ASSERT_EQ(maxFis, 888);
    EXPECT_EQ(RecordFile(o, minFis), QByteArray("000819"));
    EXPECT_EQ(RecordFile(o, maxFis), QByteArray("001229"));

    // Esc leaves the screen for the save screen, which files the image and writes it back.
    ASSERT_TRUE(o.Avanzo(30000, [&] { return o.Libero() && d->Esci.Enabled(); })) << o.Stato().toStdString();
    Premo(Qt::Key_Escape);
    ASSERT_TRUE(o.Avanzo(10000, [&] { return o.NomeInFronte() == QStringLiteral("SalvaORB"); }))
        << o.Stato().toStdString();
    const qsizetype richieste = o.ecu.richieste.size();
    ASSERT_TRUE(o.ScrivoDalSalvataggio(QStringLiteral("P1608")));
    EXPECT_GT(o.ecu.richieste.size(), richieste);
    EXPECT_EQ(RecordEcu(o, minFis), 819);
    EXPECT_EQ(RecordEcu(o, maxFis), 1229);
    EXPECT_EQ(RecordEcu(o, diagnostics::RecordAbilitazione(P1608)) >> diagnostics::BitCodice(P1608) & 1, 1);

    // Read again: the thresholds load as the points, and OK without a change passes the checks.
    ASSERT_TRUE(o.LeggoImmagine());
    d = AproDiagnostica(o);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(p1608.Caratteristiche[Car::MinFis].TestoLetto.trimmed(), QStringLiteral("819"));
    EXPECT_EQ(p1608.Caratteristiche[Car::MaxFis].TestoLetto.trimmed(), QStringLiteral("1229"));
    EXPECT_EQ(p1608.AbilitatoLetto, 1);
    AproPannello(*d);
    o.messaggi.clear();
    Premo(Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d->BoxCal.Visible() || !d->Segnalazione.Caption().isEmpty(); }, 2000));
    EXPECT_FALSE(d->BoxCal.Visible()) << d->Segnalazione.Caption().toStdString();
    EXPECT_TRUE(o.messaggi.isEmpty()) << o.messaggi.join(u'|').toStdString();
    EXPECT_EQ(RecordFile(o, minFis), QByteArray("000819"));
    EXPECT_EQ(RecordFile(o, maxFis), QByteArray("001229"));
}

} // namespace diagnosisimulata
