// The offline changeover editor on calibration file sets made by the tests: the load on its
// open dialog, a set that cannot be read, editing that only reformats, the advanced page
// holding FILE and SALVA, SALVA in place, under a new name and with item 17 above 100 %, a
// cancelled save, ESCI and FILE with invalid values, a saved set reopened, the file cycle's
// failure table and the other editions.
#include "screens/sensors/AmbienteEditoriOff.h"

#include "ecu/changeover/SetCommutazione.h"
#include "files/CicloInProva.h"
#include "platform/forms/NumberFormat.h"
#include "platform/forms/Pointer.h"
#include "screens/changeover/CommutazioneOff.h"

#include <QFileInfo>

namespace commutazioneofftest {

using namespace screens;
using namespace provasensori;

namespace {

// The colour a box's background is expected to have after SALVA refuses its value.
constexpr platform::Colour Rosso = platform::Rgb(255, 0, 0);
// Raw record words in item order, not the values shown. Item 3 holds 52 and shows as 10, since
// that item stores five counts per unit. Item 17 holds 29491, which is 90 % of 32768.
constexpr int Parole[21] = {10, 557, 566, 52, 27, 1000, 4000, 1100, 800, 5000, 1200,
                            15, 50, 10, 25, 300, 1000, 29491, 31130, 850, 509};

class EditorCommutazioneOff : public AmbienteEditoriOff
{
protected:
    // The base set-up runs first because CreoSet needs its folder and set. The changeover state is
    // global, so it is reset here and again in TearDown to keep one test's values out of the next.
    // The C locale and the point separator are fixed because the tests compare literal texts such
    // as "30.0".
    void SetUp() override
    {
        AmbienteEditoriOff::SetUp();
        QLocale::setDefault(QLocale::c());
        shell::stato().SeparatoreDecimale = u'.';
        ecu::commutazione().reset();
        CreoSet(set);
    }
    void TearDown() override
    {
        ecu::commutazione().reset();
        AmbienteEditoriOff::TearDown();
    }
    // Writes the 21 words and the percentage of record 223 into the parameter member, then
    // rebuilds the image from it so that both members agree before a test compares them. The
    // ASSERT returns from this helper alone; called from SetUp, its fatal failure also makes
    // GoogleTest skip the test body.
    void CreoSet(const files::FileTaratura &s, int percento = 90)
    {
        std::vector<std::pair<int, double>> r;
        for (int i = 0; i < 21; ++i)
            r.push_back({ecu::RecordCommutazione(i), Parole[i]});
        r.push_back({223, percento});
        CreoSetDa(s, {});
        for (auto [n, v] : r)
            ScrivoRecord(s.Parametri(), n, v);
        ASSERT_EQ(ecu::images::ConvertoImmagineInS19(s.Parametri(), files::Base(s.Immagine())), 0);
    }
    CommutazioneOff *Apro() { return AmbienteEditoriOff::Apro<CommutazioneOff>(); }
    // Setting the text does not commit it. LostFocus, called directly so that no real focus is
    // needed, stores the value among the parameters and reformats the box.
    static void Scrivo(CommutazioneOff &e, int voce, const QString &testo)
    {
        e.DatoComm(voce).setText(testo);
        e.DatoComm(voce).LostFocus();
    }
};

} // namespace

TEST_F(EditorCommutazioneOff, Open_ShowsTheSet_OnlyFileAndExitWithoutOne)
{
    // With no path to give back, the open dialog counts as cancelled, and the editor must still
    // open with FILE and ESCI usable.
    apro.clear();
    auto *e = Apro();
    EXPECT_FALSE(e->FileCaricato());
    EXPECT_FALSE(e->BoxCom(0).Enabled());
    EXPECT_FALSE(e->Avanzate.Enabled());
    EXPECT_FALSE(e->TastoSalva.Enabled());
    EXPECT_TRUE(e->TastoFile.Enabled() && e->Esci.Enabled());

    apro = set.Immagine();
    e->TastoFileClick();
    EXPECT_TRUE(e->FileCaricato());
    EXPECT_TRUE(e->BoxCom(0).Enabled() && e->Avanzate.Enabled() && e->TastoSalva.Enabled());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Immagine());
    EXPECT_EQ(e->DatoComm(1).Text(), "30.0");
    // The word 52 at five counts per unit is 10.4, shown without decimals.
    EXPECT_EQ(e->DatoComm(3).Text(), "10");
    EXPECT_EQ(e->DatoComm(17).Text(), "90.0");   // record 223 over record 219
    // The upper limit lies above 100 %, which is why the later save with 150 is accepted.
    EXPECT_EQ(e->DatoComm(17).toolTip(), "50.0...199.0");
    EXPECT_EQ(e->Caption(), Testo("CommutazioneOff", "CAPTION"));
    EXPECT_TRUE(messaggi.isEmpty());
}

