// The offline lambda probe editor on calibration file sets made by the tests: the load and
// its open dialog, a set that cannot be read, the fitted and configuration options, the
// manual calibration on the still chart with its keys and messages, SALVA under a new name
// and in another letter case, the file cycle's failure table, the other editions and the
// layout in both languages.
#include "ecu/images/ImmagineS19.h"
#include "ecu/lambda/FileLambda.h"
#include "screens/DifettiDisposizione.h"
#include "screens/sensors/AmbienteEditoriOff.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "ecu/lambda/SetLambda.h"
#include "ecu/live/DatiLive.h"
#include "files/CicloInProva.h"
#include "files/FileTaratura.h"
#include "platform/forms/Pointer.h"
#include "screens/lambda/LambdaOff.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>

#include <ostream>

using namespace screens;
using namespace provasensori;

namespace {

constexpr platform::Colour Grigio = platform::Rgb(224, 224, 224);
constexpr platform::Colour Ciano = platform::Rgb(0, 255, 255);
constexpr platform::Colour Rosso = platform::Rgb(255, 0, 0);

// The records the editor writes: the fitted word and both probes' words and levels.
const int RecordScritti[] = {163, 260, 261, 262, 263, 264, 266, 267, 268, 269, 270};

class EditorLambdaOff : public AmbienteEditoriOff
{
protected:
    void SetUp() override
    {
        AmbienteEditoriOff::SetUp();
        diagnostics::stato().reset();
        CreoSet(set);
    }
    // A set with both probes as given fitted: probe 1 a current probe 100 / 900 with thresholds
    // 400 / 600 and its fault code on, probe 2 inverted 150 / 850 with 420 / 580; the software
    // identifier "SW0000023XX" (version 23).
    void CreoSet(const files::FileTaratura &s, int abilSensori = 0x30, int segnaleGiri = 1)
    {
        CreoSetDa(s, {
            {3, 0x5357}, {4, 0x3030}, {5, 0x3030}, {6, 0x3233}, {7, 0x5858},
            {162, segnaleGiri}, {163, abilSensori}, {164, 0x22}, {481, 8},
            {260, 0x01}, {261, 100}, {262, 900}, {263, 400}, {264, 600},
            {266, 0x08}, {267, 150}, {268, 850}, {269, 420}, {270, 580},
        });
    }
    // An editor with a set open: FILE pressed by the test, or by the editor once shown (and
    // active, so that the focus moves).
    LambdaOff *Apro(bool mostrato = false)
    {
        if (!mostrato)
            return AmbienteEditoriOff::Apro<LambdaOff>();
        auto *e = new LambdaOff;
        aperti.push_back(e);
        e->resize(1000, 700);
        e->show();
        QApplication::setActiveWindow(e);
        QCoreApplication::processEvents();
        return e;
    }
    // A calibration of the probe shown, the upper threshold typed, confirmed.
    static void Calibro(LambdaOff &e, int sogliaLH)
    {
        e.IniTarLambdaClick();
        e.AvantiLambdaClick();
        Scrivo(e.SogliaLH, sogliaLH);
        e.ConfermaLambdaClick();
    }
    ecu::ParametriSonda &Sonda(int p) { return ecu::parametri().SondaLambda[std::size_t(p)]; }
};

} // namespace

