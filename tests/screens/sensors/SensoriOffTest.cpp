// The offline sensor editors on calibration file sets built by the tests: the throttle
// calibration computed from a typed minimum and maximum, and the two-point pressure sets of
// the MAP and petrol-pressure sensors; open, edit, save under a new name or in place, open
// again; the file cycle's failure table on each editor; the other editions.
#include "AmbienteEditoriOff.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "ecu/images/ImmagineS19.h"
#include "files/CicloInProva.h"
#include "files/FileTaratura.h"
#include "platform/forms/Pointer.h"
#include "screens/DifettiDisposizione.h"
#include "screens/GuidaUtente.h"
#include "screens/sensors/MAPOff.h"
#include "screens/sensors/PressBenzOff.h"
#include "screens/sensors/TPSOff.h"
#include "support/PercorsoMostrato.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <array>
#include <memory>
#include <ostream>

using namespace screens;
using namespace provasensori;

namespace {

// ---- the computation ---------------------------------------------------------------------

struct CasoCalcolo
{
    // Also becomes the test's name, so it may hold only letters, digits and underscores and must
    // be unique in the table.
    const char *nome;
    double minimo, massimo;
    bool invertito, accettata;
    // Positions of the chart's lines in counts. For an inverted sensor they are mirrored on 1023:
    // a minimum of 900 is drawn at 123 and a maximum of 100 at 923.
    double lineaMinimo, lineaMassimo;
    // The offset is eight times the typed minimum (701 gives 5608). The gain is negative for an
    // inverted sensor.
    double offset, amplificazione;
};

void PrintTo(const CasoCalcolo &c, std::ostream *os)
{
    *os << c.nome;
}

class CalcoloTPS : public ::testing::TestWithParam<CasoCalcolo>
{
};

// Checks the calculation by itself, without an editor or files: which pairs are accepted, where
// the chart's lines go and which ECU values come out.
TEST_P(CalcoloTPS, GivesTheCalibrationOfTheTypedPair)
{
    const CasoCalcolo &c = GetParam();
    const CalibrazioneTPS r = CalcoloCalibrazioneTPS(c.minimo, c.massimo);
    EXPECT_EQ(r.invertito, c.invertito);
    EXPECT_EQ(r.accettata, c.accettata);
    EXPECT_EQ(r.lineaMinimo, c.lineaMinimo);
    // The threshold line lies 150 counts above the minimum line. It is checked for refused pairs
    // too, because the chart can draw it as soon as the minimum is known.
    EXPECT_EQ(r.lineaSoglia, c.lineaMinimo + 150);
    // A refused pair has no calibration, so the zeros in its table row are fillers and are not
    // compared.
    if (!c.accettata)
        return;
    EXPECT_EQ(r.lineaMassimo, c.lineaMassimo);
    EXPECT_EQ(r.minimo, c.minimo);
    EXPECT_EQ(r.massimo, c.massimo);
    EXPECT_EQ(r.offset, c.offset);
    EXPECT_EQ(r.costante, 5600);
    EXPECT_EQ(r.amplificazione, c.amplificazione);
}

// The gains in this table equal 3891200 divided by maximum minus minimum, rounded: a span of 800
// gives 4864, 151 gives 25770 and -601 gives -6475. The other rows sit on the two limits. A span
// of exactly 150 is refused and 151 accepted; a minimum of 700 is still a normal sensor and 701 an
// inverted one.
const CasoCalcolo CasiCalcolo[] = {
    {"100_to_900", 100, 900, false, true, 100, 900, 800, 4864},
    {"inverted_900_to_100", 900, 100, true, true, 123, 923, 7200, -4864},
    {"maximum_250_is_not_above_the_band", 100, 250, false, false, 100, 0, 0, 0},
    {"maximum_251_is_accepted", 100, 251, false, true, 100, 251, 800, 25770},
    {"minimum_700_is_not_inverted", 700, 900, false, true, 700, 900, 5600, 19456},
    {"minimum_701_is_inverted", 701, 100, true, true, 322, 923, 5608, -6475},
    {"gain_rounded_4857_9_to_4858", 100, 901, false, true, 100, 901, 800, 4858},
};

INSTANTIATE_TEST_SUITE_P(TPSOff, CalcoloTPS, ::testing::ValuesIn(CasiCalcolo),
                         [](const ::testing::TestParamInfo<CasoCalcolo> &i) { return std::string(i.param.nome); });

// ---- the editors on a set ------------------------------------------------------------------

class EditorSensoreOff : public AmbienteEditoriOff
{
protected:
    void SetUp() override
    {
        AmbienteEditoriOff::SetUp();
        // The default set has the throttle sensor fitted and no bits in the second sensor word.
        // Tests that need other bits call CreoSet again and overwrite it.
        CreoSet(set);
    }
    // A set whose TPS calibration is minimum 200, maximum 1000 (sensor fitted), whose MAP and
    // petrol-pressure points and coefficients are told apart, with sensor bits as given.
    void CreoSet(const files::FileTaratura &s, int abilSensori = 0x01, int configSensori = 0x00)
    {
        // Record 137 is the throttle offset, 200 x 8 = 1600, and 138 the gain for a span of 800.
        // Records 408 to 411 and 412 to 415 hold two electrical values and then two pressures. The
        // coefficients 11, 22, 33 and 44, 55, 66 are not what these points would give, so a
        // recalculation shows up at once.
        CreoSetDa(s, {
            {137, 1600}, {138, 4864}, {139, 5600}, {163, abilSensori}, {164, configSensori},
            {119, 11}, {120, 22}, {121, 33}, {408, 200}, {409, 600}, {410, 350}, {411, 1000},
            {149, 44}, {150, 55}, {151, 66}, {412, 100}, {413, 900}, {414, 3000}, {415, 4500},
        });
    }
    // TPSOff: an edit of the minimum and maximum, confirmed.
    static bool CalibroTPS(TPSOff &e, int minimo, int massimo)
    {
        // The boxes are locked until the edit is started, so this call has to come before the
        // values are written.
        e.IniTarTPSClick();
        Scrivo(e.DatiTarTPS(2), minimo);
        Scrivo(e.DatiTarTPS(3), massimo);
        // False when the pair is refused. The edit then stays open, and the caller has to cancel
        // it or type other values.
        return e.ConfermaTPSClick();
    }
};

TEST_F(EditorSensoreOff, TPSOff_OpenCalibrateSaveUnderANewName_ThenReopenShowsTheCalibration)
{
    auto e = Apro<TPSOff>();
    ASSERT_TRUE(e->FileValido()) << messaggi.join(u'|').toStdString();
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Immagine());
    // The boxes are worked back from the records: 1600 / 8 = 200, and a gain of 4864 stands for a
    // span of 800, which puts the maximum at 1000.
    EXPECT_EQ(e->DatiTarTPS(2).Text().trimmed(), QStringLiteral("200"));
    EXPECT_EQ(e->DatiTarTPS(3).Text().trimmed(), QStringLiteral("1000"));
    EXPECT_TRUE(e->AbilSensTPS(1).Value());
    EXPECT_TRUE(e->P_TPS.Visible());
    EXPECT_TRUE(e->BoxTPS.Enabled());
    EXPECT_TRUE(e->TastoSalva.Enabled());
    // Outside an edit the values are only shown. The calibration changes through IniTarTPS and
    // Confirm.
    EXPECT_TRUE(e->DatiTarTPS(2).Locked());

