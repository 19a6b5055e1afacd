/*
 * Checks the channel catalogue in statoLive(): width, range, number format, axis divisions, name
 * and unit of a channel, looked up by id. The tests read the entries as they stand after start-up,
 * after a change of edition and after a second InizializzoCanali, which rewrites the table values
 * but must leave the plotting fields alone. Names and units come from the language file, so the
 * expected texts depend on the one the test environment loads. The last test sends an answer
 * through the decoder while no channel is selected.
 */
#include "AmbienteLive.h"

#include "ecu/live/TestiLive.h"

#include <ostream>

namespace ecutest {
namespace {

using ecu::statoLive;

class CatalogoCanali : public AmbienteLive
{
protected:
    // Gives read-only access, so a test that wants to alter an entry has to go through statoLive()
    // itself.
    static const ecu::CanaleCatalogo &Voce(int id) { return statoLive().CatalogoCanali.at(std::size_t(id)); }
};

TEST_F(CatalogoCanali, AfterStartUp_DefinedChannelsTakeTheirTableWidthRangeAndFormat)
{
    struct Caso { int id; int numByte; double minimo, massimo; const char *formato; int tacche, tick, percentuale; };
    const Caso casi[] = {
        {0, 2, 0, 4000, "#0", 10, 10, 2},
        {2, 2, -40, 130, "#0.0", 10, 10, 2},
        {8, 2, 0, 20, "#0.00", 10, 0, 2},
        {11, 2, 0, 16, "#0", 16, 0, 2},
        {15, 2, 0, 255, "#0", 7, 10, 2},
        {17, 2, 0, 65536, "#0", 7, 10, 2},
        {30, 1, 0, 100, "#0", 10, 0, 2},
        {34, 1, 0, 255, "#0", 10, 0, 2},
        {41, 2, 0, 4000, "#0.0", 10, 0, 2},
        {43, 1, 0, 16, "#0", 16, 0, 2},
        {48, 1, 0, 300, "#0", 6, 10, 1},   // the time axis keeps the default width
    };
    for (const Caso &c : casi) {
        // Adds the id to a failure message, since the checks in the loop are the same for all
        // rows.
        SCOPED_TRACE(c.id);
        const ecu::CanaleCatalogo &v = Voce(c.id);
        EXPECT_EQ(v.NumByte, c.numByte);
        EXPECT_EQ(v.Minimo, c.minimo);
        EXPECT_EQ(v.Massimo, c.massimo);
        EXPECT_EQ(v.Formato, QString::fromLatin1(c.formato));
        EXPECT_EQ(v.Tacche, c.tacche);
        EXPECT_EQ(v.Tick, c.tick);
        EXPECT_EQ(v.Percentuale, c.percentuale);
    }
}

TEST_F(CatalogoCanali, UndefinedIds_KeepTheDefaultsWithEmptyNameAndUnit)
{
    for (int id : {28, 29, 44, 45, 46, 47}) {
        SCOPED_TRACE(id);
        const ecu::CanaleCatalogo &v = Voce(id);
        // An undefined channel still has a name of full width, made of 20 spaces, while its unit
        // is really empty.
        EXPECT_EQ(v.Nome, QString(20, u' '));
        EXPECT_TRUE(v.UnitaMisura.isEmpty());
        EXPECT_EQ(v.NumByte, 1);
        EXPECT_EQ(v.Minimo, 0);
        EXPECT_EQ(v.Massimo, 100);
        EXPECT_EQ(v.Formato, QStringLiteral("#0"));
        EXPECT_EQ(v.Tacche, 10);
        EXPECT_EQ(v.Tick, 0);
    }
    // Counts the ids that have a language key. The 43 defined ones and the six above make 49,
    // which fits ids 0 to 48, so a channel added or dropped by mistake shows here.
    int definiti = 0;
    for (int id = 0; id < ecu::NumeroCanaliCatalogo; ++id)
        definiti += ecu::ChiaveCanale(id).isEmpty() ? 0 : 1;
    EXPECT_EQ(definiti, 43);
}

TEST_F(CatalogoCanali, NamesComeFromTheLanguageFile_CutOrPaddedToTwentyCharacters)
{
    // "Gas pressure" has 12 characters and is filled up with 8 spaces.
    EXPECT_EQ(Voce(0).Nome, QStringLiteral("Gas pressure        "));
    EXPECT_EQ(Voce(0).UnitaMisura, QStringLiteral("mbar"));
    EXPECT_EQ(Voce(7).Nome, QStringLiteral("Engine speed measure"));
    // A key missing from the file gives a name and unit naming it, the name cut like any other.
    EXPECT_EQ(Voce(1).Nome, QStringLiteral("[PAR_CANALI] MAP.NOM"));
    EXPECT_EQ(Voce(1).UnitaMisura, QStringLiteral("[PAR_CANALI] MAP.UM"));
    // The caption drops the padding of the name before it adds the unit in brackets.
    EXPECT_EQ(ecu::DidascaliaCanale(0), QStringLiteral("Gas pressure (mbar)"));
    EXPECT_EQ(ecu::DidascaliaCanale(1), QStringLiteral("[PAR_CANALI] MAP.NOM ([PAR_CANALI] MAP.UM)"));
}

// One edition name with the range and format expected for channels 27 and 37. The unit is compared
// for channel 37 alone.
struct CasoEdizione
{
    const char *edizione;
    double minimo, massimo;
    const char *formato;
    const char *unita;
};

void PrintTo(const CasoEdizione &c, std::ostream *os)
{
    *os << "edition \"" << c.edizione << '"';
}

// CatalogoCanali already brings in the test base class, so the parameter is added through
// WithParamInterface. TestWithParam would bring in that base a second time.
class CatalogoPerEdizione : public CatalogoCanali, public ::testing::WithParamInterface<CasoEdizione> {};

TEST_P(CatalogoPerEdizione, PetrolPressureChannels_FollowTheModel)
{
    const CasoEdizione &c = GetParam();
    // The edition must be set before the entries are read, because their range, format and unit
    // depend on it.
    Edizione(c.edizione);
    for (int id : {27, 37}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Voce(id).Minimo, c.minimo);
        EXPECT_EQ(Voce(id).Massimo, c.massimo);
        EXPECT_EQ(Voce(id).Formato, QString::fromLatin1(c.formato));
    }
    EXPECT_EQ(Voce(37).UnitaMisura, QString::fromLatin1(c.unita));
}

// The range goes with the unit: 2000..5000 mbar is shown without decimals, 20..60 bar with one.
// Two edition names are tried for each result.
INSTANTIATE_TEST_SUITE_P(Modelli, CatalogoPerEdizione,
                         ::testing::Values(CasoEdizione{"93", 2000, 5000, "#0", "mbar"},
                                           CasoEdizione{"V93M", 2000, 5000, "#0", "mbar"},
                                           CasoEdizione{"TKR", 20, 60, "#0.0", "bar"},
                                           CasoEdizione{"TKRHVP", 20, 60, "#0.0", "bar"}));

TEST_F(CatalogoCanali, Rebuild_KeepsThePlottedFlagAndTheAxisFields)
{
    // The reference is kept across the rebuild, so the checks below also rely on the entry being
    // rewritten in place.
    ecu::CanaleCatalogo &v = statoLive().CatalogoCanali[7];
    v.Checked = true;
    v.MinimoScala = -5;
    v.MassimoScala = 7005;
    v.MinimoDisegnato = 1;
    v.MassimoDisegnato = 2;
    v.MinimoDati = 800;
    v.MassimoDati = 3000;
    // This field belongs to the table and must be restored, which proves that the rebuild took
    // place and did not simply skip the entry.
    v.Formato = QStringLiteral("changed");
    ecu::InizializzoCanali();
    EXPECT_TRUE(v.Checked);
    EXPECT_EQ(v.MinimoScala, -5);
    EXPECT_EQ(v.MassimoScala, 7005);
    EXPECT_EQ(v.MinimoDisegnato, 1);
    EXPECT_EQ(v.MassimoDisegnato, 2);
    EXPECT_EQ(v.MinimoDati, 800);
    EXPECT_EQ(v.MassimoDati, 3000);
    EXPECT_EQ(v.Formato, QStringLiteral("#0"));
}

TEST_F(CatalogoCanali, EmptySelectionAfterStartUp_AChannelListAnswerDecodesNothing)
{
    // A recognisable text in the slots beforehand, so that one the sample fails to close would
    // still show "old".
    ecu::stato().DatiTempoReale[0].Dato.fill(QStringLiteral("old"));
    shell::stato().VideataAttiva = shell::CodiceVideata::Grafici;
    ecu::InterpretoDatiTempoReale(Risposta(0xA1, Parola(1500)));
    for (int s = 0; s < ecu::NumeroSlotLive; ++s)
        EXPECT_EQ(Testo(s), ecu::TestoSenzaCanale()) << s;   // the sample closes every slot as empty
}

} // namespace
} // namespace ecutest
