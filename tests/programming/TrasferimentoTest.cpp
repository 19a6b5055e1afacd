// The download handlers on the fake line: every row of their tables (bytes, next code,
// time-out, texts, bar), the failure endings, the failure path and the time-out path after
// it, and the answers they leave alone.
#include "AmbienteDownload.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/Richieste.h"
#include "ecu/images/ConversioniDownload.h"
#include "ecu/images/RecordS19.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "programming/Trasferimento.h"
#include "shell/Stato.h"

#include "shell/Conversioni.h"
#include "shell/Testi.h"
#include "support/PercorsoMostrato.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using ecu::SchermoProgrammazione;
using namespace programming;
using supporto::S2;

namespace {

// Selects one of the test files; Contenuto gives its lines and NomeFile its place in the program
// folder, so both need a case for a new value.
enum class FileCorsa { Immagine, Software, Caricatore12, Caricatore14, FileULP, Standard };

// The files of every run: their lines, and the bytes each data line goes out as.
struct FileDiProva
{
    QStringList righe;
    // True when the first line is a name line: it is read and counted in the progress, but no
    // TransferData goes out for it.
    bool intestazione;
    // Gives the expected bytes without the leading 0x36, which the tests put in front themselves.
    std::function<QByteArray(const QString &)> conversione;
};

// Called once to write the file and again to work out the expected requests, so it has to return
// the same lines every time.
FileDiProva Contenuto(FileCorsa file)
{
    const auto s19 = [](const QString &r) { return ecu::images::ConvertoRigaS19InByte(r); };
    const auto esa = [](const QString &r) { return ecu::images::ConvertoEsadecimaleInByte(r); };
    // The level-12 loader's lines are enciphered in the file, so the expected bytes come from
    // deciphering with the same scheme first and converting after. The decoder gets a local copy
    // because r is const.
    const auto caricatore = [](const QString &r) {
        QString riga = r;
        return ecu::images::ConvertoRigaSoftwareInByte(DecodificoRigaSoftware(riga, supporto::SchemaDiProva()));
    };
    const QString testa = supporto::Intestazione(QStringLiteral("V93AA012002"));
    // 126 bytes written as 252 hexadecimal digits; with the leading 0x36 the request is 127 bytes
    // long.
    const QString esa126 = QString::fromLatin1(supporto::Sequenza(126, 0x40).toHex().toUpper());
    switch (file) {
    case FileCorsa::Immagine:
        // Four records, start and end ones included, and all of them go out: four TransferData and
        // the end step make five requests. The data is contiguous, since 84 bytes from 0xE0000 end
        // where 0xE0054 begins.
        return {{supporto::Record('0', 0, QByteArray("IMAGE")), S2(0xE0000, supporto::Sequenza(84)),
                 S2(0xE0054, supporto::Sequenza(30, 0x80)), QStringLiteral("S804000000FB")},
                false, s19};
    case FileCorsa::Software:
        // The same 126 bytes appear in upper and in lower case, so both forms of the digits have
        // to convert alike.
        return {{testa, esa126, esa126.toLower(), QStringLiteral("0A1B2C")}, true, esa};
    // The name line stays in clear and only the two records are enciphered. 40 bytes from 0xE4000
    // lead on to 0xE4028.
    case FileCorsa::Caricatore12: {
        const auto schema = supporto::SchemaDiProva();
        return {{supporto::Intestazione(QStringLiteral("JRM93001012")), supporto::Cifro(S2(0xE4000, supporto::Sequenza(40)), schema),
                 supporto::Cifro(S2(0xE4028, supporto::Sequenza(12, 7)), schema)},
                true, caricatore};
    }
    case FileCorsa::Caricatore14:
        // left(20) keeps 20 digits, so this line carries 10 bytes and the next one 2.
        return {{supporto::Intestazione(QStringLiteral("JRM93001014")), esa126.left(20), QStringLiteral("FFFF")}, true, esa};
    case FileCorsa::FileULP:
        return {{supporto::Record('0', 0, QByteArray("ULP")), S2(0xE0000, supporto::Sequenza(84, 3)), S2(0xE0054, supporto::Sequenza(8))},
                false, s19};
    case FileCorsa::Standard:
        // An empty line goes out as 0x36 alone.
        return {{testa, esa126, QString(), QStringLiteral("00")}, true, esa};
    }
    return {};
}

// Paths relative to the program folder; the subfolders in them are made by the constructor of
// Download before anything is written.
QString NomeFile(FileCorsa file)
{
    switch (file) {
    case FileCorsa::Immagine: return QStringLiteral("IMG.F93");
    case FileCorsa::Software: return QStringLiteral("SOFTWARE/SW.S19");
    case FileCorsa::Caricatore12: return QStringLiteral("CARICATORE/JRM93_12.S19");
    case FileCorsa::Caricatore14: return QStringLiteral("CARICATORE/JRM93_14.S19");
    case FileCorsa::FileULP: return QStringLiteral("TEMP/FILEULP.ULP");
    case FileCorsa::Standard: return QStringLiteral("SOFTWARE/STD.S19");
    }
    return {};
}

// Adds to the shared environment a full set of good files, already registered for the run. The
// three file helpers are public because the parameter tables change files from free functions and
// lambdas that receive a Download&.
class Download : public provadownload::AmbienteDownload
{
public:
    // A file of the program folder as a file of the run, as its check reads it.
    void File(const char *nome, const QStringList &righe, ecu::FileDellaCorsa file)
    {
        provadownload::FileDellaCorsa(file, AmbienteDownload::Scrivo(QString::fromLatin1(nome), righe));
    }
    // Changes the disk alone. Unlike File, it does not register the result for the run, which is
    // what lets a test alter a file after its check.
    void ScrivoFile(const char *nome, const QByteArray &testo) { ambiente.cartella.write(QString::fromLatin1(nome), testo); }
    void TolgoFile(const char *nome) { QFile::remove(ambiente.cartella.file(QString::fromLatin1(nome))); }

protected:
    // The order matters: the subfolders come before the files written in them, and the settings
    // with the cipher scheme before the level-12 loader that needs it. The software file is left
    // out on purpose of this set, so a test whose run sends it has to register it first.
    Download()
    {
        for (const char *cartella : {"SOFTWARE", "CARICATORE", "TEMP"})
            QDir(ambiente.cartella.path()).mkpath(QString::fromLatin1(cartella));
        ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), supporto::SezioneSchemaDiProva());
        using F = ecu::FileDellaCorsa;
        provadownload::FileDellaCorsa(F::Parametri, Scrivo(FileCorsa::Immagine));
        provadownload::FileDellaCorsa(F::Caricatore12, Scrivo(FileCorsa::Caricatore12));
        provadownload::FileDellaCorsa(F::Caricatore14, Scrivo(FileCorsa::Caricatore14));
        provadownload::FileDellaCorsa(F::SoftwareStandard, Scrivo(FileCorsa::Standard));
        provadownload::FileDellaCorsa(F::FileULP, Scrivo(FileCorsa::FileULP));
        // The total fits the image; a test that sends another file from a screen that does not set
        // the total itself has to replace it.
        ecu::statoLettura().TotaleDownload = std::int32_t(Lunghezza(FileCorsa::Immagine));
    }
    // Returns the path, ready for FileDellaCorsa. It hides the base class's function of the same
    // name, which is why the calls to that one are qualified.
    QString Scrivo(FileCorsa file) { return AmbienteDownload::Scrivo(NomeFile(file), Contenuto(file).righe); }
    // The size on disk at the moment of the call, line ends included, so it changes as soon as a
    // test rewrites the file.
    qint64 Lunghezza(FileCorsa file) const { return QFileInfo(ambiente.cartella.file(NomeFile(file))).size(); }

};

