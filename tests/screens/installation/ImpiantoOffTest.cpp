// The offline installation editor on a calibration file set: open, edit, check, save under
// a new name and open again; the save paths that keep the edits; the breakpoint fill.
#include "AmbienteImpianto.h"

#include "files/FileTaratura.h"
#include "files/SalvaOff.h"
#include "screens/installation/ImpiantoOff.h"
#include "shell/MsgBox1.h"

#include <QDir>

using namespace screens;
using namespace provaimpianto;

namespace {

class EditorOffline : public AmbienteImpianto
{
protected:
    void SetUp() override
    {
        AmbienteImpianto::SetUp();
        shell::edizione().TickCentralina = 8.0;
        shell::stato().ModoOffline = true;
        QDir().mkpath(cartella.file(QStringLiteral("USER_MAPS/MARCA")));
        set = files::FileTaratura{cartella.file(QStringLiteral("USER_MAPS/MARCA/SET.F93"))};
        CreoSet(set);
        files::ImpostoSceltaFile([this](bool salva, const QString &) { return salva ? salvaCome : apro; });
        shell::ImpostoVisualizzatore([this](const QString &testo, int, const QString &, int) {
            messaggi << testo;
            return risposta;
        });
        apro = set.Immagine();
    }
    void TearDown() override
    {
        files::ImpostoSceltaFile({});
        shell::ImpostoVisualizzatore({});
        AmbienteImpianto::TearDown();
    }
    // A set that passes every check: 1600 cm3, rising breakpoints, injector values in range.
    void CreoSet(const files::FileTaratura &s)
    {
        QFile::copy(Parametri(), s.Parametri());
        QFile::copy(Mappe(), s.Mappe());
        cartella.write(QStringLiteral("USER_MAPS/MARCA/") + QFileInfo(s.Immagine()).fileName(), "S0\r\n");
        ScrivoRecord(s.Parametri(), RecordImpianto::CilindrataMotore, 1600);
        ScrivoRecord(s.Parametri(), RecordImpianto::NumeroCilindri, 4);
        const int iniettori[][2] = {{12, 2500}, {15, 375}, {18, 375}, {19, 10}, {20, 125}};
        for (auto [campo, valore] : iniettori)
            ScrivoRecord(s.Parametri(), RecordImpianto::PrimoIniettore + campo, valore);
        for (int i = 0; i < 17; ++i) {
            ScrivoRecord(s.Mappe(), 30 + i, 800 + 300 * i);
            ScrivoRecord(s.Mappe(), 47 + i, 300 + 100 * i);
            ScrivoRecord(s.Mappe(), 64 + i, 700 + 38 * 5 * i);
        }
    }
    std::unique_ptr<ImpiantoOff> Apro()
    {
        auto e = std::make_unique<ImpiantoOff>();
        e->TastoFileClick();
        return e;
    }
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
    e->SegnaleTPS.setListIndex(1);
    EXPECT_TRUE(ControlloCambiamentiImpianto());

    salvaCome = cartella.file(QStringLiteral("USER_MAPS/MARCA/NUOVO.F93"));
    ASSERT_TRUE(e->TastoSalvaClick()) << messaggi.join(u'|').toStdString();
    const files::FileTaratura nuovo{salvaCome};
    EXPECT_EQ(LeggoRecord(nuovo.Parametri(), RecordImpianto::CilindrataMotore), QByteArray("001800"));
    EXPECT_EQ(LeggoRecord(nuovo.Parametri(), RecordImpianto::AbilSensori), QByteArray("000001"));
    EXPECT_EQ(LeggoRecord(nuovo.Mappe(), 30), QByteArray("000800"));
    EXPECT_EQ(LeggoRecord(set.Parametri(), RecordImpianto::CilindrataMotore), QByteArray("001600"));   // the old set untouched
    EXPECT_TRUE(QFileInfo::exists(nuovo.Immagine()));
    EXPECT_EQ(files::fileOffline(), nuovo.Immagine());
    EXPECT_FALSE(ControlloCambiamentiImpianto());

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
        c.modifica(p);
        salvaCome = set.Immagine();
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
    cartella.write(QStringLiteral("FILE"), "x");
    struct Caso { const char *nome; QString destinazione; bool messaggio; };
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
        EXPECT_FALSE(e->EsciClick()) << c.nome;
        risposta = shell::Risposta::Annulla;
        EXPECT_FALSE(e->EsciClick()) << c.nome;
        EXPECT_EQ(p.CilindrataMotore.Valore, 2000) << c.nome;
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
    EXPECT_TRUE(e->TastoFile.Enabled());
    EXPECT_TRUE(e->EsciClick());
}

TEST_F(EditorOffline, OutsideKPW_OkFillsTheBreakpointsGeometrically)
{
    shell::edizione().EdizioneKPW = false;
    auto e = Apro();
    ASSERT_TRUE(e->FileCaricato());
    e->AproLimiti();
    struct Riga { platform::ControlArray<platform::TextBox> *caselle; const char *primo, *ultimo; std::array<int, 15> attesi; };
    const Riga righe[] = {
        {&e->LimGiri, "800", "6800", {908, 1032, 1174, 1338, 1526, 1743, 1992, 2278, 2607, 2986, 3422, 3923, 4499, 5162, 5924}},
        {&e->LimMAP, "300", "2500", {393, 491, 594, 702, 815, 934, 1059, 1190, 1327, 1471, 1622, 1781, 1948, 2123, 2307}},
        {&e->LimTPS, "0", "100", {4, 8, 13, 18, 23, 28, 34, 40, 46, 53, 60, 67, 75, 83, 91}},
    };
    for (const Riga &r : righe) {
        (*r.caselle)(0).setText(QString::fromLatin1(r.primo));
        (*r.caselle)(16).setText(QString::fromLatin1(r.ultimo));
    }
    e->OKLimiti();
    EXPECT_FALSE(e->BoxLimiti.Visible());
    for (const Riga &r : righe)
        for (int i = 1; i <= 15; ++i)
            EXPECT_EQ((*r.caselle)(i).Text().trimmed().toInt(), r.attesi[std::size_t(i - 1)]) << r.primo << " " << i;
    EXPECT_EQ(p.LimitiGiri[1].Valore, 908);
    EXPECT_EQ(p.LimitiTPS[15].Valore, 91);
}

TEST_F(EditorOffline, DialogRefusesNamesWithSeparatorsOrDots)
{
    files::SalvaOff dialogo(true, QStringLiteral(".F93"));
    ASSERT_TRUE(dialogo.Cartelle.setPath(cartella.file(QStringLiteral("USER_MAPS/MARCA"))));
    for (const char *nome : {"../FUORI", "A/B", ".."}) {
        dialogo.NomeFile.setText(QString::fromLatin1(nome));
        EXPECT_FALSE(dialogo.Confermo()) << nome;
        EXPECT_TRUE(dialogo.Scelta().isEmpty()) << nome;
    }
    dialogo.NomeFile.setText(QStringLiteral("NUOVO"));
    EXPECT_TRUE(dialogo.Confermo());
    EXPECT_TRUE(dialogo.Scelta().endsWith(QStringLiteral("MARCA/NUOVO.F93")));
}
