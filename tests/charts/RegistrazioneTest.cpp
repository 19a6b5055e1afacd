// The recording of the chart screen offscreen: the state table with its display, the
// acquisition file of a scripted run byte for byte, a recording folder that cannot be written
// for a while, the deferred settings key, the data-sheet key and the freeze keys.
#include "AmbienteSchermo.h"

#include "charts/FileAcquisizione.h"
#include "screens/charts/ImpReg.h"
#include "charts/Registrazione.h"
#include "ecu/live/TestiLive.h"
#include "screens/shell/SeqFasato.h"
#include "shell/Testi.h"
#include "support/PercorsoMostrato.h"
#include "support/TestiSenzaChiave.h"
#include "screens/GuidaUtente.h"
#include "shell/Prove.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace charttests {
namespace {

using screens::Grafici;
using ecu::statoLive;
namespace R = ecu::Registrazione;

// One sample as the live-data interpreter takes it after decoding, a poll of 100 ms (or the
// given seconds) after the last: every slot's text is built from the sample's number, so each
// line of the file tells which sample it is.
void Campione(int k = 1, double dopo = 0.1)
{
    for (int n = 0; n < k; ++n) {
        dynamic_cast<platform::FakeClock &>(platform::clock()).advance(dopo);
        auto &dato = ecu::stato().DatiTempoReale[0].Dato;
        const int numero = statoLive().NumeroCampione + 1;
        for (int s = 0; s < ecu::NumeroSlotLive; ++s)
            dato[std::size_t(s)] = ecu::TestoADestra(QString::number(numero * 100 + s));
        ecu::RegistroCampione(statoLive().MessaggioNuovo ? ecu::SorgenteProva() : ecu::SorgenteCanali());
    }
}

int RigheCampione(const QString &file)
{
    const auto c = charts::LeggoFileAcquisizione(file);
    return c ? int(c->righe.size()) : -1;
}

class Registrazione : public AmbienteSchermo
{
protected:
    void SetUp() override
    {
        AmbienteSchermo::SetUp();
        // A sample every 100 ms.
        kline::stato().VersioneSoftware = 9;
        kline::stato().Parametri.TempoAcqDati = 100;
    }
    // Only these channels stored: their Mem keys 1, every other channel of the selection 0.
    void Memorizzati(std::initializer_list<int> canali)
    {
        QByteArray ini = "[CANALI_A0]\r\n";
        for (const auto &s : charts::SelezionePredefinita())
            if (s.canale >= 0)
                ini += "Mem" + QByteArray::number(s.canale) + '=' + (std::find(canali.begin(), canali.end(), s.canale) != canali.end() ? "1" : "0") + "\r\n";
        programma.write(QStringLiteral("VARODEX93.INI"), ini);
    }
    // The screen opened with these channels stored and the file of a data sheet.
    Grafici *AproConFile(std::initializer_list<int> canali)
    {
        Memorizzati(canali);
        file = DatiRegistrazione();
        return Apro();
    }
    static void Tasto(Grafici &g, const char *tasto) { g.PremoTasto(QString::fromLatin1(tasto)); }
    // Two samples of P1 recorded into the sheet's file, the screen left; what the file holds.
    QByteArray RegistroUnCanale()
    {
        Grafici *g = AproConFile({ecu::Canale::P1});
        EXPECT_NE(g, nullptr);
        if (!g)
            return {};
        Tasto(*g, "Inizio");
        Campione(2);
        Tasto(*g, "Fine");
        Tasto(*g, "Esci");
        return Contenuto(file);
    }
    // The stored channels changed by hand since, the settings still naming the file: the
    // settings' path of it.
    QString AltriCanali()
    {
        Memorizzati({ecu::Canale::P1, ecu::Canale::MAP});
        const QString impostato = QStringLiteral("ARCHIVI\\DIR_DATI\\FIAT\\PANDA\\AB123CD.ACQ");
        shell::FileImpostazioni().writeString(QStringLiteral("MEMORIZZAZIONE"), QStringLiteral("FileMemor"), impostato);
        return impostato;
    }

    // The display of a state as the recording's table gives it.
    static void ControlloVista(Grafici &g, int stato)
    {
        SCOPED_TRACE(stato);
        const auto &b = [&g](const char *k) -> const platform::ToolbarButton & { return g.MenuPrinc.Buttons(QString::fromLatin1(k)); };
        const bool ferma = stato == R::Ferma, corso = stato == R::InCorso;
        EXPECT_EQ(b("Inizio").Visible(), !corso);
        EXPECT_EQ(b("Inizio").Enabled(), !corso);
        EXPECT_FALSE(b("Inizio").Value());
        EXPECT_EQ(b("Pausa").Visible(), corso);
        EXPECT_EQ(b("Pausa").Enabled(), corso);
        EXPECT_FALSE(b("Pausa").Value());
        EXPECT_TRUE(b("Fine").Visible());
        EXPECT_TRUE(b("Fine").Enabled());
        EXPECT_EQ(b("Fine").Value(), ferma);
        EXPECT_EQ(b("Start_Mem").Enabled(), ferma);
        EXPECT_EQ(g.MenuReg(0).Visible(), !corso);
        EXPECT_EQ(g.MenuReg(0).Enabled(), !corso);
        EXPECT_EQ(g.MenuReg(1).Visible(), corso);
        EXPECT_EQ(g.MenuReg(1).Enabled(), corso);
        EXPECT_TRUE(g.MenuReg(2).Visible());
        EXPECT_EQ(g.MenuReg(2).Enabled(), !ferma);
        EXPECT_EQ(g.MenuFile(0).Enabled(), ferma);
        const char *testi[] = {"stopped", "recording", "paused"};
        EXPECT_EQ(shell::AreaVideate()->window()->windowTitle(),
                  QStringLiteral("Live charts - [Recording: %1]").arg(QLatin1String(testi[stato])));
    }