// One row of the tables: the RequestDownload answer at a code, every data line of its file,
// and what follows the file's end.
struct Riga
{
    const char *nome;
    // The code in force when the RequestDownload answer arrives; it selects the file to send and
    // the screen to update.
    int codice;
    bool software;              // the run sends a software file
    SchermoProgrammazione schermo;
    const char *chiaveTesto;    // [SEGNALAZIONI] text shown at the start, "" for none
    FileCorsa file;
    QByteArray fine;            // the request after the last line
    // The code left in force by the end step, that is, the answer the run waits for next.
    int codiceFine;
    bool timeOut5000;           // else the time-out left by the run's RequestDownload
    bool barraNascosta;         // at the end
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be printed as
// the raw bytes of the struct.
void PrintTo(const Riga &r, std::ostream *os)
{
    *os << r.nome;
}

// 0x37 is RequestTransferExit: the last file of the run has gone.
const QByteArray Uscita(1, char(0x37));
// 0x34 is RequestDownload: instead of closing the transfer, the run opens a second one for the
// software file.
const QByteArray SoftwareDellaCorsa = QByteArray::fromHex("340E0000050FBFF0");

class TabelleDownload : public Download, public testing::WithParamInterface<Riga>
{
protected:
    // The whole of the progress bar: the screens set it, the software update sets its own.
    qint64 Totale(const Riga &r) const
    {
        // The two steps of the update share one bar, so each has the sum of both files as its
        // total. The 1090 row starts directly at the second file with the counter at zero, and its
        // bar therefore ends below that total.
        switch (r.codice) {
        case 1086: case 1090: return Lunghezza(FileCorsa::FileULP) + Lunghezza(FileCorsa::Standard);
        default: return Lunghezza(r.file);
        }
    }
};

TEST_P(TabelleDownload, EachDataLineGoesOutOnceAndTheFilesEndSendsTheNextStep)
{
    const Riga &r = GetParam();
    // Two conditions, because the software file can be the second file of a run (110 with
    // software) or the one sent by the row itself; Loader170 sends it with the software flag
    // false.
    if (r.software || r.file == FileCorsa::Software)
        provadownload::FileDellaCorsa(ecu::FileDellaCorsa::Software, Scrivo(FileCorsa::Software));
    // This flag chooses the end step: at 110 the image ends with 0x37 and code 121 when it is
    // false, with 0x34 and code 140 when it is true.
    ecu::statoProgrammazione().InvioSoftware = r.software;
    // For ProgUPG the image's total from the constructor is left in place, so the check on
    // TotaleDownload below passes only if the update has put in its own.
    if (r.schermo != SchermoProgrammazione::ProgUPG)
        ecu::statoLettura().TotaleDownload = std::int32_t(Totale(r));
    const FileDiProva file = Contenuto(r.file);
    const QList<QByteArray> inviate = Catena(r.codice);

    const int primaDati = file.intestazione ? 1 : 0;
    // For the image this is 4 lines - 0 + 1 = 5 requests; for the software file 4 lines - 1 name
    // line + 1 = 4. It is fatal because the loop below indexes the requests by line.
    ASSERT_EQ(inviate.size(), file.righe.size() - primaDati + 1) << "one TransferData per data line, then the end step";
    for (int i = primaDati; i < file.righe.size(); ++i)
        EXPECT_EQ(inviate[i - primaDati].toHex(' '), (QByteArray(1, char(0x36)) + file.conversione(file.righe[i])).toHex(' '))
            << "line " << i + 1;
    EXPECT_EQ(inviate.back().toHex(' '), r.fine.toHex(' '));

    const kline::StatoLink &s = kline::stato();
    EXPECT_EQ(s.CodiceRichiesta, r.codiceFine);
    EXPECT_TRUE(s.TimeOutReq.enabled());
    // In the rows, the longer time-out goes with an end step that is a new RequestDownload; a
    // transfer exit keeps the one the run started with.
    EXPECT_EQ(s.TimeOutReq.interval(), r.timeOut5000 ? TimeOutDownload : TimeOutIniziale);
    EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
    EXPECT_EQ(ecu::statoLettura().ContatoreAvanzamento, Lunghezza(r.file)) << "every line read, the name line too, counts";
    EXPECT_EQ(ecu::statoLettura().TotaleDownload, Totale(r));
    EXPECT_EQ(ambiente.orologio.pauseCount(), inviate.size()) << "the pause between messages before each request";

    // Builds the full list of screen events in order: the opening text if there is one, a bar for
    // each data line, then the ending. The lists are compared whole, so an extra or misplaced
    // event fails too.
    QStringList attesi;
    if (*r.chiaveTesto) {
        // InizioTunnel shows this text on its first label, the other screens on Segnalazione1.
        const QString etichetta = r.schermo == SchermoProgrammazione::InizioTunnel ? QStringLiteral("Segnalazione ")
                                                                                    : QStringLiteral("Segnalazione1 ");
        attesi << etichetta + provadownload::TestoF93(r.chiaveTesto);
    }
    qint64 contatore = 0;
    for (int i = 0; i < file.righe.size(); ++i) {
        // The 2 is the line end. A line "0A1B2C" adds 6 + 2 = 8 and an empty line adds 2. The name
        // line is added as well but draws no bar, so its length first shows in the bar of the
        // first data line.
        contatore += file.righe[i].size() + 2;
        if (i >= primaDati)
            attesi << QStringLiteral("Barra %1").arg(shell::CalcoloPercentuale(std::int32_t(contatore), std::int32_t(Totale(r))));
    }
    // The bar stays on view when a second file follows, and is hidden once the transfer has ended.
    if (r.barraNascosta)
        attesi << QStringLiteral("BarraNascosta");
    if (r.barraNascosta && r.schermo == SchermoProgrammazione::ProgUPG)
        attesi << "Segnalazione1 " + provadownload::Testo("ProgUPG", "SEGNALAZIONE1.13");
    EXPECT_EQ(Videata(r.schermo).eventi, attesi);
}

// The third argument turns nome into the test's name, so each nome has to be unique within the
// table and made of letters, digits and underscores, as GoogleTest requires. The ProgUPG rows have
// an empty chiaveTesto because no text is shown when their file starts.
INSTANTIATE_TEST_SUITE_P(
    Righe, TabelleDownload,
    testing::Values(
        Riga{"Programming110", 110, false, SchermoProgrammazione::TaraturaA, "SEGNALAZIONE_5", FileCorsa::Immagine, Uscita, 121, false, true},
        Riga{"Programming110WithSoftware", 110, true, SchermoProgrammazione::TaraturaA, "SEGNALAZIONE_78", FileCorsa::Immagine,
             SoftwareDellaCorsa, 140, true, false},
        Riga{"ProgrammingSoftware140", 140, true, SchermoProgrammazione::TaraturaA, "SEGNALAZIONE_78", FileCorsa::Software, Uscita, 151,
             false, true},
        Riga{"Loader170", 170, false, SchermoProgrammazione::TaraturaA, "SEGNALAZIONE_75", FileCorsa::Software, Uscita, 181, false, true},
        Riga{"ImageSave610", 610, false, SchermoProgrammazione::SalvaORB, "SEGNALAZIONE_5", FileCorsa::Immagine, Uscita, 621, false, true},
        Riga{"StartCalibration810", 810, false, SchermoProgrammazione::InizioTunnel, "SEGNALAZIONE_5", FileCorsa::Immagine, Uscita, 821,
             false, true},
        Riga{"StartCalibration810WithSoftware", 810, true, SchermoProgrammazione::InizioTunnel, "SEGNALAZIONE_78", FileCorsa::Immagine,
             SoftwareDellaCorsa, 840, true, false},
        Riga{"StartCalibrationSoftware840", 840, true, SchermoProgrammazione::InizioTunnel, "SEGNALAZIONE_78", FileCorsa::Software,
             Uscita, 851, false, true},
        Riga{"UpdateLoader12_1046", 1046, false, SchermoProgrammazione::ProgUPG, "", FileCorsa::Caricatore12, Uscita, 1048, false, true},
        Riga{"UpdateLoader14_1066", 1066, false, SchermoProgrammazione::ProgUPG, "", FileCorsa::Caricatore14, Uscita, 1068, false, true},
        Riga{"UpdateParameters1086", 1086, false, SchermoProgrammazione::ProgUPG, "", FileCorsa::FileULP,
             QByteArray::fromHex("340E0000050FBFF0"), 1090, true, false},
        Riga{"UpdateStandardSoftware1090", 1090, false, SchermoProgrammazione::ProgUPG, "", FileCorsa::Standard, Uscita, 1092, false,
             true}),
    [](const testing::TestParamInfo<Riga> &info) { return std::string(info.param.nome); });

TEST_F(Download, TheStatusTextNamesTheImageExtension)
{
    EXPECT_TRUE(provadownload::TestoF93("SEGNALAZIONE_5").contains(QStringLiteral("F93")));
    EXPECT_FALSE(provadownload::Testo("SEGNALAZIONI", "SEGNALAZIONE_5").isEmpty());
    Catena(110);
    ASSERT_FALSE(Videata(SchermoProgrammazione::TaraturaA).eventi.isEmpty());
    // The opening text is the first event, ahead of any bar. It has to name the real extension,
    // with no "Fxx" left in it.
    const QString testo = Videata(SchermoProgrammazione::TaraturaA).eventi.first();
    EXPECT_TRUE(testo.contains(QStringLiteral("F93"))) << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("Fxx"))) << testo.toStdString();
}

