// The offline mapping-mode editor on calibration file sets made by the tests: the opening on
// the file dialog, the slider references after another set is opened, SALVA under the same
// and under a new name, ESCI after a cancelled or failed save, a set missing its map file, a
// resize, and the editions outside KPW.
#include "screens/sensors/AmbienteEditoriOff.h"

#include "ecu/FileLavoro.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/automapping/StatoLight.h"
#include "screens/automapping/ModiLightOff.h"
#include "screens/DifettiDisposizione.h"
#include "shell/Avvio.h"
#include "shell/GestioneVideate.h"

#include <QFileInfo>

using namespace screens;
using namespace provasensori;

namespace {

namespace R = ecu::RecordLight;

class EditorModiLightOff : public AmbienteEditoriOff
{
protected:
    void SetUp() override
    {
        AmbienteEditoriOff::SetUp();
        ecu::statoLight().reset();
        shell::edizione().EsponenteLight = 8;
        // M 1000, Q 3000, TON min 256 ticks: the minimum QD is 4000.
        CreoSetDa(set, {{R::MAlta, 0}, {R::MBassa, 1000}, {R::QAlta, 0}, {R::QBassa, 3000}, {R::TonMin, 256}});
        apro = set.Parametri();
    }
    void TearDown() override
    {
        ecu::statoLight().reset();
        AmbienteEditoriOff::TearDown();
    }
    ModiLightOff *Apro() { return AmbienteEditoriOff::Apro<ModiLightOff>(); }
    static double Riga(const files::FileTaratura &s, int n)
    {
        return ecu::FileRecord(s.Mappe(), ecu::FileRecord::Apertura::Lettura).Valore(n).value_or(-99999);
    }
    static double Rec(const files::FileTaratura &s, int n)
    {
        return ecu::FileRecord(s.Parametri(), ecu::FileRecord::Apertura::Lettura).Valore(n).value_or(-99999);
    }
    double Valore(int slot) const { return ecu::parametri().ParametriLight[std::size_t(slot)].Valore; }
    double QDMinimo() const { return ecu::statoLight().AcquisizioniGas.Portata[0]; }
};

TEST_F(EditorModiLightOff, Opening_TheSetShown_NothingSent_TheLayoutAndTheColour)
{
    auto *e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    EXPECT_EQ(dialoghi, 1);
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), set.Parametri());
    EXPECT_EQ(e->DatoDC(5).Caption(), "1000");
    EXPECT_EQ(e->DatoDC(1).Caption(), "3000");
    EXPECT_EQ(e->DatoDC(4).Caption(), "4000");
    EXPECT_EQ(e->DatoTOn.Text(), "1.67");
    EXPECT_TRUE(e->BoxTar(0).Enabled() && e->BoxTar(1).Enabled() && e->Avanzate.Enabled());
    EXPECT_TRUE(e->TastoSalva.Enabled());
    EXPECT_EQ(e->TastoFile.Caption(), "&FILE");
    EXPECT_EQ(e->palette().color(QPalette::Window), QColor(192, 255, 192));
    EXPECT_EQ(e->Caption(), shell::LeggoTesto(QStringLiteral("ModiLightOff"), QStringLiteral("CAPTION.0")));
    e->resize(1200, 800);
    EXPECT_TRUE(e->TastoSalva.Enabled()) << "a resize keeps SALVA";
    EXPECT_EQ(provaschermi::DifettiDisposizione(*e).join(QStringLiteral("; ")).toStdString(), "");

    // The sliders with no link: MARCIA +10 scales M, the minimum QD stays.
    e->ModiM.setValue(10);
    EXPECT_DOUBLE_EQ(Valore(ecu::SlotLight::M), 1100);
    EXPECT_DOUBLE_EQ(Valore(ecu::SlotLight::Q), 4000 - 1100);
    EXPECT_EQ(ecu::statoLight().CorrezioniLight[1], 10);
    EXPECT_TRUE(e->Cambiamenti());
}

TEST_F(EditorModiLightOff, AnotherSetOpened_TheSlidersStay_TheirReferencesAreTheNewValues)
{
    auto *e = Apro();
    e->ModiQD.setValue(20);
    EXPECT_DOUBLE_EQ(QDMinimo(), 4800);
    // FILE with changes asks; No reads the set again as it is on disk.
    risposte = {shell::Risposta::No};
    e->TastoFileClick();
    EXPECT_EQ(messaggi.size(), 1);
    EXPECT_EQ(e->ModiQD.Value(), 20);
    EXPECT_EQ(e->DatoDC(3).Caption(), "20");
    EXPECT_EQ(e->DatoDC(4).Caption(), "4000");
    e->ModiQD.setValue(21);
    EXPECT_DOUBLE_EQ(QDMinimo(), 4840);
}

