// Every text the program asks for by a written section and key is in both language files: the
// source tree is read at test time for the calls that name both (the language readers and the
// small readers of one section the files define around them), and each pair is looked up in
// INGLESE and ITALIANO. Keys built at run time ("STATO." + a number) are not seen by the scan:
// their families are listed with every member the code can build.
#include "diagnostics/ParametriAggiuntivi.h"
#include "ecu/changeover/SetTestAttuatori.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/lambda/SetLambda.h"
#include "platform/ProfileFile.h"
#include "screens/actuators/TabellaAttuatori.h"
#include "shell/Testi.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <tuple>
#include <vector>

// Named, not anonymous: the test files are compiled in batches.
namespace chiaviusate {

// A text written in the source: "X", QStringLiteral("X"), QLatin1String("X"), QString::fromLatin1("X").
const QString Letterale = QStringLiteral(
    R"re((?:(?:QStringLiteral|QLatin1String|QLatin1StringView|QString::fromLatin1|QString::fromUtf8)\s*\(\s*"([^"\\]*)"\s*\)|"([^"\\]*)"))re");
// An argument: a written text (two groups) or a name (one group), possibly a constant of the file.
const QString Argomento = QStringLiteral("(?:") + Letterale + QStringLiteral(R"(|([A-Za-z_]\w*)))");

struct Richiesta
{
    QString sezione;
    QString chiave;
    QString estensione;
    QString file;

    bool operator<(const Richiesta &altra) const
    {
        return std::tie(sezione, chiave, estensione, file) < std::tie(altra.sezione, altra.chiave, altra.estensione, altra.file);
    }
};

// A reader of one section: the section and the language file it reads.
struct Lettore
{
    QString sezione;
    QString estensione;
};

using Costanti = QHash<QString, QString>;

// The argument whose three groups start at primo: the written text, or the constant it names.
std::optional<QString> Valore(const QRegularExpressionMatch &m, int primo, const Costanti &costanti)
{
    if (m.capturedStart(primo) >= 0)
        return m.captured(primo);
    if (m.capturedStart(primo + 1) >= 0)
        return m.captured(primo + 1);
    const auto trovata = costanti.constFind(m.captured(primo + 2));
    if (trovata == costanti.cend())
        return std::nullopt;
    return *trovata;
}

Costanti CostantiDelFile(const QString &testo)
{
    static const QRegularExpression costante(
        QStringLiteral(R"((?:constexpr|const)\s+(?:auto|char|QString|QLatin1String|QLatin1StringView|const\s+char)\s*\*?\s*(\w+)(?:\[\])?\s*=\s*)")
        + Letterale + QStringLiteral(R"(\s*;)"));
    Costanti costanti;
    for (auto it = costante.globalMatch(testo); it.hasNext();) {
        const auto m = it.next();
        costanti.insert(m.captured(1), m.capturedStart(2) >= 0 ? m.captured(2) : m.captured(3));
    }
    return costanti;
}

QString Estensione(const QString &resto)
{
    return resto.contains(QLatin1String("EstensioneDiagnostica")) || resto.contains(QLatin1String("\".D93\""))
               ? QStringLiteral(".D93")
               : QStringLiteral(".L93");
}

// The readers of one section a file defines: "QString Name(const char *key) { return
// LeggoTesto(SECTION, key ...); }".
QHash<QString, Lettore> LettoriDelFile(const QString &testo, const Costanti &costanti)
{
    static const QRegularExpression lettore(
        QStringLiteral(R"(QString\s+(\w+)\s*\(\s*const\s+(?:char\s*\*|QString\s*&)\s*(\w+)\s*\)\s*(?:const\s*)?\{\s*)"
                       R"(return\s+(?:shell::)?LeggoTesto\s*\(\s*)")
        + Argomento
        + QStringLiteral(R"(\s*,\s*(?:QString::fromLatin1\s*\(\s*|QLatin1String\s*\(\s*)?(\w+)\s*\)?\s*(,[^;]*?)?\)[^;]*;)"));
    QHash<QString, Lettore> lettori;
    for (auto it = lettore.globalMatch(testo); it.hasNext();) {
        const auto m = it.next();
        const auto sezione = Valore(m, 3, costanti);
        if (sezione && m.captured(6) == m.captured(2))
            lettori.insert(m.captured(1), Lettore{*sezione, Estensione(m.captured(7))});
    }
    return lettori;
}

