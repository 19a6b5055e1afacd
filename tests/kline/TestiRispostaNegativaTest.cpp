// The negative answer as the installer reads it: named by the language file or, for a code it
// does not name, as a negative answer with its code; and every delivered text that carries it
// shows it in one pair of brackets.
#include "Ambiente.h"

#include "kline/RisposteNegative.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// A delivered language file put in the program folder and chosen.
void LinguaConsegnata(provalink::Ambiente &a, const QString &lingua)
{
    const QString destinazione = QDir(a.cartella.path()).filePath(lingua + QStringLiteral(".L93"));
    QFile::remove(destinazione);
    ASSERT_TRUE(QFile::copy(QStringLiteral(CARTELLA_DATI "/") + lingua + QStringLiteral(".L93"), destinazione));
    shell::stato().Lingua = lingua;
}

struct CodiceNegativo
{
    int codice;
    const char *atteso;
};

} // namespace

TEST(TestoRispostaNegativa, NamedCodeTakesItsTextAndUnnamedCodeTheGeneralOne)
{
    provalink::Ambiente a;
    LinguaConsegnata(a, QStringLiteral("INGLESE"));
    const CodiceNegativo casi[] = {
        {0x12, "Request not supported or badly formed (cod. 12H)"},
        {0x00, "Negative answer (cod. 00H)"},
        {0xFE, "Negative answer (cod. FEH)"},
    };
    for (const CodiceNegativo &c : casi)
        EXPECT_EQ(kline::TestoRispostaNegativa(c.codice), QString::fromLatin1(c.atteso)) << c.codice;
}

TEST(TestoRispostaNegativa, UnnamedCodeIsNamedInBothLanguages)
{
    provalink::Ambiente a;
    for (const QString &lingua : {QStringLiteral("INGLESE"), QStringLiteral("ITALIANO")}) {
        LinguaConsegnata(a, lingua);
        const QString testo = kline::TestoRispostaNegativa(0x00);
        EXPECT_FALSE(testo.contains(u'[')) << testo.toStdString();
        EXPECT_TRUE(testo.endsWith(QStringLiteral(" (cod. 00H)"))) << testo.toStdString();
    }
}

namespace {

// A text that is given the negative answer's text, and at which of its values.
struct TestoConNegativa
{
    const char *sezione;
    const char *chiave;
    int posizione;   // from 0
};

constexpr TestoConNegativa TestiConNegativa[] = {
    {"INTERRUZIONI", "SCRITTURE", 1},
    {"INTERRUZIONI", "LETTURE", 1},
    {"INTERRUZIONI", "IMMAGINE", 0},
    {"INTERRUZIONI", "NONPRESA", 1},
    {"INTERRUZIONI", "RIPRISTINONONPRESO", 1},
    {"UpLoad", "SEGNALAZIONE1.10", 0},
    {"UpLoad", "SEGNALAZIONE1.11", 0},
    {"TestAttuatori", "STOPNONPRESO", 1},
    {"TestAttuatori", "AVVIONONRISPOSTO", 1},
    {"TestAttuatori", "AVVIORIFIUTATO", 1},
};

} // namespace

TEST(TestoRispostaNegativa, TextsCarryingItShowOnePairOfBrackets)
{
    provalink::Ambiente a;
    for (const QString &lingua : {QStringLiteral("INGLESE"), QStringLiteral("ITALIANO")}) {
        LinguaConsegnata(a, lingua);
        const QString negativa = kline::TestoRispostaNegativa(0x12);
        for (const TestoConNegativa &t : TestiConNegativa) {
            const QString sezione = QString::fromLatin1(t.sezione);
            const QString chiave = QString::fromLatin1(t.chiave);
            ASSERT_TRUE(shell::EsisteTesto(sezione, chiave)) << lingua.toStdString() << " " << t.chiave;
            QStringList valori = {QStringLiteral("set B4H"), QStringLiteral("set C6H")};
            valori[t.posizione] = negativa;
            const QString testo = shell::CompongoTesto(sezione, chiave, valori);
            EXPECT_TRUE(testo.contains(negativa)) << testo.toStdString();
            EXPECT_FALSE(testo.contains(QStringLiteral("(("))) << testo.toStdString();
            EXPECT_FALSE(testo.contains(QStringLiteral("))"))) << testo.toStdString();
        }
    }
}
