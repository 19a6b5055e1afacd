// The data sheet of a recording offscreen, opened by the chart screen's Start_Mem key: the
// list and its prefix walk, choosing and storing a sheet, the recording file it names, the
// key filter, the refusals and failures, leaving, the layout in both languages.
#include "AltroProcesso.h"
#include "AmbienteSchede.h"

#include "charts/FileAcquisizione.h"
#include "charts/Registrazione.h"
#include "screens/DifettiDisposizione.h"
#include "support/PercorsoMostrato.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QScrollBar>

#include <cstring>

#include <unistd.h>

namespace provearchivio {
namespace {

using screens::Memorf;
namespace A = acquisitions;

class SchermoMemorf : public AmbienteSchede
{
protected:
    Memorf *AproMemorf()
    {
        grafici = Apro();
        if (!grafici)
            return nullptr;
        grafici->PremoTasto(QStringLiteral("Start_Mem"));
        return dynamic_cast<Memorf *>(shell::VideataSopra());
    }
    void Scrivo(Memorf &s, const char *marca, const char *modello, const char *id)
    {
        Digito(s, A::MARCA, QString::fromLatin1(marca));
        Digito(s, A::MODELLO, QString::fromLatin1(modello));
        Digito(s, A::FILE, QString::fromLatin1(id));
    }
    bool Aperto() const { return dynamic_cast<Memorf *>(shell::VideataSopra()) != nullptr; }
    // The sheet FIAT PANDA AB12CD with its notes and its recording, a replacement answered
    // Yes: its row as the archive holds it.
    QVariantList SchedaConRegistrazione()
    {
        Semino({{"FIAT", "PANDA", "AB12CD"}}, "old car's notes");
        FileDati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"), "old recording");
        risposta = shell::Risposta::Si;
        return Riga(QStringLiteral("AB12CD"));
    }
    // A sheet typed and stored on the data sheet Start_Mem opens; false when it stays open.
    bool Memorizzo(const char *marca, const char *modello, const char *id)
    {
        Memorf *s = AproMemorf();
        if (!s)
            return false;
        Scrivo(*s, marca, modello, id);
        s->Memorizza.Click();
        return !Aperto();
    }
    // The recording file as the settings name it: relative to the program folder.
    static QString Atteso(const char *relativo)
    {
        return QStringLiteral("ARCHIVI\\DIR_DATI\\") + QString::fromLatin1(relativo);
    }

    screens::Grafici *grafici = nullptr;
};

TEST_F(SchermoMemorf, Open_OverTheChartScreenWithEverySheetListed)
{
    Semino({{"FORD", "PUMA", "A3"}, {"FIAT", "PANDA", "A1"}, {"FIAT", "UNO", "A2"}});
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::Memorf);
    EXPECT_FALSE(grafici->isEnabled());
    EXPECT_EQ(Linee(*s), (QStringList{"FIAT PANDA A1", "FIAT UNO A2", "FORD PUMA A3"}));
    EXPECT_EQ(s->NomeEsi.List(2), QStringLiteral("A3"));
    EXPECT_EQ(s->ElencoEsi.List(0), QStringLiteral("FIAT  PANDA  A1")) << "columns as wide as the widest";
    QCoreApplication::processEvents();
    EXPECT_EQ(s->ElencoEsi.horizontalScrollBar()->maximum(), 0) << "the identifier shown without scrolling";
    EXPECT_EQ(s->Caption(), Testo("Memorf", "CAPTION"));
    EXPECT_EQ(s->LabScheda(8).Caption(), Testo("Memorf", "LABSCHEDA.8"));
    EXPECT_EQ(s->Memorizza.Caption(), Testo("TASTI", "MEMORIZZA"));
}

TEST_F(SchermoMemorf, ListNarrows_ByThePrefixesAndStopsAtTheFirstSheetThatFails)
{
    Semino({{"FIAT", "PANDA", "A1"}, {"FIAT", "UNO", "A2"}, {"FORD", "PUMA", "A3"}});
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    const struct
    {
        const char *marca;
        const char *modello;
        QStringList linee;
    } casi[] = {
        {"F", "", {"FIAT PANDA A1", "FIAT UNO A2", "FORD PUMA A3"}},
        {"F", "P", {"FIAT PANDA A1"}},   // FIAT UNO fails the model and ends the list
        {"fiat", "", {"FIAT PANDA A1", "FIAT UNO A2"}},
        {"fo", "pu", {"FORD PUMA A3"}},
        {"X", "", {}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.marca + std::string("/") + c.modello);
        Digito(*s, A::MARCA, QString::fromLatin1(c.marca));
        Digito(*s, A::MODELLO, QString::fromLatin1(c.modello));
        EXPECT_EQ(Linee(*s), c.linee);
    }
}

TEST_F(SchermoMemorf, NewSheet_IsStoredPaddedNamesItsFileAndClosesBackToTheCharts)
{
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    Scrivo(*s, "Fiat", "Panda", "ab12cd");
    Digito(*s, A::ANNO, QStringLiteral("03"));
    Digito(*s, A::NOTE, QStringLiteral("gas 1.4 / 2003"));
    EXPECT_EQ(s->Inf_Scheda(A::NOTE).cursorPosition(), 0) << "the start of the padded text in view";
    s->Memorizza.Click();
    EXPECT_FALSE(Aperto());
    const QVariantList r = Riga(QStringLiteral("AB12CD"));
    ASSERT_EQ(r.size(), 9);
    EXPECT_EQ(r[0].toString(), A::Riempio(QStringLiteral("Fiat"), 50));
    EXPECT_EQ(r[1].toString(), A::Riempio(QStringLiteral("Panda"), 50));
    EXPECT_EQ(r[2].toString(), QStringLiteral("03  "));
    EXPECT_EQ(r[3].toString(), QString(25, u' '));
    EXPECT_EQ(r[7].toString(), A::Riempio(QStringLiteral("gas 1.4 / 2003"), 300));
    EXPECT_TRUE(QFileInfo(dati(QStringLiteral("Fiat/Panda"))).isDir());
    EXPECT_EQ(FileMemor(), Atteso("Fiat\\Panda\\AB12CD.ACQ"));
    EXPECT_EQ(charts::statoGrafici().PercorsoRegistrazione, dati(QStringLiteral("Fiat/Panda/AB12CD.ACQ")));
    // Shown with the platform's separator.
    EXPECT_TRUE(grafici->LabRegistro.Text().endsWith(testsupport::PercorsoMostrato(Atteso("Fiat\\Panda\\AB12CD.ACQ"))));
    EXPECT_TRUE(grafici->isEnabled());
    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::Grafici);
    EXPECT_FALSE(A::ArchivioAperto()) << "closed with the screen";
}

