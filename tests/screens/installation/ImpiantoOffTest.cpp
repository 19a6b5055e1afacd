// The offline installation editor on a calibration file set: open, edit, check, save under
// a new name and open again; the save paths that keep the edits; the breakpoint fill.
#include "AmbienteImpianto.h"

#include "diagnostics/CodiciPredefiniti.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/images/ImmagineS19.h"

#include "files/CicloInProva.h"
#include "kline/StatoLink.h"
#include "files/FileTaratura.h"
#include "files/SceltaOffline.h"
#include "screens/FiltroCaselle.h"
#include "screens/installation/ImpiantoOff.h"
#include "screens/installation/T_Impianto.h"
#include "shell/MsgBox1.h"
#include "files/Prove.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <functional>
#include <ostream>

using namespace screens;
using namespace provaimpianto;

namespace {

// Runs the offline installation editor on real calibration sets in a temporary folder, from
// opening to saving and leaving. CreoSet builds a set of parameter member, map member and image;
// Apro makes an editor and presses its File button. The file dialog and the message box are
// replaced by hooks that answer from apro, salvaCome and risposta and collect the texts in
// messaggi, so a case sets those before it clicks. Editors share one set of stored values and one
// open-file path, and opening a set reads its values afresh.
class EditorOffline : public AmbienteImpianto
{
protected:
    // The base comes first because it provides the folder and the working files that CreoSet
    // copies. The hooks read the members at the moment of the call, so a case may change an answer
    // between two clicks.
    void SetUp() override
    {
        AmbienteImpianto::SetUp();
        shell::edizione().TickCentralina = 8.0;
        shell::stato().ModoOffline = true;
        QDir().mkpath(cartella.file(QStringLiteral("USER_MAPS/MARCA")));
        set = files::FileTaratura{cartella.file(QStringLiteral("USER_MAPS/MARCA/SET.F93"))};
        CreoSet(set);
        files::prove::ImpostoSceltaFile([this](bool salva, const QString &) { return salva ? salvaCome : apro; });
        shell::prove::ImpostoVisualizzatore([this](const QString &testo, int, const QString &, int) {
            messaggi << testo;
            return risposta;
        });
        apro = set.Immagine();
    }
    // Both hooks hold a pointer to this fixture, so they are removed before it goes. The decimal
    // separator is shared state that some cases set to a comma.
    void TearDown() override
    {
        shell::stato().SeparatoreDecimale = u'.';
        files::prove::ImpostoSceltaFile({});
        shell::prove::ImpostoVisualizzatore({});
        AmbienteImpianto::TearDown();
    }
    // A set that passes every check: 1600 cm3, rising breakpoints, injector values in range.
    void CreoSet(const files::FileTaratura &s)
    {
        // QFile::copy does not overwrite, so a set is meant to be made under a name not yet in
        // use.
        QFile::copy(Parametri(), s.Parametri());
        QFile::copy(Mappe(), s.Mappe());
        ScrivoRecord(s.Parametri(), RecordImpianto::CilindrataMotore, 1600);
        ScrivoRecord(s.Parametri(), RecordImpianto::NumeroCilindri, 4);
        // Pairs of injector field and raw record. Millisecond fields are in ticks of 8
        // microseconds: 375 is 3.00 ms in field 15 and 125 is 1.00 ms in field 20.
        const int iniettori[][2] = {{12, 2500}, {15, 375}, {18, 375}, {19, 10}, {20, 125}};
        for (auto [campo, valore] : iniettori)
            ScrivoRecord(s.Parametri(), RecordImpianto::PrimoIniettore + campo, valore);
        // Engine speed runs from 800 to 5600 and MAP from 300 to 1900. The throttle grows by 190,
        // which is 5 x 38, so its breakpoints are whole percents from 0 to 80.
        for (int i = 0; i < 17; ++i) {
            ScrivoRecord(s.Mappe(), 30 + i, 800 + 300 * i);
            ScrivoRecord(s.Mappe(), 47 + i, 300 + 100 * i);
            ScrivoRecord(s.Mappe(), 64 + i, 700 + 38 * 5 * i);
        }
        ecu::AggiornoChecksumMappa(s.Mappe());
        ASSERT_EQ(ecu::images::ConvertoImmagineInS19(s.Parametri(), files::Base(s.Immagine())), 0);
    }
    // The open may be cancelled or refused, and the editor is returned all the same; callers look
    // at FileCaricato.
    std::unique_ptr<ImpiantoOff> Apro()
    {
        auto e = std::make_unique<ImpiantoOff>();
        e->TastoFileClick();
        return e;
    }
    // A set opened on a system whose decimal separator is the comma, its injector box open.
    std::unique_ptr<ImpiantoOff> AproIniettoreConVirgola()
    {
        // The separator is set before the open, so the boxes are filled with commas from the
        // start.
        shell::stato().SeparatoreDecimale = u',';
        auto e = Apro();
        if (e->FileCaricato())
            e->AproIniettori();
        return e;
    }
    // Setting the text and calling LostFocus directly stands for typing and leaving the box,
    // without a shown window or real focus.
    void Cilindrata(ImpiantoOff &e, const char *testo)
    {
        e.Cilindrata.setText(QString::fromLatin1(testo));
        e.Cilindrata.LostFocus();
    }

    files::FileTaratura set;
    QString apro, salvaCome;
    QStringList messaggi;
    int risposta = shell::Risposta::OK;
};

} // namespace

TEST_F(EditorOffline, OpenEditSaveUnderNewName_ThenReopenShowsTheEdits)
{
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato()) << messaggi.join(u'|').toStdString();
    EXPECT_TRUE(e->BoxImpianto.Enabled());
    EXPECT_TRUE(e->TastoSalva.Enabled());
    EXPECT_EQ(e->Cilindrata.Text(), QStringLiteral("1600"));
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Immagine());

    Cilindrata(*e, "1800");
    // Choosing item 1 of the throttle signal sets bit 0 of the fitted-sensors word, which is why
    // that record reads 1 in the new set.
    e->SegnaleTPS.setListIndex(1);
    EXPECT_TRUE(ControlloCambiamentiImpianto());

    salvaCome = cartella.file(QStringLiteral("USER_MAPS/MARCA/NUOVO.F93"));
    ASSERT_TRUE(e->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
    const files::FileTaratura nuovo{salvaCome};
    EXPECT_EQ(LeggoRecord(nuovo.Parametri(), RecordImpianto::CilindrataMotore), QByteArray("001800"));
    EXPECT_EQ(LeggoRecord(nuovo.Parametri(), RecordImpianto::AbilSensori), QByteArray("000001"));
    // The map member was not edited, but a save under a new name must bring it along for the set
    // to be complete.
    EXPECT_EQ(LeggoRecord(nuovo.Mappe(), 30), QByteArray("000800"));
    EXPECT_EQ(LeggoRecord(set.Parametri(), RecordImpianto::CilindrataMotore), QByteArray("001600"));   // the old set untouched
    EXPECT_TRUE(QFileInfo::exists(nuovo.Immagine()));
    // After the save the editor works on the new set: a further save or a question on leaving
    // concerns that one.
    EXPECT_EQ(files::fileOffline(), nuovo.Immagine());
    EXPECT_FALSE(ControlloCambiamentiImpianto());

    // A second editor reads the new image from disk, so the values shown come from the saved set
    // and not from the first editor's boxes.
    apro = nuovo.Immagine();
    auto di = Apro();
    EXPECT_EQ(di->Cilindrata.Text(), QStringLiteral("1800"));
    EXPECT_EQ(di->SegnaleTPS.ListIndex(), 1);
}