// Runs the two steps one after the other without resetting anything between them. The counter must
// carry the length of the parameter file into the second step, where the table's 1090 row starts
// from zero.
TEST_F(Download, TheUpdatesProgressRunsOnFromTheParameterFileIntoTheStandardSoftware)
{
    Catena(1086);
    const qint64 totale = Lunghezza(FileCorsa::FileULP) + Lunghezza(FileCorsa::Standard);
    ASSERT_EQ(kline::stato().CodiceRichiesta, 1090);
    EXPECT_EQ(ecu::statoLettura().ContatoreAvanzamento, Lunghezza(FileCorsa::FileULP));
    Catena(1090);
    EXPECT_EQ(kline::stato().CodiceRichiesta, 1092);
    EXPECT_EQ(ecu::statoLettura().ContatoreAvanzamento, totale);
    EXPECT_EQ(ecu::statoLettura().TotaleDownload, totale);
    // The space at the end of the filter keeps "BarraNascosta" out of the list, so back() is the
    // last percentage shown.
    const QStringList barre = Videata(SchermoProgrammazione::ProgUPG).eventi.filter(QStringLiteral("Barra "));
    ASSERT_FALSE(barre.isEmpty());
    EXPECT_EQ(barre.back(), QStringLiteral("Barra 100"));
}

