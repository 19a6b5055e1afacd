// The display and recording settings screen offscreen, opened by the chart screen's settings
// key: its rows and their click rules, the save and its refusals, leaving, the layout in
// both languages.
#include "AmbienteSchermo.h"

#include "screens/DifettiDisposizione.h"
#include "screens/GuidaUtente.h"
#include "screens/charts/ImpReg.h"
#include "shell/Testi.h"

#include <QSettings>

#include <vector>

namespace charttests {
namespace {

using screens::Grafici;
using screens::ImpReg;

// The tests reach the settings screen through the chart screen, work its boxes and buttons as a
// user would, then look at the widgets, the shared program state or the settings file. AproImpReg
// keeps the chart screen in grafici, so that a test can check it is disabled underneath and leave
// it afterwards. Loops that open the screens again first leave both and run the posted deletions.
class SchermoImpReg : public AmbienteSchermo
{
protected:
    // The chart screen, then its settings key carried out by its command timer.
    ImpReg *AproImpReg()
    {
        grafici = Apro();
        if (!grafici)
            return nullptr;
        // PossoInviare goes up before the key is pressed, and the timer's tick is fired by hand,
        // so no real time has to pass before the screen is open.
        kline::stato().PossoInviare = true;
        grafici->PremoTasto(QStringLiteral("Impostazioni"));
        grafici->CosaFaccio.elapse();
        // Null when nothing or another screen is on top; the tests assert on it before use.
        return dynamic_cast<ImpReg *>(shell::VideataSopra());
    }
    // The same with the file of a data sheet set.
    ImpReg *AproConFile()
    {
        DatiRegistrazione();
        return AproImpReg();
    }
    static std::vector<int> Canali(const ImpReg &s)
    {
        std::vector<int> c;
        for (int i = 0; i < ImpReg::NumeroRighe; ++i)
            c.push_back(s.CanaleRiga[std::size_t(i)]);
        return c;
    }
    // The ticked rows in rising order, so a whole column compares with one list. A box counts when
    // its value is exactly 1.
    static std::vector<int> Spunte(const platform::ControlArray<platform::CheckBox> &caselle)
    {
        std::vector<int> righe;
        for (int i = 0; i < ImpReg::NumeroRighe; ++i)
            if (caselle(i).Value() == 1)
                righe.push_back(i);
        return righe;
    }
    QString Chiave(const char *sezione, const QString &chiave) const
    {
        QSettings ini(programma.file(QStringLiteral("VARODEX93.INI")), QSettings::IniFormat);
        return ini.value(QString::fromLatin1(sezione) + u'/' + chiave, QStringLiteral("<none>")).toString();
    }