// A program folder longer than the settings reader takes (254 characters): the recording file
// the Store names reads back whole, so the chart screen's Start finds it and records into it.
TEST_F(SchermoMemorf, LongProgramFolder_TheStoredRecordingFileReadsBackWhole)
{
    // The same folder under a long name: a link to itself, twice.
    const QString anello = QStringLiteral("L") + QString(150, u'x');
    ASSERT_TRUE(QFile::link(QStringLiteral("."), programma.file(anello)));
    const QString lungo = programma.path() + u'/' + anello + u'/' + anello;
    ASSERT_GT(lungo.size(), 300);
    shell::stato().PercorsoApp = lungo;
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    Scrivo(*s, "Fiat", "Panda", "ab12cd");
    s->Memorizza.Click();
    EXPECT_FALSE(Aperto());
    EXPECT_EQ(FileMemor(), Atteso("Fiat\\Panda\\AB12CD.ACQ"));
    charts::LeggoFileRegistrazione();
    EXPECT_EQ(charts::statoGrafici().PercorsoRegistrazione, lungo + QStringLiteral("/ARCHIVI/DIR_DATI/Fiat/Panda/AB12CD.ACQ"));
    EXPECT_TRUE(grafici->LabRegistro.Text().endsWith(testsupport::PercorsoMostrato(Atteso("Fiat\\Panda\\AB12CD.ACQ"))));
}

TEST_F(SchermoMemorf, ExistingKeyInAnotherCase_AsksAndOnlyYesRewritesTheRowAndSetsTheOldFileAside)
{
    Semino({{"Fiat", "Panda", "AB12CD"}}, "old notes");
    FileDati(QStringLiteral("Fiat/Panda/AB12CD.ACQ"), "old recording");
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    Scrivo(*s, "FIAT", "panda", "Ab12Cd");
    risposta = shell::Risposta::No;
    const int bip = platform::beepCount();
    s->Memorizza.Click();
    EXPECT_TRUE(Aperto());
    EXPECT_EQ(platform::beepCount(), bip + 1);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0], Testo("Memorf", "SOSTITUZIONE")) << "the data sheet's question, not a calibration file's";
    EXPECT_EQ(predefiniti.value(0), 1) << "No is the default";
    ASSERT_EQ(Riga(QStringLiteral("AB12CD")).size(), 9);
    EXPECT_EQ(Riga(QStringLiteral("AB12CD"))[7].toString(), QStringLiteral("old notes"));
    EXPECT_EQ(FileMemor(), QStringLiteral("<none>"));
    EXPECT_TRUE(QFileInfo::exists(dati(QStringLiteral("Fiat/Panda/AB12CD.ACQ"))));

    risposta = shell::Risposta::Si;
    s->Memorizza.Click();
    EXPECT_FALSE(Aperto());
    EXPECT_EQ(Righe(), QStringList{"FIAT/panda/AB12CD"}) << "the row rewritten, not added";
    EXPECT_FALSE(QFileInfo::exists(dati(QStringLiteral("Fiat/Panda/AB12CD.ACQ"))));
    EXPECT_EQ(Contenuto(dati(QStringLiteral("Fiat/Panda/AB12CD.ACQ.OLD"))), "old recording") << "kept aside, not deleted";
    EXPECT_EQ(FileMemor(), Atteso("Fiat\\Panda\\AB12CD.ACQ")) << "the existing folders taken";
}

TEST_F(SchermoMemorf, ReplacedRecording_GoesWithTheNewOnesFirstSampleLine_ComesBackWhenNoneIsWritten)
{
    const QVariantList vecchia = SchedaConRegistrazione();
    ASSERT_EQ(vecchia.size(), 9);
    const QString acq = dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"));
    // Replaced, then the chart screen left without a sample written: the old recording is
    // the sheet's again, and so is the old sheet.
    ASSERT_TRUE(Memorizzo("FIAT", "PANDA", "AB12CD"));
    EXPECT_FALSE(QFileInfo::exists(acq));
    EXPECT_NE(Riga(QStringLiteral("AB12CD")), vecchia) << "the new sheet stored";
    grafici->PremoTasto(QStringLiteral("Esci"));
    EXPECT_EQ(Contenuto(acq), "old recording");
    EXPECT_FALSE(QFileInfo::exists(acq + QStringLiteral(".OLD")));
    EXPECT_EQ(Riga(QStringLiteral("AB12CD")), vecchia) << "the old sheet back with its recording";
    EXPECT_EQ(Righe().size(), 1);

    // Replaced again, and a recording started: its first sample line replaces the old one.
    ASSERT_TRUE(Memorizzo("FIAT", "PANDA", "AB12CD"));
    EXPECT_EQ(Contenuto(acq + QStringLiteral(".OLD")), "old recording");
    ecu::RegistroCampione(ecu::SorgenteCanali());
    grafici->PremoTasto(QStringLiteral("Inizio"));
    EXPECT_TRUE(Contenuto(acq).startsWith(charts::TitoliAcquisizione(charts::ColonneCanali())));
    EXPECT_FALSE(QFileInfo::exists(acq + QStringLiteral(".OLD")));
    grafici->PremoTasto(QStringLiteral("Fine"));
    grafici->PremoTasto(QStringLiteral("Esci"));
    EXPECT_FALSE(Contenuto(acq).contains("old recording"));
    EXPECT_EQ(Riga(QStringLiteral("AB12CD"))[A::NOTE].toString().trimmed(), QString()) << "the new sheet stays with the new recording";
}

