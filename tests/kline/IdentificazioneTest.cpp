/*
 * Checks how an ECU's identification answer is decoded and what is concluded from it. Simulator
 * profiles become payloads, DecodificoIdentificazione turns them into optional identities, and the
 * version, loader, model, baud-switch and blank-ECU functions work on the result. A second table
 * copies the main profile's identity into a remembered one, alters either side and has
 * AltraCentralina name the first field that differs. Both tables feed parameterised suites that
 * take their case names from the rows, so a name must be unique within its table and hold only
 * letters, digits and underscores.
 */
#include "ProfiliEcu.h"
#include "kline/Identificazione.h"

#include <functional>
#include <optional>

#include <gtest/gtest.h>

using namespace kline;

namespace {

// One simulator profile with the results expected from it. The version and loader level serve
// twice: as expected values and as the inputs of the baud-switch decision.
struct CasoProfilo
{
    const char *profilo;
    QString software;
    int versione;
    int caricatore;
    bool flagIdentita;
    ModelloEcu modello;
    bool cambioBaud;
    QString numero38;
    QString numero48;
    bool vergine;
};

// The baud switch depends on both levels: software 24 has it with loader 13 or 14 but not with 9,
// and loader 14 does not have it with software 5. Empty ident numbers alone do not make an ECU
// blank: vergine and identffff both have them, but only vergine counts as blank.
const CasoProfilo CasiProfilo[] = {
    {"principale", "V93AA024001", 24, 14, true, ModelloEcu::M93, true, "1234", "4321", false},
    {"v93m", "V93MA024001", 24, 14, true, ModelloEcu::V93M, true, "1234", "4321", false},
    {"tkr", "TKRAA024001", 24, 14, true, ModelloEcu::TKR, true, "1234", "4321", false},
    {"tkrh", "TKRHA024001", 24, 14, true, ModelloEcu::TKRHVP, true, "1234", "4321", false},
    {"altro", "XYZAA024001", 24, 14, true, ModelloEcu::Altro, true, "1234", "4321", false},
    {"caricatore13", "V93AA024001", 24, 13, true, ModelloEcu::M93, true, "1234", "4321", false},
    {"software5", "V93AA005001", 5, 14, true, ModelloEcu::M93, false, "1234", "4321", false},
    {"caricatore9", "V93AA024001", 24, 9, true, ModelloEcu::M93, false, "1234", "4321", false},
    {"vergine", "V93AA024001", 24, 14, true, ModelloEcu::M93, true, "", "", true},
    {"identffff", "V93AA024001", 24, 14, true, ModelloEcu::M93, true, "", "", false},
    {"diag01_15", "V93AA024001", 24, 14, false, ModelloEcu::M93, true, "1234", "4321", false},
    {"diag01_16", "V93AA024001", 24, 14, true, ModelloEcu::M93, true, "1234", "4321", false},
    {"corta", "V93AA024001", 24, 14, false, ModelloEcu::M93, true, "1234", "4321", false},
};

class ProfiloIdentificazione : public testing::TestWithParam<CasoProfilo>
{
};

} // namespace

TEST_P(ProfiloIdentificazione, GivesItsIdentityFlagsAndBaudSwitchDecision)
{
    const CasoProfilo &c = GetParam();
    const auto profilo = ecusim::Profilo(QString::fromLatin1(c.profilo));
    // An unknown profile name gives an empty optional, so the test stops here before dereferencing
    // it.
    ASSERT_TRUE(profilo);
    const auto identita = DecodificoIdentificazione(ecusim::PayloadIdentificazione(*profilo));
    ASSERT_TRUE(identita);

    EXPECT_EQ(identita->SoftwareCentralina, c.software);
    // The version is the number in the sixth to eighth characters: V93AA024001 gives 24 and
    // V93AA005001 gives 5.
    EXPECT_EQ(VersioneSoftwareDa(identita->SoftwareCentralina), c.versione);
    EXPECT_EQ(LivelloCaricatoreDa(identita->VersioneCaricatore), c.caricatore);
    EXPECT_EQ(identita->FlagIdentita, c.flagIdentita);
    EXPECT_EQ(ModelloDaSoftware(identita->SoftwareCentralina), c.modello);
    // Takes the row's expected levels rather than the decoded ones, so a decoding error fails in
    // its own check and leaves this one unaffected.
    EXPECT_EQ(CambioBaudDovuto(c.caricatore, c.versione), c.cambioBaud);
    EXPECT_EQ(identita->NumeroIdent38, c.numero38);
    EXPECT_EQ(identita->NumeroIdent48, c.numero48);
    EXPECT_EQ(EcuVergine(*identita), c.vergine);
    // These values are not in the table: every profile listed there, the blank one included, has
    // to carry the same ones.
    EXPECT_EQ(identita->Codice77, QStringLiteral("C077"));
    EXPECT_EQ(identita->Matricola, QStringLiteral("SN000000042"));
    EXPECT_EQ(identita->IdentitaTester, QStringLiteral("TESTER0001"));
    EXPECT_EQ(identita->CodiceHardware.size(), 14);
}

