// The self-adaptivity maps in their files without a screen: the maps and the enable word read,
// both saves (the words given, line 2, M and Q, line 1 brought up to date, a line never known
// left byte for byte), the cells outside the limits, the parameter records and the axes, and
// the refusals (a file missing, of another length, not whole), each a value.
#include "ecu/Ambiente.h"
#include "support/TempFolder.h"

#include "ecu/FileLavoro.h"
#include "ecu/adaptivity/SetArricchim.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <QFile>

#include <cstddef>
#include <optional>

namespace {

using namespace ecu;
using M = MappaArricchim;
namespace FM = FileMappe;

class SetArricchim : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        shell::ImpostoEdizione(QStringLiteral("93"));
        QByteArray parametri, mappe;
        for (int i = 0; i < FileParametri::NumeroRecord; ++i)
            parametri += "000000\r\n";
        for (int i = 1; i <= FM::NumeroRighe; ++i)
            mappe += QByteArray::number(i % 5).rightJustified(6, '0') + "\r\n";
        cartella.write(QStringLiteral("SET.M93"), parametri);
        cartella.write(QStringLiteral("SET.MAP"), mappe);
        Riga(FM::RigaAbilitazione, 0x1F);
    }
    QString Parametri() const { return cartella.file(QStringLiteral("SET.M93")); }
    QString Mappe() const { return cartella.file(QStringLiteral("SET.MAP")); }
    // A line of the map file as a whole file holds it: line 1 follows the records.
    void Riga(int n, double valore) const
    {
        FileRecord(Mappe()).ScrivoValore(n, valore);
        AggiornoChecksumMappa(Mappe());
    }
    QByteArray Testo(int n) const { return FileRecord(Mappe(), FileRecord::Apertura::Lettura).Testo(n); }
    int Intero(int n) const { return Testo(n).toInt(); }
    static int RigaCella(M m, int r, int c) { return FM::RigaCella(int(m) + 1, r, c); }
    static ParoleMappeArricchim Nessuna()
    {
        ParoleMappeArricchim parole;
        for (auto &mappa : parole)
            for (auto &riga : mappa)
                riga.fill(NessunaParola);
        return parole;
    }
    // Line 1 as the map checksum gives it for the file's records.
    bool ChecksumAggiornato() const
    {
        const QString copia = cartella.file(QStringLiteral("COPIA.MAP"));
        QFile::remove(copia);
        QFile::copy(Mappe(), copia);
        AggiornoChecksumMappa(copia);
        return FileRecord(copia, FileRecord::Apertura::Lettura).Testo(FM::RigaChecksum) == Testo(FM::RigaChecksum);
    }

    testsupport::TempFolder cartella;
};

// The maps and the enable word as the file holds them; the online save puts the words given
// into their lines and leaves a line never known as it stood, writes line 2 by the online
// rule, M and Q as signed halves and line 1 afresh; read back, the words are the file's.
TEST_F(SetArricchim, OnlineSave_WordsGivenEnableWordMAndQ_OtherLinesKept_ReadBack)
{
    Riga(RigaCella(M::Stato, 2, 3), 6);
    const std::optional<MappeFileArricchim> prima = LeggoMappeArricchim(Mappe());
    ASSERT_TRUE(prima);
    EXPECT_EQ(prima->parolaAbilitazione, 0x1F);
    EXPECT_EQ(prima->numeri[std::size_t(M::Stato)][2][3], 6.0);
    EXPECT_EQ(prima->numeri[std::size_t(M::Benzina)][0][0], double(RigaCella(M::Benzina, 0, 0) % 5));

    ParoleMappeArricchim parole = Nessuna();
    parole[std::size_t(M::Benzina)][1][2] = 1500;
    parole[std::size_t(M::Arricchimento)][15][15] = 0xFFFF;
    parole[std::size_t(M::Stato)][2][3] = 4;
    const QByteArray lasciata = Testo(RigaCella(M::Arricchimento, 4, 4));

    struct Caso
    {
        FM::FlagAbilitazione flag;
        int riga2;
    } const casi[] = {{{true, true}, 0x1F}, {{true, false}, 0x05}, {{false, true}, 0x0A}, {{false, false}, 0}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.riga2);
        Riga(FM::RigaAbilitazione, 0x1F);
        ASSERT_TRUE(SalvoMappeArricchimOnline(Mappe(), parole, c.flag, -70000.0, 65536.0 + 5.0));
        EXPECT_EQ(Intero(FM::RigaAbilitazione), c.riga2);
        EXPECT_EQ(ParolaSalvataOnline(0x1F, c.flag), c.riga2);
    }
    EXPECT_EQ(Intero(17), -2);          // -70000 = 0xFFFEEE90
    EXPECT_EQ(Intero(18), -4464);
    EXPECT_EQ(Intero(19), 1);
    EXPECT_EQ(Intero(20), 5);
    EXPECT_EQ(Testo(RigaCella(M::Arricchimento, 4, 4)), lasciata);
    EXPECT_TRUE(ChecksumAggiornato());

    const std::optional<MappeFileArricchim> dopo = LeggoMappeArricchim(Mappe());
    ASSERT_TRUE(dopo);
    EXPECT_EQ(dopo->numeri[std::size_t(M::Benzina)][1][2], 1500.0);
    EXPECT_EQ(ParolaLetta(dopo->numeri[std::size_t(M::Arricchimento)][15][15]), std::optional<std::uint16_t>(0xFFFF));
    EXPECT_EQ(dopo->numeri[std::size_t(M::Stato)][2][3], 4.0);
}