TEST_F(EditorLambdaOff, LoadShowsTheOpenDialog_CancelledOnlyFileAndExitAreUsable)
{
    auto &catalogo = ecu::statoLive().CatalogoCanali;
    catalogo[ecu::Canale::Lambda1].MassimoScala = 1234;
    catalogo[ecu::Canale::CAMPIONI].MassimoScala = 77;
    Sonda(0).LambdaMin.Valore = Sonda(0).LambdaMin.ValoreSalvato = 55;
    Sonda(0).SogliaLH.Valore = 9;
    Sonda(1).ConfigSonda.ValoreSalvato = 3;
    ecu::statoLive().SondaCorrente = 1;
    files::fileOffline() = set.Immagine();
    apro.clear();

    auto *e = new LambdaOff;
    aperti.push_back(e);
    EXPECT_EQ(dialoghi, 0);
    EXPECT_TRUE(files::fileOffline().isEmpty());
    e->resize(1000, 700);
    e->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialoghi, 1);   // FILE pressed once shown
    QCoreApplication::processEvents();
    EXPECT_EQ(dialoghi, 1);

    // InitLambda: the words and thresholds zero, the limits kept; probe 1 shown.
    EXPECT_EQ(ecu::statoLive().SondaCorrente, 0);
    EXPECT_EQ(Sonda(0).SogliaLH.Valore, 0);
    EXPECT_EQ(Sonda(1).ConfigSonda.ValoreSalvato, 0);
    EXPECT_EQ(Sonda(0).LambdaMin.Valore, 55);
    // The chart's fixed ranges, the catalogue's untouched.
    EXPECT_EQ(catalogo[ecu::Canale::Lambda1].MassimoScala, 1234);
    EXPECT_EQ(catalogo[ecu::Canale::CAMPIONI].MassimoScala, 77);
    EXPECT_DOUBLE_EQ(e->GraficoLambda.ScaleTop(), 5000);
    EXPECT_DOUBLE_EQ(e->GraficoLambda.ScaleHeight(), -5000);
    EXPECT_DOUBLE_EQ(e->GraficoLambda.ScaleWidth(), 300);
    EXPECT_GT(e->Cancella.Width(), 0);

    EXPECT_TRUE(e->TastoFile.Enabled());
    EXPECT_TRUE(e->Esci.Enabled());
    for (int i : {0, 1}) {
        EXPECT_TRUE(e->Sonda(i).Visible());
        EXPECT_FALSE(e->Sonda(i).Enabled());
    }
    EXPECT_FALSE(e->BoxSonda.Visible());
    EXPECT_FALSE(e->TastoSalva.Enabled());
    EXPECT_TRUE(e->TastoSalva.Visible());
    EXPECT_TRUE(e->NomeFileSelezionato.Caption().isEmpty());

    // The states as created.
    EXPECT_FALSE(e->IniTarLambda.Enabled());
    for (platform::CommandButton *b : {&e->ConfermaLambda, &e->AvantiLambda, &e->AnnullaLambda})
        EXPECT_FALSE(b->Visible() || b->Enabled());
    EXPECT_FALSE(e->BoxInfLambda.Enabled());
    EXPECT_FALSE(e->AbilSensLambda(1).Visible());
    for (int i : {0, 1})
        EXPECT_FALSE(e->AbilDiagnosi(i).Visible() || e->AbilDiagnosi(i).Enabled());
    EXPECT_FALSE(e->BoxS(3).Visible());
    EXPECT_FALSE(e->BoxS(7).Visible());
    for (platform::TextBox *c : {&e->SogliaLH, &e->SogliaLL, &e->LambdaM(0), &e->LambdaM(1)}) {
        EXPECT_TRUE(c->Locked());
        EXPECT_EQ(c->MaxLength(), 8);
        EXPECT_TRUE(c->alignment() & Qt::AlignRight);
    }
    const std::pair<platform::LineShape *, platform::Colour> linee[] = {
        {&e->SogliaLambda(1), Grigio}, {&e->SogliaLambda(0), Grigio}, {&e->MinimoLambda, Ciano}, {&e->MassimoLambda, Rosso}};
    for (auto [linea, colore] : linee) {
        EXPECT_FALSE(linea->Visible());
        EXPECT_EQ(linea->BorderStyle(), platform::LineShape::LineStyle::Dot);
        EXPECT_EQ(linea->BorderColor(), colore);
    }
    EXPECT_EQ(e->ScalaXLambda.BorderColor(), platform::Rgb(0, 0, 255));

    EXPECT_EQ(e->windowTitle(), Testo("LambdaOff", "CAPTION.0"));
    EXPECT_EQ(e->ConfermaLambda.Caption(), Testo("TASTI", "CONFERMA"));
    EXPECT_EQ(e->TastoFile.Caption(), Testo("TASTI", "FILE"));
    EXPECT_EQ(e->LabOP(0).Caption(), Testo("LambdaOff", "LABOP.0"));
    EXPECT_EQ(e->BoxSonda.Caption(), Testo("LambdaOff", "BOXSONDA.0"));
    EXPECT_EQ(e->AbilSensPrecat2(1).Caption(), Testo("LambdaOff", "ABILSENSPRECAT2.1"));
    EXPECT_EQ(e->LTarLambda(0).Caption(), Testo("LambdaOff", "LTARLAMBDA.0"));
    EXPECT_FALSE(e->LTarLambda(0).Caption().isEmpty());

    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(messaggi.isEmpty());
}

TEST_F(EditorLambdaOff, SetOpened_ShowsProbe1WithTheSetsSoftwareVersionAndNothingChanged)
{
    auto e = Apro();
    ASSERT_TRUE(e->FileLetto()) << messaggi.join(u'|').toStdString();
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_EQ(e->VersioneSoftwareSet(), 23);
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Immagine());
    EXPECT_TRUE(e->BoxSonda.Visible() && e->BoxSonda.Enabled());
    EXPECT_TRUE(e->Sonda(0).Enabled() && e->Sonda(1).Enabled());
    EXPECT_TRUE(e->TastoSalva.Enabled());
    EXPECT_TRUE(e->IniTarLambda.Visible() && e->IniTarLambda.Enabled());
    EXPECT_EQ(e->Sonda(0).BackColor(), platform::Rgb(255, 0, 0));
    EXPECT_EQ(e->Sonda(1).BackColor(), platform::Rgb(192, 192, 192));
    EXPECT_EQ(e->SogliaLH.Text(), QStringLiteral("     600"));
    EXPECT_EQ(e->LambdaM(1).Text().trimmed(), QStringLiteral("900"));
    EXPECT_TRUE(e->CorrTensPre1(1).Value());
    EXPECT_TRUE(e->DirInvPre2(1).Value());
    EXPECT_TRUE(e->AbilSensPrecat1(1).Value());
    EXPECT_TRUE(e->BoxInfLambda.Visible());
    EXPECT_TRUE(Sonda(0).Diagnosi);
    EXPECT_FALSE(e->Cambiamenti());
    EXPECT_FALSE(ecu::ControlloCambiamentiLambda());
}