TEST_F(EditorOffline, BadValues_FailTheCheckAndTheSaveWritesNothing)
{
    struct Caso
    {
        const char *nome;
        std::function<void(ecu::Parametri &)> modifica;
        bool boxLimiti, boxIniettore;
    };
    // The two flags tell which box the refusal opens: the one that contains the bad field, or
    // neither when the field is on the main screen.
    const Caso casi[] = {
        {"displacement below its minimum", [](ecu::Parametri &q) { q.CilindrataMotore.Valore = 100; }, false, false},
        {"two equal engine-speed breakpoints", [](ecu::Parametri &q) { q.LimitiGiri[5].Valore = q.LimitiGiri[4].Valore; }, true, false},
        {"turbo with the last MAP breakpoint at 1000",
         [](ecu::Parametri &q) { q.TipoImpianto.Valore = 1; q.LimitiMAP[16].Valore = 1000; q.LimitiMAP[15].Valore = 999; }, true, false},
        {"throttle end above its range", [](ecu::Parametri &q) { q.LimitiTPS[16].Valore = 130; }, true, false},
        {"delay beyond 8 ms", [](ecu::Parametri &q) { q.ParametriIniettore[20].Valore = 9; }, false, true},
    };
    for (const Caso &c : casi) {
        messaggi.clear();
        auto e = Apro();
        ASSERT_TRUE(e->FileCaricato()) << c.nome;
        // The value is stored directly, past the boxes and their key filter, so the check made by
        // the save is the one that has to stop it.
        c.modifica(p);
        // The destination is the open set itself, so a write before the check would show in its
        // own records.
        salvaCome = set.Immagine();
        // The beep counter keeps running through the program, so just its increase counts.
        const int beep = platform::beepCount();
        EXPECT_FALSE(e->TastoSalvaClick()) << c.nome;
        EXPECT_GT(platform::beepCount(), beep) << c.nome;
        EXPECT_EQ(messaggi.size(), 1) << c.nome;
        EXPECT_EQ(e->BoxLimiti.Visible(), c.boxLimiti) << c.nome;
        EXPECT_EQ(e->BoxPInj.Visible(), c.boxIniettore) << c.nome;
        EXPECT_TRUE(ControlloCambiamentiImpianto()) << c.nome;
        EXPECT_EQ(LeggoRecord(set.Parametri(), RecordImpianto::CilindrataMotore), QByteArray("001600")) << c.nome;
    }
}

TEST_F(EditorOffline, CancelledOrFailedSave_KeepsTheEditsAndTheOpenSet)
{
    // An ordinary file named FILE stands where the second destination needs a folder, so FILE/SUB
    // cannot be created.
    cartella.write(QStringLiteral("FILE"), "x");
    struct Caso { const char *nome; QString destinazione; bool messaggio; };
    // An empty name is how the dialog reports Cancel. That is the user's own choice and brings no
    // message, while a failed save must explain itself.
    const Caso casi[] = {
        {"cancelled name", QString(), false},
        {"folder that cannot be made", cartella.file(QStringLiteral("FILE/SUB/NUOVO.F93")), true},
    };
    for (const Caso &c : casi) {
        messaggi.clear();
        auto e = Apro();
        Cilindrata(*e, "2000");
        salvaCome = c.destinazione;
        EXPECT_FALSE(e->TastoSalvaClick()) << c.nome;
        EXPECT_EQ(!messaggi.isEmpty(), c.messaggio) << c.nome;
        EXPECT_EQ(files::fileOffline(), set.Immagine()) << c.nome;
        EXPECT_EQ(p.CilindrataMotore.Valore, 2000) << c.nome;
        EXPECT_TRUE(ControlloCambiamentiImpianto()) << c.nome;

        // Leaving with Yes and a save not done keeps the editor open.
        risposta = shell::Risposta::Si;
        // Yes asks for a save first. The destination is still the cancelled or impossible one, so
        // the save fails again and the editor has to stay open with the edit.
        EXPECT_FALSE(e->EsciClick()) << c.nome;
        risposta = shell::Risposta::Annulla;
        EXPECT_FALSE(e->EsciClick()) << c.nome;
        EXPECT_EQ(p.CilindrataMotore.Valore, 2000) << c.nome;
        // OK is put back so that the next case starts with the usual answer.
        risposta = shell::Risposta::OK;
    }
}

TEST_F(EditorOffline, LeavingWithoutChangesAsksNothing)
{
    auto e = Apro();
    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(messaggi.isEmpty());
}

TEST_F(EditorOffline, CancelledOpen_LeavesTheBoxAndSaveDisabled)
{
    apro.clear();
    auto e = Apro();
    EXPECT_FALSE(e->FileCaricato());
    EXPECT_FALSE(e->BoxImpianto.Enabled());
    EXPECT_FALSE(e->TastoSalva.Enabled());
    // The File button stays usable, since it is the way to try again after a cancelled open.
    EXPECT_TRUE(e->TastoFile.Enabled());
    EXPECT_TRUE(e->EsciClick());
}

TEST_F(EditorOffline, OpeningASet_BuildsTheFaultCodeTableAgain)
{
    auto &tabella = diagnostics::stato().TabellaDiagnosi;
    // The first row is spoilt on purpose: finding P1105 there again shows that the open rebuilt
    // the table and did not keep it.
    tabella[0].Codice = QStringLiteral("XXXXX");
    tabella[0].Previsto = true;
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    EXPECT_EQ(tabella[0].Codice, QStringLiteral("P1105"));
    EXPECT_FALSE(tabella[0].Previsto) << "no diagnostics database beside this program";
}