TEST_F(EditorCommutazioneOff, SetNotRead_PagesStayDisabled)
{
    QFile::remove(set.Parametri());
    apro = set.Mappe();   // the map member picked: no parameter member is made
    auto *e = Apro();
    EXPECT_FALSE(e->FileCaricato());
    EXPECT_FALSE(e->BoxCom(0).Enabled());
    EXPECT_FALSE(e->Avanzate.Enabled());
    EXPECT_FALSE(e->TastoSalva.Enabled());
    // A failed load must not count as an edit.
    EXPECT_FALSE(e->Cambiamenti());
}

TEST_F(EditorCommutazioneOff, LeavingABox_OnlyReformats_AdvancedPageHoldsFileAndSave)
{
    auto *e = Apro();
    // Taken after opening, so that a beep from the edit alone would change the count.
    const int bip = platform::beepCount();
    Scrivo(*e, 4, QStringLiteral("60"));   // not below item 3: no check offline
    // Leaving a box pads its text to eight characters, while a load does not. Tests that read an
    // edited box therefore trim it or expect the spaces.
    EXPECT_EQ(e->DatoComm(4).Text(), "      60");
    EXPECT_EQ(ecu::parametri().ParametriCommutazione[4].Valore, 60);
    EXPECT_EQ(platform::beepCount(), bip);
    EXPECT_TRUE(e->Cambiamenti());

    e->Avanzate.Click();
    EXPECT_FALSE(e->TastoFile.Enabled() || e->TastoSalva.Enabled() || e->Esci.Enabled());
    e->TastoAnnullaR.Click();
    EXPECT_TRUE(e->TastoFile.Enabled() && e->TastoSalva.Enabled() && e->Esci.Enabled());
    // The page is left once by cancel and once by OK, because either way out has to release the
    // buttons.
    e->Avanzate.Click();
    e->TastoOKR.Click();
    EXPECT_TRUE(e->TastoFile.Enabled() && e->TastoSalva.Enabled());
}

TEST_F(EditorCommutazioneOff, SaveInPlace_AndUnderANewName_RecordsAndImage_OldSetUntouched)
{
    auto *e = Apro();
    Scrivo(*e, 3, QStringLiteral("20"));
    salvaCome = set.Immagine();
    ASSERT_TRUE(e->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
    // 20 at five counts per unit gives 100.
    EXPECT_EQ(R(set, 204), QByteArray("000100"));
    // A word recomputed from its rounded text could change without any edit: 52, shown as 10,
    // would come back as 50.
    EXPECT_EQ(R(set, 205), QByteArray("000027"));   // untouched: the word as read
    EXPECT_EQ(RecordImmagine(set, 204), QByteArray("000100"));
    EXPECT_FALSE(e->Cambiamenti());
    // One dialog for opening and one for saving: saving in place still asks for the name.
    EXPECT_EQ(dialoghi, 2);

    const QByteArray vecchio = R(set, 219);
    const files::FileTaratura nuovo = Set(QStringLiteral("NUOVO"));
    // 150 % of 32768 is 49152, too large for a signed 16-bit word. Record 219 is therefore held at
    // 32767, and record 223 carries the true percentage.
    Scrivo(*e, 17, QStringLiteral("150"));
    salvaCome = nuovo.Immagine();
    ASSERT_TRUE(e->TastoSalvaClick());
    EXPECT_EQ(R(nuovo, 219), QByteArray("032767"));
    EXPECT_EQ(R(nuovo, 223), QByteArray("000150"));
    EXPECT_EQ(RecordImmagine(nuovo, 223), QByteArray("000150"));
    EXPECT_EQ(R(set, 219), vecchio);
    EXPECT_EQ(R(set, 223), QByteArray("000090"));
    // After a save under a new name the editor works on the new set, so a later save or exit
    // concerns that one.
    EXPECT_EQ(files::fileOffline(), nuovo.Immagine());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), nuovo.Immagine());

    // Reopened: the values saved.
    apro = nuovo.Immagine();
    e->TastoFileClick();
    // Record 219 alone would give about 100 %, so 150.0 shows that the load takes record 223.
    EXPECT_EQ(e->DatoComm(17).Text(), "150.0");
    EXPECT_EQ(e->DatoComm(3).Text(), "20");
    EXPECT_FALSE(e->Cambiamenti());
}

