// The two pressure calibration sets as the screens use them: the coefficients of two points,
// the load from a parameter file, the save of exactly the set's records with its mark of the
// image, the change test, and the write put into the queue.
#include "AmbienteSensori.h"

#include "screens/sensors/Pressioni.h"

#include "shell/Testi.h"

#include <optional>
#include <ostream>

namespace pressionitest {

using namespace screens;
using namespace provasensori;

namespace {

// Adds nothing to AmbienteSensori beyond the suite's name. The parameterized fixtures below derive
// from it, so their cases run on the same setup as the plain tests.
class Pressioni : public AmbienteSensori
{
};

// A view that records what the display routine does.
class VistaFinta final : public VistaTaratura
{
public:
    // Index 0 is the idle point and index 1 the engine-off one, as the load test reads them back:
    // elettrico[0] is the electrical value at idle, fisico[1] the pressure with the engine off.
    QString elettrico[2], fisico[2], file;
    // Both start enabled, so a false found after a display can only come from a call to
    // AbilitoPunto.
    bool abilitato[2] = {true, true};
    void MostroElettrico(int i, const QString &t) override { elettrico[i] = t; }
    void MostroFisico(int i, const QString &t) override { fisico[i] = t; }
    void AbilitoPunto(int i, bool a) override { abilitato[i] = a; }
    void MostroNomeFile(const QString &f) override { file = f; }
    void MostroPuntiSpenti(std::optional<MotivoPuntiSpenti> m) override
    {
        spenti = m;
        ++motiviMostrati;
    }
    // Empty means either "no reason" or "never told", so this field alone can't show that the view
    // was called.
    std::optional<MotivoPuntiSpenti> spenti;
    // Counts the calls, empty reasons included, which tells a view given no reason from a view not
    // called at all.
    int motiviMostrati = 0;
};

// Fills the two points of either sensor through the member pointers of its SetTaratura. Only
// Valore is written, never ValoreSalvato, so to the change test the new points are unsaved edits.
// The coefficients are not recomputed here: a test that needs them calls CalcoloCoefficienti
// itself.
void Punti(SensorePressione s, double elMinimo, double fisMinimo, double elSpento, double fisSpento)
{
    const ecu::SetTaratura &set = ecu::SetDi(s);
    ecu::Parametri &p = ecu::parametri();
    (p.*set.ElMinimo).Valore = elMinimo;
    (p.*set.FisMinimo).Valore = fisMinimo;
    (p.*set.ElSpento).Valore = elSpento;
    (p.*set.FisSpento).Valore = fisSpento;
}

// Two points and the gain and offset expected from them. MAP and model 93 petrol points are used
// as they are; in the TKR models the petrol pressure counts ten times, so that 30 and 100 act as
// 300 and 1000.
struct CasoCoefficienti
{
    const char *nome;
    const char *edizione;
    SensorePressione sensore;
    double elMinimo, fisMinimo, elSpento, fisSpento;
    double ampl, offsetF;
};

// googletest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// case type. It puts the case's name in failure messages in place of the raw bytes of the
// structure.
void PrintTo(const CasoCoefficienti &c, std::ostream *os)
{
    *os << c.nome;
}

class Coefficienti : public Pressioni, public ::testing::WithParamInterface<CasoCoefficienti>
{
};

// The gain is the pressure difference over the electrical one, times 1024, rounded; the offset is
// eight times what is left at the engine-off point with the rounded gain. For 200/350 and
// 800/1000: 650 / 600 * 1024 = 1109.3, so 1109; then (1000 - 800 * 1109 / 1024) * 8 = 1068.7, so
// 1069. Taking the idle point instead would give 1067, so the choice of point shows in the result.
TEST_P(Coefficienti, GainAndOffsetsOfTwoPoints)
{
    const CasoCoefficienti &c = GetParam();
    Edizione(QString::fromLatin1(c.edizione));
    Punti(c.sensore, c.elMinimo, c.fisMinimo, c.elSpento, c.fisSpento);
    // OffsetC is first set to 77, so the zero expected below proves that the calculation writes it
    // and doesn't just find it there.
    const ecu::SetTaratura &set = ecu::SetDi(c.sensore);
    (p.*set.OffsetC).Valore = 77;
    CalcoloCoefficienti(c.sensore);
    EXPECT_EQ((p.*set.OffsetC).Valore, 0);
    EXPECT_EQ((p.*set.Ampl).Valore, c.ampl);
    EXPECT_EQ((p.*set.OffsetF).Valore, c.offsetF);
    EXPECT_EQ((p.*set.Ampl).ValoreSalvato, 0);   // the change test sees the new coefficients
}

// With equal electrical values the division has no result: the gain must come out 0 and the offset
// be the engine-off pressure times 8, so 1000 gives 8000, and TKR petrol at 100 gives 100 * 10 * 8
// = 8000 too. The lambda's names become part of the test names, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    DuePunti, Coefficienti,
    ::testing::Values(
        CasoCoefficienti{"MapIdle200At350Off800At1000", "93", SensorePressione::MAP, 200, 350, 800, 1000, 1109, 1069},
        CasoCoefficienti{"PetrolTkrInBar", "TKR", SensorePressione::PressBenz, 100, 30, 700, 100, 1195, 1465},
        CasoCoefficienti{"PetrolModel93SameNumbers", "93", SensorePressione::PressBenz, 100, 30, 700, 100, 119, 149},
        // Gains of 1108.5 and -3.5: halves go up, to 1109 and -3.
        CasoCoefficienti{"HalfGainGoesUp", "93", SensorePressione::MAP, 0, 0, 2048, 2217, 1109, -8},
        CasoCoefficienti{"NegativeHalfGoesUp", "93", SensorePressione::MAP, 0, 7, 2048, 0, -3, 48},
        CasoCoefficienti{"EqualPointsMapGainZero", "93", SensorePressione::MAP, 500, 350, 500, 1000, 0, 8000},
        CasoCoefficienti{"EqualPointsPetrolTkr", "TKRHVP", SensorePressione::PressBenz, 500, 30, 500, 100, 0, 8000}),
    [](const ::testing::TestParamInfo<CasoCoefficienti> &i) { return std::string(i.param.nome); });

// An empty difetto means that the two points are accepted; otherwise it is the one fault the check
// must report.
struct CasoDuePunti
{
    const char *nome;
    const char *edizione;
    SensorePressione sensore;
    double elMinimo, fisMinimo, elSpento, fisSpento;
    std::optional<DifettoPunti> difetto;
};

void PrintTo(const CasoDuePunti &c, std::ostream *os)
{
    *os << c.nome;
}

class DuePuntiSenzaGuadagno : public Pressioni, public ::testing::WithParamInterface<CasoDuePunti>
{
};

// Equal electrical values leave no divisor for the gain, and equal pressures give a gain of zero.
// When both pairs are equal, as with four zeros, the electrical fault is the one reported.
TEST_P(DuePuntiSenzaGuadagno, EqualElectricalOrPhysicalValuesAreRefusedWithBothPoints)
{
    const CasoDuePunti &c = GetParam();
    Edizione(QString::fromLatin1(c.edizione));
    Punti(c.sensore, c.elMinimo, c.fisMinimo, c.elSpento, c.fisSpento);
    const auto verdetto = ControlloDuePunti(c.sensore);
    // Must be an ASSERT: it stops a case where only one side is empty, which would otherwise reach
    // the dereference of c.difetto below.
    ASSERT_EQ(verdetto.has_value(), c.difetto.has_value());
    if (!verdetto)
        return;
    EXPECT_EQ(verdetto->difetto, *c.difetto);
    EXPECT_EQ(verdetto->elMinimo, c.elMinimo);
    EXPECT_EQ(verdetto->fisMinimo, c.fisMinimo);
    EXPECT_EQ(verdetto->elSpento, c.elSpento);
    EXPECT_EQ(verdetto->fisSpento, c.fisSpento);
    // The words name both points, with the unit of the pressures.
    const QString testo = TestoPuntiSenzaGuadagno(*verdetto, QStringLiteral("mbar"));
    const char *chiave = *c.difetto == DifettoPunti::ElettriciUguali ? "PUNTI_ELETTRICI_UGUALI" : "PUNTI_PRESSIONI_UGUALI";
    EXPECT_EQ(testo, shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave),
                                          {QString::number(c.elMinimo), QString::number(c.fisMinimo),
                                           QString::number(c.elSpento), QString::number(c.fisSpento),
                                           QStringLiteral("mbar")}));
    // The expected text above is composed with the same key, so the comparison alone doesn't show
    // that the key has an entry; this does.
    EXPECT_TRUE(shell::EsisteTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave)));
}