TEST_F(EditorLambdaOff, SetNotRead_IsToldWithTheProbeAreaHiddenAndNothingToSave)
{
    QFile::remove(set.Parametri());
    apro = set.Mappe();   // the map member picked: no parameter member is made
    auto e = Apro();
    EXPECT_FALSE(e->FileLetto());
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(Testo("LambdaOff", "SEGNALAZIONE.1") + u'\n')) << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains(QFileInfo(set.Parametri()).fileName() + QStringLiteral(" does not exist")))
        << messaggi[0].toStdString();
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), QString());
    EXPECT_FALSE(e->BoxSonda.Visible());
    EXPECT_FALSE(e->TastoSalva.Enabled());
    EXPECT_FALSE(e->Sonda(0).Enabled() || e->Sonda(1).Enabled());
    EXPECT_TRUE(e->TastoFile.Enabled() && e->Esci.Enabled());
    EXPECT_EQ(e->VersioneSoftwareSet(), 0);
    e->IniTarLambdaClick();
    EXPECT_EQ(e->Fase(), FaseTaraturaLambda::Nessuna);
    EXPECT_TRUE(e->EsciClick());
    EXPECT_EQ(messaggi.size(), 1);
}

TEST_F(EditorLambdaOff, OnlyProbe2Fitted_OptionsChangeTheRecordsAndWriteNothing)
{
    CreoSet(set, 0x20);
    const QByteArray parametri = provaciclo::Contenuto(set.Parametri());
    auto e = Apro();
    ASSERT_TRUE(e->FileLetto());
    // PRECAT1 shown, taken off: its frames, the chart and the levels hidden.
    EXPECT_TRUE(e->AbilSensPrecat1(0).Value());
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(e->BoxS(k).Visible()) << k;
    EXPECT_FALSE(e->BoxLambda.Visible());
    EXPECT_FALSE(e->BoxInfLambda.Visible());

    // "Inverted" of PRECAT1 sets 0x08 of probe 1's word whatever is shown; "straight" clears it.
    e->DirInvPre1(1).setValue(true);
    EXPECT_EQ(Sonda(0).ConfigSonda.Valore, 0x09);
    EXPECT_TRUE(ecu::ControlloCambiamentiLambda());
    e->DirInvPre1(0).setValue(true);
    EXPECT_EQ(Sonda(0).ConfigSonda.Valore, 0x01);
    EXPECT_EQ(Sonda(1).ConfigSonda.Valore, 0x08);

    // PRECAT2: its frames and panels; the fault-code box only once an enable option is set.
    diagnostics::stato().TabellaDiagnosi[diagnostics::IndiceCodice("P1150")].Previsto = 1;
    e->Sonda(1).Click();
    EXPECT_EQ(ecu::statoLive().SondaCorrente, 1);
    EXPECT_EQ(e->Sonda(1).BackColor(), platform::Rgb(255, 0, 0));
    for (int k = 4; k < 7; ++k)
        EXPECT_TRUE(e->BoxS(k).Visible()) << k;
    EXPECT_TRUE(e->BoxS(6).Enabled());   // KPW, emulation available, fitted
    EXPECT_FALSE(e->BoxS(0).Visible());
    EXPECT_TRUE(e->AbilSensLambda(1).Visible());
    EXPECT_FALSE(e->AbilSensLambda(0).Visible());
    EXPECT_TRUE(e->BoxLambda.Visible() && e->BoxInfLambda.Visible() && e->Msg_Lambda.Visible());
    EXPECT_EQ(e->SogliaLL.Text().trimmed(), QStringLiteral("420"));
    EXPECT_EQ(e->BoxSonda.Caption(), Testo("LambdaOff", "BOXSONDA.1"));
    EXPECT_FALSE(e->AbilDiagnosi(1).Visible());

    // "Disabled" on PRECAT2 clears 0x20 and hides what belongs to the probe.
    e->AbilSensPrecat2(0).setValue(true);
    EXPECT_EQ(p.AbilSensoriLambda.Valore, 0);
    for (int k = 4; k < 7; ++k)
        EXPECT_FALSE(e->BoxS(k).Visible()) << k;
    EXPECT_FALSE(e->BoxLambda.Visible() || e->BoxInfLambda.Visible() || e->Msg_Lambda.Visible());
    EXPECT_FALSE(e->AbilDiagnosi(1).Visible());
    e->AbilSensPrecat2(1).setValue(true);
    EXPECT_EQ(p.AbilSensoriLambda.Valore, 0x20);
    EXPECT_TRUE(e->BoxS(4).Visible() && e->BoxLambda.Visible() && e->BoxInfLambda.Visible() && e->Msg_Lambda.Visible());
    EXPECT_TRUE(e->AbilDiagnosi(1).Visible());
    EXPECT_FALSE(e->AbilDiagnosi(1).Enabled());   // never edited here
    EXPECT_EQ(e->AbilDiagnosi(1).Value(), 0);
    // An option of the probe not shown changes nothing of what is shown.
    e->AbilSensPrecat1(1).setValue(true);
    EXPECT_EQ(p.AbilSensoriLambda.Valore, 0x20);

    EXPECT_EQ(provaciclo::Contenuto(set.Parametri()), parametri);
    EXPECT_TRUE(messaggi.isEmpty());
}

// The emulation pair: usable only in the KPW edition with emulation available, also after a
// calibration.
struct CasoEmulazione
{
    const char *nome;
    const char *edizione;
    int segnaleGiri;
    bool usabile;
};