    // Editing locks the file buttons; the chart follows every value left. The instructions are
    // for typed values, never the learning's with the engine.
    e->IniTarTPSClick();
    EXPECT_EQ(e->Msg_TPS.Caption(), QStringLiteral("Type the sensor's electrical minimum (throttle closed) and maximum "
                                                   "(throttle fully open) in converter counts, then press Confirm."));
    EXPECT_FALSE(e->DatiTarTPS(2).Locked());
    // Starting the edit opens boxes 2 and 3 alone; box 0 stays locked throughout.
    EXPECT_TRUE(e->DatiTarTPS(0).Locked());
    // While an edit is open the user cannot leave, change file or save, so a half-typed pair
    // cannot reach a file.
    for (platform::CommandButton *b : {&e->Esci, &e->TastoFile, &e->TastoSalva, &e->IniTarTPS})
        EXPECT_FALSE(b->Enabled());
    EXPECT_FALSE(e->AbilSensTPS(0).Enabled());   // the area holding Confirm stays
    EXPECT_TRUE(e->ConfermaTPS.Visible());
    Scrivo(e->DatiTarTPS(2), 100);
    EXPECT_EQ(e->Msg_TPS.Caption(), QStringLiteral("Now type the electrical maximum (throttle fully open)."));
    Scrivo(e->DatiTarTPS(3), 900);
    // The lines already follow the typed values before Confirm: the minimum at 100, the threshold
    // at 100 + 150 = 250 and the maximum at 900.
    EXPECT_EQ(e->MinimoTPS.Y1(), 100);
    EXPECT_EQ(e->SogliaTPS(0).Y1(), 250);
    EXPECT_EQ(e->MassimoTPS.Y1(), 900);
    ASSERT_TRUE(e->ConfermaTPSClick());
    EXPECT_EQ(e->Msg_TPS.Caption(),
              QStringLiteral("Calibration computed from the typed values: the calibration file holds it once it is saved."));
    EXPECT_TRUE(e->DatiTarTPS(2).Locked());
    // Confirm gives back the buttons that the edit had locked. The change is then held in memory,
    // still to be saved.
    EXPECT_TRUE(e->TastoSalva.Enabled());
    EXPECT_TRUE(e->AbilSensTPS(0).Enabled());
    EXPECT_TRUE(ControlloCambiamentiTPS());

    // Saving under another name must write a complete new set and leave the one that was opened as
    // it was.
    const files::FileTaratura nuovo = Set(QStringLiteral("NUOVO"));
    salvaCome = nuovo.Immagine();
    ASSERT_TRUE(e->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
    // Records are six digits padded with zeros. The offset is 100 x 8 = 800; the gain stays 4864
    // because the span is 800 counts before and after the edit.
    EXPECT_EQ(R(nuovo, 137), QByteArray("000800"));
    EXPECT_EQ(R(nuovo, 138), QByteArray("004864"));
    EXPECT_EQ(R(nuovo, 139), QByteArray("005600"));
    // The same record is read from the image too, since a save has to keep the parameter member
    // and the image in step.
    EXPECT_EQ(RecordImmagine(nuovo, 137), QByteArray("000800"));
    EXPECT_EQ(R(set, 137), QByteArray("001600"));   // the old set unchanged
    // The shared name of the open set moves to the new one, so a later save or screen works on
    // that and not on the old set.
    EXPECT_EQ(files::fileOffline(), nuovo.Immagine());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), nuovo.Immagine());
    // The save makes the new values the reference for comparison. That is why leaving, just below,
    // asks nothing.
    EXPECT_FALSE(ControlloCambiamentiTPS());
    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(messaggi.isEmpty());

    // Opened again from its image alone, the set shows what was saved.
    QFile::remove(nuovo.Parametri());
    apro = nuovo.Immagine();
    auto di = Apro<TPSOff>();
    ASSERT_TRUE(di->FileValido());
    EXPECT_EQ(di->DatiTarTPS(2).Text().trimmed(), QStringLiteral("100"));
    EXPECT_EQ(di->DatiTarTPS(3).Text().trimmed(), QStringLiteral("900"));
}

