// Every screen opens ready, on the whole program against the simulated ECU, opened from the
// keyboard as the installer opens it: the focus on the choice that is set (never on one that
// writes or un-fits), the controls the installer needs enabled, the tab and the probe chosen;
// a key the installer types at once sends nothing, a field left with a bad value lets the
// focus go, and a leaving question whose Yes keeps an un-fit defaults to No. A screen whose set
// the working files cannot give tells it as it opens and writes nothing.
#include "BancoGuidato.h"
#include "DentroModale.h"

#include "acquisitions/ArchivioDati.h"
#include "ecu/FileLavoro.h"
#include "ecu/Parametri.h"
#include "ecu/automapping/StatoLight.h"
#include "ecu/images/ImmagineS19.h"
#include "files/SceltaOffline.h"
#include "screens/acquisitions/ArchAcq.h"
#include "screens/acquisitions/Memorf.h"
#include "screens/adaptivity/Arricchim.h"
#include "screens/automapping/MappaLight.h"
#include "screens/automapping/ModiLight.h"
#include "screens/charts/Grafici.h"
#include "screens/charts/ImpReg.h"
#include "screens/GuidaUtente.h"
#include "kline/StatoLink.h"
#include "screens/installation/T_Impianto.h"
#include "screens/lambda/Deformazione.h"
#include "screens/sensors/T_Giri.h"
#include "screens/sensors/T_TPS.h"
#include "screens/shell/SeqFasato.h"
#include "screens/transients/TranRil.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/SceltaMappa.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "ProfiliEcu.h"
#include "files/Prove.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace aperturaschermi {

using provaguidata::BancoGuidato;

std::string Traccia(const BancoGuidato &b)
{
    QStringList r;
    const auto &richieste = b.ecu.richieste;
    for (qsizetype i = std::max<qsizetype>(0, richieste.size() - 8); i < richieste.size(); ++i)
        r << QString::fromLatin1(richieste[i].left(6).toHex(' '));
    const QWidget *fuoco = QApplication::focusWidget();
    return QStringLiteral("screen %1, focus %2, last requests: %3, questions: %4")
        .arg(b.NomeFronte(), fuoco ? fuoco->objectName() + u' ' + QString::fromLatin1(fuoco->metaObject()->className())
                                   : QStringLiteral("none"),
             r.join(QStringLiteral(" | ")), b.domande.join(QStringLiteral(" / ")))
        .toStdString();
}

bool Fermo(BancoGuidato &b, int ms = 20000)
{
    return b.Avanzo(ms, [&b] {
        const auto &l = kline::stato();
        return b.Fronte() && b.Fronte()->isEnabled() && l.PossoInviare && l.CodiceRichiesta == -1
               && l.SequenzaMessaggi.PosizioneLista == -1 && l.CodaMessaggi.PosizioneLista == -1;
    });
}

bool AlMenu(BancoGuidato &b, int ms = 20000)
{
    return b.Avanzo(ms, [&b] { return shell::MenuCaricato() && b.NomeFronte().isEmpty(); });
}

// The writes of the set with that LID the ECU has been sent.
int Scritture(const BancoGuidato &b, std::uint8_t lid)
{
    int n = 0;
    for (const QByteArray &r : b.ecu.richieste)
        if (r.size() >= 2 && std::uint8_t(r[0]) == 0x3B && std::uint8_t(r[1]) == lid)
            ++n;
    return n;
}

// The link up and the ECU's image read into the working files (F2, Shift+F1): the
// installation screen it opens, stopped.
void Leggo(BancoGuidato &b)
{
    ASSERT_TRUE(b.LeggoImmagine()) << Traccia(b);
    ASSERT_TRUE(Fermo(b)) << Traccia(b);
}

// From the menu, with the ECU's image read first when leggo says so: the group's key (F1..F4),
// then the option by its Shift key, or by its button (Tab to it, Space) when it has none.
void AproDalMenu(BancoGuidato &b, int gruppo, int opzione, bool leggo)
{
    if (leggo) {
        ASSERT_NO_FATAL_FAILURE(Leggo(b));
        b.Tasto(Qt::Key_Escape);
        ASSERT_TRUE(AlMenu(b)) << Traccia(b);
    }
    b.Tasto(Qt::Key(Qt::Key_F1 + gruppo));
    if (opzione < 12) {
        b.Tasto(Qt::Key(Qt::Key_F1 + opzione), Qt::ShiftModifier);
    } else {
        screens::SeqFasato *menu = screens::MenuPrincipale();
        ASSERT_NE(menu, nullptr);
        ASSERT_NO_FATAL_FAILURE(b.Premo(menu->TastoOpzione(opzione)));
    }
}

// A screen of the menu opened in front, stopped: online the link free, offline the screen
// enabled.
void AproInFronte(BancoGuidato &b, int gruppo, int opzione, const char *schermo, bool leggo = true)
{
    ASSERT_NO_FATAL_FAILURE(AproDalMenu(b, gruppo, opzione, leggo));
    ASSERT_TRUE(b.Avanzo(20000, [&] { return b.NomeFronte() == QLatin1String(schermo); })) << Traccia(b);
    if (shell::stato().ModoOffline)
        ASSERT_TRUE(b.Avanzo(2000, [&b] { return b.Fronte() && b.Fronte()->isEnabled(); })) << Traccia(b);
    else
        ASSERT_TRUE(Fermo(b)) << Traccia(b);
}

