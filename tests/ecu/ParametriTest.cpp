/*
 * Checks what the start-up does to the parameters and the run state: formats, byte widths and
 * limits from a table, values back to zero, flags cleared and remembered paths emptied. Most tests
 * first dirty the global state or write an INI file, then call InizializzoParametri and read the
 * result back. One element depends on the edition, so its suite sets the edition before the call.
 * The last test takes the same route through the shell's registered steps.
 */
#include "Ambiente.h"

#include "ecu/InizializzoParametri.h"
#include "ecu/Parametri.h"
#include "platform/ProfileFile.h"
#include "shell/Avvio.h"
#include "support/TempFolder.h"

#include <map>
#include <ostream>

namespace {

using ecutest::AmbienteEcu;

class Inizializzazione : public AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        // The application path points to the temporary folder, so the INI file that the start-up
        // rewrites is the test's own.
        shell::stato().PercorsoApp = cartella.path();
    }
    testsupport::TempFolder cartella;
};

TEST_F(Inizializzazione, StartUp_GivesEveryTableRowItsFormatWidthAndLimits)
{
    ecu::InizializzoParametri();
    ecu::Parametri &p = ecu::parametri();
    for (const ecu::VoceLimiti &v : ecu::TabellaLimiti()) {
        // Checked before the loop, because a row reaching past its group would index outside it.
        ASSERT_LE(v.ultimo, v.elementi - 1) << v.gruppo;
        for (int i = v.primo; i <= v.ultimo; ++i) {
            const ecu::CampiLimite c = v.campi(p, i);
            SCOPED_TRACE(std::string(v.gruppo) + "(" + std::to_string(i) + ")");
            // A row with a null formato stands for an empty format.
            EXPECT_EQ(c.Formato, v.formato ? QString::fromLatin1(v.formato) : QString());
            EXPECT_EQ(c.NumByte, v.numByte);
            EXPECT_EQ(c.Minimo, v.minimo);
            EXPECT_EQ(c.Massimo, v.massimo);
        }
    }
}

// Every element of every group the start-up sets is covered by exactly one row.
TEST_F(Inizializzazione, Table_CoversEachElementOfItsGroupsOnce)
{
    std::map<std::string, std::vector<int>> coperti;
    for (const ecu::VoceLimiti &v : ecu::TabellaLimiti()) {
        auto &c = coperti[v.gruppo];
        // A group may be split over several rows. Resizing keeps the counts of the earlier rows
        // and adds zeros only for new elements.
        c.resize(std::size_t(v.elementi));
        for (int i = v.primo; i <= v.ultimo; ++i)
            ++c[std::size_t(i)];
    }
    // Element 16 has no row because its limits depend on the edition, so it is counted by hand. If
    // a row were added for it, its count would be 2 and the test would fail.
    ++coperti["ParametriCommutazione"][16];
    for (const auto &[gruppo, conteggi] : coperti)
        for (std::size_t i = 0; i < conteggi.size(); ++i)
            EXPECT_EQ(conteggi[i], 1) << gruppo << "(" << i << ")";
}

