// The offline tank editor on calibration file sets built by the tests: opening a set, the
// boxes that only store with their kept texts, the change test with a percent-only edit, the
// check of SALVA, saving to the same and to a new name and opening again, a cancelled save, the
// edition without SALVA; and the layout of both tank screens in both languages.
#include "screens/sensors/AmbienteEditoriOff.h"

#include "screens/changeover/LineaSerbatoio.h"
#include "platform/forms/Pointer.h"
#include "screens/DifettiDisposizione.h"
#include "screens/changeover/SerbatoioOff.h"

#include <ostream>

namespace serbatoioofftest {

using namespace screens;
using namespace provasensori;

namespace {

// Each test starts with a set already on disk and no editor open, so it can rebuild the set or
// change the edition before Apro. What the user answers is placed beforehand in apro, salvaCome
// and risposte, and the texts shown are gathered in messaggi.
class Serbatoio_Off : public AmbienteEditoriOff
{
protected:
    // The base goes first because CreoSet writes into the surroundings it prepares. A test that
    // needs other voltages or another edition calls CreoSet again, and the later records replace
    // these.
    void SetUp() override
    {
        AmbienteEditoriOff::SetUp();
        CreoSet();
    }
    // The set of an LPG installation: the empty and full voltages given, levels 7, 26, 45, 63,
    // 85 %, no filling time, the resistive sensor, installation word 0 (full tank 80 %).
    void CreoSet(double vuoto = 45, double pieno = 990)
    {
        // Box order differs from record order: Livello(0) and Livello(1) are records 367 and 368,
        // Livello(2) to Livello(6) are records 362 to 366. Record 163 starts at 0x19, 25 in the
        // file, which the save test relies on.
        CreoSetDa(set, {{367, vuoto}, {368, pieno}, {362, 7}, {363, 26}, {364, 45}, {365, 63}, {366, 85}, {360, 0},
                        {161, 0}, {163, 0x19}, {164, 0x22}});
    }
    // Hides the base template of the same name, so the call inside must name the base class.
    SerbatoioOff *Apro() { return AmbienteEditoriOff::Apro<SerbatoioOff>(); }
    static QString Casella(SerbatoioOff *e, int i) { return e->Livello(i).Text().trimmed(); }
    // Compares only the six digits of the value, whatever follows them in the record.
    static QByteArray Valore(const QByteArray &record) { return record.left(6); }
};

} // namespace

TEST_F(Serbatoio_Off, Open_ShowsTheSetsPoints_NoAcquisitionNorRequest)
{
    SerbatoioOff *e = Apro();
    // Fatal, because the box texts below mean nothing if the set was not read.
    ASSERT_TRUE(e->Letto());
    const char *attesi[] = {"45", "990", "7", "26", "45", "63", "85"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Casella(e, i), attesi[i]) << i;
    EXPECT_EQ(e->Acquisizione.Count(), 0);
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Immagine());
    EXPECT_TRUE(e->BoxSerbatoio.Enabled());
    EXPECT_TRUE(e->TastoSalva.Enabled());
    EXPECT_TRUE(kline::stato().SequenzaMessaggi.MessaggioLista[0].isEmpty());
    EXPECT_NE(shell::stato().VideataAttiva, shell::CodiceVideata::Serbatoio);
    EXPECT_FALSE(e->Cambiamenti());
    // The unit switch shows the levels' voltages.
    e->UniTar(0).Click();
    // 45 + (990 - 45) x 7 / 80 = 127.69, shown rounded.
    EXPECT_EQ(Casella(e, 2), "128");
    // 45 + 945 x 85 / 80 = 1049.06: the full voltage belongs to 80 %, so a level above it lies
    // beyond 990 mV.
    EXPECT_EQ(Casella(e, 6), "1049");
}

TEST_F(Serbatoio_Off, OpenCancelled_ZerosShown_OnlyFileAndExitUsable)
{
    // Must be cleared before Apro, which asks for the file while opening.
    apro.clear();
    SerbatoioOff *e = Apro();
    EXPECT_FALSE(e->Letto());
    EXPECT_FALSE(e->BoxSerbatoio.Enabled());
    EXPECT_FALSE(e->UniTar(0).Enabled());
    EXPECT_FALSE(e->TastoSalva.Enabled());
    EXPECT_TRUE(e->TastoFile.Enabled());
    // The switch is disabled at this point, so the click must leave the unit at percent.
    e->UniTar(0).Click();
    EXPECT_EQ(e->UnitaLivelli, ecu::UnitaLivelli::Percentuale);
    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(messaggi.isEmpty());
}