// The image read, the menu back, then the tuning option opened.
void AproMessaPunto(BancoGuidato &b, int opzione, const char *schermo)
{
    AproInFronte(b, 1, opzione, schermo);
}

// Offline (Ctrl+F5), a screen of the menu opened in front; an editor opens on a calibration
// set of the archive, the one its file dialog gives.
void AproOffline(BancoGuidato &b, int gruppo, int opzione, const char *schermo)
{
    const QString cartella = b.ambiente.cartella.file(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1"));
    QDir().mkpath(cartella);
    QByteArray parametri;
    for (int i = 1; i <= ecu::FileParametri::NumeroRecord; ++i)
        parametri += ecu::FormaStandard(0) + "\r\n";
    b.ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/SET.M93"), parametri);
    QByteArray mappe;
    for (int i = 1; i <= ecu::FileMappe::NumeroRighe; ++i)
        mappe += ecu::FormaStandard(0) + "\r\n";
    b.ambiente.cartella.write(QStringLiteral("USER_MAPS/LPG/FIAT/PUNTO/ECU1/SET.A93"), mappe);
    ASSERT_EQ(ecu::images::ConvertoImmagineInS19(cartella + QStringLiteral("/SET.M93"), cartella + QStringLiteral("/SET")), 0);
    b.Tasto(Qt::Key_F5, Qt::ControlModifier);
    ASSERT_TRUE(b.Avanzo(5000, [] { return shell::stato().ModoOffline; })) << Traccia(b);
    struct Scelta
    {
        explicit Scelta(const QString &set)
        {
            files::prove::ImpostoSceltaFile([set](bool salva, const QString &) { return salva ? QString() : set; });
        }
        ~Scelta() { files::prove::ImpostoSceltaFile({}); }
    } scelta(cartella + QStringLiteral("/SET.F93"));
    ASSERT_NO_FATAL_FAILURE(AproInFronte(b, gruppo, opzione, schermo, false));
}

// The keys are on a control of the screen the installer can use.
void TastiNelloSchermo(BancoGuidato &b, QWidget &schermo)
{
    const QWidget *fuoco = QApplication::focusWidget();
    ASSERT_NE(fuoco, nullptr) << Traccia(b);
    EXPECT_TRUE(schermo.isAncestorOf(fuoco)) << Traccia(b);
    EXPECT_TRUE(fuoco->isEnabled() && fuoco->isVisible()) << Traccia(b);
}

// A screen the menu shows modally: while it is open, the keys on one of its controls; Esc
// leaves it, back to the menu.
void ModaleDalMenu(BancoGuidato &b, int gruppo, int opzione, const char *schermo)
{
    bool dentro = false;
    provaguidata::DentroModale<QWidget> modale([&](QWidget &m) {
        dentro = true;
        EXPECT_EQ(m.objectName(), QLatin1String(schermo));
        TastiNelloSchermo(b, m);
        b.Tasto(Qt::Key_Escape);
    });
    ASSERT_NO_FATAL_FAILURE(AproDalMenu(b, gruppo, opzione, false));
    ASSERT_TRUE(modale.fatto) << Traccia(b);
    ASSERT_TRUE(dentro);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Esc leaves it";
    ASSERT_TRUE(AlMenu(b)) << Traccia(b);
}

// The option of the array that is set; -1 when none is.
int Scelta(platform::ControlArray<platform::OptionButton> &opzioni)
{
    for (int i : opzioni.indexes())
        if (opzioni(i).Value())
            return i;
    return -1;
}

// A sensor's pair of options: the screen opens with the keys on the one that is set, Space
// there writes nothing; the other one chosen (written at once) and Esc: the question whose
// Yes keeps an un-fit defaults to No, any other to Yes.
void SceltaSensore(BancoGuidato &b, platform::ControlArray<platform::OptionButton> &opzioni, int nonMontato,
                   std::uint8_t lid)
{
    const int scelta = Scelta(opzioni);
    ASSERT_GE(scelta, 0) << Traccia(b);
    EXPECT_TRUE(opzioni(scelta).isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), &opzioni(scelta)) << Traccia(b);
    const int prima = Scritture(b, lid);
    b.Tasto(Qt::Key_Space);
    ASSERT_TRUE(Fermo(b)) << Traccia(b);
    EXPECT_EQ(Scritture(b, lid), prima) << "Space on the choice that is set sends nothing: " << Traccia(b);
    EXPECT_EQ(Scelta(opzioni), scelta);

    const int altra = scelta == nonMontato ? 1 - nonMontato : nonMontato;
    opzioni(altra).setValue(true);
    ASSERT_TRUE(Fermo(b)) << Traccia(b);
    ASSERT_GT(Scritture(b, lid), prima) << "the installer's choice is written at once: " << Traccia(b);
    b.domande.clear();
    b.predefiniti.clear();
    b.risposta = [](const QString &) { return shell::Risposta::No; };
    b.Tasto(Qt::Key_Escape);
    ASSERT_EQ(b.predefiniti.size(), 1) << Traccia(b);
    EXPECT_EQ(b.predefiniti.front(), altra == nonMontato ? 1 : 0) << Traccia(b);
    EXPECT_TRUE(AlMenu(b, 30000)) << Traccia(b);
}