// The set's software is not the last connected ECU's: the table's version gate answers for
// the set's (characters 6 to 8 of its identifier), online again for the ECU's.
TEST_F(EditorOffline, OpeningASet_TheFaultCodeTableIsForTheSetsSoftware)
{
    // The length is given explicitly so that the closing zero counts as the twelfth character.
    // Twelve characters fill six records of two, the first being 'V' x 256 + '9' = 22073.
    const QByteArray identificativo("V93AA009A01\0", 12);
    for (int i = 0; i < 6; ++i)
        ScrivoRecord(set.Parametri(), 3 + i,
                     std::uint8_t(identificativo[2 * i]) << 8 | std::uint8_t(identificativo[2 * i + 1]));
    ASSERT_EQ(LeggoSoftwareImmagine(set.Parametri()), QStringLiteral("V93AA009A01"));
    // The set is opened through its image, which makes the parameter member again. Without this
    // conversion the open would bring back the old identifier.
    ASSERT_EQ(ecu::images::ConvertoImmagineInS19(set.Parametri(), files::Base(set.Immagine())), 0);
    kline::stato().VersioneSoftware = 24;   // the ECU met last
    const int p1120 = diagnostics::IndiceCodice("P1120");
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato()) << messaggi.join(u'|').toStdString();
    // Characters 6 to 8 of V93AA009A01 are 009, hence version 9 while the ECU's 24 stays in the
    // link state.
    EXPECT_EQ(diagnostics::stato().VersioneTabella, 9);
    EXPECT_EQ(diagnostics::VersioneInUso(), 9);
    EXPECT_EQ(diagnostics::stato().TabellaDiagnosi[std::size_t(p1120)].VerSW_Min, 22);
    EXPECT_FALSE(diagnostics::CodiceSupportato(p1120));   // 9 < 22, where the ECU's 24 would pass

    // The table is left as it is. Only the mode changes, and the gate then compares the ECU's 24
    // with the minimum of 22.
    shell::stato().ModoOffline = false;
    EXPECT_TRUE(diagnostics::CodiceSupportato(p1120));
    shell::stato().ModoOffline = true;
}

TEST_F(EditorOffline, CancelledOpenOnTheShownEditor_GivesTheKeyboardToFile)
{
    apro.clear();
    ImpiantoOff e;
    // The window has to be shown and active, because Qt reports a focus widget for the active
    // window only.
    e.show();
    QApplication::setActiveWindow(&e);
    e.TastoFileClick();
    ASSERT_FALSE(e.FileCaricato());
    EXPECT_EQ(QApplication::focusWidget(), &e.TastoFile);
}

TEST_F(EditorOffline, OutsideKPW_OkFillsTheBreakpointsGeometrically)
{
    shell::edizione().EdizioneKPW = false;
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    e->AproLimiti();
    // The expected engine speeds follow steps that grow by 15 %: the first is 6000 x 0.15 /
    // (1.15^16 - 1) = 107.7, giving 908, and the next 123.8, giving 1032. The MAP row fits steps
    // growing by 5 %, the first being 93.
    struct Riga { platform::ControlArray<platform::TextBox> *caselle; const char *primo, *ultimo; std::array<int, 15> attesi; };
    const Riga righe[] = {
        {&e->LimGiri, "800", "6800", {908, 1032, 1174, 1338, 1526, 1743, 1992, 2278, 2607, 2986, 3422, 3923, 4499, 5162, 5924}},
        {&e->LimMAP, "300", "2500", {393, 491, 594, 702, 815, 934, 1059, 1190, 1327, 1471, 1622, 1781, 1948, 2123, 2307}},
        {&e->LimTPS, "0", "100", {4, 8, 13, 18, 23, 28, 34, 40, 46, 53, 60, 67, 75, 83, 91}},
    };
    // Just the two ends are typed; the 15 values between them must come from the confirmation.
    for (const Riga &r : righe) {
        (*r.caselle)(0).setText(QString::fromLatin1(r.primo));
        (*r.caselle)(16).setText(QString::fromLatin1(r.ultimo));
    }
    e->ConfermoLimiti();
    EXPECT_FALSE(e->BoxLimiti.Visible());
    for (const Riga &r : righe)
        for (int i = 1; i <= 15; ++i)
            EXPECT_EQ((*r.caselle)(i).Text().trimmed().toInt(), r.attesi[std::size_t(i - 1)]) << r.primo << " " << i;
    // OK also stores the filled values, not merely the texts in the boxes.
    EXPECT_EQ(p.LimitiGiri[1].Valore, 908);
    EXPECT_EQ(p.LimitiTPS[15].Valore, 91);
}

// The offline editors' file cycle table, on this editor.
class ImpiantoInProva final : public provaciclo::EditorInProva
{
public:
    // The adapter keeps a reference, so the editor has to outlive it.
    explicit ImpiantoInProva(ImpiantoOff &e) : e_(e) {}
    void File() override { e_.TastoFileClick(); }
    bool Salva() override { return e_.TastoSalvaClick(); }
    bool Esci() override { return e_.EsciClick(); }
    void Modifico(int valore) override
    {
        e_.Cilindrata.setText(QString::number(valore));
        e_.Cilindrata.LostFocus();
    }
    // The value comes from the stored parameters and not from the box text, so the shared checks
    // see what a save would write.
    int Valore() const override { return int(ecu::parametri().CilindrataMotore.Valore); }
    bool Cambiamenti() const override { return ControlloCambiamentiImpianto(); }
    QString PercorsoMostrato() const override { return e_.NomeFileSelezionato.Caption(); }

private:
    ImpiantoOff &e_;
};

class CicloImpianto : public EditorOffline, public ::testing::WithParamInterface<provaciclo::CasoCiclo>
{
};

TEST_P(CicloImpianto, FailuresKeepTheSetAndTheEditPending)
{
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    ImpiantoInProva prova(*e);
    // Answers are used up in order, one for each message, and a message beyond the list gets OK.
    QList<int> risposte;
    // This replaces the fixture's hook and captures local variables by reference. It is valid just
    // while the test body runs, and TearDown takes it away.
    shell::prove::ImpostoVisualizzatore([&](const QString &testo, int, const QString &, int) {
        messaggi << testo;
        return risposte.isEmpty() ? shell::Risposta::OK : risposte.takeFirst();
    });
    // The pointers let the shared procedure choose the save name and queue the answers while it
    // runs. The new name is given without extension, and 1800 differs from the set's 1600 so that
    // the edit counts as a change.
    provaciclo::ProvoCasoCiclo(GetParam(), {set, cartella.file(QStringLiteral("USER_MAPS/MARCA/NUOVA")), &salvaCome, &risposte},
                               prova, 1800);
}

INSTANTIATE_TEST_SUITE_P(ImpiantoOff, CicloImpianto, ::testing::ValuesIn(provaciclo::CasiCiclo()),
                         provaciclo::NomeCaso);