// A replaced sheet whose new recording wrote nothing when another sheet is stored: the old
// recording and the old sheet come back together, the archive open by the data sheet then.
TEST_F(SchermoMemorf, ReplacedSheet_AnotherSheetStoredBeforeARecording_TheOldSheetComesBackWithItsRecording)
{
    const QVariantList vecchia = SchedaConRegistrazione();
    const QString acq = dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"));
    ASSERT_TRUE(Memorizzo("FIAT", "PANDA", "AB12CD"));
    ASSERT_TRUE(Memorizzo("FORD", "PUMA", "X9"));
    EXPECT_EQ(Contenuto(acq), "old recording");
    EXPECT_EQ(Riga(QStringLiteral("AB12CD")), vecchia);
    EXPECT_EQ(Riga(QStringLiteral("X9")).size(), 9);
    EXPECT_EQ(FileMemor(), Atteso("FORD\\PUMA\\X9.ACQ"));
}

TEST_F(SchermoMemorf, ListTakingTheKeyboard_ChoosesNoSheet_ALineChosenWithTheKeysDoes)
{
    Semino({{"FIAT", "PANDA", "AB12CD"}, {"FORD", "PUMA", "X9"}});
    FileDati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"), "recording");
    risposta = shell::Risposta::Si;
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    // The keyboard given to the list as a screen opens, or by Tab: Qt makes a line current
    // by itself, which nobody chose.
    for (Qt::FocusReason motivo : {Qt::OtherFocusReason, Qt::TabFocusReason}) {
        QFocusEvent uscita(QEvent::FocusOut, motivo);
        QApplication::sendEvent(&s->ElencoEsi, &uscita);
        QFocusEvent entrata(QEvent::FocusIn, motivo);
        QApplication::sendEvent(&s->ElencoEsi, &entrata);
        EXPECT_EQ(s->ElencoEsi.ListIndex(), -1);
    }
    EXPECT_TRUE(s->Inf_Scheda(A::MARCA).Text().trimmed().isEmpty()) << "the sheet opens empty";
    EXPECT_TRUE(s->Inf_Scheda(A::FILE).Text().trimmed().isEmpty());
    QTest::keyClick(&s->Memorizza, Qt::Key_Return);
    s->Memorizza.Click();
    EXPECT_FALSE(messaggi.contains(Testo("Memorf", "SOSTITUZIONE"))) << "nothing to replace: the key boxes are empty";
    for (const QString &m : messaggi)
        EXPECT_TRUE(m.startsWith(Testo("Memorf", "CAMPOVUOTO").section(u'%', 0, 0))) << m.toStdString();
    messaggi.clear();
    EXPECT_EQ(Contenuto(dati(QStringLiteral("FIAT/PANDA/AB12CD.ACQ"))), "recording");
    EXPECT_EQ(FileMemor(), QStringLiteral("<none>"));

    QTest::keyClick(&s->ElencoEsi, Qt::Key_Down);
    EXPECT_EQ(s->ElencoEsi.ListIndex(), 0);
    EXPECT_EQ(s->Inf_Scheda(A::FILE).Text(), QStringLiteral("AB12CD")) << "a line chosen with the keys";
    QTest::keyClick(&s->ElencoEsi, Qt::Key_Down);
    EXPECT_EQ(s->Inf_Scheda(A::FILE).Text(), QStringLiteral("X9"));
}

TEST_F(SchermoMemorf, EmptyList_TheSheetOpensInTheBrandBox)
{
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ElencoEsi.ListCount(), 0);
    EXPECT_EQ(s->ElencoEsi.focusPolicy(), Qt::NoFocus) << "Tab passes the empty list by";
    EXPECT_EQ(finestra->focusWidget(), &s->Inf_Scheda(A::MARCA));
    Digito(*s, A::MARCA, QStringLiteral("FIAT"));
    EXPECT_EQ(Linee(*s), QStringList{});
}

// With sheets in the list the data sheet opens in the brand box too: what the installer types
// goes into the boxes, one after the other, and picks no sheet.
TEST_F(SchermoMemorf, SheetsListed_TheSheetStillOpensInTheBrandBox_TheTypingFillsTheBoxes)
{
    Semino({{"FIAT", "PANDA", "AB12CD"}, {"FORD", "PUMA", "X9"}});
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->ElencoEsi.ListCount(), 2);
    EXPECT_EQ(finestra->focusWidget(), &s->Inf_Scheda(A::MARCA));
    QTest::keyClicks(finestra->focusWidget(), QStringLiteral("FIAT"));
    QTest::keyClick(finestra->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(finestra->focusWidget(), &s->Inf_Scheda(A::MODELLO));
    QTest::keyClicks(finestra->focusWidget(), QStringLiteral("UNO"));
    EXPECT_EQ(s->Inf_Scheda(A::MARCA).Text().trimmed(), QStringLiteral("FIAT"));
    EXPECT_EQ(s->Inf_Scheda(A::MODELLO).Text().trimmed(), QStringLiteral("UNO"));
    EXPECT_EQ(s->ElencoEsi.ListIndex(), -1) << "no sheet picked by the typing";
}