TEST_F(Serbatoio_Off, Boxes_ANumberStored_ABlankGetsBackTheLastAcceptedText)
{
    SerbatoioOff *e = Apro();
    // Before any accepted entry the kept text is empty.
    e->Livello(3).setText(QString());
    // Calls the handler directly, with no real focus involved. The blank is not taken as zero: the
    // stored percent stays 26.
    e->Livello(3).LostFocus();
    EXPECT_EQ(Casella(e, 3), "");
    EXPECT_EQ(p.PuntiSerbatoio[3].Percentuale.Valore, 26);
    AmbienteEditoriOff::Scrivo(e->Livello(3), 30);
    e->Livello(3).setText(QString());
    e->Livello(3).LostFocus();
    EXPECT_EQ(Casella(e, 3), "30");
    // The full voltage keeps the percents and moves the levels' voltages.
    e->UniTar(0).Click();
    AmbienteEditoriOff::Scrivo(e->Livello(1), 1000);
    // Had the voltages been kept instead, level 3 would still read its old millivolts and its
    // percent would have moved.
    EXPECT_EQ(p.PuntiSerbatoio[3].Percentuale.Valore, 30);
    EXPECT_EQ(Casella(e, 3), "403");   // 45 + 955 x 30 / 80, rounded
    EXPECT_EQ(e->TestiLivelli[3][0].trimmed(), "403");
    // Nothing is written by an edit.
    EXPECT_EQ(Valore(R(set, 368)), "000990");
}

// Guards the change test against comparing rounded voltages only, which would let the user leave
// without being asked and lose the edit.
TEST_F(Serbatoio_Off, PercentOnlyEdit_SameVoltage_IsAChange_ExitAsks)
{
    // 500 / 520 mV: a level's percent moves a quarter of a millivolt.
    CreoSet(500, 520);
    SerbatoioOff *e = Apro();
    const double mv = p.PuntiSerbatoio[2].Millivolt.Valore;
    AmbienteEditoriOff::Scrivo(e->Livello(2), 8);
    // 500 + 20 x 7 / 80 = 501.75 and 500 + 20 x 8 / 80 = 502 both round to 502. Fatal, since with
    // different voltages the next check would no longer prove that the percent alone counts.
    ASSERT_EQ(p.PuntiSerbatoio[2].Millivolt.Valore, mv);
    EXPECT_TRUE(e->Cambiamenti());
    risposte = {shell::Risposta::Annulla};
    EXPECT_FALSE(e->EsciClick());
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0], Testo("SEGNALAZIONI", "SEGNALAZIONE_57"));
}

// Both limits are inclusive: 81 to 100 for the last level, 0 to 10000 for the filling time. The
// time is tried with both sensors because the choice must not relax its limit.
TEST_F(Serbatoio_Off, Check_LastLevelAndFillingTimeBounds_WhicheverSensor)
{
    SerbatoioOff *e = Apro();
    const struct { int ultimo; int tempo; int sensore; bool valido; } casi[] = {
        {80, 0, 0, false},     {81, 0, 0, true},      {100, 0, 0, true},     {101, 0, 0, false},
        {85, 10000, 0, true},  {85, 10001, 0, false}, {85, 10000, 1, true},  {85, 10001, 1, false},
    };
    // All rows run in the same editor, so each one writes all three inputs and nothing of the row
    // before is left over.
    for (const auto &c : casi) {
        SCOPED_TRACE(testing::Message() << c.ultimo << " " << c.tempo << " " << c.sensore);
        AmbienteEditoriOff::Scrivo(e->Livello(6), c.ultimo);
        e->SceltaSens(c.sensore).setValue(true);
        AmbienteEditoriOff::Scrivo(e->DatoTempo, c.tempo);
        // Taken after the edits, so that only a beep of ControlloDati itself is counted.
        const int beep = platform::beepCount();
        messaggi.clear();
        EXPECT_EQ(e->ControlloDati(), c.valido);
        EXPECT_EQ(platform::beepCount() > beep, !c.valido);
        // A refusal tells what is wrong and the range, one reason a line.
        if (c.valido) {
            EXPECT_TRUE(messaggi.isEmpty());
            continue;
        }
        ASSERT_EQ(messaggi.size(), 1);
        QStringList motivi;
        // No row breaks both limits, so here the expected text holds a single reason.
        if (c.ultimo < 81 || c.ultimo > 100)
            motivi << Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO")
                          .arg(QStringLiteral("Threshold between 4th LED and EXTRA FULL"), QString::number(c.ultimo) + QStringLiteral(" %"),
                               QStringLiteral("81 %"), QStringLiteral("100 %"));
        if (c.tempo > 10000)
            motivi << Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO")
                          .arg(Testo("SerbatoioOff", "LABSERB.0"), QString::number(c.tempo), QStringLiteral("0"),
                               QStringLiteral("10000"));
        EXPECT_EQ(messaggi[0], motivi.join(u'\n'));
    }
}