INSTANTIATE_TEST_SUITE_P(Profili, ProfiloIdentificazione, testing::ValuesIn(CasiProfilo),
                         [](const auto &info) { return std::string(info.param.profilo); });

TEST(DecodificoIdentificazione, DatesAreDayMonthYearAndBlankWhenAllFF)
{
    auto p = *ecusim::Profilo("principale");
    auto identita = DecodificoIdentificazione(ecusim::PayloadIdentificazione(p));
    ASSERT_TRUE(identita);
    // A day of 15 cannot be a month, so this date settles the order; 02/01/2026 alone would read
    // either way.
    EXPECT_EQ(identita->DataPrimaProgrammazione, QStringLiteral("15/03/2025"));
    EXPECT_EQ(identita->DataUltimaProgrammazione, QStringLiteral("02/01/2026"));
    identita = DecodificoIdentificazione(ecusim::PayloadIdentificazione(*ecusim::Profilo("vergine")));
    EXPECT_EQ(identita->DataPrimaProgrammazione, QString());
}

TEST(DecodificoIdentificazione, ShortOrForeignAnswerIsAFailedAnswer)
{
    const QByteArray intera = ecusim::PayloadIdentificazione(*ecusim::Profilo("principale"));
    // The limit is tested from both sides: one byte under the minimum gives no identity, exactly
    // the minimum gives one.
    EXPECT_FALSE(DecodificoIdentificazione(intera.left(LunghezzaMinimaIdentificazione - 1)));
    EXPECT_TRUE(DecodificoIdentificazione(intera.left(LunghezzaMinimaIdentificazione)));
    // The length is unchanged and only the first two bytes differ, so the refusal can come only
    // from the header.
    EXPECT_FALSE(DecodificoIdentificazione(QByteArray("\x5A\x81", 2) + intera.mid(2)));
    EXPECT_FALSE(DecodificoIdentificazione(QByteArray()));
}

TEST(ModelloDaSoftware, LongerFamilyPrefixesWin)
{
    // V93MX also starts with V93, and TKRHX with TKR, so testing the shorter prefix first would
    // give the wrong model.
    EXPECT_EQ(ModelloDaSoftware("V93MX"), ModelloEcu::V93M);
    EXPECT_EQ(ModelloDaSoftware("V93XX"), ModelloEcu::M93);
    EXPECT_EQ(ModelloDaSoftware("TKRHX"), ModelloEcu::TKRHVP);
    EXPECT_EQ(ModelloDaSoftware("TKRXX"), ModelloEcu::TKR);
    EXPECT_EQ(ModelloDaSoftware(""), ModelloEcu::Altro);
}