TEST_F(SchermoMemorf, FailedStore_WritesNoRowAndLeavesNoRecordingFileChosen_SayingWhichFileIsForgotten)
{
    // The previous car's recording is the chosen file.
    const QString precedente = DatiRegistrazione(QStringLiteral("LANCIA\\Y\\OLD1.ACQ"));
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(charts::statoGrafici().PercorsoRegistrazione, precedente);
    const QString scelto = charts::statoGrafici().FileRegistrazione;
    ASSERT_TRUE(scelto.contains(QStringLiteral("OLD1.ACQ")));
    FileDati(QStringLiteral("Fiat"), "a file where the brand's folder goes");
    Scrivo(*s, "Fiat", "Panda", "AB12CD");
    s->Memorizza.Click();
    ASSERT_EQ(messaggi.size(), 1);
    // The folder that could not be made is named, with the system's reason, and then the
    // previous car's file that the next recording no longer goes to.
    EXPECT_EQ(messaggi[0], Testo("ERRORI_GENERICI", "CON_FILE")
                                   .arg(Testo("ERRORI_GENERICI", "ERRORE.76"), testsupport::PercorsoMostrato(dati(QStringLiteral("Fiat/Panda"))),
                                        QString::fromLocal8Bit(std::strerror(ENOTDIR)))
                               + u'\n' + Testo("Memorf", "REGISTRAZIONEDIMENTICATA").arg(shell::PercorsoMostrato(scelto)));
    EXPECT_TRUE(Righe().isEmpty()) << "no row without its folder";
    EXPECT_TRUE(FileMemor().isEmpty());
    EXPECT_TRUE(charts::statoGrafici().FileRegistrazione.isEmpty());
    EXPECT_TRUE(charts::statoGrafici().PercorsoRegistrazione.isEmpty());
    EXPECT_FALSE(grafici->LabRegistro.Text().contains(QStringLiteral("OLD1")));
    // A start now asks for a data sheet instead of writing into the previous car's file.
    s->Esci.Click();
    ecu::RegistroCampione(ecu::SorgenteCanali());
    messaggi.clear();
    grafici->PremoTasto(QStringLiteral("Inizio"));
    EXPECT_EQ(messaggi, QStringList{Testo("Grafici", "SEGNALAZIONE.0")});
    EXPECT_FALSE(QFileInfo::exists(precedente));
}

TEST_F(SchermoMemorf, OrphanFileOfANewSheet_IsRenamedAside)
{
    FileDati(QStringLiteral("Fiat/Panda/AB12CD.ACQ"), "orphan");
    FileDati(QStringLiteral("Fiat/Panda/AB12CD.ACQ.OLD"), "older");
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    Scrivo(*s, "Fiat", "Panda", "AB12CD");
    s->Memorizza.Click();
    EXPECT_FALSE(Aperto());
    EXPECT_TRUE(messaggi.isEmpty()) << "a new sheet: no question";
    EXPECT_FALSE(QFileInfo::exists(dati(QStringLiteral("Fiat/Panda/AB12CD.ACQ"))));
    EXPECT_EQ(Contenuto(dati(QStringLiteral("Fiat/Panda/AB12CD.ACQ.OLD1"))), "orphan");
    EXPECT_EQ(Contenuto(dati(QStringLiteral("Fiat/Panda/AB12CD.ACQ.OLD"))), "older");
}

TEST_F(SchermoMemorf, ChosenSheet_FillsTheBoxesAndStoringItUnchangedAsks)
{
    Semino({{"FIAT", "PANDA", "A1"}, {"FIAT", "UNO", "A2"}}, "notes");
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    s->ElencoEsi.setListIndex(1);
    EXPECT_EQ(s->Inf_Scheda(A::MODELLO).Text().trimmed(), QStringLiteral("UNO"));
    EXPECT_EQ(s->Inf_Scheda(A::NOTE).Text(), QStringLiteral("notes"));
    EXPECT_EQ(s->Inf_Scheda(A::NOTE).cursorPosition(), 0) << "the start of the text in view";
    EXPECT_EQ(s->Inf_Scheda(A::FILE).Text(), QStringLiteral("A2"));
    EXPECT_EQ(Linee(*s).size(), 2) << "choosing does not rebuild the list";
    EXPECT_TRUE(s->Scheda.Caption().contains(QStringLiteral(" - FIAT UNO ")));
    risposta = shell::Risposta::No;
    s->Memorizza.Click();
    EXPECT_EQ(messaggi.size(), 1);
    Digito(*s, A::MARCA, QStringLiteral("Lancia"));
    s->Memorizza.Click();
    EXPECT_FALSE(Aperto());
    EXPECT_EQ(Righe(), (QStringList{"FIAT/PANDA/A1", "FIAT/UNO/A2", "Lancia/UNO/A2"}));
}

