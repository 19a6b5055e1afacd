// The self-adaptivity maps in their files: the enable word, M and Q, the cells' words through
// both readers and writers, the axes, the refusals, the change test after a save, and line 1
// against a second, plainly written checksum.
#include "AmbienteArricchim.h"

#include "ecu/FileLavoro.h"
#include "shell/Conversioni.h"
#include "shell/File.h"

#include <QFileInfo>

using namespace screens;
using namespace provaarricchim;
using M = MappaArricchim;

namespace {

// Tests share this fixture's set helpers. The two halves of a set live apart: the .M93 parameter
// file in the test folder, the map file under the program path with the edition's own extension.
class FileArricchim : public AmbienteArricchim
{
protected:
    // A set of the archive: parameter file and map file of one base name.
    QString Set(const char *estensione) const
    {
        return cartella.file(QStringLiteral("SET") + QString::fromLatin1(estensione));
    }
    // QFile::copy does not overwrite an existing target and its result is not looked at here, so a
    // set has to be created before its files are edited, not after.
    void CreoSet() const
    {
        QFile::copy(cartella.file(QStringLiteral("ORBMAPPA.TMP")), Set(".M93"));
        QFile::copy(Mappe(), shell::PercorsoProgramma(QStringLiteral("SET") + shell::edizione().EstMappe));
    }
    int Intero(int riga) const { return Riga(riga).toInt(); }
};

// The online reader takes line 2 by bits 0 and 2 (the table), 1 and 3 (the self-adaptivity),
// whatever else is set; the offline reader by the enable byte's masks, bits 4 to 7 clear too
// (0x1F: both on online, both off offline).
TEST_F(FileArricchim, EnableWord_TheOnlineReaderByItsBits_TheOfflineReaderByTheMasks)
{
    // Both bits of a pair are needed online: 7 has bits 0 and 2, so the table is on, but bit 1
    // without bit 3 leaves the self-adaptivity off. 0x4A has bits 1 and 3 plus bit 6, so it counts
    // online and is rejected offline.
    struct Caso
    {
        int riga2;
        bool tabella, autoadattativita;
        // The enrichment tab stays in front (1) while the table is on. With the self-adaptivity
        // alone the front tab becomes 0, and with neither it becomes 2.
        int scheda;     // in front after the online reader, the enrichment tab in front before it
        bool tabellaOff, autoadattativitaOff;
    } const casi[] = {{15, true, true, 1, true, true},     {0x1F, true, true, 1, false, false},
                      {0x15, true, false, 1, false, false}, {0x25, true, false, 1, false, false},
                      {5, true, false, 1, true, false},     {10, false, true, 0, false, true},
                      {0, false, false, 2, false, false},   {7, true, false, 1, true, false},
                      {0x4A, false, true, 0, false, false}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.riga2);
        Riga(2, c.riga2);
        // The reader turns tabs off and may move the front one, so each case starts again from the
        // same view; otherwise a result could be left over from the case before.
        vista.schedaAbilitata = {true, true, true};
        vista.scheda = SchedaArricchimento;
        ASSERT_TRUE(PrendoDatiFileOnline(vista, Mappe()));
        EXPECT_EQ(p.AbilArricchimento[0].Valore, c.tabella);
        EXPECT_EQ(p.AbilArricchimento[1].Valore, c.autoadattativita);
        EXPECT_EQ(vista.spuntata[CasellaArricchim::AbilTab], c.tabella);
        EXPECT_EQ(vista.abilitata[CasellaArricchim::AbilMB], c.tabella);
        EXPECT_EQ(vista.grigliaAbilitata[1], c.tabella);
        EXPECT_EQ(vista.schedaAbilitata[SchedaBenzina], c.autoadattativita);
        EXPECT_EQ(vista.schedaAbilitata[SchedaArricchimento], c.tabella);
        EXPECT_EQ(vista.scheda, c.scheda);
        EXPECT_FALSE(vista.Ha("ClickDaCodice"));
        ASSERT_TRUE(PrendoDatiFileOffline(Mappe(), true));
        // The offline reader sets the four copies of a flag alike, so right after a read there is
        // no difference between the value and its saved, previous and file copies.
        for (std::size_t i = 0; i < 2; ++i) {
            const auto &f = p.AbilArricchimento[i];
            const double atteso = i == 0 ? c.tabellaOff : c.autoadattativitaOff;
            EXPECT_EQ(f.Valore, atteso);
            EXPECT_EQ(f.ValoreSalvato, atteso);
            EXPECT_EQ(f.ValorePrecedente, atteso);
            EXPECT_EQ(f.ValoreFile, atteso);
        }
    }
}

