// Every screen opens ready, on the whole program against the simulated ECU, opened from the
// keyboard as the installer opens it: the focus on the choice that is set (never on one that
// writes or un-fits), the controls the installer needs enabled, the tab and the probe chosen;
// a key the installer types at once sends nothing, a field left with a bad value lets the
// focus go, and a leaving question whose Yes keeps an un-fit defaults to No.
#include "BancoGuidato.h"
#include "DentroModale.h"

#include "ecu/Parametri.h"
#include "screens/acquisitions/ArchAcq.h"
#include "link/StatoLink.h"
#include "screens/installation/T_Impianto.h"
#include "screens/lambda/Deformazione.h"
#include "screens/sensors/T_Giri.h"
#include "screens/sensors/T_TPS.h"
#include "screens/shell/SeqFasato.h"
#include "screens/transients/TranRil.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "ProfiliEcu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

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

// The image read, the menu back, then the tuning option opened: by its Shift key, or by its
// button (Tab to it, Space) when it has none.
void AproMessaPunto(BancoGuidato &b, int opzione, const char *schermo)
{
    ASSERT_NO_FATAL_FAILURE(Leggo(b));
    b.Tasto(Qt::Key_Escape);
    ASSERT_TRUE(AlMenu(b)) << Traccia(b);
    b.Tasto(Qt::Key_F2);
    if (opzione < 12) {
        b.Tasto(Qt::Key(Qt::Key_F1 + opzione), Qt::ShiftModifier);
    } else {
        screens::SeqFasato *menu = screens::MenuPrincipale();
        ASSERT_NE(menu, nullptr);
        ASSERT_NO_FATAL_FAILURE(b.Premo(menu->TastoOpzione(opzione)));
    }
    ASSERT_TRUE(b.Avanzo(20000, [&] { return b.NomeFronte() == QLatin1String(schermo); })) << Traccia(b);
    ASSERT_TRUE(Fermo(b)) << Traccia(b);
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
     [](BancoGuidato &b, platform::Form &) {
         EXPECT_EQ(b.Titolo(), shell::LeggoTesto(QStringLiteral("ProgUPG"), QStringLiteral("CAPTION"))) << Traccia(b);
         b.Avanzo(2000);
         EXPECT_EQ(b.Titolo(), shell::LeggoTesto(QStringLiteral("ProgUPG"), QStringLiteral("CAPTION"))) << Traccia(b);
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
    {"RecordingsArchive_TheStatusLineShown",
     [](BancoGuidato &b) {
         bool dentro = false;
         provaguidata::DentroModale<acquisitions::ArchAcq> modale([&](acquisitions::ArchAcq &a) {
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
};

std::string NomeCaso(const ::testing::TestParamInfo<Caso> &info)
{
    return info.param.nome;
}

INSTANTIATE_TEST_SUITE_P(Schermi, AperturaSchermi, ::testing::ValuesIn(Casi), NomeCaso);
INSTANTIATE_TEST_SUITE_P(Schermi, AperturaSchermiItaliano, ::testing::ValuesIn(Casi), NomeCaso);

} // namespace aperturaschermi