TEST_F(EditorOffline, SetWithOnlyImageAndMaps_OpensEditsAndSavesUnderANewNameInNewFolders)
{
    // With the parameter member gone, the 1600 shown below can only come from the image.
    QFile::remove(set.Parametri());
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato()) << messaggi.join(u'|').toStdString();
    EXPECT_EQ(e->Cilindrata.Text(), QStringLiteral("1600"));
    Cilindrata(*e, "1900");
    // Several folders of this path do not exist yet, so the save has to create the whole chain.
    salvaCome = cartella.file(QStringLiteral("USER_MAPS/LPG/NUOVA/MARCA/ECU/NUOVO.F93"));
    ASSERT_TRUE(e->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
    const files::FileTaratura nuovo{salvaCome};
    // The new image holds the edit; opening it shows it again.
    const QString letto = cartella.file(QStringLiteral("LETTO.M93"));
    ASSERT_TRUE(ecu::images::ConvertoS19InImmagine(nuovo.Immagine(), letto));
    EXPECT_EQ(LeggoRecord(letto, RecordImpianto::CilindrataMotore), QByteArray("001900"));
    apro = nuovo.Immagine();
    // Removing the new parameter member forces the second open to read the image, which proves
    // that the edit reached it.
    QFile::remove(nuovo.Parametri());
    auto di = Apro();
    EXPECT_EQ(di->Cilindrata.Text(), QStringLiteral("1900"));
}

TEST_F(EditorOffline, SavedBesideASetOfAnotherCase_GivesTwoSets)
{
    auto e = Apro();
    Cilindrata(*e, "1700");
    // The name differs from SET.F93 in case alone. The result of two sets rests on a file system
    // that tells the cases apart.
    salvaCome = cartella.file(QStringLiteral("USER_MAPS/MARCA/set.F93"));
    ASSERT_TRUE(e->TastoSalvaClick());
    EXPECT_EQ(LeggoRecord(cartella.file(QStringLiteral("USER_MAPS/MARCA/set.M93")), RecordImpianto::CilindrataMotore), QByteArray("001700"));
    EXPECT_EQ(LeggoRecord(set.Parametri(), RecordImpianto::CilindrataMotore), QByteArray("001600"));
}

TEST_F(EditorOffline, OutsideKPW_OnlyAParameterMemberMadeByTheOpenGoes)
{
    shell::edizione().EdizioneKPW = false;
    const files::FileTaratura solo{cartella.file(QStringLiteral("USER_MAPS/MARCA/SOLO.F93"))};
    CreoSet(solo);
    QFile::remove(solo.Parametri());
    // The set can be left in two ways, by leaving the editor or by opening another set, and both
    // must clear away what the open made.
    for (bool esci : {false, true}) {
        apro = solo.Immagine();
        auto e = Apro();
        ASSERT_TRUE(e->FileCaricato());
        // The open does not put a parameter member beside the image. It works on a separate copy,
        // whose path CopiaParametri gives.
        EXPECT_FALSE(QFileInfo::exists(solo.Parametri()));
        ASSERT_TRUE(QFileInfo::exists(files::CopiaParametri(solo)));
        Cilindrata(*e, "1800");
        EXPECT_FALSE(e->TastoSalvaClick());
        apro = set.Immagine();
        if (esci)
            EXPECT_TRUE(e->EsciClick());
        else
            e->TastoFileClick();
        EXPECT_FALSE(QFileInfo::exists(solo.Parametri())) << esci;
        EXPECT_FALSE(QFileInfo::exists(files::CopiaParametri(solo))) << esci;
    }
    // The counterpart: this set came with its own parameter member, which the open did not make,
    // so leaving must not remove it.
    auto e = Apro();
    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(QFileInfo::exists(set.Parametri()));
    EXPECT_EQ(LeggoRecord(set.Parametri(), RecordImpianto::CilindrataMotore), QByteArray("001600"));
}

TEST_F(EditorOffline, FuelChoice_ReloadsInjectorsAndConditioningOnlyWhenTheInstallerChooses)
{
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    struct Caso
    {
        const char *nome;
        double tipo;
        int voce;
        QStringList iniettori;
        bool pressostato;
        double offsetP1;
    };
    // LPG and liquid LPG start with bit 4 set, so types 16 and 20 must end as 0 and 4, while CNG
    // keeps its 2. An expected offset of 99 means that the choice left the starting value in
    // place.
    const Caso casi[] = {
        {"LPG", 0 + 16, 0, {QStringLiteral("ALFA"), QStringLiteral("TROPPO"), QStringLiteral("ZETA")}, false, 1},
        {"CNG", 2, 1, {QStringLiteral("METANO")}, false, 99},
        {"liquid LPG", 4 + 16, 2, {QStringLiteral("LIQUIDO")}, true, 99},
    };
    for (const Caso &c : casi) {
        for (bool installatore : {false, true}) {
            p.TipoImpianto.Valore = c.tipo;
            p.OffsetCP1.Valore = 99;
            // The item PRIMA and the offset 99 are markers: if they are still there afterwards,
            // nothing was reloaded.
            e->ImpostoVoci(ControlloImpianto::ListaIniettori, {QStringLiteral("PRIMA")});
            e->GPLMetano.setLocked(false);
            if (installatore) {
                e->GPLMetano.setEnabled(true);
                // Going through -1 first makes the next selection a real change, even if that item
                // was already the selected one.
                e->GPLMetano.setListIndex(-1);
                e->GPLMetano.setListIndex(c.voce);
            } else {
                // The silent selection is how the screen shows a stored value. It must update the
                // display without replacing the injectors or conditioning that the set holds.
                e->SelezionoInSilenzio(ControlloImpianto::GPLMetano, -1);
                e->SelezionoInSilenzio(ControlloImpianto::GPLMetano, c.voce);
            }
            const std::string caso = std::string(c.nome) + (installatore ? " chosen" : " shown");
            // Shown or chosen: the pressure-switch row follows the fuel and bit 4 is cleared.
            EXPECT_EQ(e->Pressostato.Visible(), c.pressostato) << caso;
            EXPECT_EQ(e->Pressostato.Enabled(), c.pressostato) << caso;
            EXPECT_EQ(e->LTarImpianto(9).Visible(), c.pressostato) << caso;
            EXPECT_EQ(p.TipoImpianto.Valore, c.tipo - (int(c.tipo) & 16)) << caso;
            // Only a choice reloads the injector list and the gas-pressure conditioning.
            EXPECT_EQ(e->Voci(ControlloImpianto::ListaIniettori), installatore ? c.iniettori : QStringList{QStringLiteral("PRIMA")}) << caso;
            EXPECT_EQ(p.OffsetCP1.Valore, installatore ? c.offsetP1 : 99) << caso;
        }
    }
}

