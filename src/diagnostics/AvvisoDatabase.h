#pragma once
// A screen's watch over the diagnostics database: a build of the fault-code table that could
// not read it (at link-up, or the screen's own for an offline set) leaves the screen's
// diagnosis options to the program's own table, so it is told, naming the file and the
// reason, once for the screen's opening. The notice goes to the main window, which shows it
// once the event in hand is over (never inside an answer).
#include "shell/Testi.h"

#include <QString>

namespace diagnostics {

// The text of key in section filled with the database file that the last build of the table
// could not read (%1, as the installer reads a path) and why (%2): the one way the diagnostics
// screen and the others say it.
QString TestoDatabaseNonLetto(const QString &sezione, const QString &chiave,
                              const QString &estensione = QString::fromLatin1(shell::EstensioneInterfaccia));

// At the diagnostics screen's opening: a diagnostics database that a build of the table found
// damaged, set aside and rebuilt is told once, with the file, the copy of the damaged one and
// how many of the fault codes the rebuilt file gave ([SEGNALAZIONI] "DIAGNOSTICA_RIPARATA"); nothing
// when none was repaired since it was last told.
void SegnaloDatabaseRiparato();

class AvvisoDatabase
{
public:
    // After a build of the table, or at the screen's opening: a database the last build could
    // not read is told, the first time only ([SEGNALAZIONI] "DIAGNOSTICA_NON_LETTA").
    void Segnalo();

private:
    bool segnalato_ = false;
};

} // namespace diagnostics
