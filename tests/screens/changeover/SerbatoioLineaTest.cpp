// The online tank screen end to end against the simulated ECU on a fake line: the opening with
// the working file's values and then the ECU's, the acquisition buttons by model, the live
// level taken as the empty or full voltage, the level boxes and the unit switch, the
// predefined values, the filling time of the KPW edition, and the leaving with its writes,
// the late answers and the refusals.
#include "LineaSerbatoio.h"

#include "ecu/live/DatiLive.h"
#include "kline/Trama.h"
#include "platform/forms/Pointer.h"
#include "shell/Videate.h"
#include "support/RispostaBox.h"

namespace serbatoiolineatest {

using namespace screens;
using namespace provaserbatoio;

namespace {

constexpr platform::Colour Rosso = platform::Rgb(255, 0, 0);

class Serbatoio_Linea : public LineaSerbatoio
{
protected:
    // The first edit of the tests: level 2 from 26 to 30 %, written and confirmed.
    void Modifico()
    {
        Digito(schermo->Livello(3), QStringLiteral("30"));
        Attendo(1);
        ASSERT_EQ(serbatoio.Record(363), 30);
    }
};

} // namespace

TEST_F(Serbatoio_Linea, Load_TheFileValuesAtOnce_ThenTheEcus_ThenTheLivePolls)
{
    Installazione(0x01, 0x19, 0x22);   // turbo: the full tank is 100 %
    Preparo();
    serbatoio.Scrivo(368, 1000);       // the ECU differs from the working file
    serbatoio.Scrivo(364, 50);
    Avvio();
    EXPECT_EQ(Casella(1), "990");
    EXPECT_EQ(Casella(4), "45");
    const auto &s = kline::stato();
    EXPECT_EQ(s.SequenzaMessaggi.MessaggioLista[0], QByteArray("\x21\xB6", 2));
    EXPECT_EQ(s.SequenzaMessaggi.CodiceLista[0], 310);
    EXPECT_EQ(s.SequenzaMessaggi.CodiceLista[1], -1);
    EXPECT_EQ(s.MessaggiCiclici[0], kline::CreoTrama(QByteArray("\x21\x37", 2)));
    EXPECT_EQ(s.MessaggiCiclici[1], kline::CreoTrama(QByteArray("\x21\xA7", 2)));
    EXPECT_TRUE(s.MessaggiCiclici[2].isEmpty());
    EXPECT_EQ(s.IntervalloCiclico, 250);
    EXPECT_EQ(s.TimeOutCiclico, 2000);
    EXPECT_EQ(ecu::stato().CanaliSelezionati[0].Canale, ecu::Canale::LIVELLOGAS);
    EXPECT_EQ(ecu::stato().CanaliSelezionati[1].Canale, -1);
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Dato[0], QString(8, u'*'));

    Apro();
    EXPECT_TRUE(Traccia().starts_with("21 b6")) << Traccia();
    EXPECT_EQ(Casella(1), "1000");
    EXPECT_EQ(Casella(4), "50");
    EXPECT_EQ(p.PuntiSerbatoio[ecu::PuntoPieno].Percentuale.Valore, 100);
    EXPECT_EQ(p.PuntiSerbatoio[4].Millivolt.Valore, 522);   // 45 + 955 x 50 / 100, half to even
    EXPECT_EQ(ecu::stato().DatiTempoReale[0].Dato[0].trimmed(), "55");
    EXPECT_TRUE(serbatoio.scritture.isEmpty());
    EXPECT_EQ(schermo->LabS(2).Caption(), "%");
    EXPECT_EQ(schermo->LabS(0).Caption(), "mV");
}

