// The lambda probe screen end to end: the real link on a fake line, the simulated ECU's memory
// serving the block reads and the probe sets at their records, its live record and status.
// Opening and its reads, an option's write, the levels, leaving every way, the guided
// installation, a late answer to the start reads and a link lost during the exit writes.
#include "screens/sensors/AmbienteLinea.h"

#include "simulator/LambdaSimulata.h"
#include "simulator/LiveData.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "ecu/lambda/FileLambda.h"
#include "ecu/lambda/SetLambda.h"
#include "ecu/live/CollegamentoLive.h"
#include "kline/ListeSeguite.h"
#include "screens/ScrittureVideata.h"
#include "screens/sensors/ScrittureNonPrese.h"
#include "screens/lambda/T_Lambda.h"

#include "ecu/Apprendimento.h"

#include <QPointer>
#include <QTest>

#include <cmath>
#include <optional>

namespace tlambdalineatest {

using namespace screens;
using namespace provasensori;

namespace {

// The background the screen gives to the button of the probe it is showing; the tests compare it
// to tell which of the two is selected.
constexpr platform::Colour Rosso = platform::Rgb(255, 0, 0);

// Fixture for the whole screen. Requests reaching the fake line are answered by SetSimulati, which
// asks the simulators in turn. Tests act on the controls or on the parameters in p, let time run
// with Avanzo, then compare three places: the requests recorded in linea->Lette, the simulated
// ECU's records and the working file.
class LineaT_Lambda : public AmbienteLinea
{
protected:
    void SetUp() override
    {
        // The base environment comes first, because the lines below replace parts of the state it
        // prepares.
        AmbienteLinea::SetUp();
        Edizione(QStringLiteral("93 KPW"));
        ecu::statoDeformazione().reset();
        ecu::RegistroBracciLambda(ecu::BracciLettura());
        ecu::CollegoDatiLive();
        RegistroT_Lambda();
        // Both probes' fault codes are marked as foreseen, since the tests on record 481 depend on
        // their enable bits being handled at the save.
        for (const char *codice : {"P1130", "P1150"})
            diagnostics::stato().TabellaDiagnosi[std::size_t(diagnostics::IndiceCodice(codice))].Previsto = true;
        kline::stato().VersioneSoftware = 24;
        kline::stato().IdentificazioneECU.FlagIdentita = true;
        // Fixed values replace the generated ones so that captions can be compared exactly. The
        // two probe signals differ (450 and 640), so a caption also shows which probe is on
        // display.
        live.copione = [](int k) {
            ecusim::ValoriLive v = ecusim::ValoriGenerati(k);
            v.giri = 2500;
            v.lambda1 = 450;
            v.lambda2 = 640;
            return v;
        };
        // Last, so the working file is taken from the simulated memory as it stands here. A test
        // that calls lambda.Scrivo afterwards makes the ECU differ from the file, which several
        // tests rely on.
        LeggoImmagine();
    }
    void TearDown() override
    {
        // The screen goes before the base environment it works on. If it has already been
        // destroyed the QPointer gives null, and deleting null does nothing.
        delete schermo.data();
        AmbienteLinea::TearDown();
    }
    // The first handler with an answer wins and an empty optional passes the request on. The
    // refusal comes before the probe simulator, so a refused write leaves the ECU's records
    // untouched.
    std::optional<QByteArray> SetSimulati(const QByteArray &r) override
    {
        // Noted before the refusal check, so a refused write leaves an entry too. Without a screen
        // there is nothing to sample.
        if (r.startsWith("\x3B\xBA") && schermo)
            abilitatoDurante << schermo->isEnabled();
        // The negative answer always names service 3B, so a refusal predicate has to select 3B
        // requests only.
        if (rifiuto && rifiuto(r))
            return QByteArray("\x7F\x3B\x22", 3);
        if (auto risposta = lambda.Rispondo(r))
            return risposta;
        if (auto risposta = live.RispondoStato(r))
            return risposta;
        if (auto risposta = live.Rispondo(r))
            return risposta;
        return AmbienteLinea::SetSimulati(r);
    }

    // The requests the screen made, keep-alive and the block reads left out, as hex text.
    QStringList Fatte(int byte = 3) const
    {
        // Starts from the mark set at the opening and drops the one-byte 3E request. Each request
        // is cut to the given length: 21 BA 01 becomes "21 ba 01" with 3 and "21 ba" with 2.
        QStringList fatte;
        for (const QByteArray &r : linea->Lette.mid(primaRichiesta))
            if (r != QByteArray("\x3E", 1))
                fatte << QString::fromLatin1(r.left(byte).toHex(' '));
        return fatte;
    }
    int Richieste(const char *inizio, int n = 2) const
    {
        // The length is passed explicitly because a prefix may contain a zero byte. "\x3B\xBA\x00"
        // with n = 3 counts the first probe's writes only; read as a plain C string it would end
        // at BA and count both probes.
        int k = 0;
        for (const QByteArray &r : linea->Lette.mid(primaRichiesta))
            k += r.startsWith(QByteArray(inizio, n)) ? 1 : 0;
        return k;
    }
    std::string Traccia() const { return Fatte(16).join(QStringLiteral(" | ")).toStdString(); }
    // Looks at the shell's active screen, not at the widget, so it can be true while the T_Lambda
    // object still exists.
    bool Chiuso() const { return shell::stato().VideataAttiva == 0; }
    // Idle means all four together: the screen exists, it accepts input, the message list is not
    // being run (position -1) and the link may send. Testing only the enabled state could catch a
    // moment between two messages.
    bool Pronto() const
    {
        return schermo && schermo->isEnabled() && codaMessaggi().PosizioneLista == -1 && kline::stato().PossoInviare;
    }