void PrintTo(const CasoEmulazione &c, std::ostream *os)
{
    *os << c.nome;
}

class EmulazioneLambdaOff : public EditorLambdaOff, public ::testing::WithParamInterface<CasoEmulazione>
{
};

TEST_P(EmulazioneLambdaOff, EmulationPairShownAndUsableOnlyWhereAvailable)
{
    const CasoEmulazione &c = GetParam();
    Edizione(QString::fromLatin1(c.edizione));
    CreoSet(set, 0x30, c.segnaleGiri);
    auto e = Apro();
    ASSERT_TRUE(e->FileLetto());
    EXPECT_TRUE(e->BoxS(2).Visible());
    EXPECT_EQ(e->BoxS(2).Enabled(), c.usabile);
    const bool kpw = shell::edizione().EdizioneKPW;
    EXPECT_EQ(e->BoxInfLambda.Visible(), kpw);
    EXPECT_EQ(e->IniTarLambda.Visible(), kpw);
    e->Sonda(1).Click();
    EXPECT_EQ(e->BoxS(6).Enabled(), c.usabile);
    if (!kpw)
        return;
    Calibro(*e, 700);
    EXPECT_EQ(e->BoxS(6).Enabled(), c.usabile);
    e->IniTarLambdaClick();
    EXPECT_FALSE(e->BoxS(6).Enabled());
    e->AnnullaLambdaClick();
    EXPECT_EQ(e->BoxS(6).Enabled(), c.usabile);
}

const CasoEmulazione CasiEmulazione[] = {
    {"KPW_with_emulation", "93 KPW", 1, true},
    {"KPW_signal_2", "93 KPW", 2, false},
    {"other_edition", "93", 1, false},
};

INSTANTIATE_TEST_SUITE_P(LambdaOff, EmulazioneLambdaOff, ::testing::ValuesIn(CasiEmulazione),
                         [](const ::testing::TestParamInfo<CasoEmulazione> &i) { return std::string(i.param.nome); });