INSTANTIATE_TEST_SUITE_P(
    DuePunti, DuePuntiSenzaGuadagno,
    ::testing::Values(
        CasoDuePunti{"MapEqualElectrical", "93", SensorePressione::MAP, 500, 350, 500, 1000, DifettoPunti::ElettriciUguali},
        CasoDuePunti{"MapEqualPressures", "93", SensorePressione::MAP, 200, 1000, 800, 1000, DifettoPunti::FisiciUguali},
        CasoDuePunti{"MapBothEqualTellsElectrical", "93", SensorePressione::MAP, 0, 0, 0, 0, DifettoPunti::ElettriciUguali},
        CasoDuePunti{"PetrolTkrEqualElectrical", "TKR", SensorePressione::PressBenz, 620, 30, 620, 100,
                     DifettoPunti::ElettriciUguali},
        CasoDuePunti{"PetrolEqualPressures", "93", SensorePressione::PressBenz, 100, 300, 700, 300,
                     DifettoPunti::FisiciUguali},
        CasoDuePunti{"MapTwoPointsPass", "93", SensorePressione::MAP, 200, 350, 800, 1000, std::nullopt},
        CasoDuePunti{"PetrolTwoPointsPass", "TKR", SensorePressione::PressBenz, 100, 30, 700, 100, std::nullopt}),
    [](const ::testing::TestParamInfo<CasoDuePunti> &i) { return std::string(i.param.nome); });