    QString file;
};

// ---- the state table ---------------------------------------------------------------------

struct RigaStato
{
    const char *nome;
    int da;
    bool file;                                  // a recording file is set
    std::function<void(Grafici &)> evento;
    int a;
    int indice;                                 // buffer index after the event
    int righe;                                  // sample lines in the file after the event
    int messaggi;                               // messages shown
};

void Premo(Grafici &g, const char *tasto)
{
    g.PremoTasto(QString::fromLatin1(tasto));
}

// Each row: 5 samples buffered in the state "da" (2 written before, when it is 1 or 2), then
// the event.
const RigaStato RigheStato[] = {
    {"0 Inizio with a file: the pre-start samples written", R::Ferma, true, [](Grafici &g) { g.MenuPrinc.Buttons(QStringLiteral("Inizio")).click(); }, R::InCorso, -1, 5, 0},
    {"0 Inizio without a file: message, buffer kept", R::Ferma, false, [](Grafici &g) { g.MenuPrinc.Buttons(QStringLiteral("Inizio")).click(); }, R::Ferma, 4, -1, 1},
    {"1 Pausa: flushed", R::InCorso, true, [](Grafici &g) { g.MenuPrinc.Buttons(QStringLiteral("Pausa")).click(); }, R::InPausa, -1, 7, 0},
    {"1 Fine: flushed, then emptied", R::InCorso, true, [](Grafici &g) { g.MenuReg(2).action().trigger(); }, R::Ferma, -1, 7, 0},
    {"2 Inizio with a file: the pause's samples written", R::InPausa, true, [](Grafici &g) { g.MenuReg(0).action().trigger(); }, R::InCorso, -1, 7, 0},
    {"2 Inizio without a file: message, kept", R::InPausa, true, [](Grafici &g) {
         charts::statoGrafici().FileRegistrazione.clear();
         Premo(g, "Inizio");
     }, R::InPausa, 4, 2, 1},
    {"2 Fine: emptied without writing", R::InPausa, true, [](Grafici &g) { Premo(g, "fine "); }, R::Ferma, -1, 2, 0},
    {"1 buffer full: flushed", R::InCorso, true, [](Grafici &) { Campione(ecu::NumeroVociStorico - 4); }, R::InCorso, 0, 2 + 241, 0},
    {"2 buffer full: emptied without writing", R::InPausa, true, [](Grafici &) { Campione(ecu::NumeroVociStorico - 4); }, R::InPausa, 0, 2, 0},
    {"0 buffer full: emptied without writing", R::Ferma, true, [](Grafici &) { Campione(ecu::NumeroVociStorico - 4); }, R::Ferma, 0, -1, 0},
    {"0 Pausa: nothing", R::Ferma, true, [](Grafici &g) { Premo(g, "Pausa"); }, R::Ferma, 4, -1, 0},
    {"2 Pausa: nothing", R::InPausa, true, [](Grafici &g) { Premo(g, "PAUSA"); }, R::InPausa, 4, 2, 0},
    {"0 Fine: nothing", R::Ferma, true, [](Grafici &g) { Premo(g, "Fine"); }, R::Ferma, 4, -1, 0},
    {"1 Inizio: message, nothing else", R::InCorso, true, [](Grafici &g) { Premo(g, "Inizio"); }, R::InCorso, 4, 2, 1},
    {"1 mode switched: flushed as at Fine, then emptied", R::InCorso, true, [](Grafici &g) { g.MessaggioNuovo.setValue(1); }, R::Ferma, -1, 7, 0},
    {"2 mode switched: emptied without writing, as at Fine", R::InPausa, true, [](Grafici &g) { g.MessaggioNuovo.setValue(1); }, R::Ferma, -1, 2, 0},
    {"0 settings saved: emptied, no file", R::Ferma, true, [](Grafici &g) {
         Premo(g, "Impostazioni");
         g.CosaFaccio.elapse();
         auto *imp = dynamic_cast<screens::ImpReg *>(shell::VideataSopra());
         ASSERT_NE(imp, nullptr);
         imp->Salva.Click();
         EXPECT_TRUE(charts::statoGrafici().FileRegistrazione.isEmpty());
         EXPECT_EQ(g.LabRegistro.Text(), QStringLiteral("File: "));
     }, R::Ferma, -1, -1, 0},
};

class TabellaStati : public Registrazione, public ::testing::WithParamInterface<RigaStato>
{
};

TEST_P(TabellaStati, StateBufferAndDisplay)
{
    const RigaStato &r = GetParam();
    Edizione("93 KPW");
    programma.write(QStringLiteral("MESSAGGIOPROVA.INI"), "[CANALE_0]\r\nNome=Uno\r\nIndirizzo=1\r\n");
    const QString file = r.file ? DatiRegistrazione() : QString();
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    kline::stato().PossoInviare = true;
    ControlloVista(*g, R::Ferma);
    // The file as the installer reads it, with the platform's separator.
    EXPECT_EQ(g->LabRegistro.Text(), QStringLiteral("File: ") + (r.file ? QDir::toNativeSeparators(shell::stato().PercorsoApp + QStringLiteral("/ARCHIVI/DIR_DATI/FIAT/PANDA/AB123CD.ACQ")) : QString()));
    if (r.da != R::Ferma) {
        Campione(2);
        Premo(*g, "Inizio");
        if (r.da == R::InPausa)
            Premo(*g, "Pausa");
    }
    ASSERT_EQ(statoLive().StatoRegistrazione, r.da);
    Campione(5);
    messaggi.clear();
    r.evento(*g);
    EXPECT_EQ(statoLive().StatoRegistrazione, r.a);
    EXPECT_EQ(statoLive().IndiceRegistrazione, r.indice);
    EXPECT_EQ(messaggi.size(), r.messaggi);
    if (r.messaggi) {
        EXPECT_EQ(messaggi.value(0), shell::LeggoTesto(QStringLiteral("Grafici"), QStringLiteral("SEGNALAZIONE.0")));
    }
    if (r.file) {
        EXPECT_EQ(RigheCampione(file), r.righe);
    }
    ControlloVista(*g, r.a);
}

INSTANTIATE_TEST_SUITE_P(Registrazione, TabellaStati, ::testing::ValuesIn(RigheStato),
                         [](const ::testing::TestParamInfo<RigaStato> &i) { return "Riga" + std::to_string(i.index); });

// ---- the file of a scripted run ----------------------------------------------------------

// The sample line of sample n with the texts of the given slots, times at 100 ms.
QByteArray Riga(int n, std::initializer_list<int> slot)
{
    QByteArray r = QByteArray::number(n).rightJustified(8) + ';' + QByteArray::number((n - 1) / 10.0, 'f', 3).rightJustified(8);
    for (int s : slot)
        r += ';' + QByteArray::number(n * 100 + s).rightJustified(8);
    return r + "\r\n";
}

TEST_F(Registrazione, ScriptedRun_GoldenFile)
{
    using namespace ecu::Canale;
    Grafici *g = AproConFile({P1, MAP, GIRI});
    ASSERT_NE(g, nullptr);
    Campione(3);             // pre-start samples 1 to 3
    Tasto(*g, "Inizio");
    Campione(2);             // 4, 5
    Tasto(*g, "Pausa");
    Campione(2);             // 6, 7: written by the next start
    Tasto(*g, "Inizio");
    Campione(1);             // 8
    Tasto(*g, "Pausa");
    Campione(2);             // 9, 10: dropped by Fine during the pause
    Tasto(*g, "Fine");
    Campione(2);             // 11, 12: pre-start of the second recording
    Tasto(*g, "Inizio");
    Campione(1);             // 13
    Tasto(*g, "Fine");

    const auto &k = statoLive().CatalogoCanali;
    QByteArray atteso = "Samples;Time;" + charts::CodificoCp1252(k[P1].Nome.trimmed()) + ';' + charts::CodificoCp1252(k[MAP].Nome.trimmed())
                        + ';' + charts::CodificoCp1252(k[GIRI].Nome.trimmed()) + "\r\n;s;" + charts::CodificoCp1252(k[P1].UnitaMisura.trimmed())
                        + ';' + charts::CodificoCp1252(k[MAP].UnitaMisura.trimmed()) + ';' + charts::CodificoCp1252(k[GIRI].UnitaMisura.trimmed()) + "\r\n";
    // P1 is slot 4, MAP slot 5, GIRI slot 12.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13})
        atteso += Riga(n, {4, 5, 12});
    EXPECT_EQ(Contenuto(file), atteso);
    EXPECT_EQ(atteso.count("Samples;"), 1) << "titles once";
}

TEST_F(Registrazione, LongRun_TimesAbove10000SecondsWholeAndCommaSeparator)
{
    using namespace ecu::Canale;
    shell::stato().SeparatoreDecimale = u',';
    Grafici *g = AproConFile({P1});
    ASSERT_NE(g, nullptr);
    // 2 h 47 min of samples at 100 ms, the first of them taken that long ago.
    statoLive().NumeroCampione = 99999;
    statoLive().OrigineTempoCampioni = std::llround(orologio.secondsSinceMidnight() * 1000) - 9999800;
    Tasto(*g, "Inizio");
    Campione(2);
    Tasto(*g, "Fine");
    const QByteArray righe = Contenuto(file).split('\n').mid(2).join('\n');
    EXPECT_EQ(righe, QByteArray("  100000;9999,900;10000004\r\n  100001;10000,000;10000104\r\n"));
}

TEST_F(Registrazione, KPWWithNoDatiPreStart_DropsThePreStartSamples)
{
    using namespace ecu::Canale;
    Edizione("93 KPW");
    Grafici *g = AproConFile({P1});
    ASSERT_NE(g, nullptr);
    charts::statoGrafici().NoDatiPreStart = true;
    Campione(3);
    Tasto(*g, "Inizio");
    EXPECT_FALSE(QFile::exists(file));
    Campione(2);
    Tasto(*g, "Fine");
    EXPECT_EQ(Contenuto(file).split('\n').mid(2).join('\n'), Riga(4, {4}) + Riga(5, {4}));
}

// The user guide's pre-start samples: a recording begins with those still in the buffer, up to
// the seconds it gives (a full buffer starts again empty); in the KPW edition the Settings box
// it names drops them, and the chart screen's opening clears the box.
TEST_F(Registrazione, TheUserGuidesPreStartSamples_UpToTheBufferBeforeStart_TheSettingsBoxDropsThem)
{
    using namespace ecu::Canale;
    const QString guida = provaguida::TestoGuida();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(
        "A recording begins with the samples the screen took before Start that are still in its buffer, up to (\\d+) s of "
        "them \\(the buffer holds (\\d+) samples and starts again empty once full\\)")).match(guida);
    ASSERT_TRUE(m.hasMatch());
    const int campioni = m.captured(2).toInt();
    EXPECT_TRUE(guida.contains(u'"' + shell::LeggoTesto(QStringLiteral("ImpReg"), QStringLiteral("DISMEM.CAPTION")) + u'"'));
    Edizione("93 KPW");
    for (const int prima : {campioni, campioni + 1}) {
        SCOPED_TRACE(prima);
        Grafici *g = AproConFile({P1});
        ASSERT_NE(g, nullptr);
        EXPECT_FALSE(charts::statoGrafici().NoDatiPreStart) << "the box cleared at the opening";
        Campione(prima);
        Tasto(*g, "Inizio");
        Campione(1);
        Tasto(*g, "Fine");
        if (prima == campioni) {
            // The whole buffer: its first sample the guide's seconds before its last.
            ASSERT_EQ(RigheCampione(file), campioni + 1);
            const QList<QByteArray> righe = Contenuto(file).split('\n').mid(2);
            const double da = righe[0].split(';')[1].trimmed().toDouble();
            const double a = righe[campioni - 1].split(';')[1].trimmed().toDouble();
            EXPECT_EQ(int(a - da), m.captured(1).toInt());
        } else {
            EXPECT_EQ(RigheCampione(file), 2) << "a full buffer started again";
        }
        charts::statoGrafici().NoDatiPreStart = true;
        Tasto(*g, "Esci");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile::remove(file);
    }
    Grafici *g = AproConFile({P1});
    ASSERT_NE(g, nullptr);
    charts::statoGrafici().NoDatiPreStart = true;
    Campione(3);
    Tasto(*g, "Inizio");
    Campione(1);
    Tasto(*g, "Fine");
    EXPECT_EQ(RigheCampione(file), 1);
}

