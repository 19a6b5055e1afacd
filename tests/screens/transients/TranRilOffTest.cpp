// The offline transient editor on calibration file sets of both families made by the tests:
// the load with its open dialog, an unreadable set, the key filters of every kind of box, the
// editors (which change Valore only), SALVA's checks in their order, SALVA under the same and
// a new path, the file cycle's failure table, MEMORIZZA and RIPRISTINA, the other editions,
// Esc, the menu's option 8 offline and the layout in both languages.
#include "screens/DifettiDisposizione.h"
#include "screens/sensors/AmbienteEditoriOff.h"

#include "ecu/transients/SetTransitori.h"
#include "files/CicloInProva.h"
#include "files/FileTaratura.h"
#include "kline/StatoLink.h"
#include "screens/transients/TranRilOff.h"
#include "screens/transients/VisualizzoTranRil.h"
#include "shell/Testi.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <map>

namespace tranrilofftest {

using namespace screens;
using namespace provasensori;

namespace {

// Runs the offline editor against calibration sets written to disk for each test. Classica and
// Film describe a set as record numbers with values, CreoSet turns them into files, Apro opens the
// editor on them, and Batto and Cella type as a user would. An edit goes from a control to p, and
// TastoSalvaClick checks it and writes it to the records, which the tests read back from the
// files. The dialogs are answered through apro, salvaCome and risposte, which must be set before
// the click that asks; messaggi and dialoghi collect what was shown.
constexpr platform::Colour Bianco = platform::Rgb(255, 255, 255);
// Background of a box whose value a check has refused; an accepted box is Bianco.
constexpr platform::Colour Rosso = platform::Rgb(255, 0, 0);
using T = TelaioTranRil;

// The software identifier "SW00000vXX" (version v, one digit) in records 3..7.
std::map<int, double> Software(int versione)
{
    // Each record holds two ASCII characters: 0x5357 is "SW", 0x5858 is "XX". Adding the version
    // to 0x3030 changes the second character, so 9 gives 0x3039, "09"; a version above 9 would
    // leave the digits.
    return {{3, 0x5357}, {4, 0x3030}, {5, 0x3030}, {6, 0x3030 + versione}, {7, 0x5858}};
}

// A plausible classic set: thresholds 40 + 25 i, flows 0 % + 3 % i, releases -(30 + 20 i),
// release flows 7 % down; exit thresholds -20 and 30, hold 5 and fade 7 (record 193 = 12), the
// release hold 3 and fade 7 (194 = 10), the throttle maximum 2601, enabled; the changeover in
// use (162 = 1) with the throttle sensor and probe 1 (163 = 0x11); the cold start -20 %
// between 11.8 and 78.6 degrees.
std::map<int, double> Classica(int segnale = 1, int sensori = 0x11)
{
    std::map<int, double> m = Software(9);
    // The flows are stored as 1024 for 0 %, with 1 % worth 10.24. The step of 31 is 3 % rounded
    // up, so column 2 holds 1086, which reads as 6.1 % and not 6.
    for (int i = 0; i < 16; ++i) {
        m[417 + i] = 40 + 25 * i;
        m[433 + i] = 1024 + 31 * i;
        m[449 + i] = -(30 + 20 * i);
        m[465 + i] = 1100 - 13 * i;
    }
    // Records 193 and 194 hold the hold and the fade added together, not the fade alone: 5 + 7 =
    // 12 and 3 + 7 = 10. The cold start's 819 is about 80 % of 1024, that is -20 %.
    m.insert({{195, -20}, {197, 8}, {191, 5}, {193, 12}, {196, 30}, {198, 6}, {192, 3}, {194, 10}, {190, 1},
              {199, 2601}, {162, segnale}, {163, sensori}, {164, 2}, {320, 819}, {321, 540}, {322, 600}});
    // The two arrays run in parallel: entry i is the value of DatiRitorno[i] and the record it
    // lives in, and the records are not in sequence. Entry 7 is again hold plus fade: record 344
    // holds 500, which is the hold of 200 in record 343 and a fade of 300.
    const int ritorno[] = {1200, 1500, 1234, 2500, 4, 922, 200, 500, -150, 6, 4200, 2600};
    const int record[] = {225, 226, 227, 330, 331, 340, 343, 344, 341, 342, 345, 346};
    for (int i = 0; i < 12; ++i)
        m[record[i]] = ritorno[i];
    return m;
}

// A film-model set: X film -300 and 420, durations 12 and 20, the window 8, the delay 35, the
// end speed 8000, the type 1; the changeover in use and the same cold start.
std::map<int, double> Film()
{
    // Starts from the classic records, so the software identifier, changeover, sensors and cold
    // start come along; insert_or_assign replaces a record even if the classic set already has it.
    std::map<int, double> m = Classica();
    m.insert_or_assign(188, -300);
    m.insert_or_assign(189, 12);
    m.insert_or_assign(185, 420);
    m.insert_or_assign(186, 20);
    m.insert_or_assign(372, 8);
    m.insert_or_assign(250, 35);
    m.insert_or_assign(184, 8000);
    m.insert_or_assign(187, 1);
    return m;
}

class TranRilOffTest : public AmbienteEditoriOff
{
protected:
    // The transient state and the grid position are shared by all the tests of the process, so
    // they are put back to their starting state before the set is written. The base runs first,
    // because the set needs what it prepares.
    void SetUp() override
    {
        AmbienteEditoriOff::SetUp();
        ecu::statoTransitori().reset();
        shell::stato().RigaGriglia = shell::stato().ColonnaGriglia = -1;
        CreoSet(set, Classica());
    }
    // The transient state is cleared on the way out too, so that tests of other fixtures do not
    // inherit it.
    void TearDown() override
    {
        AmbienteEditoriOff::TearDown();
        ecu::statoTransitori().reset();
    }
    // Writes the records into the parameter file and builds the image from it last, since the
    // image must carry the final records. The addresses are compared, so only the fixture's own
    // set is renamed for the edition. In that case s refers to the same object and the lines below
    // already see the new paths. A failed ASSERT here ends this helper and not the calling test.
    void CreoSet(const files::FileTaratura &s, const std::map<int, double> &record)
    {
        // The test's set made after the edition changed carries that edition's extensions,
        // and it is the set the dialog answers.
        if (&s == &set) {
            set = files::FileTaratura::DaPercorso(set.Immagine());
            apro = set.Immagine();
        }
        CreoSetDa(s, {});
        for (auto [n, v] : record)
            ScrivoRecord(s.Parametri(), n, v);
        ASSERT_EQ(ecu::images::ConvertoImmagineInS19(s.Parametri(), files::Base(s.Immagine())), 0);
    }
    // The editor with the set open: FILE pressed by the test, or by the editor once shown and
    // active (the focus and the keys then reach its controls).
    TranRilOff *Apro(bool mostrato = false)
    {
        return mostrato ? AproMostrato<TranRilOff>(1100, 750) : AmbienteEditoriOff::Apro<TranRilOff>();
    }
    // A value typed into a box that has the focus, then the box left with Tab.
    static void Batto(platform::TextBox &box, const QString &testo)
    {
        // Space goes first because the key filter empties the box on it, so the text replaces the
        // old value instead of being added to it. Tab then makes the box lose the focus, which is
        // when the value is stored.
        box.setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&box, Qt::Key_Space);
        QTest::keyClicks(&box, testo);
        QTest::keyClick(&box, Qt::Key_Tab);
    }
    // A value cell clicked, its editor given the text.
    static void Cella(TranRilOff &e, platform::Grid &g, int riga, int colonna, const QString &testo)
    {
        // Moves the focus off the grid first, so that the click brings it in afresh and opens the
        // cell editor. The text is left uncommitted: the caller presses Return to store it, or
        // leaves the editor to drop it.
        e.Esci.setFocus(Qt::OtherFocusReason);
        // The rectangle of a grid item is in the coordinates of the viewport, so the click is sent
        // there and not to the grid.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualItemRect(g.item(riga, colonna)).center());
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_Space);
        QTest::keyClicks(editor, testo);
    }
    static QList<QByteArray> Records(const QString &file)
    {
        QList<QByteArray> r;
        const QByteArray testo = provaciclo::Contenuto(file);
        // A record takes 8 bytes, 6 of text and 2 that end it, so record n is entry n - 1 of the
        // list. An incomplete record at the end is left out.
        for (qsizetype i = 0; i + 8 <= testo.size(); i += 8)
            r << testo.mid(i, 6);
        return r;
    }
};

} // namespace