// Follows the values that stay in memory after a refusal, and then what Cancel restores in the
// boxes, the parameters and the buttons.
TEST_F(EditorSensoreOff, TPSOff_RefusedPairKeepsTheEditOpenAndCancelGivesBackTheCalibration)
{
    auto e = Apro<TPSOff>();
    ASSERT_TRUE(e->FileValido());
    // A refused pair is told with the rule it breaks, the maximum's box left or Confirm
    // pressed: a maximum too close above the minimum, or an inverted sensor's (its minimum
    // above 700) too close below it.
    const auto rifiuto = [](const char *minimo, const char *massimo) {
        // Builds the whole expected sentence, so that the two ways of being refused are held to
        // the same words.
        return QString::fromLatin1(minimo) + QStringLiteral(" and ") + QString::fromLatin1(massimo)
               + QStringLiteral(" cannot be used: the electrical maximum must lie more than 150 counts above the minimum, "
                                "or more than 150 counts below it for a sensor whose minimum is above 700 (an inverted "
                                "sensor). The calibration keeps its values.");
    };
    const struct
    {
        int minimo, massimo;
        const char *testoMinimo, *testoMassimo;
    } refusals[] = {{950, 900, "950", "900"}, {100, 250, "100", "250"}};
    // 950 counts as inverted, so its maximum must lie below 800, and 900 does not. 250 is exactly
    // 150 above 100, one count short of being accepted.
    for (const auto &r : refusals) {
        e->IniTarTPSClick();
        Scrivo(e->DatiTarTPS(2), r.minimo);
        Scrivo(e->DatiTarTPS(3), r.massimo);
        EXPECT_EQ(e->Msg_TPS.Caption(), rifiuto(r.testoMinimo, r.testoMassimo)) << "the maximum's box left";
        // The caption is emptied so that the text left by the box cannot satisfy the check made
        // after Confirm.
        e->Msg_TPS.setCaption(QString());
        EXPECT_FALSE(e->ConfermaTPSClick());
        EXPECT_EQ(e->Msg_TPS.Caption(), rifiuto(r.testoMinimo, r.testoMassimo)) << "Confirm";
        // Closes the edit, so that the next pair starts again from the calibration of the file.
        e->AnnullaTPSClick();
        EXPECT_EQ(e->Msg_TPS.Caption(), QStringLiteral("Edit cancelled: the calibration of the file is kept."));
    }
    // The beep counter runs on through the tests, so the number before the call is kept and the
    // difference is checked.
    const int beep = platform::beepCount();
    EXPECT_FALSE(CalibroTPS(*e, 100, 250));
    EXPECT_EQ(platform::beepCount(), beep + 1);
    EXPECT_FALSE(e->CalibrazioneAccettata());
    EXPECT_FALSE(e->DatiTarTPS(3).Locked());   // still editing
    EXPECT_FALSE(e->TastoSalva.Enabled());
    // The refused pair computed nothing: what stays is the last pair accepted, 100 / 1000.
    EXPECT_EQ(p.OffsetTPS.Valore, 800);
    EXPECT_EQ(e->MassimoTPS.Y1(), 1000);
    EXPECT_EQ(e->SogliaTPS(0).Y1(), 250);

    // A minimum no ECU word holds once multiplied: refused too.
    Scrivo(e->DatiTarTPS(2), 9999);
    Scrivo(e->DatiTarTPS(3), 100);
    EXPECT_FALSE(e->ConfermaTPSClick());
    EXPECT_EQ(e->Msg_TPS.Caption(), Testo("TPSOff", "SEGNALAZIONE.3"));

    // Cancel goes past the half-accepted 100 / 1000 and brings back what the file holds: 200 x 8 =
    // 1600.
    e->AnnullaTPSClick();
    EXPECT_TRUE(e->DatiTarTPS(2).Locked());
    EXPECT_EQ(e->DatiTarTPS(2).Text().trimmed(), QStringLiteral("200"));
    EXPECT_EQ(e->DatiTarTPS(3).Text().trimmed(), QStringLiteral("1000"));
    EXPECT_EQ(p.OffsetTPS.Valore, 1600);
    EXPECT_EQ(p.AmplTPS.Valore, 4864);
    EXPECT_FALSE(ControlloCambiamentiTPS());
    EXPECT_TRUE(e->Esci.Enabled());
    EXPECT_TRUE(e->TastoSalva.Enabled());

    // Cancel gives back the saved calibration: an edit confirmed but not saved is dropped too.
    ASSERT_TRUE(CalibroTPS(*e, 100, 900));
    EXPECT_EQ(p.OffsetTPS.Valore, 800);
    EXPECT_TRUE(ControlloCambiamentiTPS());
    // A second edit is started on top of the confirmed one. Cancel must return to the file's 200 /
    // 1000 and not to the confirmed 100 / 900.
    e->IniTarTPSClick();
    Scrivo(e->DatiTarTPS(2), 300);
    e->AnnullaTPSClick();
    EXPECT_EQ(p.OffsetTPS.Valore, 1600);
    EXPECT_EQ(p.AmplTPS.Valore, 4864);
    EXPECT_EQ(e->DatiTarTPS(2).Text().trimmed(), QStringLiteral("200"));
    EXPECT_EQ(e->DatiTarTPS(3).Text().trimmed(), QStringLiteral("1000"));
    // With the confirmed edit dropped as well, nothing differs from the file and no save is
    // pending.
    EXPECT_FALSE(ControlloCambiamentiTPS());
}

TEST_F(EditorSensoreOff, TPSOff_SensorOptionAndKeys)
{
    auto e = Apro<TPSOff>();
    // Option 0 is "sensor not fitted": it hides the calibration panel and clears the sensor's
    // enabling value straight away, without a Confirm.
    e->AbilSensTPS(0).setValue(true);
    EXPECT_FALSE(e->P_TPS.Visible());
    EXPECT_EQ(p.AbilSensoriTPS.Valore, 0);
    EXPECT_TRUE(ControlloCambiamentiTPS());
    salvaCome = set.Immagine();   // saved in place
    ASSERT_TRUE(e->TastoSalvaClick());
    // Record 163 held 1 when the set was made. The save turns its throttle bit off.
    EXPECT_EQ(R(set, 163), QByteArray("000000"));
    EXPECT_TRUE(QFileInfo::exists(set.Mappe()));

    // Only digits and Backspace reach an open box, Space empties it; a locked box takes none.
    e->AbilSensTPS(1).setValue(true);
    e->IniTarTPSClick();
    platform::TextBox &minimo = e->DatiTarTPS(2);
    minimo.setText(QString());
    QTest::keyClicks(&minimo, QStringLiteral("1a-.,2"));
    EXPECT_EQ(minimo.Text(), QStringLiteral("12"));
    // The box holds 12, so 3 and 4 fill it to four characters and the 5 is dropped.
    QTest::keyClicks(&minimo, QStringLiteral("345"));
    EXPECT_EQ(minimo.Text(), QStringLiteral("1234"));   // four characters at most
    QTest::keyClick(&minimo, Qt::Key_Space);
    EXPECT_TRUE(minimo.Text().isEmpty());
    // The handler is called directly, so the check does not depend on the window having the
    // keyboard focus.
    minimo.LostFocus();
    EXPECT_EQ(minimo.Text(), QStringLiteral("0"));     // an emptied box stands for 0
    QTest::keyClicks(&e->DatiTarTPS(0), QStringLiteral("5"));
    EXPECT_TRUE(e->DatiTarTPS(0).Text().isEmpty());
}

TEST_F(EditorSensoreOff, TPSOff_DiagnosisShownAsTheSetHoldsItWhenTheCodeIsForeseen)
{
    // The parameter member alone is changed here. The image still holds the old record, which is
    // why the set is then opened by its parameter member.
    ScrivoRecord(set.Parametri(), 481, 4);   // P1120 enabled
    apro = set.Parametri();                  // opened as it stands, not made from the image
    auto e = Apro<TPSOff>();
    ASSERT_TRUE(e->FileValido());
    EXPECT_FALSE(e->AbilDiagnosi.Visible());   // not foreseen without the diagnostics database
    // Marked as foreseen by hand, because no diagnostics database is there to do it. The editor
    // looks at the mark when the sensor option changes, hence the switch to 0 and back to 1 below.
    diagnostics::stato().TabellaDiagnosi[diagnostics::IndiceCodice("P1120")].Previsto = 1;
    e->AbilSensTPS(0).setValue(true);
    EXPECT_FALSE(e->AbilDiagnosi.Visible());
    e->AbilSensTPS(1).setValue(true);
    EXPECT_TRUE(e->AbilDiagnosi.Visible());
    // The stored 4 is shown as a ticked box, whose value is 1.
    EXPECT_EQ(e->AbilDiagnosi.Value(), 1);
    EXPECT_FALSE(e->AbilDiagnosi.Enabled());   // never edited here
}