// The offline save writes every word given and line 2 by the offline rule, M and Q left.
TEST_F(SetArricchim, OfflineSave_EveryWordAndTheOfflineEnableWord_MAndQLeft)
{
    ParoleMappeArricchim parole;
    for (int m = 0; m < NumeroMappe; ++m)
        for (int r = 0; r < LatoMappa; ++r)
            for (int c = 0; c < LatoMappa; ++c)
                parole[std::size_t(m)][std::size_t(r)][std::size_t(c)] = m == int(M::Stato) ? (r + c) % 8 : 1000 + 16 * r + c;
    Riga(17, 123);
    const struct
    {
        int riga2;
        FM::FlagAbilitazione mostrati;
        int scritta;
    } casi[] = {{0x07, {true, false}, 0x05}, {0x1F, {true, true}, 0x0F}, {0x0F, {false, true}, 0x0A}, {0x25, {false, false}, 0}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.riga2);
        Riga(FM::RigaAbilitazione, c.riga2);
        ASSERT_TRUE(SalvoMappeArricchimOffline(Mappe(), parole, c.mostrati));
        EXPECT_EQ(Intero(FM::RigaAbilitazione), c.scritta);
    }
    EXPECT_EQ(Intero(17), 123);
    EXPECT_TRUE(ChecksumAggiornato());
    const std::optional<MappeFileArricchim> letto = LeggoMappeArricchim(Mappe());
    ASSERT_TRUE(letto);
    for (int m = 0; m < NumeroMappe; ++m)
        for (int r = 0; r < LatoMappa; ++r)
            for (int c = 0; c < LatoMappa; ++c)
                ASSERT_EQ(letto->numeri[std::size_t(m)][std::size_t(r)][std::size_t(c)],
                          parole[std::size_t(m)][std::size_t(r)][std::size_t(c)])
                    << m << " " << r << " " << c;
}

