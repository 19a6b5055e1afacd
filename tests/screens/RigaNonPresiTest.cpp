// The message line of a screen without boxes to mark: emptied only when it still shows the
// line of the settings not taken that was put there, never for another message that happens to
// read like it.
#include "screens/ScrittureVideata.h"

#include "kline/ListeSeguite.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"

#include <gtest/gtest.h>

namespace riganonpresitest {

TEST(RigaNonPresi, AMessageLineNotPutByTheWritesStaysWhenEverySettingIsTaken)
{
    platform::Form schermo;
    platform::Label riga(&schermo);
    enum class Messaggio { NonPresi };
    shell::RigaMessaggio<Messaggio> linea(riga);
    screens::ScrittureVideata scritture(schermo, 9901, {});
    ASSERT_TRUE(scritture.RigaNonPresi().isEmpty());
    const QString simile = kline::TestoInterruzione("RIGANONPRESE").section(u'%', 0, 0) + QStringLiteral("another message");
    struct Caso { const char *nome; QString mostrato; };
    const Caso casi[] = {
        {"nothing shown", QString()},
        {"another message", QStringLiteral("The ECU did not answer.")},
        {"a message that reads like the line", simile},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        riga.setCaption(c.mostrato);
        screens::SegnoSuRiga(scritture, linea.Parte(Messaggio::NonPresi));
        EXPECT_EQ(riga.Caption(), c.mostrato);
    }
}

} // namespace riganonpresitest
