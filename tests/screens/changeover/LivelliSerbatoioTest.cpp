// What a tank box's value does to the set, without a display: the change test of an accepted
// value, the text a box shows, and the read after a link rebuild keeping what the ECU did not
// confirm.
#include "screens/changeover/LivelliSerbatoio.h"

#include "ecu/Parametri.h"
#include "shell/Stato.h"

#include <gtest/gtest.h>

using namespace screens;

namespace {

// The LPG set as read: 45 / 990 mV, levels 7, 26, 45, 63, 85 %, both copies, full at 80 %.
ecu::Parametri SetLetto()
{
    ecu::Parametri p;
    const double stored[] = {45, 990, 7, 26, 45, 63, 85};
    for (int i = 0; i < 7; ++i) {
        auto &pt = p.PuntiSerbatoio[std::size_t(i)];
        (i < 2 ? pt.Millivolt : pt.Percentuale).Valore = stored[i];
    }
    p.ParametriSerbatoio[ecu::ElementoSerbatoio::CopiaAbilSensori].Valore = 0x19;
    ecu::ImpostoPercSerbatoio(p, 0, false, false);
    ecu::RicalcoloMillivoltLivelli(p);
    ecu::SalvatoComeCorrente(p);
    return p;
}

} // namespace

TEST(LivelliSerbatoio, AnAcceptedValueIsWrittenWhenTheBoxHeldNoNumberOrAnotherOne)
{
    const struct { const char *prima; double valore; bool scritto; } casi[] = {
        {"", 26, true}, {"   ", 0, true}, {"    26", 26, false}, {"26", 30, true}, {"0", 0, false},
    };
    for (const auto &c : casi)
        EXPECT_EQ(LivelloCambiato(QString::fromLatin1(c.prima), c.valore), c.scritto) << c.prima << " " << c.valore;
}

TEST(LivelliSerbatoio, TheTextOfABoxIsTheWholeNumberRightAligned)
{
    EXPECT_EQ(TestoLivello(12, 6), "    12");
    EXPECT_EQ(TestoLivello(127.6, 8), "     128");
    EXPECT_EQ(TestoLivello(-5, 0), "-5");
}

TEST(LivelliSerbatoio, ValueShown_VoltageForTheEnds_TheUnitsValueForTheLevels)
{
    const ecu::Parametri p = SetLetto();
    EXPECT_EQ(ValoreMostrato(p, ecu::PuntoPieno, ecu::UnitaLivelli::Percentuale), 990);
    EXPECT_EQ(ValoreMostrato(p, 2, ecu::UnitaLivelli::Percentuale), 7);
    EXPECT_EQ(ValoreMostrato(p, 2, ecu::UnitaLivelli::Millivolt), 128);
    EXPECT_EQ(ValoreMostrato(p, 6, ecu::UnitaLivelli::Millivolt), 1049);
}

TEST(LivelliSerbatoio, Reread_AnUnconfirmedEditKept_AConfirmedOrUntouchedFieldTakesTheRead)
{
    const ecu::Parametri letto = SetLetto();
    const CampiSerbatoio confermati = CampiCorrenti(letto);
    struct Caso
    {
        const char *nome;
        int punto;          // the field the installer changed to 30 (points 2..6: percent)
        bool confermato;    // the ECU confirmed it
        int ecuPunto;       // the field the ECU holds differently at the re-read (-1: none)
        double ecuValore;
        double atteso;      // the field's value after the merge
        bool riscrivo;
    };
    const Caso casi[] = {
        {"lost edit", 3, false, -1, 0, 30, true},
        {"confirmed edit", 3, true, 3, 30, 30, false},
        {"applied, confirmation lost", 3, false, 3, 30, 30, false},
        {"confirmed edit, the ECU holding another value since", 3, true, -1, 0, 26, false},
        {"lost edit, an untouched field changed in the ECU", 3, false, 0, 50, 30, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ecu::Parametri prima = letto;
        prima.PuntiSerbatoio[std::size_t(c.punto)].Percentuale.Valore = 30;
        CampiSerbatoio conf = confermati;
        if (c.confermato)
            conf = CampiCorrenti(prima);
        ecu::Parametri p = letto;   // the re-read answer in both copies
        if (c.ecuPunto >= 0) {
            auto &pt = p.PuntiSerbatoio[std::size_t(c.ecuPunto)];
            auto &campo = c.ecuPunto < 2 ? pt.Millivolt : pt.Percentuale;
            campo.Valore = campo.ValoreSalvato = c.ecuValore;
        }
        EXPECT_EQ(UniscoRilettura(p, prima, conf), c.riscrivo);
        EXPECT_EQ(p.PuntiSerbatoio[std::size_t(c.punto)].Percentuale.Valore, c.atteso);
        // The saved copies stay those read at opening, for No at the exit.
        EXPECT_EQ(p.PuntiSerbatoio[3].Percentuale.ValoreSalvato, 26);
        EXPECT_EQ(p.PuntiSerbatoio[ecu::PuntoVuoto].Millivolt.ValoreSalvato, 45);
        if (c.ecuPunto == 0) {
            EXPECT_EQ(p.PuntiSerbatoio[0].Millivolt.Valore, 50);
        }
        // The levels' voltages follow the values kept.
        EXPECT_EQ(p.PuntiSerbatoio[std::size_t(c.punto)].Millivolt.Valore,
                  ecu::CalcoloElettricoDaPerc(p.PuntiSerbatoio, c.atteso));
    }
}