TEST_F(SchermoMemorf, KeyFilter_RefusesWhatCannotNameAFileInTheKeyBoxesOnly)
{
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < A::NumeroColonne; ++i) {
        SCOPED_TRACE(i);
        platform::TextBox &b = s->Inf_Scheda(i);
        b.GotFocus();
        QTest::keyClicks(&b, QStringLiteral("a.b/:*?\"<>|\\,;(d)[e]-_ 9"));
        const bool chiave = i == A::MARCA || i == A::MODELLO || i == A::FILE;
        // A key box takes letters, digits, spaces and ( ) [ ] - _ only; the others take all.
        EXPECT_EQ(b.Text(), (chiave ? QStringLiteral("ab(d)[e]-_ 9") : QStringLiteral("a.b/:*?\"<>|\\,;(d)[e]-_ 9"))
                                .left(A::LarghezzaColonna[std::size_t(i)]));
    }
    // Enter inserts nothing in any box.
    for (int i = 0; i < A::NumeroColonne; ++i) {
        platform::TextBox &b = s->Inf_Scheda(i);
        const QString prima = b.Text();
        QTest::keyClick(&b, Qt::Key_Return);
        EXPECT_EQ(b.Text(), prima) << i;
    }
    // A paste into a key box holding a refused character is refused whole, with a beep.
    for (const char *incollato : {"../X", "Fi.a,t;x"}) {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(incollato));
        for (int i : {int(A::MARCA), int(A::MODELLO), int(A::FILE), int(A::NOTE)}) {
            SCOPED_TRACE(std::string(incollato) + " in box " + std::to_string(i));
            platform::TextBox &b = s->Inf_Scheda(i);
            b.GotFocus();
            b.selectAllText();
            QTest::keyClick(&b, Qt::Key_Backspace);
            const int bip = platform::beepCount();
            b.paste();
            EXPECT_EQ(b.Text(), i == A::NOTE ? QString::fromLatin1(incollato) : QString());
            EXPECT_EQ(platform::beepCount(), bip + (i == A::NOTE ? 0 : 1));
        }
    }
}

// The dot of "Punto 1.2" typed in the model box is refused as it is typed. A sheet whose key
// holds one (from an archive edited outside the tool) is not stored again: the store names the
// box and the character, gives the box the focus, and writes no row, folder or setting.
TEST_F(SchermoMemorf, KeyWithADot_RefusedAsTyped_AndStoreNamesTheBoxAndTheCharacter)
{
    Semino({{"Fiat", "Punto 1.2", "AB12"}});
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    Scrivo(*s, "Fiat", "Punto 1.2", "ab.12");
    EXPECT_EQ(s->Inf_Scheda(A::MODELLO).Text().trimmed(), QStringLiteral("Punto 12"));
    EXPECT_EQ(s->Inf_Scheda(A::FILE).Text().trimmed(), QStringLiteral("ab12"));

    Digito(*s, A::MODELLO, QString());   // the list narrowed by the model typed opens again
    ASSERT_EQ(s->ElencoEsi.ListCount(), 1);
    s->ElencoEsi.setListIndex(0);
    ASSERT_EQ(s->Inf_Scheda(A::MODELLO).Text().trimmed(), QStringLiteral("Punto 1.2")) << "shown as stored";
    s->show();
    QApplication::setActiveWindow(s);
    messaggi.clear();
    const int bip = platform::beepCount();
    s->Memorizza.Click();
    EXPECT_TRUE(Aperto());
    EXPECT_EQ(messaggi, QStringList{shell::CompongoTesto(QStringLiteral("Memorf"), QStringLiteral("CARATTERENONAMMESSO"),
                                                         {s->LabScheda(A::MODELLO).Caption(), QStringLiteral(".")})});
    EXPECT_TRUE(messaggi[0].contains(QStringLiteral("'.'"))) << qPrintable(messaggi[0]);
    EXPECT_EQ(platform::beepCount(), bip + 1);
    EXPECT_TRUE(s->Inf_Scheda(A::MODELLO).hasFocus());
    EXPECT_EQ(Righe(), QStringList{QStringLiteral("Fiat/Punto 1.2/AB12")});
    EXPECT_FALSE(QFileInfo::exists(dati(QStringLiteral("Fiat"))));
    EXPECT_EQ(FileMemor(), QStringLiteral("<none>"));
}

TEST_F(SchermoMemorf, Refusals_StoreNothing)
{
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    // An empty key box beeps and says which box is to be filled in, the focus left on it.
    const struct
    {
        const char *marca, *modello, *targa;
        int vuota;
    } vuote[] = {{"  ", "Panda", "AB12CD", A::MARCA}, {"Fiat", "   ", "AB12CD", A::MODELLO}, {"Fiat", "Panda", "", A::FILE}};
    for (const auto &v : vuote) {
        SCOPED_TRACE(v.vuota);
        Scrivo(*s, v.marca, v.modello, v.targa);
        messaggi.clear();
        const int bip = platform::beepCount();
        s->Memorizza.Click();
        EXPECT_EQ(platform::beepCount(), bip + 1);
        EXPECT_EQ(messaggi, QStringList{Testo("Memorf", "CAMPOVUOTO")
                                            .arg(s->LabScheda(v.vuota).Caption().remove(u'&').trimmed())});
        EXPECT_EQ(s->focusWidget(), &s->Inf_Scheda(v.vuota));
        EXPECT_TRUE(Aperto());
        EXPECT_TRUE(Righe().isEmpty());
    }
    messaggi.clear();

    // A folder that cannot be made: told, and no file is chosen.
    FileDati(QStringLiteral("Fiat"), "a file where the brand's folder goes");
    Scrivo(*s, "Fiat", "Panda", "AB12CD");
    s->Memorizza.Click();
    EXPECT_TRUE(Aperto());
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(Testo("ERRORI_GENERICI", "ERRORE.76")) || messaggi[0].startsWith(Testo("Memorf", "ERRORE")))
        << qPrintable(messaggi[0]);
    EXPECT_TRUE(FileMemor().isEmpty() || FileMemor() == QStringLiteral("<none>"));
    EXPECT_TRUE(charts::statoGrafici().FileRegistrazione.isEmpty());
    EXPECT_TRUE(Righe().isEmpty());
}