TEST_F(EditorOffline, DirectInjection_HidesThePressureSwitchAndKeepsTheInstallationByte)
{
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    for (bool installatore : {false, true}) {
        // The row is switched on beforehand, so finding it hidden is the effect of the selection
        // and not a leftover.
        e->Pressostato.setVisible(true);
        e->Pressostato.setEnabled(true);
        p.TipoImpianto.Valore = 16;
        p.OffsetCP1.Valore = 99;
        e->ImpostoVoci(ControlloImpianto::ListaIniettori, {QStringLiteral("PRIMA")});
        e->SelezionoInSilenzio(ControlloImpianto::IniezioneDiretta, -1);
        if (installatore)
            e->IniezioneDiretta.setListIndex(0);
        else
            e->SelezionoInSilenzio(ControlloImpianto::IniezioneDiretta, 0);
        EXPECT_FALSE(e->Pressostato.Visible()) << installatore;
        EXPECT_FALSE(e->Pressostato.Enabled()) << installatore;
        EXPECT_FALSE(e->LTarImpianto(9).Visible()) << installatore;
        // Bit 4 survives here, unlike after a fuel selection, which clears it.
        EXPECT_EQ(p.TipoImpianto.Valore, 16) << installatore;
        EXPECT_EQ(e->Voci(ControlloImpianto::ListaIniettori) == QStringList{QStringLiteral("PRIMA")}, !installatore)
            << installatore;
        // The aspirated direct-injection row "P1 DIRETTA" is taken only on a choice.
        EXPECT_EQ(p.OffsetCP1.Valore, installatore ? 8 : 99) << installatore;
    }
}

TEST_F(EditorOffline, BoxKeyFilter_LetsThroughOnlyWhatMakesANumber)
{
    // The key is passed by reference: the filter leaves it, replaces it or sets it to 0 to swallow
    // it. Enter, 13, becomes 9, the tab, and so moves to the next box even when the box is locked.
    struct Caso
    {
        const char *nome;
        const char *testo;
        bool bloccata;
        SegnoMeno meno;
        bool decimali;
        char16_t separatore;
        int tasto, atteso;
        const char *testoDopo;
    };
    const Caso casi[] = {
        {"digit passes", "12", false, SegnoMeno::Mai, false, u'.', '7', '7', "12"},
        {"backspace passes", "12", false, SegnoMeno::Mai, false, u'.', 8, 8, "12"},
        {"locked box takes no digit", "12", true, SegnoMeno::Mai, false, u'.', '7', 0, "12"},
        {"blank empties the box", " 12", false, SegnoMeno::Mai, false, u'.', 32, 0, ""},
        {"blank leaves a locked box", "12", true, SegnoMeno::Mai, false, u'.', 32, 0, "12"},
        {"enter moves on", "12", true, SegnoMeno::Mai, false, u'.', 13, 9, "12"},
        {"letter swallowed", "12", false, SegnoMeno::UnoSolo, true, u'.', 'a', 0, "12"},
        {"esc swallowed", "12", false, SegnoMeno::UnoSolo, true, u'.', 27, 0, "12"},
        {"comma becomes the locale's point", "1", false, SegnoMeno::Mai, true, u'.', ',', '.', "1"},
        {"point becomes the locale's comma", "1", false, SegnoMeno::Mai, true, u',', '.', ',', "1"},
        {"second separator refused", "1,5", false, SegnoMeno::Mai, true, u',', ',', 0, "1,5"},
        {"no separator without decimals", "1", false, SegnoMeno::Mai, false, u'.', '.', 0, "1"},
        {"no separator in a locked box", "1", true, SegnoMeno::Mai, true, u'.', '.', 0, "1"},
        {"minus first in an empty box", " ", false, SegnoMeno::CasellaVuota, false, u'.', '-', '-', " "},
        {"minus refused after a digit", "3", false, SegnoMeno::CasellaVuota, false, u'.', '-', 0, "3"},
        {"one minus anywhere", "3", false, SegnoMeno::UnoSolo, false, u'.', '-', '-', "3"},
        {"second minus refused", "-3", false, SegnoMeno::UnoSolo, false, u'.', '-', 0, "-3"},
        {"minus never", "", false, SegnoMeno::Mai, false, u'.', '-', 0, ""},
    };
    for (const Caso &c : casi) {
        shell::stato().SeparatoreDecimale = QChar(c.separatore);
        platform::TextBox t;
        t.setText(QString::fromLatin1(c.testo));
        t.setLocked(c.bloccata);
        int tasto = c.tasto;
        // The filter changes the text itself only for a blank. A permitted key is merely let
        // through, so the text here stays as it was although the digit passed.
        FiltroCasellaNumerica(t, tasto, c.meno, c.decimali);
        EXPECT_EQ(tasto, c.atteso) << c.nome;
        EXPECT_EQ(t.Text(), QString::fromLatin1(c.testoDopo)) << c.nome;
    }
}

// A box takes the separator when its field is shown with decimals (the millisecond fields).
TEST_F(EditorOffline, TypingInTheInjectorBoxes_TakesTheSeparatorOnlyWhereDecimalsBelong)
{
    auto e = AproIniettoreConVirgola();
    ASSERT_TRUE(e->FileCaricato());
    struct Caso { int casella; const char *tasti, *atteso; };
    // The locale's separator is the comma, so a typed point arrives as a comma. In \"1.5.x\" the
    // second point and the letter are dropped; in field 19, a count without decimals, the point
    // vanishes and 15 remains.
    const Caso casi[] = {
        {20, "1.5.x", "1,5"},    // DelayGasInjection: one separator, letters refused
        {18, "-2,5", "-2,5"},    // SpeedUpFreddo: minus first, comma kept
        {19, "1.5", "15"},       // NInjSUIncreased: never a separator
        {15, "3.5", "3,5"},      // SpeedUpMax: milliseconds with two decimals
    };
    for (const Caso &c : casi) {
        auto &t = e->ParInj(c.casella);
        t.setText(QString());
        // Real key events are sent to the box, so the filter wired to it is exercised with the
        // settings that the editor gave that field.
        QTest::keyClicks(&t, QString::fromLatin1(c.tasti));
        EXPECT_EQ(t.Text(), QString::fromLatin1(c.atteso)) << c.casella;
    }
}

TEST_F(EditorOffline, LeavingABox_ReformatsANumberAndLeavesOtherTextAsTyped)
{
    auto e = AproIniettoreConVirgola();
    ASSERT_TRUE(e->FileCaricato());
    e->AproLimiti();
    struct Caso { platform::TextBox *casella; const char *testo, *atteso; bool bianco; };
    // Injector fields are right-aligned to eight characters and breakpoints to four. A field
    // without decimals is rounded, 2500,4 to 2500, and the others get two decimals.
    const Caso casi[] = {
        // Reformatted as the box shows its field at opening.
        {&e->ParInj(20), "1,26", "    1,26", true},
        {&e->ParInj(18), "3", "    3,00", true},
        {&e->ParInj(12), "2500,4", "    2500", true},
        {&e->ParInj(20), "abc", "abc", false},
        {&e->ParInj(20), "", "", false},
        {&e->LimGiri(3), "950", " 950", true},
        {&e->LimTPS(5), "-3", "  -3", true},
        {&e->LimMAP(4), "x", "x", false},
    };
    for (const Caso &c : casi) {
        // The box starts red, the mark of a failed check. Leaving it with a number clears the
        // mark, while other text or an empty box keeps it.
        c.casella->setBackColor(platform::Rgb(255, 0, 0));
        c.casella->setText(QString::fromLatin1(c.testo));
        c.casella->LostFocus();
        EXPECT_EQ(c.casella->Text(), QString::fromLatin1(c.atteso)) << c.testo;
        EXPECT_EQ(c.casella->BackColor() == platform::Rgb(255, 255, 255), c.bianco) << c.testo;
    }
}

