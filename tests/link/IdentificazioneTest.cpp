/*
 * Checks how the identification answer of a simulated ECU is decoded and what is derived from it.
 * Each named profile is turned into a payload, decoded, and the resulting texts are passed on to
 * the functions that give the software version, loader level, model, baud switch and virgin state.
 * Separate tests cover the dates, answers that must be refused and the order in which model
 * prefixes are tried.
 */
#include "ProfiliEcu.h"
#include "link/Identificazione.h"

#include <gtest/gtest.h>

using namespace kline;

namespace {

// What one simulated profile must decode to. The numbers and flags are held apart from the decoded
// texts, so each derived value is checked against a constant.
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
    // Not the same as blank identification numbers: identffff has both numbers blank and is still
    // not virgin, so EcuVergine needs more than those two.
    bool vergine;
};

// Most rows change one thing from principale. The version is the three digits after the five
// leading characters: V93AA024001 gives 24 and V93AA005001 gives 5.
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
    // Stops here on an unknown profile name, since the optional is dereferenced on the next line.
    ASSERT_TRUE(profilo);
    const auto identita = DecodificoIdentificazione(ecusim::PayloadIdentificazione(*profilo));
    ASSERT_TRUE(identita);

    EXPECT_EQ(identita->SoftwareCentralina, c.software);
    EXPECT_EQ(VersioneSoftwareDa(identita->SoftwareCentralina), c.versione);
    EXPECT_EQ(LivelloCaricatoreDa(identita->VersioneCaricatore), c.caricatore);
    EXPECT_EQ(identita->FlagIdentita, c.flagIdentita);
    EXPECT_EQ(ModelloDaSoftware(identita->SoftwareCentralina), c.modello);
    // Takes the expected numbers, not the decoded ones, so a decoding error does not show up here
    // as well. Both values count: loader 14 with software 24 switches, but loader 9 with software
    // 24 does not, nor does loader 14 with software 5.
    EXPECT_EQ(CambioBaudDovuto(c.caricatore, c.versione), c.cambioBaud);
    EXPECT_EQ(identita->NumeroIdent38, c.numero38);
    EXPECT_EQ(identita->NumeroIdent48, c.numero48);
    EXPECT_EQ(EcuVergine(*identita), c.vergine);
    EXPECT_EQ(identita->Codice77, QStringLiteral("C077"));
    EXPECT_EQ(identita->Matricola, QStringLiteral("SN000000042"));
    EXPECT_EQ(identita->IdentitaTester, QStringLiteral("TESTER0001"));
    EXPECT_EQ(identita->CodiceHardware.size(), 14);
}

// The profile name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Profili, ProfiloIdentificazione, testing::ValuesIn(CasiProfilo),
                         [](const auto &info) { return std::string(info.param.profilo); });

// The order shows in 15/03/2025, where 15 can only be the day. The virgin profile gives an empty
// text instead of a date.
TEST(DecodificoIdentificazione, DatesAreDayMonthYearAndBlankWhenAllFF)
{
    auto p = *ecusim::Profilo("principale");
    auto identita = DecodificoIdentificazione(ecusim::PayloadIdentificazione(p));
    ASSERT_TRUE(identita);
    EXPECT_EQ(identita->DataPrimaProgrammazione, QStringLiteral("15/03/2025"));
    EXPECT_EQ(identita->DataUltimaProgrammazione, QStringLiteral("02/01/2026"));
    identita = DecodificoIdentificazione(ecusim::PayloadIdentificazione(*ecusim::Profilo("vergine")));
    EXPECT_EQ(identita->DataPrimaProgrammazione, QString());
}

TEST(DecodificoIdentificazione, ShortOrForeignAnswerIsAFailedAnswer)
{
    const QByteArray intera = ecusim::PayloadIdentificazione(*ecusim::Profilo("principale"));
    // The two cuts sit on either side of the limit: one byte short is refused, the exact minimum
    // is accepted even though later bytes are gone.
    EXPECT_FALSE(DecodificoIdentificazione(intera.left(LunghezzaMinimaIdentificazione - 1)));
    EXPECT_TRUE(DecodificoIdentificazione(intera.left(LunghezzaMinimaIdentificazione)));
    // Only the first two bytes differ and the length stays the same, so the refusal comes from the
    // opening bytes.
    EXPECT_FALSE(DecodificoIdentificazione(QByteArray("\x5A\x81", 2) + intera.mid(2)));
    EXPECT_FALSE(DecodificoIdentificazione(QByteArray()));
}

TEST(ModelloDaSoftware, LongerFamilyPrefixesWin)
{
    // V93MX also begins with V93, and TKRHX with TKR. Testing the shorter prefix first would give
    // M93 and TKR, so the longer one has to be tried before it. A text with no known prefix, the
    // empty one included, gives Altro.
    EXPECT_EQ(ModelloDaSoftware("V93MX"), ModelloEcu::V93M);
    EXPECT_EQ(ModelloDaSoftware("V93XX"), ModelloEcu::M93);
    EXPECT_EQ(ModelloDaSoftware("TKRHX"), ModelloEcu::TKRHVP);
    EXPECT_EQ(ModelloDaSoftware("TKRXX"), ModelloEcu::TKR);
    EXPECT_EQ(ModelloDaSoftware(""), ModelloEcu::Altro);
}