// The blank lines of an S-record file carry no record, as the whole-file check has it: before
// the first record, between records and after the end record they are read, counted in the
// progress and skipped; only the records go out. (A software's empty line still goes out as
// 0x36 alone, TabelleDownload.)
TEST_F(Download, TheBlankLinesOfAnImageAreReadCountedAndSkipped)
{
    const QStringList record{supporto::Record('0', 0, QByteArray("IMAGE")), S2(0xE0000, supporto::Sequenza(84)),
                             S2(0xE0054, supporto::Sequenza(30, 0x80)), QStringLiteral("S804000000FB")};
    // Seven lines with four records among them. The blank ones stand at the start, between two
    // records and after the end record, and one of them holds spaces instead of being empty.
    const QStringList righe{QString(), record[0], record[1], QStringLiteral("  "), record[2], record[3], QString()};
    File("BLANK.F93", righe, ecu::FileDellaCorsa::Parametri);
    // Lunghezza knows only the fixed files of FileCorsa, so the size is read through the path just
    // registered; the total has to follow it, since the constructor's belongs to the other image.
    const qint64 lunghezza = QFileInfo(ecu::statoProgrammazione().PercorsoParametri).size();
    ecu::statoLettura().TotaleDownload = std::int32_t(lunghezza);
    const QList<QByteArray> inviate = Catena(610);
    // Four records and the end step: five requests from seven lines.
    ASSERT_EQ(inviate.size(), record.size() + 1);
    for (int i = 0; i < record.size(); ++i)
        EXPECT_EQ(inviate[i].toHex(' '), (QByteArray(1, char(0x36)) + ecu::images::ConvertoRigaS19InByte(record[i])).toHex(' ')) << i;
    EXPECT_EQ(inviate.back(), Uscita);
    EXPECT_EQ(kline::stato().CodiceRichiesta, 621);
    // Equals the full size, so the blank line after the end record has been read too before the
    // transfer is closed.
    EXPECT_EQ(ecu::statoLettura().ContatoreAvanzamento, lunghezza);
    EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());

    // Blank lines alone hold no record: nothing goes out.
    File("BLANKS.F93", {QString(), QString()}, ecu::FileDellaCorsa::Parametri);
    // The end step is not sent either, since no data went before it. The code goes to -1, as in
    // the failure endings below.
    EXPECT_TRUE(Catena(610).isEmpty());
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
}