// Online both flags on keep every other bit of the word, one flag gives its bits alone, none 0;
// offline the flags shown alone are written, every other bit cleared: 15, 5, 10 or 0.
TEST_F(FileArricchim, Saves_EnableWord_OnlineKeepsOtherBitsWithBothOn_OfflineWritesTheFlagsShownAlone)
{
    // With 0x07 and the table alone, bit 1 is dropped and 5 is written by both saves. With 0x1F
    // and both flags on, bit 4 survives online (0x1F) and is cleared offline (15).
    struct Caso
    {
        int riga2;
        bool tabella, autoadattativita;
        int online, offline;
    } const casi[] = {{0x1F, true, true, 0x1F, 15}, {0x1F, true, false, 5, 5}, {0x1F, false, true, 10, 10},
                      {0x1F, false, false, 0, 0},   {0x15, true, false, 5, 5}, {0x07, true, false, 5, 5},
                      {15, true, true, 15, 15},     {0x07, false, false, 0, 0}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.riga2);
        SCOPED_TRACE(c.online);
        Riga(2, c.riga2);
        Abilitazioni(c.tabella, c.autoadattativita);
        ASSERT_TRUE(SalvoTaratureOnline());
        EXPECT_EQ(Intero(2), c.online);
        Riga(2, c.riga2);
        ASSERT_TRUE(SalvoTaratureOffline(vista, Mappe()));
        EXPECT_EQ(Intero(2), c.offline);
    }
}

// A map file whose records no longer agree with its line 1 (a digit changed on disk): neither
// save writes into it, so no fresh checksum makes the change sound; the reason names the file.
TEST_F(FileArricchim, Saves_IntoAMapFileNotWhole_Refused_TheFileAsItWas)
{
    provaimpianto::ScrivoRecord(Mappe(), 400, 1234);   // line 1 not brought up to date
    // The copy is taken after the damage, so the comparisons below show that a refused save
    // neither repairs nor touches a single byte.
    const QByteArray prima = cartella.read(QStringLiteral("MAPPA.TMP"));
    const QString atteso = shell::PercorsoMostrato(Mappe()) + QStringLiteral(" is not a whole map file");
    EXPECT_FALSE(SalvoTaratureOnline());
    EXPECT_TRUE(shell::UltimoErroreFile().contains(atteso)) << shell::UltimoErroreFile().toStdString();
    EXPECT_EQ(cartella.read(QStringLiteral("MAPPA.TMP")), prima);
    // A refused save must not mark the maps as modified, since nothing reached the file.
    EXPECT_FALSE(shell::stato().MappeModificate);
    EXPECT_FALSE(SalvoTaratureOffline(vista, Mappe()));
    EXPECT_TRUE(shell::UltimoErroreFile().contains(atteso)) << shell::UltimoErroreFile().toStdString();
    EXPECT_EQ(cartella.read(QStringLiteral("MAPPA.TMP")), prima);
}