// The screen is disabled while the ECU's values are read; the box it opened on has the focus
// back with the value read selected, so typing replaces it.
TEST_F(Serbatoio_Linea, TheBoxTheScreenOpensOnHasTheValueReadSelected)
{
    Installazione(0x01, 0x19, 0x22);
    Preparo();
    serbatoio.Scrivo(363, 30);   // the ECU differs from the working file
    Avvio();
    schermo->show();
    QApplication::setActiveWindow(schermo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
    ASSERT_TRUE(Avanzo([this] { return Pronto() && Richieste("\x21\x37") >= 2; })) << Traccia();
    const auto *fuoco = dynamic_cast<const platform::TextBox *>(QApplication::focusWidget());
    ASSERT_NE(fuoco, nullptr);
    EXPECT_FALSE(fuoco->Text().isEmpty());
    EXPECT_EQ(fuoco->SelText(), fuoco->Text());
}

namespace {

struct CasoAcquisizione
{
    const char *edizione;
    int parola1;        // status word 1 of 0xA7
    bool abilitati;
};

class Serbatoio_Acquisizione : public LineaSerbatoio, public ::testing::WithParamInterface<CasoAcquisizione>
{};

} // namespace

TEST_P(Serbatoio_Acquisizione, TheButtonsFollowTheStatusWordOnModel93_AlwaysEnabledOnTheOthers)
{
    const CasoAcquisizione &c = GetParam();
    live.statoCentralina[1] = std::uint8_t(c.parola1);
    Preparo(c.edizione);
    Apro();
    const QString motivo = Testo("Serbatoio", "ACQUISIZIONE.BLOCCATA");
    for (int i : {0, 1}) {
        EXPECT_EQ(schermo->Acquisizione(i).Enabled(), c.abilitati) << i;
        // A disabled button looks disabled: its text greyed, whatever the box draws in.
        const QPalette &pal = schermo->Acquisizione(i).palette();
        EXPECT_NE(pal.color(QPalette::Disabled, QPalette::ButtonText), pal.color(QPalette::Active, QPalette::ButtonText));
    }
    // The reason told under the tank while the buttons are disabled, and the voltage they
    // would take shown.
    EXPECT_EQ(schermo->MotivoAcquisizione.isVisibleTo(schermo), !c.abilitati);
    EXPECT_EQ(schermo->MotivoAcquisizione.Caption(), c.abilitati ? QString() : motivo);
    EXPECT_EQ(schermo->TensioneSensore.Caption(), Testo("Serbatoio", "TENSIONE").arg(QStringLiteral("55 mV")));
    EXPECT_TRUE(schermo->TensioneSensore.isVisibleTo(schermo));
    live.statoCentralina[1] = std::uint8_t(c.parola1 ^ 1);
    livello = 1234;
    Polls();
    const bool ora = c.abilitati != (std::string(c.edizione) == "93");
    EXPECT_EQ(schermo->Acquisizione(0).Enabled(), ora);
    EXPECT_EQ(schermo->MotivoAcquisizione.isVisibleTo(schermo), !ora);
    EXPECT_EQ(schermo->TensioneSensore.Caption(), Testo("Serbatoio", "TENSIONE").arg(QStringLiteral("1234 mV")));
}

INSTANTIATE_TEST_SUITE_P(Modelli, Serbatoio_Acquisizione,
                         ::testing::Values(CasoAcquisizione{"93", 0, false}, CasoAcquisizione{"93", 1, true},
                                           CasoAcquisizione{"TKR", 0, true}, CasoAcquisizione{"TKR HVP", 0, true},
                                           CasoAcquisizione{"V93M", 0, true}));

TEST_F(Serbatoio_Linea, Acquisition_NothingBeforeTheFirstLevel_ThenTheLiveLevelWrittenOnlyWhenChanged)
{
    Preparo();
    Avvio();
    // Before any 0x37 answer the box keeps its text and nothing goes.
    schermo->Acquisizione(ecu::PuntoVuoto).Click();
    EXPECT_EQ(Casella(0), "45");
    Apro();
    EXPECT_TRUE(serbatoio.scritture.isEmpty());

    livello = 45;
    Polls(2);
    schermo->Acquisizione(ecu::PuntoVuoto).Click();
    Polls();
    EXPECT_TRUE(serbatoio.scritture.isEmpty());

    livello = 60;
    Polls(2);
    schermo->Acquisizione(ecu::PuntoVuoto).Click();
    EXPECT_EQ(Casella(0), "60");
    Attendo(1);
    EXPECT_EQ(serbatoio.Record(367), 60);

    // The full tank: the simulator's level into the ECU.
    livello = 1020;
    Polls(2);
    schermo->Acquisizione(ecu::PuntoPieno).Click();
    Attendo(2);
    EXPECT_EQ(Casella(1), "1020");
    EXPECT_EQ(SetEcu(), (std::vector<int>{60, 1020, 7, 26, 45, 63, 85, 0}));
    EXPECT_EQ(codiciScritture, QList<int>({311, 311}));
}

TEST_F(Serbatoio_Linea, Acquisition_AShortLiveAnswer_ShownFromItsByte_TheBoxKeepsItsText)
{
    Preparo();
    Apro();
    livelloBreve = true;
    Polls(2);
    // The level cut to its low byte shows that byte, but is no level to take.
    ASSERT_EQ(ecu::stato().DatiTempoReale[0].Dato[0], QStringLiteral("       5"));
    schermo->Acquisizione(ecu::PuntoVuoto).Click();
    EXPECT_EQ(Casella(0), "45");
    Polls();
    EXPECT_TRUE(serbatoio.scritture.isEmpty());
}

TEST_F(Serbatoio_Linea, Levels_RetypedSendsNothing_ANewValueOrAnEmptyBoxBeforeSends_UnitsShowTheSame)
{
    Preparo();
    Apro();
    Digito(schermo->Livello(3), QStringLiteral("26"));
    Digito(schermo->Livello(5), QString());   // a blank left: the text it had comes back
    EXPECT_EQ(Casella(5), "63");
    Polls();
    EXPECT_TRUE(serbatoio.scritture.isEmpty());

    Modifico();
    schermo->Livello(4).setText(QString());
    Digito(schermo->Livello(4), QStringLiteral("45"));
    Attendo(2);

    QStringList prima;
    for (int i = 2; i <= 6; ++i)
        prima << Casella(i);
    schermo->UniTar(0).Click();
    EXPECT_EQ(Casella(2), "128");
    EXPECT_EQ(Casella(6), "1049");
    EXPECT_EQ(schermo->LabS(2).Caption(), "mV");
    EXPECT_FALSE(schermo->UniTar(0).isVisibleTo(schermo));
    schermo->UniTar(1).Click();
    QStringList dopo;
    for (int i = 2; i <= 6; ++i)
        dopo << Casella(i);
    EXPECT_EQ(dopo, prima);
    Polls();
    EXPECT_EQ(serbatoio.scritture.size(), 2);

    // A voltage typed below a rising empty point is level 0 %.
    schermo->UniTar(0).Click();
    Digito(schermo->Livello(2), QStringLiteral("20"));
    Attendo(3);
    EXPECT_EQ(serbatoio.Record(362), 0);
    schermo->UniTar(1).Click();
    EXPECT_EQ(Casella(2), "0");
}

TEST_F(Serbatoio_Linea, Keys_OnlyDigitsGetIn_EnterMovesOnAndWrites_ABlankLeftPutsTheTextBack)
{
    Preparo();
    AproAttivo();
    platform::TextBox &box = schermo->Livello(3);
    box.setFocus();
    ASSERT_TRUE(box.hasFocus());
    QTest::keyClicks(&box, QStringLiteral(" 3a-,.0"));
    EXPECT_EQ(box.Text(), "30");
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.hasFocus());
    Attendo(1);
    EXPECT_EQ(serbatoio.Record(363), 30);
    EXPECT_EQ(box.Text(), "    30");

    // A blank typed and left: the text the box had comes back and nothing goes.
    box.setFocus();
    ASSERT_TRUE(box.hasFocus());
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(box.Text(), "");
    QTest::keyClick(&box, Qt::Key_Tab);
    EXPECT_EQ(box.Text().trimmed(), "30");
    Polls();
    EXPECT_EQ(serbatoio.scritture.size(), 1);

    // The unit switched while a box is being edited: leaving it, in the other unit, sends nothing.
    box.setFocus();
    ASSERT_TRUE(box.hasFocus());
    schermo->UniTar(0).Click();
    EXPECT_EQ(box.Text().trimmed(), "399");
    QTest::keyClick(&box, Qt::Key_Tab);
    Polls();
    EXPECT_EQ(serbatoio.scritture.size(), 1);
    box.setFocus();
    schermo->UniTar(1).Click();
    QTest::keyClick(&box, Qt::Key_Tab);
    Polls();
    EXPECT_EQ(serbatoio.scritture.size(), 1);
}