// The fault-code table built for the set could not read the diagnostics database (none in
// the program folder): told once for the editor's opening, naming the file and the reason,
// however many sets it opens.
TEST_F(EditorSensoreOff, TPSOff_DiagnosticsDatabaseNotRead_ToldOnceAnOpening)
{
    for (int apertura = 0; apertura < 2; ++apertura) {
        SCOPED_TRACE(apertura);
        // Emptied at each round, so that the second opening has to tell the notice by itself.
        avvisi.clear();
        auto e = Apro<TPSOff>();
        ASSERT_TRUE(e->FileValido());
        const auto &d = diagnostics::stato();
        // A precondition: if the database had been read, no notice would be due and the test would
        // prove nothing.
        ASSERT_FALSE(d.FileDatabaseNonLetto.isEmpty());
        const QString atteso = Testo("SEGNALAZIONI", "DIAGNOSTICA_NON_LETTA")
                                   .arg(testsupport::PercorsoMostrato(d.FileDatabaseNonLetto), d.MotivoDatabaseNonLetto);
        EXPECT_EQ(avvisi, QStringList{atteso});
        // Opens a set again in the same editor. The list must still hold the one notice and not a
        // second copy.
        e->TastoFileClick();
        EXPECT_EQ(avvisi, QStringList{atteso});
        EXPECT_TRUE(e->EsciClick());
    }
}

TEST_F(EditorSensoreOff, TPSOff_UnreadableParameterMemberIsToldAndCannotBeSaved)
{
    // Takes away the member that holds the calibration, so the open has nothing to read it from.
    QFile::remove(set.Parametri());
    apro = set.Mappe();   // the map member picked: no parameter member is made
    auto e = Apro<TPSOff>();
    EXPECT_FALSE(e->FileValido());
    ASSERT_EQ(messaggi.size(), 1);
    // The message has the refusal on its first line and the reason after it, which names the
    // missing file.
    EXPECT_TRUE(messaggi[0].startsWith(Testo("TPSOff", "SEGNALAZIONE.1") + u'\n')) << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains(QFileInfo(set.Parametri()).fileName() + QStringLiteral(" does not exist")))
        << messaggi[0].toStdString();
    EXPECT_FALSE(e->TastoSalva.Enabled());
    EXPECT_FALSE(e->BoxTPS.Enabled());
    // With no set open there is nothing to lose, so the editor closes when asked.
    EXPECT_TRUE(e->EsciClick());
}

TEST_F(EditorSensoreOff, TPSOff_CancelledOpenLeavesNothingToSave)
{
    // An empty path stands for a file dialog closed without a choice.
    apro.clear();
    auto e = Apro<TPSOff>();
    EXPECT_FALSE(e->BoxTPS.Enabled());
    EXPECT_FALSE(e->TastoSalva.Enabled());
    // The file button stays available, so the user can try again without leaving the editor.
    EXPECT_TRUE(e->TastoFile.Enabled());
    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(messaggi.isEmpty());
}

// ---- the pressure editors ------------------------------------------------------------------

struct CasoPressione
{
    const char *nome;
    // True for the MAP editor, false for the petrol-pressure one. It selects the class, the
    // records and the message section in the tests below.
    bool map;
    int abilSensori, configSensori;   // records 163 and 164 of the set
    bool ricalcolo;
};

void PrintTo(const CasoPressione &c, std::ostream *os)
{
    *os << c.nome;
}

// Runs the same tests on both pressure editors. They share the base class PressioneOff, and the
// differences are kept in the case and in the two functions that give the first record.
class EditorPressioneOff : public EditorSensoreOff, public ::testing::WithParamInterface<CasoPressione>
{
protected:
    PressioneOff *AproEditor()
    {
        if (GetParam().map)
            return Apro<MAPOff>();
        return Apro<PressBenzOff>();
    }
    // First of four records in a row: the two electrical values at +0 and +1, the two pressures at
    // +2 and +3. Point 0 therefore uses +0 and +2.
    int PrimoPunto() const { return GetParam().map ? 408 : 412; }
    // First of the three coefficient records, which a save either recalculates or leaves as read.
    int PrimoCoefficiente() const { return GetParam().map ? 119 : 149; }
};

TEST_P(EditorPressioneOff, OpenEditSaveUnderANewName_CoefficientsRecomputedOnlyUnderTheSensorBits)
{
    const CasoPressione &c = GetParam();
    // Replaces the set made by SetUp with one that has the sensor bits of this case.
    CreoSet(set, c.abilSensori, c.configSensori);
    auto e = AproEditor();
    ASSERT_TRUE(e->Letto()) << messaggi.join(u'|').toStdString();
    EXPECT_TRUE(e->BoxMinimo.Enabled());
    EXPECT_TRUE(e->BoxSpento.Enabled());
    // The MAP editor names the parameter member, the petrol editor the image.
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), c.map ? set.Parametri() : set.Immagine());
    const QString primo = c.map ? QStringLiteral("200") : QStringLiteral("100");
    EXPECT_EQ(e->DatoEl(0).Text(), primo);

    // The same two points go into both editors, so one expected result serves for both. The MAP
    // set already holds them, so its coefficients change at the save even though its points do
    // not.
    Scrivo(e->DatoEl(0), 200);
    Scrivo(e->DatoFis(0), 350);
    Scrivo(e->DatoEl(1), 600);
    Scrivo(e->DatoFis(1), 1000);
    const files::FileTaratura nuovo = Set(QStringLiteral("NUOVO"));
    salvaCome = nuovo.Immagine();
    ASSERT_TRUE(e->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
    const int el = PrimoPunto(), k = PrimoCoefficiente();
    EXPECT_EQ(R(nuovo, el), QByteArray("000200"));
    EXPECT_EQ(R(nuovo, el + 1), QByteArray("000600"));
    EXPECT_EQ(R(nuovo, el + 2), QByteArray("000350"));
    EXPECT_EQ(R(nuovo, el + 3), QByteArray("001000"));
    // dFis 650 over dEl 400: gain 1664; OffsetF (1000 - 1664 x 600 / 1024) x 8 = 200.
    const QList<QByteArray> calcolati{"000000", "001664", "000200"};
    // The coefficients as CreoSet wrote them. They must come through the save untouched when the
    // sensor bits do not ask for a recalculation.
    const QList<QByteArray> letti = c.map ? QList<QByteArray>{"000011", "000022", "000033"}
                                          : QList<QByteArray>{"000044", "000055", "000066"};
    // The three coefficients lie in consecutive records, starting at 119 for the MAP and at 149
    // for the petrol pressure.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(R(nuovo, k + i), (c.ricalcolo ? calcolati : letti)[i]) << k + i;
    EXPECT_EQ(RecordImmagine(nuovo, el), QByteArray("000200"));
    EXPECT_EQ(R(set, 409), QByteArray("000600"));   // the old set's points
    EXPECT_EQ(R(set, 413), QByteArray("000900"));
    EXPECT_EQ(R(set, k), c.map ? QByteArray("000011") : QByteArray("000044"));
    // After a save both editors show the image chosen in the dialog, including the MAP editor,
    // which showed the parameter member after the open.
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), nuovo.Immagine());
    EXPECT_FALSE(e->Cambiamenti());

    // Opened again, the new set shows the edits.
    apro = nuovo.Immagine();
    auto di = AproEditor();
    EXPECT_EQ(di->DatoFis(1).Text(), QStringLiteral("1000"));
    EXPECT_EQ(di->DatoEl(1).Text(), QStringLiteral("600"));
}