TEST_F(FileArricchim, OnlineSave_MAndQ_SplitIntoSignedHighAndLowWords)
{
    // A 32-bit value becomes two signed 16-bit words. 40000 is 0x00009C40: high word 0, low word
    // 40000 - 65536 = -25536. -65537 is 0xFFFEFFFF: high word -2, low word -1.
    struct Caso
    {
        double valore;
        int alta, bassa;
    } const casi[] = {{-1, -1, -1}, {65536, 1, 0}, {40000, 0, -25536}, {-65537, -2, -1}, {0, 0, 0}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.valore);
        p.ValoriAutoadattativita[0].Valore = c.valore;
        // Q gets the opposite sign of M, so a save that mixed up the two values would show in the
        // low words, except where both are zero or have equal low halves.
        p.ValoriAutoadattativita[1].Valore = -c.valore;
        ASSERT_TRUE(SalvoTaratureOnline());
        EXPECT_EQ(Intero(17), c.alta);
        EXPECT_EQ(Intero(18), c.bassa);
        // Going through 64 bits and then unsigned 32 bits gives two's complement without overflow.
        // For 40000, -40000 is 0xFFFF63C0, whose low half 0x63C0 is 25536; a half above 32767 has
        // 65536 taken off on the next line.
        const int bassaQ = int(std::uint32_t(-std::int64_t(c.valore)) & 0xFFFF);
        EXPECT_EQ(Intero(20), bassaQ > 32767 ? bassaQ - 65536 : bassaQ);
        EXPECT_TRUE(shell::stato().MappeModificate);
    }
}

TEST_F(FileArricchim, Cells_ReadShownAndWrittenBackAsTheirWords)
{
    // Petrol is shown as word x tick / 1000: 1003 at 8.0 gives 8.024, shown 8.02. Enrichment is
    // the percentage away from 1024: 1075 gives 4.98, shown 5. 1600 would be 56.25, outside the
    // -50 to 50 range, and is shown as 0.
    struct Caso
    {
        double tick;
        M mappa;
        int parola;
        QString testo;
    } const casi[] = {
        {8.0, M::Benzina, 1000, QStringLiteral("8.00")},     {6.510417, M::Benzina, 1000, QStringLiteral("6.51")},
        {6.510417, M::Benzina, 1002, QStringLiteral("6.52")}, {8.0, M::Benzina, 1003, QStringLiteral("8.02")},
        {8.0, M::Arricchimento, 1075, QStringLiteral("5")},  {8.0, M::Arricchimento, 1536, QStringLiteral("50")},
        {8.0, M::Arricchimento, 1600, QStringLiteral("0")},  {8.0, M::Arricchimento, 1030, QStringLiteral("1")},
        {8.0, M::Stato, 4, QStringLiteral("4")},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.parola);
        shell::edizione().TickCentralina = c.tick;
        const int riga = ecu::FileMappe::RigaCella(int(c.mappa) + 1, 3, 7);
        Riga(riga, c.parola);
        ASSERT_TRUE(PrendoDatiFileOnline(vista, Mappe()));
        EXPECT_EQ(vista.testo[std::size_t(c.mappa)][3][7], c.testo);
        // The shown text alone could not give this word back: 1 % converts to 1034, not to the
        // 1030 that was read. An unedited cell therefore has to keep its original word.
        EXPECT_EQ(ParoleRigaGriglia(vista, c.mappa, 3)[7], c.parola);
        ASSERT_TRUE(PrendoDatiFileOffline(Mappe(), true));
        // The line is cleared after the read, so the save can only pass by writing the word
        // itself, not by leaving the old line alone.
        Riga(riga, 0);
        for (int r = 0; r < 16; ++r)
            for (int col = 0; col < 16; ++col)
                vista.testo[2][std::size_t(r)][std::size_t(col)] = QString::number(s.MappaStatoOff[std::size_t(r)][std::size_t(col)]);
        ASSERT_TRUE(SalvoTaratureOffline(vista, Mappe()));
        EXPECT_EQ(Intero(riga), c.parola);
    }
}

