// Leaving the on-road auto-mapping screen end to end against the simulated ECU: a run driven
// through the six points and kept (the working files with the ECU's line, the line written
// under 273, the screen closed and the ECU-image save asked for); No putting the ECU back to
// its line; a MAP sensor declared for the run taken back through the removal box; the guided
// buttons; a late answer in the middle of the run and during the exit writes, and a refused
// exit write.
#include "LineaMappaLight.h"

#include "screens/shell/SeqFasato.h"
#include "shell/SceltaMappa.h"
#include "shell/SequenzaGuidata.h"
#include "support/RispostaBox.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

using namespace screens;
using namespace provalight;

namespace {

class UscitaMappaLight : public LineaMappaLight
{
protected:
    double Record(int n) const { return ecu::FileRecord(Parametri(), ecu::FileRecord::Apertura::Lettura).Valore(n).value_or(-99999); }
    double Riga(int n) const { return ecu::FileRecord(Mappe(), ecu::FileRecord::Apertura::Lettura).Valore(n).value_or(-99999); }
    int Parola(int record) const { return std::int16_t(memoria.Parola(ecusim::MemoriaEcu::IndirizzoRecord(record))); }
    // The run moved the line: M and Q differ from the copies read at opening.
    void CambioLinea()
    {
        p.ParametriLight[ecu::SlotLight::M].Valore = 3000;
        p.ParametriLight[ecu::SlotLight::Q].Valore = -1500;
    }
};

TEST_F(UscitaMappaLight, ARunThroughTheSixPoints_Ends_YesKeepsItInTheFilesAndTheEcu_ThenTheSaveScreen)
{
    RegistroMenuESalvataggio();
    Apro();
    ASSERT_TRUE(Corsa()) << "stopped in state " << s.FaseLight << ": " << Ultime();
    EXPECT_EQ(schermo->Segnalazione1.Caption(), TestoLight("SEGNALAZIONE.6"));
    // The completion in the colour of a result, not in the red of the warnings.
    EXPECT_EQ(schermo->Segnalazione1.ForeColor(), platform::Rgb(0, 128, 0));
    EXPECT_EQ(light.fattoreCorrezione, 1024);
    EXPECT_EQ(schermo->PallinoG(0).Colore(), 0x00FF00u);
    EXPECT_TRUE(schermo->Restart.Visible());
    EXPECT_EQ(provaschermi::DifettiDisposizione(*schermo).join(QStringLiteral("; ")).toStdString(), "");

    codiciScritture.clear();
    risposta = shell::Risposta::Si;
    schermo->Esci.Click();
    ASSERT_TRUE(Avanzo([this] { return Chiusa(); })) << Ultime();
    EXPECT_EQ(messaggi.size(), 1);
    EXPECT_EQ(codiciScritture, QList<int>{273});
    EXPECT_EQ(Scritte().back().left(2), Hex("3bd0"));
    // The files hold the ECU's line word for word, the petrol points and the run's minimum.
    for (int n = ecu::RecordLight::MAlta; n <= ecu::RecordLight::TonMin; ++n)
        EXPECT_EQ(Record(n), Parola(n)) << n;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Riga(17 + i), Record(ecu::RecordLight::MAlta + i)) << i;
    EXPECT_EQ(Riga(22), Record(ecu::RecordLight::TonMin));
    // The installation words every line write carried (the copies of 163 and 164 the live
    // record gave, the displacement): the file holds them as the ECU does.
    for (int n : {ecu::RecordLight::AbilSensori, ecu::RecordLight::ConfigSensori, ecu::RecordLight::Cilindrata})
        EXPECT_EQ(Record(n), Parola(n)) << n;
    const int punti[3][3] = {{300, 768, 800}, {600, 1536, 900}, {400, 1024, 3000}};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(Record(ecu::RecordLight::PrimoPunto + 3 * k + j), punti[k][j]) << k << " " << j;
    ASSERT_TRUE(s.TOnMinCutOffLight);
    EXPECT_EQ(Record(373), std::round(*s.TOnMinCutOffLight));
    EXPECT_TRUE(shell::stato().VideataModificata[10]);
    ASSERT_EQ(shell::NomeVideataInFronte(), QStringLiteral("SalvaORB")) << "the save screen asked for";
    auto *etichetta = qobject_cast<QLabel *>(platform::findControl(shell::VideataInFronte(), QStringLiteral("LabMenu")));
    ASSERT_TRUE(etichetta);
    EXPECT_EQ(etichetta->text(), QStringLiteral("10"));
    ASSERT_TRUE(shell::MenuCaricato());
    EXPECT_FALSE(shell::MenuCaricato()->isEnabled()) << "over the disabled menu";
}