// Yes asks for a save, the save runs into the data check, and the exit is given up: 80 is one
// below the lowest last level accepted.
TEST_F(Serbatoio_Off, InvalidDataAtYesOnExit_TellsAndStaysWithTheSetOpen)
{
    SerbatoioOff *e = Apro();
    AmbienteEditoriOff::Scrivo(e->Livello(6), 80);
    risposte = {shell::Risposta::Si};
    EXPECT_FALSE(e->EsciClick());
    // The first message is the question on leaving, the second the refusal.
    ASSERT_EQ(messaggi.size(), 2);
    EXPECT_EQ(messaggi[1], Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO")
                               .arg(QStringLiteral("Threshold between 4th LED and EXTRA FULL"), QStringLiteral("80 %"),
                                    QStringLiteral("81 %"), QStringLiteral("100 %")));
    // The file must still hold the old threshold, as the check comes before any writing.
    EXPECT_EQ(Valore(R(set, 366)), "000085");
    EXPECT_TRUE(e->Cambiamenti());
}

TEST_F(Serbatoio_Off, Save_SameNameAndNewName_TheSetReopensWithTheSamePoints)
{
    SerbatoioOff *e = Apro();
    AmbienteEditoriOff::Scrivo(e->Livello(0), 60);
    AmbienteEditoriOff::Scrivo(e->Livello(4), 50);
    e->SceltaSens(1).setValue(true);
    AmbienteEditoriOff::Scrivo(e->DatoTempo, 4000);
    salvaCome = set.Immagine();
    ASSERT_TRUE(e->TastoSalvaClick());
    EXPECT_FALSE(e->Cambiamenti());
    // The values are read back both from the set's records and from its image, since the two must
    // agree. Record 163 goes from 25 to 27: choosing sensor 1 adds bit 1 and leaves the other bits
    // alone.
    for (auto [n, v] : {std::pair{367, "000060"}, std::pair{364, "000050"}, std::pair{360, "004000"},
                        std::pair{163, "000027"}}) {
        EXPECT_EQ(Valore(R(set, n)), v) << n;
        EXPECT_EQ(Valore(RecordImmagine(set, n)), v) << n;
    }

    // A further edit after the first save, so that the two sets differ and writing to the wrong
    // one shows.
    AmbienteEditoriOff::Scrivo(e->Livello(5), 70);
    const files::FileTaratura nuovo = Set(QStringLiteral("NUOVO"));
    salvaCome = nuovo.Immagine();
    ASSERT_TRUE(e->TastoSalvaClick());
    EXPECT_EQ(Valore(R(nuovo, 365)), "000070");
    EXPECT_EQ(Valore(R(nuovo, 367)), "000060");
    // Saving under a new name must leave the set opened before as its last save left it.
    EXPECT_EQ(Valore(R(set, 365)), "000063");
    EXPECT_TRUE(QFile::exists(nuovo.Mappe()));

    // Reopens in the same editor, so the boxes have to be filled again from the new set.
    apro = nuovo.Immagine();
    ASSERT_EQ(e->TastoFileClick(), files::CicloOffline::EsitoFile::Aperto);
    // 60, 50 and 70 are the edits of both saves, the rest comes from the original set.
    const char *attesi[] = {"60", "990", "7", "26", "50", "70", "85"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Casella(e, i), attesi[i]) << i;
    EXPECT_EQ(e->DatoTempo.Text().trimmed(), "4000");
    EXPECT_TRUE(e->SceltaSens(1).Value());
}

TEST_F(Serbatoio_Off, SaveCancelled_KeepsTheEdits)
{
    SerbatoioOff *e = Apro();
    AmbienteEditoriOff::Scrivo(e->Livello(0), 60);
    // No name chosen stands for the cancelled dialog. The save must then report failure and leave
    // the edits counted as changes.
    salvaCome.clear();
    EXPECT_FALSE(e->TastoSalvaClick());
    EXPECT_TRUE(e->Cambiamenti());
    EXPECT_EQ(Casella(e, 0), "60");
    EXPECT_EQ(Valore(R(set, 367)), "000045");
}