TEST_F(Serbatoio_Linea, Acquisition_WhileABoxIsEdited_LeavingThatBoxSendsNothingMore)
{
    Preparo();
    AproAttivo();
    platform::TextBox &box = schermo->Livello(2);
    box.setFocus();
    ASSERT_TRUE(box.hasFocus());
    livello = 1010;
    Polls(2);
    schermo->Acquisizione(ecu::PuntoPieno).Click();
    Attendo(1);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Tab);
    Polls();
    EXPECT_EQ(serbatoio.scritture.size(), 1);
    EXPECT_EQ(serbatoio.Record(368), 1010);
}

TEST_F(Serbatoio_Linea, Guided_TheStepCaption_NoEsci)
{
    shell::stato().ProceduraGuidataAttiva = true;
    Preparo();
    Apro();
    EXPECT_EQ(schermo->Caption(), shell::SostituiscoPasso(Testo("Serbatoio", "CAPTION.1")));
    EXPECT_FALSE(schermo->Esci.isVisibleTo(schermo));
    EXPECT_FALSE(schermo->Uscita());
    shell::stato().ProceduraGuidataAttiva = false;
}

TEST_F(Serbatoio_Linea, ARefusedLevel_ToldFromItsBoxInTheUnitShown_TheBoxBackToTheEcusValueWithTheFocus)
{
    Preparo();
    AproAttivo();
    // Typed by the keyboard and left with Tab: a refusal keeps the focus in the box typed,
    // which shows the ECU's value again, selected, so that typing replaces it.
    auto digito = [this](int i, const char *testo) {
        platform::TextBox &box = schermo->Livello(i);
        box.setFocus();
        ASSERT_TRUE(box.hasFocus());
        QTest::keyClicks(&box, QStringLiteral(" ") + QString::fromLatin1(testo));
        QTest::keyClick(&box, Qt::Key_Tab);
    };
    const QString fuori = Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO");
    auto livelli = [](const char *relazione, const char *a, const char *va, const char *b, const char *vb) {
        return Testo("Serbatoio", "RIFIUTO.LIVELLI")
            .arg(Testo("Serbatoio", relazione).arg(QString::fromLatin1(a), QString::fromLatin1(va), QString::fromLatin1(b),
                                                   QString::fromLatin1(vb)));
    };
    const char *riserva = "Threshold between RESERVE and 1st LED";
    const char *primo = "Threshold between 1st LED and 2nd LED";

    // The reserve raised to 10 % is taken.
    digito(2, "10");
    Attendo(1);
    EXPECT_EQ(serbatoio.Record(362), 10);
    EXPECT_TRUE(domande.empty());

    const struct { const char *nome; int box; const char *testo; const char *prima; QString detto; } casi[] = {
        {"1st LED below the reserve", 3, "5", "26", livelli("RIFIUTO.SOPRA", primo, "5 %", riserva, "10 %")},
        {"the reserve above the 1st LED", 2, "30", "10", livelli("RIFIUTO.SOTTO", riserva, "30 %", primo, "26 %")},
        {"the last level below 81 %", 6, "80", "85",
         fuori.arg(QStringLiteral("Threshold between 4th LED and EXTRA FULL"), QStringLiteral("80 %"), QStringLiteral("81 %"),
                   QStringLiteral("100 %"))},
        {"the full tank next to the empty one", 1, "50", "990",
         Testo("Serbatoio", "RIFIUTO.DISTANZA").arg(QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("45"))},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        domande.clear();
        const int beep = platform::beepCount();
        digito(c.box, c.testo);
        EXPECT_EQ(platform::beepCount(), beep + 1);
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].testo, c.detto);
        platform::TextBox &box = schermo->Livello(c.box);
        EXPECT_TRUE(box.hasFocus());
        EXPECT_EQ(Casella(c.box), QString::fromLatin1(c.prima));
        EXPECT_EQ(box.selectedText().trimmed(), QString::fromLatin1(c.prima));
        EXPECT_NE(box.BackColor(), Rosso);
        Polls();
        EXPECT_EQ(serbatoio.scritture.size(), 1) << Traccia();
    }
    // Nothing refused is left on the screen: the set shown is the ECU's.
    EXPECT_EQ(SetEcu(), (std::vector<int>{45, 990, 10, 26, 45, 63, 85, 0}));
    EXPECT_TRUE(schermo->ControlloLivelli(false));

    // In millivolts the levels are told in millivolts, the way the sensor runs.
    schermo->UniTar(0).Click();
    domande.clear();
    digito(4, "300");
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("Serbatoio", "RIFIUTO.SALE")
                                    .arg(Testo("Serbatoio", "RIFIUTO.SOPRA")
                                             .arg(QStringLiteral("Threshold between 2nd LED and 3rd LED"), QStringLiteral("300 mV"),
                                                  QString::fromLatin1(primo), QStringLiteral("352 mV"))));
    EXPECT_EQ(Casella(4), "577");
    EXPECT_TRUE(schermo->Livello(4).hasFocus());
    Polls();
    EXPECT_EQ(serbatoio.scritture.size(), 1);
}