// Leaving the first or the last field refills the middle ones, in the KPW edition too,
// where they are shown.
TEST_F(EditorOffline, LeavingAnEndBreakpoint_FillsTheMiddleInEveryEdition)
{
    for (bool kpw : {false, true}) {
        shell::edizione().EdizioneKPW = kpw;
        auto e = Apro();
        ASSERT_TRUE(e->FileCaricato());
        e->AproLimiti();
        // A middle value is typed first to show that the fill overwrites it: 1234 becomes 1526.
        e->LimGiri(5).setText(QStringLiteral("1234"));
        e->LimGiri(16).setText(QStringLiteral("6800"));
        e->LimGiri(0).setText(QStringLiteral("800"));
        // Leaving the first box is enough to start the fill, which takes the last one from its
        // text, 6800, as it stands.
        e->LimGiri(0).LostFocus();
        EXPECT_EQ(e->LimGiri(0).Text(), QStringLiteral(" 800")) << kpw;
        EXPECT_EQ(e->LimGiri(1).Text().trimmed(), QStringLiteral("908")) << kpw;
        EXPECT_EQ(e->LimGiri(5).Text().trimmed(), QStringLiteral("1526")) << kpw;
        // The stored breakpoint is still the set's 800 + 300 = 1100, so cancelling the box would
        // lose nothing.
        EXPECT_EQ(p.LimitiGiri[1].Valore, 1100) << kpw;   // only OK stores
    }
}

TEST_F(EditorOffline, Esc_LeavesFromTheScreenButDoesNothingInsideAnOpenBox)
{
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    // A pending edit is needed, since leaving without changes asks nothing and Esc would then show
    // no message.
    Cilindrata(*e, "1800");
    risposta = shell::Risposta::Annulla;
    e->show();
    QApplication::setActiveWindow(e.get());
    struct Caso { const char *nome; bool boxAperto; platform::TextBox *casella; };
    const Caso casi[] = {
        {"injector box open", true, &e->ParInj(20)},
        {"screen", false, &e->Cilindrata},
    };
    for (const Caso &c : casi) {
        messaggi.clear();
        // The box case comes first and is closed again at the end of its turn, so the second case
        // meets the plain screen.
        if (c.boxAperto)
            e->AproIniettori();
        c.casella->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.casella) << c.nome;
        const QString prima = c.casella->Text();
        QTest::keyClick(c.casella, Qt::Key_Escape);
        EXPECT_EQ(c.casella->Text(), prima) << c.nome;
        EXPECT_EQ(e->BoxPInj.Visible(), c.boxAperto) << c.nome;
        // On the screen Esc is ESCI: the save question comes (and Cancel keeps the editor).
        EXPECT_EQ(messaggi.size(), c.boxAperto ? 0 : 1) << c.nome;
        if (c.boxAperto)
            e->AnnullaIniettore.Click();
    }
}

TEST_F(EditorOffline, SwitchChoice_KeepsTheLowFourBitsOfTheSwitchType)
{
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    // With an empty list the loop below would pass without checking anything.
    ASSERT_GT(e->ListaCommutatori.ListCount(), 0);
    for (int i = 0; i < e->ListaCommutatori.ListCount(); ++i) {
        // The upper four bits are set beforehand so that leftovers would show. The choice must
        // replace them with the item's own and keep the lower 0x0B.
        p.TipoCommutatore.Valore = 0xF0 | 0x0B;
        e->ListaCommutatori.setListIndex(-1);
        e->ListaCommutatori.setListIndex(i);
        EXPECT_EQ(p.TipoCommutatore.Valore, double(0x0B | e->ListaCommutatori.ItemData(i))) << i;
    }
}

TEST_F(EditorOffline, TypingTheDisplacement_TakesDigitsOnlyAndABlankEmptiesIt)
{
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    struct Caso { const char *tasti, *atteso; };
    // The blank is not a separator: it empties the box, so of \"45 9\" only the 9 typed after it
    // remains.
    const Caso casi[] = {
        {"12a.3-", "123"},
        {"45 9", "9"},
    };
    for (const Caso &c : casi) {
        e->Cilindrata.setText(QString());
        QTest::keyClicks(&e->Cilindrata, QString::fromLatin1(c.tasti));
        EXPECT_EQ(e->Cilindrata.Text(), QString::fromLatin1(c.atteso)) << c.tasti;
    }
}

