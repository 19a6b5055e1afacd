// The display routine against a stub view.
#include "AmbienteImpianto.h"

using namespace screens;
using namespace provaimpianto;
using C = ControlloImpianto;

namespace {

// Each test starts from the one parameter set filled in here and adjusts it before calling
// VisualizzoDatiImpianto, which writes to a stub view. The stub's recorded state per control is
// what the tests then compare.
class Visualizzo : public AmbienteImpianto
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the values below win over whatever it leaves in the same
        // parameters.
        AmbienteImpianto::SetUp();
        vista.c[C::NCilindri].voci = {"3", "4", "5", "6"};
        vista.c[C::ListaCommutatori].voci = {"LED", "CICALINO"};
        // The data are matched with the high nibble of TipoCommutatore: 0x21 keeps 0x20, which is
        // 32, so entry 1 is the one selected.
        vista.c[C::ListaCommutatori].dati = {16, 32};
        p.TipoImpianto.Valore = 0x09;           // turbo, Varodex
        p.AbilSensori.Valore = 0xBD;            // TPS, pump, petrol, lambda 1 and 2, switch
        p.ConfigSensori.Valore = 0x12;          // MAP from the catalogue, water sensor type 1
        p.TipoCommutatore.Valore = 0x21;
        p.SegnaleGiri.Valore = 2;
        p.NumeroCilindri.Valore = 4;
        p.CilindrataMotore.Valore = 1598;
        p.ParametriIniettore[0].Valore = 8192;
        p.ParametriIniettore[1].Valore = 500;
        // PetrolPressureAndPumpEnabling shows 18 switching petrol pressure and pump off, so a
        // lower number here would change what the other tests see.
        kline::stato().VersioneSoftware = 19;
    }
    // at() throws for a control the routine has not touched, where operator[] would quietly insert
    // a default entry and spoil a later count().
    int Sel(C c) const { return vista.c.at(c).selezione; }
    VistaFinta vista;
};

} // namespace