// The sample numbers of a recording's lines, in their order.
QList<int> NumeriCampione(const QByteArray &contenuto)
{
    QList<int> numeri;
    for (const QByteArray &riga : contenuto.split('\n').mid(2))
        if (!riga.trimmed().isEmpty())
            numeri << riga.split(';').value(0).trimmed().toInt();
    return numeri;
}

// The user guide's Pause: what was recorded is written and the recording held; the samples of
// a pause no longer than the buffer go into the file at the next Start, their numbers running
// on without a gap; of a longer pause only those since the buffer started again empty; Stop
// during a pause writes none of them.
TEST_F(Registrazione, TheUserGuidesPause_APauseWithinTheBufferIsRecordedWithoutAGap)
{
    using namespace ecu::Canale;
    const QString guida = provaguida::TestoGuida();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(
        "Pause \\(Shift\\+F5\\) writes what was recorded so far and holds the recording; Start goes on in the same file\\. "
        "The samples taken during the pause stay in the buffer and Start writes them first, so a pause no longer than the "
        "buffer \\((\\d+) samples, about (\\d+) s at 100 ms\\) is recorded all the same, its sample numbers running on "
        "without a gap; of a longer pause only the samples since the buffer last started again empty are written\\. Stop "
        "\\(Shift\\+F9\\) during a pause writes none of the pause's samples\\.")).match(guida);
    ASSERT_TRUE(m.hasMatch());
    const int campioni = m.captured(1).toInt();
    EXPECT_EQ(campioni, ecu::NumeroVociStorico);
    EXPECT_EQ(m.captured(2).toInt(), int(std::lround(campioni * 0.1)));
    struct Caso { const char *nome; int pausa; bool riprendo; };
    for (const Caso &c : {Caso{"within the buffer", campioni, true}, Caso{"one sample longer", campioni + 1, true},
                          Caso{"stopped during the pause", 5, false}}) {
        SCOPED_TRACE(c.nome);
        Grafici *g = AproConFile({P1});
        ASSERT_NE(g, nullptr);
        Tasto(*g, "Inizio");
        Campione(3);
        Tasto(*g, "Pausa");
        EXPECT_EQ(NumeriCampione(Contenuto(file)), (QList<int>{1, 2, 3})) << "written at the pause";
        Campione(c.pausa);
        if (c.riprendo) {
            Tasto(*g, "Inizio");
            Campione(1);
        }
        Tasto(*g, "Fine");
        const QList<int> numeri = NumeriCampione(Contenuto(file));
        QList<int> attesi{1, 2, 3};
        if (c.riprendo) {
            // The pause's samples the buffer still holds, then the sample after the new start.
            const int tenuti = c.pausa > campioni ? c.pausa - campioni : c.pausa;
            for (int n = 3 + c.pausa - tenuti + 1; n <= 3 + c.pausa + 1; ++n)
                attesi << n;
        }
        EXPECT_EQ(numeri, attesi);
        Tasto(*g, "Esci");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile::remove(file);
    }
}