namespace {

// A damaged member of a set: the member spoilt and how, the member picked in the dialog,
// what the message names. (A parameter member with a record that is no number is refused
// by the open dialog itself, before the editor sees it.)
enum class Membro { Parametri, Mappe, Immagine };
// The spoilt member and the member picked in the dialog are separate because opening the image
// also reads the maps beside it; the fault must be reported under the spoilt file's name.
struct CasoDanno
{
    const char *nome;
    Membro guastato;
    std::function<QByteArray(QByteArray)> guasto;
    Membro aperto;
    const char *atteso;     // in the message, after the member's file name
};

// GoogleTest finds this function by its name and prints a failed case by its title. Otherwise it
// would print the raw bytes of the structure.
void PrintTo(const CasoDanno &c, std::ostream *os)
{
    *os << c.nome;
}

class SetDanneggiato : public EditorOffline, public ::testing::WithParamInterface<CasoDanno>
{
protected:
    // A missing file reads as empty, the same as a file without contents, so the test below asks
    // about existence separately.
    static QByteArray Contenuto(const QString &percorso)
    {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// A set cut short or holding a record that is no number is refused with a message naming
// the file and the first bad record; nothing on disk changes, nothing is read, and the set
// shown before stays open.
TEST_P(SetDanneggiato, IsRefusedWithItsFileAndRecordAndNothingChanges)
{
    const CasoDanno &c = GetParam();
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato()) << messaggi.join(u'|').toStdString();
    const QString prima = files::fileOffline();
    const double cilindrata = p.CilindrataMotore.Valore;

    // The damaged set beside the good one.
    const files::FileTaratura danneggiato{cartella.file(QStringLiteral("USER_MAPS/MARCA/DANNO.F93"))};
    CreoSet(danneggiato);
    const QString membro = c.guastato == Membro::Parametri ? danneggiato.Parametri()
                           : c.guastato == Membro::Mappe   ? danneggiato.Mappe()
                                                           : danneggiato.Immagine();
    if (c.guastato == Membro::Immagine) {
        // An image holding fewer records, and no parameter member: the open makes it.
        QFile f(danneggiato.Parametri());
        // The member is shortened in place, converted and then removed. Cutting the image text
        // directly would give a broken image instead of a sound one with fewer records.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray corto = c.guasto(f.readAll());
        f.resize(0);
        f.write(corto);
        f.close();
        ASSERT_EQ(ecu::images::ConvertoImmagineInS19(danneggiato.Parametri(), files::Base(danneggiato.Immagine())), 0);
        ASSERT_TRUE(QFile::remove(danneggiato.Parametri()));
    } else {
        QFile f(membro);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray guasto = c.guasto(f.readAll());
        f.close();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(guasto);
        f.close();
    }
    // These are the contents after the damage. The refused open must leave even the damaged files
    // byte for byte as they are.
    const QByteArray parametri = Contenuto(danneggiato.Parametri()), mappe = Contenuto(danneggiato.Mappe()),
                     immagine = Contenuto(danneggiato.Immagine());
    const bool parametriPresenti = QFileInfo::exists(danneggiato.Parametri());

    messaggi.clear();
    apro = c.aperto == Membro::Parametri ? danneggiato.Parametri() : danneggiato.Immagine();
    e->TastoFileClick();
    ASSERT_EQ(messaggi.size(), 1);
    // The name expected is that of the spoilt member, also where the image was the file picked.
    const QString nome = QFileInfo(membro).fileName();
    EXPECT_TRUE(messaggi[0].contains(nome)) << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains(QString::fromLatin1(c.atteso))) << messaggi[0].toStdString();
    // Nothing read: the set shown before stays, with its values.
    EXPECT_EQ(p.CilindrataMotore.Valore, cilindrata);
    EXPECT_TRUE(e->FileCaricato());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), prima);
    EXPECT_EQ(files::fileOffline(), prima);
    // Nothing on disk changed: the open made no parameter member beside the image.
    EXPECT_EQ(QFileInfo::exists(danneggiato.Parametri()), parametriPresenti);
    EXPECT_EQ(Contenuto(danneggiato.Parametri()), parametri);
    EXPECT_EQ(Contenuto(danneggiato.Mappe()), mappe);
    EXPECT_EQ(Contenuto(danneggiato.Immagine()), immagine);
}

INSTANTIATE_TEST_SUITE_P(
    Guasti, SetDanneggiato,
    ::testing::Values(
        CasoDanno{"parameter file cut to 2000 records", Membro::Parametri, [](QByteArray b) { return b.left(2000 * 8); },
                  Membro::Parametri, "2000"},
        // Checked whole before anything is read: its data end at 0xE0000 + 4000 - 1.
        CasoDanno{"image of 2000 records", Membro::Immagine, [](QByteArray b) { return b.left(2000 * 8); },
                  Membro::Immagine, "its data end at 0xE0F9F"},
        CasoDanno{"map line 40 blank", Membro::Mappe, [](QByteArray b) { return b.replace(39 * 8, 6, "      "); },
                  Membro::Immagine, "40"},
        CasoDanno{"map file with one line more", Membro::Mappe, [](QByteArray b) { return b + "000000\r\n"; },
                  Membro::Immagine, "849"}),
    [](const ::testing::TestParamInfo<CasoDanno> &info) { return NomeCaso(info.param.nome); });

// A set whose hardware the catalogue does not know still shows its cylinders: the list
// offers every count and the set's own is selected.
TEST_F(EditorOffline, CylindersOfAnUnknownHardware_EveryCountWithTheSetsOwnSelected)
{
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    EXPECT_EQ(e->Voci(ControlloImpianto::NCilindri), (QStringList{"3", "4", "5", "6", "8"}));
    EXPECT_EQ(e->NCilindri.Text(), QStringLiteral("4"));
}

// After any box closes the petrol-pressure and PWM-pump lists follow the display rules:
// without a petrol-pressure sensor the pump list stays disabled.
TEST_F(EditorOffline, ClosingABox_EnablesThePumpListByTheRulesOnly)
{
    // Bit 3, value 8, is the petrol-pressure sensor, and the pump list depends on it.
    for (int abil : {0, 8}) {
        ScrivoRecord(set.Parametri(), RecordImpianto::AbilSensori, abil);
        apro = set.Parametri();   // the image would make the parameter member again
        auto e = Apro();
        ASSERT_TRUE(e->FileCaricato());
        EXPECT_EQ(e->PWMPompa.Enabled(), abil == 8);
        e->AproLimiti();
        e->AnnullaLimiti.Click();
        // Closing a box enables the screen's controls again. It must apply the display rules and
        // not simply switch everything on, or the pump list would open up with a word of 0.
        EXPECT_EQ(e->PWMPompa.Enabled(), abil == 8) << abil;
        EXPECT_TRUE(e->PressBenzina.Enabled()) << abil;
        e->AproIniettori();
        e->AnnullaIniettore.Click();
        EXPECT_EQ(e->PWMPompa.Enabled(), abil == 8) << abil;
    }
}

// The boxes open with the marks the checks left: a field painted red stays red.
TEST_F(EditorOffline, OpeningABox_KeepsTheRedMarks)
{
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    // Two faults are planted at once. The check stops at the engine-speed breakpoints first, and
    // the injector delay is reported when they have been corrected.
    p.ParametriIniettore[20].Valore = 9;
    p.LimitiGiri[3].Valore = p.LimitiGiri[2].Valore;
    EXPECT_FALSE(e->ControlloDati());
    EXPECT_EQ(e->LimGiri(2).BackColor(), platform::colour::Red);
    // The failed check has already opened the box, so it is closed here to test a fresh opening.
    e->AnnullaLimiti.Click();
    e->AproLimiti();
    EXPECT_EQ(e->LimGiri(2).BackColor(), platform::colour::Red);
    // One above its neighbour is enough: 1400 and 1401 rise again and stay below the next
    // breakpoint, 2000.
    p.LimitiGiri[3].Valore = p.LimitiGiri[2].Valore + 1;
    e->AnnullaLimiti.Click();
    EXPECT_FALSE(e->ControlloDati());
    EXPECT_EQ(e->ParInj(20).BackColor(), platform::colour::Red);
    e->AnnullaIniettore.Click();
    e->AproIniettori();
    EXPECT_EQ(e->ParInj(20).BackColor(), platform::colour::Red);
}

// A save the checks refuse names the field and its range in its message.
TEST_F(EditorOffline, RefusedSave_NamesTheFieldAndItsRange)
{
    // 60000 is a proper number, so the open accepts it; the range is judged at the save.
    ScrivoRecord(set.Parametri(), RecordImpianto::CilindrataMotore, 60000);
    apro = set.Parametri();   // the image would make the parameter member again
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    EXPECT_FALSE(e->TastoSalvaClick());
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].contains(QStringLiteral("Displacement: the value must lie between 200 and 10000")))
        << messaggi[0].toStdString();
    EXPECT_EQ(LeggoRecord(set.Parametri(), RecordImpianto::CilindrataMotore), QByteArray("060000"));
}