// The refusal told in the program's own message box, which takes the keyboard from the screen
// as on the installer's desktop: once it is answered the box typed in has the keys again with
// the ECU's value selected, so that the next value typed replaces it, and goes out.
TEST_F(Serbatoio_Linea, ARefusedLevel_AfterItsMessageBox_TheBoxTypedHasTheEcusValueSelected)
{
    Preparo();
    AproAttivo();
    platform::TextBox &riserva = schermo->Livello(2);
    riserva.setFocus();
    QTest::keyClicks(&riserva, QStringLiteral(" 10"));
    QTest::keyClick(&riserva, Qt::Key_Tab);
    Attendo(1);
    ASSERT_EQ(serbatoio.Record(362), 10);

    provabox::RispostaBox risposte;
    platform::TextBox &primo = schermo->Livello(3);
    primo.setFocus();
    QTest::keyClicks(&primo, QStringLiteral(" 5"));
    QTest::keyClick(&primo, Qt::Key_Return);
    ASSERT_EQ(risposte.domande.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return schermo->isActiveWindow() && primo.hasFocus(); }, 2000));
    EXPECT_EQ(primo.SelText(), QStringLiteral("26"));
    QTest::keyClicks(&primo, QStringLiteral("30"));
    EXPECT_EQ(Casella(3), "30");
    QTest::keyClick(&primo, Qt::Key_Tab);
    Attendo(2);
    EXPECT_EQ(serbatoio.Record(363), 30);
    EXPECT_EQ(risposte.domande.size(), 1);
}