    // Opened, its list run to the end.
    void Apro()
    {
        // Marked before the constructor runs, so that what the opening sends is counted and what
        // an earlier opening in the same test sent is not.
        primaRichiesta = int(linea->Lette.size());
        schermo = new T_Lambda;
        schermo->resize(1000, 700);
        // Being idle is not enough, as it might hold before the start list has begun. The first 21
        // A1 poll shows that the list has ended and live polling has taken over.
        ASSERT_TRUE(Avanzo([this] { return Pronto() && Richieste("\x21\xA1") > 0; })) << Traccia();
    }
    // For records that travel as a single byte in the probe write; the rest of the record is
    // ignored.
    int Basso(int record) const { return lambda.Record(record) & 0xFF; }
    // The write of probe p as the simulator holds its set after it.
    QByteArray ScritturaSonda(int sonda) const
    {
        // The message is 15 bytes: 3B BA, the probe index, four single bytes and four 16-bit
        // values. Probe 1 takes its own values from records 267 to 270 after the option byte in
        // 266; records 163, 164 and 162 are common to both and go in that order.
        QByteArray b("\x3B\xBA", 2);
        b += char(sonda);
        for (int r : {163, 164, 162, 260 + 6 * sonda})
            b += char(Basso(r));
        for (int k = 1; k <= 4; ++k) {
            // Low byte first, with negative values in two's complement: 900 goes as 84 03 and -100
            // as 9C FF.
            const int v = lambda.Record(260 + 6 * sonda + k);
            b += char(v & 0xFF);
            b += char((v >> 8) & 0xFF);
        }
        return b;
    }
    // The probe records of the working file equal the simulated ECU's.
    void FileUgualeAllaCentralina()
    {
        // Bit 6 is masked out of the file's value only. The comparison therefore holds only while
        // the ECU's byte has that bit clear.
        EXPECT_EQ(Record(163).left(6).toInt() & 0xBF, Basso(163));
        // The two sets lie six records apart, 260 to 264 and 266 to 270. Record 265 falls between
        // them and belongs to neither.
        for (int n = 260; n <= 270; ++n) {
            if (n == 265)
                continue;
            // Records 260 and 266 hold the option byte, so only the low byte counts; the others
            // are compared as whole signed values.
            const int ecu = (n - 260) % 6 == 0 ? Basso(n) : lambda.Record(n);
            EXPECT_EQ(Record(n).left(6).toInt(), ecu) << "record " << n;
        }
    }
    // Call it before Apro, because the guided state decides what the opening sends and which probe
    // it shows. In abilSensori 0x10 stands for probe 0 fitted, 0x20 for probe 1 and 0x30 for both.
    // Starting from step 3, going on gives 4 and going back gives 2.
    void Guidata(int abilSensori)
    {
        auto &sh = shell::stato();
        sh.ProceduraGuidataAttiva = true;
        sh.PassoGuidato = 3;
        p.AbilSensori.Valore = abilSensori;
    }

    // Built on the base environment's memory, so a value set with Scrivo is seen by the probe
    // reads and by the block reads alike.
    ecusim::LambdaSimulata lambda{memoria};
    ecusim::DatiLive live;
    // Becomes null by itself when the screen is destroyed, which is why SetSimulati and Pronto
    // test it first.
    QPointer<T_Lambda> schermo;
    // One entry for each 3B BA request, in order of arrival: whether the screen was enabled at
    // that moment.
    QList<bool> abilitatoDurante;
    // Index into linea->Lette where the current opening starts. Fatte and Richieste ignore
    // everything before it.
    int primaRichiesta = 0;
    // A request the ECU refuses (negative answer 22) while it holds.
    std::function<bool(const QByteArray &)> rifiuto;
};

} // namespace

TEST_F(LineaT_Lambda, OpenedOutsideTheGuidedInstallation_ReadsBothProbesBeforeAnyPoll_ShowsPrecat1)
{
    lambda.Scrivo(264, 555);   // the ECU's upper threshold differs from the working file's
    Apro();
    // The two reads, then the live record and the status in turn.
    ASSERT_TRUE(Avanzo([this] { return Richieste("\x21\xA7") >= 2; }));
    // The order matters: both probe reads must precede the first poll, or live data would be shown
    // beside values not yet taken from the ECU.
    EXPECT_EQ(Fatte(3).mid(0, 2), QStringList({"21 ba 00", "21 ba 01"})) << Traccia();
    const QStringList poi = Fatte(2).mid(2, 4);
    EXPECT_EQ(poi, QStringList({"21 a1", "21 a7", "21 a1", "21 a7"}));
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);