TEST_F(Registrazione, TestMessage_ColumnsOfTheStoredChannelsOnly)
{
    Edizione("93 KPW");
    programma.write(QStringLiteral("MESSAGGIOPROVA.INI"),
                    "[CAMPIONI]\r\nUnita_Misura=n.\r\n"
                    "[CANALE_0]\r\nNome=Uno\r\nIndirizzo=1\r\nByte=2\r\nMemorizzato=1\r\nUnita_Misura=kPa\r\n"
                    "[CANALE_1]\r\nNome=Due\r\nIndirizzo=2\r\nByte=2\r\nMemorizzato=0\r\n"
                    "[CANALE_2]\r\nNome=Tre\r\nIndirizzo=3\r\nByte=1\r\nMemorizzato=1\r\nUnita_Misura=\xb0" "C\r\n");
    file = DatiRegistrazione();
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    g->MessaggioNuovo.setValue(1);
    Tasto(*g, "Inizio");
    Campione(2);
    Tasto(*g, "Fine");
    EXPECT_EQ(Contenuto(file), QByteArray("Samples;Time;Uno;Tre\r\nn.;s;kPa;\xb0" "C\r\n") + Riga(1, {0, 2}) + Riga(2, {0, 2}));
    // The box as the user guide names it, and what it says the box does.
    EXPECT_TRUE(provaguida::TestoGuida().contains(QStringLiteral("The ") + g->MessaggioNuovo.Caption().remove(u'&')
                                                  + QStringLiteral(" box (KPW edition) charts and records the test message "
                                                                   "instead of the chart channels")));
}

// ---- a recording folder that cannot be written ------------------------------------------