TEST_F(FileArricchim, Cells_LineWithoutAWholeNumberRefusedAtItsLine_OnlineAndOffline)
{
    // Both texts fill the six characters of a record, so only their content is at fault: a letter
    // in the first enrichment cell, a decimal point in the first petrol cell.
    for (auto [riga, testo] : {std::pair{337, "0012A0"}, std::pair{81, "12.500"}}) {
        // The good text is kept and put back at the end of the pass, so the second case fails at
        // its own line and not at the first one's.
        const QByteArray sano = ecu::FileRecord(Mappe(), ecu::FileRecord::Apertura::Lettura).Testo(riga);
        ecu::FileRecord(Mappe()).Scrivo(riga, testo);
        EXPECT_FALSE(PrendoDatiFileOnline(vista, Mappe())) << riga;
        ASSERT_TRUE(shell::UltimaCausaFile().has_value());
        EXPECT_EQ(shell::UltimaCausaFile()->riga, riga);
        // The 7 is a marker: a refused offline read must leave the value already in memory, not a
        // half-read map.
        s.MappaArricchimentoOff[0][0].Valore = 7;
        EXPECT_FALSE(PrendoDatiFileOffline(Mappe(), true)) << riga;
        EXPECT_EQ(s.MappaArricchimentoOff[0][0].Valore, 7) << riga;
        ecu::FileRecord(Mappe()).Scrivo(riga, sano);
    }
    // Without the rpm signal the tabs are left as they were.
    p.SegnaleGiri.Valore = 2;
    vista.schedaAbilitata = {true, true, true};
    // A zero word would normally turn the tabs off. The grid's own enabling still follows the
    // word, as the last check of this test shows.
    Riga(2, 0);
    ASSERT_TRUE(PrendoDatiFileOnline(vista, Mappe()));
    EXPECT_EQ(vista.schedaAbilitata, (std::array<bool, 3>{true, true, true}));
    EXPECT_FALSE(vista.grigliaAbilitata[1]);
}

TEST_F(FileArricchim, Cells_EditedOffline_Converted)
{
    Riga(337, 1600);
    Riga(81, 1002);
    ASSERT_TRUE(PrendoDatiFileOffline(Mappe(), true));
    // The factor 1600 is shown as 0, so a typed 5 differs from what is shown and is converted:
    // 1024 x 1.05 = 1075.2, written as 1075.
    s.MappaArricchimentoOff[0][0].Valore = 5;       // typed over a factor shown as 0 %
    // 4.00 x 1000 / 6.510417 is 614.4, written as 614, so this test relies on the environment's
    // tick being 6.510417; with 8.0 the word would be 500.
    s.MappaBenzina[0][0].Valore = 4.00;
    ASSERT_TRUE(SalvoTaratureOffline(vista, Mappe()));
    EXPECT_EQ(Intero(337), 1075);
    EXPECT_EQ(Intero(81), 614);
}

// Several words share one shown text, so ParolaDi must return the old word when the number still
// equals what that word shows. The whole 16-bit range is walked at both ticks, including
// enrichment words outside the range that are shown as 0.
TEST_F(FileArricchim, Words_EveryWordReadThenComposedUnchanged_GivesTheSameWord)
{
    for (double tick : {6.510417, 8.0}) {
        shell::edizione().TickCentralina = tick;
        for (int parola = 0; parola <= 0xFFFF; ++parola) {
            for (M m : {M::Benzina, M::Arricchimento}) {
                const double numero = shell::ConvertoTestoInNumero(TestoCella(m, ValoreMostrato(m, parola)));
                ASSERT_EQ(ParolaDi(m, numero, parola), parola) << int(m) << " " << tick;
                // CellaPiano carries the original word inside the cell, so this form needs no
                // separate old word to reach the same result.
                ASSERT_EQ(ParolaDi(m, CellaPiano(m, std::uint16_t(parola))), parola);
            }
        }
    }
}

