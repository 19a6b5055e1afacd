#pragma once
// What the end-to-end tests of a calibration screen check when a write of its set is not taken
// (refused by the ECU, or never answered): the one notice, the set named and why, no LID.
#include "kline/ListeSeguite.h"
#include "shell/Testi.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace provasensori {

// The notice of kind chiave ([INTERRUZIONI]) told once, naming the set of the write insieme
// and why (the negative answer 22's text, or no answer after the link's attempts), without the
// set's LID in hex.
inline void DettoNonPreso(const QStringList &avvisi, const char *chiave, const QByteArray &insieme, bool senzaRisposta)
{
    ASSERT_EQ(avvisi.size(), 1) << avvisi.join(u'\n').toStdString();
    const QString &a = avvisi[0];
    EXPECT_TRUE(a.startsWith(kline::TestoInterruzione(chiave).section(u'%', 0, 0))) << a.toStdString();
    EXPECT_TRUE(a.contains(kline::NomeInsieme(insieme))) << a.toStdString();
    const QString motivo = senzaRisposta ? kline::TestoInterruzione("MOTIVO.TENTATIVI").arg(kline::TentativiScrittura)
                                         : shell::LeggoTesto(QStringLiteral("ERRORI"), QStringLiteral("22"));
    EXPECT_TRUE(a.contains(motivo)) << a.toStdString();
    // As a word of its own ("CC", "CCH", "0xCC"): a temporary folder's name may hold the letters.
    const QString lid = QString::fromLatin1(insieme.mid(1, 1).toHex().toUpper());
    EXPECT_FALSE(a.contains(QRegularExpression(QStringLiteral("(?<![0-9A-Za-z])(0x)?%1H?(?![0-9A-Za-z])").arg(lid))))
        << a.toStdString();
}

} // namespace provasensori