TEST_F(Serbatoio_Linea, AnInvalidSetFromTheEcu_TheExitRefusedWithTheBoxMarked_AnEditElsewhereMarksIt)
{
    serbatoio.Scrivo(366, 80);
    Preparo();
    Apro();
    const int passo = shell::stato().PassoGuidato;
    const QString ultimo = Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO")
                               .arg(QStringLiteral("Threshold between 4th LED and EXTRA FULL"), QStringLiteral("80 %"),
                                    QStringLiteral("81 %"), QStringLiteral("100 %"));
    EXPECT_FALSE(schermo->Uscita());
    EXPECT_FALSE(Chiuso());
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, ultimo);
    EXPECT_EQ(schermo->Livello(6).BackColor(), Rosso);
    EXPECT_EQ(shell::stato().PassoGuidato, passo);
    // A value of another box is kept, unsent, while the box at fault is marked.
    Digito(schermo->Livello(3), QStringLiteral("30"));
    ASSERT_EQ(domande.size(), 2u);
    EXPECT_EQ(domande[1].testo, ultimo);
    EXPECT_EQ(Casella(3), "30");
    Polls();
    EXPECT_TRUE(serbatoio.scritture.isEmpty());
    Digito(schermo->Livello(6), QStringLiteral("81"));
    Attendo(1);
    EXPECT_EQ(schermo->Livello(6).BackColor(), platform::colour::White);
    EXPECT_EQ(serbatoio.Record(366), 81);
    EXPECT_EQ(serbatoio.Record(363), 30);
}