TEST_F(FileArricchim, Words_EditedCell_Converted)
{
    // Results are limited as well as converted: 1000 at tick 8.0 would be 125000 and stops at
    // 65535, and -1 stops at 0. For enrichment 12.5 gives 1024 x 1.125 = 1152.
    struct Caso
    {
        double tick;
        M mappa;
        double numero;
        std::uint16_t atteso;
    } const casi[] = {{6.510417, M::Benzina, 4.00, 614}, {8.0, M::Benzina, 4.00, 500},
                      {8.0, M::Arricchimento, -50, 512},  {8.0, M::Arricchimento, 0, 1024},
                      {8.0, M::Arricchimento, 50, 1536},  {8.0, M::Arricchimento, 12.5, 1152},
                      {8.0, M::Arricchimento, 5, 1075},   {8.0, M::Benzina, 1000, 65535},
                      {8.0, M::Benzina, -1, 0}};
    for (const Caso &c : casi) {
        shell::edizione().TickCentralina = c.tick;
        // The old word 1100 shows none of the numbers in the table, so it must not influence the
        // result; the call without an old word has to agree.
        EXPECT_EQ(ParolaDi(c.mappa, c.numero, 1100), c.atteso) << c.numero;
        EXPECT_EQ(ParolaDi(c.mappa, c.numero), c.atteso) << c.numero;
    }
    shell::edizione().TickCentralina = 6.510417;
    const std::uint16_t parola = ParolaDi(M::Benzina, 4.00);
    // 614 is 0x0266 and travels low byte first, after the three bytes that come before the cells
    // in the payload.
    EXPECT_EQ(PayloadRiga(M::Benzina, 0, std::array<std::uint16_t, 16>{parola}).mid(3, 2), Hex("6602"));
}

TEST_F(FileArricchim, Axes_MidPointsOfTheBreakpoints_NonNumericLeavesNoValue)
{
    CreoSet();
    const QString mappe = shell::PercorsoProgramma(QStringLiteral("SET") + shell::edizione().EstMappe);
    auto riga = [&](int n, const QByteArray &testo) { ecu::FileRecord(mappe).Scrivo(n, testo); };
    riga(30, "000800");
    riga(31, "001200");
    riga(35, "0012A0");
    // The pressure cell is the middle of 20 and 31, that is 25.5, chosen so that the rounding
    // shows.
    riga(47, "000020");
    riga(48, "000031");
    riga(64, "000700");
    riga(65, "000738");
    ecu::FileRecord(Set(".M93")).ScrivoValore(162, 1);
    ecu::FileRecord(Set(".M93")).ScrivoValore(163, 9);
    ecu::FileRecord(Set(".M93")).ScrivoValore(260, 1);
    PrendoGiriTPS(Set(".M93"));
    EXPECT_EQ(s.AsseGiriArricchim[0], 1000);
    EXPECT_EQ(s.AsseGiriArricchim[4], -1);
    EXPECT_EQ(s.AsseGiriArricchim[5], -1);
    EXPECT_EQ(s.AsseGiriArricchim[6], 0);
    EXPECT_EQ(s.AsseMAPArricchim[0], 26);     // 25.5 rounded upward
    EXPECT_EQ(s.AsseTPSArricchim[0], 1);      // 0 % and 1 %: 0.5 rounded upward
    EXPECT_EQ(p.SegnaleGiri.Valore, 1);
    EXPECT_EQ(p.AbilSensori.Valore, 9);
    EXPECT_EQ(p.SondaLambda[0].ConfigSonda.Valore, 1);

    // 3 is outside the range and becomes 0, not the nearest limit 2.
    ecu::FileRecord(Set(".M93")).ScrivoValore(162, 3);
    PrendoGiriTPS(Set(".M93"));
    EXPECT_EQ(p.SegnaleGiri.Valore, 0);       // held to 0..2

    // The signals come from the parameter file and the axes from the map file, so losing one must
    // not disturb the other. The sensor word is the telling check here: it goes from 9 to 0, while
    // the rpm signal was 0 already.
    QFile::remove(Set(".M93"));
    PrendoGiriTPS(Set(".M93"));
    EXPECT_EQ(p.SegnaleGiri.Valore, 0);
    EXPECT_EQ(p.AbilSensori.Valore, 0);
    EXPECT_EQ(s.AsseGiriArricchim[0], 1000);  // the map file is still there
    QFile::remove(mappe);
    PrendoGiriTPS(Set(".M93"));
    EXPECT_EQ(s.AsseGiriArricchim[0], -1);
}