TEST_F(EditorModiLightOff, TonMin_TheOfflineRule_TheBaseIsTheNewMinimum)
{
    auto *e = Apro();
    e->ModiQD.setValue(10);
    struct Caso
    {
        const char *testo;
        const char *mostrato;
    };
    // Beyond 1..20 ms (a text that is no number counts as 0) refused with the range told: the
    // field takes its text back.
    const QString rifiuto = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("FUORILIMITI_CAMPO"));
    const QString vuoto = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("FUORILIMITI_VUOTO"));
    const QString nome = shell::LeggoTesto(QStringLiteral("ModiLightOff"), QStringLiteral("LABTT.3"));
    const double ton = p.ParametriLight[ecu::SlotLight::TonMin].Valore;
    for (const Caso &c : {Caso{"0.5", "3.00"}, Caso{"25", "3.00"}, Caso{"abc", "3.00"}}) {
        messaggi.clear();
        e->DatoTOn.setText(QStringLiteral("3.00"));
        e->DatoTOn.GotFocus();
        e->DatoTOn.setText(QString::fromLatin1(c.testo));
        e->DatoTOn.LostFocus();
        EXPECT_EQ(e->DatoTOn.Text(), c.mostrato) << c.testo;
        EXPECT_EQ(p.ParametriLight[ecu::SlotLight::TonMin].Valore, ton) << c.testo;
        const QString atteso = std::string(c.testo) == "abc"
                                   ? vuoto.arg(nome, QStringLiteral("1.00"), QStringLiteral("20.00"))
                                   : rifiuto.arg(nome, QString::fromLatin1(c.testo), QStringLiteral("1.00"), QStringLiteral("20.00"));
        EXPECT_EQ(messaggi, QStringList{atteso}) << c.testo;
    }
    messaggi.clear();
    // A value that does not change stays as typed.
    e->DatoTOn.setText(QStringLiteral("7.50"));
    e->DatoTOn.GotFocus();
    e->DatoTOn.setText(QStringLiteral("7.5"));
    e->DatoTOn.LostFocus();
    EXPECT_EQ(e->DatoTOn.Text(), "7.5");
    // Changing TON min makes the base equal to the new minimum; MINIMO then applies in full.
    e->DatoTOn.GotFocus();
    e->DatoTOn.setText(QStringLiteral("10"));
    e->DatoTOn.LostFocus();
    const double qd = QDMinimo();
    EXPECT_DOUBLE_EQ(ecu::statoLight().AcquisizioniGas.Portata[1], qd);
    e->ModiQD.setValue(20);
    EXPECT_DOUBLE_EQ(QDMinimo(), qd * 1.2);
}

TEST_F(EditorModiLightOff, Salva_TheSameName_WritesTheLineAndTheImage_ThenEsciAsksNothing)
{
    auto *e = Apro();
    e->ModiM.setValue(10);
    salvaCome = set.Parametri();
    ASSERT_TRUE(e->TastoSalvaClick());
    EXPECT_EQ(Rec(set, R::MBassa), 1100);
    EXPECT_EQ(Rec(set, R::QBassa), 2900);
    EXPECT_EQ(Rec(set, R::TonMin), 256);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Riga(set, 17 + i), Rec(set, R::MAlta + i)) << i;
    EXPECT_EQ(Riga(set, 22), 256);
    EXPECT_EQ(RecordImmagine(set, R::MBassa), R(set, R::MBassa));
    EXPECT_FALSE(e->Cambiamenti());
    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(messaggi.isEmpty());
}

TEST_F(EditorModiLightOff, Salva_ANewName_TheSetCopiedFirst_TheOldSetUntouched)
{
    auto *e = Apro();
    e->ModiM.setValue(-50);
    const files::FileTaratura nuovo = Set(QStringLiteral("NUOVO"));
    salvaCome = nuovo.Parametri();
    ASSERT_TRUE(e->TastoSalvaClick());
    EXPECT_TRUE(QFileInfo::exists(nuovo.Immagine()));
    EXPECT_EQ(Rec(nuovo, R::MBassa), 500);
    EXPECT_EQ(Rec(set, R::MBassa), 1000) << "the old set keeps its line";
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), nuovo.Parametri());
    EXPECT_EQ(files::stato().FileOffline, nuovo.Parametri());
}