TEST_F(EditorCommutazioneOff, CancelledSave_KeepsTheEdits)
{
    auto *e = Apro();
    Scrivo(*e, 0, QStringLiteral("12"));
    // An empty path cancels the save dialog. The edit must stay pending, with the current file and
    // the stored record as they were.
    salvaCome.clear();
    EXPECT_FALSE(e->TastoSalvaClick());
    EXPECT_TRUE(e->Cambiamenti());
    EXPECT_EQ(e->DatoComm(0).Text().trimmed(), "12");
    EXPECT_EQ(files::fileOffline(), set.Immagine());
    EXPECT_EQ(R(set, 201), QByteArray("000010"));
}

TEST_F(EditorCommutazioneOff, InvalidValues_SaveMarksThem_FileAndExitYesTellAndStay)
{
    auto *e = Apro();
    // 999 C as the temperature for changing back: SALVA marks the box and tells its range.
    const auto &voci = p.ParametriCommutazione;
    // Builds the expected out-of-range message. The limits come from the loaded parameters in the
    // item's own format, while the value is passed as the box shows it after reformatting, so 999
    // becomes "999.0".
    const auto campo = [&](int voce, const char *testo, const char *unita) {
        return Testo("SEGNALAZIONI", "FUORILIMITI_CAMPO")
            .arg(e->NomeVoce(voce), QString::fromLatin1(testo),
                 platform::formatNumber(voci[std::size_t(voce)].Minimo, voci[std::size_t(voce)].Formato),
                 platform::formatNumber(voci[std::size_t(voce)].Massimo, voci[std::size_t(voce)].Formato) + u' '
                     + QString::fromUtf8(unita));
    };
    Scrivo(*e, 20, QStringLiteral("999"));
    salvaCome = set.Immagine();
    const int dialoghiPrima = dialoghi;
    EXPECT_FALSE(e->TastoSalvaClick());
    EXPECT_EQ(messaggi, QStringList({campo(20, "999.0", "°C")}));
    EXPECT_EQ(e->DatoComm(20).BackColor(), Rosso);
    // The values are checked before the save dialog is raised, so a refused save leaves the count
    // unchanged.
    EXPECT_EQ(dialoghi, dialoghiPrima);
    e->TastoAnnullaR.Click();
    Scrivo(*e, 20, QStringLiteral("40"));
    messaggi.clear();

    Scrivo(*e, 9, QStringLiteral("100"));   // below 2000
    EXPECT_FALSE(e->TastoSalvaClick());
    const QString limiti = campo(9, "100", "rpm");
    EXPECT_EQ(messaggi, QStringList({limiti}));
    EXPECT_TRUE(e->AvanzataAperta());
    EXPECT_EQ(e->DatoComm(9).BackColor(), Rosso);
    EXPECT_EQ(dialoghi, dialoghiPrima);
    // Cancelling the page does not bring back 5000. The 100 was entered before the page opened, so
    // it is still there for the exit below to refuse.
    e->TastoAnnullaR.Click();

    const QString informazione = Testo("CommutazioneOff", "SEGNALAZIONE.1");
    const QString domanda = Testo("SEGNALAZIONI", "SEGNALAZIONE_57");
    messaggi.clear();
    // Yes to the save question starts a save, which fails on the limits. The messages come in that
    // order: question, range, then the notice, and the editor stays open.
    risposte = {shell::Risposta::Si};
    EXPECT_FALSE(e->EsciClick());
    EXPECT_EQ(messaggi, QStringList({domanda, limiti, informazione}));
    EXPECT_EQ(R(set, 210), QByteArray("005000"));

    e->TastoAnnullaR.Click();
    messaggi.clear();
    risposte = {shell::Risposta::Si};
    // FILE takes the same path as ESCI: as the pending edits could not be saved, the current set
    // is kept.
    EXPECT_EQ(e->TastoFileClick(), files::CicloOffline::EsitoFile::Tenuto);
    EXPECT_EQ(messaggi, QStringList({domanda, limiti, informazione}));
    EXPECT_TRUE(e->Cambiamenti());
    EXPECT_EQ(files::fileOffline(), set.Immagine());
}

