// The online installation screen, offscreen: opening and its start list, the checks that
// paint a bad value red, and the exit with Yes, No and Cancel.
#include "AmbienteImpianto.h"

#include "platform/forms/Pointer.h"
#include "screens/installation/T_Impianto.h"
#include "screens/GuidaUtente.h"
#include "shell/MsgBox1.h"
#include "shell/Testi.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <ostream>

using namespace screens;
using namespace provaimpianto;

namespace {

// Drives the installation screen without an ECU: requests pile up in coda.avvii, the set being
// edited sits in p, and the exit question is answered by a callback instead of a box. Most tests
// open the screen, fill p with valid values, spoil one of them, empty coda.avvii of the opening's
// own request, and then call ControlloDati or Uscita. The result is read from the return value,
// the queue, the saved record and shell::stato().VideataAttiva. Edition, software version and
// guided mode must be set before Apro, because the screen builds its lists and buttons from them
// when it opens.
class SchermoImpianto : public AmbienteImpianto
{
protected:
    void SetUp() override
    {
        AmbienteImpianto::SetUp();
        // Starts from 0 so that a screen which has closed, and put 0 back, can be told from one
        // still open.
        shell::stato().VideataAttiva = 0;
        // 23 gives the shorter start list of three entries; ListaAvvio overrides it before
        // opening.
        kline::stato().VersioneSoftware = 23;
        kline::stato().IdentificazioneECU.CodiceHardware = QStringLiteral("QN231004000001");
    }
    // The callback goes first because it captures this fixture, then the screen, and the base
    // environment last, so neither outlives what it uses. Deleting is harmless when a test has
    // already deleted the screen, as the pointer is then null.
    void TearDown() override
    {
        shell::prove::ImpostoVisualizzatore({});
        delete schermo.data();
        AmbienteImpianto::TearDown();
    }
    // The pointer is overwritten, so a test that opens the screen twice must delete the first one
    // itself.
    T_Impianto &Apro()
    {
        schermo = new T_Impianto;
        schermo->resize(1000, 700);
        return *schermo;
    }
    // A set that passes every check, changed from its saved copy.
    void ValoriValidi()
    {
        // Only Valore is written here. ValoreSalvato keeps the old figure, and that difference is
        // what makes Uscita ask its question.
        p.CilindrataMotore.Valore = 1600;
        // With 0 here the exit can be refused, as NoMapSensorAndNoRpmSignalKeepsTheScreenOpen
        // shows.
        p.SegnaleGiri.Valore = 1;
        for (int i = 0; i < 17; ++i) {
            // The three rows must rise strictly. Over 17 points they run from 800 to 5600, from
            // 200 to 1000 and from 0 to 80, so a test breaks the order just by making two
            // neighbours equal.
            p.LimitiGiri[std::size_t(i)].Valore = 800 + 300 * i;
            p.LimitiMAP[std::size_t(i)].Valore = 200 + 50 * i;
            p.LimitiTPS[std::size_t(i)].Valore = 5 * i;
        }
        p.ParametriIniettore[12].Valore = 2500;
        p.ParametriIniettore[15].Valore = 3;
        p.ParametriIniettore[18].Valore = 3;
    }
    // Each call replaces the previous answer, but the codes go on collecting in codiciDomanda: a
    // second question in the same test brings its size to 2.
    void Risposta(int risposta)
    {
        shell::prove::ImpostoVisualizzatore([this, risposta](const QString &, int codice, const QString &, int) {
            codiciDomanda.push_back(codice);
            return risposta;
        });
    }
    // Outside the KPW edition the check wants an injector chosen.
    void ListaIniettoriScelta()
    {
        // Chosen quietly so that the coefficients ValoriValidi wrote stay in place; a choice made
        // with the keyboard brings in those of the catalogue row.
        platform::setQuietly(schermo->ListaIniettori, [this] { schermo->ListaIniettori.setListIndex(0); });
    }
    // Becomes null by itself when the screen is destroyed, which lets both a test and TearDown
    // delete it.
    QPointer<T_Impianto> schermo;
    std::vector<int> codiciDomanda;
};

TEST_F(SchermoImpianto, OpeningSendsTheFirstStartReadAndShowsTheScreenCode)
{
    Apro();
    EXPECT_EQ(shell::stato().VideataAttiva, CodiceT_Impianto);
    ASSERT_FALSE(coda.avvii.empty());
    EXPECT_EQ(coda.avvii[0].payload, QByteArray("\x21\xC5", 2));
    // Entries of the start list carry code 420 and the exit writes 421; TimeOutRichiesta is given
    // the same codes.
    EXPECT_EQ(coda.avvii[0].codice, 420);
    EXPECT_EQ(ecu::stato().DatiTempoReale[1].Stato[0], -1);
    EXPECT_FALSE(schermo->IniettoreDigitato);
}

struct CasoLista
{
    int versione;
    // Entries before the -1 that ends the list, so also the index of that terminator.
    int voci;
};

// GoogleTest finds this by the type's namespace and uses it to describe the parameter of a failed
// case; it has to stay beside CasoLista.
void PrintTo(const CasoLista &c, std::ostream *os)
{
    *os << "software " << c.versione << ", " << c.voci << " entries";
}

class ListaAvvio : public SchermoImpianto, public ::testing::WithParamInterface<CasoLista>
{
};

TEST_P(ListaAvvio, StartListHoldsTheSwitchCommandFromSoftware24)
{
    // Replaces the 23 from SetUp, and must come before Apro because the list is built at opening.
    kline::stato().VersioneSoftware = GetParam().versione;
    Apro();
    const auto &l = kline::stato().SequenzaMessaggi;
    // With software 24 the entries fill slots 0 to 3 and the -1 stands in slot 4; with 23 it
    // stands in slot 3.
    EXPECT_EQ(l.CodiceLista[std::size_t(GetParam().voci)], -1);
    for (int i = 0; i < GetParam().voci; ++i)
        EXPECT_EQ(l.CodiceLista[std::size_t(i)], 420);
    if (GetParam().voci == 4) {
        // The length is given because the payload ends in a zero byte, which a plain C string
        // would lose.
        EXPECT_EQ(l.MessaggioLista[3], QByteArray("\x3B\xCE\x00", 3));
    }
}

// The two versions on either side of the change, so a shifted threshold fails one of them.
INSTANTIATE_TEST_SUITE_P(Versioni, ListaAvvio, ::testing::Values(CasoLista{23, 3}, CasoLista{24, 4}));

TEST_F(SchermoImpianto, OuterKpwEditionFuelListHasTwoItemsAndNoSensorButton)
{
    Edizione(QStringLiteral("93"));
    Apro();
    EXPECT_EQ(schermo->GPLMetano.ListCount(), 2);
    EXPECT_FALSE(schermo->TastoTarature.Visible());
}

TEST_F(SchermoImpianto, BadDisplacementBeepsAndIsPaintedRed)
{
    Apro();
    schermo->show();
    ValoriValidi();
    // The one fault in an otherwise valid set: 150 is under the lower limit of 200, so the beep
    // and the red can only come from the displacement.
    p.CilindrataMotore.Valore = 150;
    // The counter is a running total, so only its increase is compared.
    const int beep = platform::beepCount();
    EXPECT_FALSE(schermo->ControlloDati());
    EXPECT_EQ(platform::beepCount(), beep + 1);
    // The colour word holds blue in its high byte and red in its low one, so 0x0000FF is red.
    EXPECT_EQ(schermo->Cilindrata.BackColor(), 0x0000FFu);
}

TEST_F(SchermoImpianto, UnorderedMapBreakpointOpensTheBoxAndMarksTheField)
{
    Apro();
    schermo->show();
    ValoriValidi();
    // Both become 400 (200 + 50 * 4). Equal neighbours count as out of order, and the earlier of
    // the two is the field expected in red.
    p.LimitiMAP[5].Valore = p.LimitiMAP[4].Valore;
    EXPECT_FALSE(schermo->ControlloDati());
    EXPECT_TRUE(schermo->BoxLimiti.Visible());
    EXPECT_EQ(schermo->LimMAP(4).BackColor(), 0x0000FFu);
}

TEST_F(SchermoImpianto, InjectorValueOutOfItsLimitsIsRefusedInTheBox)
{
    Apro();
    schermo->show();
    ValoriValidi();
    // The limits are checked even though the box is closed, and the refusal opens it so that the
    // red field can be seen. 2.5 in the same field is accepted in the injector box test.
    p.ParametriIniettore[20].Valore = 8.5;
    EXPECT_FALSE(schermo->ControlloDati());
    EXPECT_TRUE(schermo->BoxPInj.Visible());
    EXPECT_EQ(schermo->ParInj(20).BackColor(), 0x0000FFu);
}

TEST_F(SchermoImpianto, LeavingWithoutChangesClosesWithoutQuestionOrWrite)
{
    Apro();
    // An answer is ready although none should be needed: a question asked by mistake is then
    // recorded in codiciDomanda.
    Risposta(shell::Risposta::Si);
    coda.avvii.clear();
    EXPECT_TRUE(schermo->Uscita());
    EXPECT_TRUE(codiciDomanda.empty());
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_EQ(shell::stato().VideataAttiva, 0);
}

TEST_F(SchermoImpianto, YesSavesTheFilesAndQueuesTheThreeWritesByteForByte)
{
    Apro();
    ValoriValidi();
    Risposta(shell::Risposta::Si);
    coda.avvii.clear();
    EXPECT_TRUE(schermo->Uscita());
    EXPECT_EQ(codiciDomanda, std::vector<int>{35});
    const auto &l = codaMessaggi();
    // The order is fixed: limits, installation, injectors.
    EXPECT_EQ(l.MessaggioLista[0], PayloadLimiti(0));
    EXPECT_EQ(l.MessaggioLista[1], PayloadImpianto(0));
    EXPECT_EQ(l.MessaggioLista[2], PayloadIniettori(0));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(l.CodiceLista[std::size_t(i)], 421);
    // The terminator right after the third write: nothing is left over from a longer list.
    EXPECT_EQ(l.CodiceLista[3], -1);
    // Only the head of the queue goes out at once; the other two wait in the list for their turn.
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload, PayloadLimiti(0));
    EXPECT_EQ(LeggoRecord(Parametri(), RecordImpianto::CilindrataMotore).toInt(), 1600);
    // Saving has brought the saved copies level with the values, so leaving again would find
    // nothing to ask.
    EXPECT_FALSE(ControlloCambiamentiImpianto());
}