// The image read, the menu back, then the chart screen opened by its keys (F3, Shift+F3).
void AproGrafici(BancoGuidato &b)
{
    ASSERT_NO_FATAL_FAILURE(Leggo(b));
    b.Tasto(Qt::Key_Escape);
    ASSERT_TRUE(AlMenu(b)) << Traccia(b);
    b.Tasto(Qt::Key_F3);
    b.Tasto(Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_TRUE(b.Avanzo(20000, [&b] { return b.NomeFronte() == QStringLiteral("Grafici"); })) << Traccia(b);
    ASSERT_TRUE(Fermo(b)) << Traccia(b);
}

// The data sheet opened over the chart screen by its toolbar key Start_Mem, which has no
// keyboard shortcut: clicked, as the installer does.
screens::Memorf *AproScheda(BancoGuidato &b)
{
    auto *grafici = dynamic_cast<screens::Grafici *>(b.Fronte());
    if (!grafici)
        return nullptr;
    QTest::mouseClick(&grafici->MenuPrinc.Buttons(QStringLiteral("Start_Mem")), Qt::LeftButton);
    b.Avanzo(200, [] { return dynamic_cast<screens::Memorf *>(shell::VideataSopra()) != nullptr; });
    return dynamic_cast<screens::Memorf *>(shell::VideataSopra());
}

// The light screen opened from the menu, the car idling on petrol with its live data shown:
// the run waits for the START of the petrol idle point.
screens::MappaLight *AproLightAlMinimo(BancoGuidato &b)
{
    AproMessaPunto(b, 10, "MappaLight");
    auto *light = dynamic_cast<screens::MappaLight *>(b.Fronte());
    if (!light)
        return nullptr;
    b.ecu.live().statoCentralina[0] = 2;
    b.ecu.light().strada.Avvio();
    const bool pronta = b.Avanzo(20000, [&] {
        return ecu::statoLight().FaseLight == ecu::FaseRun::AttesaMinimo && light->TastoStart.isEnabled()
               && !light->DatoDC(0).Caption().isEmpty();
    });
    return pronta ? light : nullptr;
}

struct Caso
{
    const char *nome;
    // Opens the screen from the keyboard.
    std::function<void(BancoGuidato &)> apro;
    // What the open screen shows and does (none for a modal one, checked by its opening).
    std::function<void(BancoGuidato &, platform::Form &)> controllo;
    // Before the link comes up (optional).
    std::function<void(BancoGuidato &)> prima = {};
};

void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nome;
}

class AperturaSchermi : public ::testing::TestWithParam<Caso>
{
};

// The same table with the program in Italian: the same focus, the texts from its own file.
class AperturaSchermiItaliano : public AperturaSchermi
{
};

void AproPronto(const Caso &c, const QString &lingua)
{
    BancoGuidato b(lingua);
    ASSERT_EQ(shell::stato().Lingua, lingua);
    if (c.prima)
        c.prima(b);
    ASSERT_NO_FATAL_FAILURE(c.apro(b));
    // A modal screen is checked while it is open, by its opening.
    if (!c.controllo)
        return;
    ASSERT_NE(b.Fronte(), nullptr) << Traccia(b);
    c.controllo(b, *b.Fronte());
}

TEST_P(AperturaSchermi, TheScreenOpensReady)
{
    AproPronto(GetParam(), QStringLiteral("INGLESE"));
}

TEST_P(AperturaSchermiItaliano, TheScreenOpensReady)
{
    AproPronto(GetParam(), QStringLiteral("ITALIANO"));
}

// A screen of the menu that opens in front with the keys on one of its controls.
Caso InFronte(const char *nome, int gruppo, int opzione, const char *schermo)
{
    return {nome, [=](BancoGuidato &b) { AproInFronte(b, gruppo, opzione, schermo); },
            [](BancoGuidato &b, platform::Form &f) { TastiNelloSchermo(b, f); }};
}

// Offline, the same.
Caso Offline(const char *nome, int gruppo, int opzione, const char *schermo)
{
    return {nome, [=](BancoGuidato &b) { AproOffline(b, gruppo, opzione, schermo); },
            [](BancoGuidato &b, platform::Form &f) { TastiNelloSchermo(b, f); }};
}

// A utility the menu shows modally, checked while it is open.
Caso Modale(const char *nome, int opzione, const char *schermo)
{
    return {nome, [=](BancoGuidato &b) { ModaleDalMenu(b, 3, opzione, schermo); }, {}};
}

