// The settings file as an editor may save it: with a UTF-8 byte-order mark before its first
// section. Every setting of it is read, and the start-up's completion of the defaults adds
// none of them a second time.
#include "ShellFixture.h"
#include "shell/File.h"
#include "shell/Testi.h"
#include "platform/ProfileFile.h"

using namespace shell;

using Impostazioni = ShellTest;

TEST_F(Impostazioni, ByteOrderMarkedSettingsFile_ReadWholeAndCompletedWithOneSerialSection)
{
    programma.write(QStringLiteral("ITALIANO.L93"), "[TASTI]\r\nSI=S\xC3\xAC\r\n");
    programma.write(QStringLiteral("VARODEX93.INI"),
                    "\xEF\xBB\xBF[SERIALE]\r\nPORTA=COM3\r\n[IMPOSTAZIONI]\r\nLINGUA=ITALIANO\r\n");
    EXPECT_EQ(FileImpostazioni().readString(QStringLiteral("SERIALE"), QStringLiteral("PORTA")), QStringLiteral("COM3"));
    ScelgoLingua();
    EXPECT_EQ(stato().Lingua, QStringLiteral("ITALIANO"));

    CreoFileImpostazioni();
    const QByteArray scritto = programma.read(QStringLiteral("VARODEX93.INI"));
    EXPECT_EQ(scritto.count("[SERIALE]"), 1) << scritto.constData();
    EXPECT_EQ(scritto.count("[IMPOSTAZIONI]"), 1) << scritto.constData();
    EXPECT_TRUE(scritto.startsWith("\xEF\xBB\xBF[SERIALE]\r\nPORTA=COM3\r\n")) << scritto.constData();
    EXPECT_EQ(FileImpostazioni().readString(QStringLiteral("SERIALE"), QStringLiteral("PORTA")), QStringLiteral("COM3"));
    EXPECT_EQ(FileImpostazioni().readString(QStringLiteral("IMPOSTAZIONI"), QStringLiteral("LINGUA")),
              QStringLiteral("ITALIANO"));
}