// Records 410 and 411, the pressures, are left at zero, so the load must put in 350 and 1000. Of
// 161 and 164 only the low byte is kept: 0x101 becomes 0x01 and 0x122 becomes 0x22.
TEST_F(Pressioni, Load_ZerosAsDefaults_CopiesAsLowBytes_SavedEqualToCurrent)
{
    Record(161, 0x101);
    Record(163, 0x19);
    Record(164, 0x122);
    Record(408, 200);
    Record(409, 800);
    Record(120, 1109);
    Record(121, -5);
    VistaFinta vista;
    ASSERT_TRUE(PrendoDatiFileMAP(&vista, Parametri()));
    EXPECT_EQ(p.TipoImpiantoMAP.Valore, 0x01);
    EXPECT_EQ(p.AbilSensoriMAP.Valore, 0x19);
    EXPECT_EQ(p.ConfigSensoriMAP.ValoreSalvato, 0x22);
    EXPECT_EQ(p.FisMinimoMAP.Valore, 350);
    EXPECT_EQ(p.FisSpentoMAP.ValoreSalvato, 1000);
    EXPECT_EQ(p.OffsetFMAP.Valore, -5);
    // The defaults go into both Valore and ValoreSalvato, so a set just loaded counts as unchanged
    // even though the file still holds zeros for the pressures.
    EXPECT_FALSE(ControlloCambiamentiMAP());
    EXPECT_TRUE(vista.file.isEmpty());   // online the path is not shown

    VisualizzoTaraturaMAP(vista);
    EXPECT_EQ(vista.elettrico[0], QStringLiteral("200"));
    EXPECT_EQ(vista.fisico[1], QStringLiteral("1000"));
    EXPECT_TRUE(vista.abilitato[0] && vista.abilitato[1]);
    // Nothing is written back until a save, which then stores the defaults.
    EXPECT_EQ(Record(410), QByteArray("000000"));
    ASSERT_TRUE(SalvoTaratureMAP(Parametri(), true));
    EXPECT_EQ(Record(410), QByteArray("000350"));
}

struct CasoDefault
{
    const char *edizione;
    double minimo, spento;
};

// This suite is instantiated without a name generator, so googletest numbers its cases and this
// text is what tells the edition.
void PrintTo(const CasoDefault &c, std::ostream *os)
{
    *os << "edition " << c.edizione;
}

class DefaultBenzina : public Pressioni, public ::testing::WithParamInterface<CasoDefault>
{
};