    EXPECT_EQ(ecu::statoLive().SondaCorrente, 0);
    EXPECT_EQ(schermo->Sonda(0).BackColor(), Rosso);
    EXPECT_TRUE(schermo->Sonda(0).Enabled());
    EXPECT_TRUE(schermo->Sonda(1).Enabled());
    EXPECT_EQ(schermo->BoxSonda.Caption(), Testo("T_Lambda", "BOXSONDA.0"));
    EXPECT_EQ(schermo->SogliaLH.Text().trimmed(), QStringLiteral("555"));
    // The box pads its text on the left to eight characters, so 555 is preceded by five spaces;
    // hence the trim in the check above.
    EXPECT_EQ(schermo->SogliaLH.Text().size(), 8);
    EXPECT_TRUE(schermo->AbilSensPrecat1(1).Value());
    EXPECT_TRUE(schermo->DirInvPre1(0).Value());
    EXPECT_TRUE(schermo->EmulazionePre1(1).Value());
    EXPECT_TRUE(schermo->BoxInfLambda.isVisibleTo(schermo));
    EXPECT_TRUE(schermo->BoxLambda.isVisibleTo(schermo));
    // A value read from the ECU becomes the saved value as well. Otherwise the difference from the
    // file would count as a change by the user and leaving would ask about it.
    EXPECT_EQ(p.SondaLambda[0].SogliaLH.ValoreSalvato, 555);
    EXPECT_FALSE(ecu::ControlloCambiamentiLambda());
    // The live engine speed and probe 1's signal.
    ASSERT_TRUE(Avanzo([this] { return !schermo->DatiTarLambda(0).Caption().isEmpty(); }));
    EXPECT_EQ(schermo->DatiTarLambda(0).Caption(), QStringLiteral("2500"));
    EXPECT_EQ(schermo->DatiTarLambda(1).Caption(), QStringLiteral("450"));
    // Probe 2 shown: its signal instead.
    schermo->Sonda(1).Click();
    ASSERT_TRUE(Avanzo([this] { return schermo->DatiTarLambda(1).Caption() == QStringLiteral("640"); }));
    EXPECT_EQ(schermo->Sonda(1).BackColor(), Rosso);
    // Choosing the other probe changes only the display and must not send anything to the ECU.
    EXPECT_EQ(Richieste("\x3B\xBA"), 0);
}

TEST_F(LineaT_Lambda, AnOptionChangeWritesBothProbesByteForByte_TheScreenDisabledUntilEachConfirmation)
{
    Apro();
    schermo->DirInvPre1(1).setValue(true);   // probe 1 inverted
    EXPECT_EQ(p.SondaLambda[0].ConfigSonda.Valore, 0x0C);
    // One option was changed, yet both probes are written; the wait ends only when the second
    // write has been confirmed and the screen is idle again.
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 2 && Pronto(); })) << Traccia();
    EXPECT_EQ(lambda.scritture[0].toHex(' '), ScritturaSonda(0).toHex(' '));
    EXPECT_EQ(lambda.scritture[1].toHex(' '), ScritturaSonda(1).toHex(' '));
    EXPECT_EQ(Basso(260), 0x0C);
    // The literal bytes guard against an error shared by ScritturaSonda and the simulator, since
    // the expected message above is built from the simulator's own records. They read as 19 22 01,
    // the option byte 0C, then 100 (64 00) and 900 (84 03).
    EXPECT_EQ(lambda.scritture[0].mid(3, 8).toHex(' '), QByteArray("\x19\x22\x01\x0C\x64\x00\x84\x03", 8).toHex(' '));
    // Two writes, two samples, both taken with the screen disabled: input stays blocked through
    // the second write too.
    EXPECT_EQ(abilitatoDurante, QList<bool>({false, false}));
    EXPECT_TRUE(schermo->isEnabled());
    EXPECT_FALSE(Chiuso());
    // Not saved: leaving asks.
    EXPECT_TRUE(ecu::ControlloCambiamentiLambda());

    // A level typed sends nothing; a letter is not taken.
    lambda.scritture.clear();
    schermo->SogliaLH.setText(QString());
    QTest::keyClicks(&schermo->SogliaLH, QStringLiteral("12A3"));
    EXPECT_EQ(schermo->SogliaLH.Text(), QStringLiteral("123"));
    // Typing changes only the text. Losing the focus is what pads it to eight characters and
    // stores the number in the parameter.
    schermo->SogliaLH.LostFocus();
    EXPECT_EQ(schermo->SogliaLH.Text(), QStringLiteral("     123"));
    EXPECT_EQ(p.SondaLambda[0].SogliaLH.Valore, 123);
    // Leaves time for several polls, so that a write wrongly queued by the typing would have gone
    // out before the check that there is none.
    ASSERT_TRUE(Avanzo([this] { return Richieste("\x21\xA1") > 6; }));
    EXPECT_TRUE(lambda.scritture.isEmpty());
}

TEST_F(LineaT_Lambda, ExitWithoutChangesClosesAtOnce_CancelStays)
{
    Apro();
    // True means that leaving was accepted. With nothing changed the screen is already closed
    // here; when writes are needed it closes later, after their confirmations.
    ASSERT_TRUE(schermo->Uscita());
    EXPECT_TRUE(Chiuso());
    EXPECT_TRUE(domande.empty());
    EXPECT_EQ(Richieste("\x3B\xBA"), 0);

    Apro();
    // Setting the parameter directly is enough to count as a change, because the check at the exit
    // compares values and not the controls.
    p.SondaLambda[1].LambdaMax.Valore = 950;
    Rispondo(shell::Risposta::Annulla);
    EXPECT_FALSE(schermo->Uscita());
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("SEGNALAZIONI", "SEGNALAZIONE_55"));
    EXPECT_EQ(domande[0].codice, 35);
    EXPECT_FALSE(Chiuso());
    EXPECT_EQ(Richieste("\x3B\xBA"), 0);
}

TEST_F(LineaT_Lambda, ExitYesWritesBothProbes_SavesTheWorkingFileOnceTheEcuTookThem_ClosesAfterTheSecondConfirmation)
{
    Apro();
    const QByteArray prima = Record(268);
    // No answer is set in this test, so the question at the exit gets the environment's default,
    // Yes. One value is changed in each probe to show that both sets reach the ECU and the file.
    p.SondaLambda[1].LambdaMax.Valore = 950;
    p.SondaLambda[0].SogliaLL.Valore = 412;
    ASSERT_TRUE(schermo->Uscita());
    // The working file waits for the ECU's confirmations.
    EXPECT_EQ(Record(268), prima);
    EXPECT_FALSE(Chiuso());
    // Stops between the two writes: one confirmation must not close the screen.
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 1; }));
    EXPECT_FALSE(Chiuso());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    ASSERT_EQ(lambda.scritture.size(), 2);
    // Record 268 is the second value of the set starting at 266, the maximum of the second probe.
    // Record 263 is the third value of the set starting at 260, the lower threshold of the first.
    EXPECT_EQ(lambda.Record(268), 950);
    EXPECT_EQ(Record(268).left(6), QByteArray("000950"));
    EXPECT_EQ(Record(263).left(6), QByteArray("000412"));
    FileUgualeAllaCentralina();
    EXPECT_TRUE(shell::stato().ParametriModificati);
}