// The file's line is read and made ready, and the progress shown, within the pause between
// messages: each request goes out the pause after the answer it follows, whatever that work
// takes, and a longer work adds no pause after it.
TEST_F(Download, EachRequestGoesThePauseAfterItsAnswerWithTheWorkBeforeItIncluded)
{
    struct Caso
    {
        const char *nome;
        double lavoro;      // s, the bar's display on the fake clock
        double dopo;        // s, from the answer to the request written
    };
    // The time to the request is the longer of the pause and the work. With 5 ms of work, 15 ms of
    // the 20 are left to wait; with 30 ms the pause has already run out and the request leaves at
    // once.
    const Caso casi[] = {{"no work", 0.0, 0.020}, {"a display of 5 ms", 0.005, 0.020}, {"a display of 30 ms", 0.030, 0.030}};
    for (const Caso &c : casi) {
        // The work is simulated by moving the fake clock forward while the bar is drawn, which
        // falls between the answer and the request.
        Videata(SchermoProgrammazione::TaraturaA).alMostroBarra = [&] { ambiente.orologio.advance(c.lavoro); };
        InVolo(110);
        double prima = ambiente.orologio.secondsSinceMidnight();
        // 0x74 is the positive answer to RequestDownload (0x34 + 0x40). It starts the file, so
        // this measures the opening of the file together with its first line.
        Rispondo(QByteArray("\x74\xFF", 2));
        ASSERT_EQ(Inviate().size(), 1) << c.nome;
        EXPECT_NEAR(ambiente.orologio.secondsSinceMidnight() - prima, c.dopo, 1e-9) << c.nome << ", the first line";
        prima = ambiente.orologio.secondsSinceMidnight();
        // 0x76 is the positive answer to TransferData (0x36 + 0x40), and it brings the next line
        // of the file already open.
        Rispondo(QByteArray(1, char(0x76)));
        ASSERT_EQ(Inviate().size(), 1) << c.nome;
        EXPECT_NEAR(ambiente.orologio.secondsSinceMidnight() - prima, c.dopo, 1e-9) << c.nome << ", the next line";
        // Only two of the image's four lines have gone, so the file is still open; closing it lets
        // the next case start again from the first line.
        ecu::ChiudoFileProgrammazione();
    }
}

// A run whose file no check took (nothing to send) ends on its screen with nothing sent.
struct Fallimento
{
    const char *nome;
    int codice;
    // Runs in the test body, after the constructor has registered good files, and puts the bad one
    // in place of one of them.
    std::function<void(Download &)> preparo;
    SchermoProgrammazione schermo;
    int inviate;                // data lines sent before the stop
    const char *sezione;
    const char *chiave;
};

void PrintTo(const Fallimento &f, std::ostream *os)
{
    *os << f.nome;
}

class FineFallita : public Download, public testing::WithParamInterface<Fallimento>
{
};

TEST_P(FineFallita, EndsOnTheScreenWithNothingMoreSent)
{
    const Fallimento &f = GetParam();
    f.preparo(*this);
    const QList<QByteArray> inviate = Catena(f.codice);
    EXPECT_EQ(inviate.size(), f.inviate);
    // Whatever was sent may only be data: neither a transfer exit nor a second RequestDownload may
    // follow a failed file.
    for (const QByteArray &p : inviate)
        EXPECT_EQ(p.at(0), char(0x36));

    const kline::StatoLink &s = kline::stato();
    EXPECT_EQ(s.CodiceRichiesta, -1);
    // The link is free again, so a later request is not held back by the run that stopped.
    EXPECT_TRUE(s.PossoInviare);
    EXPECT_FALSE(s.TimeOutReq.enabled()) << "nothing is awaited";
    EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
    EXPECT_GE(puntatoriRipristinati, 1);

    const QString chiave = provadownload::Testo(f.sezione, f.chiave);
    // A text missing from the language file would leave only the bare label to compare, so it is
    // ruled out first.
    ASSERT_FALSE(chiave.isEmpty());
    const QString &testo = chiave;
    // InizioTunnel has two labels: the failure goes on the first and the second is emptied. The
    // other screens have the one label, hence four closing events against three.
    const QStringList fine = f.schermo == SchermoProgrammazione::InizioTunnel
                                 ? QStringList{QStringLiteral("BarraNascosta"), "Segnalazione " + testo,
                                               QStringLiteral("Segnalazione1 "), QStringLiteral("Abilito")}
                                 : QStringList{QStringLiteral("BarraNascosta"), "Segnalazione1 " + testo, QStringLiteral("Abilito")};
    const QStringList eventi = Videata(f.schermo).eventi;
    ASSERT_GE(eventi.size(), fine.size());
    // Only the tail is compared, because a text shown at the start of the run may come before it.
    EXPECT_EQ(eventi.mid(eventi.size() - fine.size()), fine);
}