// The settings file cannot take the recording's name (a folder stands in its place): the store
// says so, naming the settings file and the disk's reason; the sheet is taken back and no
// recording file is chosen.
TEST_F(SchermoMemorf, SettingsFileThatCannotBeWritten_NamedWithTheDisksReason_NothingStored)
{
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    const QString impostazioni = programma.file(QStringLiteral("VARODEX93.INI"));
    QFile::remove(impostazioni);
    ASSERT_TRUE(QDir().mkpath(impostazioni));
    Scrivo(*s, "Fiat", "Panda", "AB12CD");
    messaggi.clear();
    s->Memorizza.Click();
    EXPECT_TRUE(Aperto());
    ASSERT_EQ(messaggi.size(), 1);
    const QString inizio = Testo("Memorf", "ERRORE") + QStringLiteral(" (") + testsupport::PercorsoMostrato(impostazioni)
                           + QStringLiteral(": ");
    EXPECT_TRUE(messaggi[0].startsWith(inizio)) << qPrintable(messaggi[0]);
    EXPECT_TRUE(messaggi[0].endsWith(u')')) << qPrintable(messaggi[0]);
    EXPECT_GT(messaggi[0].size(), inizio.size() + 1) << "the disk's reason";
    EXPECT_TRUE(Righe().isEmpty()) << "the sheet taken back";
    EXPECT_TRUE(charts::statoGrafici().FileRegistrazione.isEmpty());
}

TEST_F(SchermoMemorf, SheetEditedOutsideToBrandDotDot_IsListedButTouchesNothingOutside)
{
    Semino({{"..", "..", "X1"}});
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Linee(*s), QStringList{".. .. X1"});
    s->ElencoEsi.setListIndex(0);
    EXPECT_EQ(s->Inf_Scheda(A::MARCA).Text().trimmed(), QStringLiteral("..")) << "shown as stored";
    const QStringList prima = QDir(programma.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    risposta = shell::Risposta::Si;
    s->Memorizza.Click();
    EXPECT_TRUE(Aperto());
    // Refused for its first dot before anything is asked or looked up.
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_EQ(messaggi[0], shell::CompongoTesto(QStringLiteral("Memorf"), QStringLiteral("CARATTERENONAMMESSO"),
                                                {s->LabScheda(A::MARCA).Caption(), QStringLiteral(".")}));
    EXPECT_EQ(QDir(programma.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), prima);
    EXPECT_FALSE(QFileInfo::exists(programma.file(QStringLiteral("ARCHIVI/X1.ACQ"))));
    EXPECT_EQ(FileMemor(), QStringLiteral("<none>"));
}

TEST_F(SchermoMemorf, ArchiveThatCannotBeOpened_IsToldAndANewOneOffered_NoKeepsItAndDisablesTheSheet)
{
    QDir().mkpath(programma.file(QStringLiteral("ARCHIVI")));
    programma.write(QStringLiteral("ARCHIVI/ARCHDATI.MDB"), QByteArray(2048, 'J'));
    risposta = shell::Risposta::No;
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(messaggi.size(), 1);
    const QString file = QDir::toNativeSeparators(archivio());
    EXPECT_TRUE(messaggi[0].startsWith(Testo("ArchivioDati", "ILLEGGIBILE").arg(file, Testo("ArchivioDati", "MOTIVO.NONDATABASE"))))
        << qPrintable(messaggi[0]);
    EXPECT_TRUE(messaggi[0].contains(Testo("ArchivioDati", "NUOVO").arg(QString(file + QStringLiteral(".OLD")))));
    EXPECT_EQ(predefiniti.value(0), 1) << "No is the default";
    EXPECT_FALSE(s->ElencoEsi.Enabled());
    EXPECT_FALSE(s->Scheda.Enabled());
    EXPECT_FALSE(s->Memorizza.Enabled());
    EXPECT_TRUE(s->Esci.Enabled());
    EXPECT_EQ(Contenuto(archivio()), QByteArray(2048, 'J'));
}

TEST_F(SchermoMemorf, ArchiveThatCannotBeOpened_YesStartsANewOneWithTheOldKeptAside)
{
    // Cut short by a copy broken off, with the journal left beside it: never opened, so the
    // journal is still there, and it goes aside with its file.
    Semino({{"FIAT", "PANDA", "A1"}, {"FIAT", "UNO", "A2"}});
    const QByteArray tagliato = Contenuto(archivio()).left(Contenuto(archivio()).size() / 2);
    programma.write(QStringLiteral("ARCHIVI/ARCHDATI.MDB"), tagliato);
    programma.write(QStringLiteral("ARCHIVI/ARCHDATI.MDB-journal"), "its journal");
    risposta = shell::Risposta::Si;
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(Testo("ArchivioDati", "ILLEGGIBILE")
                                           .arg(QDir::toNativeSeparators(archivio()),
                                                Testo("ArchivioDati", "MOTIVO.TRONCATO").arg(tagliato.size()))))
        << qPrintable(messaggi[0]);
    EXPECT_TRUE(s->ElencoEsi.Enabled());
    EXPECT_TRUE(s->Memorizza.Enabled());
    EXPECT_EQ(s->ElencoEsi.ListCount(), 0) << "the new archive is empty";
    EXPECT_EQ(Contenuto(archivio() + QStringLiteral(".OLD")), tagliato);
    EXPECT_EQ(Contenuto(archivio() + QStringLiteral(".OLD-journal")), "its journal") << "the journal goes with its file";
    EXPECT_FALSE(QFileInfo::exists(archivio() + QStringLiteral("-journal")));
    Scrivo(*s, "Fiat", "Panda", "AB12CD");
    s->Memorizza.Click();
    EXPECT_EQ(Righe(), QStringList{"Fiat/Panda/AB12CD"});
}