// Refused, each with its cause as a value naming the file: a file missing or of another
// length is not read; a save into a file missing or not whole writes nothing.
TEST_F(SetArricchim, Refusals_MissingShortLongNotWhole_CauseAsAValue_FileAsItWas)
{
    const QString mancante = cartella.file(QStringLiteral("NONE.MAP"));
    EXPECT_FALSE(LeggoMappeArricchim(mancante));
    ASSERT_TRUE(shell::UltimaCausaFile());
    EXPECT_EQ(shell::UltimaCausaFile()->tipo, shell::CausaFile::Tipo::Mancante);
    EXPECT_FALSE(SalvoMappeArricchimOnline(mancante, Nessuna(), {}, 0, 0));
    EXPECT_FALSE(QFile::exists(mancante));

    const QByteArray intero = cartella.read(QStringLiteral("SET.MAP"));
    for (const int righe : {FM::NumeroRighe - 1, FM::NumeroRighe + 1}) {
        SCOPED_TRACE(righe);
        cartella.write(QStringLiteral("SET.MAP"), righe < FM::NumeroRighe ? intero.left(8 * righe) : intero + "000000\r\n");
        EXPECT_FALSE(LeggoMappeArricchim(Mappe()));
        ASSERT_TRUE(shell::UltimaCausaFile());
        EXPECT_EQ(*shell::UltimaCausaFile(), shell::CausaFile::FileLunghezza(Mappe(), righe, FM::NumeroRighe));
    }

    cartella.write(QStringLiteral("SET.MAP"), intero);
    FileRecord(Mappe()).ScrivoValore(400, 1234);   // line 1 not brought up to date
    const QByteArray nonIntero = cartella.read(QStringLiteral("SET.MAP"));
    ParoleMappeArricchim parole = Nessuna();
    parole[0][0][0] = 77;
    EXPECT_FALSE(SalvoMappeArricchimOnline(Mappe(), parole, {true, true}, 1, 2));
    ASSERT_TRUE(shell::UltimaCausaFile());
    EXPECT_EQ(shell::UltimaCausaFile()->tipo, shell::CausaFile::Tipo::MappaNonIntera);
    EXPECT_FALSE(SalvoMappeArricchimOffline(Mappe(), parole, {true, true}));
    EXPECT_EQ(cartella.read(QStringLiteral("SET.MAP")), nonIntero);
}

// The cells outside the limits, enrichment first, then petrol, then state, each by row and
// column with its line and its value; a file that cannot be read has none.
TEST_F(SetArricchim, CellsOutsideTheLimits_ByMapRowAndColumn_WithLineAndValue)
{
    for (int m = 0; m < NumeroMappe; ++m)
        for (int r = 0; r < LatoMappa; ++r)
            for (int c = 0; c < LatoMappa; ++c)
                FileRecord(Mappe()).ScrivoValore(RigaCella(M(m), r, c), M(m) == M::Arricchimento ? 1024 : 1);
    FileRecord(Mappe()).Scrivo(RigaCella(M::Benzina, 0, 5), "0000-1");      // erased
    FileRecord(Mappe()).ScrivoValore(RigaCella(M::Stato, 3, 1), 8);
    FileRecord(Mappe()).ScrivoValore(RigaCella(M::Arricchimento, 7, 2), 1024 + 600);   // +58.6 %
    FileRecord(Mappe()).ScrivoValore(RigaCella(M::Arricchimento, 1, 9), 400);          // -60.9 %
    FileRecord(Mappe()).ScrivoValore(RigaCella(M::Arricchimento, 2, 0), 1024 + 512);   // +50 %: within

    const std::vector<CellaFuoriLimiti> celle = CelleFuoriLimiti(Mappe());
    struct Attesa
    {
        M mappa;
        int riga, colonna;
        double valore;
    } const attese[] = {{M::Arricchimento, 1, 9, shell::ConvertoFattoreInPerc(400)},
                        {M::Arricchimento, 7, 2, shell::ConvertoFattoreInPerc(1624)},
                        {M::Benzina, 0, 5, ValorePiano(M::Benzina, 0xFFFF)},
                        {M::Stato, 3, 1, 8.0}};
    ASSERT_EQ(celle.size(), std::size(attese));
    for (std::size_t i = 0; i < celle.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(celle[i].mappa, attese[i].mappa);
        EXPECT_EQ(celle[i].riga, attese[i].riga);
        EXPECT_EQ(celle[i].colonna, attese[i].colonna);
        EXPECT_EQ(celle[i].record, RigaCella(attese[i].mappa, attese[i].riga, attese[i].colonna));
        EXPECT_DOUBLE_EQ(celle[i].valore, attese[i].valore);
    }
    EXPECT_TRUE(CelleFuoriLimiti(cartella.file(QStringLiteral("NONE.MAP"))).empty());
}