TEST_F(EditorLambdaOff, ManualCalibration_LinesAtTheLevels_TypedValueMovesItsLine_ConfirmAndCancel)
{
    auto e = Apro(true);
    ASSERT_TRUE(e->FileLetto());
    const int beep = platform::beepCount();

    e->IniTarLambda.Click();
    EXPECT_EQ(e->Fase(), FaseTaraturaLambda::Inizio);
    const std::pair<platform::LineShape *, double> linee[] = {
        {&e->SogliaLambda(1), 600}, {&e->SogliaLambda(0), 400}, {&e->MinimoLambda, 100}, {&e->MassimoLambda, 900}};
    for (auto [linea, y] : linee) {
        EXPECT_TRUE(linea->Visible()) << y;
        EXPECT_EQ(linea->Y1(), y);
        EXPECT_EQ(linea->Y2(), y);
        EXPECT_EQ(linea->X1(), 0);
        EXPECT_EQ(linea->X2(), 300);
    }
    EXPECT_EQ(e->Msg_Lambda.Caption(), Testo("SEGNALAZIONI", "SEGNALAZIONE_37"));
    for (QWidget *w : std::initializer_list<QWidget *>{&e->IniTarLambda, &e->Sonda(0), &e->Sonda(1), &e->BoxInfLambda,
                                                       &e->Esci, &e->TastoFile, &e->TastoSalva, &e->AbilSensLambda(0),
                                                       &e->BoxS(0), &e->BoxS(2)})
        EXPECT_TRUE(w->testAttribute(Qt::WA_ForceDisabled)) << w->objectName().toStdString();
    EXPECT_FALSE(e->IniTarLambda.Visible());
    EXPECT_TRUE(e->AvantiLambda.Visible() && e->AnnullaLambda.Visible());
    EXPECT_TRUE(e->SogliaLH.Locked());
    // Esc does nothing while ESCI is disabled; a locked box takes no key.
    int tasto = platform::key::Escape;
    e->KeyDown(tasto, 0);
    EXPECT_TRUE(messaggi.isEmpty());
    e->LambdaM(0).setFocus();
    QTest::keyClick(&e->LambdaM(0), Qt::Key_Backspace);
    QTest::keyClick(&e->LambdaM(0), Qt::Key_5);
    EXPECT_EQ(e->LambdaM(0).Text().trimmed(), QStringLiteral("100"));

    // The second step: the boxes open, the focus in the upper threshold with its text trimmed.
    e->AvantiLambda.Click();
    EXPECT_EQ(e->Fase(), FaseTaraturaLambda::Valori);
    EXPECT_TRUE(e->ConfermaLambda.Visible() && e->ConfermaLambda.Enabled());
    EXPECT_FALSE(e->AvantiLambda.Visible());
    EXPECT_TRUE(e->BoxInfLambda.Enabled());
    EXPECT_FALSE(e->SogliaLH.Locked());
    EXPECT_TRUE(e->SogliaLH.hasFocus());
    EXPECT_EQ(e->SogliaLH.Text(), QStringLiteral("600"));
    QTest::keyClick(&e->SogliaLH, Qt::Key_Space);
    EXPECT_TRUE(e->SogliaLH.Text().isEmpty());
    QTest::keyClicks(&e->SogliaLH, QStringLiteral("7A50"));
    EXPECT_EQ(e->SogliaLH.Text(), QStringLiteral("750"));
    QTest::keyClick(&e->SogliaLH, Qt::Key_Return);
    EXPECT_FALSE(e->SogliaLH.hasFocus());
    EXPECT_TRUE(e->SogliaLL.hasFocus());
    EXPECT_EQ(e->SogliaLambda(1).Y1(), 750);
    EXPECT_EQ(Sonda(0).SogliaLH.Valore, 750);
    EXPECT_EQ(Sonda(0).SogliaLH.ValoreSalvato, 600);
    EXPECT_EQ(e->Msg_Lambda.Caption(), Testo("SEGNALAZIONI", "SEGNALAZIONE_37"));
    QTest::keyClick(&e->SogliaLL, Qt::Key_Return);
    EXPECT_EQ(e->Msg_Lambda.Caption(), Testo("SEGNALAZIONI", "SEGNALAZIONE_38"));
    // An emptied minimum changes nothing when left; the next box left reads it as 0.
    EXPECT_TRUE(e->LambdaM(0).hasFocus());
    QTest::keyClick(&e->LambdaM(0), Qt::Key_Space);
    QTest::keyClick(&e->LambdaM(0), Qt::Key_Return);
    EXPECT_EQ(Sonda(0).LambdaMin.Valore, 100);
    // A maximum typed above a word is held at 32767; the box typed in counts at the confirmation.
    QTest::keyClicks(&e->LambdaM(1), QStringLiteral("\b\b\b99999"));
    EXPECT_EQ(e->LambdaM(1).Text(), QStringLiteral("99999"));
    e->ConfermaLambda.Click();
    EXPECT_EQ(Sonda(0).LambdaMin.Valore, 0);
    EXPECT_EQ(Sonda(0).LambdaMax.Valore, 32767);
    EXPECT_EQ(e->LambdaM(1).Text().trimmed(), QStringLiteral("32767"));
    EXPECT_EQ(Sonda(0).SogliaLL.Valore, 400);

    // Confirmed: the boxes locked, the lines gone, the file buttons back; a change of the set.
    EXPECT_EQ(e->Fase(), FaseTaraturaLambda::Nessuna);
    EXPECT_EQ(e->Msg_Lambda.Caption(), Testo("SEGNALAZIONI", "SEGNALAZIONE_39"));
    EXPECT_TRUE(e->SogliaLH.Locked());
    for (auto [linea, y] : linee)
        EXPECT_FALSE(linea->Visible()) << y;
    for (platform::CommandButton *b : {&e->ConfermaLambda, &e->AnnullaLambda, &e->AvantiLambda})
        EXPECT_FALSE(b->Visible());
    EXPECT_TRUE(e->IniTarLambda.Visible() && e->IniTarLambda.Enabled());
    EXPECT_TRUE(e->Esci.Enabled() && e->TastoFile.Enabled() && e->TastoSalva.Enabled());
    EXPECT_TRUE(e->Sonda(1).Enabled() && e->AbilSensLambda(0).Enabled() && e->BoxS(0).Enabled());
    EXPECT_TRUE(e->Sonda(0).hasFocus());
    EXPECT_TRUE(ecu::ControlloCambiamentiLambda());
    risposte = {shell::Risposta::Annulla};
    EXPECT_FALSE(e->EsciClick());
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0], Testo("SEGNALAZIONI", "SEGNALAZIONE_57"));

    // Cancelled in the second step: the saved levels back, the confirmed ones included.
    e->IniTarLambda.Click();
    e->AvantiLambda.Click();
    // An emptied threshold left stores 0.
    QTest::keyClick(&e->SogliaLH, Qt::Key_Space);
    QTest::keyClick(&e->SogliaLH, Qt::Key_Return);
    EXPECT_EQ(Sonda(0).SogliaLH.Valore, 0);
    EXPECT_EQ(e->SogliaLambda(1).Y1(), 0);
    e->SogliaLH.setFocus();
    QTest::keyClicks(&e->SogliaLH, QStringLiteral("123"));
    QTest::keyClick(&e->SogliaLH, Qt::Key_Return);
    EXPECT_EQ(Sonda(0).SogliaLH.Valore, 123);
    e->AnnullaLambda.Click();
    EXPECT_EQ(e->Msg_Lambda.Caption(), Testo("SEGNALAZIONI", "SEGNALAZIONE_36"));
    EXPECT_EQ(Sonda(0).SogliaLH.Valore, 600);
    EXPECT_EQ(Sonda(0).LambdaMin.Valore, 100);
    EXPECT_EQ(Sonda(0).LambdaMax.Valore, 900);
    EXPECT_EQ(e->SogliaLH.Text().trimmed(), QStringLiteral("600"));
    EXPECT_EQ(e->LambdaM(1).Text().trimmed(), QStringLiteral("900"));
    EXPECT_TRUE(e->SogliaLL.Locked());
    EXPECT_FALSE(e->SogliaLambda(1).Visible());
    EXPECT_TRUE(e->Esci.Enabled());
    EXPECT_FALSE(ecu::ControlloCambiamentiLambda());
    EXPECT_EQ(platform::beepCount(), beep);

    // Leaving the locked lower threshold outside a calibration draws the lines as they stand.
    e->SogliaLL.setFocus();
    e->Sonda(0).setFocus();
    EXPECT_TRUE(e->SogliaLambda(0).Visible());
    EXPECT_EQ(e->SogliaLambda(0).Y1(), 400);
    EXPECT_EQ(e->Msg_Lambda.Caption(), Testo("SEGNALAZIONI", "SEGNALAZIONE_38"));
    EXPECT_FALSE(ecu::ControlloCambiamentiLambda());
}