TEST_F(LineaT_Lambda, ExitYesAfterAnOptionChange_KeepsEveryFaultEnableBitTheInstallerNeverTouched)
{
    // Probe 2's code (bit 5) and codes of other sensors enabled in the ECU, probe 1's (bit 3) not.
    lambda.Scrivo(481, 0x4461);
    // Clearing the flag makes LeggoImmagine read the memory again; the file made in SetUp does not
    // have the new record 481.
    letta = false;
    LeggoImmagine();
    // 0x4461 is 17505 in decimal, with bits 0, 5, 6, 10 and 14 set. Clearing bit 5 takes away 32
    // and gives the 17473 expected at the end.
    ASSERT_EQ(Record(481).left(6), QByteArray("017505"));
    Apro();
    EXPECT_FALSE(schermo->AbilDiagnosi(0).Value());
    schermo->DirInvPre1(1).setValue(true);   // probe 1 inverted
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 2 && Pronto(); })) << Traccia();
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(Record(260).left(6).toInt() & 0x08, 0x08);
    // Probe 2 is not fitted: the save clears its code's enable (bit 5); the other bits stay.
    EXPECT_EQ(Record(481).left(6), QByteArray("017473"));
}

TEST_F(LineaT_Lambda, ExitNoSendsTheSavedValuesBack_WithoutALinkClosesAtOnce)
{
    Apro();
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    p.SondaLambda[0].SogliaLL.Valore = 412;
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->Uscita());
    // The writes go out even though the ECU never received 412: No restores the saved values
    // without checking whether anything had been sent.
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    ASSERT_EQ(lambda.scritture.size(), 2);
    EXPECT_EQ(lambda.Record(263), 400);
    // The whole file is compared, so a change to any record would show, not only one to the
    // probes'.
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);

    Apro();
    p.SondaLambda[0].SogliaLL.Valore = 412;
    // The answer is still No from above. With no link there is nothing to restore, so the screen
    // closes inside Uscita and the count stays at the two earlier writes.
    kline::stato().Collegato = false;
    ASSERT_TRUE(schermo->Uscita());
    EXPECT_TRUE(Chiuso());
    EXPECT_EQ(lambda.scritture.size(), 2);
}

TEST_F(LineaT_Lambda, Guided_TheWorkingFileMarksTheShownProbeFitted_TheLoadWritesItAndReadsNothing)
{
    Guidata(0x10);
    Apro();
    // Here the file is the source: it is sent to the ECU at the load, so reading the ECU first
    // would replace the installer's values.
    EXPECT_EQ(Richieste("\x21\xBA"), 0) << Traccia();
    ASSERT_EQ(lambda.scritture.size(), 2);
    EXPECT_EQ(Fatte(2).mid(0, 2), QStringList({"3b ba", "3b ba"}));
    EXPECT_TRUE(schermo->AbilSensPrecat1(1).Value());
    EXPECT_FALSE(schermo->Esci.isVisibleTo(schermo));
    EXPECT_TRUE(schermo->AvantiTar.isVisibleTo(schermo));
    // The step opens on its own instruction, the probe's learning at hand.
    EXPECT_TRUE(schermo->BoxLambda.isVisibleTo(schermo));
    EXPECT_EQ(schermo->Msg_Lambda.Caption(), Testo("T_Lambda", "MSG_LAMBDA.1"));
    EXPECT_FALSE(schermo->Sonda(1).Enabled());

    // AVANTI on PRECAT1 with PRECAT2 not fitted, the learning not done: asked, then saved,
    // written and the next step after it.
    schermo->AvantiTar.Click();
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_EQ(domande[0].testo, Testo("T_Lambda", "SEGNALAZIONE.2"));
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    // Two writes from the load and two more from leaving the step.
    EXPECT_EQ(lambda.scritture.size(), 4);
    EXPECT_EQ(shell::stato().PassoGuidato, 4);
    // Unlike the ordinary exit with Yes, saving from a guided step leaves this flag false.
    EXPECT_FALSE(shell::stato().ParametriModificati);
    FileUgualeAllaCentralina();
}

TEST_F(LineaT_Lambda, Guided_OnlyProbe2Fitted_OpensOnPrecat2AndReadsTheProbes)
{
    // The working file has probe 2 off: the reads are made, then the display by the ECU.
    Guidata(0x20);
    // 0x29 has bit 0x20 set and 0x10 clear: the second probe on, the first off. It is written
    // after the file was made, so only a read from the ECU can make the screen show the second
    // probe as fitted.
    lambda.Scrivo(163, 0x29);
    Apro();
    EXPECT_EQ(Richieste("\x21\xBA"), 2) << Traccia();
    EXPECT_EQ(lambda.scritture.size(), 0);
    EXPECT_EQ(ecu::statoLive().SondaCorrente, 1);
    EXPECT_EQ(schermo->Sonda(1).BackColor(), Rosso);
    EXPECT_FALSE(schermo->Sonda(0).Enabled());
    EXPECT_TRUE(schermo->AbilSensPrecat2(1).Value());
    EXPECT_TRUE(schermo->BoxS(4).isVisibleTo(schermo));
    EXPECT_FALSE(schermo->BoxS(0).isVisibleTo(schermo));
    EXPECT_EQ(schermo->BoxSonda.Caption(), Testo("T_Lambda", "BOXSONDA.1"));
}