TEST_F(FileArricchim, Files_MissingOrNot848Lines_RefusedNothingChanged)
{
    Riga(81, 1000);
    ASSERT_TRUE(PrendoDatiFileOffline(Mappe(), true));
    const screens::StatoArricchim prima = s;
    const QString corto = cartella.file(QStringLiteral("CORTO.A93"));
    const QString lungo = cartella.file(QStringLiteral("LUNGO.A93"));
    // A record takes 8 bytes, six characters and the line end. The short file therefore lacks
    // exactly one record of the 848 and the long one has exactly one too many.
    cartella.write(QStringLiteral("CORTO.A93"), cartella.read(QStringLiteral("MAPPA.TMP")).left(847 * 8));
    cartella.write(QStringLiteral("LUNGO.A93"), cartella.read(QStringLiteral("MAPPA.TMP")) + "000001\r\n");
    for (const QString &file : {cartella.file(QStringLiteral("NESSUNO.A93")), corto, lungo}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(PrendoDatiFileOnline(vista, file));
        EXPECT_FALSE(PrendoDatiFileOffline(file, false));
        EXPECT_FALSE(SalvoTaratureOffline(vista, file));
        EXPECT_EQ(s.MappaBenzina, prima.MappaBenzina);
        // The view's texts are still empty, so the refused online read stopped before filling the
        // grid.
        EXPECT_EQ(vista.testo[0][0][0], QString());
    }
    EXPECT_EQ(cartella.read(QStringLiteral("CORTO.A93")).size(), 847 * 8);
    EXPECT_FALSE(cartella.exists(QStringLiteral("NESSUNO.A93")));

    QFile::remove(Mappe());
    EXPECT_FALSE(SalvoTaratureOnline());
    EXPECT_FALSE(QFileInfo::exists(Mappe()));          // never created
    EXPECT_FALSE(shell::stato().MappeModificate);
}

TEST_F(FileArricchim, OnlineSave_WritesTheWordsTheEcuHolds_LineOneAsThePlainChecksum)
{
    // Each cell of a map gets a word that depends on its row and column, so a save that swapped or
    // shifted cells would be noticed.
    LeggoMappe([](int m, int r, int c) { return std::uint16_t(m == 2 ? (r + c) % 8 : 1000 + 16 * r + c); });
    vista.testo[0][2][2] = QStringLiteral("9.99");      // typed, never committed
    s.ParoleEcu[1][4][5] = 1100;                        // a confirmed write
    Abilitazioni(true, true);
    ASSERT_TRUE(SalvoTaratureOnline());
    // The file must get 1034, the word held for the ECU, and not the 9.99 typed in the view.
    EXPECT_EQ(Intero(81 + 2 * 16 + 2), 1000 + 32 + 2);
    EXPECT_EQ(Intero(337 + 4 * 16 + 5), 1100);
    EXPECT_EQ(Intero(593 + 16 * 15 + 15), 6);
    EXPECT_EQ(Intero(2), 15);
    EXPECT_EQ(Intero(1), ChecksumSemplice(Mappe()));
    // A checksum of 0 on both sides would make the comparison above pass without proving much.
    EXPECT_NE(Intero(1), 0);
    EXPECT_FALSE(QFileInfo::exists(Mappe() + QStringLiteral(".SAV")));
}