TEST_F(EditorLambdaOff, SaveUnderANewName_WritesTheProbeRecordsOnly_ThenTheSetReopensWithTheValues)
{
    const QByteArray mappe = provaciclo::Contenuto(set.Mappe());
    auto e = Apro();
    ASSERT_TRUE(e->FileLetto());
    Calibro(*e, 750);
    e->DirInvPre1(1).setValue(true);
    e->Sonda(1).Click();
    Calibro(*e, 640);
    e->AbilSensPrecat2(0).setValue(true);
    ASSERT_TRUE(e->Cambiamenti());

    const files::FileTaratura nuovo = Set(QStringLiteral("NUOVO"));
    salvaCome = nuovo.Immagine();
    ASSERT_TRUE(e->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
    EXPECT_TRUE(messaggi.isEmpty());
    for (const QString &f : {nuovo.Immagine(), nuovo.Parametri(), nuovo.Mappe()})
        EXPECT_TRUE(QFileInfo(f).isFile()) << f.toStdString();
    EXPECT_EQ(files::fileOffline(), nuovo.Immagine());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), nuovo.Immagine());
    EXPECT_FALSE(e->Cambiamenti());
    const std::pair<int, QByteArray> attesi[] = {
        {163, "000016"}, {260, "000009"}, {261, "000100"}, {262, "000900"}, {263, "000400"}, {264, "000750"},
        {266, "000008"}, {267, "000150"}, {268, "000850"}, {269, "000420"}, {270, "000640"}};
    for (const auto &[n, testo] : attesi) {
        EXPECT_EQ(R(nuovo, n), testo) << n;
        EXPECT_EQ(RecordImmagine(nuovo, n), testo) << n;
    }
    // Every other record as the old set holds it, the old set and its maps unchanged.
    const QList<QByteArray> vecchi = provaciclo::Contenuto(set.Parametri()).split('\n');
    const QList<QByteArray> nuovi = provaciclo::Contenuto(nuovo.Parametri()).split('\n');
    ASSERT_EQ(nuovi.size(), vecchi.size());
    for (int i = 0; i < vecchi.size(); ++i) {
        if (std::find(std::begin(RecordScritti), std::end(RecordScritti), i + 1) == std::end(RecordScritti)) {
            EXPECT_EQ(nuovi[i], vecchi[i]) << "record " << i + 1;
        }
    }
    EXPECT_EQ(R(set, 264), QByteArray("000600"));
    EXPECT_EQ(R(set, 163), QByteArray("000048"));
    EXPECT_EQ(provaciclo::Contenuto(nuovo.Mappe()), mappe);
    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(messaggi.isEmpty());

    // Opened again from its image alone, the set shows what was saved.
    QFile::remove(nuovo.Parametri());
    apro = nuovo.Immagine();
    auto di = Apro();
    ASSERT_TRUE(di->FileLetto());
    EXPECT_EQ(di->SogliaLH.Text().trimmed(), QStringLiteral("750"));
    EXPECT_TRUE(di->DirInvPre1(1).Value());
    EXPECT_EQ(Sonda(1).SogliaLH.Valore, 640);
    EXPECT_EQ(p.AbilSensoriLambda.Valore, 0x10);
}

