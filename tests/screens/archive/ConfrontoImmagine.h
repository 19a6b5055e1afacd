#pragma once
// The check of an S-record member read from the simulated ECU: srec_info takes the file, and
// the bytes objcopy gives from its first address are the memory's parameter area, each word
// high byte first, record 2 zero (the calibration code is not read from an ECU).
#include "simulator/Memoria.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace provaarchivio {

inline void ConfrontoImmagine(const QString &s19, const ecusim::MemoriaEcu &memoria, const QString &binario)
{
    const QString srecInfo = QStandardPaths::findExecutable(QStringLiteral("srec_info"));
    const QString objcopy = QStandardPaths::findExecutable(QStringLiteral("objcopy"));
    if (srecInfo.isEmpty() || objcopy.isEmpty())
        GTEST_SKIP() << "srec_info or objcopy is not installed";
    QProcess info;
    info.start(srecInfo, {s19});
    ASSERT_TRUE(info.waitForFinished(10000));
    EXPECT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    EXPECT_TRUE(info.readAllStandardOutput().toUpper().contains("0E0000")) << "the data start at 0xE0000";
    QProcess copia;
    copia.start(objcopy, {QStringLiteral("-I"), QStringLiteral("srec"), QStringLiteral("-O"), QStringLiteral("binary"),
                          s19, binario});
    ASSERT_TRUE(copia.waitForFinished(10000));
    ASSERT_EQ(copia.exitCode(), 0) << copia.readAllStandardError().toStdString();
    QByteArray atteso;
    for (int n = 1; n <= 3123; ++n) {
        const std::uint16_t w = n == 2 ? 0 : memoria.Parola(ecusim::MemoriaEcu::IndirizzoRecord(n));
        atteso.append(char(w >> 8)).append(char(w & 0xFF));
    }
    QFile file(binario);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray letto = file.readAll();
    ASSERT_GE(letto.size(), atteso.size());
    EXPECT_EQ(letto.left(atteso.size()).toHex().toStdString(), atteso.toHex().toStdString());
}

} // namespace provaarchivio
