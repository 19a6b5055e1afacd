// The guided installation against the ECU records and the working parameter file.
#include "AmbienteMenu.h"

#include "ecu/installation/StatoGuidato.h"

#include "ecu/Parametri.h"

namespace {

using namespace screens;

using StatoGuidatoTest = AmbienteMenu;

TEST_F(StatoGuidatoTest, AggiornoStatoGuidato_SetsOrClearsThePetrolPressureBitsByModel)
{
    struct Caso
    {
        const char *edizione;
        bool guidata;
        bool avanti;
        int prima;
        int dopo;
    };
    // The TKR rows gain 0x08 (0x31 becomes 0x39), the 93 rows lose 0x08 and 0x04 (0x3D becomes
    // 0x31), and the other bits stay. In the last two rows one of the two flags is off and the
    // value is unchanged.
    const Caso casi[] = {
        {"TKR", true, true, 0x31, 0x39},
        {"TKRHVP", true, true, 0x00, 0x08},
        {"93", true, true, 0x3D, 0x31},
        {"V93M", true, true, 0x0C, 0x00},
        {"TKR", true, false, 0x31, 0x31},
        {"93", false, true, 0x3D, 0x3D},
    };
    for (const Caso &caso : casi) {
        // The call takes no arguments: edition, flags and starting value must all be in place
        // before it.
        shell::ImpostoEdizione(QLatin1String(caso.edizione));
        shell::stato().ProceduraGuidataAttiva = caso.guidata;
        shell::stato().DirezioneAvanti = caso.avanti;
        ecu::parametri().AbilSensori.Valore = caso.prima;
        ecu::AggiornoStatoGuidato();
        EXPECT_EQ(ecu::parametri().AbilSensori.Valore, caso.dopo) << caso.edizione << " " << caso.guidata << caso.avanti;
    }
}

TEST_F(StatoGuidatoTest, InstallationWords_AreRecords163And164OfTheWorkingFile)
{
    EXPECT_EQ(ecu::ParoleDaFileLavoro().AbilSensori, 0);   // no working file yet
    QByteArray contenuto;
    // Records count from 1, one to a line. The zeros around 163 and 164 make a reading one line
    // off show up as 0.
    for (int n = 1; n <= 170; ++n)
        contenuto += n == 163 ? "000049\r\n" : n == 164 ? "000034\r\n" : "000000\r\n";
    programma.write(QStringLiteral("ORBMAPPA.TMP"), contenuto);
    const shell::ParoleInstallazione parole = ecu::ParoleDaFileLavoro();
    EXPECT_EQ(parole.AbilSensori, 49);
    EXPECT_EQ(parole.ConfigSensori, 34);
    EXPECT_EQ(shell::ContoPassi(parole), 10);
    // With a single record there is no 164, and the word reads 0 instead of the earlier 34.
    programma.write(QStringLiteral("ORBMAPPA.TMP"), "000001\r\n");   // a short file
    EXPECT_EQ(ecu::ParoleDaFileLavoro().ConfigSensori, 0);
}

} // namespace