class RegistrazioneBloccata : public Registrazione
{
protected:
    void TearDown() override
    {
        Sblocco();
        Registrazione::TearDown();
    }
    // The folder of the file made read-only. Permissions do not bind the superuser, so there
    // the folder is moved aside and a plain file stands in its way instead: either way the
    // recording file can be neither created nor appended to.
    void Blocco(const QString &file)
    {
        cartella = QFileInfo(file).path();
        if (geteuid() != 0) {
            QFile::setPermissions(file, QFile::ReadOwner);
            QFile::setPermissions(cartella, QFile::ReadOwner | QFile::ExeOwner);
        } else {
            ASSERT_TRUE(QDir().rename(cartella, cartella + QStringLiteral(".via")));
            QFile f(cartella);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        bloccata = true;
    }
    void Sblocco()
    {
        if (!bloccata)
            return;
        bloccata = false;
        if (geteuid() != 0) {
            QFile::setPermissions(cartella, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            for (const QFileInfo &f : QDir(cartella).entryInfoList(QDir::Files))
                QFile::setPermissions(f.filePath(), QFile::ReadOwner | QFile::WriteOwner);
        } else {
            QFile::remove(cartella);
            QDir().rename(cartella + QStringLiteral(".via"), cartella);
        }
    }
    // A new recording of 5 samples into a fresh file, then its folder made read-only.
    Grafici *RegistroEBlocco()
    {
        file = DatiRegistrazione();
        QFile::remove(file);
        Grafici *g = Apro();
        if (g) {
            Tasto(*g, "Inizio");
            Campione(5);
            Blocco(file);
        }
        return g;
    }
    // Every sample line in order from 1 to n, with as many fields as the titles.
    static void ControlloRighe(const QString &file, int n)
    {
        const auto c = charts::LeggoFileAcquisizione(file);
        ASSERT_TRUE(c.has_value());
        ASSERT_EQ(c->righe.size(), n);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(c->righe[i].size(), c->titoli.size()) << i;
            ASSERT_EQ(c->righe[i][0].trimmed().toInt(), i + 1);
        }
    }

    QString cartella;
    bool bloccata = false;
};

TEST_F(RegistrazioneBloccata, ReadOnlyMidRecording_ToldOnceAndNoSampleLost)
{
    using namespace ecu::Canale;
    Grafici *g = AproConFile({P1, GIRI});
    ASSERT_NE(g, nullptr);
    Campione(3);
    Tasto(*g, "Inizio");
    Campione(300);          // one full-buffer flush: 241 written
    ControlloRighe(file, 244);
    Blocco(file);
    const QString errore =
        shell::LeggoTesto(QStringLiteral("Grafici"), QStringLiteral("ERRORESCRITTURA")).arg(testsupport::PercorsoMostrato(charts::statoGrafici().FileRegistrazione));
    const QString normale = g->LabRegistro.Text();
    Campione(600);          // two flushes fail
    // The file box shows the write error, in red, for as long as it lasts: answers and
    // the status line's own time do not take it away.
    EXPECT_EQ(g->LabRegistro.Text(), errore);
    EXPECT_EQ(g->LabRegistro.toolTip(), errore) << "whole under the pointer, however narrow the box";
    EXPECT_EQ(g->LabRegistro.ForeColor(), platform::colour::Red);
    EXPECT_EQ(charts::RigheNonScritte(), 2 * 241);
    EXPECT_EQ(statoLive().StatoRegistrazione, R::InCorso);
    Sblocco();
    Campione(50);           // no flush yet: still failing as far as anyone knows
    EXPECT_EQ(g->LabRegistro.Text(), errore);
    Campione(150);          // the next flush writes the kept lines first
    EXPECT_EQ(charts::RigheNonScritte(), 0);
    EXPECT_EQ(g->LabRegistro.Text(), normale) << "gone once a flush succeeded";
    EXPECT_EQ(g->LabRegistro.ForeColor(), platform::colour::Black);
    Tasto(*g, "Fine");
    EXPECT_TRUE(messaggi.isEmpty());
    ControlloRighe(file, 1103);
}

TEST_F(RegistrazioneBloccata, FailureOfANewFile_RemovesItAndTheTitlesComeWithTheLinesLater)
{
    using namespace ecu::Canale;
    Grafici *g = AproConFile({P1});
    ASSERT_NE(g, nullptr);
    Blocco(file);
    Campione(3);
    Tasto(*g, "Inizio");
    EXPECT_EQ(charts::RigheNonScritte(), 3);
    Sblocco();
    EXPECT_FALSE(QFile::exists(file));
    Campione(2);
    Tasto(*g, "Fine");
    ControlloRighe(file, 5);
}

TEST_F(RegistrazioneBloccata, StoppingOrLeavingWhileReadOnly_AsksRetryOrCancel)
{
    using namespace ecu::Canale;
    Memorizzati({P1});
    const struct
    {
        const char *nome;
        std::function<void(Grafici &)> fermo;
    } modi[] = {
        {"Fine", [](Grafici &g) { g.PremoTasto(QStringLiteral("Fine")); }},
        {"Esci", [](Grafici &g) { g.Esci.Click(); }},
    };
    for (const auto &m : modi) {
        SCOPED_TRACE(m.nome);
        Grafici *g = RegistroEBlocco();
        ASSERT_NE(g, nullptr);
        // Retry while still read-only asks again; the folder writable, Retry writes.
        std::vector<int> risposte{shell::Risposta::Riprova, shell::Risposta::Riprova};
        QStringList domande;
        shell::prove::ImpostoVisualizzatore([&](const QString &testo, int codice, const QString &, int) {
            domande << testo;
            EXPECT_EQ(codice, shell::Tasti::RiprovaAnnulla);
            // The answers go on while the question waits: none of them is the recording's.
            Campione(300);
            if (domande.size() == 2)
                Sblocco();
            return domande.size() <= 2 ? risposte[std::size_t(domande.size() - 1)] : shell::Risposta::Annulla;
        });
        m.fermo(*g);
        ASSERT_EQ(domande.size(), 2);
        for (const QString &d : domande)
            EXPECT_TRUE(d.startsWith(QStringLiteral("5 recorded samples could not be written to the file ")
                                     + testsupport::PercorsoMostrato(charts::statoGrafici().FileRegistrazione)))
                << d.toStdString() << " (the count stays as asked)";
        ControlloRighe(file, 5);
        shell::prove::ImpostoVisualizzatore([](const QString &, int, const QString &, int) { return shell::Risposta::Annulla; });
        if (Schermo())
            Tasto(*g, "Esci");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Cancel drops them.
    Grafici *g = RegistroEBlocco();
    ASSERT_NE(g, nullptr);
    shell::prove::ImpostoVisualizzatore([](const QString &, int, const QString &, int) { return shell::Risposta::Annulla; });
    Tasto(*g, "Fine");
    EXPECT_EQ(charts::RigheNonScritte(), 0);
    EXPECT_EQ(statoLive().StatoRegistrazione, R::Ferma);
}

// ---- keys --------------------------------------------------------------------------------

TEST_F(Registrazione, Impostazioni_TwiceOpensTheSettingsOnceAndWhileRecordingIsRefusedWithItsReasonAlsoAfterTheStop)
{
    DatiRegistrazione();
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    auto &k = kline::stato();
    k.PossoInviare = false;
    g->MenuPrinc.Buttons(QStringLiteral("Impostazioni")).click();
    g->MenuImp(0).action().trigger();
    g->CosaFaccio.elapse();
    EXPECT_EQ(shell::VideataSopra(), nullptr) << "a request outstanding";
    k.PossoInviare = true;
    finestra->setEnabled(false);
    g->CosaFaccio.elapse();
    EXPECT_EQ(shell::VideataSopra(), nullptr) << "the main window disabled";
    finestra->setEnabled(true);
    g->CosaFaccio.elapse();
    auto *imp = dynamic_cast<screens::ImpReg *>(shell::VideataSopra());
    ASSERT_NE(imp, nullptr);
    EXPECT_FALSE(g->isEnabled());
    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::ImpReg);
    EXPECT_TRUE(charts::statoGrafici().TastoDifferito.isEmpty());
    g->CosaFaccio.elapse();
    EXPECT_EQ(shell::VideataSopra(), imp) << "opened once";
    imp->Esci.Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(g->isEnabled());
    EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::Grafici);