// ---- load and open ---------------------------------------------------------------------------

TEST_F(TranRilOffTest, Load_TheDialogAtOnce_TabsByFamily_TheSetShown)
{
    for (const char *edizione : {"93 KPW", "V93M KPW"}) {
        SCOPED_TRACE(edizione);
        Edizione(QString::fromLatin1(edizione));
        const bool film = shell::edizione().EdizioneV93M;
        // The edition comes first: CreoSet derives the file extensions from it, and the dialog
        // then answers with the renamed set.
        CreoSet(set, film ? Film() : Classica());
        dialoghi = 0;
        TranRilOff *e = Apro(true);
        EXPECT_EQ(dialoghi, 1);
        ASSERT_TRUE(e->FileLetto());
        EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Immagine());
        EXPECT_EQ(e->Caption(), Testo("TranRilOff", "CAPTION"));
        EXPECT_EQ(e->LabtrM(0).Caption(), Testo("TranRil", "LABTRM.0"));
        EXPECT_EQ(e->TipoTrans(1).Caption(), Testo("TranRil", "TIPOTRANS.1"));
        EXPECT_EQ(e->Cartelle.TabCaption(T::SchedaFreddo), Testo("TranRilOff", "CARTELLE.3"));
        for (int i : {T::SchedaTransitori, T::SchedaRilasci})
            EXPECT_EQ(e->Cartelle.TabVisible(i), !film) << i;
        for (int i : {T::SchedaFilm, T::SchedaAnelloAperto})
            EXPECT_EQ(e->Cartelle.TabVisible(i), film) << i;
        // The open-loop tab holds nothing here.
        EXPECT_TRUE(e->Cartelle.Page(T::SchedaAnelloAperto).findChildren<QWidget *>().isEmpty());
        for (QWidget *w : std::initializer_list<QWidget *>{&e->SalvaConf, &e->Ripristina, &e->TastoFile, &e->TastoSalva,
                                                            &e->BoxTR, &e->Cartelle})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        if (film) {
            // Record 188 holds -300, tenths with the sign turned, so the box shows 30. The delay
            // of 35 steps of 0.008 is 0.28, shown as 0.3.
            EXPECT_EQ(e->DatoTR(0).Text().trimmed(), QStringLiteral("30"));
            EXPECT_EQ(e->DatoTR(3).Text().trimmed(), QStringLiteral("0.3"));
            EXPECT_TRUE(e->TipoTrans(1).Value());
        } else {
            EXPECT_EQ(e->Transit.TextMatrix(1, 2), QStringLiteral("90"));
            // The fade is the stored sum less the hold: record 193 holds 12, record 191 holds 5,
            // so 7 is shown.
            EXPECT_EQ(e->Soglia(3).Text().trimmed(), QStringLiteral("7"));
            EXPECT_TRUE(e->Soglia(10).Enabled());
        }
        EXPECT_EQ(e->DatoFreddo(0).Text().trimmed(), QStringLiteral("-20.0"));
        EXPECT_EQ(e->DatoRComm(3).Text().trimmed(), QStringLiteral("2500"));
        EXPECT_FALSE(e->TransAltro.Visible());
        EXPECT_TRUE(messaggi.isEmpty());
        delete e;
    }
}

TEST_F(TranRilOffTest, ThrottleMaximum_ReadOnlyUpToTheSetsSoftware8_NotSaved)
{
    // The set's own version decides, whatever ECU was last connected.
    kline::stato().VersioneSoftware = 9;
    std::map<int, double> record = Classica();
    // 0x3038 is "08", which makes this a set of software 8 while the link state above says 9.
    record.insert_or_assign(6, 0x3038);
    CreoSet(set, record);
    TranRilOff *e = Apro();
    ASSERT_TRUE(e->FileLetto());
    EXPECT_FALSE(e->Soglia(10).Enabled());
    // Written straight into p, since the box is disabled. The save still succeeds and has to leave
    // record 199 at its 2601.
    p.SoglieTranRil[10].Valore = 80;
    salvaCome = set.Immagine();
    ASSERT_TRUE(e->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
    EXPECT_EQ(R(set, 199), QByteArray("002601"));
}

TEST_F(TranRilOffTest, OpenCancelledOrSetUnreadable_TheEditorDisabled)
{
    // With no path in apro the dialog answers as if it had been cancelled.
    apro.clear();
    TranRilOff *e = Apro();
    EXPECT_FALSE(e->FileLetto());
    EXPECT_FALSE(e->BoxTR.Enabled());
    for (platform::CommandButton *b : {&e->TastoSalva, &e->SalvaConf, &e->Ripristina})
        EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(e->TastoFile.Enabled());
    EXPECT_TRUE(messaggi.isEmpty());

    // A set whose map file cannot be read whole is refused with the file and line named.
    const files::FileTaratura rotto = Set(QStringLiteral("ROTTO"));
    CreoSet(rotto, Classica());
    // Spoils one record of the map file after the set is complete, so the parameter file and the
    // image are still sound and the refusal can come from the map file alone.
    ecu::FileRecord(rotto.Mappe()).Scrivo(35, "xx12ab");
    apro = rotto.Immagine();
    e->TastoFileClick();
    EXPECT_FALSE(e->FileLetto());
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(Testo("TranRilOff", "SEGNALAZIONE.1") + u'\n')) << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains(QStringLiteral("ROTTO.A93, line 35"))) << messaggi[0].toStdString();
    EXPECT_TRUE(files::fileOffline().isEmpty());
    EXPECT_FALSE(e->BoxTR.Enabled());
    EXPECT_FALSE(e->TastoSalva.Enabled());

    // A set without its map file is read whole from its parameter file: the engine-speed
    // breakpoints stay as they were.
    messaggi.clear();
    QFile::remove(rotto.Mappe());
    CreoSet(rotto, Classica());
    QFile::remove(rotto.Mappe());
    // A mark that differs from what a normal load would give; finding it again after the load
    // shows that the breakpoints were not touched.
    ecu::parametri().BreakpointGiri[0] = 777;
    e->TastoFileClick();
    EXPECT_TRUE(e->FileLetto());
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), rotto.Immagine());
    EXPECT_EQ(ecu::parametri().BreakpointGiri[0], 777);
    EXPECT_TRUE(e->BoxTR.Enabled());
    EXPECT_TRUE(e->TastoSalva.Enabled());
}