TEST_F(UscitaMappaLight, ExitAnswers_WithAndWithoutADeclaredSensor_TheQueueEachSends)
{
    struct Caso
    {
        const char *nome;
        int risposta;
        bool sensore;
        QList<QByteArray> attese;   // the first bytes of each exit write
        bool salvato;
    };
    const Caso casi[] = {
        {"No", shell::Risposta::No, false, {Hex("3b7c0004"), Hex("3bd0")}, false},
        {"Yes", shell::Risposta::Si, false, {Hex("3bd0")}, true},
        {"Yes, sensor declared", shell::Risposta::Si, true, {Hex("3bd0")}, true},
        {"No, sensor declared", shell::Risposta::No, true, {Hex("3b7c0004"), Hex("3bd0")}, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        provaimpianto::CreoFileLavoro(cartella);
        memoria.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(164), c.sensore ? 0x20 : 0x22);
        light.ImpostoLinea(2048, -1000, 350);
        Apro();
        if (c.sensore) {
            schermo->OKCollegato.Click();
            ASSERT_TRUE(Avanzo([this] { return !schermo->BoxNoMappa.Visible(); })) << Ultime();
        }
        CambioLinea();
        const qsizetype prima = Scritte().size();
        codiciScritture.clear();
        risposta = c.risposta;
        schermo->Esci.Click();
        if (c.sensore) {
            // Taken back first: nothing sent until the installer confirms the removal.
            Polls(2);
            EXPECT_EQ(Scritte().size(), prima);
            ASSERT_TRUE(schermo->BoxNoMappa.Visible());
            EXPECT_EQ(schermo->Segnalazione2.Caption(), TestoLight("SEGNALAZIONE.17"));
            EXPECT_TRUE(schermo->OKScollegato.Visible());
            EXPECT_FALSE(schermo->OKCollegato.Visible());
            schermo->OKScollegato.Click();
        }
        ASSERT_TRUE(Avanzo([this] { return Chiusa(); })) << Ultime();
        const QList<QByteArray> scritte = Scritte().mid(prima);
        ASSERT_EQ(scritte.size(), c.attese.size());
        for (qsizetype i = 0; i < scritte.size(); ++i)
            EXPECT_TRUE(scritte[i].startsWith(c.attese[i])) << scritte[i].toHex().toStdString();
        EXPECT_EQ(codiciScritture, QList<int>(c.attese.size(), 273));
        EXPECT_EQ(std::uint8_t(scritte.back()[15]), 0x20 | (c.sensore ? 0 : 0x02)) << "the sensor bit taken back";
        EXPECT_EQ(light.M(), c.salvato ? 3000u : 2048u);
        EXPECT_EQ(light.Q(), c.salvato ? -1500 : -1000);
        EXPECT_EQ(Record(ecu::RecordLight::MBassa), c.salvato ? 3000 : 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Esc in the middle of a run, by the keyboard and the program's own box: the screen asks
// first, naming how many points go, with No the default, so a stray Esc then Enter keeps the
// run with its points and it goes on; Yes chosen on purpose leaves. In the guided installation
// Esc (its ESCI) asks the same before the quit question.
TEST_F(UscitaMappaLight, EscMidRun_AsksFirst_EnterKeepsTheRunAndItsPoints_YesLeaves)
{
    for (const bool guidata : {false, true}) {
        SCOPED_TRACE(guidata ? "guided" : "menu");
        auto &sh = shell::stato();
        sh.ProceduraGuidataAttiva = guidata;
        sh.PassoGuidato = 7;
        light.strada.Avvio();
        Apro();
        schermo->show();
        QApplication::setActiveWindow(schermo);
        ASSERT_TRUE(QTest::qWaitForWindowActive(schermo.data()));
        ASSERT_TRUE(Punto(1, 5)) << Ultime();
        ASSERT_TRUE(s.AcquisizioniBenzina.Acquisito[0]);
        const auto premoEsc = [this] {
            QWidget *fuoco = QApplication::focusWidget();
            QTest::keyClick(fuoco ? fuoco : schermo.data(), Qt::Key_Escape);
        };
        {
            provabox::RispostaBox box({provabox::Invio});
            premoEsc();
            EXPECT_EQ(box.domande, QStringList{TestoLight("CORSAINCORSO").arg(1)});
            EXPECT_EQ(box.predefiniti, QStringList{shell::TestoTasto("NO")});
        }
        Polls(2);
        EXPECT_FALSE(Chiusa());
        EXPECT_EQ(s.FaseLight, 5);
        EXPECT_TRUE(s.AcquisizioniBenzina.Acquisito[0]) << "the point taken stays";
        EXPECT_EQ(sh.ProceduraGuidataAttiva, guidata);
        EXPECT_EQ(sh.PassoGuidato, 7);
        // The run goes on to its next point.
        Prossima();
        ASSERT_TRUE(Punto(5, 8)) << Ultime();
        ASSERT_TRUE(QTest::qWaitForWindowActive(schermo.data()));
        {
            // Yes to the run question, then (guided) Yes to quitting the installation: both
            // the button without the focus.
            provabox::RispostaBox box({provabox::AltroInvio, provabox::AltroInvio});
            premoEsc();
            ASSERT_FALSE(box.domande.isEmpty());
            EXPECT_EQ(box.domande[0], TestoLight("CORSAINCORSO").arg(2));
            EXPECT_EQ(box.domande.size(), guidata ? 2 : 1);
        }
        ASSERT_TRUE(Avanzo([this] { return Chiusa(); })) << Ultime();
        EXPECT_FALSE(sh.ProceduraGuidataAttiva);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::prove::ImpostoVisualizzatore([this](const QString &testo, int codice, const QString &, int) {
            messaggi << testo;
            codici << codice;
            return risposta;
        });
    }
}

// START by the keyboard asks "Which map should be used?" in its own box; once it is answered
// by the keys, the screen has the keyboard again: Esc asks about the run at once, no click
// needed (as without a window manager).
TEST_F(UscitaMappaLight, TheMapQuestionAnsweredByKeys_TheScreenTakesEscAtOnce)
{
    shell::RegistroVideataModale(QStringLiteral("SceltaMappa"), [](QWidget *) { return shell::MostroSceltaMappa(); });
    light.strada.Avvio();
    Apro();
    schermo->show();
    QApplication::setActiveWindow(schermo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo.data()));
    ASSERT_TRUE(Avanzo([this] { return s.FaseLight == 1 && schermo->TastoStart.isEnabled(); }, 5000)) << Ultime();
    bool chiesto = false;
    QTimer::singleShot(0, [&chiesto] {
        auto *d = dynamic_cast<shell::SceltaMappa *>(QApplication::activeModalWidget());
        if (!d)
            return;
        chiesto = true;
        d->TastoSINO[0].setFocus();
        QTest::keyClick(&d->TastoSINO[0], Qt::Key_Space);   // the current map
    });
    schermo->TastoStart.setFocus();
    QTest::keyClick(&schermo->TastoStart, Qt::Key_Space);
    ASSERT_TRUE(chiesto) << "the map question in its box";
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo.data()));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(schermo->isAncestorOf(QApplication::focusWidget()));
    {
        provabox::RispostaBox box({provabox::Invio});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(box.domande.size(), 1) << "Esc reached the screen";
    }
    EXPECT_FALSE(Chiusa());
    shell::prove::ImpostoVisualizzatore([this](const QString &testo, int codice, const QString &, int) {
        messaggi << testo;
        codici << codice;
        return risposta;
    });
}