TEST_F(LineaT_Lambda, Guided_AvantiMovesToPrecat2First_IndietroWithoutAChoiceGoesBackUnsaved)
{
    Guidata(0x30);
    lambda.Scrivo(163, 0x10);   // probe 2 fitted in the installation but off in the settings
    const QByteArray file = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    Apro();
    ASSERT_EQ(lambda.scritture.size(), 2);
    ASSERT_TRUE(schermo->Sonda(1).Enabled());
    schermo->AvantiTar.Click();
    // The first AVANTI only changes the probe on display, as both are fitted; the guided step
    // itself is not left yet.
    EXPECT_EQ(ecu::statoLive().SondaCorrente, 1);
    EXPECT_EQ(schermo->Sonda(1).BackColor(), Rosso);
    // Probe 2 off in the settings: neither option chosen, nothing written.
    EXPECT_FALSE(schermo->OpzioneSelezionata(OpzioneLambda::AbilSens, 1));
    // Waits for the link to be idle before counting, so that a write queued by the change of probe
    // would be seen.
    ASSERT_TRUE(Avanzo([this] { return Pronto(); }));
    EXPECT_EQ(lambda.scritture.size(), 2);
    EXPECT_FALSE(Chiuso());

    // INDIETRO on PRECAT2 goes to PRECAT1 first, which writes (fitted in the settings).
    schermo->IndietroTar.Click();
    EXPECT_EQ(ecu::statoLive().SondaCorrente, 0);
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 4 && Pronto(); })) << Traccia();
    // Then PRECAT1 with no choice: back to the previous step at once, nothing saved.
    schermo->AzzeroOpzione(OpzioneLambda::AbilSens, 0);
    schermo->IndietroTar.Click();
    EXPECT_TRUE(Chiuso());
    EXPECT_EQ(shell::stato().PassoGuidato, 2);
    // The writes made on the way reached the ECU only; the file is still the one from before the
    // opening.
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), file);
}

TEST_F(LineaT_Lambda, Guided_AFittedProbeWithoutAChoiceStaysOnAvanti)
{
    Guidata(0x20);
    lambda.Scrivo(163, 0x10);   // probe 2 fitted in the installation, off in the settings
    Apro();
    ASSERT_EQ(ecu::statoLive().SondaCorrente, 1);
    EXPECT_FALSE(schermo->OpzioneSelezionata(OpzioneLambda::AbilSens, 1));
    schermo->AvantiTar.Click();
    EXPECT_FALSE(Chiuso());
    EXPECT_EQ(shell::stato().PassoGuidato, 3);
    // The refusal to go on must come before any write, so a missing choice never reaches the ECU.
    EXPECT_EQ(Richieste("\x3B\xBA"), 0);
    // Chosen now: written at once (251), and AVANTI leaves.
    schermo->AbilSensPrecat2(1).setValue(true);
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 2 && Pronto(); })) << Traccia();
    // The choice adds 0x20 to the 0x10 already there and leaves the first probe's bit set.
    EXPECT_EQ(Basso(163), 0x30);
    schermo->AvantiTar.Click();
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(shell::stato().PassoGuidato, 4);
    // Two writes for the choice, then two more when AVANTI leaves.
    EXPECT_EQ(lambda.scritture.size(), 4);
}

TEST_F(LineaT_Lambda, LateAnswerToAStartRead_EmptiesTheQueueAndReadsNothingAgain)
{
    int silenzi = 1;
    // Swallows the first matching request only: the counter goes from 1 to 0 there, and later
    // matches find it at zero or below and are answered. Requests that do not match leave it
    // alone.
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x21\xBA\x01") && silenzi-- > 0; };
    primaRichiesta = int(linea->Lette.size());
    // Opened by hand instead of with Apro, because recovering from the missing answer needs a
    // longer wait.
    schermo = new T_Lambda;
    ASSERT_TRUE(Avanzo([this] { return Richieste("\x21\xA1") > 2 && Pronto(); }, 5000)) << Traccia();
    // One read for each probe. The unanswered one was recorded on the line too, so a repeat would
    // make three.
    EXPECT_EQ(Richieste("\x21\xBA"), 2);
    EXPECT_EQ(codaMessaggi().CodiceLista[0], -1);
    EXPECT_TRUE(schermo->Esci.Enabled());
    EXPECT_FALSE(Chiuso());
}

TEST_F(LineaT_Lambda, LinkLostDuringTheExitWrites_TheQueueGoesAgainAndTheEcuEqualsTheFile)
{
    Apro();
    p.SondaLambda[1].SogliaLH.Valore = 777;
    // A negative value also checks the sign through the two-byte encoding and back into the
    // record.
    p.SondaLambda[0].LambdaMin.Valore = -100;
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x3B\xBA\x01") && silenzi-- > 0; };
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); }, 5000)) << Traccia();
    // The first probe's write had been taken, yet it is sent again: after the loss the queue
    // restarts from its beginning and not from the message that failed.
    EXPECT_EQ(Richieste("\x3B\xBA\x00", 3), 2);
    EXPECT_EQ(Richieste("\x3B\xBA\x01", 3), 2);
    // These are the two reads of the opening. Reading again while recovering would overwrite the
    // values about to be written.
    EXPECT_EQ(Richieste("\x21\xBA"), 2);
    EXPECT_EQ(lambda.Record(270), 777);
    EXPECT_EQ(lambda.Record(261), -100);
    FileUgualeAllaCentralina();
}