TEST_F(TranRilOffTest, OutsideKpw_NoFileNoSaveNoQuestion_TheSetsFilesUnchangedAfterEsci)
{
    Edizione(QStringLiteral("93"));
    // The contents are taken before the editor opens, so that a write during the load would show
    // up as well as one on save or exit.
    const QByteArray immagine = provaciclo::Contenuto(set.Immagine()), parametri = provaciclo::Contenuto(set.Parametri()),
                     mappe = provaciclo::Contenuto(set.Mappe());
    TranRilOff *e = Apro(true);
    ASSERT_TRUE(e->FileLetto());
    // Asks whether the control would be seen with the editor shown, so a control hidden on purpose
    // is told from one whose window is not up yet.
    EXPECT_FALSE(e->TastoFile.isVisibleTo(e));
    EXPECT_FALSE(e->TastoSalva.isVisibleTo(e));
    EXPECT_FALSE(e->TipoTrans(0).isVisibleTo(e));
    EXPECT_FALSE(e->DatoRComm(9).isVisibleTo(e));
    // A real pending edit is needed here: without it the exit would have nothing to ask about and
    // the test would prove nothing about the missing question.
    Batto(e->DatoFreddo(0), QStringLiteral("-10"));
    EXPECT_TRUE(e->Cambiamenti());
    EXPECT_FALSE(e->TastoSalvaClick());
    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
    EXPECT_EQ(provaciclo::Contenuto(set.Immagine()), immagine);
    EXPECT_EQ(provaciclo::Contenuto(set.Parametri()), parametri);
    EXPECT_EQ(provaciclo::Contenuto(set.Mappe()), mappe);
}

// ---- keys --------------------------------------------------------------------------------------

namespace {

// One entry for each box whose filter is tried; where a number follows the name it is the index in
// the control array. The lambda in the test turns an entry into the control of the open editor.
enum class Casella { Transitori, PortataTrans, Soglia0, Soglia2, DatoRComm5, DatoRComm3, DatoFreddo, DatoTR };

// One key pressed in one box: the text before, the key, and the text that must be there
// afterwards. A refused key is written as the same text before and after.
struct CasoTasto
{
    Casella casella;
    const char *prima;      // the text the box holds
    char tasto;
    const char *dopo;       // the text after the key ("" emptied)
};

// Lets PrintToString name the failing case in the trace. It stands in the namespace of CasoTasto
// because that is where the lookup by argument finds it.
std::ostream &operator<<(std::ostream &os, const CasoTasto &c)
{
    return os << int(c.casella) << " '" << c.prima << "' + '" << c.tasto << "'";
}

} // namespace

TEST_F(TranRilOffTest, KeyFilters_MinusDecimalPointSpaceAndEnterByKindOfBox)
{
    const CasoTasto casi[] = {
        // Minus: never in the threshold cell, only into an empty flow or release cell.
        {Casella::Transitori, "", '-', ""}, {Casella::PortataTrans, "", '-', "-"}, {Casella::PortataTrans, "5", '-', "5"},
        // Only Soglia(0) takes it, and only empty.
        {Casella::Soglia0, "", '-', "-"}, {Casella::Soglia0, "5", '-', "5"}, {Casella::Soglia2, "", '-', ""},
        // Changeover: boxes 5 and 8 only, once, anywhere.
        {Casella::DatoRComm5, "5", '-', "5-"}, {Casella::DatoRComm5, "-5", '-', "-5"}, {Casella::DatoRComm3, "", '-', ""},
        {Casella::DatoFreddo, "5", '-', "5-"}, {Casella::DatoTR, "-5", '-', "-5"},
        // Decimal point: the cold start and the film-model boxes only.
        {Casella::Transitori, "5", '.', "5"}, {Casella::Soglia2, "5", '.', "5"}, {Casella::DatoRComm3, "5", '.', "5"},
        {Casella::DatoFreddo, "5", '.', "5."}, {Casella::DatoTR, "5", '.', "5."},
        // Digits pass; letters never; Space empties.
        {Casella::Transitori, "5", '7', "57"}, {Casella::DatoTR, "5", 'a', "5"}, {Casella::Soglia2, "57", ' ', ""},
        {Casella::DatoFreddo, "57", ' ', ""}, {Casella::PortataTrans, "57", ' ', ""},
    };
    TranRilOff *e = Apro(true);
    // Built once the editor is open, since it returns references to its controls. Entries such as
    // DatoFreddo and DatoTR stand for the first box of their array.
    auto box = [e](Casella c) -> platform::TextBox & {
        switch (c) {
        case Casella::Transitori: return e->Transitori;
        case Casella::PortataTrans: return e->PortataTrans;
        case Casella::Soglia0: return e->Soglia(0);
        case Casella::Soglia2: return e->Soglia(2);
        case Casella::DatoRComm5: return e->DatoRComm(5);
        case Casella::DatoRComm3: return e->DatoRComm(3);
        case Casella::DatoFreddo: return e->DatoFreddo(0);
        case Casella::DatoTR: return e->DatoTR(0);
        }
        return e->Transitori;
    };
    for (const CasoTasto &c : casi) {
        SCOPED_TRACE(::testing::PrintToString(c));
        platform::TextBox &b = box(c.casella);
        b.setText(QString::fromLatin1(c.prima));
        int tasto = c.tasto;
        // The filter receives the key by reference and sets it to 0 when it refuses it or has
        // dealt with it itself, as with Space, which empties the box. A key that comes back other
        // than 0 is appended here, as the box would do: "5" with an accepted '-' becomes "5-".
        b.KeyPress(tasto);
        if (tasto != 0) {
            b.setText(b.Text() + QChar::fromLatin1(char(tasto)));
        }
        EXPECT_EQ(b.Text(), QString::fromLatin1(c.dopo));
    }
    // Enter: a Tab in the boxes and the enable check boxes, the commit in a cell editor.
    for (QWidget *w : std::initializer_list<QWidget *>{&e->Soglia(2), &e->DatoRComm(3), &e->DatoFreddo(1), &e->AbilTR(0)}) {
        // A control on a tab that is not in front cannot take the focus, so the tab that holds it
        // is chosen before setFocus.
        e->Cartelle.setTab(w == &e->DatoRComm(3) ? T::SchedaRitorno : w == &e->DatoFreddo(1) ? T::SchedaFreddo
                                                                                            : T::SchedaTransitori);
        w->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_FALSE(w->hasFocus()) << w->objectName().toStdString();
    }
    e->Cartelle.setTab(T::SchedaTransitori);
    Cella(*e, e->Transit, 1, 3, QStringLiteral("77"));
    // In a cell editor Return stores the value and closes the editor, unlike in the boxes above,
    // where it moves the focus on.
    QTest::keyClick(&e->Transitori, Qt::Key_Return);
    EXPECT_EQ(p.SoglieTransitori[3].Valore, 77);
    EXPECT_FALSE(e->Transitori.Visible());
}

// ---- editors ----------------------------------------------------------------------------------