TEST_F(UscitaMappaLight, Unchanged_ClosesWithoutAQuestion_CancelKeepsTheScreen)
{
    Apro();
    risposta = shell::Risposta::Annulla;
    CambioLinea();
    schermo->Esci.Click();
    EXPECT_EQ(messaggi.size(), 1);
    Polls(2);
    EXPECT_FALSE(Chiusa());
    EXPECT_TRUE(Scritte().isEmpty());
    p.ParametriLight[ecu::SlotLight::M].Valore = p.ParametriLight[ecu::SlotLight::M].ValoreSalvato;
    p.ParametriLight[ecu::SlotLight::Q].Valore = p.ParametriLight[ecu::SlotLight::Q].ValoreSalvato;
    // A displacement typed alone is no change of the line: nothing asked.
    schermo->DatoCil(2).setText(QStringLiteral("1400"));
    int tasto = platform::key::Escape;
    schermo->KeyDown(tasto, 0);
    EXPECT_TRUE(Chiusa());
    EXPECT_EQ(messaggi.size(), 1);
}

TEST_F(UscitaMappaLight, Guided_CancelPutsTheStepBack_EsciTarEndsItWithoutWriting)
{
    auto &sh = shell::stato();
    sh.ProceduraGuidataAttiva = true;
    sh.PassoGuidato = 7;
    Apro();
    CambioLinea();
    risposta = shell::Risposta::Annulla;
    int tasto = platform::key::PageDown;
    schermo->KeyDown(tasto, 0);
    EXPECT_EQ(sh.PassoGuidato, 7) << "Cancel puts the step back";
    EXPECT_FALSE(Chiusa());

    risposta = shell::Risposta::Si;
    schermo->EsciTar.Click();
    EXPECT_TRUE(Chiusa());
    EXPECT_FALSE(sh.ProceduraGuidataAttiva);
    EXPECT_FALSE(sh.DirezioneAvanti);
    Attendo(50);
    EXPECT_TRUE(Scritte().isEmpty()) << "nothing saved and nothing sent back";
    EXPECT_EQ(Record(ecu::RecordLight::MBassa), 0);
}

