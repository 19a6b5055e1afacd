// The diagnostics screen laid out as the installer sees it, with stored faults, in both
// languages: every text fits, nothing overlaps and each enabled button has its own Alt letter.
#include "DifettiDisposizione.h"
#include "SchermoDiagnostica.h"

#include <QFile>

using provadiagnostica::SchermoDiagnostica;

TEST_F(SchermoDiagnostica, Layout_TextsFitNothingOverlapsEachButtonItsOwnAltLetter)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        SCOPED_TRACE(lingua);
        const QString d93 = QLatin1String(lingua) + QStringLiteral(".D93");
        QFile::remove(ambiente->cartella.file(d93));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CARTELLA_DATI "/") + d93, ambiente->cartella.file(d93)));
        provaschermi::Lingua(ambiente->cartella, QLatin1String(lingua));
        Apro();
        schermo->show();
        ASSERT_TRUE(schermo->MemErrori.isEnabled()) << "the report is there to be made";
        const QStringList difetti = provaschermi::DifettiDisposizione(*schermo);
        EXPECT_TRUE(difetti.isEmpty()) << difetti.join(QLatin1Char('\n')).toStdString();
        delete schermo.data();
    }
}