// Offline a box left only reformats: the box SALVA marks for a pair out of order is told from
// its own side, and the other box of the pair can be mended from there.
TEST_F(EditorCommutazioneOff, PairOutOfOrder_SaveMarksTheBoxItIsToldFrom_TheOtherBoxMendsIt)
{
    auto *e = Apro();
    const QString freddo = e->DatoComm(1).Text().trimmed();
    // Item 1 already stands at 30.0, so this makes the pair equal. Equal counts as out of order:
    // item 1 must be strictly below item 2.
    Scrivo(*e, 2, QStringLiteral("30"));
    salvaCome = set.Immagine();
    EXPECT_FALSE(e->TastoSalvaClick());
    EXPECT_EQ(messaggi, QStringList({Testo("SEGNALAZIONI", "FUORIORDINE_SOTTO")
                                         .arg(e->NomeVoce(1), e->NomeVoce(2), freddo + QStringLiteral(" °C"),
                                              QStringLiteral("30.0 °C"))}));
    EXPECT_EQ(e->DatoComm(1).BackColor(), Rosso);
    // Leaving the marked box again must not repeat the message, or the user could not move on to
    // the other box undisturbed.
    e->DatoComm(1).LostFocus();
    EXPECT_EQ(messaggi.size(), 1);
    Scrivo(*e, 2, QStringLiteral("50"));
    EXPECT_TRUE(e->ControlloDatiCommutazione());
    EXPECT_EQ(messaggi.size(), 1);
}

TEST_F(EditorCommutazioneOff, ExitNo_DropsTheEdits_Closes)
{
    auto *e = Apro();
    Scrivo(*e, 0, QStringLiteral("12"));
    // Answering No lets the exit go ahead without saving, so the record on disk keeps its 10.
    risposte = {shell::Risposta::No};
    EXPECT_TRUE(e->EsciClick());
    EXPECT_EQ(R(set, 201), QByteArray("000010"));
}

TEST_F(EditorCommutazioneOff, OutsideKPW_NoSaveNoQuestion)
{
    // Set before opening, so that the editor is built for this edition.
    Edizione(QStringLiteral("93"));
    auto *e = Apro();
    // isVisibleTo asks whether the button would show if the editor were shown, so the result does
    // not depend on the window being on screen.
    EXPECT_FALSE(e->TastoSalva.isVisibleTo(e));
    EXPECT_FALSE(e->TastoSalva.Enabled());
    Scrivo(*e, 0, QStringLiteral("12"));
    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(messaggi.isEmpty());
}

// ---- the file cycle's failure table ------------------------------------------------------

namespace {

// Adapts the editor to the interface of the shared failure table. Edits go through item 0 as a
// user would make them, while Valore reads the stored parameter rather than the box text. The
// editor is held by reference and must outlive the adapter.
class CommutazioneOffInProva final : public provaciclo::EditorInProva
{
public:
    explicit CommutazioneOffInProva(CommutazioneOff &e) : e_(e) {}
    void File() override { e_.TastoFileClick(); }
    bool Salva() override { return e_.TastoSalvaClick(); }
    bool Esci() override { return e_.EsciClick(); }
    void Modifico(int valore) override
    {
        e_.DatoComm(0).setText(QString::number(valore));
        e_.DatoComm(0).LostFocus();
    }
    int Valore() const override { return int(ecu::parametri().ParametriCommutazione[0].Valore); }
    bool Cambiamenti() const override { return e_.Cambiamenti(); }
    QString PercorsoMostrato() const override { return e_.PercorsoMostrato(); }

private:
    CommutazioneOff &e_;
};

// Joins the editor fixture to the table's parameter, so every case starts from a freshly made set.
class CicloCommutazioneOff : public EditorCommutazioneOff, public ::testing::WithParamInterface<provaciclo::CasoCiclo>
{
};

} // namespace

TEST_P(CicloCommutazioneOff, FailuresKeepTheSetAndTheEditPending)
{
    auto *e = Apro();
    ASSERT_TRUE(messaggi.isEmpty());
    CommutazioneOffInProva prova(*e);
    // The table receives the current set, a path for a new one, and pointers to the save path and
    // the queued answers, so that it can steer the dialogs itself.
    provaciclo::ProvoCasoCiclo(GetParam(),
                               {set, cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/NUOVA")), &salvaCome,
                                &risposte},
                               prova, 25);
}

INSTANTIATE_TEST_SUITE_P(CommutazioneOff, CicloCommutazioneOff, ::testing::ValuesIn(provaciclo::CasiCiclo()),
                         provaciclo::NomeCaso);

}  // namespace commutazioneofftest