TEST_F(UscitaMappaLight, ALateAnswerMidRun_SuspendsIt_TheFramesStayUsable_ItResumesOnceTheLinkIsBack)
{
    Apro();
    schermo->TastoStart.Click();
    ASSERT_TRUE(Avanzo([this] { return s.AcquisizioniBenzina.Campioni[0] >= 10; })) << Ultime();
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x21\xA8") && silenzi-- > 0; };
    ASSERT_TRUE(Avanzo([this] { return s.FaseLight == ecu::FaseRun::Sospesa; })) << Ultime();
    EXPECT_EQ(s.FaseLightPrecedente, 3);
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_TRUE(schermo->BoxMappa(0).isEnabled());
    EXPECT_TRUE(schermo->BoxTasti.isEnabled());
    EXPECT_TRUE(schermo->Avanzate.isEnabled());
    ASSERT_TRUE(Avanzo([this] { return s.FaseLight != ecu::FaseRun::Sospesa; }, 3000)) << Ultime();
    EXPECT_EQ(s.FaseLight, 1) << "the point to take again";
    EXPECT_EQ(schermo->Segnalazione1.Caption(), TestoLight("SEGNALAZIONE.7"));
    EXPECT_TRUE(schermo->TastoStart.isEnabled());
}

TEST_F(UscitaMappaLight, AnExitWriteUnanswered_TheQueueGoesAgainAfterTheRebuild_ClosesOnItsLastConfirmation)
{
    Apro();
    CambioLinea();
    risposta = shell::Risposta::No;
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\xD0") && silenzi-- > 0; };
    schermo->Esci.Click();
    ASSERT_TRUE(Avanzo([this] { return Chiusa(); }, 5000)) << Ultime();
    EXPECT_EQ(Richieste("\x3B\x7C"), 2);
    EXPECT_EQ(Richieste("\x3B\xD0"), 2);
    EXPECT_EQ(Richieste("\x21\xD0"), 1) << "the start reads are not read again over the run";
    EXPECT_EQ(light.M(), 2048u);
    EXPECT_EQ(light.Q(), -1000);
}