TEST_P(EditorPressioneOff, SaveUnderTheSameNameRewritesInPlace_AnotherCaseIsAnotherSet)
{
    auto e = AproEditor();
    // DatoFis(0) is the pressure of point 0, so the edit must turn up in the first record + 2.
    Scrivo(e->DatoFis(0), 777);
    salvaCome = set.Immagine();
    ASSERT_TRUE(e->TastoSalvaClick());
    EXPECT_EQ(R(set, PrimoPunto() + 2), QByteArray("000777"));
    // Saving in place must update the image together with the parameter member, or the next open
    // from the image would bring back the old value.
    EXPECT_EQ(RecordImmagine(set, PrimoPunto() + 2), QByteArray("000777"));

    Scrivo(e->DatoFis(0), 888);
    const files::FileTaratura minuscolo = Set(QStringLiteral("set"));
    salvaCome = minuscolo.Immagine();
    ASSERT_TRUE(e->TastoSalvaClick());
    EXPECT_EQ(R(minuscolo, PrimoPunto() + 2), QByteArray("000888"));
    // The set saved first keeps its 777. The second save went to the other name alone.
    EXPECT_EQ(R(set, PrimoPunto() + 2), QByteArray("000777"));
}

// A set that cannot be opened is told by the file's own fault: the message opens with the
// refusal of the open, never with the boxes' rules of a save.
TEST_P(EditorPressioneOff, UnreadableParameterMember_ToldByTheFilesFaultFirst)
{
    QFile::remove(set.Parametri());
    // Opening by the map member matters: opened from the image, the missing parameter member would
    // be made again and no fault would show.
    apro = set.Mappe();
    auto e = AproEditor();
    EXPECT_FALSE(e->Letto());
    ASSERT_EQ(messaggi.size(), 1);
    const char *sezione = GetParam().map ? "MAPOff" : "PressBenzOff";
    EXPECT_TRUE(messaggi[0].startsWith(Testo(sezione, "NONAPERTO") + u'\n')) << messaggi[0].toStdString();
    EXPECT_FALSE(messaggi[0].contains(Testo(sezione, "SEGNALAZIONE.1"))) << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains(QFileInfo(set.Parametri()).fileName() + QStringLiteral(" does not exist")))
        << messaggi[0].toStdString();
    EXPECT_TRUE(e->EsciClick());
}

TEST_P(EditorPressioneOff, ElectricalRangeAndKeys)
{
    auto e = AproEditor();
    // Taken before the first check, so the later difference of one also proves that the accepted
    // 1024 did not beep.
    const int beep = platform::beepCount();
    Scrivo(e->DatoEl(1), 1024);
    EXPECT_TRUE(e->ControlloDati());
    Scrivo(e->DatoEl(1), 1025);
    // A widget has the keyboard focus only in an active window, so the editor is shown and
    // activated before a check that moves the focus to the faulty box.
    e->show();
    QApplication::setActiveWindow(e);
    // The limit of 1024 is enforced by the MAP editor. The petrol-pressure editor accepts 1025.
    EXPECT_EQ(e->ControlloDati(), !GetParam().map);
    if (GetParam().map) {
        EXPECT_EQ(platform::beepCount(), beep + 1);
        EXPECT_TRUE(e->DatoEl(1).hasFocus());
        // SALVA tells the check's message, with the box and its range, and saves nothing.
        salvaCome = set.Immagine();
        EXPECT_FALSE(e->TastoSalvaClick());
        ASSERT_EQ(messaggi.size(), 1);
        // The expected text is the save's refusal, an empty line, then the box (its label, with
        // its frame's title in brackets), the value typed and the limits. The ampersand is taken
        // out of the title because it marks the access key and is not shown as text.
        EXPECT_EQ(messaggi[0], Testo(GetParam().map ? "MAPOff" : "PressBenzOff", "SEGNALAZIONE.1") + QStringLiteral("\n\n")
                                   + Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO")
                                         .arg(e->Lab(2).Caption().trimmed() + QStringLiteral(" (")
                                                  + e->BoxSpento.Caption().remove(u'&').trimmed() + u')',
                                              QStringLiteral("1025"), QStringLiteral("0"), QStringLiteral("1024 U.C.")));
    }
    // A value no ECU word holds is refused in both editors.
    Scrivo(e->DatoEl(1), 500);
    Scrivo(e->DatoFis(1), 40000);
    EXPECT_FALSE(e->ControlloDati());

    platform::TextBox &fis = e->DatoFis(0);
    // The box must hold the focus here, or the later check that Enter moved it away would pass for
    // nothing.
    fis.setFocus();
    fis.setText(QString());
    QTest::keyClicks(&fis, QStringLiteral("1a-.,2"));
    EXPECT_EQ(fis.Text(), QStringLiteral("12"));
    QTest::keyClick(&fis, Qt::Key_Space);
    EXPECT_TRUE(fis.Text().isEmpty());
    QTest::keyClick(&fis, Qt::Key_Return);   // Enter moves on and the box shows 0
    EXPECT_FALSE(fis.hasFocus());
    EXPECT_EQ(fis.Text(), QStringLiteral("0"));
    // The 0 has to reach the parameter as well as the box, or a save would write the old pressure.
    EXPECT_EQ((GetParam().map ? p.FisMinimoMAP : p.FisMinimoPBenz).Valore, 0);
}

// The user guide's offline MAP editor: both electrical values are boxes the installer types
// into (in the petrol-pressure editor too), Take value greyed, and Enter walks the four boxes
// in the order the guide gives.
TEST_P(EditorPressioneOff, TheUserGuidesOfflineEditor_ElectricalValuesTypedAndTheEnterOrder)
{
    // The guide's sentence is compared word for word, so a change in the editor or in the guide
    // has to be made in both.
    if (GetParam().map) {
        EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral(
            "Offline, the MAP editor (F2, Shift+F6) takes its two points as typed: the electrical value of each point (0 to "
            "1024 U.C.) is an editable box like its pressure, and Take value is greyed; Enter moves on from box to box in the "
            "order idle electrical value, idle pressure, engine-off electrical value, engine-off pressure.")));
    }
    auto e = AproEditor();
    e->show();
    QApplication::setActiveWindow(e);
    // The order of this array is the Enter order under test: both values of point 0, then both of
    // point 1.
    const std::array<platform::TextBox *, 4> ordine{&e->DatoEl(0), &e->DatoFis(0), &e->DatoEl(1), &e->DatoFis(1)};
    for (platform::TextBox *t : ordine) {
        EXPECT_TRUE(t->isEnabled());
        EXPECT_FALSE(t->Locked());
    }
    // The MAP editor greys Take value (the petrol-pressure editor's does nothing offline).
    for (int punto = 0; punto < 2 && GetParam().map; ++punto)
        EXPECT_FALSE(e->Acquisisci(punto).isEnabled()) << punto;
    if (!GetParam().map)
        return;
    // A value typed into the first electrical box is taken; Enter goes on in order.
    ordine[0]->setFocus();
    ASSERT_TRUE(ordine[0]->hasFocus());
    // Emptied first, so that the digits replace the old value and are not added to it.
    ordine[0]->setText(QString());
    QTest::keyClicks(ordine[0], QStringLiteral("321"));
    // Stops one box before the end, since each step checks the box that follows. Where Enter goes
    // from the last box is not tested.
    for (std::size_t i = 0; i + 1 < ordine.size(); ++i) {
        ASSERT_TRUE(ordine[i]->hasFocus()) << i;
        QTest::keyClick(ordine[i], Qt::Key_Return);
        EXPECT_TRUE(ordine[i + 1]->hasFocus()) << "after box " << i;
    }
    EXPECT_EQ(e->DatoEl(0).Text().trimmed(), QStringLiteral("321"));
}

