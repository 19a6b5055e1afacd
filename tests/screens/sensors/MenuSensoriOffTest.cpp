// The offline sensor and lambda-probe editors reached from the main menu: offline (Ctrl+F5),
// the tuning group (F2) and the option's Shift key open the editor over its file dialog, which
// opens a set of the calibration archive; ESCI brings the menu back.
#include "screens/shell/AmbienteMenu.h"

#include "ecu/FileLavoro.h"
#include "ecu/images/ImmagineS19.h"
#include "files/FileTaratura.h"
#include "files/SceltaOffline.h"
#include "files/StatoFile.h"
#include "screens/lambda/DeformazioneOff.h"
#include "screens/lambda/LambdaOff.h"
#include "screens/sensors/MAPOff.h"
#include "screens/sensors/PressBenzOff.h"
#include "screens/sensors/TPSOff.h"
#include "screens/shell/Preparazione.h"
#include "screens/transients/TranRilOff.h"
#include "files/Prove.h"

#include <QDir>

namespace {

using namespace screens;

class MenuSensoriOff : public AmbienteMenu
{
protected:
    void SetUp() override
    {
        AmbienteMenu::SetUp();
        shell::ImpostoEdizione(QStringLiteral("93 KPW"));
        files::stato().reset();
        RegistroTPSOff();
        RegistroMAPOff();
        RegistroPressBenzOff();
        RegistroLambdaOff();
        RegistroDeformazioneOff();
        // A set of the archive: TPS minimum 200 and maximum 1000, MAP idle point 200 / 350,
        // probe 1 fitted with its upper threshold at 600.
        set = SetArchivio({{137, 1600}, {138, 4864}, {139, 5600}, {163, 0x11}, {408, 200}, {410, 350}, {412, 100}, {264, 600}});
        ASSERT_EQ(ecu::images::ConvertoImmagineInS19(set.Parametri(), files::Base(set.Immagine())), 0);
        QFile::remove(set.Parametri());
        files::prove::ImpostoSceltaFile([this](bool salva, const QString &) { return salva ? QString() : set.Immagine(); });
        // The diagnostics database as delivered, which the editors' fault-code table reads.
        QDir().mkpath(programma.file(QStringLiteral("SENSORI")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CARTELLA_SENSORI_FORNITI "/DIAGNOSTICA_93.MDB"),
                                programma.file(QStringLiteral("SENSORI/DIAGNOSTICA_93.MDB"))));
    }
    void TearDown() override
    {
        files::prove::ImpostoSceltaFile({});
        AmbienteMenu::TearDown();
    }
    // Offline (Ctrl+F5) and the tuning group (F2).
    void GruppoOffline()
    {
        SeqFasato &menu = AproFinestra();
        int codice = platform::key::F1 + 4;
        menu.KeyDown(codice, platform::shift::Ctrl);
        EXPECT_TRUE(shell::stato().ModoOffline);
        codice = platform::key::F1 + 1;
        shell::MenuCaricato()->KeyDown(codice, 0);
    }
    // Then its option n: the editor in front, shown, with the dialog's set open.
    platform::Form *AproOpzione(int opzione, const QString &nome)
    {
        GruppoOffline();
        AproVoceScelta(shell::Gruppo::MessaPunto, opzione);
        EXPECT_EQ(shell::NomeVideataInFronte(), nome);
        QCoreApplication::processEvents();
        EXPECT_EQ(files::fileOffline(), set.Immagine());
        return shell::VideataInFronte();
    }
    // Esc leaves the editor: the menu is back.
    static void Chiudo(platform::Form &editor)
    {
        int codice = platform::key::Escape;
        editor.KeyDown(codice, 0);
        EXPECT_EQ(shell::VideataInFronte(), nullptr);
        ASSERT_NE(shell::MenuCaricato(), nullptr);
        EXPECT_TRUE(shell::MenuCaricato()->isVisible());
    }
    files::FileTaratura set;
};

