// The transient and release values in a parameter file, without a screen: the version the
// values belong to (the ECU's online, the set's own software line offline) and the values the
// restore point keeps and gives back, by family, strategy and version.
#include "ecu/Ambiente.h"
#include "support/TempFolder.h"

#include "ecu/FileLavoro.h"
#include "ecu/transients/FileTransitori.h"
#include "ecu/transients/RipristinoTransitori.h"
#include "kline/StatoLink.h"

#include <QStringList>

using namespace ecu;

namespace {

// Checks which software version governs the transient values of a parameter file, and which of
// those values a restore point saves and returns. Each case selects an edition, which also clears
// the parameters, then sets the link state and calls the functions under test. The results sit in
// state shared by the whole program (parameters, transient state, link state, edition), so SetUp
// and TearDown both reset the transient and link state.
class FileTransitoriEcu : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        statoTransitori().reset();
        kline::stato() = kline::StatoLink();
        // A minimal parameter file: one zero line for each of the NumeroRecord records, so the
        // reader finds the full number of lines.
        QByteArray righe;
        for (int i = 0; i < FileParametri::NumeroRecord; ++i)
            righe += "000000\r\n";
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), righe);
    }
    void TearDown() override
    {
        statoTransitori().reset();
        kline::stato() = kline::StatoLink();
        AmbienteEcu::TearDown();
    }
    QString File() const { return cartella.file(QStringLiteral("ORBMAPPA.TMP")); }
    // The edition is chosen first because the limits depend on modello93(), and the parameters are
    // cleared before the limits are applied to them.
    static void Edizione(const char *testo)
    {
        shell::ImpostoEdizione(QString::fromLatin1(testo));
        parametri().reset();
        ImpostoLimiti(parametri(), shell::edizione().modello93());
    }

    testsupport::TempFolder cartella;
    Parametri &p = parametri();
};

TEST_F(FileTransitoriEcu, Reader_VersionIsTheEcusOnlineAndTheSetsSoftwareLineOffline)
{
    // The offline row gives the ECU version 24 on purpose: the result must be 7, taken from the
    // software line, not 24. The throttle threshold is writable at 9 but not at 8 or 7.
    const struct
    {
        const char *nome;
        bool offline;
        int versioneEcu;
        int versione;
        bool tpsScrivibile;
    } casi[] = {
        {"online at 9", false, 9, 9, true},
        {"online at 8", false, 8, 8, false},
        {"offline, the set's 007", true, 24, 7, false},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        Edizione("93");
        shell::stato().ModoOffline = c.offline;
        kline::stato().VersioneSoftware = c.versioneEcu;
        QStringList letti;
        // The callback stands in for reading the software line. It records the file it was asked
        // about and returns a code whose 007 yields version 7.
        ASSERT_TRUE(PrendoDatiFileTranRil(File(), cartella.file(QStringLiteral("MAPPA.TMP")),
                                          [&letti](const QString &file) {
                                              letti << file;
                                              return QStringLiteral("V93AA007A01");
                                          }));
        // Online the callback must not be called at all; offline it is asked once, for the
        // parameter file itself.
        EXPECT_EQ(letti, c.offline ? QStringList{File()} : QStringList{});
        EXPECT_EQ(VersioneTranRil(), c.versione);
        EXPECT_EQ(SogliaTPSScrivibile(), c.tpsScrivibile);
        // Values just loaded must not count as changes.
        EXPECT_FALSE(ControlloCambiamentiTranRil());
    }
}

TEST_F(FileTransitoriEcu, RestorePoint_KeepsAndGivesBackTheFamilysValues)
{
    const struct
    {
        const char *nome;
        const char *edizione;
        bool conStrategiaOL;
        int versione;
        int colonne;
        bool freddo;        // the cold start and SoglieTranRil(10) kept
        bool anelloAperto;  // the open-loop values kept
        bool vettori;       // the classic vectors and scalars kept (column colonne - 1)
    } casi[] = {
        {"classic offline", "93", false, 7, 16, true, false, true},
        {"classic online at 8", "93", true, 8, 16, false, false, true},
        {"classic online at 9, 3 columns", "93", true, 9, 3, true, false, true},
        {"film model online", "V93M", true, 7, 16, true, true, false},
        {"film model offline", "V93M", false, 7, 16, true, false, false},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        Edizione(c.edizione);
        kline::stato().VersioneSoftware = c.versione;
        p.DatiFreddo.Valore[0] = 11;
        p.SoglieTranRil[10].Valore = 12;
        p.ParametriOL[4].Valore = 13;
        p.SoglieTransitori[std::size_t(c.colonne - 1)].Valore = 14;
        p.SoglieTranRil[1].Valore = 16;     // never part of it
        p.ParametriTR[3].Valore = 17;
        p.SegnaleGiriTranRil.Valore = 1;
        p.DatiRitorno[5].Valore = 18;
        // Carries whether the open-loop strategy takes part and how many columns are saved.
        const EstensioneRipristino estensione{c.conStrategiaOL, c.colonne};
        MemorizzoRipristinoTranRil(p, estensione);
        EXPECT_EQ(p.DatiFreddo.ValoreMemorizzato[0], c.freddo ? 11 : 0);
        EXPECT_EQ(p.SoglieTranRil[10].ValoreMemorizzato, c.freddo ? 12 : 0);
        EXPECT_EQ(p.ParametriOL[4].ValoreMemorizzato, c.anelloAperto ? 13 : 0);
        EXPECT_EQ(p.SoglieTransitori[std::size_t(c.colonne - 1)].ValoreMemorizzato, c.vettori ? 14 : 0);
        // With 3 columns, index 2 is saved and index 3 must stay 0, which catches a copy that runs
        // one column too far.
        if (c.colonne < 16) {
            EXPECT_EQ(p.SoglieTransitori[std::size_t(c.colonne)].ValoreMemorizzato, 0);
        }
        EXPECT_EQ(p.SoglieTranRil[1].ValoreMemorizzato, 0);
        // The film values are the counterpart of the classic vectors: a restore point holds one
        // group or the other, while DatiRitorno is kept in every case.
        EXPECT_EQ(p.ParametriTR[3].ValoreMemorizzato, c.vettori ? 0 : 17);
        EXPECT_EQ(p.DatiRitorno[5].ValoreMemorizzato, 18);

        p.DatiFreddo.Valore[0] = 21;
        p.DatiRitorno[5].Valore = 22;
        p.SoglieTranRil[1].Valore = 23;
        // Restoring must apply the same selection as saving. Online at 8 the cold start was not
        // saved, so 21 has to survive instead of being overwritten by the empty copy's 0.
        RipristinoValoriTranRil(p, estensione);
        EXPECT_EQ(p.DatiFreddo.Valore[0], c.freddo ? 11 : 21);
        EXPECT_EQ(p.DatiRitorno[5].Valore, 18);
        EXPECT_EQ(p.SoglieTranRil[1].Valore, 23);
    }
}

} // namespace