TEST_P(EditorPressioneOff, LeavingWithAValueThatFailsTheCheck_AsksAndYesStays)
{
    auto e = AproEditor();
    // Leaves a pending change that cannot be saved, the situation in which a "yes" to the question
    // cannot be carried out.
    Scrivo(e->DatoFis(1), 40000);
    struct Caso { int risposta; bool chiude; };
    // Yes and Cancel leave the editor open and come first, so one editor serves all three answers.
    // No drops the change and closes, so it has to be the last.
    for (const Caso caso : {Caso{shell::Risposta::Si, false}, Caso{shell::Risposta::Annulla, false},
                            Caso{shell::Risposta::No, true}}) {
        messaggi.clear();
        // The answers are queued before the call, because EsciClick asks its question while it
        // runs.
        risposte = {caso.risposta};
        EXPECT_EQ(e->EsciClick(), caso.chiude) << caso.risposta;
        EXPECT_EQ(messaggi.value(0), Testo("SEGNALAZIONI", "SEGNALAZIONE_57"));
        // Yes shows the check's failure, naming the box and the range a word holds, and keeps
        // the screen.
        EXPECT_EQ(messaggi.size(), caso.risposta == shell::Risposta::Si ? 2 : 1);
        if (caso.risposta == shell::Risposta::Si) {
            // The message names the signed word's range, 0 to 32767, and closes with the unit of
            // the second pressure.
            EXPECT_TRUE(messaggi.value(1).endsWith(QStringLiteral(": 40000 is outside the allowed range, from 0 to 32767 ")
                                                   + e->Mis(1).Caption().trimmed() + u'.'))
                << messaggi.value(1).toStdString();
        }
    }
}

// A record that holds no number is never read as 0: the set is refused naming the file and
// its first bad line, and nothing is open.
TEST_P(EditorPressioneOff, MalformedRecords_TheSetRefusedNamingTheFileAndLine)
{
    // Two records are spoiled, one with letters among digits and one with letters alone, so that
    // the message can be checked to name the first.
    ecu::FileRecord(set.Parametri()).Scrivo(PrimoPunto(), "12AB34");
    ecu::FileRecord(set.Parametri()).Scrivo(PrimoPunto() + 2, "XXXXXX");
    apro = set.Mappe();   // the parameter member read as it stands, not made from the image
    auto e = AproEditor();
    EXPECT_FALSE(e->Letto());
    ASSERT_EQ(messaggi.size(), 1);
    // The line in the message is the record's number, because the parameter member keeps one
    // record to a line.
    EXPECT_TRUE(messaggi[0].contains(QStringLiteral("%1, line %2: \"12AB34\"").arg(set.Parametri()).arg(PrimoPunto())))
        << messaggi[0].toStdString();
    // The refused set must not stay behind as the open one, or a later save could write over it.
    EXPECT_TRUE(files::fileOffline().isEmpty());
    EXPECT_FALSE(e->TastoSalva.Enabled());
}

TEST_P(EditorPressioneOff, EqualElectricalOrPhysicalPoints_RefusedNamingBothWhereTheGainIsComputed)
{
    const CasoPressione &c = GetParam();
    CreoSet(set, c.abilSensori, c.configSensori);
    // The gain is pressure difference x 1024 / electrical difference. 500 and 500 would divide by
    // zero, while 700 and 700 would give a gain of 0, the same pressure for every reading.
    const struct { int elMinimo, fisMinimo, elSpento, fisSpento; const char *chiave; } casi[] = {
        {500, 350, 500, 1000, "PUNTI_ELETTRICI_UGUALI"}, {200, 700, 600, 700, "PUNTI_PRESSIONI_UGUALI"}};
    for (const auto &k : casi) {
        SCOPED_TRACE(k.chiave);
        // Opens the set afresh for each pair, so the second does not start from the values typed
        // for the first.
        auto e = AproEditor();
        ASSERT_TRUE(e->Letto()) << messaggi.join(u'|').toStdString();
        Scrivo(e->DatoEl(0), k.elMinimo);
        Scrivo(e->DatoFis(0), k.fisMinimo);
        Scrivo(e->DatoEl(1), k.elSpento);
        Scrivo(e->DatoFis(1), k.fisSpento);
        const auto contenuto = [](const QString &f) {
            QFile file(f);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // The content before the attempt, compared afterwards to prove that a refused save left
        // the open set alone.
        const QByteArray prima = contenuto(set.Parametri());
        messaggi.clear();
        const files::FileTaratura nuovo = Set(QStringLiteral("UGUALI"));
        salvaCome = nuovo.Immagine();
        // Without the sensor bits the coefficients stay as read: the points are saved as typed.
        ASSERT_EQ(e->TastoSalvaClick(), !c.ricalcolo) << messaggi.join(u'|').toStdString();
        // With the coefficients left as read, the equal points do no harm and the save went
        // through, so there is no refusal to check.
        if (!c.ricalcolo)
            continue;
        // The refusal comes before a file is made: not even a partial set may appear under the new
        // name.
        EXPECT_FALSE(QFileInfo::exists(nuovo.Immagine()));
        EXPECT_EQ(contenuto(set.Parametri()), prima);
        ASSERT_EQ(messaggi.size(), 1);
        const QString unita = e->Mis(0).Caption().trimmed();
        // The message gives both points in full, electrical value and pressure of each, since
        // either value of the pair may be the wrong one.
        EXPECT_EQ(messaggi[0], Testo(c.map ? "MAPOff" : "PressBenzOff", "SEGNALAZIONE.1") + QStringLiteral("\n\n")
                                   + shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(k.chiave),
                                                          {QString::number(k.elMinimo), QString::number(k.fisMinimo),
                                                           QString::number(k.elSpento), QString::number(k.fisSpento),
                                                           unita}));
    }
}

// The MAP needs both bits 1 and 5 of the second word: 0x02 lacks bit 5 and 0x22 has the two. The
// petrol sensor goes by bit 3 of the first word, set in 0x09 and not in 0x01. The third case
// carries the MAP's bits to show that they do not count for the petrol editor.
const CasoPressione CasiPressione[] = {
    {"MAP_without_bits_1_and_5", true, 0x01, 0x02, false},
    {"MAP_fitted_and_user_calibrated", true, 0x01, 0x22, true},
    {"petrol_without_bit_3", false, 0x01, 0x22, false},
    {"petrol_fitted", false, 0x09, 0x00, true},
};