    Tasto(*g, "Inizio");
    messaggi.clear();
    Tasto(*g, "Impostazioni");
    g->CosaFaccio.elapse();
    EXPECT_EQ(shell::VideataSopra(), nullptr);
    // Refused with the words that say why, never silently.
    EXPECT_EQ(messaggi, QStringList{shell::LeggoTesto(QStringLiteral("Grafici"), QStringLiteral("IMPOSTAZIONIREGISTRAZIONE"))});
    Tasto(*g, "Fine");
    g->CosaFaccio.elapse();
    EXPECT_EQ(shell::VideataSopra(), nullptr) << "dropped, not kept for after the stop";
}

TEST_F(Registrazione, StartMem_OpensTheDataSheetOverTheScreenAndDisablesIt)
{
    RegistroFinte({QStringLiteral("Memorf")});
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    g->MenuFile(0).action().trigger();
    EXPECT_EQ(aperte, QStringList{QStringLiteral("Memorf")});
    EXPECT_NE(shell::VideataSopra(), nullptr);
    EXPECT_EQ(Schermo(), g) << "the chart screen stays loaded";
    EXPECT_FALSE(g->isEnabled());
    // Leaving the chart screen takes the data sheet with it.
    g->PremoTasto(QStringLiteral("Esci"));
    EXPECT_EQ(shell::VideataSopra(), nullptr);
}

TEST_F(Registrazione, BloccaSblocca_SwapTheButtonsFreezeAndClearTheChartsButNotTheRecording)
{
    using namespace ecu::Canale;
    Grafici *g = AproConFile({P1});
    ASSERT_NE(g, nullptr);
    Tasto(*g, "Inizio");
    Campione(3);
    g->MenuPrinc.Buttons(QStringLiteral("Blocca")).click();
    EXPECT_TRUE(statoLive().GraficoBloccato);
    EXPECT_FALSE(g->MenuPrinc.Buttons(QStringLiteral("Blocca")).Visible());
    EXPECT_TRUE(g->MenuPrinc.Buttons(QStringLiteral("Sblocca")).Visible());
    Campione(2);                                  // frozen: still buffered
    EXPECT_EQ(statoLive().IndiceRegistrazione, 4);
    g->MenuPrinc.Buttons(QStringLiteral("Sblocca")).click();
    EXPECT_FALSE(statoLive().GraficoBloccato);
    EXPECT_TRUE(g->MenuPrinc.Buttons(QStringLiteral("Blocca")).Visible());
    EXPECT_FALSE(g->MenuPrinc.Buttons(QStringLiteral("Sblocca")).Enabled());
    EXPECT_EQ(statoLive().IndiceStorico, -1) << "the charts start afresh";
    EXPECT_EQ(statoLive().NumeroCampione, 5) << "the sample count goes on";
    EXPECT_EQ(statoLive().IndiceRegistrazione, 4) << "the buffer is kept";
    Campione(1);
    Tasto(*g, "Fine");
    const auto c = charts::LeggoFileAcquisizione(file);
    ASSERT_TRUE(c.has_value());
    ASSERT_EQ(c->righe.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c->righe[i][0].trimmed().toInt(), i + 1) << "the numbers go on in the file";
        EXPECT_EQ(c->righe[i][1], QString::number(i / 10.0, 'f', 3).rightJustified(8)) << "and so do the times";
    }
}