// The petrol pressure records are not filled here, so the defaults must appear: 3000 and 4500, or
// 30 and 100 in the TKR models. The speeds in 406 and 407 are taken only where pressures are in
// bar; elsewhere they stay 0 although the file has them.
TEST_P(DefaultBenzina, PetrolZerosLoadAsTheModelsDefaults_SpeedsOnlyInTkrOnline)
{
    Edizione(QString::fromLatin1(GetParam().edizione));
    Record(406, 810);
    Record(407, 12);
    // A load without a view is allowed: the values are read and nothing is shown.
    ASSERT_TRUE(PrendoDatiFilePressBenz(nullptr, Parametri()));
    EXPECT_EQ(p.FisMinimoPBenz.Valore, GetParam().minimo);
    EXPECT_EQ(p.FisSpentoPBenz.Valore, GetParam().spento);
    EXPECT_EQ(p.GiriMinimoPBenz.Valore, ecu::PressioneInBar() ? 810 : 0);
    EXPECT_EQ(p.GiriSpentoPBenz.ValoreSalvato, ecu::PressioneInBar() ? 12 : 0);
}

INSTANTIATE_TEST_SUITE_P(Modelli, DefaultBenzina,
                         ::testing::Values(CasoDefault{"93", 3000, 4500}, CasoDefault{"V93M", 3000, 4500},
                                           CasoDefault{"TKR", 30, 100}, CasoDefault{"TKRHVP", 30, 100}));

// Greyed points always come with their reason, decided from the sensor bits: both frames
// greyed exactly when a reason is given to the view.
TEST_F(Pressioni, GreyedPointsComeWithTheirReason)
{
    // MAP is decided by the copy of 164: without 0x02 the sensor counts as not fitted, without
    // 0x20 its calibration comes from the catalogue, and with both (0x22) the points are open.
    // Petrol needs only 0x08 in the copy of 163, whatever the MAP copy holds.
    const struct
    {
        const char *nome;
        SensorePressione sensore;
        int config, abil;   // copies of 164 and 163
        std::optional<MotivoPuntiSpenti> motivo;
    } casi[] = {
        {"MapFittedByTheInstaller", SensorePressione::MAP, 0x22, 0, std::nullopt},
        {"MapNotFitted", SensorePressione::MAP, 0x20, 0, MotivoPuntiSpenti::SensoreNonMontato},
        {"MapFromTheCatalogue", SensorePressione::MAP, 0x02, 0, MotivoPuntiSpenti::TaraturaDaCatalogo},
        {"PetrolFitted", SensorePressione::PressBenz, 0, 0x08, std::nullopt},
        {"PetrolNotFitted", SensorePressione::PressBenz, 0, 0x00, MotivoPuntiSpenti::SensoreNonMontato},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        ecu::Parametri &p = ecu::parametri();
        p.ConfigSensoriMAP.Valore = c.config;
        p.AbilSensoriPBenz.Valore = c.abil;
        EXPECT_EQ(PuntiSpenti(c.sensore), c.motivo);
        EXPECT_EQ(PuntiAbilitati(c.sensore), !c.motivo);
        VistaFinta vista;
        VisualizzoTaratura(c.sensore, vista);
        // The view is told exactly once per display, also when there is no reason, so a reason
        // shown earlier gets cleared.
        EXPECT_EQ(vista.motiviMostrati, 1);
        EXPECT_EQ(vista.spenti, c.motivo);
        EXPECT_EQ(vista.abilitato[0], !c.motivo);
        EXPECT_EQ(vista.abilitato[1], !c.motivo);
    }
}

TEST_F(Pressioni, OfflineLoadShowsThePath_MissingFileChangesNothing)
{
    shell::stato().ModoOffline = true;
    Edizione(QStringLiteral("TKR"));
    Record(406, 810);
    VistaFinta vista;
    ASSERT_TRUE(PrendoDatiFilePressBenz(&vista, Parametri()));
    EXPECT_EQ(vista.file, Parametri());
    EXPECT_EQ(p.GiriMinimoPBenz.Valore, 0);   // offline the speeds stay out of the set

    // A value no file supplied: if it is still 55 after the failed load, the load left the
    // parameters alone. The view gets the path all the same, even though the file can't be opened.
    p.ElMinimoPBenz.Valore = 55;
    const QString mancante = cartella.file(QStringLiteral("NESSUNO.M93"));
    EXPECT_FALSE(PrendoDatiFilePressBenz(&vista, mancante));
    EXPECT_EQ(vista.file, mancante);
    EXPECT_EQ(p.ElMinimoPBenz.Valore, 55);
    EXPECT_FALSE(SalvoTaraturePressBenz(mancante));
}

