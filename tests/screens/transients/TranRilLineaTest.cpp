// The online transient screen end to end: the real link on a fake line, the simulated ECU's
// memory serving the block reads of the working files and the transient sets at their
// records, its live records 0xA3 and 0xAB. The read lists and polls by edition and version,
// the ECU's values and the live data on the controls, the reset writes of a classic ECU
// without throttle sensor, a refused read or exit write, a lost answer and the working files
// missing.
#include "screens/transients/LineaTranRil.h"

using namespace screens;
using namespace provatranril;

TEST_F(LineaTranRil, ReadListsAndPolls_ByEditionAndVersion)
{
    const struct { const char *edizione; Famiglia famiglia; int versione; QStringList letture; bool ab; } casi[] = {
        {"93", Famiglia::Classica, 8, {"21 b4", "21 b0", "21 b1", "21 b2", "21 b3", "21 c9"}, false},
        {"93", Famiglia::Classica, 9, {"21 b4", "21 b0", "21 b1", "21 b2", "21 b3", "21 c9", "21 d7"}, true},
        {"TKR", Famiglia::Classica, 8, {"21 b4", "21 b0", "21 b1", "21 b2", "21 b3", "21 c9"}, true},
        {"V93M", Famiglia::FilmModel, 24, {"21 b4", "21 d8", "21 c9", "21 d7", "21 db", "21 ba 00"}, true},
    };
    for (const auto &c : casi) {
        Preparo(c.edizione, c.famiglia, c.versione);
        Apro();
        const QStringList fatte = Fatte(3);
        QStringList letture;
        for (const QString &f : fatte.mid(0, int(c.letture.size())))
            letture << (f.startsWith(QStringLiteral("21 ba")) ? f : f.left(5));
        EXPECT_EQ(letture, c.letture) << c.edizione << " " << c.versione << ": " << Traccia();
        // Then the live records only, 0xAB after each 0xA3 where it is polled.
        const QStringList poi = Fatte().mid(int(c.letture.size()), 4);
        const QStringList attesi = c.ab ? QStringList{"21 a3", "21 ab", "21 a3", "21 ab"}
                                        : QStringList{"21 a3", "21 a3", "21 a3", "21 a3"};
        EXPECT_EQ(poi, attesi) << c.edizione << " " << c.versione;
        EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
        EXPECT_FALSE(ecu::ControlloCambiamentiTranRil());
        // The screen shows its first tab shown and enabled.
        int primaScheda = -1;
        for (int i = 0; i < schermo->Cartelle.Tabs() && primaScheda < 0; ++i)
            if (schermo->Cartelle.TabVisible(i) && schermo->Cartelle.TabEnabled(i))
                primaScheda = i;
        EXPECT_EQ(schermo->Cartelle.Tab(), primaScheda) << c.edizione;
        if (c.famiglia == Famiglia::Classica) {
            // The ECU's set shown: thresholds 40 + 25 c, the first release threshold -30.
            EXPECT_EQ(schermo->Transit.TextMatrix(1, 2), QStringLiteral("90"));
            EXPECT_EQ(schermo->Rilas.TextMatrix(1, 0), QStringLiteral("-30"));
            EXPECT_EQ(schermo->Soglia(0).Text().trimmed(), QStringLiteral("-20"));
            EXPECT_EQ(schermo->Soglia(10).Enabled(), c.versione > 8);
            EXPECT_TRUE(schermo->Cartelle.TabVisible(0));
        } else {
            // -300 on the transient film: 30 %.
            EXPECT_EQ(schermo->DatoTR(0).Text().trimmed(), QStringLiteral("30"));
            EXPECT_EQ(schermo->X_Film_MAP_Tra.Value(), -300);
            EXPECT_EQ(schermo->DatoOL(0).Text().trimmed().isEmpty(), false);
            EXPECT_FALSE(schermo->Cartelle.TabVisible(0));
            EXPECT_TRUE(schermo->Cartelle.TabVisible(5));
        }
        EXPECT_EQ(schermo->DatoRComm(0).Text().trimmed(), QStringLiteral("1200"));
        // The live labels follow the simulator's run.
        EXPECT_EQ(Dato(12), QStringLiteral("1300"));
        EXPECT_FALSE(Dato(2).isEmpty());
        EXPECT_TRUE(schermo->Cilindro(3).Visible());
        EXPECT_FALSE(schermo->Cilindro(4).Visible());
        if (c.ab) {
            EXPECT_EQ(schermo->TempH2O.Text().isEmpty(), false);
        }
        delete schermo.data();
        shell::stato().VideataAttiva = 0;
    }
}