TEST_F(Registrazione, TimeColumn_IsTheMeasuredTimeSinceTheFirstSample_ASilenceShowsAsAGap)
{
    using namespace ecu::Canale;
    Grafici *g = AproConFile({P1});
    ASSERT_NE(g, nullptr);
    Tasto(*g, "Inizio");
    Campione(2);             // 0.000, 0.100
    Campione(1, 5.0);        // after 5 s of silence
    Campione(1, 0.102);      // a slow poll
    Tasto(*g, "Fine");
    const auto c = charts::LeggoFileAcquisizione(file);
    ASSERT_TRUE(c.has_value());
    QStringList tempi;
    for (const QStringList &r : c->righe)
        tempi << r[1].trimmed();
    EXPECT_EQ(tempi, (QStringList{"0.000", "0.100", "5.100", "5.202"}));
    EXPECT_EQ(c->righe.back()[0].trimmed(), QStringLiteral("4"));
}

// New message ticked and cleared again keeps the sheet's recording file: Start in the test
// message is refused, naming the file and why, and writes nothing; back on the chart channels
// the recording of that car goes on in the same file, under its one pair of title lines.
TEST_F(Registrazione, NewMessageTickedAndCleared_KeepsTheFile_StartRefusedInTheOtherMessageThenContinuesIt)
{
    using namespace ecu::Canale;
    Edizione("93 KPW");
    programma.write(QStringLiteral("MESSAGGIOPROVA.INI"),
                    "[CANALE_0]\r\nNome=Uno\r\nIndirizzo=1\r\nByte=2\r\nMemorizzato=1\r\n");
    Grafici *g = AproConFile({P1});
    ASSERT_NE(g, nullptr);
    Tasto(*g, "Inizio");
    Campione(3);
    Tasto(*g, "Fine");
    const QByteArray registrata = Contenuto(file);
    ASSERT_EQ(RigheCampione(file), 3);
    const QString nome = charts::statoGrafici().FileRegistrazione;
    const QString etichetta = g->LabRegistro.Text();
    const auto fileMemor = [] {
        return shell::LeggoProfilo(shell::FileImpostazioni(), QStringLiteral("MEMORIZZAZIONE"), QStringLiteral("FileMemor"),
                                   QStringLiteral("<none>"));
    };
    const QString impostato = fileMemor();

    g->MessaggioNuovo.setValue(1);
    EXPECT_EQ(charts::statoGrafici().FileRegistrazione, nome) << "the file is kept";
    EXPECT_EQ(g->LabRegistro.Text(), etichetta);
    EXPECT_EQ(fileMemor(), impostato);
    Campione(2);
    messaggi.clear();
    Tasto(*g, "Inizio");
    const QString altre = shell::LeggoTesto(QStringLiteral("Grafici"), QStringLiteral("ALTRECOLONNE"));
    EXPECT_EQ(messaggi, QStringList{altre.arg(testsupport::PercorsoMostrato(nome),
                                              shell::LeggoTesto(QStringLiteral("Grafici"), QStringLiteral("REGISTRATACANALI")))});
    // The user guide quotes it, the file as "...".
    EXPECT_TRUE(provaguida::TestoGuida().contains(provaguida::CitazioneGuida(
        altre.arg(QStringLiteral("%1"), shell::LeggoTesto(QStringLiteral("Grafici"), QStringLiteral("REGISTRATACANALI"))))));
    EXPECT_EQ(statoLive().StatoRegistrazione, R::Ferma);
    ControlloVista(*g, R::Ferma);
    Campione(300);
    EXPECT_EQ(Contenuto(file), registrata) << "no line under the other message's titles";
    EXPECT_EQ(charts::statoGrafici().FileRegistrazione, nome);

    g->MessaggioNuovo.setValue(0);
    EXPECT_EQ(charts::statoGrafici().FileRegistrazione, nome);
    EXPECT_EQ(fileMemor(), impostato);
    Campione(2);
    messaggi.clear();
    Tasto(*g, "Inizio");
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_EQ(statoLive().StatoRegistrazione, R::InCorso);
    Campione(2);
    Tasto(*g, "Fine");
    const QByteArray continuata = Contenuto(file);
    EXPECT_TRUE(continuata.startsWith(registrata));
    EXPECT_EQ(RigheCampione(file), 3 + 4) << "the buffered and the recorded samples";
    EXPECT_EQ(continuata.count("Time"), 1) << "one pair of title lines";
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()})
        << "nothing set aside";
}

// A recording whose columns are not the screen's is never continued: Start says which column
// differs and keeps the file, the sheet's recording; with the channels it was recorded with it
// goes on. A recording titled under the other language is the same recording.
TEST_F(Registrazione, StartIntoAFileOfOtherChannels_IsRefusedNamingTheDifference_TheFileKept_AnotherLanguageContinues)
{
    using namespace ecu::Canale;
    programma.copyDelivered(QStringLiteral("ITALIANO.L93"));
    shell::stato().Lingua = QStringLiteral("ITALIANO");
    const QByteArray registrata = RegistroUnCanale();
    ASSERT_TRUE(registrata.startsWith("Campioni;Time;")) << registrata.constData();
    shell::stato().Lingua = QStringLiteral("INGLESE");

    // The stored channels changed by hand meanwhile; the settings still name the file.
    const QString impostato = AltriCanali();
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    const QString nome = charts::statoGrafici().FileRegistrazione;
    ASSERT_FALSE(nome.isEmpty());
    Campione(2);
    messaggi.clear();
    Tasto(*g, "Inizio");
    EXPECT_EQ(messaggi, QStringList{shell::LeggoTesto(QStringLiteral("Grafici"), QStringLiteral("ALTRECOLONNE"))
                                        .arg(testsupport::PercorsoMostrato(nome),
                                             shell::LeggoTesto(QStringLiteral("Grafici"), QStringLiteral("COLONNEDIVERSE")).arg(3).arg(4))});
    EXPECT_EQ(statoLive().StatoRegistrazione, R::Ferma);
    EXPECT_EQ(charts::statoGrafici().FileRegistrazione, nome);
    EXPECT_EQ(shell::LeggoProfilo(shell::FileImpostazioni(), QStringLiteral("MEMORIZZAZIONE"), QStringLiteral("FileMemor")), impostato);
    Campione(300);
    EXPECT_EQ(Contenuto(file), registrata) << "nothing under the other channels' titles";
    Tasto(*g, "Esci");

    // The channels it was recorded with, now titled in English: continued.
    Memorizzati({P1});
    shell::FileImpostazioni().writeString(QStringLiteral("MEMORIZZAZIONE"), QStringLiteral("FileMemor"), impostato);
    g = Apro();
    ASSERT_NE(g, nullptr);
    Campione(1);
    messaggi.clear();
    Tasto(*g, "Inizio");
    EXPECT_TRUE(messaggi.isEmpty());
    EXPECT_EQ(statoLive().StatoRegistrazione, R::InCorso);
    Tasto(*g, "Fine");
    EXPECT_TRUE(Contenuto(file).startsWith(registrata));
    EXPECT_EQ(RigheCampione(file), 3);
}