TEST_F(Pressioni, SaveWritesOnlyTheSetsRecords_ThroughACopy)
{
    // Records outside the MAP set get a recognizable number, among them 412, which belongs to the
    // petrol set; any that the save touched would differ from the snapshot taken next.
    for (int n : {161, 163, 164, 406, 407, 412, 149})
        Record(n, 4242);
    const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    Punti(SensorePressione::MAP, 215, 400, 810, 1010);
    p.OffsetCMAP.Valore = 0;
    p.AmplMAP.Valore = 1050;
    p.OffsetFMAP.Valore = -1435;
    p.ConfigSensoriMAP.Valore = 0x22;   // copies are never saved
    ASSERT_TRUE(SalvoTaratureMAP(Parametri(), false));
    const QByteArray dopo = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    ASSERT_EQ(dopo.size(), prima.size());
    // Values are stored in six characters padded with zeros, and a minus sign takes one of them:
    // -1435 becomes -01435.
    const std::map<int, QByteArray> attesi = {{408, "000215"}, {409, "000810"}, {410, "000400"}, {411, "001010"},
                                              {119, "000000"}, {120, "001050"}, {121, "-01435"}};
    // Records lie 8 bytes apart and the first 6 hold the value, so record 408 starts at byte 8 *
    // 407 = 3256. Each record is compared, either with its new value or with the snapshot.
    for (int n = 1; n <= ecu::FileParametri::NumeroRecord; ++n) {
        const QByteArray atteso = attesi.count(n) ? attesi.at(n) : prima.mid(8 * (n - 1), 6);
        ASSERT_EQ(dopo.mid(8 * (n - 1), 6), atteso) << "record " << n;
    }
    EXPECT_FALSE(ControlloCambiamentiMAP());
    // The save works on a .SAV copy, which must be gone once it has succeeded.
    EXPECT_FALSE(cartella.exists(QStringLiteral("ORBMAPPA.TMP.SAV")));
}

// In the TKR models the petrol set includes the speeds, so saving it writes 406 too and brings
// ValoreSalvato up to the value written.
TEST_F(Pressioni, PetrolSaveInTkrWritesTheSpeedsFirst)
{
    Edizione(QStringLiteral("TKRHVP"));
    p.GiriMinimoPBenz.Valore = 790;
    p.GiriSpentoPBenz.Valore = 0;
    p.ElMinimoPBenz.Valore = 100;
    ASSERT_TRUE(SalvoTaraturePressBenz(Parametri()));
    EXPECT_EQ(Record(406), QByteArray("000790"));
    EXPECT_EQ(Record(412), QByteArray("000100"));
    EXPECT_EQ(p.GiriMinimoPBenz.ValoreSalvato, 790);
}

// prima and dopo are ParametriModificati before and after the save. segno is passed on only for
// MAP, since the petrol save has no such argument and goes by the offline state instead.
struct CasoMarca
{
    const char *nome;
    SensorePressione sensore;
    bool offline, guidata, segno;
    bool prima, dopo;
};

void PrintTo(const CasoMarca &c, std::ostream *os)
{
    *os << c.nome;
}

class MarcaImmagine : public Pressioni, public ::testing::WithParamInterface<CasoMarca>
{
};

// The guided procedure comes first: it clears the mark even when segno is true. Outside it, MAP
// sets the mark only if asked to, and petrol only when online. In the remaining cases the mark
// keeps its earlier value, whether true or false.
TEST_P(MarcaImmagine, ParametriModificatiAfterASave)
{
    const CasoMarca &c = GetParam();
    auto &s = shell::stato();
    s.ModoOffline = c.offline;
    s.ProceduraGuidataAttiva = c.guidata;
    s.ParametriModificati = c.prima;
    ASSERT_TRUE(c.sensore == SensorePressione::MAP ? SalvoTaratureMAP(Parametri(), c.segno)
                                                   : SalvoTaraturePressBenz(Parametri()));
    EXPECT_EQ(s.ParametriModificati, c.dopo);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, MarcaImmagine,
    ::testing::Values(CasoMarca{"MapGuidedClearsIt", SensorePressione::MAP, false, true, true, true, false},
                      CasoMarca{"MapWithTheFlagSetsIt", SensorePressione::MAP, false, false, true, false, true},
                      CasoMarca{"MapWithoutTheFlagLeavesIt", SensorePressione::MAP, true, false, false, true, true},
                      CasoMarca{"MapWithoutTheFlagLeavesItClear", SensorePressione::MAP, true, false, false, false, false},
                      CasoMarca{"PetrolOnlineSetsIt", SensorePressione::PressBenz, false, false, true, false, true},
                      CasoMarca{"PetrolGuidedClearsIt", SensorePressione::PressBenz, false, true, true, true, false},
                      CasoMarca{"PetrolOfflineLeavesIt", SensorePressione::PressBenz, true, false, true, false, false}),
    [](const ::testing::TestParamInfo<CasoMarca> &i) { return std::string(i.param.nome); });

