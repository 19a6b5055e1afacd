// The installation words a confirmed line write carries, into the working parameter file: the
// bytes of 163 and 164 into their records' low bytes, the displacement into 166, a file that
// already holds them left untouched, and what is refused (another payload, a damaged or
// missing file) leaving the file as it was.
#include "ecu/Ambiente.h"
#include "support/Hex.h"
#include "support/TempFolder.h"

#include "ecu/FileLavoro.h"
#include "ecu/automapping/CopieLight.h"

#include <QFileInfo>

using namespace ecu;

namespace {

class CopieLight : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        Scrivo();
    }
    // Records 163 0x1219, 164 0x22 and 166 1598, the others 0.
    void Scrivo()
    {
        QByteArray parametri;
        for (int i = 1; i <= FileParametri::NumeroRecord; ++i)
            parametri += FormaStandard(i == 163 ? 0x1219 : i == 164 ? 0x22 : i == 166 ? 1598 : 0) + "\r\n";
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), parametri);
    }
    QString Parametri() const { return cartella.file(QStringLiteral("ORBMAPPA.TMP")); }
    QByteArray Testo(int n) const { return FileRecord(Parametri(), FileRecord::Apertura::Lettura).Testo(n); }
    QByteArray Tutto() const { return FileRecord(Parametri(), FileRecord::Apertura::Lettura).Tutto(); }

    testsupport::TempFolder cartella;
};

TEST_F(CopieLight, TheWriteDecoded_OnlyAWholeLineWrite)
{
    const auto i = InstallazioneScrittaLight(Hex("3bd0" "70110100" "6079feff" "5e01" "ffff" "ff" "02"));
    ASSERT_TRUE(i.has_value());
    EXPECT_EQ(i->Cilindrata, 0xFFFF);
    EXPECT_EQ(i->AbilSensori, 0xFF);
    EXPECT_EQ(i->ConfigSensori, 0x02);
    for (const char *altra : {"3bd0" "70110100" "6079feff" "5e01" "3e06" "19", "3b7c0004", "3bd1" "70110100" "6079feff" "5e01" "3e06" "19" "22", ""})
        EXPECT_FALSE(InstallazioneScrittaLight(Hex(altra)).has_value()) << altra;
}

TEST_F(CopieLight, TheFileTakesWhatTheWriteCarried_HighBytesKept_ALikeFileUntouched)
{
    struct Caso
    {
        InstallazioneLight scritta;
        const char *r163, *r164, *r166;
        bool cambiato;
    };
    const Caso casi[] = {
        {{0x19, 0x22, 1598}, "004633", "000034", "001598", false},   // what the file holds
        {{0xFF, 0x22, 1598}, "004863", "000034", "001598", true},    // every sensor byte: 0x12FF
        {{0x19, 0x20, 1600}, "004633", "000032", "001600", true},
        {{0x19, 0x22, 0xFFFF}, "004633", "000034", "-00001", true},  // the signed form of the word
    };
    for (const Caso &c : casi) {
        Scrivo();
        const QByteArray prima = Tutto();
        bool cambiato = !c.cambiato;
        ASSERT_TRUE(RiportoInstallazioneLight(Parametri(), c.scritta, &cambiato));
        EXPECT_EQ(cambiato, c.cambiato);
        EXPECT_EQ(Testo(163), QByteArray(c.r163));
        EXPECT_EQ(Testo(164), QByteArray(c.r164));
        EXPECT_EQ(Testo(166), QByteArray(c.r166));
        EXPECT_EQ(Tutto().size(), prima.size());
        if (!c.cambiato) {
            EXPECT_EQ(Tutto(), prima);
        }
    }
}

TEST_F(CopieLight, ADamagedOrMissingFile_Refused_NothingWritten)
{
    FileRecord(Parametri()).Scrivo(164, "00AB00");
    const QByteArray prima = Tutto();
    bool cambiato = true;
    EXPECT_FALSE(RiportoInstallazioneLight(Parametri(), {0xFF, 0x02, 1600}, &cambiato));
    EXPECT_FALSE(cambiato);
    EXPECT_EQ(Tutto(), prima);
    EXPECT_FALSE(RiportoInstallazioneLight(cartella.file(QStringLiteral("MANCA.TMP")), {0xFF, 0x02, 1600}));
    EXPECT_FALSE(QFileInfo::exists(cartella.file(QStringLiteral("MANCA.TMP"))));
}

} // namespace
