// The open-loop editors of the online transient screen end to end against the simulated ECU: a
// table block and the delta each one write of the whole set byte for byte with the stay code,
// the untouched values going back as the words that were read.
#include "screens/transients/LineaTranRil.h"

using namespace screens;
using namespace provatranril;

TEST_F(LineaTranRil, OpenLoop_ABlockAndTheDeltaEachOneWriteByteForByte)
{
    // The film-model set of the simulator: the table 900 + 17 c, the strategy on, delta 102.
    Preparo("V93M", Famiglia::FilmModel, 24);
    AproAttivo();
    schermo->Cartelle.setTab(TelaioTranRil::SchedaAnelloAperto);
    schermo->DatoOL(0).setFocus();
    schermo->ParamOL.setRow(1);
    schermo->ParamOL.setCol(3);
    schermo->ParamOL.setColSel(7);
    schermo->ParamOL.setFocus();
    ASSERT_TRUE(schermo->ParametroOL.hasFocus());
    QTest::keyClicks(&schermo->ParametroOL, QStringLiteral(" 150"));
    QTest::keyClick(&schermo->ParametroOL, Qt::Key_Return);
    EXPECT_TRUE(Attendo(1));
    ASSERT_EQ(transitori.scritture.size(), 1);
    QByteArray db("\x3B\xDB", 2);
    for (int c = 0; c < 16; ++c)
        db += Parole({c >= 3 && c <= 7 ? 1536 : 900 + 17 * c});
    db += Parole({1}, 1) + Parole({102});
    EXPECT_EQ(transitori.scritture[0].toHex(' '), db.toHex(' '));
    EXPECT_EQ(schermo->ParamOL.TextMatrix(1, 5), QStringLiteral("150"));
    EXPECT_EQ(p.ParametriOL[5].ValoreFile, 150);

    Casella(schermo->DatoOL(0), QStringLiteral("30"));
    Attendo(2);
    ASSERT_EQ(transitori.scritture.size(), 2);
    EXPECT_EQ(transitori.scritture[1].mid(2, 32).toHex(' '), db.mid(2, 32).toHex(' '));
    EXPECT_EQ(transitori.scritture[1].mid(35, 2).toHex(' '), Parole({307}).toHex(' '));
    EXPECT_EQ(transitori.Record(191), 307);
    EXPECT_EQ(codiciScritture, QList<int>({301, 301}));
}