TEST_F(FileArricchim, OfflineSave_ReopensWithTheEditEveryOtherCellItsWord_NothingChangedAfterSave)
{
    shell::edizione().TickCentralina = 6.510417;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            // The words are spread so that many of them would not come back from their shown text,
            // which makes the later byte comparison a real test of the kept words.
            Riga(81 + 16 * r + c, 1001 + 7 * r + c);
            Riga(337 + 16 * r + c, 1030 + r + c);
            Riga(593 + 16 * r + c, (r * c) % 8);
        }
    Riga(2, 15);
    const QByteArray prima = cartella.read(QStringLiteral("MAPPA.TMP"));
    ASSERT_TRUE(PrendoDatiFileOffline(Mappe(), true));
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            vista.testo[2][std::size_t(r)][std::size_t(c)] = QString::number(s.MappaStatoOff[std::size_t(r)][std::size_t(c)]);
    p.ValoriAutoadattativita[0].Valore = 77;          // moved by an online session: not this editor's
    EXPECT_FALSE(ControlloCambiamentiOffline(false));
    s.MappaBenzina[5][6].Valore = 4.00;
    p.AbilArricchimento[1].Valore = 0;
    EXPECT_TRUE(ControlloCambiamentiOffline(false));
    ASSERT_TRUE(SalvoTaratureOffline(vista, Mappe()));
    // The save renews the values that the comparison with false looks at. The comparison with true
    // still reports the edits, so the two must not be exchanged.
    EXPECT_FALSE(ControlloCambiamentiOffline(false));
    EXPECT_TRUE(ControlloCambiamentiOffline(true));

    const QByteArray dopo = cartella.read(QStringLiteral("MAPPA.TMP"));
    for (int riga = 2; riga <= 848; ++riga) {
        if (riga == 81 + 5 * 16 + 6 || riga == 2)
            continue;
        ASSERT_EQ(dopo.mid((riga - 1) * 8, 8), prima.mid((riga - 1) * 8, 8)) << riga;
    }
    EXPECT_EQ(Intero(81 + 5 * 16 + 6), 614);
    EXPECT_EQ(Intero(2), 5);
    EXPECT_EQ(Intero(1), ChecksumSemplice(Mappe()));
    // Reading again closes the circle: 614 x 6.510417 / 1000 is 3.997, which is shown and held as
    // 4.00.
    ASSERT_TRUE(PrendoDatiFileOffline(Mappe(), true));
    EXPECT_EQ(s.MappaBenzina[5][6].Valore, 4.00);
    EXPECT_EQ(p.AbilArricchimento[1].Valore, 0);
}

TEST_F(FileArricchim, OfflineChangeTest_OutsideKpw_OnlyTheFlagAndTheTable)
{
    // In this edition neither the petrol cell nor the self-adaptivity flag counts as a change, so
    // both are altered first and the table's flag only afterwards.
    shell::ImpostoEdizione(QStringLiteral("93"));
    s.MappaBenzina[0][0].Valore = 3;
    p.AbilArricchimento[1].Valore = 1;
    EXPECT_FALSE(ControlloCambiamentiOffline(false));
    p.AbilArricchimento[0].Valore = 1;
    EXPECT_TRUE(ControlloCambiamentiOffline(false));
}

TEST_F(FileArricchim, OnlineReader_StateColoursBothGrids_TheGridsOwnWithoutColour)
{
    Riga(593 + 16 + 2, 4);
    Riga(593 + 16 + 3, 3);
    // A leftover colour is planted on a cell whose state is 3, so the test sees that the reader
    // puts back the grid's colour and does not merely skip the cell.
    vista.colore[0][1][3] = 0x123456;
    ASSERT_TRUE(PrendoDatiFileOnline(vista, Mappe()));
    EXPECT_EQ(vista.colore[0][1][2], 0x00FF00u);
    EXPECT_EQ(vista.colore[1][1][2], 0x00FF00u);
    EXPECT_EQ(vista.colore[0][1][3], ColoreGriglia);
    EXPECT_EQ(vista.testo[2][1][2], QStringLiteral("4"));
}

} // namespace