INSTANTIATE_TEST_SUITE_P(SensoriOff, EditorPressioneOff, ::testing::ValuesIn(CasiPressione),
                         [](const ::testing::TestParamInfo<CasoPressione> &i) { return std::string(i.param.nome); });

// ---- the file cycle's failure table on each editor ---------------------------------------

enum class QualeEditor { TPS, MAP, PressBenz };

// Pairs an editor with one row of the shared table of file failures, so a row is tested the same
// way on the three screens.
struct CasoCicloSensore
{
    QualeEditor editor;
    provaciclo::CasoCiclo ciclo;
};

void PrintTo(const CasoCicloSensore &c, std::ostream *os)
{
    static constexpr const char *nomi[] = {"TPSOff", "MAPOff", "PressBenzOff"};
    *os << nomi[int(c.editor)] << ": " << c.ciclo.nome;
}

// Lets the shared file-cycle tests drive a sensor editor through one small interface. It does not
// own the editor, so it must not outlive the one passed to it.
class EditorSensoreInProva final : public provaciclo::EditorInProva
{
public:
    EditorSensoreInProva(QualeEditor quale, VideataOffline &e) : quale_(quale), e_(e) {}
    void File() override { e_.TastoFileClick(); }
    bool Salva() override { return e_.TastoSalvaClick(); }
    bool Esci() override { return e_.EsciClick(); }
    void Modifico(int valore) override
    {
        if (auto *t = dynamic_cast<TPSOff *>(&e_)) {
            // The throttle value needs a whole edit, started and confirmed, because its box is
            // locked otherwise and a started edit would keep the save button off.
            t->IniTarTPSClick();
            t->DatiTarTPS(2).setText(QString::number(valore));
            t->DatiTarTPS(2).LostFocus();
            t->ConfermaTPSClick();
        } else if (auto *pr = dynamic_cast<PressioneOff *>(&e_)) {
            pr->DatoEl(0).setText(QString::number(valore));
            // Setting the text does not move the focus, so the handler that takes the value over
            // is called by hand.
            pr->DatoEl(0).LostFocus();
        }
    }
    int Valore() const override
    {
        const ecu::Parametri &p = ecu::parametri();
        switch (quale_) {
        case QualeEditor::TPS:
            // Brings the ECU value back to the counts that Modifico types: an offset of 1600 is
            // 200.
            return int(p.OffsetTPS.Valore / 8);
        case QualeEditor::MAP:
            return int(p.ElMinimoMAP.Valore);
        case QualeEditor::PressBenz:
            return int(p.ElMinimoPBenz.Valore);
        }
        return 0;
    }
    bool Cambiamenti() const override
    {
        // Each editor compares its own parameters with the file, so the function has to match the
        // editor that was opened.
        return quale_ == QualeEditor::TPS  ? ControlloCambiamentiTPS()
             : quale_ == QualeEditor::MAP ? ControlloCambiamentiMAP()
                                          : ControlloCambiamentiPressBenz();
    }
    // The MAP editor names the set by its parameter member.
    QString PercorsoMostrato() const override
    {
        // Turned into the image's path, so that the table can compare one kind of name for the
        // three editors.
        return files::FileTaratura::DaPercorso(e_.PercorsoMostrato()).Immagine();
    }

private:
    // Must agree with the real class of e_: Valore and Cambiamenti go by this, while Modifico goes
    // by the type of the object.
    QualeEditor quale_;
    VideataOffline &e_;
};

class CicloSensori : public EditorSensoreOff, public ::testing::WithParamInterface<CasoCicloSensore>
{
};

TEST_P(CicloSensori, FailuresKeepTheSetAndTheEditPending)
{
    VideataOffline *e = nullptr;
    switch (GetParam().editor) {
    case QualeEditor::TPS:
        // The editor is kept as its base class, whose file, save and exit calls are enough for the
        // table.
        e = Apro<TPSOff>();
        break;
    case QualeEditor::MAP:
        e = Apro<MAPOff>();
        break;
    case QualeEditor::PressBenz:
        e = Apro<PressBenzOff>();
        break;
    }
    // The open must have gone without a message, or it would be counted with the messages of the
    // failure being tested.
    ASSERT_TRUE(messaggi.isEmpty());
    EditorSensoreInProva prova(GetParam().editor, *e);
    provaciclo::ProvoCasoCiclo(GetParam().ciclo,
                               {set, cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/NUOVA")), &salvaCome,
                                &risposte},
                               prova, 150);
}

std::vector<CasoCicloSensore> CasiCicloSensori()
{
    std::vector<CasoCicloSensore> casi;
    // Combines the three editors with every row of the table, so a new row is tested on each of
    // them without a change here.
    for (QualeEditor q : {QualeEditor::TPS, QualeEditor::MAP, QualeEditor::PressBenz})
        for (const provaciclo::CasoCiclo &c : provaciclo::CasiCiclo())
            casi.push_back({q, c});
    return casi;
}

std::string NomeCasoSensore(const ::testing::TestParamInfo<CasoCicloSensore> &i)
{
    static constexpr const char *nomi[] = {"TPSOff", "MAPOff", "PressBenzOff"};
    // The table's own naming function wants a parameter of its own type, so one is built around
    // the row. The editor's name goes in front because GoogleTest refuses repeated names, and each
    // row comes up three times.
    const ::testing::TestParamInfo<provaciclo::CasoCiclo> ciclo(i.param.ciclo, i.index);
    return std::string(nomi[int(i.param.editor)]) + "_" + provaciclo::NomeCaso(ciclo);
}

INSTANTIATE_TEST_SUITE_P(SensoriOff, CicloSensori, ::testing::ValuesIn(CasiCicloSensori()), NomeCasoSensore);

// ---- the other editions --------------------------------------------------------------------