TEST_F(SchermoImpianto, NoClosesWithoutSavingOrWriting)
{
    Apro();
    ValoriValidi();
    Risposta(shell::Risposta::No);
    coda.avvii.clear();
    // Taken before the exit, so the comparison holds whatever the file contained at the start.
    const QByteArray prima = LeggoRecord(Parametri(), RecordImpianto::CilindrataMotore);
    EXPECT_TRUE(schermo->Uscita());
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_EQ(LeggoRecord(Parametri(), RecordImpianto::CilindrataMotore), prima);
    EXPECT_EQ(shell::stato().VideataAttiva, 0);
}

TEST_F(SchermoImpianto, CancelStaysWithTheStepPutBack)
{
    Apro();
    ValoriValidi();
    // Moved after the screen has opened, so only a return to PassoIniziale can make the check
    // below pass.
    shell::stato().PassoGuidato = 9;
    Risposta(shell::Risposta::Annulla);
    coda.avvii.clear();
    EXPECT_FALSE(schermo->Uscita());
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_EQ(shell::stato().PassoGuidato, schermo->PassoIniziale);
    EXPECT_EQ(shell::stato().VideataAttiva, CodiceT_Impianto);
}

TEST_F(SchermoImpianto, NoMapSensorAndNoRpmSignalKeepsTheScreenOpen)
{
    Apro();
    ValoriValidi();
    p.SegnaleGiri.Valore = 0;
    // Yes is offered on purpose: the refusal comes from the check and not from the answer.
    Risposta(shell::Risposta::Si);
    coda.avvii.clear();
    EXPECT_FALSE(schermo->Uscita());
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_EQ(shell::stato().VideataAttiva, CodiceT_Impianto);
}