TEST_F(SchermoMemorf, TruncatedArchive_IsNeverLeftGreyWithoutAWord)
{
    Semino({{"FIAT", "PANDA", "A1"}, {"FIAT", "UNO", "A2"}});
    const QByteArray intero = Contenuto(archivio());
    for (const qsizetype lunghezza : {qsizetype(60), intero.size() / 2}) {
        SCOPED_TRACE(lunghezza);
        programma.write(QStringLiteral("ARCHIVI/ARCHDATI.MDB"), intero.left(lunghezza));
        QFile::remove(programma.file(QStringLiteral("ARCHIVI/ARCHDATI.BAK")));
        messaggi.clear();
        risposta = shell::Risposta::No;
        Memorf *s = AproMemorf();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(messaggi.size(), 1) << "told, whatever the open met";
        EXPECT_TRUE(messaggi[0].contains(QDir::toNativeSeparators(archivio()))) << qPrintable(messaggi[0]);
        EXPECT_EQ(s->Memorizza.Enabled(), A::ArchivioAperto());
        s->Esci.Click();
        grafici->PremoTasto(QStringLiteral("Esci"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SchermoMemorf, DamagedArchive_TheRepairSaysWhatItKeptWhereTheDamagedFileIsAndTheRecordingsLeftWithoutASheet)
{
    Semino({{"FIAT", "PANDA", "A1"}, {"FIAT", "UNO", "A2"}, {"FORD", "PUMA", "A3"}});
    FileDati(QStringLiteral("FIAT/PANDA/A1.ACQ"), "one");
    FileDati(QStringLiteral("FORD/PUMA/A3.ACQ"), "three");
    // The table's own page: the repair can save none of its rows.
    testcatalog::DanneggioPagina(archivio(), testcatalog::PaginaRadice(archivio(), QStringLiteral("DATI")));
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(A::ArchivioAperto());
    ASSERT_EQ(messaggi.size(), 1);
    const A::EsitoAperturaArchivio &e = A::UltimaAperturaArchivio();
    EXPECT_EQ(e.stato, A::EsitoAperturaArchivio::Stato::Riparato);
    const QString testo = messaggi[0];
    EXPECT_TRUE(testo.contains(Testo("ArchivioDati", "RIPARATO")
                                   .arg(QDir::toNativeSeparators(archivio()),
                                        QDir::toNativeSeparators(programma.file(QStringLiteral("ARCHIVI/ARCHDATI.BAK"))))))
        << qPrintable(testo);
    const QString recuperate = e.schedePrima >= 0 ? Testo("ArchivioDati", "RECUPERATE").arg(e.schedeRecuperate).arg(3)
                                                  : Testo("ArchivioDati", "RECUPERATENUMERO").arg(e.schedeRecuperate);
    EXPECT_TRUE(testo.contains(recuperate)) << qPrintable(testo);
    EXPECT_EQ(e.schedeRecuperate, s->ElencoEsi.ListCount());
    const int senza = 2 - std::min(2, e.schedeRecuperate);
    if (senza > 0) {
        EXPECT_TRUE(testo.contains(Testo("ArchivioDati", "SENZASCHEDA").arg(senza).arg(QDir::toNativeSeparators(A::RadiceDati()))))
            << qPrintable(testo);
    }
    EXPECT_TRUE(QFileInfo::exists(programma.file(QStringLiteral("ARCHIVI/ARCHDATI.BAK"))));
    EXPECT_EQ(Contenuto(dati(QStringLiteral("FIAT/PANDA/A1.ACQ"))), "one") << "no recording touched";
}

TEST_F(SchermoMemorf, Leaving_EscClosesWithoutStoringAndNothingWhileTheMainWindowIsDisabled)
{
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    Scrivo(*s, "Fiat", "Panda", "AB12CD");
    finestra->setEnabled(false);
    s->Esci.Click();
    EXPECT_TRUE(Aperto());
    finestra->setEnabled(true);
    int esc = platform::key::Escape;
    s->KeyDown(esc, 0);
    EXPECT_EQ(messaggi, QStringList{Testo("Memorf", "NONMEMORIZZATA")}) << "a typed sheet: asked, answered Yes";
    EXPECT_FALSE(Aperto());
    EXPECT_TRUE(grafici->isEnabled());
    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::Grafici);
    EXPECT_TRUE(Righe().isEmpty());
    EXPECT_EQ(FileMemor(), QStringLiteral("<none>"));
}

// The sheet typed by the keyboard: Enter goes from box to box and from the last, the plate, to
// Memorizza; a second Enter stores the sheet, and the recording goes into this car's file.
// Leaving a typed sheet that is not stored asks, No the default: No keeps the screen and the
// recording file of the car before; an untouched sheet leaves without a question.
TEST_F(SchermoMemorf, EnterThroughTheSheet_StoresIt_LeavingATypedSheetAsksNoByDefault)
{
    ASSERT_TRUE(Memorizzo("FORD", "PUMA", "X9"));
    ASSERT_EQ(FileMemor(), Atteso("FORD\\PUMA\\X9.ACQ"));
    // The keys go where the installer's keyboard is: the main window active.
    QApplication::setActiveWindow(finestra.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));

    // Start_Mem again on the chart screen left open.
    const auto DiNuovo = [this] {
        grafici->PremoTasto(QStringLiteral("Start_Mem"));
        return dynamic_cast<Memorf *>(shell::VideataSopra());
    };
    const auto digito = [](Memorf &m) {
        for (int i = 0; i < Memorf::NumeroBox; ++i) {
            ASSERT_EQ(QApplication::focusWidget(), &m.Inf_Scheda(i)) << "box " << i;
            QTest::keyClicks(QApplication::focusWidget(), i == A::MARCA ? QStringLiteral("FIAT") : i == A::MODELLO ? QStringLiteral("PANDA") : QStringLiteral("AB1"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        EXPECT_EQ(QApplication::focusWidget(), &m.Memorizza) << "Enter on the plate goes on to Memorizza";
    };

    // Typed, then Esc: asked, No the default; No stays with the sheet and stores nothing.
    Memorf *s = DiNuovo();
    ASSERT_NE(s, nullptr);
    digito(*s);
    messaggi.clear();
    predefiniti.clear();
    risposta = shell::Risposta::No;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(messaggi, QStringList{Testo("Memorf", "NONMEMORIZZATA")});
    EXPECT_EQ(predefiniti.value(0), 1) << "No the default";
    EXPECT_TRUE(Aperto());
    EXPECT_EQ(s->Inf_Scheda(A::FILE).Text().trimmed(), QStringLiteral("AB1"));
    EXPECT_TRUE(Riga(QStringLiteral("AB1")).isEmpty());
    EXPECT_EQ(FileMemor(), Atteso("FORD\\PUMA\\X9.ACQ"));

    // The second Enter, on Memorizza, stores it: the next recording goes into this car's file.
    messaggi.clear();
    ASSERT_EQ(QApplication::focusWidget(), &s->Memorizza);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(u'|').toStdString();
    EXPECT_FALSE(Aperto());
    EXPECT_EQ(Riga(QStringLiteral("AB1")).size(), 9);
    EXPECT_EQ(FileMemor(), Atteso("FIAT\\PANDA\\AB1.ACQ"));

    // Untouched, or typed and left with Yes: no sheet stored, the file as it was.
    s = DiNuovo();
    ASSERT_NE(s, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(Aperto());
    EXPECT_TRUE(messaggi.isEmpty());
    s = DiNuovo();
    ASSERT_NE(s, nullptr);
    Scrivo(*s, "FIAT", "UNO", "ZZ7");
    risposta = shell::Risposta::Si;
    s->Esci.Click();
    EXPECT_EQ(messaggi, QStringList{Testo("Memorf", "NONMEMORIZZATA")});
    EXPECT_FALSE(Aperto());
    EXPECT_TRUE(Riga(QStringLiteral("ZZ7")).isEmpty());
    EXPECT_EQ(FileMemor(), Atteso("FIAT\\PANDA\\AB1.ACQ"));
}

TEST_F(SchermoMemorf, Layout_InBothLanguages)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        SCOPED_TRACE(lingua);
        provaschermi::Lingua(programma, QString::fromLatin1(lingua));
        Memorf *s = AproMemorf();
        ASSERT_NE(s, nullptr);
        const double W = s->ScaleWidth(), H = s->ScaleHeight();
        EXPECT_NEAR(s->Esci.Left(), W / 2 - s->Esci.Width() / 2.0, 15);
        EXPECT_NEAR(s->Esci.Top(), H - 600 - 1.2 * s->Esci.Height(), 15);
        EXPECT_NEAR(s->Memorizza.Left(), s->Esci.Left() + 1.2 * s->Esci.Width(), 15);
        EXPECT_NEAR(s->Scheda.Top(), s->Memorizza.Top() - s->Scheda.Height() - 0.2 * s->Memorizza.Height(), 15);
        EXPECT_NEAR(s->ElencoEsi.Top() + s->ElencoEsi.Height(), s->Scheda.Top() - 50, 15);
        const QStringList difetti = provaschermi::DifettiDisposizione(*s);
        EXPECT_TRUE(difetti.isEmpty()) << difetti.join(u'\n').toStdString();
        s->Esci.Click();
        grafici->PremoTasto(QStringLiteral("Esci"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace provearchivio

namespace provearchivio {
namespace {

TEST_F(SchermoMemorf, ArchiveHeldByAnotherProcess_DisablesListSheetAndStore)
{
    if (AltroProcesso::Programma().isEmpty())
        GTEST_SKIP() << "the sqlite3 program is needed as the other process";
    Semino({{"FIAT", "PANDA", "A1"}});
    AltroProcesso altro;
    ASSERT_TRUE(altro.Tengo(archivio()));
    Memorf *s = AproMemorf();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(messaggi, QStringList{Testo("ArchivioDati", "OCCUPATO").arg(QDir::toNativeSeparators(archivio()))})
        << "said to be held, no new archive offered";
    EXPECT_FALSE(s->ElencoEsi.Enabled());
    EXPECT_FALSE(s->Scheda.Enabled());
    EXPECT_FALSE(s->Memorizza.Enabled());
    EXPECT_EQ(s->ElencoEsi.ListCount(), 0);
    ASSERT_TRUE(altro.Lascio());
    int esc = platform::key::Escape;
    s->KeyDown(esc, 0);
    EXPECT_TRUE(grafici->isEnabled());
}

} // namespace
} // namespace provearchivio