TEST_F(LineaT_Lambda, Guided_IndietroWithValidDataWritesAndSavesFirst_ThenThePreviousStep)
{
    Guidata(0x10);
    Apro();
    p.SondaLambda[0].SogliaLH.Valore = 620;
    schermo->IndietroTar.Click();
    // The click only starts the writes; the step may be left only after they are confirmed.
    EXPECT_FALSE(Chiuso());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(shell::stato().PassoGuidato, 2);
    EXPECT_EQ(lambda.Record(264), 620);
    EXPECT_EQ(Record(264).left(6), QByteArray("000620"));
    EXPECT_EQ(Richieste("\x3B\xBA"), 4);
}

// ---- a probe write the ECU refuses or never answers ------------------------------------------

namespace {

// Runs each test twice, with the ECU answering 7F 3B 22 (false) and with no answer at all (true).
// In both cases the records keep their old values, so the same checks on ECU and file apply.
class NonPresaLambda : public LineaT_Lambda, public testing::WithParamInterface<bool>
{
protected:
    bool SenzaRisposta() const { return GetParam(); }
    // Every probe write refused, or unanswered (and not carried out).
    void NonPrendo()
    {
        const auto sonda = [](const QByteArray &r) { return r.startsWith("\x3B\xBA"); };
        if (SenzaRisposta())
            linea->Muta = sonda;
        else
            rifiuto = sonda;
    }
    // Clears both mechanisms, so it need not know which one is in use.
    void Prendo()
    {
        linea->Muta = {};
        rifiuto = {};
    }
    // Waits past the message itself until the link is up, no request is pending and the rereads
    // are done. Before that point the screen and the parameters may still be changing.
    bool Fermo()
    {
        return Avanzo([this] {
            return !avvisi.isEmpty() && Pronto() && kline::stato().CodiceRichiesta == -1
                && kline::stato().Riletture.isEmpty() && kline::stato().Collegato;
        });
    }
};

} // namespace

TEST_P(NonPresaLambda, AnOptionNotTaken_ToldAndMarked_TheScreenUsable_YesWritesItAgainThenSaves)
{
    // Opened before the writes are blocked, so the failure belongs to the option change and not to
    // the opening.
    Apro();
    const int letto = Basso(260);
    NonPrendo();
    schermo->DirInvPre1(1).setValue(true);
    ASSERT_TRUE(Fermo()) << Traccia();
    DettoNonPreso(avvisi, "NONPRESA", QByteArray("\x3B\xBA\x00", 3), SenzaRisposta());
    EXPECT_EQ(schermo->DirInvPre1(1).BackColor(), screens::ColoreNonPreso);
    // Both probes are written together, but only the control that was changed gets the mark.
    EXPECT_NE(schermo->DirInvPre2(1).BackColor(), screens::ColoreNonPreso);
    EXPECT_TRUE(schermo->Esci.Enabled());
    EXPECT_EQ(Basso(260), letto);
    // Yes writes both probes at the leaving: taken now, the file follows the ECU.
    Prendo();
    // Emptied so that the last check shows that the second, successful attempt raised no message
    // of its own.
    avvisi.clear();
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(Basso(260), 0x0C);
    FileUgualeAllaCentralina();
    EXPECT_TRUE(avvisi.isEmpty()) << avvisi.join(u'\n').toStdString();
}

TEST_P(NonPresaLambda, ExitYes_TheProbesNotTaken_TheFileKeepsTheEcusValuesAndTheLeavingSaysSo)
{
    Apro();
    p.SondaLambda[0].SogliaLL.Valore = 412;
    NonPrendo();
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso() && !avvisi.isEmpty(); })) << Traccia();
    DettoNonPreso(avvisi, "USCITANONPRESA", QByteArray("\x3B\xBA\x00", 3), SenzaRisposta());
    // The ECU still holds 400, and the file must follow it: saving 412 would leave a file
    // describing a setting the ECU never took.
    EXPECT_EQ(lambda.Record(263), 400);
    FileUgualeAllaCentralina();
}

TEST_P(NonPresaLambda, ExitNo_TheRestoreNotTaken_KeepsTheScreenOpenWithItsMessage_YesThenKeepsTheEcusValues)
{
    Apro();
    schermo->DirInvPre1(1).setValue(true);
    // The option has to be in the ECU first, otherwise there would be nothing for No to restore.
    ASSERT_TRUE(Avanzo([this] { return lambda.scritture.size() == 2 && Pronto(); })) << Traccia();
    NonPrendo();
    Rispondo(shell::Risposta::No);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Fermo()) << Traccia();
    EXPECT_FALSE(Chiuso());
    DettoNonPreso(avvisi, "RIPRISTINONONPRESO", QByteArray("\x3B\xBA\x00", 3), SenzaRisposta());
    // The restore failed, so the changed byte remains in the ECU. Closing now would leave it
    // different from the saved file without the user having accepted it, hence the open screen.
    EXPECT_EQ(Basso(260), 0x0C);
    Prendo();
    Rispondo(shell::Risposta::Si);
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    EXPECT_EQ(Basso(260), 0x0C);
    FileUgualeAllaCentralina();
}

// The returned text becomes the end of each test's name, so a failure shows which of the two cases
// broke.
INSTANTIATE_TEST_SUITE_P(T_Lambda, NonPresaLambda, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &i) { return i.param ? "unanswered" : "refused"; });

// ---- the threshold self-learning on the simulated ECU's run --------------------------------