// A recording of other channels is never continued, whatever words the language file has for
// why: with the key of the refusal's text or of its reason gone, Start stays refused and the
// file stays as it was.
TEST_F(Registrazione, StartIntoAFileOfOtherChannels_StaysRefusedWithItsTextMissingFromTheLanguageFile)
{
    for (const char *chiave : {"ALTRECOLONNE", "COLONNEDIVERSE"}) {
        SCOPED_TRACE(chiave);
        shell::stato().Lingua = QStringLiteral("INGLESE");
        const QByteArray registrata = RegistroUnCanale();
        ASSERT_EQ(RigheCampione(file), 2);

        const std::optional<QByteArray> testi =
            testsupport::TestiSenzaChiave(programma.file(QStringLiteral("INGLESE.L93")), "Grafici", chiave);
        ASSERT_TRUE(testi);
        programma.write(QStringLiteral("PROVA.L93"), *testi);
        shell::stato().Lingua = QStringLiteral("PROVA");
        AltriCanali();
        Grafici *g = Apro();
        ASSERT_NE(g, nullptr);
        Campione(2);
        messaggi.clear();
        Tasto(*g, "Inizio");
        EXPECT_EQ(messaggi.size(), 1) << "told, in whatever words are left";
        EXPECT_EQ(statoLive().StatoRegistrazione, R::Ferma);
        Campione(300);
        EXPECT_EQ(Contenuto(file), registrata) << "nothing under the other channels' titles";
        Tasto(*g, "Esci");
        ASSERT_TRUE(QFile::remove(file));
    }
}

// A recording whose last line was cut short (a power loss while it was written) is never
// continued on that line: Start ends it, says so, and the next sample has a line of its own.
TEST_F(Registrazione, StartIntoACutRecording_EndsTheCutLineAndSaysSo)
{
    struct Caso { const char *nome; int tolti; bool tagliata; };
    const Caso casi[] = {
        {"whole", 0, false},
        {"cut after its CR", 1, true},
        {"cut in a field", 4, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QByteArray registrata = RegistroUnCanale();
        ASSERT_EQ(RigheCampione(file), 2);
        ASSERT_TRUE(QFile::resize(file, registrata.size() - c.tolti));
        Grafici *g = Apro();
        ASSERT_NE(g, nullptr);
        const QString nome = charts::statoGrafici().FileRegistrazione;
        messaggi.clear();
        Tasto(*g, "Inizio");
        const QStringList attesi = c.tagliata ? QStringList{shell::CompongoTesto(QStringLiteral("Grafici"), QStringLiteral("RIGATAGLIATA"),
                                                                                 {testsupport::PercorsoMostrato(nome)})}
                                              : QStringList{};
        EXPECT_EQ(messaggi, attesi);
        EXPECT_EQ(statoLive().StatoRegistrazione, R::InCorso);
        Campione(1);
        Tasto(*g, "Fine");
        Tasto(*g, "Esci");
        const QByteArray ora = Contenuto(file);
        EXPECT_TRUE(ora.startsWith(registrata.left(registrata.size() - c.tolti)));
        EXPECT_TRUE(ora.endsWith("\r\n"));
        EXPECT_EQ(ora.count("\r\n"), registrata.count("\r\n") + 1) << ora.constData();
        const auto contenuto = charts::LeggoFileAcquisizione(file);
        ASSERT_TRUE(contenuto);
        ASSERT_EQ(contenuto->righe.size(), 3);
        for (const QStringList &riga : contenuto->righe)
            EXPECT_LE(riga.size(), contenuto->titoli.size()) << riga.join(u';').toStdString();
        EXPECT_EQ(contenuto->righe.back().size(), contenuto->titoli.size());
        ASSERT_TRUE(QFile::remove(file));
    }
}

TEST_F(Registrazione, SettingsPathOutsideTheRecordingsFolder_CountsAsNoFile)
{
    programma.write(QStringLiteral("VARODEX93.INI"), "[MEMORIZZAZIONE]\r\nFileMemor=" + programma.file(QStringLiteral("ALTRO.ACQ")).toUtf8() + "\r\n");
    Grafici *g = Apro();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->LabRegistro.Text(), QStringLiteral("File: "));
    Tasto(*g, "Inizio");
    EXPECT_EQ(messaggi, QStringList{shell::LeggoTesto(QStringLiteral("Grafici"), QStringLiteral("SEGNALAZIONE.0"))});
    EXPECT_EQ(statoLive().StatoRegistrazione, R::Ferma);
    EXPECT_TRUE(g->MenuPrinc.Buttons(QStringLiteral("Fine")).Value());
    EXPECT_FALSE(g->MenuPrinc.Buttons(QStringLiteral("Inizio")).Value());
    EXPECT_FALSE(programma.exists(QStringLiteral("ALTRO.ACQ")));
}

} // namespace
} // namespace charttests
