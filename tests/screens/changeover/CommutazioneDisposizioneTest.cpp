// The layout of both changeover screens, without a link: on each page every text fits and
// nothing overlaps, in both languages and on both models' item 16; the state lines in two
// columns. With CATTURE_SCHERMI set to a folder, each page is also saved there as a picture.
#include "screens/DifettiDisposizione.h"
#include "screens/sensors/AmbienteEditoriOff.h"

#include "screens/changeover/Commutazione.h"
#include "screens/changeover/CommutazioneOff.h"

#include <QCoreApplication>
#include <QDir>

using namespace screens;
using namespace provasensori;

namespace {

struct CasoDisposizione
{
    const char *nome;
    const char *lingua;
    const char *edizione;
    bool offline;
};

void PrintTo(const CasoDisposizione &c, std::ostream *os)
{
    *os << c.nome;
}

class DisposizioneCommutazione : public AmbienteEditoriOff, public ::testing::WithParamInterface<CasoDisposizione>
{
protected:
    void TearDown() override
    {
        delete videata;
        AmbienteEditoriOff::TearDown();
    }
    // The page shown, checked and, when asked, saved as a picture.
    void Controllo(const char *pagina)
    {
        QCoreApplication::processEvents();
        EXPECT_EQ(provaschermi::DifettiDisposizione(*videata).join(u'\n').toStdString(), "") << pagina;
        const QString cartellaCatture = qEnvironmentVariable("CATTURE_SCHERMI");
        if (!cartellaCatture.isEmpty()) {
            QDir().mkpath(cartellaCatture);
            videata->grab().save(cartellaCatture + QStringLiteral("/%1-%2.png")
                                                      .arg(QString::fromLatin1(GetParam().nome), QString::fromLatin1(pagina)));
        }
    }

    platform::Form *videata = nullptr;
};

} // namespace

TEST_P(DisposizioneCommutazione, TextsFitAndNothingOverlaps_OnBothPages)
{
    const CasoDisposizione &c = GetParam();
    provaschermi::Lingua(cartella, QString::fromLatin1(c.lingua));
    Edizione(QString::fromLatin1(c.edizione));
    TelaioCommutazione *telaio = nullptr;
    shell::stato().ModoOffline = c.offline;
    if (c.offline) {
        CreoSetDa(set, {});
        auto *e = new CommutazioneOff;
        videata = e;
        telaio = e;
    } else {
        auto *s = new Commutazione;
        videata = s;
        telaio = s;
        // The state lines in two columns from the middle of the form.
        s->resize(1000, 700);
        EXPECT_EQ(s->Indicazioni(1).Left(), s->ScaleWidth() / 2);
        EXPECT_EQ(s->Indicazioni(3).Left(), s->Indicazioni(1).Left());
        // A value ends 50 twips before the right column, to the pixel (15 twips).
        EXPECT_LE(s->StatiMacchina(0).Left() + s->StatiMacchina(0).Width(), s->Indicazioni(1).Left() - 50 + 15);
    }
    videata->resize(1000, 700);
    videata->show();
    QCoreApplication::processEvents();
    if (auto *e = dynamic_cast<CommutazioneOff *>(videata)) {
        EXPECT_TRUE(e->FileCaricato());
    }
    Controllo("main");
    telaio->Avanzate.Click();
    ASSERT_TRUE(telaio->AvanzataAperta());
    Controllo("advanced");
}

INSTANTIATE_TEST_SUITE_P(
    Commutazione, DisposizioneCommutazione,
    ::testing::Values(CasoDisposizione{"OnlineEnglish", "INGLESE", "V93M KPW", false},
                      CasoDisposizione{"OnlineItalian", "ITALIANO", "V93M KPW", false},
                      CasoDisposizione{"OnlineItalian93", "ITALIANO", "93", false},
                      CasoDisposizione{"OfflineEnglish", "INGLESE", "93 KPW", true},
                      CasoDisposizione{"OfflineItalian", "ITALIANO", "93 KPW", true}),
    [](const ::testing::TestParamInfo<CasoDisposizione> &i) { return std::string(i.param.nome); });