TEST_F(LineaT_Lambda, SelfLearningOnTheScriptedRun_LearnsTheFourValuesSendingNothing_ExitYesWritesThem)
{
    // The engine at 3000 rpm, the probe swinging 100..800 mV once a second from the start.
    std::optional<double> inizio;
    const ecusim::CorsaLambda corsa;
    live.copione = [this, &inizio, &corsa](int k) {
        // The run stands at time 0 until inizio is set, just after the start button is clicked.
        // This ties the scripted engine to the learning and not to how long the opening took.
        const double t = inizio ? orologio.secondsSinceMidnight() - *inizio : 0;
        return ecusim::ValoriCorsaLambda(ecusim::ValoriGenerati(k), corsa, t);
    };
    live.statoCentralina[0] = 1;
    Apro();
    // The status has to arrive before the learning starts, because during the learning 21 A7 is no
    // longer polled.
    ASSERT_TRUE(Avanzo([] { return ecu::stato().DatiTempoReale[0].Stato[0] == 1; })) << Traccia();
    schermo->IniTarLambda.Click();
    ASSERT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::Lambda1);
    inizio = orologio.secondsSinceMidnight();
    EXPECT_EQ(schermo->Msg_Lambda.Caption(), Testo("SEGNALAZIONI", "SEGNALAZIONE_37"));
    EXPECT_FALSE(schermo->Esci.Enabled());
    EXPECT_FALSE(schermo->Sonda(1).Enabled());
    // Counted once the learning is under way; finding the same number at the end proves that no
    // status request was sent in between.
    const int stati = Richieste("\x21\xA7");
    ASSERT_TRUE(Avanzo([this] { return schermo->DatiTarLambda(0).Caption() == QStringLiteral("3000"); }));
    schermo->AvantiLambda.Click();
    ASSERT_EQ(ecu::statoApprendimento().FaseApprendimento, 2);
    ASSERT_TRUE(Avanzo([] { return ecu::statoApprendimento().FaseApprendimento == 3; })) << Traccia();
    EXPECT_TRUE(schermo->SogliaLambda(0).isVisibleTo(schermo));
    EXPECT_TRUE(schermo->SogliaLambda(1).isVisibleTo(schermo));
    EXPECT_EQ(schermo->Msg_Lambda.Caption(), Testo("SEGNALAZIONI", "SEGNALAZIONE_38"));

    // A live answer lost in the verification: the link's way, then the learning goes on.
    int silenzi = 1;
    linea->Muta = [&silenzi](const QByteArray &r) { return r.startsWith("\x21\xA1") && silenzi-- > 0; };
    const QString fine = Testo("SEGNALAZIONI", "SEGNALAZIONE_39");
    ASSERT_TRUE(Avanzo([&] { return schermo->Msg_Lambda.Caption() == fine; }, 5000)) << Traccia();
    // Below zero means that at least one more 21 A1 arrived after the swallowed one: the loss
    // really happened and polling resumed.
    EXPECT_LT(silenzi, 0);
    EXPECT_EQ(ecu::stato().StatoTaratura, ecu::Taratura::Nessuna);
    // While learning only the live record was polled.
    EXPECT_EQ(Richieste("\x21\xA7"), stati);
    EXPECT_GT(ecu::statoLive().CampioneVideata, 30);

    const ecu::ParametriSonda &s = p.SondaLambda[0];
    EXPECT_EQ(s.LambdaMin.Valore, 100);
    EXPECT_EQ(s.LambdaMax.Valore, 800);
    // Only the order is checked, minimum < lower threshold < upper threshold < maximum, since the
    // exact thresholds depend on which samples the polling caught.
    EXPECT_GT(s.SogliaLL.Valore, 100);
    EXPECT_LT(s.SogliaLL.Valore, s.SogliaLH.Valore);
    EXPECT_LT(s.SogliaLH.Valore, 800);
    EXPECT_EQ(schermo->LambdaM(1).Text().trimmed(), QStringLiteral("800"));
    EXPECT_EQ(schermo->SogliaLH.Text().trimmed(), QString::number(std::llround(s.SogliaLH.Valore)));
    EXPECT_TRUE(schermo->IniTarLambda.isVisibleTo(schermo));
    EXPECT_TRUE(schermo->Esci.Enabled());
    EXPECT_TRUE(lambda.scritture.isEmpty());
    EXPECT_TRUE(ecu::ControlloCambiamentiLambda());

    // Leaving with Yes: the learned values written byte for byte and saved.
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    ASSERT_EQ(lambda.scritture.size(), 2);
    // Built from the learned parameters and not from the ECU's records as ScritturaSonda does, so
    // it shows that the learned values are the ones sent.
    QByteArray atteso("\x3B\xBA\x00", 3);
    for (int r : {163, 164, 162, 260})
        atteso += char(Basso(r));
    for (const ecu::ParametroCentralina *c : {&s.LambdaMin, &s.LambdaMax, &s.SogliaLL, &s.SogliaLH}) {
        // Rounded to the nearest whole number, as the learned thresholds may have decimals while
        // the message carries integers.
        const int v = int(std::llround(c->Valore));
        atteso += char(v & 0xFF);
        atteso += char((v >> 8) & 0xFF);
    }
    EXPECT_EQ(lambda.scritture[0].toHex(' '), atteso.toHex(' '));
    EXPECT_EQ(lambda.Record(261), 100);
    EXPECT_EQ(lambda.Record(262), 800);
    FileUgualeAllaCentralina();
}