const QString Testa = supporto::Intestazione(QStringLiteral("V93AA012002"));

// A file without a single line, so the end is met at the first read.
void ImmagineVuota(Download &d)
{
    d.File("EMPTY.F93", {}, ecu::FileDellaCorsa::Parametri);
}
// The name line can be read but is not data, so the run must still end as if the file were empty.
void SoloIntestazione(Download &d)
{
    d.File("SOFTWARE/HDR.S19", {Testa}, ecu::FileDellaCorsa::Software);
}

// The update's rows reach a missing file in two ways: a path that does not exist is registered
// (1046, 1090), or the data kept for the file is cleared (1066, 1086). Both must end with the same
// text of the ProgUPG section, while the other screens use SEGNALAZIONE_20.
INSTANTIATE_TEST_SUITE_P(
    Casi, FineFallita,
    testing::Values(
        Fallimento{"EmptyParameterFile110", 110, ImmagineVuota, SchermoProgrammazione::TaraturaA, 0, "SEGNALAZIONI", "SEGNALAZIONE_20"},
        Fallimento{"EmptyParameterFile610", 610, ImmagineVuota, SchermoProgrammazione::SalvaORB, 0, "SEGNALAZIONI", "SEGNALAZIONE_20"},
        Fallimento{"EmptyParameterFile810", 810, ImmagineVuota, SchermoProgrammazione::InizioTunnel, 0, "SEGNALAZIONI", "SEGNALAZIONE_20"},
        Fallimento{"SoftwareNameLineOnly140", 140, SoloIntestazione, SchermoProgrammazione::TaraturaA, 0, "SEGNALAZIONI", "SEGNALAZIONE_20"},
        Fallimento{"LoaderNameLineOnly170", 170, SoloIntestazione, SchermoProgrammazione::TaraturaA, 0, "SEGNALAZIONI", "SEGNALAZIONE_20"},
        Fallimento{"SoftwareNameLineOnly840", 840, SoloIntestazione, SchermoProgrammazione::InizioTunnel, 0, "SEGNALAZIONI",
                   "SEGNALAZIONE_20"},
        Fallimento{"MissingLoader12_1046", 1046,
                   [](Download &) { provadownload::FileDellaCorsa(ecu::FileDellaCorsa::Caricatore12, QStringLiteral("/nowhere/JRM93.S19")); },
                   SchermoProgrammazione::ProgUPG, 0, "ProgUPG", "SEGNALAZIONE1.2"},
        Fallimento{"NoLoader14_1066", 1066,
                   [](Download &) { ecu::statoProgrammazione().DatiCaricatore14 = {}; },
                   SchermoProgrammazione::ProgUPG, 0, "ProgUPG", "SEGNALAZIONE1.2"},
        Fallimento{"NoParameterFile1086", 1086,
                   [](Download &) { ecu::statoProgrammazione().DatiFileULP = {}; },
                   SchermoProgrammazione::ProgUPG, 0, "ProgUPG", "SEGNALAZIONE1.2"},
        Fallimento{"MissingStandardSoftware1090", 1090,
                   [](Download &) { provadownload::FileDellaCorsa(ecu::FileDellaCorsa::SoftwareStandard, QStringLiteral("/nowhere/STD.S19")); },
                   SchermoProgrammazione::ProgUPG, 0, "ProgUPG", "SEGNALAZIONE1.2"},
        Fallimento{"LoaderWithoutDataLine1066", 1066,
                   [](Download &d) {
                       d.File("CARICATORE/HDR.S19", {Testa}, ecu::FileDellaCorsa::Caricatore14);
                   },
                   SchermoProgrammazione::ProgUPG, 0, "ProgUPG", "SEGNALAZIONE1.2"}),
    [](const testing::TestParamInfo<Fallimento> &info) { return std::string(info.param.nome); });

// The answers the handlers leave to the running time-out.
TEST_F(Download, ForeignAnswersAndARefusedDownloadChangeNothing)
{
    struct Caso { const char *nome; int codice; QByteArray risposta; };
    // Three kinds of answer: a 0x74 whose second byte is absent or is not 0xFF, a right one
    // arriving at a code that waits for something else, and one arriving with no step under way
    // (-1).
    const Caso casi[] = {
        {"0x74 0x80 at 110", 110, QByteArray::fromHex("7480")},
        {"0x74 alone at 110", 110, QByteArray(1, char(0x74))},
        {"0x74 0xFF at 121", 121, QByteArray::fromHex("74FF")},
        {"0x74 0xFF with no step", -1, QByteArray::fromHex("74FF")},
        {"0x76 at 110", 110, QByteArray(1, char(0x76))},
        {"0x76 at 121", 121, QByteArray(1, char(0x76))},
    };
    for (const Caso &c : casi) {
        InVolo(c.codice);
        Rispondo(c.risposta);
        EXPECT_TRUE(Inviate().isEmpty()) << c.nome;
        EXPECT_EQ(kline::stato().CodiceRichiesta, c.codice) << c.nome;
        EXPECT_TRUE(kline::stato().TimeOutReq.enabled()) << c.nome;
        // Still the starting value: neither the 200 ms of the failure path nor the longer time-out
        // of a second RequestDownload has been set.
        EXPECT_EQ(kline::stato().TimeOutReq.interval(), TimeOutIniziale) << c.nome;
        EXPECT_FALSE(ecu::statoProgrammazione().FileAperto()) << c.nome;
    }
    // Checked after the loop because the pauses and the screen events add up over the cases, so a
    // single one caused by any of them fails here.
    EXPECT_EQ(ambiente.orologio.pauseCount(), 0);
    for (const auto &v : videate)
        EXPECT_TRUE(v.eventi.isEmpty());
}

