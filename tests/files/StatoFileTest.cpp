// The group's state is forgotten at every start of the program.
#include "AmbienteFile.h"

#include "files/Preparazione.h"
#include "shell/Avvio.h"

using provafile::AmbienteFile;

namespace {

// Fills the file group's shared state with non-default values, starts the program through
// shell::Main and checks that each of them is back at its start value.
class StatoAvvio : public AmbienteFile
{
protected:
    void TearDown() override
    {
        // This override hides the base TearDown, so it has to call it explicitly after its own
        // step.
        shell::AzzeroRegistrazioni();
        AmbienteFile::TearDown();
    }
};

TEST_F(StatoAvvio, StartUpResetsTheFoldersAndNamesLastUsed)
{
    files::PreparoFile();
    // A reference, so the checks after shell::Main read the state itself and not a copy taken
    // before.
    files::StatoFile &s = files::stato();
    s.FileOffline = QStringLiteral("/x/SET.F93");
    s.PercorsoSalvaOffline = QStringLiteral("USER_MAPS\\LPG");
    s.FileSalvaOffline = QStringLiteral("SET.F93");
    // Differs from the expected Apri, as 4 and 3 below differ from -1, so a skipped reset fails
    // the test.
    s.ModoApriSalva = files::ModoDialogo::Salva;
    s.PercorsoSalvaOnline = QStringLiteral("USER_MAPS\\CNG");
    s.NodoSalvaOnline = 4;
    s.PercorsoProgArchivio = QStringLiteral("DVN_MAPS");
    s.LivelloArchivio = 3;
    const shell::Avvio avvio = shell::Main(programma.path(), QStringLiteral("93"));
    // Stops here if the start fails, as the checks below presume a completed one.
    ASSERT_EQ(avvio.esito, shell::EsitoAvvio::Avviato);
    EXPECT_TRUE(s.FileOffline.isEmpty());
    EXPECT_TRUE(s.PercorsoSalvaOffline.isEmpty());
    EXPECT_TRUE(s.FileSalvaOffline.isEmpty());
    EXPECT_EQ(s.ModoApriSalva, files::ModoDialogo::Apri);
    EXPECT_TRUE(s.PercorsoSalvaOnline.isEmpty());
    EXPECT_EQ(s.NodoSalvaOnline, -1);
    EXPECT_TRUE(s.PercorsoProgArchivio.isEmpty());
    EXPECT_EQ(s.LivelloArchivio, -1);
}

} // namespace