TEST_F(UscitaMappaLight, AnExitWriteRefused_EndsTheGuidedInstallation_ClosedToTheMenu_TheFilesWithTheEcusLine)
{
    auto &sh = shell::stato();
    sh.ProceduraGuidataAttiva = true;
    sh.PassoGuidato = 7;
    Apro();
    CambioLinea();
    risposta = shell::Risposta::Si;
    rifiuto = Hex("3bd0");
    schermo->IndietroTar.Click();
    ASSERT_TRUE(Avanzo([this] { return Chiusa(); })) << Ultime();
    EXPECT_FALSE(sh.ProceduraGuidataAttiva);
    EXPECT_EQ(light.M(), 2048u) << "the write did not reach the ECU";
    EXPECT_EQ(Record(ecu::RecordLight::MBassa), 2048) << "the working files saved with the ECU's line";
}

TEST_F(UscitaMappaLight, GuidedStep_OpensTheScreen_AvantiTakesADeclaredSensorBackThenGoesOn)
{
    auto &sh = shell::stato();
    const std::vector<QString> passi = shell::ElencoPassiGuidati(shell::LeggoParoleInstallazione());
    const auto passo = std::find(passi.begin(), passi.end(), QStringLiteral("MappaLight"));
    ASSERT_NE(passo, passi.end());
    sh.ProceduraGuidataAttiva = true;
    sh.PassoGuidato = int(passo - passi.begin());
    memoria.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(164), 0x20);
    shell::AproPassoGuidato(sh.PassoGuidato);
    schermo = MappaLightAperta();
    ASSERT_TRUE(schermo);
    ASSERT_TRUE(Avanzo([this] { return schermo->BoxNoMappa.Visible() && Richieste("\x21\xA8") >= 2; })) << Ultime();
    schermo->OKCollegato.Click();
    ASSERT_TRUE(Avanzo([this] { return !schermo->BoxNoMappa.Visible(); })) << Ultime();

    // The run's end offers AVANTI; the line is unchanged, the sensor declared for the run.
    schermo->AvantiTar.setEnabled(true);
    const qsizetype prima = Scritte().size();
    int tasto = platform::key::PageUp;
    schermo->KeyDown(tasto, 0);
    ASSERT_TRUE(schermo->BoxNoMappa.Visible());
    EXPECT_TRUE(schermo->OKScollegato.Visible());
    EXPECT_TRUE(sh.DirezioneAvanti);
    EXPECT_EQ(sh.PassoGuidato, int(passo - passi.begin()) + 1);
    EXPECT_TRUE(messaggi.isEmpty()) << "nothing to save: no question";
    schermo->OKScollegato.Click();
    ASSERT_TRUE(Avanzo([this] { return Chiusa(); })) << Ultime();
    const QList<QByteArray> scritte = Scritte().mid(prima);
    ASSERT_EQ(scritte.size(), 2);
    EXPECT_EQ(scritte[0], Hex("3b7c0004"));
    EXPECT_EQ(std::uint8_t(scritte[1][15]), 0x20) << "the sensor taken back";
    EXPECT_EQ(light.Record(164) & 0x02, 0);
}

} // namespace
