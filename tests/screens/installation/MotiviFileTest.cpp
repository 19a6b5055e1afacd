// A save of the installation set that fails tells the system's reason.
#include "AmbienteImpianto.h"

#include "shell/File.h"

#include <QDir>

using namespace screens;
using namespace provaimpianto;

namespace {

class MotiviFile : public AmbienteImpianto
{
};

TEST_F(MotiviFile, FailedSave_GivesTheSystemsReasonOnceAndKeepsTheFiles)
{
    const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    struct Caso { const char *nome; std::function<void()> preparo; QString motivo; };
    const Caso casi[] = {
        {"missing map file", [this] { QFile::remove(Mappe()); }, QStringLiteral("No such file or directory")},
        // The working copy's name is taken by a folder that cannot be removed.
        {"copy refused", [this] { cartella.write(QStringLiteral("ORBMAPPA.TMP.SAV/x"), "x"); }, QString()},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        CreoFileLavoro(cartella);
        c.preparo();
        p.CilindrataMotore.Valore = 1800;
        shell::RegistroErroreFile(QStringLiteral("an old reason"));
        EXPECT_FALSE(SalvoParametriImpianto(Parametri(), Mappe()));
        const QString messaggio = shell::ConMotivoFile(QStringLiteral("not saved"));
        EXPECT_TRUE(messaggio.startsWith(QStringLiteral("not saved (")) && messaggio.endsWith(u')')) << messaggio.toStdString();
        EXPECT_FALSE(messaggio.contains(QStringLiteral("old"))) << messaggio.toStdString();
        if (!c.motivo.isEmpty()) {
            EXPECT_TRUE(messaggio.contains(c.motivo)) << messaggio.toStdString();
        }
        // Used once.
        EXPECT_EQ(shell::ConMotivoFile(QStringLiteral("not saved")), QStringLiteral("not saved"));
        EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
        QDir(cartella.file(QStringLiteral("ORBMAPPA.TMP.SAV"))).removeRecursively();
    }
}

} // namespace