TEST_F(MenuSensoriOff, OfflineTuningOptionsOpenTheEditorsOnASetOfTheArchive)
{
    SeqFasato &menu = AproFinestra();
    int codice = platform::key::F1 + 4;
    menu.KeyDown(codice, platform::shift::Ctrl);
    ASSERT_TRUE(shell::stato().ModoOffline);
    struct Caso
    {
        const char *nome;
        int opzione;
        std::function<QString(platform::Form &)> primoValore;
    };
    const Caso casi[] = {
        {"TPSOff", 3, [](platform::Form &f) { return static_cast<TPSOff &>(f).DatiTarTPS(2).Text().trimmed(); }},
        {"MAPOff", 5, [](platform::Form &f) { return static_cast<PressioneOff &>(f).DatoEl(0).Text(); }},
        {"PressBenzOff", 6, [](platform::Form &f) { return static_cast<PressioneOff &>(f).DatoEl(0).Text(); }},
        {"LambdaOff", 4, [](platform::Form &f) { return static_cast<LambdaOff &>(f).SogliaLH.Text().trimmed(); }},
    };
    const QString attesi[] = {QStringLiteral("200"), QStringLiteral("200"), QStringLiteral("100"), QStringLiteral("600")};
    for (int i = 0; i < 4; ++i) {
        const Caso &c = casi[i];
        codice = platform::key::F1 + 1;
        shell::MenuCaricato()->KeyDown(codice, 0);
        codice = platform::key::F1 + c.opzione;
        shell::MenuCaricato()->KeyDown(codice, platform::shift::Shift);
        ASSERT_EQ(shell::NomeVideataInFronte(), QString::fromLatin1(c.nome));
        platform::Form *editor = shell::VideataInFronte();
        // Shown, the editor presses FILE: the dialog's set is open.
        QCoreApplication::processEvents();
        EXPECT_EQ(files::fileOffline(), set.Immagine()) << c.nome;
        EXPECT_EQ(c.primoValore(*editor), attesi[i]) << c.nome;
        EXPECT_TRUE(messaggi.size() == 1) << c.nome << ": " << messaggi.join(u'|').toStdString();
        codice = platform::key::Escape;
        editor->KeyDown(codice, 0);
        EXPECT_EQ(shell::VideataInFronte(), nullptr) << c.nome;
        ASSERT_NE(shell::MenuCaricato(), nullptr) << c.nome;
        EXPECT_TRUE(shell::MenuCaricato()->isVisible()) << c.nome;
    }
}

} // namespace

namespace {

// Asked to go from outside (the shell closing the screen in front), an editor with changes
// asks first, as its ESCI does: Cancel keeps it, No lets it go.
TEST_F(MenuSensoriOff, ClosedFromOutside_AsksAboutTheChangesFirst)
{
    SeqFasato &menu = AproFinestra();
    int codice = platform::key::F1 + 4;
    menu.KeyDown(codice, platform::shift::Ctrl);
    codice = platform::key::F1 + 1;
    shell::MenuCaricato()->KeyDown(codice, 0);
    codice = platform::key::F1 + 5;
    shell::MenuCaricato()->KeyDown(codice, platform::shift::Shift);
    QCoreApplication::processEvents();
    auto *editor = dynamic_cast<PressioneOff *>(shell::VideataInFronte());
    ASSERT_NE(editor, nullptr);
    editor->DatoEl(0).setText(QStringLiteral("300"));
    editor->DatoEl(0).LostFocus();
    messaggi.clear();
    risposta = shell::Risposta::Annulla;
    shell::ChiudoVideataInFronte();
    EXPECT_EQ(shell::VideataInFronte(), editor);
    ASSERT_EQ(messaggi.size(), 1);
    risposta = shell::Risposta::No;
    shell::ChiudoVideataInFronte();
    EXPECT_EQ(shell::VideataInFronte(), nullptr);
}

// Tuning option 12 offline opens nothing, though the offline deformation editor is built and
// registered: it only tells that the deformation is edited online; no file dialog, no editor,
// the menu stays; online it is the online screen's.
TEST_F(MenuSensoriOff, TuningOption12OfflineOnlyTellsWhy_TheDeformationEditorStaysUnreached)
{
    GruppoOffline();
    int dialoghi = 0;
    files::prove::ImpostoSceltaFile([&dialoghi](bool, const QString &) {
        ++dialoghi;
        return QString();
    });
    AproVoceScelta(shell::Gruppo::MessaPunto, 12);
    QCoreApplication::processEvents();
    EXPECT_EQ(shell::VideataInFronte(), nullptr);
    EXPECT_EQ(dialoghi, 0);
    EXPECT_EQ(files::fileOffline(), QString());
    ASSERT_NE(shell::MenuCaricato(), nullptr);
    EXPECT_TRUE(shell::MenuCaricato()->isVisible());
    EXPECT_EQ(DecidoOpzione(shell::Gruppo::MessaPunto, 12, ContestoAttuale()).tipo, Azione::Tipo::Avviso);
    // Online the option stays the online screen's.
    const VoceMenu *voce = VoceDelMenu(shell::Gruppo::MessaPunto, 12);
    ASSERT_NE(voce, nullptr);
    EXPECT_EQ(voce->online, QStringLiteral("Deformazione"));
    EXPECT_TRUE(voce->offline.isEmpty());
    Contesto online = ContestoAttuale();
    online.offline = false;
    online.collegato = online.datiLetti = online.mappeLette = true;
    const Azione a = voce->regola(online);
    EXPECT_EQ(a.tipo, Azione::Tipo::Videata);
    EXPECT_EQ(a.videata, QStringLiteral("Deformazione"));
}

TEST_F(MenuSensoriOff, TuningOption8OfflineOpensTheTransientEditor)
{
    RegistroTranRilOff();
    auto *editor = dynamic_cast<TranRilOff *>(AproOpzione(8, QStringLiteral("TranRilOff")));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->NomeFileSelezionato.Caption(), set.Immagine());
    Chiudo(*editor);
}

} // namespace