namespace {

struct CasoPredefiniti
{
    const char *edizione;
    int tipoImpianto;
    int mostrato;       // the button offered
};

class Serbatoio_Predefiniti : public LineaSerbatoio, public ::testing::WithParamInterface<CasoPredefiniti>
{};

} // namespace

TEST_P(Serbatoio_Predefiniti, OneButtonOffered_ItsValuesShownAndAlwaysWritten)
{
    const CasoPredefiniti &c = GetParam();
    Installazione(c.tipoImpianto, 0x19, 0x22);
    Preparo(c.edizione);
    Apro();
    EXPECT_TRUE(schermo->Predefiniti(c.mostrato).isVisibleTo(schermo));
    EXPECT_FALSE(schermo->Predefiniti(1 - c.mostrato).isVisibleTo(schermo));
    schermo->Predefiniti(c.mostrato).Click();
    Attendo(1);
    if (c.mostrato == ecu::CarburanteGPL) {
        EXPECT_EQ(serbatoio.scritture.back().toHex(' '),
                  (QByteArray::fromHex("3BB62D00DE0307001A002D003F0055000000") + char(0x19) + char(0x22)).toHex(' '));
        EXPECT_EQ(Casella(1), "990");
    } else {
        EXPECT_EQ(SetEcu(), (std::vector<int>{70, 1050, 20, 40, 60, 80, 100, 5000}));
        EXPECT_EQ(Casella(6), "100");
    }
}

INSTANTIATE_TEST_SUITE_P(Installazioni, Serbatoio_Predefiniti,
                         ::testing::Values(CasoPredefiniti{"93", 0x00, ecu::CarburanteGPL},
                                           CasoPredefiniti{"93", 0x02, ecu::CarburanteMetano},
                                           CasoPredefiniti{"93", 0x06, ecu::CarburanteGPL},
                                           CasoPredefiniti{"TKR", 0x02, ecu::CarburanteGPL}));

TEST_F(Serbatoio_Linea, FillingTime_KPW_RangeCheckedWithTheElectronicSensorOnly)
{
    Preparo("93 KPW");
    Apro();
    EXPECT_TRUE(schermo->DatoTempo.isVisibleTo(schermo));
    EXPECT_TRUE(schermo->SceltaSens(0).Value());
    // The electronic sensor chosen by the installer is written.
    schermo->SceltaSens(1).setValue(true);
    Attendo(1);
    EXPECT_EQ(serbatoio.Record(163) & 2, 2);

    const int beep = platform::beepCount();
    Digito(schermo->DatoTempo, QStringLiteral("10001"));
    EXPECT_GT(platform::beepCount(), beep);
    EXPECT_EQ(schermo->DatoTempo.BackColor(), Rosso);
    Polls();
    EXPECT_EQ(serbatoio.scritture.size(), 1);
    Digito(schermo->DatoTempo, QStringLiteral("10000"));
    Attendo(2);
    EXPECT_EQ(serbatoio.Record(360), 10000);

    // With the resistive sensor any number passes.
    schermo->SceltaSens(0).setValue(true);
    Attendo(3);
    Digito(schermo->DatoTempo, QStringLiteral("12000"));
    Attendo(4);
    EXPECT_EQ(serbatoio.Record(360), 12000);
    EXPECT_EQ(serbatoio.Record(163) & 2, 0);

    // A time no ECU word holds is told and nothing goes: a write never wraps.
    Digito(schermo->DatoTempo, QStringLiteral("40000"));
    Polls();
    EXPECT_EQ(serbatoio.scritture.size(), 4);
    ASSERT_FALSE(domande.empty());
    EXPECT_EQ(domande.back().testo, Testo("Serbatoio", "SEGNALAZIONE.1"));
    EXPECT_EQ(serbatoio.Record(360), 12000);
}

