#pragma once
// The frame trace "MESSAGGI.TXT" of the KPW edition: every frame sent or received, one line
// of upper-case hex bytes separated by spaces. Security-access key and seed bytes (and the
// checksum of their frames, which would betray their sum) are written as "XX". Lines that
// are not a frame of the conversation begin with "--".
#include <QByteArray>
#include <QString>

namespace kline {

// The line the trace writes for a frame.
QString RigaTraccia(const QByteArray &trama);

// Appends the frame to "MESSAGGI.TXT" in the KPW edition; otherwise does nothing. The file is
// kept open and reopened for appending when it was closed.
void TraccioTrama(const QByteArray &trama);

// A frame the cutter dropped, as "-- dropped (<reason>): <bytes>", masked as above.
void TraccioScarto(const QByteArray &byte, const QString &motivo);

// A line about the link itself (why a rebuild started, a queue given up), as "-- <text>".
void TraccioEvento(const QString &testo);

// Closes the trace file (the exit option).
void ChiudoTraccia();

} // namespace kline