const Caso Casi[] = {
    {"Deformation_OnTheFirstFittedProbe",
     [](BancoGuidato &b) { AproMessaPunto(b, 12, "Deformazione"); },
     [](BancoGuidato &b, platform::Form &f) {
         auto &d = dynamic_cast<screens::Deformazione &>(f);
         int prima = -1;
         for (int k = 0; k < ecu::NumeroSonde && prima < 0; ++k)
             if (d.SondaInMem.contains(k) && d.SondaInMem(k).isEnabled() && d.SondaInMem(k).isVisible())
                 prima = k;
         ASSERT_GE(prima, 0) << Traccia(b);
         EXPECT_EQ(d.SondaMostrata(), prima);
         EXPECT_TRUE(d.SondaInMem(prima).Value());
         EXPECT_EQ(QApplication::focusWidget(), &d.SondaInMem(prima)) << Traccia(b);
         EXPECT_TRUE(d.Cartelle.isEnabled());
         EXPECT_FALSE(d.MappaAnt.TextMatrix(0, 0).trimmed().isEmpty());
         // The probe's live record is polled and shown: engine speed and MAP.
         const QPointer<screens::Deformazione> aperta(&d);
         const auto inFronte = [&b, &aperta] { return aperta && b.Fronte() == aperta.data(); };
         EXPECT_TRUE(b.Avanzo(3000, [&] {
             return !inFronte() || (!aperta->DatoAnt(0).Caption().trimmed().isEmpty()
                                    && !aperta->DatoAnt(2).Caption().trimmed().isEmpty());
         })) << Traccia(b);
         ASSERT_TRUE(inFronte()) << "the screen stays open: " << Traccia(b);
     }},
    {"Throttle_OnTheChoiceThatIsSet",
     [](BancoGuidato &b) { AproMessaPunto(b, 3, "T_TPS"); },
     [](BancoGuidato &b, platform::Form &f) {
         SceltaSensore(b, dynamic_cast<screens::T_TPS &>(f).AbilSensTPS, 0, 0xCC);
     }},
    {"RpmSignal_OnTheChoiceThatIsSet",
     [](BancoGuidato &b) { AproMessaPunto(b, 2, "T_Giri"); },
     [](BancoGuidato &b, platform::Form &f) {
         SceltaSensore(b, dynamic_cast<screens::T_Giri &>(f).AbilSensGiri, 0, 0xC8);
     }},
    {"Transients_OnTheFirstTab_F6KeepsTheTabShown",
     [](BancoGuidato &b) { AproMessaPunto(b, 8, "TranRil"); },
     [](BancoGuidato &b, platform::Form &f) {
         auto &t = dynamic_cast<screens::TranRil &>(f);
         int prima = -1;
         for (int i = 0; i < t.Cartelle.Tabs() && prima < 0; ++i)
             if (t.Cartelle.TabVisible(i) && t.Cartelle.TabEnabled(i))
                 prima = i;
         ASSERT_GE(prima, 0);
         EXPECT_EQ(t.Cartelle.Tab(), prima) << Traccia(b);
         ASSERT_NE(prima, int(screens::TelaioTranRil::SchedaFreddo));
         // A cold-start value the ECU refuses, then the first tab shown again and F6.
         b.ecu.aggiungoRegola({0x3B, 0xD7, ecusim::TipoGuasto::Negativa, 0x22, 0, -1});
         t.Cartelle.setTab(screens::TelaioTranRil::SchedaFreddo);
         platform::TextBox &box = t.DatoFreddo(0);
         box.setFocus(Qt::OtherFocusReason);
         box.selectAll();
         b.Scrivo(box.Text().trimmed() == QStringLiteral("5") ? QStringLiteral("6") : QStringLiteral("5"));
         b.Tasto(Qt::Key_Tab);
         ASSERT_TRUE(Fermo(b, 30000)) << Traccia(b);
         t.Cartelle.setTab(prima);
         b.Tasto(Qt::Key_F6);
         ASSERT_TRUE(Fermo(b, 30000)) << Traccia(b);
         EXPECT_EQ(t.Cartelle.Tab(), prima) << Traccia(b);
     }},
    {"Installation_ABadDisplacementLetsTheFocusGo",
     [](BancoGuidato &b) { Leggo(b); },
     [](BancoGuidato &b, platform::Form &f) {
         auto &t = dynamic_cast<screens::T_Impianto &>(f);
         QWidget *fuoco = QApplication::focusWidget();
         ASSERT_NE(fuoco, nullptr);
         EXPECT_TRUE(t.isAncestorOf(fuoco)) << Traccia(b);
         t.Cilindrata.setFocus(Qt::OtherFocusReason);
         t.Cilindrata.selectAll();
         b.Scrivo(QStringLiteral("150"));
         b.Tasto(Qt::Key_Tab);
         EXPECT_NE(QApplication::focusWidget(), &t.Cilindrata) << Traccia(b);
         EXPECT_EQ(t.Cilindrata.BackColor(), platform::colour::Red);
         EXPECT_FALSE(t.Segnalazione.Caption().isEmpty());
     }},
    {"SoftwareUpdate_TitledInTheMainWindow",
     [](BancoGuidato &b) {
         b.Tasto(Qt::Key_F2);
         ASSERT_TRUE(b.Avanzo(30000, [&b] { return b.NomeFronte() == QStringLiteral("ProgUPG"); })) << Traccia(b);
     },
     [](BancoGuidato &b, platform::Form &videata) {
         const QString titolo = shell::LeggoTesto(QStringLiteral("ProgUPG"), QStringLiteral("CAPTION"));
         EXPECT_EQ(b.Titolo(), titolo) << Traccia(b);
         b.Avanzo(2000);
         EXPECT_EQ(b.Titolo(), titolo) << Traccia(b);
         // As both guides say: the name is the main window's title, and no text of the screen.
         for (const platform::Label *testo : videata.findChildren<platform::Label *>())
             EXPECT_NE(testo->Caption().trimmed(), titolo) << testo->objectName().toStdString();
         EXPECT_TRUE(provaguida::TestoGuida().contains(
             QStringLiteral(" screen at link-up (the name is the main window's title; the screen itself shows none)")));
     },
     [](BancoGuidato &b) { b.ecu.impostoProfilo(*ecusim::Profilo(QStringLiteral("caricatore10"))); }},
    {"SoftwareUpdate_TitledAfterTheReadWasAsked",
     [](BancoGuidato &b) {
         b.Tasto(Qt::Key_F2);
         b.Tasto(Qt::Key_F1, Qt::ShiftModifier);
         ASSERT_TRUE(b.Avanzo(30000, [&b] { return b.NomeFronte() == QStringLiteral("ProgUPG"); })) << Traccia(b);
     },
     [](BancoGuidato &b, platform::Form &) {
         b.Avanzo(3000);
         EXPECT_EQ(b.NomeFronte(), QStringLiteral("ProgUPG"));
         EXPECT_EQ(b.Titolo(), shell::LeggoTesto(QStringLiteral("ProgUPG"), QStringLiteral("CAPTION"))) << Traccia(b);
     },
     [](BancoGuidato &b) { b.ecu.impostoProfilo(*ecusim::Profilo(QStringLiteral("caricatore10"))); }},
    {"Charts_At800x600_EveryButtonInside",
     [](BancoGuidato &b) {
         ASSERT_NO_FATAL_FAILURE(Leggo(b));
         b.Tasto(Qt::Key_Escape);
         ASSERT_TRUE(AlMenu(b)) << Traccia(b);
         b.finestra->resize(800, 600);
         b.Tasto(Qt::Key_F3);
         b.Tasto(Qt::Key_F3, Qt::ShiftModifier);
         ASSERT_TRUE(b.Avanzo(20000, [&b] { return b.NomeFronte() == QStringLiteral("Grafici"); })) << Traccia(b);
         ASSERT_TRUE(Fermo(b)) << Traccia(b);
     },
     [](BancoGuidato &b, platform::Form &f) {
         b.Avanzo(500);
         const QRect finestra = b.finestra->rect();
         EXPECT_TRUE(finestra.contains(QRect(f.mapTo(b.finestra.get(), QPoint(0, 0)), f.size())))
             << "the screen inside the window";
         int tasti = 0;
         for (QAbstractButton *t : f.findChildren<QAbstractButton *>()) {
             if (!t->isVisible())
                 continue;
             ++tasti;
             const QRect r(t->mapTo(&f, QPoint(0, 0)), t->size());
             EXPECT_TRUE(f.rect().contains(r)) << t->objectName().toStdString() << " " << t->text().toStdString() << " at "
                                               << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                                               << " in " << f.width() << "x" << f.height();
         }
         EXPECT_GT(tasti, 1);
     }},
    {"ChartSettings_OpenAtTheClickWhileTheChartsPoll",
     [](BancoGuidato &b) { ASSERT_NO_FATAL_FAILURE(AproGrafici(b)); },
     [](BancoGuidato &b, platform::Form &f) {
         auto &g = dynamic_cast<screens::Grafici &>(f);
         const auto letture = [&b] { return int(b.ecu.richieste.count(QByteArray("\x21\xA1", 2))); };
         const int prima = letture();
         b.Avanzo(1000);
         ASSERT_GT(letture(), prima + 2) << "the charts poll: " << Traccia(b);
         // The installer's click: the settings over the charts within five seconds, and the
         // charts polled behind them.
         QTest::mouseClick(&g.MenuPrinc.Buttons(QStringLiteral("Impostazioni")), Qt::LeftButton);
         ASSERT_TRUE(b.Avanzo(5000, [] { return dynamic_cast<screens::ImpReg *>(shell::VideataSopra()) != nullptr; }))
             << Traccia(b);
         EXPECT_FALSE(g.isEnabled());
         const int aperte = letture();
         b.Avanzo(1000);
         EXPECT_GT(letture(), aperte) << "the poll goes on behind the settings";
         // Esc leaves them, back to the charts.
         shell::VideataSopra()->setFocus(Qt::OtherFocusReason);
         b.Tasto(Qt::Key_Escape);
         EXPECT_TRUE(b.Avanzo(2000, [&g] { return shell::VideataSopra() == nullptr && g.isEnabled(); })) << Traccia(b);
     }},
    {"RecordingsArchive_TheStatusLineShown",
     [](BancoGuidato &b) {
         bool dentro = false;
         provaguidata::DentroModale<screens::ArchAcq> modale([&](screens::ArchAcq &a) {
             dentro = true;
             const QRect stato(a.Segnalazione.mapTo(&a, QPoint(0, 0)), a.Segnalazione.size());
             EXPECT_TRUE(a.Segnalazione.isVisible());
             EXPECT_GT(stato.height(), 0);
             EXPECT_TRUE(a.rect().contains(stato)) << stato.y() << "+" << stato.height() << " in " << a.height();
             const QRect esci(a.Esci.mapTo(&a, QPoint(0, 0)), a.Esci.size());
             EXPECT_FALSE(stato.intersects(esci)) << "the line is not under the buttons";
             EXPECT_TRUE(a.isAncestorOf(QApplication::focusWidget())) << Traccia(b);
             b.Tasto(Qt::Key_Escape);
         });
         b.Tasto(Qt::Key_F4);
         b.Tasto(Qt::Key_F4, Qt::ShiftModifier);
         ASSERT_TRUE(modale.fatto) << Traccia(b);
         ASSERT_TRUE(dentro);
         EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
         ASSERT_TRUE(AlMenu(b)) << Traccia(b);
     },
     {}},
    {"DataSheet_OpenedAgainWithSheetsListed_TheKeysInTheBrandBox",
     [](BancoGuidato &b) {
         ASSERT_NO_FATAL_FAILURE(AproGrafici(b));
         // The first sheet, typed and stored: the data sheet closes back to the charts.
         screens::Memorf *s = AproScheda(b);
         ASSERT_NE(s, nullptr) << Traccia(b);
         ASSERT_EQ(QApplication::focusWidget(), &s->Inf_Scheda(acquisitions::MARCA)) << Traccia(b);
         b.Scrivo(QStringLiteral("FIAT"));
         b.Tasto(Qt::Key_Tab);
         ASSERT_EQ(QApplication::focusWidget(), &s->Inf_Scheda(acquisitions::MODELLO)) << Traccia(b);
         b.Scrivo(QStringLiteral("PANDA"));
         s->Inf_Scheda(acquisitions::FILE).setFocus(Qt::OtherFocusReason);
         b.Scrivo(QStringLiteral("AB12CD"));
         ASSERT_NO_FATAL_FAILURE(b.Premo(s->Memorizza));
         ASSERT_TRUE(b.Avanzo(2000, [] { return shell::VideataSopra() == nullptr; })) << Traccia(b);
         ASSERT_TRUE(b.Fronte() && b.Fronte()->isEnabled()) << Traccia(b);
     },
     [](BancoGuidato &b, platform::Form &) {
         // Opened a second time, the sheet stored is listed; the keys are in the brand box,
         // and what is typed goes there and picks no sheet.
         screens::Memorf *s = AproScheda(b);
         ASSERT_NE(s, nullptr) << Traccia(b);
         ASSERT_GE(s->ElencoEsi.ListCount(), 1);
         EXPECT_EQ(QApplication::focusWidget(), &s->Inf_Scheda(acquisitions::MARCA)) << Traccia(b);
         b.Scrivo(QStringLiteral("FORD"));
         EXPECT_EQ(s->Inf_Scheda(acquisitions::MARCA).Text().trimmed(), QStringLiteral("FORD"));
         EXPECT_EQ(s->ElencoEsi.ListIndex(), -1) << "no sheet picked by the typing";
         b.Tasto(Qt::Key_Escape);
         EXPECT_TRUE(b.Avanzo(2000, [] { return shell::VideataSopra() == nullptr; })) << Traccia(b);
     }},
    {"LightMapQuestion_CentredOnTheCurrentMap_EscCancelsTheStart",
     [](BancoGuidato &b) {
         screens::MappaLight *light = AproLightAlMinimo(b);
         ASSERT_NE(light, nullptr) << Traccia(b);
         const ecu::StatoLight &corsa = ecu::statoLight();
         ASSERT_TRUE(corsa.PrimoAvvioLight);
         // The question at the first START: over the window it is asked in, at its centre,
         // the keys on the current map; Esc closes it without a choice.
         bool dentro = false;
         provaguidata::DentroModale<shell::SceltaMappa> domanda([&](shell::SceltaMappa &d) {
             dentro = true;
             const QPoint centro = d.frameGeometry().center();
             const QPoint atteso = b.finestra->frameGeometry().center();
             EXPECT_LE((centro - atteso).manhattanLength(), 8) << centro.x() << "," << centro.y() << " for "
                                                                << atteso.x() << "," << atteso.y();
             EXPECT_EQ(QApplication::focusWidget(), &d.TastoSINO[0]) << Traccia(b);
             b.Tasto(Qt::Key_Escape);
         });
         ASSERT_NO_FATAL_FAILURE(b.Premo(light->TastoStart));
         ASSERT_TRUE(domanda.fatto) << Traccia(b);
         ASSERT_TRUE(dentro);
         EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
         ASSERT_TRUE(Fermo(b)) << Traccia(b);
         EXPECT_EQ(b.NomeFronte(), QStringLiteral("MappaLight"));
         EXPECT_EQ(corsa.FaseLight, ecu::FaseRun::AttesaMinimo) << "the START is cancelled";
         EXPECT_TRUE(corsa.PrimoAvvioLight);
         // The window system gives the main window back its activation.
         ASSERT_TRUE(QTest::qWaitFor([&b] { return QApplication::activeWindow() == b.finestra.get(); }, 1000));
         EXPECT_TRUE(light->isAncestorOf(QApplication::focusWidget())) << "the keys back on the screen: " << Traccia(b);
     },
     [](BancoGuidato &b, platform::Form &f) {
         // The next START asks again; Space on the current map takes the point.
         auto &light = dynamic_cast<screens::MappaLight &>(f);
         bool chiesta = false;
         provaguidata::DentroModale<shell::SceltaMappa> domanda([&](shell::SceltaMappa &d) {
             chiesta = true;
             EXPECT_EQ(QApplication::focusWidget(), &d.TastoSINO[0]) << Traccia(b);
             b.Tasto(Qt::Key_Space);
         });
         ASSERT_NO_FATAL_FAILURE(b.Premo(light.TastoStart));
         ASSERT_TRUE(chiesta) << Traccia(b);
         EXPECT_FALSE(ecu::statoLight().PrimoAvvioLight);
         EXPECT_FALSE(ecu::statoLight().MappaCilindrata);
         EXPECT_NE(ecu::statoLight().FaseLight, ecu::FaseRun::AttesaMinimo) << Traccia(b);
     }},
    // The other screens of the menu: the keys on one of their controls as they open.
    InFronte("Programming_TheKeysOnTheScreen", 0, 0, "TaraturaA"),
    InFronte("GuidedInstallation_TheKeysOnTheScreen", 0, 1, "InizioTunnel"),
    InFronte("Erase_TheKeysOnTheScreen", 0, 2, "CancECU"),
    InFronte("Tank_TheKeysOnTheScreen", 1, 1, "Serbatoio"),
    InFronte("LambdaProbes_TheKeysOnTheScreen", 1, 4, "T_Lambda"),
    InFronte("MapSensor_TheKeysOnTheScreen", 1, 5, "T_MAP"),
    InFronte("PetrolPressure_TheKeysOnTheScreen", 1, 6, "T_PressBenz"),
    InFronte("Changeover_TheKeysOnTheScreen", 1, 7, "Commutazione"),
    InFronte("AutoMappingModes_TheKeysOnTheScreen", 1, 9, "ModiLight"),
    InFronte("LightMap_TheKeysOnTheScreen", 1, 10, "MappaLight"),
    InFronte("Adaptivity_TheKeysOnTheScreen", 1, 11, "Arricchim"),
    InFronte("EcuInformation_TheKeysOnTheScreen", 2, 0, "VisInf"),
    InFronte("ActuatorTest_TheKeysOnTheScreen", 2, 1, "TestAttuatori"),
    InFronte("FaultMemory_TheKeysOnTheScreen", 2, 3, "Diagnostica"),
    InFronte("ImageUpload_TheKeysOnTheScreen", 3, 4, "UpLoad"),
    Modale("DataUpdate_TheKeysOnTheScreen", 0, "AggModel"),
    Modale("CopyToMedia_TheKeysOnTheScreen", 1, "CreaDisco"),
    Modale("MapArchive_TheKeysOnTheScreen", 2, "ArchMappe"),
    Modale("LinkParameters_TheKeysOnTheScreen", 5, "ParametriCollegamento"),
    Modale("WiringDiagrams_TheKeysOnTheScreen", 6, "SchemiEl"),
    // Offline: the tuning options' editors and the recordings' data sheet.
    Offline("InstallationOffline_TheKeysOnTheScreen", 1, 0, "ImpiantoOff"),
    Offline("TankOffline_TheKeysOnTheScreen", 1, 1, "SerbatoioOff"),
    Offline("ThrottleOffline_TheKeysOnTheScreen", 1, 3, "TPSOff"),
    Offline("LambdaProbesOffline_TheKeysOnTheScreen", 1, 4, "LambdaOff"),
    Offline("MapSensorOffline_TheKeysOnTheScreen", 1, 5, "MAPOff"),
    Offline("PetrolPressureOffline_TheKeysOnTheScreen", 1, 6, "PressBenzOff"),
    Offline("ChangeoverOffline_TheKeysOnTheScreen", 1, 7, "CommutazioneOff"),
    Offline("TransientsOffline_TheKeysOnTheScreen", 1, 8, "TranRilOff"),
    Offline("AutoMappingModesOffline_TheKeysOnTheScreen", 1, 9, "ModiLightOff"),
    Offline("AdaptivityOffline_TheKeysOnTheScreen", 1, 11, "ArricchimOff"),
    Offline("DataSheetOffline_TheKeysOnTheScreen", 2, 2, "MemorfOFF"),
};

