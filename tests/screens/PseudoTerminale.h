#pragma once
// The link on the simulated ECU's pseudo-terminal with the real clock, as the screens'
// end-to-end tests bring it up and take it down: the server open and paced at the baud rate,
// its port in the settings of the program folder, the link parameters read, the port plugged
// into the link and the send timer started; then the link closed, the port unplugged, what
// was left to delete deleted and the link's handlers and hooks cleared.
#include "simulator/ServerPty.h"
#include "support/TempFolder.h"

#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace provapty {

inline void CollegoPseudoTerminale(ecusim::ServerPty &server, platform::QtSerialPort &porta,
                                   testsupport::TempFolder &cartella)
{
    platform::setClock(nullptr);
    ASSERT_TRUE(server.apro()) << server.errore().toStdString();
    server.cadenzaBaud = true;
    cartella.write(QStringLiteral("VARODEX93.INI"), ("[SERIALE]\r\nPORTA=" + server.percorsoSlave() + "\r\n").toLatin1());
    cartella.write(QStringLiteral("PARAM5B.INI"), "[5_BAUD]\r\nDistanza_TP=300\r\nTempo_TP=200\r\nW5=0\r\n");
    kline::LeggoParametri5Baud();
    kline::CollegoPorta(&porta);
    kline::AvvioMotoreTimer();
}

inline void ScollegoPseudoTerminale()
{
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kline::CancelloGestori();
    kline::agganci().reset();
}

} // namespace provapty