QString Leggo(const QString &percorso)
{
    QFile file(percorso);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::set<Richiesta> RichiesteDelSorgente(const QString &cartella)
{
    QHash<QString, QString> testi;
    for (QDirIterator it(cartella, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString percorso = it.next();
        testi.insert(percorso, Leggo(percorso));
    }
    static const QRegularExpression inclusione(QStringLiteral(R"re(#include\s+"([^"]+)")re"));
    static const QRegularExpression diretta(
        QStringLiteral(R"((?<![\w.>:])(?:shell::)?(LeggoTesto|CompongoTesto)\s*\(\s*)") + Argomento + QStringLiteral(R"(\s*,\s*)")
        + Argomento + QStringLiteral(R"(\s*([,)])([^;]*))"));
    const QHash<QString, Lettore> comuni = {
        {QStringLiteral("TestoTasto"), {QStringLiteral("TASTI"), QStringLiteral(".L93")}},
        {QStringLiteral("TestoSegnalazioni"), {QStringLiteral("SEGNALAZIONI"), QStringLiteral(".L93")}},
    };

    std::set<Richiesta> richieste;
    for (auto f = testi.cbegin(); f != testi.cend(); ++f) {
        const QString &testo = f.value();
        const QString nome = QDir(cartella).relativeFilePath(f.key());
        const Costanti costanti = CostantiDelFile(testo);
        QHash<QString, Lettore> lettori = comuni;
        // The readers of the headers it includes from its own folder, then its own.
        for (auto it = inclusione.globalMatch(testo); it.hasNext();) {
            const QString incluso = QFileInfo(f.key()).dir().filePath(it.next().captured(1));
            if (testi.contains(incluso) && incluso != f.key())
                lettori.insert(LettoriDelFile(testi.value(incluso), CostantiDelFile(testi.value(incluso))));
        }
        lettori.insert(LettoriDelFile(testo, costanti));

        for (auto it = diretta.globalMatch(testo); it.hasNext();) {
            const auto m = it.next();
            const auto sezione = Valore(m, 2, costanti);
            const auto chiave = Valore(m, 5, costanti);
            if (!sezione || !chiave)
                continue;
            const QString resto = m.captured(9);
            // A language file given by a name not written here is not known.
            const bool nota = m.captured(1) == u"CompongoTesto" || m.captured(8) == u")"
                              || resto.contains(QLatin1String("Estensione")) || resto.contains(QLatin1String("\".D93\""))
                              || resto.contains(QLatin1String("\".L93\""));
            if (nota)
                richieste.insert(Richiesta{*sezione, *chiave, Estensione(m.captured(8) == u")" ? QString() : resto), nome});
        }
        for (auto l = lettori.cbegin(); l != lettori.cend(); ++l) {
            const QRegularExpression chiamata(QStringLiteral(R"((?<![\w.>:])(?:shell::)?)") + QRegularExpression::escape(l.key())
                                              + QStringLiteral(R"(\s*\(\s*)") + Argomento + QStringLiteral(R"(\s*(?:\)|,\s*\{))"));
            for (auto it = chiamata.globalMatch(testo); it.hasNext();) {
                const auto m = it.next();
                if (const auto chiave = Valore(m, 1, costanti))
                    richieste.insert(Richiesta{l->sezione, *chiave, l->estensione, nome});
            }
        }
    }
    return richieste;
}

} // namespace chiaviusate

TEST(ChiaviUsate, EveryWrittenSectionAndKeyIsInBothLanguageFiles)
{
    const std::set<chiaviusate::Richiesta> richieste = chiaviusate::RichiesteDelSorgente(QStringLiteral(CARTELLA_SORGENTI));
    // The scan sees the program's texts: a broken pattern would find none and pass.
    ASSERT_GT(richieste.size(), 300u);
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        for (const chiaviusate::Richiesta &r : richieste) {
            const platform::ProfileFile file(QStringLiteral(CARTELLA_DATI "/") + QLatin1String(lingua) + r.estensione);
            EXPECT_TRUE(file.hasKey(r.sezione, r.chiave))
                << lingua << r.estensione.toStdString() << " lacks [" << r.sezione.toStdString() << "] "
                << r.chiave.toStdString() << ", asked for in " << r.file.toStdString();
        }
    }
}

namespace chiaviusate {

// A family of keys the code builds at run time: the prefix and each member it can build, in
// the language file of the extension.
struct Famiglia
{
    const char *sezione;
    const char *prefisso;
    std::vector<int> membri;
    const char *estensione = ".L93";
};

std::vector<int> DaA(int primo, int ultimo)
{
    std::vector<int> n;
    for (int i = primo; i <= ultimo; ++i)
        n.push_back(i);
    return n;
}

// The engine instructions the actuator options ask for, each once.
std::vector<int> MotoriDegliAttuatori()
{
    std::set<int> motori;
    for (const screens::VoceAttuatore &v : screens::VociTestAttua)
        motori.insert(v.motore);
    return {motori.begin(), motori.end()};
}

const Famiglia Famiglie[] = {
    // Each reason of a file refused for the ECU, by its value (1 to the last).
    {"SEGNALAZIONI", "MOTIVO_INVIO.", DaA(1, int(ecu::images::UltimoMotivoScarto))},
    // The status line of a programming run, chosen by step, by table or by the file's form.
    {"ProgUPG", "SEGNALAZIONE1.", {2, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 22, 23}},
    {"UpLoad", "SEGNALAZIONE1.", {5, 6}},
    // The transient and descent states the live data name (99: any other).
    {"STATOTRANS", "STATOT.", {0, 2, 3, 4, 5, 99}},
    {"STRATEGIA", "STATO.", {0, 4, 5, 99}},
    // The yes and no buttons of the map choice.
    {"SceltaMappa", "TASTOSINO.", DaA(0, 1)},
    // The actuator test: its two frames, a label per injector and the delay's, an option per
    // actuator, the engine state each option asks for, the switch position it reports.
    {"TestAttuatori", "BOXATTUATORI.", DaA(0, 1)},
    {"TestAttuatori", "LABINJ.", DaA(0, ecu::NumeroIniettoriMassimo)},
    {"TestAttuatori", "TESTATTUA.", DaA(0, screens::NumeroAttuatori - 1)},
    {"INDICAZIONI", "MOTORE.", MotoriDegliAttuatori()},
    {"COMMUTATORE", "STATO.", DaA(0, 1)},
    // The lambda frame, online and offline: a tab per probe, a label per level.
    {"T_Lambda", "SONDA.", DaA(0, ecu::NumeroSonde - 1)},
    {"LambdaOff", "SONDA.", DaA(0, ecu::NumeroSonde - 1)},
    {"T_Lambda", "LTARLAMBDA.", DaA(0, 3)},
    {"LambdaOff", "LTARLAMBDA.", DaA(0, 3)},
    // The identity labels, on the screen and in the fault-memory report.
    {"VISINF", "LABINFC.", DaA(0, 9)},
    // The supply of a fault's context: bits 6 and 7 of its byte.
    {"Diagnostica", "ALIMENTAZIONE.", DaA(0, 3), shell::EstensioneDiagnostica},
};

// A section per member the code builds: each with the keys it reads.
struct SezioniNumerate
{
    const char *prefisso;
    std::vector<int> membri;
    std::vector<const char *> chiavi;
    const char *estensione;
};

const SezioniNumerate Sezioni[] = {
    // The built-in additional parameters: a name and a unit each.
    {"AGGIUNTIVI_", DaA(1, diagnostics::NumeroAggiuntivi), {"NOME", "U_MIS"}, shell::EstensioneDiagnostica},
};

} // namespace chiaviusate

TEST(ChiaviUsate, EveryMemberOfAKeyFamilyBuiltAtRunTimeIsInBothLanguageFiles)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        const platform::ProfileFile file(QStringLiteral(CARTELLA_DATI "/") + QLatin1String(lingua) + QStringLiteral(".L93"));
        for (const chiaviusate::Famiglia &f : chiaviusate::Famiglie) {
            const platform::ProfileFile testi(QStringLiteral(CARTELLA_DATI "/") + QLatin1String(lingua) + QLatin1String(f.estensione));
            for (int n : f.membri) {
                const QString chiave = QLatin1String(f.prefisso) + QString::number(n);
                EXPECT_TRUE(testi.hasKey(QLatin1String(f.sezione), chiave))
                    << lingua << f.estensione << " lacks [" << f.sezione << "] " << chiave.toStdString();
            }
        }
        for (const chiaviusate::SezioniNumerate &f : chiaviusate::Sezioni) {
            const platform::ProfileFile d(QStringLiteral(CARTELLA_DATI "/") + QLatin1String(lingua) + QLatin1String(f.estensione));
            for (int n : f.membri)
                for (const char *chiave : f.chiavi)
                    EXPECT_TRUE(d.hasKey(QLatin1String(f.prefisso) + QString::number(n), QLatin1String(chiave)))
                        << lingua << f.estensione << " lacks [" << f.prefisso << n << "] " << chiave;
        }
        // A set the language does not name by its own text is named by the general one, which
        // shows its LID.
        EXPECT_TRUE(file.readString(QStringLiteral("INTERRUZIONI"), QStringLiteral("INSIEME")).contains(QLatin1String("%1")))
            << lingua;
    }
}

// The sets named by their LID ([INTERRUZIONI] "INSIEME." + two upper-case hexadecimal digits)
// are the same in both languages: a set one language names is named in the other too.
TEST(ChiaviUsate, TheSetsNamedByTheirLidAreTheSameInBothLanguages)
{
    const auto insiemi = [](const char *lingua) {
        const platform::ProfileFile file(QStringLiteral(CARTELLA_DATI "/") + QLatin1String(lingua) + QStringLiteral(".L93"));
        std::set<QString> nomi;
        static const QRegularExpression lid(QStringLiteral("^INSIEME\\.[0-9A-F]{2}$"));
        for (const QString &chiave : file.keys(QStringLiteral("INTERRUZIONI"))) {
            if (!chiave.startsWith(QLatin1String("INSIEME."), Qt::CaseInsensitive))
                continue;
            EXPECT_TRUE(lid.match(chiave).hasMatch()) << lingua << " names a set by " << chiave.toStdString();
            nomi.insert(chiave.toUpper());
        }
        return nomi;
    };
    const std::set<QString> inglese = insiemi("INGLESE");
    EXPECT_FALSE(inglese.empty());
    EXPECT_EQ(inglese, insiemi("ITALIANO"));
}
