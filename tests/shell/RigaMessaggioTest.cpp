// A message line with more than one writer: each clears only its own message, however the
// messages are worded (alike, or the same fallback of a key the language file lacks).
#include "shell/RigaMessaggio.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace rigamessaggiotest {

enum class Messaggio { Rifiuto, Blocco, NonPresi };

TEST(RigaMessaggio, AWriterClearsOnlyItsOwnMessage_TwoMessagesWordedAlikeStayApart)
{
    const QString uguale = QStringLiteral("[T_Impianto] SEGNALAZIONE.5");
    struct Caso
    {
        const char *nome;
        Messaggio primo, secondo;   // shown one after the other, worded alike
        Messaggio tolgo;            // the writer that then takes its message away
        bool resta;                 // the line still shows the words
    };
    const Caso casi[] = {
        {"another's message shown since stays", Messaggio::NonPresi, Messaggio::Rifiuto, Messaggio::NonPresi, true},
        {"the screen's own goes", Messaggio::NonPresi, Messaggio::Rifiuto, Messaggio::Rifiuto, false},
        {"the kit's own goes", Messaggio::Blocco, Messaggio::NonPresi, Messaggio::NonPresi, false},
        {"a third kind never shown takes nothing", Messaggio::Rifiuto, Messaggio::NonPresi, Messaggio::Blocco, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QLabel etichetta;
        shell::RigaMessaggio<Messaggio> riga(etichetta);
        const shell::ParteRiga kit = riga.Parte(Messaggio::NonPresi);
        auto mostro = [&](Messaggio m) {
            if (m == Messaggio::NonPresi)
                kit.Scrivo(uguale);
            else
                riga.Avviso(uguale, m);
        };
        mostro(c.primo);
        mostro(c.secondo);
        ASSERT_EQ(etichetta.text(), uguale);
        if (c.tolgo == Messaggio::NonPresi)
            EXPECT_EQ(kit.Tolgo(), !c.resta);
        else
            EXPECT_EQ(riga.Tolgo(c.tolgo), !c.resta);
        EXPECT_EQ(etichetta.text(), c.resta ? uguale : QString());
        EXPECT_EQ(riga.Mostrato(), c.resta ? std::optional<Messaggio>(c.secondo) : std::nullopt);
    }
}

// A line emptied shows no one's message: a later clear by any writer changes nothing, and
// Svuoto empties whatever is shown.
TEST(RigaMessaggio, AnEmptiedLineShowsNoKind_SvuotoEmptiesWhateverIsShown)
{
    QLabel etichetta;
    shell::RigaMessaggio<Messaggio> riga(etichetta);
    const shell::ParteRiga kit = riga.Parte(Messaggio::NonPresi);
    riga.Avviso(QStringLiteral("x"), Messaggio::Rifiuto);
    kit.Svuoto();
    EXPECT_TRUE(etichetta.text().isEmpty());
    EXPECT_FALSE(riga.Mostrato());
    kit.Scrivo(QStringLiteral("y"));
    riga.Pulisco();
    EXPECT_FALSE(kit.Mostrata());
    EXPECT_FALSE(kit.Tolgo());
}

} // namespace rigamessaggiotest