TEST_F(TranRilOffTest, Grids_ABlockOfThreeTakesTheTypedValue_BeyondTheLimitsRefused_LeavingWithoutEnterStoresNothing)
{
    TranRilOff *e = Apro(true);
    e->Cartelle.setTab(T::SchedaTransitori);
    e->Esci.setFocus(Qt::OtherFocusReason);
    // Row 1 with the column at 4 and the selection up to 6 makes a block of three cells. The grid
    // getting the focus opens the editor over it, which is why the focus is parked on Esci before.
    e->Transit.setRow(1);
    e->Transit.setCol(4);
    e->Transit.setColSel(6);
    e->Transit.setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(e->Transitori.hasFocus());
    // 1500 typed over the selected text: refused with the limits, not held at 1000.
    QTest::keyClicks(&e->Transitori, QStringLiteral("1500"));
    QTest::keyClick(&e->Transitori, Qt::Key_Return);
    EXPECT_EQ(messaggi, QStringList{Testo("SEGNALAZIONI", "FUORILIMITI_CELLA")
                                        .arg(QStringLiteral("1500"), QStringLiteral("2"), QStringLiteral("1000"))});
    // After the refusal the editor keeps the focus, so the next text can be typed at once, and
    // none of the three cells has changed: 140, 165 and 190 are still there.
    ASSERT_TRUE(e->Transitori.hasFocus());
    for (int c : {4, 5, 6})
        EXPECT_EQ(p.SoglieTransitori[std::size_t(c)].Valore, 40 + 25 * c) << c;
    messaggi.clear();
    QTest::keyClicks(&e->Transitori, QStringLiteral("900"));
    QTest::keyClick(&e->Transitori, Qt::Key_Return);
    for (int c : {4, 5, 6}) {
        EXPECT_EQ(p.SoglieTransitori[std::size_t(c)].Valore, 900) << c;
        EXPECT_EQ(e->Transit.TextMatrix(1, c), QStringLiteral("900")) << c;
    }
    // Column 7 lies just outside the block and keeps its 215, so the value is not carried past the
    // end of the selection.
    EXPECT_EQ(p.SoglieTransitori[7].Valore, 40 + 25 * 7);
    // Back at -1 there is no current cell, which is how the shared grid position stands when no
    // editor is open.
    EXPECT_EQ(shell::stato().ColonnaGriglia, -1);
    // Nothing checked, nothing told while editing.
    EXPECT_TRUE(messaggi.isEmpty());

    // Typed and left by Tab: dropped.
    Cella(*e, e->PortataT, 0, 2, QStringLiteral("44"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The cell shows whole percentages while p keeps one decimal: 1086 in the file is 62 / 1024 =
    // 6.05 %, held as 6.1 and shown as 6.
    EXPECT_EQ(e->PortataT.TextMatrix(0, 2), QStringLiteral("6"));
    EXPECT_EQ(p.PortateTransitori[2].Valore, 6.1);
    EXPECT_FALSE(e->PortataTrans.Visible());
}

TEST_F(TranRilOffTest, Boxes_StoreWithoutChecks_TheIdleThresholdsKeptInOrder)
{
    TranRilOff *e = Apro(true);
    e->Cartelle.setTab(T::SchedaTransitori);
    // A threshold out of its limits is stored as typed; a lone "-" keeps text and record.
    Batto(e->Soglia(2), QStringLiteral("20000"));
    // Limits are left to the save; leaving the box stores the number as it is and the background
    // stays white.
    EXPECT_EQ(p.SoglieTranRil[2].Valore, 20000);
    EXPECT_EQ(e->Soglia(2).BackColor(), Bianco);
    Batto(e->Soglia(0), QStringLiteral("-"));
    EXPECT_EQ(e->Soglia(0).Text(), QStringLiteral("-"));
    EXPECT_EQ(p.SoglieTranRil[0].Valore, -20);

    e->Cartelle.setTab(T::SchedaRitorno);
    // The set opens with 1200 in box 0 and 1500 in box 1. Typing 2500 in box 0 lifts box 1 to
    // 2500; typing 1000 in box 1 then pulls box 0 down to 1000. The value just typed wins and the
    // other follows.
    Batto(e->DatoRComm(0), QStringLiteral("2500"));
    EXPECT_EQ(p.DatiRitorno[0].Valore, 2500);
    EXPECT_EQ(p.DatiRitorno[1].Valore, 2500);
    EXPECT_EQ(e->DatoRComm(1).Text().trimmed(), QStringLiteral("2500"));
    Batto(e->DatoRComm(1), QStringLiteral("1000"));
    EXPECT_EQ(p.DatiRitorno[0].Valore, 1000);
    Batto(e->DatoRComm(2), QStringLiteral("12"));
    EXPECT_EQ(e->DatoRComm(2).Text().trimmed(), QStringLiteral("12.0"));
    Batto(e->DatoRComm(4), QStringLiteral("99"));
    EXPECT_EQ(p.DatiRitorno[4].Valore, 99);
    EXPECT_TRUE(e->DatoRComm(4).BackColor() != Rosso);

    e->Cartelle.setTab(T::SchedaFreddo);
    // Lower above upper is taken by the box; the save refuses it.
    Batto(e->DatoFreddo(1), QStringLiteral("90"));
    EXPECT_EQ(p.DatiFreddo.Valore[1], 90);
    EXPECT_FALSE(QApplication::focusWidget() == &e->DatoFreddo(1));
    EXPECT_TRUE(messaggi.isEmpty());
    // Emptied and left: the value it held comes back and the check runs (here refusing box 1).
    e->DatoFreddo(0).setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&e->DatoFreddo(0), Qt::Key_Space);
    QTest::keyClick(&e->DatoFreddo(0), Qt::Key_Tab);
    EXPECT_EQ(e->DatoFreddo(0).Text().trimmed(), QStringLiteral("-20.0"));
    EXPECT_EQ(e->DatoFreddo(1).BackColor(), Rosso);
    EXPECT_EQ(e->Cartelle.Tab(), T::SchedaFreddo);
    // The focus goes back to the box that was being left, while the red mark is on box 1, whose 90
    // is above the upper temperature.
    EXPECT_TRUE(e->DatoFreddo(0).hasFocus());
    EXPECT_EQ(p.DatiFreddo.Valore[0], -20);
}

TEST_F(TranRilOffTest, FilmBoxes_HeldToTheirEnds_TheSlidersMoved_TheElementsStored)
{
    Edizione(QStringLiteral("V93M KPW"));
    CreoSet(set, Film());
    TranRilOff *e = Apro(true);
    e->Cartelle.setTab(T::SchedaFilm);
    // The boxes of the advanced part have to be shown before Batto can give them the focus.
    e->AvanzateTra.Click();
    const QChar decimale = shell::stato().SeparatoreDecimale;
    // Each row gives the box, the typed text, the element of ParametriTR, the stored value and the
    // text shown back. Box numbers and element numbers differ: box 4 stores in element 2, box 2 in
    // element 4. In box 2, 10 % of 16 is 1.6, stored as 2 and shown as 12.5 rounded to 13. In box
    // 3, 0.1 / 0.008 is 12.5, stored as 12 and shown as 0.1. Text beyond an end is held there: 200
    // becomes 90, 30 becomes 25, 99999 becomes 9000.
    const struct { int box; const char *testo; int elemento; double valore; const char *mostrato; } casi[] = {
        {0, "45", 0, -450, "45"},  {4, "45", 2, 450, "45"},  {2, "10", 4, 2, "13"},
        {3, "0,1", 5, 12, "0.1"}, {0, "200", 0, -900, "90"}, {1, "30", 1, 50, "25"},
        {6, "99999", 6, 9000, "9000"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.box);
        QString testo = QString::fromLatin1(c.testo);
        // The table is written with a fixed separator, comma for input and point for output; both
        // are changed to the one in use, so the test does not depend on the locale.
        testo.replace(u',', decimale);
        Batto(e->DatoTR(c.box), testo);
        EXPECT_EQ(p.ParametriTR[std::size_t(c.elemento)].Valore, c.valore);
        QString mostrato = QString::fromLatin1(c.mostrato);
        mostrato.replace(u'.', decimale);
        EXPECT_EQ(e->DatoTR(c.box).Text().trimmed(), mostrato);
        EXPECT_EQ(e->DatoTR(c.box).BackColor(), Bianco);
    }
    // The sliders hold the stored value and not the text: 2 sixteenths and 12 steps, as left by
    // the rows for boxes 2 and 3.
    EXPECT_EQ(e->PercWinDP.Value(), 2);
    EXPECT_EQ(e->DelayGasInj.Value(), 12);
    // The slider itself: Tau twice its position.
    e->Tau_Film_MAP_Ril.setValue(7);
    EXPECT_EQ(p.ParametriTR[3].Valore, 14);
    EXPECT_EQ(e->DatoTR(5).Text().trimmed(), QStringLiteral("7"));
    // Clicks near the left edge, at half height, where the round mark of the option is drawn.
    QTest::mouseClick(&e->TipoTrans(0), Qt::LeftButton, {}, QPoint(4, e->TipoTrans(0).height() / 2));
    EXPECT_EQ(p.ParametriTR[7].Valore, 0);
    EXPECT_TRUE(messaggi.isEmpty());
}

// ---- SALVA's checks --------------------------------------------------------------------------

TEST_F(TranRilOffTest, Checks_TheFirstBadValueWithItsTabColourAndFocus)
{
    const QString nuovo = Set(QStringLiteral("NUOVO")).Immagine();
    // A case replaces some records of the classic set, may then change the open editor through
    // modifico, and names the tab and the control that the refused save must bring forward. With
    // cartella at -1 the save must succeed and fuoco stays empty, so it must not be called.
    struct Caso
    {
        const char *nome;
        std::map<int, double> record;
        std::function<void(TranRilOff &)> modifico;
        int cartella;               // -1: accepted
        std::function<QWidget &(TranRilOff &)> fuoco;
    };
    // Each refused value sits right at its limit: 41 against a smallest threshold of 40, a lower
    // temperature of 600 equal to the upper 600, 19 fifths of a second (3.8 s) against 20 (4 s).
    // The row with the blank threshold also carries the 41, and the grid being reported shows that
    // it is checked before the boxes.
    const Caso casi[] = {
        {"release exit threshold above the smallest transient threshold", {{196, 41}}, {}, T::SchedaRilasci,
         [](TranRilOff &e) -> QWidget & { return e.Soglia(5); }},
        {"cold start lower not below upper", {{321, 600}}, {}, T::SchedaFreddo,
         [](TranRilOff &e) -> QWidget & { return e.DatoFreddo(1); }},
        // A threshold not set (-1) is shown blank.
        {"a blank transient threshold, before the boxes", {{196, 41}}, [](TranRilOff &e) { e.Transit.setTextMatrix(1, 0, {}); },
         T::SchedaTransitori,
         [](TranRilOff &e) -> QWidget & { return e.Transitori; }},
        {"changeover with the throttle bit set", {{331, 40}}, {}, T::SchedaRitorno,
         [](TranRilOff &e) -> QWidget & { return e.DatoRComm(4); }},
        // Offline the changeover is not checked without the throttle sensor, and its longest
        // time on petrol takes 4 s or more (record 227 holds fifths of a second).
        {"changeover not checked with the throttle bit clear", {{163, 0x10}, {331, 40}}, {}, -1, {}},
        {"longest time on petrol below 4 s", {{227, 19}}, {}, T::SchedaRitorno,
         [](TranRilOff &e) -> QWidget & { return e.DatoRComm(2); }},
        {"longest time on petrol of 4 s", {{227, 20}}, {}, -1, {}},
        // Offline the two idle speeds are held in order as they are typed; the check holds
        // their ranges alone.
        {"petrol-to-gas speed below the gas-to-petrol one", {{226, 1000}}, {}, -1, {}},
        {"petrol-to-gas speed beyond its range", {{226, 3001}}, {}, T::SchedaRitorno,
         [](TranRilOff &e) -> QWidget & { return e.DatoRComm(1); }},
        // The throttle maximum need only be a number offline (record 199: 700 + 38 x 150 %).
        {"throttle maximum of 150 %", {{199, 6400}}, {}, -1, {}},
        {"the throttle bit clear skips the grids", {{163, 0x10}}, [](TranRilOff &e) { e.Transit.setTextMatrix(1, 0, {}); },
         -1, {}},
        {"changeover not in use skips it", {{162, 2}, {331, 40}}, {}, -1, {}},
        {"a threshold left as a lone minus", {},
         [](TranRilOff &e) {
             e.Cartelle.setTab(T::SchedaTransitori);
             Batto(e.Soglia(0), QStringLiteral("-"));
         },
         T::SchedaTransitori, [](TranRilOff &e) -> QWidget & { return e.Soglia(0); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Starts from a fresh classic set for each case, so a record changed by one case is not
        // carried into the next.
        std::map<int, double> record = Classica();
        for (auto [n, v] : c.record)
            record[n] = v;
        CreoSet(set, record);
        messaggi.clear();
        TranRilOff *e = Apro(true);
        ASSERT_TRUE(e->FileLetto());
        if (c.modifico)
            c.modifico(*e);
        // Puts in front a tab other than the expected one, so the later check on the current tab
        // passes only if the save itself switched to it.
        e->Cartelle.setTab(c.cartella == T::SchedaFreddo ? T::SchedaRitorno : T::SchedaFreddo);
        salvaCome = nuovo;
        dialoghi = 0;
        const bool salvato = e->TastoSalvaClick();
        EXPECT_EQ(salvato, c.cartella < 0);
        if (c.cartella >= 0) {
            // The checks run before the path is asked for, so a refused save shows no dialog at
            // all.
            EXPECT_EQ(dialoghi, 0);
            ASSERT_EQ(messaggi.size(), 1);
            EXPECT_TRUE(messaggi[0].startsWith(Testo("TranRilOff", "SEGNALAZIONE.1") + QStringLiteral("\n\n")
                                               + e->Cartelle.TabCaption(c.cartella) + QStringLiteral(" tab, ")))
                << messaggi[0].toStdString();
            EXPECT_EQ(e->Cartelle.Tab(), c.cartella);
            QWidget &f = c.fuoco(*e);
            EXPECT_TRUE(f.hasFocus());
            // The cell editor is left out of the colour check: it is a text box as well, but a
            // refused cell is pointed out by opening it and not by painting it red.
            if (auto *b = dynamic_cast<platform::TextBox *>(&f); b && b != &e->Transitori) {
                EXPECT_EQ(b->BackColor(), Rosso);
            }
        }
        // An accepted case has written this image; it is removed so that the next save does not
        // find it there.
        QFile::remove(nuovo);
        delete e;
    }
}

TEST_F(TranRilOffTest, Checks_ChangeoverKpwRowsSkippedOutsideKpw_FilmByItsOwnCheck)
{
    std::map<int, double> record = Classica();
    // Record 342 is DatiRitorno[9], whose box is hidden outside KPW. The same 99 is therefore
    // refused in this edition and let through in "93", where the user could not see or correct it.
    record[342] = 99;   // events to enter the strategy: 1..50
    CreoSet(set, record);
    {
        TranRilOff *e = Apro();
        EXPECT_FALSE(e->FreddoRitorno().ControlloDatiRitorno());
        EXPECT_EQ(e->Cartelle.Tab(), T::SchedaRitorno);
        delete e;
    }
    Edizione(QStringLiteral("93"));
    {
        TranRilOff *e = Apro();
        EXPECT_TRUE(e->FreddoRitorno().ControlloDatiRitorno());
        delete e;
    }
    Edizione(QStringLiteral("V93M KPW"));
    std::map<int, double> film = Film();
    // Record 372 feeds PercWinDP, whose slider sits in the advanced part. The film check has to
    // open that part as well as change the tab, or the focus could not reach the slider.
    film[372] = 13;
    CreoSet(set, film);
    TranRilOff *e = Apro(true);
    e->Cartelle.setTab(T::SchedaRitorno);
    EXPECT_FALSE(e->ControlloDati());
    EXPECT_EQ(e->Cartelle.Tab(), T::SchedaFilm);
    EXPECT_TRUE(e->TransAltro.Visible());
    EXPECT_TRUE(e->PercWinDP.hasFocus());
}

// ---- SALVA -------------------------------------------------------------------------------------

TEST_F(TranRilOffTest, Salva_UnderANewPath_TheFoldersTheThreeFilesTheGroupsRecords_ReopenedWithTheValues)
{
    // The folders below LPG do not exist yet, so the save has to create the whole chain before it
    // can copy the files.
    const files::FileTaratura nuovo{cartella.file(QStringLiteral("USER_MAPS/LPG/ALTRA/SERIE/ECU2/NUOVO.F93"))};
    TranRilOff *e = Apro(true);
    // Kept from before the edits and used twice: to show that the old set is untouched, and as the
    // base for the records of the new one.
    const QList<QByteArray> prima = Records(set.Parametri());
    e->Cartelle.setTab(T::SchedaTransitori);
    Cella(*e, e->Transit, 1, 0, QStringLiteral("50"));
    QTest::keyClick(&e->Transitori, Qt::Key_Return);
    Batto(e->Soglia(3), QStringLiteral("9"));
    e->Cartelle.setTab(T::SchedaRilasci);
    Cella(*e, e->PortataR, 0, 0, QStringLiteral("12"));
    QTest::keyClick(&e->PortataRil, Qt::Key_Return);
    e->Cartelle.setTab(T::SchedaRitorno);
    Batto(e->DatoRComm(7), QStringLiteral("100"));
    e->Cartelle.setTab(T::SchedaFreddo);
    Batto(e->DatoFreddo(1), QStringLiteral("20"));
    ASSERT_TRUE(e->Cambiamenti());

    salvaCome = nuovo.Immagine();
    ASSERT_TRUE(e->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_FALSE(e->Cambiamenti());
    EXPECT_EQ(files::stato().FileOffline, nuovo.Immagine());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), nuovo.Immagine());
    for (const QString &f : {nuovo.Immagine(), nuovo.Parametri(), nuovo.Mappe()})
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    // The old set as it was.
    EXPECT_EQ(Records(set.Parametri()), prima);
    // The five edits as they must appear in the file. The fade of 9 goes out with its hold of 5 as
    // 14, and the changeover fade of 100 with its hold of 200 as 300. The flow of 12 % is 1024 +
    // 122.88, rounded to 1147. The threshold goes out as typed, and the lower temperature of 20 as
    // 548.
    const std::map<int, QByteArray> scritti = {
        {417, "000050"}, {193, "000014"}, {465, "001147"}, {344, "000300"}, {321, "000548"}};
    const QList<QByteArray> dopo = Records(nuovo.Parametri());
    ASSERT_EQ(dopo.size(), prima.size());
    for (auto [n, testo] : scritti)
        EXPECT_EQ(dopo[n - 1], testo) << "record " << n;
    // Goes through the whole file, so a save that rewrites a record outside the five edits is
    // caught with its number.
    for (int n = 1; n <= dopo.size(); ++n) {
        if (!scritti.count(n)) {
            ASSERT_EQ(dopo[n - 1], prima[n - 1]) << "record " << n;
        }
    }
    // The image rebuilt from the new parameter file.
    EXPECT_EQ(RecordImmagine(nuovo, 193), QByteArray("000014"));
    EXPECT_EQ(provaciclo::Contenuto(nuovo.Mappe()), provaciclo::Contenuto(set.Mappe()));

    // Opened again: the values saved.
    InitTranRil();
    // InitTranRil has just reset the values in memory, so what is read below can come only from
    // the saved files.
    apro = nuovo.Immagine();
    e->TastoFileClick();
    ASSERT_TRUE(e->FileLetto());
    EXPECT_EQ(p.SoglieTransitori[0].Valore, 50);
    EXPECT_EQ(p.SoglieTranRil[3].Valore, 9);
    EXPECT_EQ(e->Soglia(3).Text().trimmed(), QStringLiteral("9"));
    EXPECT_EQ(p.PortateRilasci[0].Valore, 12);
    EXPECT_EQ(p.DatiRitorno[7].Valore, 100);
    EXPECT_EQ(p.DatiFreddo.Valore[1], 20);
}

TEST_F(TranRilOffTest, Salva_UnderTheSamePath_NothingCopied_TheParameterFileRewritten)
{
    TranRilOff *e = Apro();
    const QByteArray mappe = provaciclo::Contenuto(set.Mappe());
    // Box 8 is the release fade; record 194 takes it with the hold of 3, hence 14 in the file and
    // in the image.
    Scrivo(e->Soglia(8), 11);
    // Another letter case and blanks name the same set where the file system agrees.
    salvaCome = QStringLiteral("  ") + set.Immagine() + QStringLiteral(" ");
    ASSERT_TRUE(e->TastoSalvaClick());
    EXPECT_EQ(R(set, 194), QByteArray("000014"));
    EXPECT_EQ(RecordImmagine(set, 194), QByteArray("000014"));
    EXPECT_EQ(provaciclo::Contenuto(set.Mappe()), mappe);
    // Image, parameter file and map file, and nothing more: no copy or temporary file is left in
    // the folder.
    EXPECT_EQ(QDir(QFileInfo(set.Immagine()).absolutePath()).entryList(QDir::Files).size(), 3);
}

TEST_F(TranRilOffTest, Salva_TheBoxStillBeingTypedInCounts_ACellNotEntered_DoesNot)
{
    // SALVA by its shortcut leaves the focus where it is.
    TranRilOff *e = Apro(true);
    e->Cartelle.setTab(T::SchedaRitorno);
    e->DatoRComm(3).setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&e->DatoRComm(3), Qt::Key_Space);
    QTest::keyClicks(&e->DatoRComm(3), QStringLiteral("2700"));
    salvaCome = set.Immagine();
    // The box has not been left, so its 2700 is not in p yet; the save has to take in the text of
    // the focused box before it checks and writes.
    ASSERT_TRUE(e->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
    EXPECT_EQ(R(set, 330), QByteArray("002700"));
    e->Cartelle.setTab(T::SchedaTransitori);
    // Here the text stays in the cell editor without Return. A cell counts when it is entered, so
    // there is no pending change, and the save succeeds with the old 40.
    Cella(*e, e->Transit, 1, 0, QStringLiteral("66"));
    EXPECT_FALSE(e->Cambiamenti());
    EXPECT_TRUE(e->TastoSalvaClick());
    EXPECT_EQ(R(set, 417), QByteArray("000040"));
    EXPECT_EQ(p.SoglieTransitori[0].Valore, 40);
}

TEST_F(TranRilOffTest, Salva_AFolderThatCannotBeMade_Told_TheSetAndItsEditStay)
{
    TranRilOff *e = Apro();
    Scrivo(e->DatoRComm(3), 2800);
    // A file where the brand's folder should be.
    QFile blocco(cartella.file(QStringLiteral("USER_MAPS/LPG/BLOCCO")));
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    salvaCome = cartella.file(QStringLiteral("USER_MAPS/LPG/BLOCCO/MODELLO/ECU/NUOVO.F93"));
    EXPECT_FALSE(e->TastoSalvaClick());
    ASSERT_EQ(messaggi.size(), 1);
    // The place cannot take the set: told with the system's reason, another name offered
    // (the question closed gives up).
    EXPECT_TRUE(messaggi[0].startsWith(Testo("SEGNALAZIONI", "SCRITTURA_RIFIUTATA").section(u'%', 0, 0)))
        << messaggi[0].toStdString();
    EXPECT_EQ(files::stato().FileOffline, set.Immagine());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Immagine());
    // The edit is still pending and the editor still names the old set, so the user can try again
    // elsewhere; the file keeps its 2500.
    EXPECT_TRUE(e->Cambiamenti());
    EXPECT_EQ(R(set, 330), QByteArray("002500"));
}

TEST_F(TranRilOffTest, Salva_TheFilmModelGroupAndTheHoldPlusFade)
{
    Edizione(QStringLiteral("V93M KPW"));
    CreoSet(set, Film());
    TranRilOff *e = Apro();
    // The duration is stored at twice what the box shows, so 15 goes out as 30. Raising the
    // changeover hold from 200 to 250 also moves record 344, though its box was not touched: 250 +
    // 300 = 550.
    Scrivo(e->DatoTR(1), 15);
    Scrivo(e->DatoRComm(6), 250);
    salvaCome = Set(QStringLiteral("FILM2")).Immagine();
    ASSERT_TRUE(e->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
    const files::FileTaratura salvato = Set(QStringLiteral("FILM2"));
    EXPECT_EQ(R(salvato, 189), QByteArray("000030"));
    // The changeover hold, and the fade going out as hold + fade.
    EXPECT_EQ(R(salvato, 343), QByteArray("000250"));
    EXPECT_EQ(R(salvato, 344), QByteArray("000550"));
    EXPECT_EQ(R(salvato, 188), QByteArray("-00300"));
}

// ---- the file cycle's failure table ------------------------------------------------------

namespace {

// Lets the shared file-cycle cases drive this editor through the same few operations they use on
// any editor. One changeover value, DatiRitorno[3], stands for the whole set: Modifico edits it
// and Valore reads it back from the shared parameters. It holds a reference, so the editor must
// outlive it.
class TranRilOffInProva final : public provaciclo::EditorInProva
{
public:
    explicit TranRilOffInProva(TranRilOff &e) : e_(e) {}
    void File() override { e_.TastoFileClick(); }
    bool Salva() override { return e_.TastoSalvaClick(); }
    bool Esci() override { return e_.EsciClick(); }
    // The editor is not shown in these cases and its boxes cannot take the focus, so LostFocus is
    // called directly to store the text, as leaving the box would.
    void Modifico(int valore) override
    {
        e_.DatoRComm(3).setText(QString::number(valore));
        e_.DatoRComm(3).LostFocus();
    }
    int Valore() const override { return int(ecu::parametri().DatiRitorno[3].Valore); }
    bool Cambiamenti() const override { return e_.Cambiamenti(); }
    QString PercorsoMostrato() const override { return e_.PercorsoMostrato(); }

private:
    TranRilOff &e_;
};

// Joins the set and the dialog answers of the fixture with the table of cases, so each case runs
// on a freshly written set.
class CicloTranRilOff : public TranRilOffTest, public ::testing::WithParamInterface<provaciclo::CasoCiclo>
{
};

} // namespace

TEST_P(CicloTranRilOff, FailuresKeepTheSetAndTheEditPending)
{
    TranRilOff *e = Apro();
    ASSERT_TRUE(messaggi.isEmpty());
    TranRilOffInProva prova(*e);
    // Receives the open set, a new path without an extension, and pointers to the dialog answers,
    // which the case changes as it goes. The edit of 2700 differs from the 2500 in the file, so a
    // kept edit and a restored value cannot be confused.
    provaciclo::ProvoCasoCiclo(GetParam(),
                               {set, cartella.file(QStringLiteral("USER_MAPS/LPG/MARCA/MODELLO/NUOVA")), &salvaCome,
                                &risposte},
                               prova, 2700);
}

INSTANTIATE_TEST_SUITE_P(TranRilOff, CicloTranRilOff, ::testing::ValuesIn(provaciclo::CasiCiclo()), provaciclo::NomeCaso);

TEST_F(TranRilOffTest, Questions_Kpw_FileAndEsciAsk57_YesWithARefusedCheckStays)
{
    TranRilOff *e = Apro(true);
    e->Cartelle.setTab(T::SchedaFreddo);
    // 90 is above the upper temperature of the set, so the edit is pending and cannot be saved,
    // which both parts of the test need.
    Batto(e->DatoFreddo(1), QStringLiteral("90"));
    // FILE: Yes refused by the check keeps the set, no dialog.
    risposte = {shell::Risposta::Si};
    dialoghi = 0;
    e->TastoFileClick();
    EXPECT_EQ(dialoghi, 0);
    // The refused save says which value stops it.
    const QString rifiuto = Testo("TranRilOff", "SEGNALAZIONE.1") + QStringLiteral("\n\n")
                            + Testo("SEGNALAZIONI", "FUORIORDINE")
                                  .arg(QStringLiteral("Cold start tab, Upper water temperature"),
                                       QStringLiteral("Lower water temperature"), e->DatoFreddo(2).Text().trimmed(),
                                       QStringLiteral("90.0"));
    // The order matters: first the question about the changes, then the reason the save was
    // refused. The dialog counter at 0 shows that neither the save nor the open dialog was
    // reached.
    EXPECT_EQ(messaggi, (QStringList{Testo("SEGNALAZIONI", "SEGNALAZIONE_57"), rifiuto}));
    EXPECT_EQ(p.DatiFreddo.Valore[1], 90);
    // ESCI: the same question; Yes refused stays; Cancel stays; No leaves.
    messaggi.clear();
    // The two answers are used up in order by the two calls below. Yes leads to the refused save
    // and a second message, Cancel stops at the question, so three messages are expected in all.
    risposte = {shell::Risposta::Si, shell::Risposta::Annulla};
    EXPECT_FALSE(e->EsciClick());
    EXPECT_FALSE(e->EsciClick());
    EXPECT_EQ(messaggi, (QStringList{Testo("SEGNALAZIONI", "SEGNALAZIONE_57"), rifiuto,
                                     Testo("SEGNALAZIONI", "SEGNALAZIONE_57")}));
    // Esc with a modifier does nothing; Esc alone asks.
    messaggi.clear();
    int tasto = platform::key::Escape;
    e->KeyDown(tasto, platform::shift::Shift);
    EXPECT_TRUE(messaggi.isEmpty());
    risposte = {shell::Risposta::No};
    // KeyDown takes the key by reference and may change it, so it is set again before the second
    // call.
    tasto = platform::key::Escape;
    e->KeyDown(tasto, 0);
    EXPECT_EQ(messaggi, QStringList{Testo("SEGNALAZIONI", "SEGNALAZIONE_57")});
}

// ---- MEMORIZZA and RIPRISTINA -----------------------------------------------------------------

TEST_F(TranRilOffTest, RestorePoint_OneColumnGridsRestoreElementZeroOnly_MemorizzaAllSixteen)
{
    // The throttle sensor with the RPM signal 2: one column.
    CreoSet(set, Classica(2));
    // Signal 2 leaves the grids with a single column, while p still holds 16 elements for each;
    // the test is about the other fifteen.
    TranRilOff *e = Apro(true);
    ASSERT_EQ(e->Transit.Cols(), 1);
    // Right after opening RIPRISTINA brings back the file's values.
    p.SoglieTransitori[0].Valore = 77;
    p.DatiFreddo.Valore[0] = -5;
    e->Ripristina.Click();
    EXPECT_EQ(p.SoglieTransitori[0].Valore, 40);
    EXPECT_EQ(p.DatiFreddo.Valore[0], -20);
    EXPECT_EQ(e->DatoFreddo(0).Text().trimmed(), QStringLiteral("-20.0"));

    for (std::size_t c = 0; c < 16; ++c)
        p.SoglieTransitori[c].Valore = 500;
    p.SoglieTranRil[10].Valore = 60;
    e->SalvaConf.Click();
    for (std::size_t c = 0; c < 16; ++c) {
        // Fifteen of these elements have no column on the screen and are kept all the same. Each
        // is changed to 600 right after its check, ready for the restore.
        EXPECT_EQ(p.SoglieTransitori[c].ValoreMemorizzato, 500) << c;
        p.SoglieTransitori[c].Valore = 600;
    }
    p.SoglieTranRil[10].Valore = 70;
    e->Ripristina.Click();
    EXPECT_EQ(p.SoglieTransitori[0].Valore, 500);
    EXPECT_EQ(e->Transit.TextMatrix(1, 0).trimmed(), QStringLiteral("500"));
    // The restore goes through the columns shown, so the elements without a column keep the 600,
    // although 500 had been kept for them.
    for (std::size_t c = 1; c < 16; ++c)
        EXPECT_EQ(p.SoglieTransitori[c].Valore, 600) << c;
    // The cold start and the throttle maximum are restored offline whatever the version.
    EXPECT_EQ(p.SoglieTranRil[10].Valore, 60);
    // Nothing written.
    EXPECT_EQ(R(set, 417), QByteArray("000040"));
    // Ripristina changes the values in memory; they still differ from the file and count as
    // unsaved.
    EXPECT_TRUE(e->Cambiamenti());
}

TEST_F(TranRilOffTest, RestorePoint_FilmModelTextsAsOnline_TheOpenLoopUntouched)
{
    Edizione(QStringLiteral("V93M KPW"));
    CreoSet(set, Film());
    TranRilOff *e = Apro(true);
    // These are stored units, in element order, while the texts below are in box order. Element 0
    // gives -90 in box 0, element 2 gives 90 in box 4. The durations are halved, so 12 shows 6 and
    // 20 shows 10. The window of 12 sixteenths shows 75, and the delay of 625 x 0.008 shows 5.0.
    const double ricordo[6] = {900, 12, 900, 20, 12, 625};
    for (std::size_t i = 0; i < 6; ++i)
        p.ParametriTR[i].ValoreMemorizzato = ricordo[i];
    p.ParametriTR[6].ValoreMemorizzato = 8000;
    p.ParametriTR[7].ValoreMemorizzato = 0;
    p.ParametriOL[4].ValoreMemorizzato = 120;
    // The kept 120 set just above differs from the value in use, so a restore that reached the
    // open loop would show in the last comparison.
    const double ol = p.ParametriOL[4].Valore;
    e->Ripristina.Click();
    const char *testi[] = {"-90", "6", "75", "5.0", "90", "10", "8000"};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(e->DatoTR(k).Text().trimmed(), QString::fromLatin1(testi[k])) << k;
    // The slider takes the stored 900 with its sign, while the box beside it shows -90.
    EXPECT_EQ(e->X_Film_MAP_Tra.Value(), 900);
    EXPECT_EQ(e->DelayGasInj.Value(), 625);
    EXPECT_TRUE(e->TipoTrans(0).Value());
    EXPECT_TRUE(e->TipoTrans(0).Enabled());
    EXPECT_EQ(p.ParametriOL[4].Valore, ol);
    // MEMORIZZA with every tab of the family disabled keeps nothing.
    for (int i = T::SchedaRitorno; i <= T::SchedaAnelloAperto; ++i)
        e->Cartelle.setTabEnabled(i, false);
    p.ParametriTR[1].Valore = 30;
    e->SalvaConf.Click();
    // The 12 set by hand before the restore is still there: with the tabs disabled SalvaConf did
    // not take the 30.
    EXPECT_EQ(p.ParametriTR[1].ValoreMemorizzato, 12);
}

// ---- layout ------------------------------------------------------------------------------------

class DisposizioneTranRilOff : public TranRilOffTest,
                               public ::testing::WithParamInterface<std::tuple<const char *, const char *>>
{
};

// The language file has to be in place and the language chosen before the editor is opened,
// because the texts measured here are those it loads. The set is rewritten after the edition is
// chosen, so that it carries the right extensions.
TEST_P(DisposizioneTranRilOff, TextsFitAndNothingOverlapsOnEachTab)
{
    const QString lingua = QString::fromLatin1(std::get<0>(GetParam()));
    Edizione(QString::fromLatin1(std::get<1>(GetParam())));
    CreoSet(set, shell::edizione().EdizioneV93M ? Film() : Classica());
    // QFile::copy does not overwrite, so a language file already in the folder is removed first;
    // otherwise the old one would stay.
    QFile::remove(cartella.file(lingua + QStringLiteral(".L93")));
    QFile::copy(QStringLiteral(CARTELLA_DATI "/") + lingua + QStringLiteral(".L93"), cartella.file(lingua + QStringLiteral(".L93")));
    shell::stato().Lingua = lingua;
    TranRilOff *e = Apro(true);
    ASSERT_TRUE(e->FileLetto());
    for (int i = 0; i < T::NumeroCartelle; ++i) {
        if (!e->Cartelle.TabVisible(i))
            continue;
        e->Cartelle.setTab(i);
        // The advanced part is hidden until it is asked for, and its controls would not be
        // measured otherwise.
        if (i == T::SchedaFilm)
            e->AvanzateTra.Click();
        // Compared as text with an empty string, so a failure prints the list of defects, one to a
        // line, with the tab number.
        EXPECT_EQ(provaschermi::DifettiDisposizione(*e).join(u'\n').toStdString(), "") << "tab " << i;
    }
}

// Two languages by two editions give four runs, so each family's tabs are measured in both
// languages.
INSTANTIATE_TEST_SUITE_P(TranRilOff, DisposizioneTranRilOff,
                         ::testing::Combine(::testing::Values("INGLESE", "ITALIANO"), ::testing::Values("93 KPW", "V93M KPW")),
                         [](const auto &i) {
                             // Test names may hold only letters, digits and underscores, so the
                             // blank in the edition is replaced: "INGLESE" with "93 KPW" becomes
                             // INGLESE_93_KPW. Without this the suite could not be registered.
                             std::string n = std::string(std::get<0>(i.param)) + "_" + std::get<1>(i.param);
                             for (char &c : n)
                                 if (c == ' ')
                                     c = '_';
                             return n;
                         });

}  // namespace tranrilofftest