// An ECU of software 8 that sends the throttle maximum after its transient thresholds: the
// set is read without it, once, and the screen opens on the ECU's values.
TEST_F(LineaTranRil, Version8WithTheTrailingThrottleWord_ReadOnceWithoutIt)
{
    transitori.sogliaTPSSempreLetta = true;
    Preparo("93", Famiglia::Classica, 8);
    Apro();
    EXPECT_EQ(Richieste("\x21\xB0"), 1) << Traccia();
    EXPECT_FALSE(linea->Lette.mid(primaRichiesta).contains(QByteArray("\x81", 1)));
    EXPECT_EQ(schermo->Transit.TextMatrix(1, 2), QStringLiteral("90"));
    EXPECT_EQ(schermo->Soglia(0).Text().trimmed(), QStringLiteral("-20"));
    EXPECT_FALSE(schermo->Soglia(10).Enabled());
    EXPECT_FALSE(ecu::ControlloCambiamentiTranRil());
}

TEST_F(LineaTranRil, LiveData_ArrowsLampsAndStatesMove)
{
    Preparo("93", Famiglia::Classica, 9);
    Apro();
    const int sinistra = schermo->FrecciaTrans.Left();
    EXPECT_TRUE(schermo->FrecciaTrans.Visible());
    QSet<QString> stati;
    QSet<int> verdi;
    giri = 3000;
    ASSERT_TRUE(Avanzo([&] {
        stati << Dato(2);
        for (int i = 0; i < 4; ++i)
            if (schermo->Cilindro(i).BackColor() == platform::Rgb(0, 255, 0))
                verdi << i;
        return stati.size() >= 3 && verdi.size() == 4 && schermo->FrecciaTrans.Left() != sinistra;
    })) << stati.size() << " " << verdi.size();
    EXPECT_GT(schermo->FrecciaTrans.Left(), sinistra);
    EXPECT_EQ(Dato(12), QStringLiteral("3000"));
    EXPECT_GE(ecu::statoLive().CampioneVideata, 1);
}

TEST_F(LineaTranRil, ClassicWithoutThrottleSensor_TheFourResetWritesUnderTheReadCode)
{
    Preparo("93", Famiglia::Classica, 9);
    transitori.Scrivo(163, 0x10);
    Apro();
    ASSERT_TRUE(Avanzo([this] { return transitori.scritture.size() == 4 && Pronto(); })) << Traccia();
    const QStringList fatte = Fatte();
    const qsizetype primaScrittura = fatte.indexOf(QStringLiteral("3b b0"));
    EXPECT_EQ(fatte.mid(int(primaScrittura), 4), QStringList({"3b b0", "3b b1", "3b b2", "3b b3"}));
    EXPECT_GT(primaScrittura, fatte.indexOf(QStringLiteral("21 d7")));
    EXPECT_EQ(codiciScritture, QList<int>({300, 300, 300, 300}));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(transitori.Record(417 + i), 32767);
    EXPECT_EQ(schermo->Transit.TextMatrix(1, 0).trimmed(), QStringLiteral("1000"));
    EXPECT_EQ(schermo->Soglia(0).Text().trimmed(), QStringLiteral("-1"));
    EXPECT_FALSE(schermo->Cartelle.TabEnabled(0));
    EXPECT_TRUE(schermo->Cartelle.TabEnabled(2));
}