TEST_F(EditorModiLightOff, Esci_AfterACancelledOrFailedSave_AsksAgain)
{
    auto *e = Apro();
    e->ModiM.setValue(10);
    // Yes, then the save dialog cancelled: the screen stays with the edit.
    salvaCome.clear();
    risposte = {shell::Risposta::Si};
    EXPECT_FALSE(e->EsciClick());
    EXPECT_TRUE(e->Cambiamenti());
    // A save outside the archive fails and is told.
    salvaCome = cartella.file(QStringLiteral("FUORI.M93"));
    risposte = {shell::Risposta::Si};
    EXPECT_FALSE(e->EsciClick());
    EXPECT_EQ(messaggi.size(), 3);
    EXPECT_EQ(messaggi.back(), shell::LeggoTesto(QStringLiteral("ModiLightOff"), QStringLiteral("SEGNALAZIONE.2")));
    EXPECT_EQ(files::stato().FileOffline, set.Parametri());
    EXPECT_EQ(Rec(set, R::MBassa), 1000);
    // Cancel stays; No leaves.
    risposte = {shell::Risposta::Annulla};
    EXPECT_FALSE(e->EsciClick());
    risposte = {shell::Risposta::No};
    EXPECT_TRUE(e->EsciClick());
}

TEST_F(EditorModiLightOff, ASetWithoutItsMapFile_IsTold_TheCorrectionsStayOff)
{
    QFile::remove(set.Mappe());
    auto *e = Apro();
    EXPECT_FALSE(e->FileCaricato());
    // Told with the editor's text and the file missing; no set is open.
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(shell::LeggoTesto(QStringLiteral("ModiLightOff"), QStringLiteral("SEGNALAZIONE.1")) + u'\n'));
    EXPECT_TRUE(messaggi[0].contains(QFileInfo(set.Mappe()).fileName() + QStringLiteral(" does not exist")))
        << messaggi[0].toStdString();
    EXPECT_FALSE(e->BoxTar(0).Enabled());
    EXPECT_FALSE(e->Avanzate.Enabled());
    EXPECT_FALSE(e->TastoSalva.Enabled());
    EXPECT_EQ(e->NomeFileSelezionato.Caption(), QString());
    EXPECT_TRUE(files::fileOffline().isEmpty());
    // The dialog cancelled: nothing open.
    apro.clear();
    e->TastoFileClick();
    EXPECT_FALSE(e->BoxTar(1).Enabled());
    EXPECT_TRUE(e->TastoFile.Enabled());
}

TEST_F(EditorModiLightOff, OutsideKPW_NoSave_NoQuestion_TheSetsOwnFilesUnchanged)
{
    Edizione(QStringLiteral("93"));
    shell::edizione().EsponenteLight = 8;
    apro = set.Immagine();
    const QByteArray immagine = [&] {
        QFile f(set.Immagine());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    auto *e = Apro();
    EXPECT_FALSE(e->TastoSalva.isVisibleTo(e));
    EXPECT_FALSE(e->TastoSalva.Enabled());
    e->ModiM.setValue(10);
    EXPECT_TRUE(e->EsciClick());
    EXPECT_TRUE(messaggi.isEmpty());
    QFile f(set.Immagine());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), immagine);
}

} // namespace

// The editor puts its caption on the main window; leaving it gives the main window the
// program's caption back.
TEST_F(EditorModiLightOff, Leaving_TheMainWindowsCaptionBackToTheProgramsOwn)
{
    QWidget finestra;
    QWidget area(&finestra);
    finestra.setWindowTitle(shell::TitoloFinestraPrincipale());
    shell::ImpostoAreaVideate(&area, [] { return QRect(0, 0, 800, 600); });
    auto *e = Apro();
    EXPECT_EQ(finestra.windowTitle(), shell::LeggoTesto(QStringLiteral("ModiLightOff"), QStringLiteral("CAPTION.0")));
    ASSERT_TRUE(e->EsciClick());
    EXPECT_EQ(finestra.windowTitle(), shell::TitoloFinestraPrincipale());
    shell::ImpostoAreaVideate(nullptr, {});
}

// The advanced box reads the changeover switch's states whole in both languages.
TEST_F(EditorModiLightOff, AdvancedBox_TheSwitchStatesReadWhole_BothLanguages)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        SCOPED_TRACE(lingua);
        provaschermi::Lingua(cartella, QString::fromLatin1(lingua));
        auto *e = AproMostrato<ModiLightOff>(1000, 700);
        e->Avanzate.Click();
        ASSERT_TRUE(e->BoxMolt.isVisible());
        for (int n = 0; n < 4; ++n) {
            e->DatoTT2(1).setCaption(shell::LeggoTesto(QStringLiteral("COMMUTATORE"), QStringLiteral("STATO.%1").arg(n)));
            EXPECT_EQ(provaschermi::DifettiDisposizione(e->BoxMolt).join(QStringLiteral("; ")).toStdString(), "") << n;
        }
        e->OKErr.Click();
    }
}