namespace {

// The ECU met before, kept as the runs keep it, against the ECU that answered: the ECU of the
// simulator's main profile with its fields changed.
struct CasoAltraCentralina
{
    const char *nome;
    std::function<void(IdentitaMemorizzata &)> memorizzata;
    std::function<void(IdentitaCentralina &)> risposta;
    // Empty when both sides count as the same ECU.
    std::optional<CampoDiverso> atteso;
};

// Dereferences both optionals unchecked, so the main profile must exist and decode.
IdentitaCentralina CentralinaPrincipale()
{
    return *DecodificoIdentificazione(ecusim::PayloadIdentificazione(*ecusim::Profilo("principale")));
}

// The braces fill the members by position and all three are strings, so reordering the struct
// would still compile but mix up the fields.
IdentitaMemorizzata Memorizzo(const IdentitaCentralina &id)
{
    return {id.CodiceHardware, id.Matricola, id.Codice77};
}

// The generic parameter lets one lambda stand in for either kind of change.
const auto NienteCambiato = [](auto &) {};

// Software, loader and programming date may change without making it another ECU. Case and outer
// blanks are ignored, but a blank inside the serial number counts. When several fields differ, the
// hardware code is named before the serial number, and that before Codice77.
const CasoAltraCentralina CasiAltraCentralina[] = {
    {"stessa", NienteCambiato, NienteCambiato, std::nullopt},
    {"altroSoftware", NienteCambiato, [](IdentitaCentralina &id) { id.SoftwareCentralina = QStringLiteral("V93AA025001"); },
     std::nullopt},
    {"altroCaricatoreEDate",
     NienteCambiato,
     [](IdentitaCentralina &id) {
         id.VersioneCaricatore = QStringLiteral("V93LOAD0015");
         id.DataUltimaProgrammazione = QStringLiteral("17/12/2026");
     },
     std::nullopt},
    {"spaziIntornoEMinuscole",
     [](IdentitaMemorizzata &m) {
         m.CodiceHardware = QStringLiteral("  ") + m.CodiceHardware.toLower() + u' ';
         m.Matricola = m.Matricola.toLower() + QStringLiteral("   ");
         m.Codice77 = u' ' + m.Codice77.toLower();
     },
     NienteCambiato, std::nullopt},
    {"altraMatricola", NienteCambiato, [](IdentitaCentralina &id) { id.Matricola = QStringLiteral("SN000000043"); },
     CampoDiverso::Matricola},
    {"spazioDentroLaMatricola", NienteCambiato, [](IdentitaCentralina &id) { id.Matricola = QStringLiteral("SN 00000042"); },
     CampoDiverso::Matricola},
    {"altroCodiceHardware", NienteCambiato, [](IdentitaCentralina &id) { id.CodiceHardware[13] = u'X'; },
     CampoDiverso::CodiceHardware},
    {"altroCodice77", NienteCambiato, [](IdentitaCentralina &id) { id.Codice77 = QStringLiteral("C078"); },
     CampoDiverso::Codice77},
    {"matricolaECodice77",
     NienteCambiato,
     [](IdentitaCentralina &id) {
         id.Matricola = QStringLiteral("SN000000043");
         id.Codice77 = QStringLiteral("C078");
     },
     CampoDiverso::Matricola},
    {"tuttiDiversi",
     NienteCambiato,
     [](IdentitaCentralina &id) {
         // Index 13 is the last character of the 14-character code, so a difference at the very
         // end must still be noticed.
         id.CodiceHardware[13] = u'X';
         id.Matricola = QStringLiteral("SN000000043");
         id.Codice77 = QStringLiteral("C078");
     },
     CampoDiverso::CodiceHardware},
    // The identity the link keeps before any ECU is met: blanks of each field's length.
    {"identitaVuota",
     [](IdentitaMemorizzata &m) { m = {QString(14, u' '), QString(11, u' '), QString(4, u' ')}; },
     NienteCambiato, CampoDiverso::CodiceHardware},
    {"identitaVuotaCentralinaVuota",
     [](IdentitaMemorizzata &m) { m = {QString(14, u' '), QString(11, u' '), QString(4, u' ')}; },
     [](IdentitaCentralina &id) { id.CodiceHardware = id.Matricola = id.Codice77 = QString(); }, std::nullopt},
    {"identitaMaiImpostata", [](IdentitaMemorizzata &m) { m = {}; }, NienteCambiato, CampoDiverso::CodiceHardware},
    {"matricolaCancellata", [](IdentitaMemorizzata &m) { m.Matricola = QString(11, QChar(0xFF)); },
     [](IdentitaCentralina &id) { id.Matricola = QString(11, QChar(0xFF)); }, std::nullopt},
    {"matricolaCancellataPrima", [](IdentitaMemorizzata &m) { m.Matricola = QString(11, QChar(0xFF)); }, NienteCambiato,
     CampoDiverso::Matricola},
};

class ConfrontoAltraCentralina : public testing::TestWithParam<CasoAltraCentralina>
{
};

} // namespace

TEST_P(ConfrontoAltraCentralina, NamesTheFirstKeptFieldAnotherEcuDiffersIn)
{
    const CasoAltraCentralina &c = GetParam();
    IdentitaCentralina risposta = CentralinaPrincipale();
    // Copied before either change is applied, so the two sides start equal and the row alone makes
    // them differ.
    IdentitaMemorizzata memorizzata = Memorizzo(risposta);
    c.memorizzata(memorizzata);
    c.risposta(risposta);
    // Two empty optionals compare equal, so this one check also covers the rows that expect no
    // difference.
    EXPECT_EQ(AltraCentralina(memorizzata, risposta), c.atteso);
}

INSTANTIATE_TEST_SUITE_P(Identita, ConfrontoAltraCentralina, testing::ValuesIn(CasiAltraCentralina),
                         [](const auto &info) { return std::string(info.param.nome); });