// The resets the ECU took are what it holds: without the throttle sensor the exit neither asks
// for the transient and release group nor writes it back, so the working file holds them from
// their confirmation, and the ECU's calibration counts as changed. With the sensor fitted an
// edit the ECU took waits for the exit's Yes, the file as it stood.
TEST_F(LineaTranRil, TheResetsTheEcuTook_InTheWorkingFile_AnEditWithTheSensorWaitsForYes)
{
    // The records the four writes carry, besides the vectors.
    const std::vector<int> scalari = {195, 197, 191, 193, 190, 196, 198, 192, 194, 199};
    auto uguali = [this, &scalari] {
        std::vector<int> diversi;
        std::vector<int> records = scalari;
        for (int r = 417; r <= 480; ++r)
            records.push_back(r);
        for (int r : records)
            if (Record(r).toInt() != transitori.Record(r))
                diversi.push_back(r);
        return diversi;
    };
    for (const bool sensore : {false, true}) {
        SCOPED_TRACE(sensore ? "throttle sensor fitted" : "no throttle sensor");
        Preparo("93", Famiglia::Classica, 9);
        transitori.Scrivo(163, sensore ? 0x11 : 0x10);
        transitori.Scrivo(417, 40);
        shell::stato().ParametriModificati = false;
        const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
        Apro();
        if (!sensore) {
            ASSERT_TRUE(Avanzo([this] { return transitori.scritture.size() == 4 && Pronto(); })) << Traccia();
            EXPECT_EQ(transitori.Record(417), 32767);
            EXPECT_EQ(uguali(), std::vector<int>{});
            EXPECT_NE(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
            EXPECT_TRUE(shell::stato().ParametriModificati);
        } else {
            schermo->Cartelle.setTab(TelaioTranRil::SchedaTransitori);
            schermo->show();
            QApplication::setActiveWindow(schermo);
            ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
            Casella(schermo->Soglia(2), QStringLiteral("9"));
            Attendo(4);
            EXPECT_EQ(transitori.Record(191), 9);
            EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
            EXPECT_FALSE(shell::stato().ParametriModificati);
        }
        delete schermo.data();
        transitori.scritture.clear();
    }
}

TEST_F(LineaTranRil, ARefusedRead_TheScreenEnabledAndOpen_PollingGoesOn)
{
    Preparo("93", Famiglia::Classica, 9);
    rifiuto = QByteArray("\x21\xB2", 2);
    primaRichiesta = int(linea->Lette.size());
    ASSERT_TRUE(shell::AproVideata(QStringLiteral("TranRil")));
    schermo = TranRilAperto();
    ASSERT_TRUE(Avanzo([this] { return Richieste("\x21\xA3") >= 3; })) << Traccia();
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::TranRil);
    EXPECT_EQ(Richieste("\x21\xB3"), 0);
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
}

TEST_F(LineaTranRil, ALostAnswer_TheLinkRebuilt_TheSetsReadAgainKeepingAnUnwrittenChange)
{
    Preparo("93", Famiglia::Classica, 9);
    Apro();
    // A change the installer made and that is not written yet.
    p.SoglieTransitori[5].Valore = 333;
    transitori.Scrivo(417 + 6, 555);   // the ECU's set changed meanwhile
    bool perso = false;
    linea->Muta = [&perso](const QByteArray &r) {
        if (perso || !r.startsWith("\x21\xA3"))
            return false;
        perso = true;
        return true;
    };
    const int prima = Richieste("\x21\xB0");
    ASSERT_TRUE(Avanzo([&] { return perso && Richieste("\x21\xB0") > prima && Pronto() && transitori.scritture.size() >= 4; }))
        << Traccia();
    EXPECT_EQ(p.SoglieTransitori[5].Valore, 333);
    EXPECT_EQ(p.SoglieTransitori[6].Valore, 555);
    EXPECT_EQ(schermo->Transit.TextMatrix(1, 6), QStringLiteral("555"));
    // The unwritten change goes to the ECU with its group.
    EXPECT_EQ(transitori.Record(417 + 5), 333);
    EXPECT_TRUE(codiciScritture.contains(301));
}

TEST_F(LineaTranRil, ARefusedExitWrite_TheScreenStaysWithTheEditsInPlace)
{
    Preparo("93", Famiglia::Classica, 9);
    Apro();
    p.DatiFreddo.Valore[0] = -15;
    rifiuto = ecu::PayloadTranRil(ecu::LidAvviamentoFreddo, p, ecu::statoTransitori(), 0, versione);
    MandoDatiFreddo(ecu::CodiceTranRil::Uscita, 0, 0, 1);
    const int polls = Richieste("\x21\xA3");
    ASSERT_TRUE(Avanzo([&] { return !rifiuto && Richieste("\x21\xA3") > polls + 2; })) << Traccia();
    EXPECT_EQ(TranRilAperto(), schermo.data());
    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::TranRil);
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_EQ(p.DatiFreddo.Valore[0], -15);
    EXPECT_NE(p.DatiFreddo.ValoreFile[0], -15);
    EXPECT_TRUE(transitori.scritture.isEmpty());
}

TEST_F(LineaTranRil, WithoutWorkingFiles_TheEcuReadsFillTheScreen)
{
    Edizione(QStringLiteral("93"));
    transitori.Profilo(Famiglia::Classica);
    kline::stato().VersioneSoftware = versione;
    ASSERT_FALSE(QFile::exists(Parametri()));
    p.SoglieTransitori[2].Valore = 7;
    Apro();
    EXPECT_EQ(p.SoglieTransitori[2].Valore, 90);
    EXPECT_EQ(schermo->Transit.TextMatrix(1, 2), QStringLiteral("90"));
    EXPECT_EQ(schermo->DatoRComm(1).Text().trimmed(), QStringLiteral("1500"));
    EXPECT_EQ(p.BreakpointGiri[16], 800 + 375 * 16);
}