TEST_F(EditorLambdaOff, SaveUnderTheSameNameInAnotherLetterCase_IsANewSet)
{
    auto e = Apro();
    Calibro(*e, 777);
    const files::FileTaratura minuscolo = Set(QStringLiteral("set"));
    salvaCome = minuscolo.Immagine();
    ASSERT_TRUE(e->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
    EXPECT_EQ(R(minuscolo, 264), QByteArray("000777"));
    EXPECT_EQ(RecordImmagine(minuscolo, 264), QByteArray("000777"));
    EXPECT_EQ(R(set, 264), QByteArray("000600"));
    EXPECT_TRUE(QFileInfo(minuscolo.Mappe()).isFile());

    // In place: the parameter member written, the image rebuilt from it.
    Calibro(*e, 888);
    salvaCome = minuscolo.Immagine();
    ASSERT_TRUE(e->TastoSalvaClick());
    EXPECT_EQ(R(minuscolo, 264), QByteArray("000888"));
    EXPECT_EQ(RecordImmagine(minuscolo, 264), QByteArray("000888"));
}

TEST_F(EditorLambdaOff, FolderNotMadeOrImageNotWritten_KeepTheSetAndTheEditPending)
{
    auto e = Apro();
    Calibro(*e, 750);
    const QByteArray parametri = provaciclo::Contenuto(set.Parametri());

    // A folder that cannot be made: its name taken by a file.
    cartella.write(QStringLiteral("USER_MAPS/LPG/FILE"), "x");
    salvaCome = cartella.file(QStringLiteral("USER_MAPS/LPG/FILE/NUOVA/NEW.F93"));
    EXPECT_FALSE(e->TastoSalvaClick());
    ASSERT_EQ(messaggi.size(), 1);
    // The place cannot take the set: told with the system's reason, another name offered
    // (the question closed gives up).
    EXPECT_TRUE(messaggi[0].startsWith(Testo("SEGNALAZIONI", "SCRITTURA_RIFIUTATA").section(u'%', 0, 0)))
        << messaggi[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("USER_MAPS/LPG/FILE/NUOVA"))));
    EXPECT_EQ(files::fileOffline(), set.Immagine());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Immagine());
    EXPECT_TRUE(e->Cambiamenti());
    EXPECT_EQ(Sonda(0).SogliaLH.Valore, 750);
    EXPECT_EQ(provaciclo::Contenuto(set.Parametri()), parametri);

    // The image cannot be rebuilt (its name taken by a folder, the conversion gives 99):
    // the set is the open one still and ESCI asks again.
    QFile::remove(set.Immagine());
    ASSERT_TRUE(QDir().mkdir(set.Immagine()));
    messaggi.clear();
    salvaCome = set.Immagine();
    EXPECT_FALSE(e->TastoSalvaClick());
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(Testo("LambdaOff", "SEGNALAZIONE.2")));
    EXPECT_EQ(files::fileOffline(), set.Immagine());
    EXPECT_TRUE(e->Cambiamenti());
    EXPECT_EQ(Sonda(0).SogliaLH.ValoreSalvato, 600);
    messaggi.clear();
    risposte = {shell::Risposta::Annulla};
    EXPECT_FALSE(e->EsciClick());
    EXPECT_EQ(messaggi.value(0), Testo("SEGNALAZIONI", "SEGNALAZIONE_57"));

    // A value the ECU's field cannot hold is refused before anything is asked or written.
    Sonda(1).ConfigSonda.Valore = 300;
    messaggi.clear();
    const int beep = platform::beepCount();
    EXPECT_FALSE(e->TastoSalvaClick());
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(messaggi, QStringList{Testo("LambdaOff", "SEGNALAZIONE.3")});
}

TEST_F(EditorLambdaOff, QuestionsOfFileAndExit_NoDropsTheEdits_YesLeavesOnlyOnceSaved)
{
    auto e = Apro();
    // FILE, No: the open dialog straight away, and the set read again drops the edit.
    Calibro(*e, 750);
    risposte = {shell::Risposta::No};
    EXPECT_EQ(e->TastoFileClick(), files::CicloOffline::EsitoFile::Aperto);
    EXPECT_EQ(messaggi, QStringList{Testo("SEGNALAZIONI", "SEGNALAZIONE_57")});
    EXPECT_EQ(Sonda(0).SogliaLH.Valore, 600);
    EXPECT_EQ(e->SogliaLH.Text().trimmed(), QStringLiteral("600"));
    EXPECT_FALSE(e->Cambiamenti());

    // SALVA under a new name while the set has lost its parameter member: refused before
    // anything is copied.
    Calibro(*e, 760);
    QFile::remove(files::FileTaratura::Aperto(set.Immagine()).Parametri());
    QFile::remove(set.Parametri());
    const files::FileTaratura nuovo = Set(QStringLiteral("NUOVO"));
    salvaCome = nuovo.Immagine();
    messaggi.clear();
    EXPECT_FALSE(e->TastoSalvaClick());
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(Testo("LambdaOff", "SEGNALAZIONE.2")));
    for (const QString &f : {nuovo.Immagine(), nuovo.Parametri(), nuovo.Mappe()})
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_TRUE(e->Cambiamenti());

    // ESCI, Yes: the save dialog, and the editor goes once the set is saved.
    risposte = {shell::Risposta::No};
    e->TastoFileClick();   // the set opened afresh from its image, into the working copy
    ASSERT_TRUE(e->FileLetto());
    ASSERT_TRUE(QFileInfo::exists(files::FileTaratura::Aperto(set.Immagine()).Parametri()));
    Calibro(*e, 770);
    risposte = {shell::Risposta::Si};
    messaggi.clear();
    EXPECT_TRUE(e->EsciClick());
    EXPECT_EQ(messaggi, QStringList{Testo("SEGNALAZIONI", "SEGNALAZIONE_57")});
    EXPECT_EQ(R(nuovo, 264), QByteArray("000770"));
}

// ---- the file cycle's failure table ------------------------------------------------------

class LambdaOffInProva final : public provaciclo::EditorInProva
{
public:
    explicit LambdaOffInProva(LambdaOff &e) : e_(e) {}
    void File() override { e_.TastoFileClick(); }
    bool Salva() override { return e_.TastoSalvaClick(); }
    bool Esci() override { return e_.EsciClick(); }
    void Modifico(int valore) override
    {
        e_.IniTarLambdaClick();
        e_.AvantiLambdaClick();
        e_.SogliaLL.setText(QString::number(valore));
        e_.SogliaLL.LostFocus();
        e_.ConfermaLambdaClick();
    }
    int Valore() const override { return int(ecu::parametri().SondaLambda[0].SogliaLL.Valore); }
    bool Cambiamenti() const override { return e_.Cambiamenti(); }
    QString PercorsoMostrato() const override { return e_.PercorsoMostrato(); }

private:
    LambdaOff &e_;
};

class CicloLambdaOff : public EditorLambdaOff, public ::testing::WithParamInterface<provaciclo::CasoCiclo>
{
};