// The link sends the whole exit queue again once it is up (end to end in T_ImpiantoGuastiTest
// and T_ImpiantoPtyTest): the screen queues nothing of its own.
TEST_F(SchermoImpianto, TimeOutDuringTheExitWrites_TheScreenQueuesNothingItself)
{
    Apro();
    ValoriValidi();
    Risposta(shell::Risposta::Si);
    coda.avvii.clear();
    // After Yes a true result means that the writes have started, not that the screen has closed.
    // VideataAttiva still holds this screen's code at the end of the test, whereas No sets it to 0
    // at once.
    ASSERT_TRUE(schermo->Uscita());
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload, PayloadLimiti(0));
    EXPECT_EQ(codaMessaggi().MessaggioLista[2], PayloadIniettori(0));
    coda.avvii.clear();
    schermo->TimeOutRichiesta(421);
    // Position -1 marks the queue as idle. With it the screen has no pending list to blame for
    // staying silent when the link returns.
    codaMessaggi().PosizioneLista = -1;
    schermo->RipresaCollegamento();
    EXPECT_TRUE(coda.avvii.empty());
    EXPECT_EQ(shell::stato().VideataAttiva, CodiceT_Impianto);
}

TEST_F(SchermoImpianto, ReReadAfterATimeOutKeepsTheInstallerUnsentValues)
{
    Apro();
    p.CilindrataMotore.Valore = 1800;
    // Code 420 is a read that got no answer; at this point the screen has to keep the 1800 aside,
    // since the next read overwrites p.
    schermo->TimeOutRichiesta(420);
    p.CilindrataMotore.Valore = 1400;     // the re-read
    // The saved copy follows the ECU, so the 1800 put back by VisualizzoDati still differs from it
    // and counts as a change to write.
    p.CilindrataMotore.ValoreSalvato = 1400;
    schermo->VisualizzoDati();
    EXPECT_EQ(p.CilindrataMotore.Valore, 1800);
}