struct CasoEdizione
{
    const char *testo;
    const char *formato;
    double minimo;
    double massimo;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of CasoEdizione.
void PrintTo(const CasoEdizione &c, std::ostream *os)
{
    *os << "edition \"" << c.testo << '"';
}

// The base already derives from testing::Test, so only the parameter interface is added here.
class ElementoConsumo : public Inizializzazione, public ::testing::WithParamInterface<CasoEdizione>
{
};

TEST_P(ElementoConsumo, StartUp_SetsElement16OfChangeoverByEdition)
{
    // The edition has to be set first, since the start-up chooses the limits of element 16 from
    // it.
    shell::edizione() = shell::LeggoEdizione(QString::fromLatin1(GetParam().testo));
    ecu::InizializzoParametri();
    const ecu::ParametroCentralina &r = ecu::parametri().ParametriCommutazione[16];
    EXPECT_EQ(r.Formato, QString::fromLatin1(GetParam().formato));
    EXPECT_EQ(r.NumByte, 2);
    EXPECT_DOUBLE_EQ(r.Minimo, GetParam().minimo);
    EXPECT_DOUBLE_EQ(r.Massimo, GetParam().massimo);
    // The neighbours do not depend on the edition.
    EXPECT_EQ(ecu::parametri().ParametriCommutazione[15].Massimo, 2000);
    EXPECT_EQ(ecu::parametri().ParametriCommutazione[17].Minimo, 50);
}

INSTANTIATE_TEST_SUITE_P(Edizioni, ElementoConsumo,
                         ::testing::Values(CasoEdizione{"93", "#0", 1, 30000},
                                           CasoEdizione{"93 KPW", "#0", 1, 30000},
                                           CasoEdizione{"V93M", "#0.0", 0.1, 9.6},
                                           CasoEdizione{"TKR", "#0.0", 0.1, 9.6},
                                           CasoEdizione{"TKRHVP", "#0.0", 0.1, 9.6}));

TEST_F(Inizializzazione, StartUp_KeepsTheDeliberateOddLimits)
{
    ecu::InizializzoParametri();
    const ecu::Parametri &p = ecu::parametri();
    // The minimum lies above the maximum here, so code that uses these limits cannot assume they
    // are in order.
    EXPECT_EQ(p.ParametriTR[0].Minimo, 900);
    EXPECT_EQ(p.ParametriTR[0].Massimo, -900);
    for (int i : {1, 4, 6, 9}) {
        EXPECT_EQ(p.SoglieTranRil[std::size_t(i)].Minimo, -1) << i;
        EXPECT_EQ(p.SoglieTranRil[std::size_t(i)].Massimo, -1) << i;
    }
    EXPECT_EQ(p.ParametriIniettore[21].Minimo, 0);
    EXPECT_EQ(p.ParametriIniettore[21].Massimo, 0);
    EXPECT_EQ(p.ParametriIniettore[15].Formato, "#0.00");
    EXPECT_EQ(p.DatiRitorno[4].NumByte, 1);
    EXPECT_EQ(p.ParametriLight[2].NumByte, 4);
    EXPECT_EQ(p.FormatoMappaRit.Massimo, 65535);
    EXPECT_EQ(p.SondaLambda[1].SogliaLH.Formato, "#0");
    EXPECT_EQ(p.SondaLambda[1].ConfigSonda.NumByte, 1);
    EXPECT_EQ(p.PuntiSerbatoio[6].Millivolt.NumByte, 2);
}

TEST_F(Inizializzazione, StartUp_LeavesTheGroupsWithoutLimitsEmptyAndEveryValueZero)
{
    // This group does have limits, so its format must return to "#0", while AmplPBenz below has
    // none and must end up empty.
    ecu::parametri().SoglieTransitori[3].Formato = "#0.000";   // reset by the start-up
    ecu::parametri().SoglieTransitori[3].Valore = 12;
    ecu::parametri().AmplPBenz.Minimo = 3;
    ecu::InizializzoParametri();
    const ecu::Parametri &p = ecu::parametri();
    for (const ecu::ParametroCentralina *r :
         {&p.AbilArricchimento[0], &p.ValoriAutoadattativita[1], &p.AbilSensoriMAP, &p.AmplPBenz,
          &p.GiriSpentoPBenz}) {
        EXPECT_TRUE(r->Formato.isEmpty());
        EXPECT_EQ(r->NumByte, 0);
        EXPECT_EQ(r->Minimo, 0);
        EXPECT_EQ(r->Massimo, 0);
    }
    EXPECT_EQ(p.SoglieTransitori[3].Formato, "#0");
    EXPECT_EQ(p.SoglieTransitori[3].Valore, 0);
    EXPECT_EQ(p.DatiFreddo.Valore[2], 0);
}

TEST_F(Inizializzazione, StartUp_ResetsTheRunState)
{
    // Each field gets a value other than the one expected after the start-up, so the checks cannot
    // pass on untouched state.
    shell::stato().ModoOffline = true;
    shell::stato().DatiLetti = true;
    shell::stato().MappeLette = true;
    shell::stato().VideataAttiva = shell::CodiceVideata::T_Giri;
    shell::stato().VideataModificata[7] = true;
    ecu::stato().StatoTaratura = ecu::Taratura::Giri;
    ecu::stato().CanaliGrafici[2] = {5, 6};
    ecu::stato().CanaliSelezionati[29] = {4, 1, 1};
    int canali = 0;
    ecu::ImpostoInizializzoCanali([&] { ++canali; });

    ecu::InizializzoParametri();
    // The hook holds the local counter by reference, so it is removed before the counter goes out
    // of scope.
    ecu::ImpostoInizializzoCanali(nullptr);

    EXPECT_FALSE(shell::stato().ModoOffline);
    EXPECT_FALSE(shell::stato().DatiLetti);
    EXPECT_FALSE(shell::stato().MappeLette);
    EXPECT_EQ(shell::stato().VideataAttiva, 0);
    EXPECT_FALSE(shell::stato().VideataModificata[7]);
    EXPECT_EQ(ecu::stato().StatoTaratura, -1);
    EXPECT_EQ(ecu::stato().CanaliGrafici[2].Canale, -1);
    EXPECT_EQ(ecu::stato().CanaliGrafici[2].CanalePrecedente, -1);
    EXPECT_EQ(ecu::stato().CanaliSelezionati[29].Canale, -1);
    EXPECT_EQ(ecu::stato().CanaliSelezionati[29].Tipo, 0);
    EXPECT_EQ(ecu::stato().CanaliSelezionati[29].Flag, 0);
    EXPECT_EQ(richieste.azzeramenti, 1);
    EXPECT_EQ(canali, 1);
}

TEST_F(Inizializzazione, StartUp_EmptiesTheRememberedPathsKeepingOtherSettings)
{
    // Holds a language setting that must survive and two remembered paths that must be emptied.
    cartella.write("VARODEX93.INI", "[IMPOSTAZIONI]\r\nLINGUA=ITALIANO\r\n[ULTIMI_PERCORSI]\r\n"
                                    "PROGARCHIVIO=C:\\ARCH\r\nSALVAFILEOFFLINE=AUDI\r\n");
    ecu::InizializzoParametri();
    const platform::ProfileFile ini(cartella.file("VARODEX93.INI"));
    for (const char *chiave : ecu::ChiaviUltimiPercorsi) {
        EXPECT_TRUE(ini.keys("ULTIMI_PERCORSI").contains(QString::fromLatin1(chiave))) << chiave;
        // The default "x" tells a key that is present but empty from one that is missing, which
        // would read back as "x".
        EXPECT_EQ(ini.readString("ULTIMI_PERCORSI", chiave, "x"), "") << chiave;
    }
    EXPECT_EQ(ini.readString("IMPOSTAZIONI", "LINGUA"), "ITALIANO");
}

TEST_F(Inizializzazione, StartUp_RunsThroughTheShellsRegisteredSteps)
{
    // Clears the registrations so that the shell runs just the steps RegistroAvvio adds.
    shell::AzzeroRegistrazioni();
    ecu::RegistroAvvio();
    ecu::stato().StatoTaratura = ecu::Taratura::TPS;
    const shell::Avvio avvio = shell::Main(cartella.path(), QStringLiteral("V93M"));
    // Cleared again before the ASSERT, because a failing ASSERT leaves the test at once and the
    // steps would stay registered for later tests.
    shell::AzzeroRegistrazioni();
    ASSERT_EQ(avvio.esito, shell::EsitoAvvio::Avviato) << shell::MessaggioAvvio(avvio.esito).toStdString();
    EXPECT_EQ(ecu::stato().StatoTaratura, -1);
    // The edition text given to Main reaches the parameters: V93M selects the one-decimal format.
    EXPECT_EQ(ecu::parametri().ParametriCommutazione[16].Formato, "#0.0");
    EXPECT_EQ(ecu::parametri().CilindrataMotore.Massimo, 10000);
}

} // namespace
