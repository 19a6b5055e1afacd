#pragma once
// What a programming screen's stub view is expected to record, written down before the
// language file of the test exists: an event with, where it shows a text, the section and
// key of that text, resolved when the test runs (with the edition's extensions in place of
// the markers "Axx" and "Fxx").
#include <QString>
#include <QStringList>

#include <vector>

namespace provadownload {

struct EventoAtteso
{
    const char *evento;             // "Segnalazione", "Segnalazione1", "BarraNascosta"...
    const char *sezione = nullptr;  // the text shown, if any
    const char *chiave = nullptr;
};

// The events as the stub view records them.
QStringList Risolvo(const std::vector<EventoAtteso> &eventi);

// The recorded events without the progress-bar values ("Barra n").
QStringList SenzaBarra(const QStringList &eventi);

} // namespace provadownload