TEST_F(SchermoImpianto, InjectorBoxStoresOnlyTheEditableFieldsAndMarksTheConfirmation)
{
    Apro();
    schermo->show();
    ValoriValidi();
    // Field 5 is the one that cannot be edited and field 20 the one that can; both get known
    // values before the box opens.
    p.ParametriIniettore[5].Valore = 1234;
    p.ParametriIniettore[20].Valore = 1;
    schermo->AvanzateIniettore.Click();
    schermo->ParInj(20).setText(QStringLiteral("2.5"));
    // Text set from code gets past the keyboard, so this proves that the OK button itself skips
    // the field.
    schermo->ParInj(5).setText(QStringLiteral("99"));
    schermo->OkIniettore.Click();
    EXPECT_DOUBLE_EQ(p.ParametriIniettore[20].Valore, 2.5);
    EXPECT_DOUBLE_EQ(p.ParametriIniettore[5].Valore, 1234);
    // False when the screen opens; confirming the box is what raises it.
    EXPECT_TRUE(schermo->IniettoreDigitato);
    EXPECT_FALSE(schermo->BoxPInj.Visible());
}

TEST_F(SchermoImpianto, GuidedForwardButtonMovesTheStepAndWrites)
{
    // Set before opening: in guided mode the screen shows AvantiTar in place of Esci.
    shell::stato().ProceduraGuidataAttiva = true;
    shell::stato().PassoGuidato = 1;
    Apro();
    EXPECT_TRUE(schermo->AvantiTar.Visible());
    EXPECT_FALSE(schermo->Esci.Visible());
    ValoriValidi();
    // Every required list chosen.
    for (platform::ComboBox *l : {&schermo->TurboAsp, &schermo->VarodexSemi, &schermo->NCilindri,
                                  &schermo->ListaIniettori, &schermo->ListaSensMAP, &schermo->ListaSensAcqua,
                                  &schermo->ListaCommutatori, &schermo->ListaGiri, &schermo->SegnaleTPS,
                                  &schermo->SegnaleLambda1, &schermo->SegnaleLambda2, &schermo->Pressostato,
                                  &schermo->PressBenzina, &schermo->PWMPompa})
        if (l->ListCount() > 0)
            platform::setQuietly(*l, [l] { l->setListIndex(0); });
    // The text has to agree with the 1600 in p, since going forward also checks what is typed in
    // the field.
    schermo->Cilindrata.setText(QStringLiteral("1600"));
    coda.avvii.clear();
    schermo->AvantiTar.Click();
    EXPECT_EQ(shell::stato().PassoGuidato, 2);
    EXPECT_FALSE(coda.avvii.empty());
}