TEST_P(CicloLambdaOff, FailuresKeepTheSetAndTheEditPending)
{
    auto e = Apro();
    ASSERT_TRUE(messaggi.isEmpty());
    LambdaOffInProva prova(*e);
    provaciclo::ProvoCasoCiclo(GetParam(),
                               {set, cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/NUOVA")), &salvaCome,
                                &risposte},
                               prova, 450);
}

INSTANTIATE_TEST_SUITE_P(LambdaOff, CicloLambdaOff, ::testing::ValuesIn(provaciclo::CasiCiclo()), provaciclo::NomeCaso);

// ---- the other editions and the keys -----------------------------------------------------

TEST_F(EditorLambdaOff, OutsideKPW_NoSaveNoQuestionNoCalibrationAndTheSetsOwnFilesStay)
{
    Edizione(QStringLiteral("93"));
    const files::FileTaratura solo = Set(QStringLiteral("SOLO"));
    CreoSet(solo);
    QFile::remove(solo.Parametri());
    const QByteArray parametri = provaciclo::Contenuto(set.Parametri());
    for (bool esci : {false, true}) {
        messaggi.clear();
        apro = set.Immagine();
        auto e = Apro();
        ASSERT_TRUE(e->FileLetto());
        EXPECT_FALSE(e->TastoSalva.isVisibleTo(e));
        EXPECT_FALSE(e->BoxInfLambda.Visible());
        EXPECT_FALSE(e->IniTarLambda.Visible());
        e->IniTarLambdaClick();
        EXPECT_EQ(e->Fase(), FaseTaraturaLambda::Nessuna);
        e->DirInvPre1(1).setValue(true);
        EXPECT_TRUE(ecu::ControlloCambiamentiLambda());
        EXPECT_FALSE(e->TastoSalvaClick());
        // A set opened from its image alone: the open makes its parameter file into the working
        // copy, never beside the image, and leaving the set drops the copy.
        apro = solo.Immagine();
        e->TastoFileClick();
        EXPECT_FALSE(QFileInfo::exists(solo.Parametri()));
        ASSERT_TRUE(QFileInfo::exists(files::CopiaParametri(solo)));
        e->DirInvPre1(0).setValue(true);
        apro = set.Immagine();
        if (esci)
            EXPECT_TRUE(e->EsciClick());
        else
            e->TastoFileClick();
        EXPECT_FALSE(QFileInfo::exists(solo.Parametri())) << esci;
        EXPECT_FALSE(QFileInfo::exists(files::CopiaParametri(solo))) << esci;
        EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
        EXPECT_EQ(provaciclo::Contenuto(set.Parametri()), parametri);
    }
}

TEST_F(EditorLambdaOff, EscWithShiftCtrlOrAltDoesNothing_EscAloneAsks)
{
    auto e = Apro();
    Calibro(*e, 750);
    for (int maiuscole : {platform::shift::Shift, platform::shift::Ctrl, platform::shift::Alt}) {
        int tasto = platform::key::Escape;
        e->KeyDown(tasto, maiuscole);
        EXPECT_TRUE(messaggi.isEmpty()) << maiuscole;
    }
    risposte = {shell::Risposta::No};
    int tasto = platform::key::Escape;
    e->KeyDown(tasto, 0);
    EXPECT_EQ(tasto, 0);
    EXPECT_EQ(messaggi, QStringList{Testo("SEGNALAZIONI", "SEGNALAZIONE_57")});
}

// ---- layout --------------------------------------------------------------------------------

class DisposizioneLambdaOff : public EditorLambdaOff, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(DisposizioneLambdaOff, TextsFitAndNothingOverlapsInEveryStep)
{
    const QString lingua = QString::fromLatin1(GetParam());
    QFile::remove(cartella.file(lingua + QStringLiteral(".L93")));
    QFile::copy(QStringLiteral(CARTELLA_DATI "/") + lingua + QStringLiteral(".L93"), cartella.file(lingua + QStringLiteral(".L93")));
    shell::stato().Lingua = lingua;
    auto e = Apro(true);
    ASSERT_TRUE(e->FileLetto());
    diagnostics::stato().TabellaDiagnosi[diagnostics::IndiceCodice("P1130")].Previsto = 1;
    e->AbilSensPrecat1(0).setValue(true);
    e->AbilSensPrecat1(1).setValue(true);
    ASSERT_TRUE(e->AbilDiagnosi(0).isVisibleTo(e));
    EXPECT_EQ(provaschermi::DifettiDisposizione(*e).join(u'\n').toStdString(), "") << "probe 1";
    e->IniTarLambda.Click();
    e->AvantiLambda.Click();
    EXPECT_EQ(provaschermi::DifettiDisposizione(*e).join(u'\n').toStdString(), "") << "calibration";
    e->AnnullaLambda.Click();
    e->Sonda(1).Click();
    EXPECT_EQ(provaschermi::DifettiDisposizione(*e).join(u'\n').toStdString(), "") << "probe 2";
}

INSTANTIATE_TEST_SUITE_P(LambdaOff, DisposizioneLambdaOff, ::testing::Values("INGLESE", "ITALIANO"),
                         [](const ::testing::TestParamInfo<const char *> &i) { return std::string(i.param); });