// Without SALVA an edit cannot reach a file, so leaving asks nothing even though a box was
// changed.
TEST_F(Serbatoio_Off, PredefinedValues_ShownNotWritten_OutsideKPWNoSave)
{
    Edizione(QStringLiteral("93"));
    CreoSet();
    SerbatoioOff *e = Apro();
    // The editor is never shown in this test, so isVisible would be false for every control.
    // isVisibleTo tells whether the control would appear along with the editor.
    EXPECT_FALSE(e->TastoSalva.isVisibleTo(e));
    EXPECT_FALSE(e->BoxSens.isVisibleTo(e));
    ASSERT_TRUE(e->Predefiniti(ecu::CarburanteGPL).isVisibleTo(e));
    AmbienteEditoriOff::Scrivo(e->Livello(0), 60);
    e->Predefiniti(ecu::CarburanteGPL).Click();
    EXPECT_EQ(Casella(e, 0), "45");
    // The box shows the predefined 45 while the kept text is still the user's 60: the button
    // changes the display only.
    EXPECT_EQ(e->TestiLivelli[0][0].trimmed(), "60");
    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(messaggi.isEmpty());
}

// ---- layout ----------------------------------------------------------------------------------

namespace {

// The fields point to string literals, so a case can be copied freely.
struct CasoDisposizione
{
    const char *nome;
    const char *lingua;
    const char *edizione;
};

// Found by googletest through the argument's namespace, so it has to stay beside the type. Without
// it a failure would print the raw bytes of the struct.
void PrintTo(const CasoDisposizione &c, std::ostream *os)
{
    *os << c.nome;
}

// Adds only the parameter interface, because the fixture already derives from the googletest base
// class. TestWithParam would bring that base in a second time.
class SerbatoioOff_Disposizione : public Serbatoio_Off, public ::testing::WithParamInterface<CasoDisposizione>
{};

class Serbatoio_Disposizione : public provaserbatoio::LineaSerbatoio,
                               public ::testing::WithParamInterface<CasoDisposizione>
{};

// Shared by both suites, so a case added here is run on the offline and on the online screen.
const auto Casi = ::testing::Values(CasoDisposizione{"EnglishKPW", "INGLESE", "93 KPW"},
                                    CasoDisposizione{"ItalianKPW", "ITALIANO", "93 KPW"},
                                    CasoDisposizione{"ItalianTKR", "ITALIANO", "TKR"});

// Becomes the end of the test's name, as in ".../EnglishKPW", so the names must be unique and hold
// only letters, digits or underscores.
std::string Nome(const ::testing::TestParamInfo<CasoDisposizione> &i)
{
    return i.param.nome;
}

} // namespace

TEST_P(SerbatoioOff_Disposizione, TextsFitAndNothingOverlaps)
{
    const CasoDisposizione &c = GetParam();
    // Language and edition are set before the screen is built, and the set is then written again
    // under the new edition.
    provaschermi::Lingua(cartella, QString::fromLatin1(c.lingua));
    Edizione(QString::fromLatin1(c.edizione));
    CreoSet();
    SerbatoioOff *e = Apro();
    e->resize(1000, 700);
    // Needed for the isVisible test below, which is false for a child as long as its window is
    // hidden.
    e->show();
    ASSERT_TRUE(e->Letto());
    // Compared as joined text rather than as a count, so a failure lists every defect found.
    EXPECT_EQ(provaschermi::DifettiDisposizione(*e).join(u'\n').toStdString(), "");
    // The filling time's caption ends before its colon.
    if (e->LabSerb(0).isVisible()) {
        // Uses the width the text asks for, not the label's own, since a label can be wide enough
        // while its text runs under the colon.
        EXPECT_LE(e->LabSerb(0).x() + e->LabSerb(0).sizeHint().width(), e->DuePunti(4).x())
            << e->LabSerb(0).Caption().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(SerbatoioOff, SerbatoioOff_Disposizione, Casi, Nome);

TEST_P(Serbatoio_Disposizione, TextsFitAndNothingOverlaps)
{
    const CasoDisposizione &c = GetParam();
    provaschermi::Lingua(cartella, QString::fromLatin1(c.lingua));
    Preparo(c.edizione);
    Apro();
    schermo->show();
    EXPECT_EQ(provaschermi::DifettiDisposizione(*schermo).join(u'\n').toStdString(), "");
    // The millivolt texts are longer than the percents, 1049 against 85 for instance, so the
    // layout is measured again in that unit.
    schermo->UniTar(0).Click();
    EXPECT_EQ(provaschermi::DifettiDisposizione(*schermo).join(u'\n').toStdString(), "") << "in mV";
}

INSTANTIATE_TEST_SUITE_P(Serbatoio, Serbatoio_Disposizione, Casi, Nome);

}  // namespace serbatoioofftest