// The boxes are drawn opaque over the frame, with their captions, row labels and units,
// each field and button clear of every other control of its box.
TEST_F(EditorOffline, BoxesAreOpaqueLabelledAndNothingOverlaps)
{
    Edizione(QStringLiteral("TKR KPW"));   // the units of AlphaInjG and QInjG shown
    // The extension belongs to the edition, so the set made by SetUp does not serve and another is
    // built under the new name.
    set = files::FileTaratura{cartella.file(QStringLiteral("USER_MAPS/MARCA/SET.FTK"))};
    CreoSet(set);
    apro = set.Immagine();
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    // Visibility and positions mean something only once the window has been laid out and shown.
    e->resize(1000, 700);
    e->show();
    for (int box : {0, 1}) {
        if (box == 0)
            e->AproLimiti();
        else
            e->AproIniettori();
        platform::Frame &b = box == 0 ? e->BoxLimiti : e->BoxPInj;
        EXPECT_TRUE(b.autoFillBackground()) << box;
        EXPECT_FALSE(b.Caption().isEmpty()) << box;
        EXPECT_GE(b.x(), 0) << box;
        EXPECT_LE(b.x() + b.width(), e->BoxImpianto.width()) << box;
        // Only visible direct children count, so controls hidden in this edition cannot raise a
        // false overlap.
        QList<QWidget *> figli;
        for (QWidget *w : b.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                figli << w;
        for (int i = 0; i < figli.size(); ++i) {
            const QString nome = figli[i]->objectName();
            if (auto *l = dynamic_cast<platform::Label *>(figli[i]); l && nome.startsWith(QStringLiteral("Lab"))) {
                EXPECT_FALSE(l->Caption().isEmpty()) << box << " " << nome.toStdString() << l->Index();
            }
            for (int j = i + 1; j < figli.size(); ++j) {
                // The exponent is left out because it is drawn close against the unit that it
                // belongs to.
                const bool esponente = figli[i] == &e->EspInj || figli[j] == &e->EspInj;
                if (!esponente) {
                    EXPECT_FALSE(figli[i]->geometry().intersects(figli[j]->geometry()))
                        << box << " " << figli[i]->objectName().toStdString() << " " << figli[j]->objectName().toStdString();
                }
            }
        }
        if (box == 0)
            e->AnnullaLimiti.Click();
        else
            e->AnnullaIniettore.Click();
    }
    // The units of the converted AlphaInjG and QInjG, with the exponent.
    EXPECT_EQ(e->MisInj(0).Caption(), QStringLiteral("1/mm"));
    EXPECT_EQ(e->MisInj(1).Caption(), QStringLiteral("ms"));
    EXPECT_EQ(e->EspInj.Caption(), QStringLiteral("2"));
}

// The twins show the same things with the same words: each row's caption and each list's
// items are those of the online screen.
TEST_F(EditorOffline, OnlineAndOfflineTwinsShowTheSameWords)
{
    kline::stato().IdentificazioneECU.CodiceHardware = QStringLiteral("QN231004000001");
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    // The online screen is built with the mode switched for just that moment, so that it takes its
    // online form, and the offline mode is restored before the comparison.
    shell::stato().ModoOffline = false;
    T_Impianto t;
    shell::stato().ModoOffline = true;
    using C = ControlloImpianto;
    for (C c : {C::GPLMetano, C::TurboAsp, C::VarodexSemi, C::NCilindri, C::ListaIniettori, C::Cilindrata,
                C::ListaSensMAP, C::ListaSensAcqua, C::ListaCommutatori, C::Pressostato, C::SegnaleTPS,
                C::SegnaleLambda1, C::SegnaleLambda2, C::PressBenzina, C::PWMPompa}) {
        EXPECT_EQ(e->LTarImpianto(e->EtichettaDi(c)).Caption(), t.LTarImpianto(t.EtichettaDi(c)).Caption()) << int(c);
        // The items of these two lists are not compared. The cylinder counts, for one, depend on
        // whether the hardware is known, as the unknown-hardware case above shows.
        if (c != C::NCilindri && c != C::ListaIniettori) {
            EXPECT_EQ(e->Voci(c), t.Voci(c)) << int(c);
        }
    }
    for (int i = 0; i < ecu::NumeroCampiIniettore; ++i) {
        EXPECT_EQ(e->LabInj(i).Caption(), t.LabInj(i).Caption()) << i;
        EXPECT_EQ(e->MisInj(i).Caption(), t.MisInj(i).Caption()) << i;
    }
    EXPECT_EQ(e->AvanzateImpianto.Caption(), t.AvanzateImpianto.Caption());
    EXPECT_EQ(e->AvanzateIniettore.Caption(), t.AvanzateIniettore.Caption());
    // Equal captions on both screens would prove little if the two buttons also carried the same
    // text, so they must differ from each other.
    EXPECT_NE(e->AvanzateImpianto.Caption(), e->AvanzateIniettore.Caption());
}

// Each installation record of the set's parameter member written "00X000", the member picked:
// the open refuses the set naming the file and the line, the editor shows nothing of it and
// SALVA stays disabled; nothing of the set is written.
TEST_F(EditorOffline, MemberRecordNotANumber_OpenRefusedWithTheLine_NothingWritten)
{
    const auto contenuto = [](const QString &percorso) {
        QFile file(percorso);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The member itself is picked, because opening the image would make it again and wipe out the
    // planted record.
    apro = set.Parametri();
    for (const ecu::VoceImpianto &v : ecu::VociImpianto()) {
        // The good text is kept and written back at the end of the turn, so one record at a time
        // is bad and the reported line is unambiguous.
        const QByteArray sano = LeggoRecord(set.Parametri(), v.numeroRecord);
        ecu::FileRecord(set.Parametri()).Scrivo(v.numeroRecord, "00X000");
        const QByteArray membro = contenuto(set.Parametri());
        messaggi.clear();
        auto e = Apro();
        EXPECT_FALSE(e->FileCaricato()) << v.numeroRecord;
        EXPECT_FALSE(e->TastoSalva.Enabled()) << v.numeroRecord;
        ASSERT_EQ(messaggi.size(), 1) << v.numeroRecord;
        EXPECT_TRUE(messaggi[0].contains(QStringLiteral("line %1: \"00X000\"").arg(v.numeroRecord)))
            << messaggi[0].toStdString();
        // The comparison is with the damaged contents: the refused open neither repairs nor
        // rewrites the member.
        EXPECT_EQ(contenuto(set.Parametri()), membro) << v.numeroRecord;
        ecu::FileRecord(set.Parametri()).Scrivo(v.numeroRecord, sano);
    }
}
