// The wiring diagrams' reader program: found only as an executable file of its name, in any
// letter case, in the folder the settings name, the folder trimmed; nothing otherwise.
#include "files/LettoreSchemi.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using files::LettoreNellaCartella;

namespace {

struct Caso
{
    const char *nome;       // the file laid in the folder, "" for none
    bool eseguibile;
    const char *cartella;   // the folder as the settings give it: "%1" is the folder's path
    bool trovato;
};

} // namespace

TEST(LettoreSchemi, OnlyAnExecutableOfItsNameInTheNamedFolder)
{
    const Caso casi[] = {
        {"ACRORD32.EXE", true, "%1", true},
        {"AcroRd32.exe", true, "  %1  ", true},
        {"ACRORD32.EXE", false, "%1", false},
        {"ALTRO.EXE", true, "%1", false},
        {"", false, "%1", false},
        {"ACRORD32.EXE", true, "   ", false},
        {"ACRORD32.EXE", true, "%1/MANCANTE", false},
    };
    for (const Caso &c : casi) {
        const testsupport::TempFolder cartella;
        QString atteso;
        if (*c.nome) {
            const QString nome = QString::fromLatin1(c.nome);
            cartella.write(nome, "reader");
            const QString percorso = cartella.file(nome);
            if (c.eseguibile)
                QFile::setPermissions(percorso, QFile::permissions(percorso) | QFile::ExeOwner);
            atteso = QFileInfo(percorso).absoluteFilePath();
        }
        const QString data = QString::fromLatin1(c.cartella).arg(cartella.path());
        EXPECT_EQ(LettoreNellaCartella(data), c.trovato ? atteso : QString())
            << c.nome << " in \"" << data.toStdString() << '"';
    }
}