TEST_F(LineaT_Lambda, SelfLearning_TheRunLeavesTheWindowFor6s_WarnsThenSamplesAgainAndCompletes)
{
    std::optional<double> inizio;
    ecusim::CorsaLambda corsa;
    // The run leaves the window 2 s after the start and stays out for 6 s, coming back at 8 s.
    corsa.uscita = 2;
    corsa.durata = 6;
    live.copione = [this, &inizio, &corsa](int k) {
        const double t = inizio ? orologio.secondsSinceMidnight() - *inizio : 0;
        return ecusim::ValoriCorsaLambda(ecusim::ValoriGenerati(k), corsa, t);
    };
    live.statoCentralina[0] = 1;
    Apro();
    ASSERT_TRUE(Avanzo([] { return ecu::stato().DatiTempoReale[0].Stato[0] == 1; })) << Traccia();
    schermo->IniTarLambda.Click();
    inizio = orologio.secondsSinceMidnight();
    ASSERT_TRUE(Avanzo([this] { return schermo->DatiTarLambda(0).Caption() == QStringLiteral("3000"); }));
    schermo->AvantiLambda.Click();
    const QString avviso = Testo("SEGNALAZIONI", "SEGNALAZIONE_31");
    ASSERT_TRUE(Avanzo([&] { return schermo->InformoS.Caption() == avviso; })) << Traccia();
    EXPECT_TRUE(schermo->InformoS.isVisibleTo(schermo));
    EXPECT_EQ(ecu::statoApprendimento().FaseApprendimento, 2);
    EXPECT_EQ(schermo->DatiTarLambda(0).Caption(), QStringLiteral("1500"));
    // Leaving at 2 s plus 5 s outside gives 7 s, so an earlier warning would be wrong; the return
    // at 8 s leaves it one second to appear.
    EXPECT_GE(orologio.secondsSinceMidnight() - *inizio, 7.0);
    // Back in the window: 5 s of sampling again, then the verification hides the warning.
    ASSERT_TRUE(Avanzo([] { return ecu::statoApprendimento().FaseApprendimento == 3; })) << Traccia();
    // The return at 8 s plus 5 s of fresh sampling gives 13 s. An earlier phase 3 would mean that
    // samples from before the exit had been kept.
    EXPECT_GE(orologio.secondsSinceMidnight() - *inizio, 13.0);
    EXPECT_FALSE(schermo->InformoS.isVisibleTo(schermo));
    const QString fine = Testo("SEGNALAZIONI", "SEGNALAZIONE_39");
    ASSERT_TRUE(Avanzo([&] { return schermo->Msg_Lambda.Caption() == fine; })) << Traccia();
    EXPECT_TRUE(lambda.scritture.isEmpty());
}

// ---- the threshold self-learning as a guided step ------------------------------------------

TEST_F(LineaT_Lambda, Guided_TheLearningDone_NextWritesBothProbesAndOpensTheNextStep)
{
    std::optional<double> inizio;
    const ecusim::CorsaLambda corsa;
    live.copione = [this, &inizio, &corsa](int k) {
        const double t = inizio ? orologio.secondsSinceMidnight() - *inizio : 0;
        return ecusim::ValoriCorsaLambda(ecusim::ValoriGenerati(k), corsa, t);
    };
    live.statoCentralina[0] = 1;
    Guidata(0x10);
    Apro();
    // The load of a guided step writes the probes, so the test waits for an idle link as well as
    // for the status.
    ASSERT_TRUE(Avanzo([this] { return Pronto() && ecu::stato().DatiTempoReale[0].Stato[0] == 1; })) << Traccia();
    // The step opens on its own instruction, the probe's learning at hand.
    EXPECT_EQ(schermo->Msg_Lambda.Caption(), Testo("T_Lambda", "MSG_LAMBDA.1"));
    EXPECT_TRUE(schermo->BoxLambda.isVisibleTo(schermo));
    EXPECT_TRUE(schermo->IniTarLambda.isVisibleTo(schermo));

    // Next before the learning: asked; No keeps the step with its reason, nothing written.
    const qsizetype scritte = lambda.scritture.size();
    Rispondo(shell::Risposta::No);
    schermo->AvantiTar.Click();
    // An answer stays in force until it is replaced, so Yes is put back for the questions that may
    // follow.
    Rispondo(shell::Risposta::Si);
    EXPECT_FALSE(Chiuso());
    EXPECT_EQ(shell::stato().PassoGuidato, 3);
    EXPECT_EQ(schermo->Msg_Lambda.Caption(), Testo("T_Lambda", "MSG_LAMBDA.2"));
    EXPECT_EQ(lambda.scritture.size(), scritte);

    schermo->IniTarLambda.Click();
    inizio = orologio.secondsSinceMidnight();
    ASSERT_TRUE(Avanzo([this] { return schermo->DatiTarLambda(0).Caption() == QStringLiteral("3000"); }));
    schermo->AvantiLambda.Click();
    const QString fine = Testo("SEGNALAZIONI", "SEGNALAZIONE_39");
    ASSERT_TRUE(Avanzo([&] { return schermo->Msg_Lambda.Caption() == fine; }, 60000)) << Traccia();
    ASSERT_TRUE(Avanzo([this] { return Pronto(); })) << Traccia();

    // Next: both probes written with the learned values, then the next step.
    schermo->AvantiTar.Click();
    ASSERT_TRUE(Avanzo([this] { return Chiuso(); })) << Traccia();
    // Counted from the writes already made at the load, so only the two caused by AVANTI are
    // added.
    EXPECT_EQ(lambda.scritture.size(), scritte + 2);
    EXPECT_EQ(shell::stato().PassoGuidato, 4);
    EXPECT_EQ(lambda.Record(261), 100);
    EXPECT_EQ(lambda.Record(262), 800);
    FileUgualeAllaCentralina();
}

}  // namespace tlambdalineatest
