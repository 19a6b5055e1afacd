// A save of the installation set that fails tells the file and the reason.
#include "AmbienteImpianto.h"

#include "shell/File.h"
#include "shell/Testi.h"
#include "support/PercorsoMostrato.h"

#include <QDir>

using namespace screens;
using namespace provaimpianto;

namespace {

// Makes the save of the installation set fail in two ways, with the map file missing and with the
// working copy's name taken, then checks the message built afterwards. SalvoParametriImpianto
// returns false and leaves a reason behind; ConMotivoFile puts it in brackets after the caller's
// text and uses it up. After each failure the parameter file must still hold its starting bytes.
class MotiviFile : public AmbienteImpianto
{
};

TEST_F(MotiviFile, FailedSave_GivesTheFileAndTheReasonOnceAndKeepsTheFiles)
{
    const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    struct Caso { const char *nome; std::function<void()> preparo; QString motivo; };
    const auto mostrato = [](const QString &file) { return testsupport::PercorsoMostrato(file); };
    // The text has a second placeholder whose content is not fixed here, so the expected reason is
    // cut just before %2 and only the file name is filled in.
    const QString nonScritto = shell::TestoSegnalazioni("FILE_NON_SCRITTO");
    const Caso casi[] = {
        {"missing map file", [this] { QFile::remove(Mappe()); }, shell::TestoSegnalazioni("FILE_MANCANTE").arg(mostrato(Mappe()))},
        // The working copy's name is taken by a folder that cannot be removed.
        {"copy refused", [this] { cartella.write(QStringLiteral("ORBMAPPA.TMP.SAV/x"), "x"); },
         nonScritto.left(nonScritto.indexOf(QLatin1String("%2"))).arg(mostrato(Parametri()))},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        CreoFileLavoro(cartella);
        c.preparo();
        p.CilindrataMotore.Valore = 1800;
        // A stale reason is planted so that the check for "old" fails if the save leaves it
        // standing.
        shell::RegistroErroreFile(QStringLiteral("an old reason"));
        EXPECT_FALSE(SalvoParametriImpianto(Parametri(), Mappe()));
        const QString messaggio = shell::ConMotivoFile(QStringLiteral("not saved"));
        EXPECT_TRUE(messaggio.startsWith(QStringLiteral("not saved (")) && messaggio.endsWith(u')')) << messaggio.toStdString();
        EXPECT_FALSE(messaggio.contains(QStringLiteral("old"))) << messaggio.toStdString();
        EXPECT_TRUE(messaggio.contains(c.motivo)) << messaggio.toStdString();
        // Used once.
        EXPECT_EQ(shell::ConMotivoFile(QStringLiteral("not saved")), QStringLiteral("not saved"));
        EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
        QDir(cartella.file(QStringLiteral("ORBMAPPA.TMP.SAV"))).removeRecursively();
    }
}

} // namespace
