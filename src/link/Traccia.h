#pragma once
// The frame trace "MESSAGGI.TXT" of the KPW edition: every frame sent or received, one line
// of upper-case hex bytes separated by spaces. Security-access key and seed bytes (and the
// checksum of their frames, which would betray their sum) are written as "XX".
#include <QByteArray>
#include <QString>

namespace kline {

// The line the trace writes for a frame.
QString RigaTraccia(const QByteArray &trama);

// Appends the frame to "MESSAGGI.TXT" in the KPW edition; otherwise does nothing. The file is
// kept open and reopened for appending when it was closed.
void TraccioTrama(const QByteArray &trama);

// Closes the trace file (the exit option).
void ChiudoTraccia();

} // namespace kline