std::string NomeCaso(const ::testing::TestParamInfo<Caso> &info)
{
    return info.param.nome;
}

INSTANTIATE_TEST_SUITE_P(Schermi, AperturaSchermi, ::testing::ValuesIn(Casi), NomeCaso);
INSTANTIATE_TEST_SUITE_P(Schermi, AperturaSchermiItaliano, ::testing::ValuesIn(Casi), NomeCaso);

// A working file with a record of a screen's set that holds no word ("00X000"): every online
// calibration screen that reads its set from the working files tells the refusal when it opens,
// naming the file and the line, and from then on writes nothing: an edit attempted and the
// leaving with Yes leave the ECU's memory and both working files as they were, byte for byte.

QByteArray Contenuto(const QString &percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the simulated ECU holds, word by word: the parameter area, the map area (the light
// line among it) and the three 16 x 16 maps.
std::vector<std::uint16_t> MemoriaParametri(BancoGuidato &b)
{
    using M = ecusim::MemoriaEcu;
    M &memoria = b.ecu.memoria();
    std::vector<std::uint16_t> parole;
    for (std::uint32_t a = M::InizioParametri; a < M::FineParametri; a += 2)
        parole.push_back(memoria.Parola(a));
    for (std::uint32_t a = M::InizioMappe; a < M::FineMappe; a += 2)
        parole.push_back(memoria.Parola(a));
    for (const auto &mappa : memoria.mappe)
        for (const auto &riga : mappa)
            parole.insert(parole.end(), riga.begin(), riga.end());
    return parole;
}

// The other choice of an option pair picked, as the installer clicks it.
void AltraScelta(platform::ControlArray<platform::OptionButton> &opzioni)
{
    for (int i : opzioni.indexes())
        if (!opzioni(i).Value() && opzioni(i).isEnabled()) {
            opzioni(i).setValue(true);
            return;
        }
}

// The transients' first cold-start value selected, for the value typed.
void FreddoInFuoco(platform::Form &f)
{
    auto &t = dynamic_cast<screens::TranRil &>(f);
    t.Cartelle.setTab(screens::TelaioTranRil::SchedaFreddo);
    platform::TextBox &box = t.DatoFreddo(0);
    box.setFocus(Qt::OtherFocusReason);
    box.selectAll();
}

struct CasoRifiuto
{
    const char *nome;
    int opzione;          // of the tuning menu (F2)
    const char *schermo;  // its registered name
    bool mappe;           // the record is a line of MAPPA.TMP, else of ORBMAPPA.TMP
    int record;
    // An edit attempted on the open screen (besides a value typed into the control that has
    // the focus), optional.
    std::function<void(platform::Form &)> modifica = {};
};

void PrintTo(const CasoRifiuto &c, std::ostream *os)
{
    *os << c.nome;
}

class FileLavoroRifiutato : public ::testing::TestWithParam<CasoRifiuto>
{
};

TEST_P(FileLavoroRifiutato, RefusalToldWithTheLine_NothingWrittenToTheEcuOrTheFiles)
{
    const CasoRifiuto &c = GetParam();
    BancoGuidato b;
    ASSERT_NO_FATAL_FAILURE(Leggo(b));
    b.Tasto(Qt::Key_Escape);
    ASSERT_TRUE(AlMenu(b)) << Traccia(b);

    const QString parametri = ecu::FileParametri::PercorsoLavoro(), mappe = ecu::FileMappe::PercorsoLavoro();
    ecu::FileRecord(c.mappe ? mappe : parametri).Scrivo(c.record, "00X000");
    const QByteArray parametriPrima = Contenuto(parametri), mappePrima = Contenuto(mappe);
    const std::vector<std::uint16_t> memoria = MemoriaParametri(b);
    b.domande.clear();

    ASSERT_NO_FATAL_FAILURE(AproDalMenu(b, 1, c.opzione, false));
    ASSERT_TRUE(b.Avanzo(20000, [&] { return b.NomeFronte() == QLatin1String(c.schermo); })) << Traccia(b);
    ASSERT_TRUE(Fermo(b)) << Traccia(b);

    // Told once, the file and the line named (beside what the bench's program folder lacks).
    const QStringList rifiuti = b.domande.filter(QStringLiteral("00X000"));
    ASSERT_EQ(rifiuti.size(), 1) << Traccia(b);
    const QString rifiuto = rifiuti.front();
    EXPECT_TRUE(rifiuto.contains(QStringLiteral("line %1: \"00X000\"").arg(c.record))) << rifiuto.toStdString();
    EXPECT_TRUE(rifiuto.contains(QLatin1String(c.mappe ? "MAPPA.TMP" : "ORBMAPPA.TMP"))) << rifiuto.toStdString();
    EXPECT_TRUE(rifiuto.startsWith(shell::TestoSegnalazioni("FILE_LAVORO_RIFIUTATO", {QString()}).left(20)))
        << rifiuto.toStdString();

    // An edit: the screen's own, then a value typed where the focus is and the focus moved on.
    if (c.modifica)
        c.modifica(*b.Fronte());
    b.Scrivo(QStringLiteral("5"));
    b.Tasto(Qt::Key_Tab);
    b.Avanzo(2000);
    EXPECT_EQ(MemoriaParametri(b), memoria) << "an edit reached the ECU: " << Traccia(b);

    // The leaving, every question answered Yes: back to the menu, nothing saved or sent.
    b.risposta = [](const QString &) { return shell::Risposta::Si; };
    b.Tasto(Qt::Key_Escape);
    EXPECT_TRUE(AlMenu(b, 30000)) << Traccia(b);
    EXPECT_EQ(b.domande.filter(QStringLiteral("00X000")).size(), 1) << Traccia(b);
    b.Avanzo(2000);
    EXPECT_EQ(MemoriaParametri(b), memoria) << "the leaving wrote into the ECU";
    EXPECT_EQ(Contenuto(parametri), parametriPrima) << "ORBMAPPA.TMP written";
    EXPECT_EQ(Contenuto(mappe), mappePrima) << "MAPPA.TMP written";
}

const CasoRifiuto CasiRifiuto[] = {
    {"Installation", 0, "T_Impianto", false, 166},
    {"Tank", 1, "Serbatoio", false, 367},
    {"RpmSignal", 2, "T_Giri", false, 372,
     [](platform::Form &f) { AltraScelta(dynamic_cast<screens::T_Giri &>(f).AbilSensGiri); }},
    {"Throttle", 3, "T_TPS", false, 138,
     [](platform::Form &f) { AltraScelta(dynamic_cast<screens::T_TPS &>(f).AbilSensTPS); }},
    {"LambdaProbes", 4, "T_Lambda", false, 262},
    {"MapSensor", 5, "T_MAP", false, 161},
    {"PetrolPressure", 6, "T_PressBenz", false, 163},
    {"Changeover", 7, "Commutazione", false, 205},
    {"Transients", 8, "TranRil", false, 162, &FreddoInFuoco},
    {"TransientsMapLine", 8, "TranRil", true, 31, &FreddoInFuoco},
    {"AutoMappingModes", 9, "ModiLight", false, 166,
     [](platform::Form &f) { dynamic_cast<screens::ModiLight &>(f).ModiM.setValue(10); }},
    {"LightMap", 10, "MappaLight", false, 166},
    {"Adaptivity", 11, "Arricchim", true, ecu::FileMappe::RigaAbilitazione,
     [](platform::Form &f) { dynamic_cast<screens::Arricchim &>(f).AbilTab.Click(); }},
    {"Deformation", 12, "Deformazione", false, 1027,
     [](platform::Form &f) {
         auto &d = dynamic_cast<screens::Deformazione &>(f);
         d.AbilDef.setValue(d.AbilDef.Value() == 1 ? 0 : 1);
     }},
};

INSTANTIATE_TEST_SUITE_P(Schermi, FileLavoroRifiutato, ::testing::ValuesIn(CasiRifiuto),
                         [](const ::testing::TestParamInfo<CasoRifiuto> &i) { return std::string(i.param.nome); });

} // namespace aperturaschermi