TEST_F(Serbatoio_Linea, FillingTime_OutsideKPW_NeitherShownNorChecked)
{
    Preparo("93");
    Apro();
    EXPECT_FALSE(schermo->DatoTempo.isVisibleTo(schermo));
    EXPECT_FALSE(schermo->BoxSens.isVisibleTo(schermo));
}

// ---- leaving -----------------------------------------------------------------------------------

TEST_F(Serbatoio_Linea, Exit_NothingWritten_ClosesWithoutAsking)
{
    Preparo();
    Apro();
    ASSERT_TRUE(schermo->Uscita());
    EXPECT_TRUE(Chiuso());
    EXPECT_TRUE(domande.empty());
    EXPECT_EQ(Richieste("\x3B\xB6"), 0);
}

TEST_F(Serbatoio_Linea, Exit_Yes_SavesTheWorkingFileAndWrites312WithTheCurrentValues_TheConfirmationCloses)
{
    Preparo();
    Apro();
    Modifico();
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->Uscita());
    EXPECT_FALSE(Chiuso());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "SEGNALAZIONE_55"));
    EXPECT_EQ(Record(363).left(6), "000030");
    EXPECT_EQ(serbatoio.scritture.back(), Scrittura({45, 990, 7, 30, 45, 63, 85, 0}));
    EXPECT_EQ(codiciScritture, QList<int>({311, 312}));
    EXPECT_TRUE(shell::stato().ParametriModificati);
}

TEST_F(Serbatoio_Linea, Exit_No_Writes312WithTheValuesReadAtOpening_TheFileUntouched)
{
    Preparo();
    Apro();
    Modifico();
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(serbatoio.scritture.back(), Scrittura({45, 990, 7, 26, 45, 63, 85, 0}));
    EXPECT_EQ(codiciScritture.back(), 312);
    EXPECT_EQ(SetEcu(), (std::vector<int>{45, 990, 7, 26, 45, 63, 85, 0}));
    EXPECT_EQ(Record(363).left(6), "000026");
}

TEST_F(Serbatoio_Linea, Exit_Cancel_Stays)
{
    Preparo();
    Apro();
    Modifico();
    Rispondo(shell::Risposta::Annulla);
    EXPECT_FALSE(schermo->Uscita());
    Polls();
    EXPECT_FALSE(Chiuso());
    EXPECT_EQ(serbatoio.scritture.size(), 1);
}

TEST_F(Serbatoio_Linea, Exit_TheAnswerTo312Lost_SentAgainAfterTheRebuildInsteadOfTheRead_ThenCloses)
{
    Preparo();
    Apro();
    Modifico();
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\xB6") && silenzi-- > 0; };
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 5000)) << Traccia();
    EXPECT_EQ(Richieste("\x3B\xB6"), 3);
    EXPECT_EQ(Richieste("\x21\xB6"), 1);
    // The ECU heard the edit and the exit write sent again.
    EXPECT_EQ(codiciScritture, QList<int>({311, 312}));
    EXPECT_EQ(serbatoio.Record(363), 30);
}