    // Renewed by each AproImpReg. Once its Esci key and the posted deletions have run, the pointer
    // is not to be used until the next opening.
    Grafici *grafici = nullptr;
};

TEST_F(SchermoImpReg, Rows_TheSelectionWithoutTheEnablingWordAndTheInstallationType)
{
    using namespace ecu::Canale;
    // 22 channels for rows 0 to 21. Other tests rely on these places, such as row 7 for LIVELLOGAS
    // and row 10 for GIRI. Row 22 depends on the edition.
    const std::vector<int> righe93 = {STATOCOM, STATOALIM, P1, MAP, TEMPERATURAH2O, TEMPGAS, TPS, LIVELLOGAS,
                                      TONINJB, TONINJG, GIRI, Lambda1, Lambda2, PRESSBENZINA, VBATT, ALIMSENS,
                                      DELTAPTOT, FLAGTRANS, QD, DCINJB, DCINJG, DELTAP};
    for (const char *edizione : {"93", "V93M", "TKR", "TKR HVP"}) {
        SCOPED_TRACE(edizione);
        Edizione(edizione);
        ImpReg *s = AproImpReg();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::ImpReg);
        EXPECT_FALSE(grafici->isEnabled());
        std::vector<int> attesi = righe93;
        const bool tkr = shell::edizione().EdizioneTKR || shell::edizione().EdizioneTKRHVP;
        attesi.push_back(tkr ? PRESSBENZSTIMATA : -1);
        EXPECT_EQ(Canali(*s), attesi);
        EXPECT_EQ(s->Elenco(2).Caption(), ecu::statoLive().CatalogoCanali[P1].Nome) << "the 20-character name";
        // A row without a channel offers no box to tick.
        const int vuota = tkr ? -1 : 22;
        // The TKR editions fill row 22, so there vuota is -1 and this check is skipped.
        if (vuota >= 0) {
            EXPECT_EQ(s->Elenco(vuota).Caption(), QString());
            for (const platform::CheckBox *c : {&s->Visual(vuota), &s->Memorizzato(vuota)})
                EXPECT_FALSE(c->Visible() || c->Enabled());
        }
        EXPECT_TRUE(s->Visual(21).Visible() && s->Visual(21).Enabled());
        // 13 rows: 0 to 6, 8 to 11, 14 and 15. That is already the most that may be shown, which
        // is why the click tests use the unticked row 7.
        EXPECT_EQ(Spunte(s->Visual), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 14, 15}));
        EXPECT_EQ(s->ContoCanaliVisibili(), 13);
        std::vector<int> memorizzati(21);
        for (int i = 0; i < 21; ++i)
            memorizzati[std::size_t(i)] = i;
        EXPECT_EQ(Spunte(s->Memorizzato), memorizzati) << "DELTAP and PRESSBENZSTIMATA not stored";
        EXPECT_EQ(s->Caption(), QStringLiteral("Display and recording settings"));
        EXPECT_EQ(s->LabImpR(4).Caption(), s->LabImpR(1).Caption());
        EXPECT_FALSE(s->DisMem.Visible()) << "KPW edition only";
        // Both screens are left before the next edition opens, and the posted deletions are run by
        // hand because the test has no event loop running.
        s->Esci.Click();
        grafici->PremoTasto(QStringLiteral("Esci"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Starts from the 13 preset ticks, so row 7 is refused at first; with row 0 off the count falls to
// 12, and the same tick is accepted as the 13th.
TEST_F(SchermoImpReg, ClickRules_AFourteenthTickUnticksAndAnEmptyRowTakesNoTick)
{
    ImpReg *s = AproImpReg();
    ASSERT_NE(s, nullptr);
    const int bip = platform::beepCount();
    s->Visual(7).setValue(1);
    EXPECT_EQ(s->Visual(7).Value(), 0) << "a 14th shown channel";
    // Taken back with its reason on the screen, not silently.
    EXPECT_EQ(platform::beepCount(), bip + 1);
    EXPECT_EQ(s->Segnalazione.Caption(), shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_29")));
    s->Visual(0).setValue(0);
    s->Visual(7).setValue(1);
    EXPECT_EQ(s->Visual(7).Value(), 1) << "one unticked first";
    EXPECT_EQ(s->Segnalazione.Caption(), QString()) << "the reason goes once a tick is taken";
    s->Visual(22).setValue(1);
    s->Visual(0).setValue(0);
    s->Visual(22).setValue(1);
    EXPECT_EQ(s->Visual(22).Value(), 0) << "a row without a channel";
}

TEST_F(SchermoImpReg, TwentyShownByHand_OpenAsTheFirst13AndTheSaveWritesTheOthersAsNotShown)
{
    using namespace ecu::Canale;
    // These 20 channels are the first 20 rows in order, so index i below means both the place in
    // venti and the row. Mem keys are left out, so the recording column keeps its presets.
    QByteArray ini = "[CANALI_A0]\r\n";
    const int venti[] = {STATOCOM, STATOALIM, P1, MAP, TEMPERATURAH2O, TEMPGAS, TPS, LIVELLOGAS, TONINJB, TONINJG,
                         GIRI, Lambda1, Lambda2, PRESSBENZINA, VBATT, ALIMSENS, DELTAPTOT, FLAGTRANS, QD, DCINJB};
    for (int c : venti)
        ini += "Vis" + QByteArray::number(c) + "=1\r\n";
    programma.write(QStringLiteral("VARODEX93.INI"), ini);
    ImpReg *s = AproImpReg();
    ASSERT_NE(s, nullptr);
    std::vector<int> tredici(13);
    for (int i = 0; i < 13; ++i)
        tredici[std::size_t(i)] = i;
    EXPECT_EQ(Spunte(s->Visual), tredici);
    s->Salva.Click();
    // Rows 0 to 12 are written as 1, and rows 13 to 19 turn from 1 to 0 in the file.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Chiave("CANALI_A0", QStringLiteral("Vis%1").arg(venti[i])), i < 13 ? QStringLiteral("1") : QStringLiteral("0")) << i;
    EXPECT_EQ(Chiave("CANALI_A0", QStringLiteral("Vis%1").arg(DCINJG)), QStringLiteral("0"));
    EXPECT_EQ(Chiave("CANALI_A0", QStringLiteral("Mem%1").arg(DELTAP)), QStringLiteral("0"));
    EXPECT_EQ(Chiave("CANALI_A0", QStringLiteral("Mem%1").arg(P1)), QStringLiteral("1"));
    // The empty row's channel number is -1. A Vis-1 key must not be written, because the empty
    // entries of the selection would read it back.
    EXPECT_EQ(Chiave("CANALI_A0", QStringLiteral("Vis-1")), QStringLiteral("<none>")) << "no key for an empty row";
}

TEST_F(SchermoImpReg, Refusals_BeepShowTheirTextAndWriteNothing)
{
    const struct
    {
        const char *nome;
        // Runs on the open screen before Salva. The click rule holds the ticks at 13, so the
        // second case passes the limit by lowering it to 12 instead of adding a tick.
        std::function<void(ImpReg &)> prepara;
        const char *sezione;
        const char *chiave;
    } casi[] = {
        {"none shown", [](ImpReg &s) {
             for (int i = 0; i < ImpReg::NumeroRighe; ++i)
                 s.Visual(i).setValue(0);
         }, "ImpReg", "SEGNALAZIONE.0"},
        {"more than the most shown", [](ImpReg &) { charts::statoGrafici().MaxCanaliVisibili = 12; }, "SEGNALAZIONI", "SEGNALAZIONE_29"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        ImpReg *s = AproConFile();
        ASSERT_NE(s, nullptr);
        const QByteArray prima = programma.read(QStringLiteral("VARODEX93.INI"));
        c.prepara(*s);
        // Counted after prepara, so a beep while the ticks change is not taken for the refusal's
        // own.
        const int beep = platform::beepCount();
        // Gives the save something to write, so that an unchanged file means something.
        s->Memorizzato(0).setValue(0);
        s->Salva.Click();
        EXPECT_EQ(platform::beepCount(), beep + 1);
        EXPECT_EQ(s->Segnalazione.Caption(), shell::LeggoTesto(QString::fromLatin1(c.sezione), QString::fromLatin1(c.chiave)));
        // Two missing texts would compare equal above, so the shown one must also have words.
        EXPECT_FALSE(s->Segnalazione.Caption().isEmpty());
        EXPECT_EQ(programma.read(QStringLiteral("VARODEX93.INI")), prima);
        EXPECT_EQ(shell::VideataSopra(), s) << "the screen stays";
        s->Esci.Click();
        grafici->PremoTasto(QStringLiteral("Esci"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SchermoImpReg, Save_WritesTheFlagsForgetsTheFileStopsAndLaysTheChartScreenOut)
{
    using namespace ecu::Canale;
    // Ties the guide to the behaviour tested below: changing that sentence, or what a save does to
    // the recording, means changing this test too.
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
        "Saving the Settings screen stops a recording and forgets its file: the next recording needs its data sheet stored "
        "again.")))
        << "the user guide says what the save does to the recording";
    for (const char *edizione : {"93", "93 KPW"}) {
        SCOPED_TRACE(edizione);
        Edizione(edizione);
        DatiRegistrazione();
        ImpReg *s = AproImpReg();
        ASSERT_NE(s, nullptr);
        const bool kpw = shell::edizione().EdizioneKPW;
        EXPECT_EQ(s->DisMem.Visible(), kpw);
        EXPECT_EQ(s->DisMem.Value(), 0);
        s->DisMem.setValue(1);   // a hidden box outside the KPW edition: the save clears the option
        if (!kpw)
            s->DisMem.setValue(0);
        ecu::statoLive().IndiceRegistrazione = 7;   // samples buffered before a start
        // GIRI goes off before LIVELLOGAS goes on: with 13 already shown, the other order would
        // have the new tick refused.
        s->Visual(10).setValue(0);                  // GIRI
        s->Visual(7).setValue(1);                   // LIVELLOGAS
        s->Memorizzato(4).setValue(0);              // TEMPERATURAH2O
        // Switched off here, so that finding it on at the end shows that the save switched it on.
        grafici->Ridimensiono.setEnabled(false);
        s->Salva.Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shell::VideataSopra(), nullptr);
        EXPECT_TRUE(grafici->isEnabled());
        EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::Grafici);
        EXPECT_EQ(Chiave("CANALI_A0", QStringLiteral("Vis%1").arg(GIRI)), QStringLiteral("0"));
        EXPECT_EQ(Chiave("CANALI_A0", QStringLiteral("Vis%1").arg(LIVELLOGAS)), QStringLiteral("1"));
        EXPECT_EQ(Chiave("CANALI_A0", QStringLiteral("Mem%1").arg(TEMPERATURAH2O)), QStringLiteral("0"));
        EXPECT_EQ(Chiave("MEMORIZZAZIONE", QStringLiteral("FileMemor")), QString());
        EXPECT_EQ(charts::statoGrafici().NoDatiPreStart, kpw);
        EXPECT_TRUE(charts::statoGrafici().FileRegistrazione.isEmpty());
        EXPECT_EQ(grafici->LabRegistro.Text(), QStringLiteral("File: "));
        EXPECT_EQ(ecu::statoLive().IndiceRegistrazione, -1);
        EXPECT_EQ(ecu::statoLive().StatoRegistrazione, ecu::Registrazione::Ferma);
        // The selection read back and the value labels laid out for it.
        EXPECT_EQ(ecu::stato().CanaliSelezionati[12].Tipo, 0);
        // The selection and the value labels count two ahead of the rows here: GIRI is row 10 but
        // entry 12, TEMPERATURAH2O row 4 but entry 6, LIVELLOGAS row 7 but label 9. Tipo follows
        // the shown tick, Flag the recorded one.
        EXPECT_EQ(ecu::stato().CanaliSelezionati[6].Flag, 0);
        EXPECT_FALSE(grafici->DatiMot(12).Visible());
        EXPECT_TRUE(grafici->DatiMot(9).Visible());
        EXPECT_TRUE(grafici->Ridimensiono.Enabled());
        // A start is refused until a data sheet names a file again.
        messaggi.clear();
        grafici->PremoTasto(QStringLiteral("Inizio"));
        EXPECT_EQ(messaggi.size(), 1);
        grafici->PremoTasto(QStringLiteral("Esci"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Clears the saved flags, so the second edition opens with the preset ticks that the swap
        // above counts on.
        programma.write(QStringLiteral("VARODEX93.INI"), "");
    }
}

TEST_F(SchermoImpReg, Leaving_ByEsciEscOrClosingWritesNothing)
{
    const struct
    {
        const char *nome;
        std::function<void(ImpReg &)> esco;
    } casi[] = {
        {"Esci", [](ImpReg &s) { s.Esci.Click(); }},
        {"Esc", [](ImpReg &s) {
             int esc = platform::key::Escape;
             s.KeyDown(esc, 0);
         }},
        {"closing", [](ImpReg &s) { s.close(); }},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        ImpReg *s = AproConFile();
        ASSERT_NE(s, nullptr);
        const QByteArray prima = programma.read(QStringLiteral("VARODEX93.INI"));
        // Unsaved changes in both columns, so a way out that saved them would show in the file.
        s->Visual(0).setValue(0);
        s->Memorizzato(5).setValue(0);
        c.esco(*s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shell::VideataSopra(), nullptr);
        EXPECT_TRUE(grafici->isEnabled());
        EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::Grafici);
        EXPECT_EQ(programma.read(QStringLiteral("VARODEX93.INI")), prima);
        // Unlike a save, leaving keeps the recording's file.
        EXPECT_FALSE(charts::statoGrafici().FileRegistrazione.isEmpty());
        grafici->PremoTasto(QStringLiteral("Esci"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Esc with a modifier, or with Esci disabled, stays; so does closing then.
    ImpReg *s = AproImpReg();
    ASSERT_NE(s, nullptr);
    int esc = platform::key::Escape;
    // The refused ways out run one after another on one screen; the check at the end shows that
    // none of them closed it.
    s->KeyDown(esc, platform::shift::Shift);
    s->Esci.setEnabled(false);
    // Set again so that the second call gets Escape whatever the first one left in the variable.
    esc = platform::key::Escape;
    s->KeyDown(esc, 0);
    s->close();
    EXPECT_EQ(shell::VideataSopra(), s);
}

TEST_F(SchermoImpReg, LateAnswer_EnablesTheSettingsScreenInFront)
{
    ImpReg *s = AproImpReg();
    ASSERT_NE(s, nullptr);
    // Disabled by hand, so that the signal has something to undo; it must reach the screen on top
    // and not the one below.
    s->setEnabled(false);
    emit kline::avvisi().videataAbilitata(true);
    EXPECT_TRUE(s->isEnabled());
    EXPECT_FALSE(grafici->isEnabled()) << "the chart screen stays disabled under it";
}

TEST_F(SchermoImpReg, Layout_TwelveRowsLeftTheRestRightInBothLanguages)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        SCOPED_TRACE(lingua);
        Edizione("TKR KPW");
        provaschermi::Lingua(programma, QString::fromLatin1(lingua));
        ImpReg *s = AproImpReg();
        ASSERT_NE(s, nullptr);
        // Sizes in twips; the tolerance of 15 used below is one pixel at 96 dpi.
        const double W = s->ScaleWidth(), H = s->ScaleHeight();
        for (int i = 0; i < ImpReg::NumeroRighe; ++i) {
            SCOPED_TRACE(i);
            // Rows 0 to 11 start at 360 and the later ones at half the width; in both blocks the
            // columns keep the same distances from the row's name.
            const int sinistra = i < 12 ? 360 : int(std::nearbyint(W / 2));
            EXPECT_NEAR(s->Elenco(i).Left(), sinistra, 15);
            // Each box's square in the middle of its 1400-twip column.
            EXPECT_NEAR(s->Visual(i).Left() + s->Visual(i).Width() / 2.0, s->Elenco(i).Left() + 2640 + 700, 15);
            // For a left row the middle of the recorded column is 360 + 4200 + 700 = 5260, and
            // that of the shown column 360 + 2640 + 700 = 3700.
            EXPECT_NEAR(s->Memorizzato(i).Left() + s->Memorizzato(i).Width() / 2.0, s->Elenco(i).Left() + 4200 + 700, 15);
            EXPECT_LT(s->Visual(i).Width(), 600) << "as wide as its square";
            EXPECT_EQ(s->Elenco(i).Top(), s->Elenco(i % 12).Top());
        }
        // Every heading over the middle of its column.
        for (int k = 0; k < 6; ++k) {
            // Headings 0 to 2 stand over row 0 and 3 to 5 over row 12, in the order name, shown,
            // recorded: k = 4 goes with Visual(12).
            const int riga = k < 3 ? 0 : 12;
            const QWidget *sotto = k % 3 == 0 ? static_cast<const QWidget *>(&s->Elenco(riga))
                                   : k % 3 == 1 ? static_cast<const QWidget *>(&s->Visual(riga))
                                                : static_cast<const QWidget *>(&s->Memorizzato(riga));
            // geometry() is in pixels, so the tolerance of 2 here is pixels and not twips.
            const QRect h = s->LabImpR(k).geometry();
            EXPECT_NEAR(h.center().x(), sotto->geometry().center().x(), 2) << k;
            EXPECT_LT(h.bottom(), sotto->geometry().top()) << k;
        }
        EXPECT_TRUE(s->DisMem.Visible());
        EXPECT_EQ(s->DisMem.Left(), s->Elenco(11).Left());
        EXPECT_NEAR(s->Esci.Left() + s->Esci.Width() / 2.0, W / 2, 15);
        // The button's lower edge ends 600 twips plus a fifth of its own height above the bottom
        // of the screen.
        EXPECT_NEAR(s->Esci.Top(), H - 600 - 1.2 * s->Esci.Height(), 15);
        EXPECT_NEAR(s->Salva.Left(), s->Esci.Left() + 1.2 * s->Esci.Width(), 15);
        EXPECT_EQ(s->Salva.Top(), s->Esci.Top());
        EXPECT_LT(s->Segnalazione.Top() + s->Segnalazione.Height(), s->Salva.Top());
        EXPECT_GT(s->Segnalazione.Top(), s->DisMem.Top());
        const QStringList difetti = provaschermi::DifettiDisposizione(*s);
        EXPECT_TRUE(difetti.isEmpty()) << difetti.join(u'\n').toStdString();
        s->Esci.Click();
        grafici->PremoTasto(QStringLiteral("Esci"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace charttests
