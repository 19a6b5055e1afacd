// The link-lost box advises leaving the screen only where the screen in front can be left: on
// the real screens, each with its exit controls usable and then greyed as its run greys them.
#include "BancoGuidato.h"

#include "kline/StatoLink.h"
#include "screens/actuators/TestAttuatori.h"
#include "screens/automapping/MappaLight.h"
#include "screens/automapping/ModiLight.h"
#include "screens/programming/TaraturaA.h"
#include "screens/sensors/T_Giri.h"
#include "screens/sensors/T_TPS.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace uscitabloccata {

using provaguidata::BancoGuidato;

bool Fermo(BancoGuidato &b, int ms = 20000)
{
    return b.Avanzo(ms, [&b] {
        const auto &l = kline::stato();
        return b.Fronte() && b.Fronte()->isEnabled() && l.PossoInviare && l.CodiceRichiesta == -1
               && l.SequenzaMessaggi.PosizioneLista == -1 && l.CodaMessaggi.PosizioneLista == -1;
    });
}

// The box's text as while it is shown: the main window greyed behind it.
QString TestoBox(BancoGuidato &b)
{
    b.finestra->setEnabled(false);
    const QString testo = screens::TestoOutAgganci();
    b.finestra->setEnabled(true);
    return testo;
}

QString Testo(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("OutAgganci"), QLatin1String(chiave));
}

struct Caso
{
    const char *nome;
    const char *schermo;
    // The tuning option that opens it from the menu; -1: opened by name with the link up.
    int opzione;
    // Puts the screen in the state of its run, its way out greyed.
    std::function<void(platform::Form &)> grigio;
};

void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nome;
}

class UscitaBloccata : public ::testing::TestWithParam<Caso>
{
};

TEST_P(UscitaBloccata, TheLinkLostBoxAdvisesLeavingOnlyWhileTheExitCanBePressed)
{
    const Caso &c = GetParam();
    BancoGuidato b;
    ASSERT_TRUE(b.LeggoImmagine());
    ASSERT_TRUE(Fermo(b));
    b.Tasto(Qt::Key_Escape);
    ASSERT_TRUE(b.Avanzo(20000, [&b] { return shell::MenuCaricato() && b.NomeFronte().isEmpty(); }));
    if (c.opzione >= 0) {
        b.Tasto(Qt::Key_F2);
        b.Tasto(Qt::Key(Qt::Key_F1 + c.opzione), Qt::ShiftModifier);
    } else {
        shell::AproVideata(QString::fromLatin1(c.schermo));
    }
    ASSERT_TRUE(b.Avanzo(20000, [&] { return b.NomeFronte() == QLatin1String(c.schermo); })) << b.NomeFronte().toStdString();
    ASSERT_TRUE(Fermo(b)) << b.NomeFronte().toStdString();
    platform::Form *f = b.Fronte();
    ASSERT_NE(f, nullptr);

    EXPECT_EQ(TestoBox(b), Testo("SEGNALAZIONE.0")) << "the way out is open";
    c.grigio(*f);
    EXPECT_EQ(TestoBox(b), Testo("SEGNALAZIONE.1")) << "the way out is greyed";
    EXPECT_NE(Testo("SEGNALAZIONE.0"), Testo("SEGNALAZIONE.1"));
}

const Caso Casi[] = {
    {"ThrottleLearning", "T_TPS", 3, [](platform::Form &f) { dynamic_cast<screens::T_TPS &>(f).StatoPulsanti(true); }},
    {"RpmCountPanel", "T_Giri", 2,
     [](platform::Form &f) {
         auto &g = dynamic_cast<screens::T_Giri &>(f);
         for (auto *t : {&g.Esci, &g.EsciTar})
             t->setEnabled(false);
     }},
    {"AutoMappingModes", "ModiLight", 9, [](platform::Form &f) { dynamic_cast<screens::ModiLight &>(f).Esci.setEnabled(false); }},
    {"LightMap", "MappaLight", 10,
     [](platform::Form &f) {
         auto &m = dynamic_cast<screens::MappaLight &>(f);
         m.Esci.setEnabled(false);
         m.AbilitoPulsante(screens::PulsanteLight::EsciTar, false);
     }},
    {"Programming", "TaraturaA", -1, [](platform::Form &f) { dynamic_cast<screens::TaraturaA &>(f).Esci.setEnabled(false); }},
    {"Actuators", "TestAttuatori", -1,
     [](platform::Form &f) { dynamic_cast<screens::TestAttuatori &>(f).Esci.setEnabled(false); }},
};

INSTANTIATE_TEST_SUITE_P(Schermi, UscitaBloccata, ::testing::ValuesIn(Casi),
                         [](const ::testing::TestParamInfo<Caso> &info) { return std::string(info.param.nome); });

} // namespace uscitabloccata