// A fault in a handler: the code it found, the time-out re-armed at 200 ms; then the
// time-out path lets the download file go.
TEST_F(Download, AFaultTakesTheFailurePathAndTheTimeOutPathLetsTheFileGo)
{
    struct Caso { const char *nome; int codice; std::function<void()> preparo; QByteArray risposta; };
    // At 620 the run expects the answer to a data line, but no file was opened in this test, so
    // the handler has nothing to read the next line from.
    const Caso casi[] = {
        {"TransferData answer with no file open", 620, [] {}, QByteArray(1, char(0x76))},
    };
    for (const Caso &c : casi) {
        c.preparo();
        InVolo(c.codice);
        Rispondo(c.risposta);
        EXPECT_TRUE(Inviate().isEmpty()) << c.nome;
        EXPECT_EQ(kline::stato().CodiceRichiesta, c.codice) << c.nome;
        EXPECT_TRUE(kline::stato().TimeOutReq.enabled()) << c.nome;
        EXPECT_EQ(kline::stato().TimeOutReq.interval(), 200) << c.nome;
    }

    // The download file open at 120; another handler's failure closes every file, then the
    // next TransferData answer finds it closed.
    provadownload::FileDellaCorsa(ecu::FileDellaCorsa::Parametri, Scrivo(FileCorsa::Immagine));
    // Stops after one line: the image is open, its first record has gone and the code is 120,
    // waiting for the 0x76 to that record.
    Catena(110, 1);
    ASSERT_EQ(kline::stato().CodiceRichiesta, 120);
    // Closes the file without touching the programming state, which is why FileAperto still
    // answers true further down.
    ecu::richieste().ChiudoFileAperti();
    Rispondo(QByteArray(1, char(0x76)));
    EXPECT_TRUE(Inviate().isEmpty());
    EXPECT_EQ(kline::stato().CodiceRichiesta, 120);
    EXPECT_EQ(kline::stato().TimeOutReq.interval(), 200);
    EXPECT_TRUE(ecu::statoProgrammazione().FileAperto()) << "still marked open until the time-out path";

    // Moves the fake clock by exactly the 200 ms just armed, so the time-out is due when the
    // timers are run.
    ambiente.orologio.advance(0.2);
    kline::EseguoTimer();
    EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
    EXPECT_FALSE(kline::stato().Collegato) << "the time-out path rebuilds the link";
    EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    EXPECT_GE(abilitazioniLink, 1);
}

} // namespace