// Page Up in the guided installation with a list left empty and the displacement typed out of
// its range: the line names the displacement, which keeps the focus, not the empty list (an
// empty displacement told as a missing number); with the displacement put right, Page Up names
// the list and gives it the focus, and the line clears as soon as the list has a choice (the
// arrow key); Page Up then goes on.
TEST_F(SchermoImpianto, GuidedPageUp_TheLineAndTheFocusNameTheSameField_TheLineGoesOnceItIsFilled)
{
    shell::stato().ProceduraGuidataAttiva = true;
    shell::stato().PassoGuidato = 1;
    Apro();
    schermo->show();
    // Focus can only be checked in an active window, hence the wait before any key is sent.
    QApplication::setActiveWindow(schermo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
    ValoriValidi();
    for (platform::ComboBox *l : {&schermo->TurboAsp, &schermo->VarodexSemi, &schermo->NCilindri,
                                  &schermo->ListaSensMAP, &schermo->ListaSensAcqua, &schermo->ListaCommutatori,
                                  &schermo->ListaGiri, &schermo->SegnaleTPS, &schermo->SegnaleLambda1,
                                  &schermo->SegnaleLambda2, &schermo->Pressostato, &schermo->PressBenzina,
                                  &schermo->PWMPompa})
        if (l->ListCount() > 0)
            platform::setQuietly(*l, [l] { l->setListIndex(0); });
    // The injector list is the only one left without a choice, so it is the one the message must
    // name later.
    platform::setQuietly(schermo->ListaIniettori, [this] { schermo->ListaIniettori.setListIndex(-1); });
    // An empty list could not be filled by the arrow key further down.
    ASSERT_GT(schermo->ListaIniettori.ListCount(), 0);
    // The expected line is built from the text catalogue and the list's own label, so a changed
    // wording does not break the test.
    const QString iniettori = shell::LeggoTesto(QStringLiteral("T_Impianto"), QStringLiteral("SEGNALAZIONE.7"))
                                  .arg(schermo->LTarImpianto(schermo->EtichettaDi(ControlloImpianto::ListaIniettori))
                                           .Caption()
                                           .trimmed());
    coda.avvii.clear();

    schermo->Cilindrata.setFocus();
    schermo->Cilindrata.selectAll();
    // 15 is a number but under 200, so this is the out-of-range refusal; the empty field next gets
    // a different message.
    QTest::keyClicks(&schermo->Cilindrata, QStringLiteral("15"));
    QTest::keyClick(&schermo->Cilindrata, Qt::Key_PageUp);
    EXPECT_TRUE(schermo->Cilindrata.hasFocus());
    EXPECT_EQ(schermo->Segnalazione.Caption(), QStringLiteral("Displacement: the value must lie between 200 and 10000."));
    EXPECT_TRUE(provaguida::TestoGuida().contains(u'"' + schermo->Segnalazione.Caption() + u'"')) << "the user guide quotes it";
    EXPECT_EQ(shell::stato().PassoGuidato, 1);
    // An empty box is told as a missing number, with the range.
    QTest::keyClick(&schermo->Cilindrata, Qt::Key_Space);
    // Without an empty field here the next Page Up would test the range message again.
    ASSERT_TRUE(schermo->Cilindrata.Text().isEmpty());
    QTest::keyClick(&schermo->Cilindrata, Qt::Key_PageUp);
    EXPECT_TRUE(schermo->Cilindrata.hasFocus());
    EXPECT_EQ(schermo->Segnalazione.Caption(), QStringLiteral("Displacement: a number is needed, from 200 to 10000."));
    EXPECT_EQ(shell::stato().PassoGuidato, 1);

    schermo->Cilindrata.selectAll();
    QTest::keyClicks(&schermo->Cilindrata, QStringLiteral("1598"));
    QTest::keyClick(&schermo->Cilindrata, Qt::Key_PageUp);
    EXPECT_TRUE(schermo->ListaIniettori.hasFocus());
    EXPECT_EQ(schermo->Segnalazione.Caption(), iniettori);
    // The displacement is stored as soon as it is valid, though the missing injector still blocks
    // the step and the queue stays empty.
    EXPECT_EQ(p.CilindrataMotore.Valore, 1598);
    EXPECT_EQ(shell::stato().PassoGuidato, 1);
    EXPECT_TRUE(coda.avvii.empty());

    QTest::keyClick(&schermo->ListaIniettori, Qt::Key_Down);
    ASSERT_GE(schermo->ListaIniettori.ListIndex(), 0);
    EXPECT_TRUE(schermo->Segnalazione.Caption().isEmpty());
    // The test catalogue's injector row holds coefficients beyond their limits: valid ones.
    p.ParametriIniettore[12].Valore = 2500;
    p.ParametriIniettore[15].Valore = 3;
    p.ParametriIniettore[18].Valore = 3;
    QTest::keyClick(&schermo->ListaIniettori, Qt::Key_PageUp);
    EXPECT_EQ(shell::stato().PassoGuidato, 2) << schermo->Segnalazione.Caption().toStdString();
    EXPECT_FALSE(coda.avvii.empty());
}

TEST_F(SchermoImpianto, GuidedForwardWithAMissingChoiceStaysAtTheStep)
{
    shell::stato().ProceduraGuidataAttiva = true;
    shell::stato().PassoGuidato = 1;
    Apro();
    // The values in p are all valid, so only the lists without a choice can hold the step at 1.
    ValoriValidi();
    coda.avvii.clear();
    schermo->AvantiTar.Click();
    EXPECT_EQ(shell::stato().PassoGuidato, 1);
    EXPECT_TRUE(coda.avvii.empty());
}

} // namespace

