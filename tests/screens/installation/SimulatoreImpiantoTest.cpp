// The installation set against the simulated ECU's sets: read at the screen's load,
// displayed through a stub view, edited, saved into the working files and written back.
#include "AmbienteImpianto.h"

#include "simulator/ImpiantoSimulato.h"

#include "ecu/Conferme.h"
#include "screens/installation/RicercheImpianto.h"

namespace simulatoreimpiantotest {

using namespace screens;
using namespace provaimpianto;
using C = ControlloImpianto;

namespace {

// The installation screen as the answer handlers see it.
class SchermoImpianto final : public ecu::VideataParametri
{
public:
    VistaFinta vista;
    int visualizzazioni = 0;
    bool chiusa = false;
    // The counter lets the test see when the answer handlers ask for a display, and how often.
    void VisualizzoDati() override
    {
        ++visualizzazioni;
        VisualizzoDatiImpianto(vista, QStringLiteral("QN231004"));
    }
    void Chiudo(bool) override { chiusa = true; }
};

// Joins the simulated ECU to the answer handlers without a port or a clock: the test carries each
// request to the ECU and hands the answer back itself. The handlers reach the screen through a
// registered pointer.
class SimulatoreImpianto : public AmbienteImpianto
{
protected:
    void SetUp() override
    {
        AmbienteImpianto::SetUp();
        Edizione(QStringLiteral("V93M KPW"));       // 8 us ticks, Phi in the injector set
        // The extra word makes the simulated injector set as long as one with Phi, which the test
        // later expects to find recognised from the answer.
        ecu.ImpostoIniettori(ecu.Iniettori() + ecusim::ImpiantoSimulato::Parola(123));   // Phi
        ecu::ImpostoVideataInFronte(&schermo);
        ecu::RegistroBracciImpianto(ecu::BracciLettura());
    }
    void TearDown() override
    {
        // The registered pointer refers to a member of this fixture, so it is cleared before the
        // fixture is destroyed and the pointer would dangle.
        ecu::ImpostoVideataInFronte(nullptr);
        AmbienteImpianto::TearDown();
    }

    // A missing answer is recorded as a failure and an empty array returned, so the test goes on
    // without reading an empty optional.
    QByteArray Chiedo(std::uint8_t servizio, std::uint8_t lid)
    {
        const auto risposta = ecu.Rispondo(ecusim::ImpiantoSimulato::Byte({servizio, lid}));
        EXPECT_TRUE(risposta.has_value());
        return risposta.value_or(QByteArray());
    }