namespace {

// What a run sends is each file as its check read it: the file rewritten with lines its check
// would refuse, cut short, removed, or the level-12 loader's scheme damaged in the settings,
// after the check and before the RequestDownload's answer, or once the first line has gone,
// changes nothing that goes out: the same lines, the same end step, the same progress.
struct CambioDopoControllo
{
    const char *nome;
    int codice;
    FileCorsa file;
    bool durante;                                  // after the first line, else before the answer
    // Receives the fixture so that it can rewrite or remove files on disk; it must not register
    // them again, or the run would take the new content as checked.
    std::function<void(Download &)> cambio;
};

void PrintTo(const CambioDopoControllo &c, std::ostream *os)
{
    *os << c.nome;
}

class FileCambiato : public Download, public testing::WithParamInterface<CambioDopoControllo>
{
};

TEST_P(FileCambiato, TheRunSendsTheLinesItsCheckReadAndEndsAsItWouldHave)
{
    const CambioDopoControllo &c = GetParam();
    // The constructor registers the other files of the table, but not this one.
    if (c.file == FileCorsa::Software)
        provadownload::FileDellaCorsa(ecu::FileDellaCorsa::Software, Scrivo(FileCorsa::Software));
    const FileDiProva file = Contenuto(c.file);
    const int primaDati = file.intestazione ? 1 : 0;
    // Has to be taken before the change, because Lunghezza reads the size from the disk.
    const qint64 lunghezza = Lunghezza(c.file);
    // Built from Contenuto and not from the disk, so it stays the list of checked lines whatever
    // the change does to the file.
    QList<QByteArray> attese;
    for (int i = primaDati; i < file.righe.size(); ++i)
        attese << QByteArray(1, char(0x36)) + file.conversione(file.righe[i]);

    QList<QByteArray> inviate;
    if (c.durante) {
        // One line only, so the change falls while the run is in the middle of its file.
        inviate = Catena(c.codice, 1);
        ASSERT_EQ(inviate.size(), 1);
        c.cambio(*this);
        // Answers 0x76 as long as the last request was a data line; each answer's requests are
        // added in the loop's step. With the image, one line is already out, three answers bring
        // the other three and a fourth brings the end step: five in all. If an answer brings
        // nothing the loop stops, and the count below reports it.
        for (QList<QByteArray> nuove; inviate.back().startsWith('\x36'); inviate += nuove) {
            Rispondo(QByteArray(1, char(0x76)));
            nuove = Inviate();
            if (nuove.isEmpty())
                break;
        }
    } else {
        c.cambio(*this);
        inviate = Catena(c.codice);
    }
    ASSERT_EQ(inviate.size(), attese.size() + 1) << "each checked line once, then the end step";
    for (int i = 0; i < attese.size(); ++i)
        EXPECT_EQ(inviate[i].toHex(' '), attese[i].toHex(' ')) << "line " << i + 1;
    // The end step differs by row: at 1086 it is a new RequestDownload, at 610 a transfer exit.
    // What matters here is only that it is not one more data line.
    EXPECT_FALSE(inviate.back().startsWith('\x36'));
    EXPECT_FALSE(ecu::statoProgrammazione().FileAperto());
    EXPECT_EQ(ecu::statoLettura().ContatoreAvanzamento, lunghezza) << "the progress of the file as checked";
}

const QString TestaSoftware = supporto::Intestazione(QStringLiteral("V93AA012002"));

// Every change goes through ScrivoFile or TolgoFile, so the disk differs while the registered data
// does not. The changes cover a shorter file, an emptied one, a removed one, lines the check would
// refuse, and settings that no longer hold the loader's scheme.
INSTANTIATE_TEST_SUITE_P(
    Casi, FileCambiato,
    testing::Values(
        CambioDopoControllo{"ImageCutToOneLineBefore610", 610, FileCorsa::Immagine, false,
                            [](Download &d) { d.ScrivoFile("IMG.F93", supporto::Testo({S2(0xE0000, supporto::Sequenza(8))})); }},
        CambioDopoControllo{"ImageRemovedDuring610", 610, FileCorsa::Immagine, true, [](Download &d) { d.TolgoFile("IMG.F93"); }},
        CambioDopoControllo{"ImageWithALineOf127BytesBefore810", 810, FileCorsa::Immagine, false,
                            [](Download &d) {
                                // The records are contiguous, since 119 bytes from 0xE0000 end at
                                // 0xE0077; the second one carries one byte more than the first.
                                d.ScrivoFile("IMG.F93", supporto::Testo({S2(0xE0000, supporto::Sequenza(119)),
                                                                         S2(0xE0077, supporto::Sequenza(120))}));
                            }},
        CambioDopoControllo{"SoftwareRewrittenNotHexDuring140", 140, FileCorsa::Software, true,
                            [](Download &d) {
                                // The last line holds a G, which is no hexadecimal digit, so a run
                                // that read the disk again would stop on it after a line that
                                // converts.
                                d.ScrivoFile("SOFTWARE/SW.S19",
                                             supporto::Testo({TestaSoftware, QStringLiteral("0A1B"), QStringLiteral("0A1G")}));
                            }},
        CambioDopoControllo{"LoaderEmptiedBefore170", 170, FileCorsa::Software, false,
                            [](Download &d) { d.ScrivoFile("SOFTWARE/SW.S19", QByteArray()); }},
        CambioDopoControllo{"Loader12SchemeDamagedBefore1046", 1046, FileCorsa::Caricatore12, false,
                            [](Download &d) { d.ScrivoFile("VARODEX93.INI", "[CARICATORE12]\r\nINIZIO=5\r\n"); }},
        CambioDopoControllo{"Loader14RemovedBefore1066", 1066, FileCorsa::Caricatore14, false,
                            [](Download &d) { d.TolgoFile("CARICATORE/JRM93_14.S19"); }},
        CambioDopoControllo{"FileUlpWithACorruptedRecordDuring1086", 1086, FileCorsa::FileULP, true,
                            [](Download &d) {
                                // The first record is sound and only the second has a wrong
                                // checksum, so a run reading the disk again would fail partway and
                                // not at once.
                                d.ScrivoFile("TEMP/FILEULP.ULP",
                                             supporto::Testo({S2(0xE0000, supporto::Sequenza(8)),
                                                              supporto::ChecksumErrato(S2(0xE0008, supporto::Sequenza(8)))}));
                            }},
        CambioDopoControllo{"StandardSoftwareLongerDuring1090", 1090, FileCorsa::Standard, true,
                            [](Download &d) {
                                // Three data lines, as many as the checked file has, but with
                                // other bytes: the number of requests alone would not show that
                                // the wrong file was sent; the comparison line by line does.
                                d.ScrivoFile("SOFTWARE/STD.S19", supporto::Testo({TestaSoftware, QStringLiteral("0A0B0C"),
                                                                                  QStringLiteral("0D0E"), QStringLiteral("0F")}));
                            }}),
    [](const testing::TestParamInfo<CambioDopoControllo> &info) { return std::string(info.param.nome); });

} // namespace
