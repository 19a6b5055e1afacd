// A refusal shown in capitals keeps the files it names as they are on disk.
#include "platform/Paths.h"
#include "programming/RifiutoMaiuscolo.h"
#include "shell/File.h"

#include <gtest/gtest.h>

namespace {

struct CasoMaiuscolo
{
    const char *nome;
    // Carries paths in their shown form, while percorsi lists the same files as plain paths, so
    // the function under test has to match the two forms itself.
    QString testo;
    QStringList percorsi;
    QString atteso;
};

// Rows build both the sentence and the expected text through this helper, so the two agree
// whatever separators the platform's shown form uses.
QString Mostrato(const QString &percorso)
{
    return shell::PercorsoMostrato(platform::nativePath(percorso));
}

} // namespace

TEST(RifiutoMaiuscolo, UpperCasesTheSentenceAndKeepsTheFilesItNames)
{
    const QString set = QStringLiteral("/tmp/Archivio/Fiat Punto/set1.F93");
    const QString cartella = QStringLiteral("/tmp/Archivio/Fiat Punto");
    const QString mappa = QStringLiteral("/tmp/Archivio/mappa.a93");
    // In the row that lists cartella before set, the folder is a prefix of the file: keeping only
    // the folder's stretch would give SET1.F93 instead of set1.F93. An empty string matches at
    // every position, so the empty path's row expects plain capitals.
    const CasoMaiuscolo casi[] = {
        {"no file named", QStringLiteral("The engine is running: stop it."), {}, QStringLiteral("THE ENGINE IS RUNNING: STOP IT.")},
        {"a file named once", Mostrato(set) + QStringLiteral(" cannot be sent: line 3 is damaged."), {set},
         Mostrato(set) + QStringLiteral(" CANNOT BE SENT: LINE 3 IS DAMAGED.")},
        {"a file named twice, among other words", QStringLiteral("see ") + Mostrato(set) + QStringLiteral(" and ") + Mostrato(set),
         {set}, QStringLiteral("SEE ") + Mostrato(set) + QStringLiteral(" AND ") + Mostrato(set)},
        {"a folder and a file in it: the file kept whole", QStringLiteral("in ") + Mostrato(set), {cartella, set},
         QStringLiteral("IN ") + Mostrato(set)},
        {"two files", Mostrato(set) + QStringLiteral(" or ") + Mostrato(mappa), {set, mappa},
         Mostrato(set) + QStringLiteral(" OR ") + Mostrato(mappa)},
        {"a file the text does not name", QStringLiteral("missing"), {mappa}, QStringLiteral("MISSING")},
        {"an empty path names nothing", QStringLiteral("a b"), {QString()}, QStringLiteral("A B")},
        {"accented letters", QStringLiteral("non è così"), {}, QStringLiteral("NON È COSÌ")},
    };
    // The check is not fatal, so the rows after a mismatch still run, and nome tells which one
    // failed.
    for (const CasoMaiuscolo &c : casi)
        EXPECT_EQ(programming::RifiutoMaiuscolo(c.testo, c.percorsi), c.atteso) << c.nome;
}