TEST_F(EditorSensoreOff, OutsideKPW_NoSaveNoQuestionAndTheSetsOwnFilesStay)
{
    // The edition is set before the editors are opened, because they hide the save button
    // according to it.
    Edizione(QStringLiteral("93"));
    const files::FileTaratura solo = Set(QStringLiteral("SOLO"));
    CreoSet(solo);
    QFile::remove(solo.Parametri());
    // The content of the first set's parameter member, compared at the end of each round.
    const QByteArray parametri = provaciclo::Contenuto(set.Parametri());
    struct Caso { const char *nome; std::function<VideataOffline *()> apro; std::function<void(VideataOffline &)> modifico; };
    const Caso casi[] = {
        {"TPSOff", [this] { return Apro<TPSOff>(); },
         [](VideataOffline &e) { CalibroTPS(static_cast<TPSOff &>(e), 100, 900); }},
        {"MAPOff", [this] { return Apro<MAPOff>(); },
         [](VideataOffline &e) { Scrivo(static_cast<PressioneOff &>(e).DatoEl(0), 300); }},
        {"PressBenzOff", [this] { return Apro<PressBenzOff>(); },
         [](VideataOffline &e) { Scrivo(static_cast<PressioneOff &>(e).DatoEl(0), 300); }},
    };
    for (const Caso &c : casi) {
        // Tries the two ways of leaving a set, opening another one and closing the editor. Both
        // must drop the working copy.
        for (bool esci : {false, true}) {
            messaggi.clear();
            // A set with its own parameter member keeps it.
            apro = set.Immagine();
            auto e = c.apro();
            // isVisibleTo asks whether the button would show if the editor did, so the check holds
            // although the window is never shown.
            EXPECT_FALSE(e->TastoSalva.isVisibleTo(e)) << c.nome;
            c.modifico(*e);
            // The call is made directly, past the hidden button: the save itself has to refuse,
            // with a change pending.
            EXPECT_FALSE(e->TastoSalvaClick()) << c.nome;
            // A set opened from its image alone: the open makes its parameter file into the working
            // copy, never beside the image, and leaving the set drops the copy.
            apro = solo.Immagine();
            // Opens the second set over an unsaved change. The list of messages, checked at the
            // end of the round, proves that no question was asked.
            e->TastoFileClick();
            EXPECT_FALSE(QFileInfo::exists(solo.Parametri())) << c.nome;
            // Without a copy at this point, the later check that it is gone would pass for
            // nothing.
            ASSERT_TRUE(QFileInfo::exists(files::CopiaParametri(solo))) << c.nome;
            c.modifico(*e);
            apro = set.Immagine();
            if (esci)
                EXPECT_TRUE(e->EsciClick()) << c.nome;
            else
                e->TastoFileClick();
            EXPECT_FALSE(QFileInfo::exists(solo.Parametri())) << c.nome << " " << esci;
            EXPECT_FALSE(QFileInfo::exists(files::CopiaParametri(solo))) << c.nome << " " << esci;
            EXPECT_TRUE(messaggi.isEmpty()) << c.nome << ": " << messaggi.join(u'|').toStdString();
            // The edits made in this round must have left the set's own parameter member exactly
            // as it was.
            EXPECT_EQ(provaciclo::Contenuto(set.Parametri()), parametri) << c.nome;
        }
    }
}

TEST_F(EditorSensoreOff, MapOff_ASetOpenedFromItsImageAlone_NamesItsParameterMemberNotTheWorkingCopy)
{
    Edizione(QStringLiteral("93"));
    const files::FileTaratura solo = Set(QStringLiteral("SOLO"));
    CreoSet(solo);
    // Leaves the image without its parameter member, so the open has to make the working copy that
    // the caption must not show.
    QFile::remove(solo.Parametri());
    apro = solo.Immagine();
    auto e = Apro<MAPOff>();
    ASSERT_TRUE(QFileInfo::exists(files::CopiaParametri(solo)));
    EXPECT_TRUE(e->Letto()) << messaggi.join(u'|').toStdString();
    // The caption names the member that belongs to the set, even though no such file is on the
    // disk at this point.
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), solo.MembroParametri());
}

TEST_F(EditorSensoreOff, EscWithShiftCtrlOrAltDoesNothing)
{
    auto e = Apro<MAPOff>();
    // A pending change makes Esc ask a question. Without it, an Esc that was carried out would
    // leave no message to tell it from one that was ignored.
    Scrivo(e->DatoEl(0), 300);
    for (int maiuscole : {platform::shift::Shift, platform::shift::Ctrl, platform::shift::Alt}) {
        // KeyDown takes the key by reference and may set it to 0, so every round starts with a
        // fresh variable.
        int tasto = platform::key::Escape;
        e->KeyDown(tasto, maiuscole);
        EXPECT_TRUE(messaggi.isEmpty()) << maiuscole;
    }
    // Cancel keeps the editor open, so the checks that follow still have an object to look at.
    risposte = {shell::Risposta::Annulla};
    int tasto = platform::key::Escape;
    e->KeyDown(tasto, 0);
    // A key set to 0 has been dealt with and goes no further.
    EXPECT_EQ(tasto, 0);
    EXPECT_EQ(messaggi.size(), 1);   // Esc alone asks
}

} // namespace

namespace {

struct CasoDisposizioneOff
{
    const char *nome;
    const char *lingua;
    int editor;   // 0 TPSOff, 1 MAPOff, 2 PressBenzOff
};

void PrintTo(const CasoDisposizioneOff &c, std::ostream *os)
{
    *os << c.nome;
}

// Adds nothing to the editors' fixture but the parameter: its set is what gives the screens real
// texts to lay out.
class DisposizioneOff : public EditorSensoreOff, public ::testing::WithParamInterface<CasoDisposizioneOff>
{
};

} // namespace

// Every text fits and nothing overlaps on the editor with its set open (TPSOff also while it
// edits the calibration).
TEST_P(DisposizioneOff, TextsFitAndNothingOverlaps)
{
    const CasoDisposizioneOff &c = GetParam();
    // The language is chosen before the editor is made, so the captions measured are those of the
    // case.
    provaschermi::Lingua(cartella, QString::fromLatin1(c.lingua));
    // The casts are needed because the branches give pointers to different classes, which the
    // conditional operator cannot join by itself.
    VideataOffline *e = c.editor == 0 ? static_cast<VideataOffline *>(Apro<TPSOff>())
                        : c.editor == 1 ? static_cast<VideataOffline *>(Apro<MAPOff>())
                                        : static_cast<VideataOffline *>(Apro<PressBenzOff>());
    // A fixed size keeps the result the same on every display.
    e->resize(1000, 700);
    e->show();
    // Makes sure that the controls are really shown; a hidden screen would have no overlap to
    // report.
    ASSERT_TRUE(e->TastoFile.isVisibleTo(e) && e->Esci.isVisibleTo(e));
    // The defects are joined and compared with an empty text, so a failure prints the whole list
    // and not just a count.
    EXPECT_EQ(provaschermi::DifettiDisposizione(*e).join(u'\n').toStdString(), "") << "open";
    if (auto *tps = dynamic_cast<TPSOff *>(e)) {
        // The edit shows Confirm and the longer instructions, so the layout is measured again in
        // this state.
        tps->IniTarTPSClick();
        EXPECT_EQ(provaschermi::DifettiDisposizione(*e).join(u'\n').toStdString(), "") << "editing";
    }
}

INSTANTIATE_TEST_SUITE_P(SensoriOff, DisposizioneOff,
                         ::testing::Values(CasoDisposizioneOff{"TPSOffEnglish", "INGLESE", 0},
                                           CasoDisposizioneOff{"TPSOffItalian", "ITALIANO", 0},
                                           CasoDisposizioneOff{"MAPOffEnglish", "INGLESE", 1},
                                           CasoDisposizioneOff{"MAPOffItalian", "ITALIANO", 1},
                                           CasoDisposizioneOff{"PressBenzOffEnglish", "INGLESE", 2},
                                           CasoDisposizioneOff{"PressBenzOffItalian", "ITALIANO", 2}),
                         [](const ::testing::TestParamInfo<CasoDisposizioneOff> &i) { return std::string(i.param.nome); });