TEST_F(Serbatoio_Linea, AnEditAnswerLost_TheReadAfterTheRebuildKeepsTheValue_WrittenAgain)
{
    Preparo();
    Apro();
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\xB6") && silenzi-- > 0; };
    Digito(schermo->Livello(3), QStringLiteral("30"));
    ASSERT_TRUE(Avanzo([this] { return Richieste("\x3B\xB6") == 2 && Pronto() && kline::stato().CodiceRichiesta == -1; },
                       5000))
        << Traccia();
    EXPECT_EQ(Richieste("\x21\xB6"), 2);
    EXPECT_EQ(Casella(3), "30");
    EXPECT_EQ(serbatoio.Record(363), 30);
    EXPECT_EQ(codiciScritture, QList<int>({311}));
    // No at the exit still writes the values read at opening.
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(serbatoio.Record(363), 26);
}

TEST_F(Serbatoio_Linea, RereadWithTheLevelsInMillivolts_TheyStayInMillivolts)
{
    Preparo();
    Apro();
    schermo->UniTar(0).Click();
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\xB6") && silenzi-- > 0; };
    Digito(schermo->Livello(4), QStringLiteral("600"));
    ASSERT_TRUE(Avanzo([this] { return Richieste("\x21\xB6") == 2 && Pronto() && kline::stato().CodiceRichiesta == -1
                                       && serbatoio.scritture.size() == 1; },
                       5000))
        << Traccia();
    EXPECT_EQ(Casella(4), "600");
    EXPECT_EQ(Casella(6), "1049");
    EXPECT_EQ(schermo->LabS(4).Caption(), "mV");
    EXPECT_EQ(serbatoio.Record(364), 47);   // 80 x (600 - 45) / 945, rounded
}

TEST_F(Serbatoio_Linea, Exit_312Refused_TheGuidedInstallationEnds_ClosedToTheMenu)
{
    Preparo();
    Apro();
    Modifico();
    shell::stato().ProceduraGuidataAttiva = true;
    rifiuto = QByteArray("\x3B\xB6", 2);
    Rispondo(shell::Risposta::Si);
    schermo->Esci.setEnabled(true);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_FALSE(shell::stato().ProceduraGuidataAttiva);
}

TEST_F(Serbatoio_Linea, AnEditRefused_TheScreenStaysUsable)
{
    Preparo();
    Apro();
    rifiuto = QByteArray("\x3B\xB6", 2);
    Digito(schermo->Livello(3), QStringLiteral("30"));
    ASSERT_TRUE(Avanzo([this] { return !rifiuto && schermo->isEnabled(); })) << Traccia();
    Polls();
    EXPECT_FALSE(Chiuso());
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_EQ(serbatoio.Record(363), 26);
}

// A record of the set written "00X000" in the working file: the screen tells the file and the
// line when it opens; a level acquired goes nowhere, and the leaving writes neither the file
// nor the ECU.
TEST_F(Serbatoio_Linea, WorkingFileRecordNotANumber_RefusalToldWithTheLine_NothingWrittenToTheFileOrTheEcu)
{
    Preparo();
    ecu::FileRecord(cartella.file(QStringLiteral("ORBMAPPA.TMP"))).Scrivo(367, "00X000");
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    provabox::RispostaBox risposte;
    Apro();
    ASSERT_EQ(risposte.domande.size(), 1);
    EXPECT_TRUE(risposte.domande[0].contains(QStringLiteral("line 367: \"00X000\""))) << risposte.domande[0].toStdString();
    livello = 60;
    Polls(2);
    schermo->Acquisizione(ecu::PuntoVuoto).Click();
    Polls();
    EXPECT_TRUE(serbatoio.scritture.isEmpty());
    EXPECT_TRUE(schermo->Uscita());
    EXPECT_TRUE(Avanzo([this] { return Chiuso(); }));
    EXPECT_TRUE(serbatoio.scritture.isEmpty()) << "nothing written to the ECU";
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
    EXPECT_EQ(risposte.domande.size(), 1);
}

}  // namespace serbatoiolineatest
