// Every save of a screen's set into the working parameter file that fails tells the file and
// the reason, the same way for all, and leaves the file as it was.
#include "screens/installation/AmbienteImpianto.h"

#include "ecu/changeover/SetCommutazione.h"
#include "ecu/changeover/SetSerbatoio.h"
#include "screens/GuastiSalvataggio.h"
#include "screens/lambda/Lambda.h"
#include "screens/sensors/Giri.h"
#include "screens/sensors/Pressioni.h"
#include "screens/sensors/TPS.h"
#include "screens/transients/Transitori.h"
#include "shell/File.h"
#include "support/PercorsoMostrato.h"

#include <QDir>

#include <functional>

using namespace screens;

namespace {

class SalvataggiLavoro : public provaimpianto::AmbienteImpianto
{
};

struct Salvataggio
{
    const char *nome;
    std::function<bool(const QString &)> salvo;
};

const Salvataggio Salvataggi[] = {
    {"throttle sensor", &SalvoTaratureTPS},
    {"RPM signal", &SalvoParametriGiri},
    {"MAP sensor", [](const QString &f) { return SalvoTarature(SensorePressione::MAP, f, true); }},
    {"petrol pressure", &SalvoTaraturePressBenz},
    {"lambda probes", &SalvoTaratureLambda},
    {"deformation maps", &SalvoTaratureDeformazione},
    {"transients", &SalvoTaratureTranRil},
    {"changeover", &ecu::SalvoParametriCommutazione},
    {"tank", &ecu::SalvoParametriSerbatoio},
};

TEST_F(SalvataggiLavoro, AFailedSave_NamesTheWorkingFileAndTheReason_AndLeavesItAsItWas)
{
    const QString mostrato = testsupport::PercorsoMostrato(Parametri());
    for (const Salvataggio &s : Salvataggi) {
        SCOPED_TRACE(s.nome);
        // Sound files take the set: the cases below fail by the disk alone.
        provaimpianto::CreoFileLavoro(cartella);
        ASSERT_TRUE(s.salvo(Parametri()));
        const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));

        {
            // The place of its working copy is taken by a folder that cannot be removed.
            const provasalvataggio::GuastoSuFile guasto(provasalvataggio::Guasto::CartellaBloccata, Parametri());
            shell::RegistroErroreFile(QStringLiteral("an old reason"));
            EXPECT_FALSE(s.salvo(Parametri()));
            const QString messaggio = shell::ConMotivoFile(QStringLiteral("not saved"));
            EXPECT_TRUE(messaggio.contains(provasalvataggio::Motivo(provasalvataggio::Guasto::CartellaBloccata, Parametri())))
                << messaggio.toStdString();
            EXPECT_FALSE(messaggio.contains(QStringLiteral("old"))) << messaggio.toStdString();
            EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
        }

        ASSERT_TRUE(QFile::remove(Parametri()));
        EXPECT_FALSE(s.salvo(Parametri()));
        const QString messaggio = shell::ConMotivoFile(QStringLiteral("not saved"));
        EXPECT_TRUE(messaggio.contains(shell::TestoSegnalazioni("FILE_MANCANTE").arg(mostrato))) << messaggio.toStdString();
        EXPECT_FALSE(QFile::exists(Parametri()));
    }
}

} // namespace