TEST_F(Pressioni, FailedSaveKeepsTheFileAndTheChanges)
{
    // A folder in the place of the copy makes the save fail before the rename.
    QDir(cartella.path()).mkdir(QStringLiteral("ORBMAPPA.TMP.SAV"));
    // A file inside keeps the folder from being removed as an empty one, so the obstacle stays in
    // place.
    QFile(cartella.file(QStringLiteral("ORBMAPPA.TMP.SAV/x"))).open(QIODevice::WriteOnly);
    const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    p.ElMinimoMAP.Valore = 215;
    shell::stato().ParametriModificati = false;
    // The save is asked to set the mark, so the mark still being false below shows that a failure
    // returns before touching it. ValoreSalvato isn't updated either, and the edit still counts as
    // a change.
    EXPECT_FALSE(SalvoTaratureMAP(Parametri(), true));
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
    EXPECT_TRUE(ControlloCambiamentiMAP());
    EXPECT_FALSE(shell::stato().ParametriModificati);
}

TEST_F(Pressioni, ChangeTestComparesTheSpeedsOnlyInTheTkrModels)
{
    p.GiriMinimoPBenz.Valore = 800;
    EXPECT_FALSE(ControlloCambiamentiPressBenz());
    Edizione(QStringLiteral("TKR"));
    // Assigned again after the change of edition, so the check doesn't depend on what Edizione
    // does to the values.
    p.GiriMinimoPBenz.Valore = 800;
    EXPECT_TRUE(ControlloCambiamentiPressBenz());
    shell::stato().ModoOffline = true;   // offline too
    EXPECT_TRUE(ControlloCambiamentiPressBenz());
    // Back to the saved value, which leaves the copy set next as the only difference.
    p.GiriMinimoPBenz.Valore = 0;
    p.ConfigSensoriPBenz.Valore = 0x22;  // the copies are not compared
    EXPECT_FALSE(ControlloCambiamentiPressBenz());
    p.FisSpentoPBenz.Valore = 99;
    EXPECT_TRUE(ControlloCambiamentiPressBenz());
}

// The first write must start at once with its 19-byte payload, code and timings. The second has a
// gain of 40000, above the 32767 of a signed 16-bit word, and must throw before anything is
// started, so the count of starts stays at one.
TEST_F(Pressioni, WriteGoesIntoTheQueueAndStarts_AValueOutOfItsWordQueuesNothing)
{
    Punti(SensorePressione::PressBenz, 100, 3000, 700, 4500);
    MandoTaraturaPressBenz(0, 0, false, ecu::CodiceScritturaPressBenz);
    ASSERT_EQ(coda.avvii.size(), 1u);
    EXPECT_EQ(coda.avvii[0].payload.left(2), QByteArray("\x3B\xDA"));
    EXPECT_EQ(coda.avvii[0].payload.size(), 19);
    EXPECT_EQ(coda.avvii[0].codice, 751);
    EXPECT_EQ(coda.avvii[0].timeOut, 2000);
    EXPECT_EQ(coda.avvii[0].intervallo, 100);
    EXPECT_EQ(codaMessaggi().CodiceLista[1], -1);
    EXPECT_TRUE(coda.timeOut);   // held off while filled, given back

    p.AmplPBenz.Valore = 40000;
    EXPECT_THROW(MandoTaraturaPressBenz(0, 0, false, 751), ecu::ErroreValore);
    EXPECT_EQ(coda.avvii.size(), 1u);
}

} // namespace

}  // namespace pressionitest