TEST_F(Visualizzo, EveryListShowsTheSet_QuietlyAndWithoutHandlers)
{
    VisualizzoDatiImpianto(vista, QStringLiteral("QN231004"));
    // SetUp leaves this list empty, so the entries come from the call itself. Selection 2 below is
    // a position in this order, that is ZETA.
    EXPECT_EQ(vista.c[C::ListaIniettori].voci, QStringList({"ALFA", "TROPPO", "ZETA"}));
    struct Caso { C controllo; int selezione; };
    // Selections are positions, not values: four cylinders is position 1 of 3, 4, 5, 6.
    const Caso casi[] = {
        {C::GPLMetano, 0}, {C::TurboAsp, 1}, {C::VarodexSemi, 1}, {C::NCilindri, 1}, {C::ListaIniettori, 2},
        {C::ListaSensMAP, 1}, {C::ListaSensAcqua, 1}, {C::ListaCommutatori, 1}, {C::ListaGiri, 2},
        {C::SegnaleTPS, 1}, {C::SegnaleLambda1, 1}, {C::SegnaleLambda2, 1}, {C::PressBenzina, 1}, {C::PWMPompa, 1},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(Sel(c.controllo), c.selezione) << int(c.controllo);
    // Zero means that the list was not enabled at the moment its selection was set, which is how
    // filling the screen avoids setting off the change handlers.
    for (C c : {C::GPLMetano, C::TurboAsp, C::NCilindri, C::ListaIniettori, C::ListaSensMAP, C::ListaCommutatori,
                C::PressBenzina, C::PWMPompa})
        EXPECT_EQ(vista.c[c].selezioniDaAbilitato, 0) << int(c);
    EXPECT_EQ(vista.c[C::ListaGiri].selezioniDaAbilitato, 1);   // set directly
    EXPECT_EQ(vista.c[C::Cilindrata].testo, QStringLiteral("1598"));
    EXPECT_TRUE(vista.c[C::GPLMetano].bloccato);
    EXPECT_FALSE(vista.c[C::IniezioneDiretta].visibile);
    // Must be asked with count(), since indexing the control would create the very entry whose
    // absence is tested.
    EXPECT_EQ(vista.c.count(C::Pressostato), 0u);                // untouched outside liquid injection
    EXPECT_TRUE(vista.c[C::PWMPompa].visibile);
    EXPECT_TRUE(vista.c[C::EtichettaPWM].visibile);
}

TEST_F(Visualizzo, DirectInjectionHardware)
{
    shell::edizione().EdizioneKPW = false;
    VisualizzoDatiImpianto(vista, QStringLiteral("QN232XYZ"));
    EXPECT_TRUE(vista.c[C::IniezioneDiretta].visibile);
    EXPECT_TRUE(vista.c[C::IniezioneDiretta].bloccato);
    EXPECT_EQ(Sel(C::IniezioneDiretta), 0);
    EXPECT_FALSE(vista.c[C::GPLMetano].visibile);
    EXPECT_FALSE(vista.c[C::GPLMetano].abilitato);
    // The pump goes away although its bit 0x08 is set in the 0xBD of SetUp: the hardware code
    // prevails over the set.
    EXPECT_FALSE(vista.c[C::PWMPompa].visibile);
    EXPECT_FALSE(vista.c[C::PWMPompa].abilitato);
    // The stub's -99 tells a control that was never given a position from one explicitly cleared
    // to -1.
    EXPECT_EQ(Sel(C::PWMPompa), -99);                              // position not set
    EXPECT_FALSE(vista.c[C::EtichettaPWM].visibile);
    EXPECT_TRUE(vista.c[C::PressBenzina].abilitato);               // whatever the edition
}

TEST_F(Visualizzo, FuelPositionAndPressureSwitchByEdition)
{
    // 0x06 is 0x02 plus 0x04. The same value gives fuel position 2 and a pressure switch with
    // EdizioneKPW on, but position 1 and no switch with it off.
    p.TipoImpianto.Valore = 0x06;      // CNG bit and liquid bit
    VisualizzoDatiImpianto(vista, QStringLiteral("QN231004"));
    EXPECT_EQ(Sel(C::GPLMetano), 2);
    EXPECT_EQ(Sel(C::Pressostato), 1);

    // A second view is needed because the first already holds a Pressostato entry, which would
    // defeat the count of 0.
    VistaFinta altra;
    shell::edizione().EdizioneKPW = false;
    VisualizzoDatiImpianto(altra, QStringLiteral("QN231004"));
    EXPECT_EQ(altra.c[C::GPLMetano].selezione, 1);
    EXPECT_EQ(altra.c.count(C::Pressostato), 0u);
}

TEST_F(Visualizzo, MapSensorListByModel)
{
    struct Caso { const char *edizione; int config; int posizione; };
    // In edition 93 bit 0x02 clear gives 0; with it set the position is 1, or 2 when 0x20 is set
    // as well. In V93M the two cases differ only by 0x20, which moves the position from 0 to 1.
    const Caso casi[] = {{"V93M", 0x22, 1}, {"93", 0x22, 2}, {"93", 0x20, 0}, {"93", 0x02, 1}, {"V93M", 0x02, 0}};
    for (const Caso &c : casi) {
        Edizione(QString::fromLatin1(c.edizione));
        p.ConfigSensori.Valore = c.config;
        VistaFinta v;
        VisualizzoDatiImpianto(v, QStringLiteral("QN231004"));
        EXPECT_EQ(v.c[C::ListaSensMAP].selezione, c.posizione) << c.edizione << c.config;
    }
}

TEST_F(Visualizzo, ForwardGuidedStepOnline_LeavesTheChoicesToTheInstaller)
{
    auto &s = shell::stato();
    s.ProceduraGuidataAttiva = true;
    s.DirezioneAvanti = true;
    // The saved copies start equal to the current values, so the checks below can tell a change of
    // Valore from a change of ValoreSalvato.
    p.ConfigSensori.ValoreSalvato = 0x12;
    p.TipoCommutatore.ValoreSalvato = 0x21;
    VisualizzoDatiImpianto(vista, QStringLiteral("QN231004"));
    for (C c : {C::TurboAsp, C::VarodexSemi, C::NCilindri, C::ListaIniettori, C::ListaGiri, C::SegnaleTPS,
                C::SegnaleLambda1, C::SegnaleLambda2})
        EXPECT_EQ(Sel(c), -1) << int(c);
    EXPECT_EQ(vista.c[C::Cilindrata].testo, QString());
    EXPECT_EQ(Sel(C::ListaCommutatori), 0);
    // The first entry's 16 replaces the high nibble: 0x21 keeps 0x01, and 0x10 with 0x01 makes
    // 0x11.
    EXPECT_EQ(p.TipoCommutatore.Valore, 0x11) << "the first switch's type, the low nibble kept";
    EXPECT_EQ(p.TipoCommutatore.ValoreSalvato, 0x21);
    EXPECT_EQ(Sel(C::ListaSensMAP), 0);
    EXPECT_EQ(Sel(C::ListaSensAcqua), 0);
    // Both sensor lists moved to entry 0, so the word follows them from 0x12 to 0; a list showing
    // a choice must never disagree with the set.
    EXPECT_EQ(p.ConfigSensori.Valore, 0);
    EXPECT_EQ(p.ConfigSensori.ValoreSalvato, 0x12);
    EXPECT_EQ(Sel(C::PressBenzina), 1);
    EXPECT_EQ(Sel(C::PWMPompa), 1);

    // Offline the same flags change nothing.
    s.ModoOffline = true;
    // The online pass above has zeroed this word, so it is put back before checking that the
    // offline pass leaves it alone.
    p.ConfigSensori.Valore = 0x12;
    VistaFinta offline;
    offline.c[C::NCilindri].voci = {"3", "4"};
    VisualizzoDatiImpianto(offline, QStringLiteral("QN231004"));
    EXPECT_EQ(offline.c[C::TurboAsp].selezione, 1);
    EXPECT_EQ(offline.c[C::NCilindri].selezione, 1);
    EXPECT_EQ(offline.c[C::ListaSensMAP].selezione, 1);
    EXPECT_EQ(offline.c.count(C::ListaGiri), 0u);               // no RPM list offline
    EXPECT_EQ(p.ConfigSensori.Valore, 0x12);
}

TEST_F(Visualizzo, PetrolPressureAndPumpEnabling)
{
    struct Caso { bool kpw; int versione; int abil; bool offline; bool benzina; bool pompa; };
    // Petrol pressure needs EdizioneKPW and, when online, at least version 19. The pump needs the
    // same plus bit 0x08. The last row shows that being offline lifts the version test but not the
    // edition test.
    const Caso casi[] = {
        {false, 30, 0x08, false, false, false},
        {true, 18, 0x08, false, false, false},
        {true, 19, 0x08, false, true, true},
        {true, 19, 0x00, false, true, false},
        {true, 0, 0x08, true, true, true},      // offline: no version test
        {false, 30, 0x08, true, false, false},
    };
    for (const Caso &c : casi) {
        shell::edizione().EdizioneKPW = c.kpw;
        shell::stato().ModoOffline = c.offline;
        kline::stato().VersioneSoftware = c.versione;
        p.AbilSensori.Valore = c.abil;
        VistaFinta v;
        VisualizzoDatiImpianto(v, QStringLiteral("QN231004"));
        EXPECT_EQ(v.c[C::PressBenzina].abilitato, c.benzina) << c.kpw << c.versione << c.offline;
        EXPECT_EQ(v.c[C::PWMPompa].abilitato, c.pompa) << c.kpw << c.versione << c.offline;
    }
}

TEST_F(Visualizzo, ValueWithoutAnEntryGivesNoSelection)
{
    // 8 is not among the entries 3 to 6, and 0x70 is 112, which is neither 16 nor 32. The lists
    // must end up cleared, not left on a wrong first entry.
    p.NumeroCilindri.Valore = 8;
    p.TipoCommutatore.Valore = 0x70;
    VisualizzoDatiImpianto(vista, QStringLiteral("QN231004"));
    EXPECT_EQ(Sel(C::NCilindri), -1);
    EXPECT_EQ(Sel(C::ListaCommutatori), -1);
}

// On a forward guided step every list that shows a choice shows what the set then holds: the
// same set shown outside the guided installation puts each such list on the same entry. The
// sets cover the switch types of the list, a type it does not hold, and the sensor bits.
TEST_F(Visualizzo, ForwardGuidedStep_EveryChoiceShownIsTheSets)
{
    struct Caso { int commutatore; int abil; int config; };
    // High nibbles 2 and 1 are types in the list, 7 and 0 are not; the differing low nibbles must
    // survive the rewrite.
    const Caso casi[] = {{0x21, 0xBD, 0x12}, {0x10, 0x00, 0x00}, {0x7F, 0x08, 0x32}, {0x05, 0x31, 0x22}};
    for (const Caso &c : casi) {
        auto &s = shell::stato();
        s.ProceduraGuidataAttiva = true;
        s.DirezioneAvanti = true;
        p.TipoCommutatore.Valore = p.TipoCommutatore.ValoreSalvato = c.commutatore;
        p.AbilSensori.Valore = c.abil;
        p.ConfigSensori.Valore = c.config;
        VistaFinta guidata;
        // The fixture's view is never displayed in this test; it only lends its list entries to
        // the fresh views.
        guidata.c[C::NCilindri].voci = vista.c[C::NCilindri].voci;
        guidata.c[C::ListaCommutatori] = vista.c[C::ListaCommutatori];
        VisualizzoDatiImpianto(guidata, QStringLiteral("QN231004"));
        EXPECT_EQ(p.TipoCommutatore.ValoreSalvato, c.commutatore) << "the word read stays the saved copy";

        // The parameters are deliberately not reset here: the plain pass must read the set as the
        // guided pass left it, for example 0x7F turned into 0x1F.
        s.ProceduraGuidataAttiva = false;
        s.DirezioneAvanti = false;
        VistaFinta semplice;
        semplice.c[C::NCilindri].voci = vista.c[C::NCilindri].voci;
        semplice.c[C::ListaCommutatori] = vista.c[C::ListaCommutatori];
        VisualizzoDatiImpianto(semplice, QStringLiteral("QN231004"));
        for (const auto &[controllo, stato] : guidata.c) {
            // Negative positions are lists left blank for the installer or never set, so they make
            // no claim about the set.
            if (stato.selezione >= 0) {
                EXPECT_EQ(semplice.c[controllo].selezione, stato.selezione) << int(controllo) << " set " << c.commutatore;
            }
        }
        // Pinned separately, because a switch list left at -1 would be skipped by the loop above
        // and go unnoticed.
        EXPECT_EQ(guidata.c[C::ListaCommutatori].selezione, 0) << c.commutatore;
    }
}