// Outside the KPW edition a middle breakpoint out of order marks the first field of its
// row, the one the installer sees and types.
TEST_F(SchermoImpianto, OutsideKpwABadMiddleBreakpointMarksTheFirstFieldOfItsRow)
{
    Edizione(QStringLiteral("93"));
    Apro();
    schermo->show();
    ValoriValidi();
    p.LimitiMAP[5].Valore = p.LimitiMAP[4].Valore;
    // Without an injector the check in this edition has a second fault to report, and the red
    // field would prove nothing about the breakpoints.
    ListaIniettoriScelta();
    EXPECT_FALSE(schermo->ControlloDati());
    EXPECT_TRUE(schermo->BoxLimiti.Visible());
    EXPECT_EQ(schermo->LimMAP(0).BackColor(), 0x0000FFu);
    EXPECT_NE(schermo->LimMAP(4).BackColor(), 0x0000FFu);
    // This test does not wait for its window to become active, so the focus is only required when
    // there is an active window.
    EXPECT_TRUE(schermo->LimMAP(0).hasFocus() || !QApplication::activeWindow());
}

// A displacement typed outside 200..10000 is refused when the field is left: beep, red, the
// range on the message line, the record keeps its value, and the focus goes on (the next
// control can be used).
TEST_F(SchermoImpianto, DisplacementOutOfRangeIsRefusedWhenTheFieldIsLeft)
{
    Apro();
    schermo->show();
    QApplication::setActiveWindow(schermo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
    p.CilindrataMotore.Valore = 1600;
    schermo->Cilindrata.setFocus();
    // Emptied first, so the field holds exactly the keys typed.
    schermo->Cilindrata.setText(QString());
    QTest::keyClicks(&schermo->Cilindrata, QStringLiteral("999999"));
    const int beep = platform::beepCount();
    QTest::keyClick(&schermo->Cilindrata, Qt::Key_Tab);
    EXPECT_FALSE(schermo->Cilindrata.hasFocus());
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_EQ(schermo->Cilindrata.BackColor(), 0x0000FFu);
    EXPECT_EQ(schermo->Segnalazione.Caption(), QStringLiteral("Displacement: the value must lie between 200 and 10000."));
    // The refused text stays in the field while the record keeps the last good value.
    EXPECT_EQ(p.CilindrataMotore.Valore, 1600);
    schermo->Cilindrata.setFocus();
    schermo->Cilindrata.setText(QStringLiteral("1800"));
    QTest::keyClick(&schermo->Cilindrata, Qt::Key_Tab);
    EXPECT_FALSE(schermo->Cilindrata.hasFocus());
    EXPECT_EQ(p.CilindrataMotore.Valore, 1800);
    // A valid value takes the earlier refusal off the message line.
    EXPECT_TRUE(schermo->Segnalazione.Caption().isEmpty());
}

// The screen holds the keyboard: once its reads end its first control has the focus, Esc
// goes to its own exit (the change question), and the main window closing goes through
// that exit too: Cancel keeps both open, No lets them close.
TEST_F(SchermoImpianto, KeyboardStaysWithTheScreenAndQuittingGoesThroughItsExit)
{
    Apro();
    schermo->show();
    QApplication::setActiveWindow(schermo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
    // Enabling comes before showing the set, as a disabled control cannot take the focus.
    schermo->Abilito();
    schermo->VisualizzoDati();   // the end of the reads shows the set again
    QWidget *fuoco = QApplication::focusWidget();
    ASSERT_NE(fuoco, nullptr);
    EXPECT_TRUE(schermo->isAncestorOf(fuoco));
    EXPECT_EQ(fuoco, &schermo->GPLMetano);

    ValoriValidi();
    Risposta(shell::Risposta::Annulla);
    QTest::keyClick(fuoco, Qt::Key_Escape);
    EXPECT_EQ(codiciDomanda, std::vector<int>{35});

    bool annulla = false;
    // The argument is the way out: true tells the closing window to stop. It is set back to false
    // before the second call, so that an old true cannot be mistaken for a new refusal.
    schermo->Unload(annulla);
    EXPECT_EQ(codiciDomanda.size(), 2u);
    EXPECT_TRUE(annulla);
    Risposta(shell::Risposta::No);
    annulla = false;
    schermo->Unload(annulla);
    EXPECT_FALSE(annulla);
    EXPECT_EQ(shell::stato().VideataAttiva, 0);
}

// A value the ECU's words cannot carry stops the exit before anything is saved or queued.
// The exit question names the fault-code enables a save clears, and then opens on No; without
// enables to clear it opens on Yes.
TEST_F(SchermoImpianto, TheExitQuestionOpensOnNoWhenTheSaveClearsTheFaultCodeEnables)
{
    const struct
    {
        const char *nome;
        double abilitazioni;
        const char *chiave;
        // Position of the button the question opens on: 0 is Yes, 1 is No.
        int predefinito;
    } casi[] = {
        {"enables set", 1, "SEGNALAZIONE_85", 1},
        {"no enables", 0, "SEGNALAZIONE_55", 0},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // Only the middle record of the three is set, so one enable is enough to change the
        // question. The second pass writes 0 to all three and so removes what the first one left.
        for (int n = 481; n <= 483; ++n)
            ScrivoRecord(Parametri(), n, n == 482 ? c.abilitazioni : 0);
        Apro();
        ValoriValidi();
        QStringList testi;
        std::vector<int> predefiniti;
        // Installed directly because Risposta keeps only the code, while this test needs the text
        // and the default button.
        shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int predefinito) {
            testi << testo;
            predefiniti.push_back(predefinito);
            // Cancel saves nothing, so the enables are still in the records after the question.
            return shell::Risposta::Annulla;
        });
        EXPECT_FALSE(schermo->Uscita());
        ASSERT_EQ(testi.size(), 1);
        EXPECT_EQ(testi[0], shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QLatin1String(c.chiave)));
        EXPECT_EQ(predefiniti[0], c.predefinito);
        // The callback refers to lists local to this pass and must be gone before they are.
        shell::prove::ImpostoVisualizzatore({});
        delete schermo.data();
    }
}

TEST_F(SchermoImpianto, ValueOutsideItsWordStopsTheExitBeforeTheSave)
{
    Apro();
    ValoriValidi();
    // 40000 is above 32767, the top of a signed 16-bit word.
    p.OffsetCP1.Valore = 40000;   // no control shows it: the payload refuses it
    ListaIniettoriScelta();
    Risposta(shell::Risposta::Si);
    coda.avvii.clear();
    EXPECT_FALSE(schermo->Uscita());
    EXPECT_TRUE(coda.avvii.empty());
    // The displacement of 1600 was valid, yet its record is untouched: the payloads are checked
    // before the first record is saved, so a refusal leaves no half-saved set.
    EXPECT_EQ(LeggoRecord(Parametri(), RecordImpianto::CilindrataMotore), QByteArray("000000"));
    EXPECT_FALSE(schermo->Segnalazione.Caption().isEmpty());
}