// The words the ECU holds, by the same limits: each word at its edge and just past it, a
// cell of no known word never named.
TEST_F(SetArricchim, EcuWordsOutsideTheLimits_TheEdgesWithin_AnUnknownWordNone)
{
    struct Caso
    {
        M mappa;
        std::int32_t parola;
        bool fuori;
    } const casi[] = {
        {M::Benzina, 0, false},        {M::Benzina, 15360, false},   // 100.00 ms
        {M::Benzina, 15361, true},     {M::Benzina, 40000, true},    {M::Benzina, 0xFFFF, true},
        {M::Stato, 0, false},          {M::Stato, 7, false},         {M::Stato, 8, true},
        {M::Stato, 15, true},          {M::Stato, 16, true},         {M::Stato, 0xFFFF, true},
        {M::Arricchimento, 512, false}, {M::Arricchimento, 1536, false},
        {M::Arricchimento, 511, true},  {M::Arricchimento, 1537, true},
        {M::Benzina, NessunaParola, false}, {M::Stato, NessunaParola, false},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(testing::Message() << int(k.mappa) << " " << k.parola);
        ParoleMappeArricchim parole{};
        for (auto &mappa : parole)
            for (auto &riga : mappa)
                riga.fill(NessunaParola);
        parole[std::size_t(k.mappa)][4][9] = k.parola;
        const std::vector<CellaFuoriLimiti> celle = CelleFuoriLimiti(parole);
        ASSERT_EQ(celle.size(), k.fuori ? 1u : 0u);
        if (!k.fuori)
            continue;
        EXPECT_EQ(celle[0].mappa, k.mappa);
        EXPECT_EQ(celle[0].riga, 4);
        EXPECT_EQ(celle[0].colonna, 9);
        EXPECT_EQ(celle[0].record, RigaCella(k.mappa, 4, 9));
        EXPECT_DOUBLE_EQ(celle[0].valore, ValorePiano(k.mappa, k.parola));
    }
}

// Records 162 (held to 0..2), 163 and 260 of the parameter file, nothing without the file;
// the axes the means of neighbouring breakpoints (throttle in percent), -1 without the file.
TEST_F(SetArricchim, ParameterRecordsAndAxes_FromTheSetsFiles_NothingWithoutThem)
{
    const struct
    {
        double segnale, atteso;
    } casi[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.segnale);
        FileRecord(Parametri()).ScrivoValore(162, c.segnale);
        FileRecord(Parametri()).ScrivoValore(163, 5);
        FileRecord(Parametri()).ScrivoValore(260, 33);
        const std::optional<GiriTPSFile> letto = LeggoGiriTPS(Parametri());
        ASSERT_TRUE(letto);
        EXPECT_EQ(letto->segnaleGiri, c.atteso);
        EXPECT_EQ(letto->abilSensori, 5.0);
        EXPECT_EQ(letto->configSonda, 33.0);
    }
    EXPECT_FALSE(LeggoGiriTPS(cartella.file(QStringLiteral("NONE.M93"))));

    for (int i = 0; i <= LatoMappa; ++i) {
        FileRecord(Mappe()).ScrivoValore(FM::PrimaRigaGiri + i, 1000 + 500 * i);
        FileRecord(Mappe()).ScrivoValore(FM::PrimaRigaMAP + i, 100 + 11 * i);
        FileRecord(Mappe()).ScrivoValore(FM::PrimaRigaTPS + i, 700 + 38 * 5 * i);
    }
    FileRecord(Mappe()).Scrivo(FM::PrimaRigaMAP + 4, "00ab00");
    const AssiFileArricchim assi = LeggoAssiArricchim(Mappe());
    EXPECT_EQ(assi.giri[0], 1250.0);
    EXPECT_EQ(assi.giri[15], shell::Arrotondo((8500.0 + 9000.0) / 2.0, 0));
    EXPECT_EQ(assi.map[2], shell::Arrotondo((122.0 + 133.0) / 2.0, 0));
    EXPECT_EQ(assi.map[3], -1.0);   // a breakpoint holding no number
    EXPECT_EQ(assi.map[4], -1.0);
    EXPECT_EQ(assi.tps[1], shell::Arrotondo((5.0 + 10.0) / 2.0, 0));
    const AssiFileArricchim nessuno = LeggoAssiArricchim(cartella.file(QStringLiteral("NONE.MAP")));
    for (int i = 0; i < LatoMappa; ++i) {
        EXPECT_EQ(nessuno.giri[std::size_t(i)], -1.0);
        EXPECT_EQ(nessuno.map[std::size_t(i)], -1.0);
        EXPECT_EQ(nessuno.tps[std::size_t(i)], -1.0);
    }
}

} // namespace