    // This member shares its name with the namespace ecu; a name before :: is looked up without
    // regard to objects, so both uses work side by side.
    ecusim::ImpiantoSimulato ecu;
    SchermoImpianto schermo;
};

} // namespace

TEST_F(SimulatoreImpianto, ReadDisplayEditSaveAndWriteBack_ByteExact)
{
    // Copied before anything is written, as the base for the byte comparison at the end.
    const QByteArray impiantoEcu = ecu.Impianto(), limitiEcu = ecu.Limiti(), iniettoriEcu = ecu.Iniettori();

    // The screen's load: lists filled, the working files read, then the start reads.
    schermo.vista.c[C::NCilindri].voci = CaricoCilindri(QStringLiteral("QN231004"));
    const Elenco commutatori = CaricoCommutatori();
    schermo.vista.c[C::ListaCommutatori].voci = commutatori.voci;
    schermo.vista.c[C::ListaCommutatori].dati = commutatori.dati;
    PrendoDatiFileImpianto(Parametri(), Mappe());
    shell::stato().VideataAttiva = shell::CodiceVideata::T_Impianto;
    richieste.codice = ecu::CodiceLetturaImpianto;
    // Two more reads wait behind the current one, matching the three answers fed in below; the
    // display must come only with the third.
    richieste.daInviareSequenza = {ecu::CodiceLetturaImpianto, ecu::CodiceLetturaImpianto};
    ecu::InterpretoLetturaParametri(Chiedo(0x21, 0xC5));
    ecu::InterpretoLetturaParametri(Chiedo(0x21, 0xB4));
    EXPECT_EQ(schermo.visualizzazioni, 0);
    ecu::InterpretoLetturaParametri(Chiedo(0x21, 0xC6));
    ASSERT_EQ(schermo.visualizzazioni, 1);
    EXPECT_TRUE(ecu::installazione().PhiPresente);

    // Displayed.
    auto &v = schermo.vista.c;
    EXPECT_EQ(v[C::Cilindrata].testo, QStringLiteral("1598"));
    // Selections are positions in the lists filled above: "4" is second in {"3", "4"}, hence 1.
    EXPECT_EQ(v[C::NCilindri].selezione, 1);
    EXPECT_EQ(v[C::ListaGiri].selezione, 1);
    EXPECT_EQ(v[C::ListaCommutatori].selezione, 1);
    EXPECT_EQ(v[C::ListaIniettori].voci[v[C::ListaIniettori].selezione], QStringLiteral("ZETA"));
    EXPECT_EQ(v[C::SegnaleTPS].selezione, 1);
    EXPECT_EQ(v[C::SegnaleLambda1].selezione, 1);
    EXPECT_EQ(v[C::ListaSensMAP].selezione, 0);    // V93M: bit 5 clear
    // Reading and displaying must not count as an edit, even where the display rounds a value.
    EXPECT_FALSE(ControlloCambiamentiImpianto());

    // Edited and saved.
    p.CilindrataMotore.Valore = 1800;
    p.LimitiGiri[0].Valore = 850;
    ASSERT_TRUE(ControlloCambiamentiImpianto());
    const QString orb = shell::stato().PercorsoApp + QStringLiteral("/ORBMAPPA.TMP");
    const QString mappa = shell::stato().PercorsoApp + QStringLiteral("/MAPPA.TMP");
    ASSERT_TRUE(SalvoParametriImpianto(orb, mappa));
    EXPECT_FALSE(ControlloCambiamentiImpianto());
    struct Caso { bool mappa; int record; const char *testo; };
    // Injector coefficient i is in record 230 + i and RPM breakpoint i in map record 30 + i.
    // Throttle breakpoints are filed as ECU values, not percentages: 000700 is 0 % and 004348 is
    // 96 %. Record 245 must keep 313 ticks: that is 2.504 ms, shown as 2.50, and converting 2.50
    // back would give 312.
    const Caso casi[] = {
        {false, 161, "000000"}, {false, 162, "000001"}, {false, 163, "000017"}, {false, 165, "000032"},
        {false, 166, "001800"}, {false, 167, "000004"}, {false, 251, "004000"}, {false, 113, "000010"},
        {false, 115, "-00005"}, {false, 142, "-00015"}, {false, 230, "008192"}, {false, 232, "-00120"},
        {false, 245, "000313"}, {false, 248, "000375"}, {false, 250, "000063"}, {false, 308, "000123"},
        {true, 30, "000850"}, {true, 46, "006800"}, {true, 63, "001900"}, {true, 64, "000700"}, {true, 80, "004348"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(LeggoRecord(c.mappa ? mappa : orb, c.record), QByteArray(c.testo)) << c.record;

    // Written back: the exit's three writes, sent in turn as each is confirmed.
    MandoLimiti(0, 0, true, ecu::CodiceScritturaImpianto);
    MandoParametriImpianto(0, 1, true, ecu::CodiceScritturaImpianto);
    MandoParametriIniettore(0, 2, false, ecu::CodiceScritturaImpianto);
    ASSERT_EQ(coda.avvii.size(), 1u);
    richieste.codice = ecu::CodiceScritturaImpianto;
    richieste.posizioneCoda = 0;
    richieste.daInviareCoda = {ecu::CodiceScritturaImpianto, ecu::CodiceScritturaImpianto};
    // The fake queue only records its start, so the loop delivers the entries itself. A positive
    // answer carries the service plus 0x40, so 0x3B returns as 0x7B. The screen must stay open
    // until the third confirmation has been handled.
    for (int k = 0; k < 3; ++k) {
        const auto conferma = ecu.Rispondo(codaMessaggi().MessaggioLista[std::size_t(k)]);
        ASSERT_TRUE(conferma.has_value());
        EXPECT_EQ(conferma->at(0), char(0x7B));
        EXPECT_FALSE(schermo.chiusa) << k;
        ecu::ProseguoDopoScrittura(*conferma);
    }
    EXPECT_TRUE(schermo.chiusa);

    // The ECU's sets lack the two header bytes, so the displacement at payload position 7 is at 5
    // here, and the first RPM breakpoint at 0.
    QByteArray limitiAttesi = limitiEcu;
    limitiAttesi.replace(0, 2, ecusim::ImpiantoSimulato::Parola(850));
    QByteArray impiantoAtteso = impiantoEcu;
    impiantoAtteso.replace(5, 2, ecusim::ImpiantoSimulato::Parola(1800));
    ASSERT_EQ(ecu.scritture.size(), 3);
    EXPECT_EQ(ecu.scritture[0], ecusim::ImpiantoSimulato::Byte({0x3B, 0xB4}) + limitiAttesi);
    EXPECT_EQ(ecu.scritture[1], ecusim::ImpiantoSimulato::Byte({0x3B, 0xC5}) + impiantoAtteso);
    // Unchanged ticks go back as they were (313, 375 and 63 ticks of 8 us).
    EXPECT_EQ(ecu.scritture[2], ecusim::ImpiantoSimulato::Byte({0x3B, 0xC6}) + iniettoriEcu);
}

TEST_F(SimulatoreImpianto, SimulatedEcuRefusesAWriteOfTheWrongLength)
{
    // Two data bytes stand where the set has 28. The refusal is 0x7F, the refused service and a
    // code, and nothing is stored; the read of 0xC8 gets no answer at all, not even a refusal.
    const auto risposta = ecu.Rispondo(ecusim::ImpiantoSimulato::Byte({0x3B, 0xC5, 1, 2}));
    ASSERT_TRUE(risposta.has_value());
    EXPECT_EQ(*risposta, ecusim::ImpiantoSimulato::Byte({0x7F, 0x3B, 0x13}));
    EXPECT_TRUE(ecu.scritture.isEmpty());
    EXPECT_FALSE(ecu.Rispondo(ecusim::ImpiantoSimulato::Byte({0x21, 0xC8})).has_value());
}

} // namespace simulatoreimpiantotest
