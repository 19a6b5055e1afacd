// The guided installation's first and last screens offscreen, without a line: the checks of
// the start calibration as a table (one fixture per failing row), the start folders, the fuel
// options by edition, the loader levels at the load, the software choice, an ECU code that
// would leave its folder, and the end screen's FINE.
#include "AmbienteTunnel.h"
#include "DifettiDisposizione.h"

#include "ecu/images/ControlloDownload.h"
#include "ecu/images/FileS19.h"
#include "ecu/images/FileULP.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/StatoLink.h"
#include "platform/forms/Pointer.h"
#include "programming/AvvioTaratura.h"
#include "screens/programming/FineTunnel.h"
#include "screens/programming/InizioTunnel.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"
#include "support/PercorsoMostrato.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>

namespace iniziotunneltest {

using namespace programming;
using namespace provatunnel;

namespace {

// Expected texts are read from the same language file the screens read, so the tests hold in
// whichever language was copied and don't depend on the wording. A Programma must exist first, as
// it puts the texts in place.
QString Testo(const char *sezione, const char *chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
}

// The program folder with the start files, texts, the security-access key set, and no link.
class Programma
{
public:
    // The edition goes to the environment and the family to the start files, and the two must suit
    // each other: "93" goes with V93AA, "V93M" with V93MA, "TKR" with TKRAA. A test that changes
    // only one gets files under another family than the edition looks for.
    explicit Programma(const char *edizione = "93", const char *famiglia = "V93AA", const char *lingua = "INGLESE")
        : ambiente(QString::fromLatin1(edizione))
    {
        CopioTesti(ambiente.cartella, lingua);
        ambiente.cartella.write(QStringLiteral("VARODEX93.INI"), "[SERIALE]\r\nCHIAVEACCESSO=12345678\r\n");
        ScrivoAvvio(ambiente.cartella, QString::fromLatin1(famiglia));
        // The message queue is one object for the whole process. Stopping it here lets a test read
        // CodiceLista[0] == -1 as "nothing queued" whatever the test before it left.
        kline::stato().CodaMessaggi.Fermo();
    }
    // Puts back the process-wide state that the tests change, so that their order doesn't matter.
    // The body runs before ambiente is destroyed, so the program folder is still there while the
    // screens go.
    ~Programma()
    {
        // First of all the message box hook: the one Schermo sets captures the Schermo, whose own
        // members are already destroyed when this body runs.
        shell::prove::ImpostoVisualizzatore({});
        shell::AzzeroRegistroVideate();
        // No event loop runs between tests, so objects given to deleteLater would stay alive into
        // the next one. This delivers their pending deletions now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kline::agganci().reset();
        ecu::statoProgrammazione().reset();
        shell::stato().ProceduraGuidataAttiva = false;
    }
    // Takes a path relative to the program folder, with forward slashes and no leading one, such
    // as "SOFTWARE/SWSTD.S19".
    QString Percorso(const QString &relativo) const { return ambiente.cartella.path() + u'/' + relativo; }
    void Scrivo(const QString &relativo, const QByteArray &testo) const { ambiente.cartella.write(relativo, testo); }

    // Being a data member, it is built before the constructor's body writes into its folder and
    // destroyed after the destructor's body has run.
    provalink::Ambiente ambiente;
};

// A choice that passes the checks as it stands with the files Programma writes for V93AA; the
// table row AcceptedWithSoftware uses it unchanged. The ECU's software, V93AA020A01, differs on
// purpose from the chosen V93AA024001, so the accepted run includes sending the software. Tests
// change one field to reach one check.
SceltaTunnel SceltaValida()
{
    SceltaTunnel s;
    s.carburante = Carburante::GPL;
    s.livelloCaricatore = 14;
    s.sezione = QString::fromLatin1(Sezione);
    s.software = QStringLiteral("SWSTD.S19");
    s.chiave = QStringLiteral("STANDARD");
    s.softwareEcu = QStringLiteral("V93AA020A01");
    return s;
}

// One row: what is spoilt in a valid start, and the refusal it must give. The fields filled in
// decide how the test builds the expected text: with file it is the damaged file's text, with
// fattoPer the text naming both software versions and then the reason, with motivo alone the text
// with the reason put in, and with none of them the text as it stands.
struct Controllo
{
    // It becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores. In an accepted row it also carries meaning: a name containing "Short" makes the
    // test expect a software that ends before its area.
    const char *nome;
    // Runs after the valid files are written and before the checks, so it can spoil a file, the
    // choice or both.
    std::function<void(const Programma &, SceltaTunnel &)> preparo;
    const char *sezione;      // the refusal's section and key; nullptr: accepted
    const char *chiave;
    // A damaged file ("FILE_NON_INVIATO"): the file named (relative to the program folder)
    // and the reason.
    QString file = {};
    // The first value is the line the fault is reported at, counted from 1, or 0 when the fault
    // belongs to the file as a whole, as with a missing end record or a wrong checksum.
    ecu::images::EsitoControllo danno = {};
    // A calibration or a map refused for the chosen software: what it is made for, named in
    // the text with the chosen software.
    const char *fattoPer = nullptr;
    // A refusal of the screen's own: the reason its text takes, naming the file or the name at
    // fault.
    std::function<QString(const Programma &)> motivo = {};
};

// The reasons of the screen's own refusals.
std::function<QString(const Programma &)> Motivo(const char *chiave, QStringList argomenti = {})
{
    // A function is returned, not the text, because the table is built at program start, before a
    // Programma has put the language file in place. The text is looked up when the row runs; the
    // arguments are captured by value to last until then.
    return [chiave, argomenti](const Programma &) {
        QString testo = Testo("InizioTunnel", chiave);
        // Each arg() fills the lowest-numbered marker still in the text, so the order of the list
        // matters: for MOTIVO.CARTELLA the section comes first, then the key.
        for (const QString &a : argomenti)
            testo = testo.arg(a);
        return testo;
    };
}

// Why a calibration or a map does not go with the chosen software.
std::function<QString(const Programma &)> Versioni(const char *motivo)
{
    // Looked up at run time for the same reason as in Motivo; the pointer captured is to a string
    // literal, which lasts for the whole run.
    return [motivo](const Programma &) {
        return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("MOTIVO_VERSIONI.") + QLatin1String(motivo));
    };
}

std::function<QString(const Programma &)> Mancante(const QString &relativo)
{
    // The path is known only once the row's Programma exists, so the relative path is kept and
    // completed here. It then goes through PercorsoMostrato, to be compared in the form in which
    // the user sees it.
    return [relativo](const Programma &c) {
        return Testo("SEGNALAZIONI", "FILE_MANCANTE").arg(testsupport::PercorsoMostrato(c.Percorso(relativo)));
    };
}

// The path of the LPG start files without an ending: ".F93" gives the start image and ".A93" the
// start map. It must stay above the table, whose rows use it while they are being built; within
// one source file such objects are initialised in the order they are written.
const QString Avvio = provatunnel::Cartella("LPG") + QStringLiteral("START");

// Each refused row starts from a valid start and spoils what a single check looks at, so the
// refusal can only come from that check. The last three rows have no section and must be accepted.
// Blanks alone count as no software, and a software name or a section that could lead out of its
// folder is refused by its form, with the name itself in the text.
const Controllo Controlli[] = {
    {"NoFuel", [](const Programma &, SceltaTunnel &s) { s.carburante = Carburante::Nessuno; }, "InizioTunnel", "SEGNALAZIONE.8"},
    {"Loader5", [](const Programma &, SceltaTunnel &s) { s.livelloCaricatore = 5; }, "InizioTunnel", "SEGNALAZIONE.11"},
    {"NoSoftware", [](const Programma &, SceltaTunnel &s) { s.software = QStringLiteral("  "); }, "InizioTunnel", "SEGNALAZIONE.2",
     {}, {}, nullptr, Motivo("MOTIVO.NESSUNSOFTWARE")},
    {"SoftwareNotAPlainName", [](const Programma &, SceltaTunnel &s) { s.software = QStringLiteral("..\\SW25.S19"); },
     "InizioTunnel", "SEGNALAZIONE.2", {}, {}, nullptr, Motivo("MOTIVO.NOMESOFTWARE", {QStringLiteral("..\\SW25.S19")})},
    {"StartFileMissing", [](const Programma &c, SceltaTunnel &) { QFile::remove(c.Percorso(Avvio + ".F93")); },
     "InizioTunnel", "SEGNALAZIONE.1", {}, {}, nullptr, Mancante(Avvio + ".F93")},
    {"SectionWithASlash", [](const Programma &, SceltaTunnel &s) { s.sezione = QStringLiteral("QN2/1002"); },
     "InizioTunnel", "SEGNALAZIONE.1", {}, {}, nullptr, Motivo("MOTIVO.CARTELLA", {QStringLiteral("QN2/1002"), QStringLiteral("STANDARD")})},
    {"SectionUpAFolder", [](const Programma &, SceltaTunnel &s) { s.sezione = QStringLiteral(".."); }, "InizioTunnel",
     "SEGNALAZIONE.1", {}, {}, nullptr, Motivo("MOTIVO.CARTELLA", {QStringLiteral(".."), QStringLiteral("STANDARD")})},
    {"CodeEndsInZeros", [](const Programma &c, SceltaTunnel &) {
         // The length 4 is given because the code contains zero bytes: without it the byte array
         // would stop at the first one and hold only 12 34, which doesn't end in zeros.
         c.Scrivo(Avvio + ".F93", supporto::Testo(ImmagineAvvio(Standard("V93AA"), QByteArray("\x12\x34\x00\x00", 4))));
     }, "InizioTunnel", "SEGNALAZIONE.12"},
    {"StartNewerThanTheSoftware", [](const Programma &c, SceltaTunnel &) {
         // The image is made for 030 001 while the chosen SWSTD.S19 is 024 001, so the software is
         // the older of the two.
         c.Scrivo(Avvio + ".F93", supporto::Testo(ImmagineAvvio(QStringLiteral("V93AA030001"))));
     }, "SEGNALAZIONI", "SEGNALAZIONE_58", {}, {}, "V93AA030001", Versioni("PIU_VECCHIA")},
    {"SoftwareWithoutNameLine", [](const Programma &, SceltaTunnel &s) { s.software = QStringLiteral("NONAME.S19"); },
     "SEGNALAZIONI", "SEGNALAZIONE_58", {}, {}, "V93AA024001", Versioni("NON_CONFRONTABILE")},
    {"MapMissing", [](const Programma &c, SceltaTunnel &) { QFile::remove(c.Percorso(Avvio + ".A93")); }, "InizioTunnel",
     "SEGNALAZIONE.6", {}, {}, nullptr, Mancante(Avvio + ".A93")},
    {"MapOfAnotherFamily", [](const Programma &c, SceltaTunnel &) {
         // The number 024 001 is the same as the software's; only the family letters differ, V93AB
         // against V93AA. This shows that the family is compared and not just the version.
         c.Scrivo(Avvio + ".A93", TestoMappa(MappaAvvio(QStringLiteral("V93AB024001"))));
     }, "SEGNALAZIONI", "SEGNALAZIONE_80", {}, {}, "V93AB024001", Versioni("ALTRA_FAMIGLIA")},
    {"MapLineNotANumber", [](const Programma &c, SceltaTunnel &) {
         QByteArray t = TestoMappa(MappaAvvio(Standard("V93AA")));
         t.chop(8);
         t += "AB0000\r\n";
         c.Scrivo(Avvio + ".A93", t);
     }, "SEGNALAZIONI", "FILE_NON_INVIATO", Avvio + ".A93", {849, ecu::images::MotivoScarto::RecordMappa}},
    // The start map whole: a digit changed (a row value 465 -> 965), one record short.
    {"MapWithADigitChanged", [](const Programma &c, SceltaTunnel &) {
         // The changed character is still a digit and the file keeps its length, so neither the
         // form of the records nor their number gives it away; only the checksum can.
         QByteArray t = TestoMappa(MappaAvvio(Standard("V93AA")));
         const qsizetype cifra = t.indexOf('\n') + 1 + 200 * 8 + 3;   // record 201, "000937"
         // Picks a digit that surely differs from the one there: in "000937" the fourth character
         // is 9 and becomes 4, while any other digit would become 9. Writing a fixed digit could
         // leave the map unchanged.
         t[cifra] = t[cifra] == '9' ? '4' : '9';
         c.Scrivo(Avvio + ".A93", t);
     }, "SEGNALAZIONI", "FILE_NON_INVIATO", Avvio + ".A93", {0, ecu::images::MotivoScarto::ChecksumMappa}},
    {"MapOneRecordShort", [](const Programma &c, SceltaTunnel &) {
         // One of the 848 records is taken off, and the expected outcome carries the count that
         // was found, 847.
         std::vector<std::int32_t> r = MappaAvvio(Standard("V93AA"));
         r.pop_back();
         c.Scrivo(Avvio + ".A93", TestoMappa(r));
     }, "SEGNALAZIONI", "FILE_NON_INVIATO", Avvio + ".A93", {0, ecu::images::MotivoScarto::NumeroRecordMappa, 847}},
    {"SoftwareNotForThisEcu", [](const Programma &c, SceltaTunnel &) {
         // All three files get the same identifier, so that software, image and map agree with one
         // another and the comparisons between them pass. What is left to fail is the comparison
         // with the ECU's own software.
         const QString id = QStringLiteral("V93AA024A01");
         c.Scrivo("SOFTWARE/SWSTD.S19", supporto::Testo(SoftwareAvvio(id)));
         c.Scrivo(Avvio + ".F93", supporto::Testo(ImmagineAvvio(id)));
         c.Scrivo(Avvio + ".A93", TestoMappa(MappaAvvio(id)));
     }, "SEGNALAZIONI", "SEGNALAZIONE_53"},
    {"EngineRunning", [](const Programma &, SceltaTunnel &s) { s.statoMotore = 2; }, "InizioTunnel", "SEGNALAZIONE.3"},
    // The start image whole before anything: a record damaged, cut at a line end (no end
    // record), a line lost, a line twice.
    {"StartImageDamaged", [](const Programma &c, SceltaTunnel &) {
         // Index 2 is the third line, hence the 3 in the expected outcome. The records before it
         // are sound, so the first bad line is the one reported.
         QStringList righe = ImmagineAvvio(Standard("V93AA"));
         righe[2] = supporto::ChecksumErrato(righe[2]);
         c.Scrivo(Avvio + ".F93", supporto::Testo(righe));
     }, "SEGNALAZIONI", "FILE_NON_INVIATO", Avvio + ".F93", {3, ecu::images::MotivoScarto::RecordErrato}},
    {"StartImageCutAtALineEnd", [](const Programma &c, SceltaTunnel &) {
         // The three lines kept are whole and follow one another, so no single line is at fault
         // and the line reported is 0; only the missing end record shows the cut.
         c.Scrivo(Avvio + ".F93", supporto::Testo(ImmagineAvvio(Standard("V93AA")).mid(0, 3)));
     }, "SEGNALAZIONI", "FILE_NON_INVIATO", Avvio + ".F93", {0, ecu::images::MotivoScarto::SenzaFine}},
    {"StartImageWithALineLost", [](const Programma &c, SceltaTunnel &) {
         QStringList righe = ImmagineAvvio(Standard("V93AA"));
         righe.removeAt(2);
         c.Scrivo(Avvio + ".F93", supporto::Testo(righe));
     }, "SEGNALAZIONI", "FILE_NON_INVIATO", Avvio + ".F93", {3, ecu::images::MotivoScarto::Lacuna}},
    {"StartImageWithALineTwice", [](const Programma &c, SceltaTunnel &) {
         QStringList righe = ImmagineAvvio(Standard("V93AA"));
         righe.insert(2, righe[2]);
         c.Scrivo(Avvio + ".F93", supporto::Testo(righe));
     }, "SEGNALAZIONI", "FILE_NON_INVIATO", Avvio + ".F93", {4, ecu::images::MotivoScarto::Sovrapposizione}},
    {"SoftwareDamaged", [](const Programma &c, SceltaTunnel &) {
         // The fourth line keeps an even number of characters, but ZZ is not hexadecimal, so it is
         // refused for its content and not for its length.
         QStringList righe = SoftwareAvvio(Standard("V93AA"));
         righe[3] = QStringLiteral("FFZZ");
         c.Scrivo("SOFTWARE/SWSTD.S19", supporto::Testo(righe));
     }, "SEGNALAZIONI", "FILE_NON_INVIATO", QStringLiteral("SOFTWARE/SWSTD.S19"), {4, ecu::images::MotivoScarto::NonEsadecimale}},
    {"StartImageWithoutItsLastDataRecord", [](const Programma &c, SceltaTunnel &) {
         // The last line is the end record, so size() - 2 is the last data record. The end record
         // stays and no gap opens in the middle; the loss can be seen only by comparing where the
         // data end with where the area ends.
         QStringList righe = ImmagineAvvio(Standard("V93AA"));
         righe.removeAt(righe.size() - 2);
         c.Scrivo(Avvio + ".F93", supporto::Testo(righe));
     }, "SEGNALAZIONI", "FILE_NON_INVIATO", Avvio + ".F93", [] {
         // Built in a lambda called on the spot, since this outcome also needs two addresses,
         // which are set by name. The data end at 0xE1847 and the area at 0xE1865, a difference of
         // 0x1E, or 30 bytes.
         ecu::images::EsitoControllo e{0, ecu::images::MotivoScarto::ImmagineCorta};
         e.ultimoByte = 0xE1847;
         e.fineArea = 0xE1865;
         return e;
     }()},
    {"SoftwarePastItsArea", [](const Programma &c, SceltaTunnel &) {
         // The standard software already fills its area, so one more line of two bytes is enough
         // to go past the end.
         c.Scrivo("SOFTWARE/SWSTD.S19", supporto::Testo(SoftwareAvvio(Standard("V93AA")) << QStringLiteral("0102")));
     }, "SEGNALAZIONI", "FILE_NON_INVIATO", QStringLiteral("SOFTWARE/SWSTD.S19"), {0, ecu::images::MotivoScarto::SoftwareLungo}},
    {"AcceptedWithAShortSoftware", [](const Programma &c, SceltaTunnel &) {
         // Half the lines make a software that ends early. Unlike one that is too long it is
         // accepted, with the shortness noted in the outcome.
         const QStringList righe = SoftwareAvvio(Standard("V93AA"));
         c.Scrivo("SOFTWARE/SWSTD.S19", supporto::Testo(righe.mid(0, righe.size() / 2)));
     }, nullptr, nullptr},
    {"AcceptedWithSoftware", [](const Programma &, SceltaTunnel &) {}, nullptr, nullptr},
    {"AcceptedEngineIdling", [](const Programma &, SceltaTunnel &s) { s.statoMotore = 1; }, nullptr, nullptr},
};

class ControlliAvvio : public testing::TestWithParam<Controllo>
{};

// Runs one row: writes a valid start, lets the row spoil it, calls ControlloTunnel and compares
// section, key and the complete text. The expected text is put together here from the language
// file, apart from the code under test, so a wrong argument or a wrong order of names fails too.
TEST_P(ControlliAvvio, RefusesAtTheFirstFailingCheckWithItsText)
{
    const Controllo &k = GetParam();
    // Must come before preparo, which removes or rewrites files that this constructor has just
    // written.
    Programma c;
    SceltaTunnel s = SceltaValida();
    k.preparo(c, s);
    const EsitoTunnel e = ControlloTunnel(s);
    if (!k.sezione) {
        ASSERT_TRUE(e.accettato()) << e.chiave.toStdString();
        // A software ending before its area is taken with where it ends: the screen asks.
        const bool corto = QByteArray(k.nome).contains("Short");
        // Checked in both directions: a software that fills its area must not be marked as short,
        // or the screen would ask for no reason.
        EXPECT_EQ(e.corsa->misuraSoftware.corto, corto);
        if (corto) {
            // The end of the software's area, the same address at which the whole range ends when
            // the software is sent.
            EXPECT_EQ(e.corsa->misuraSoftware.fineArea, 0xFBFF0u);
        }
        return;
    }
    EXPECT_FALSE(e.accettato());
    EXPECT_EQ(e.sezione, QLatin1String(k.sezione));
    EXPECT_EQ(e.chiave, QLatin1String(k.chiave));
    EXPECT_FALSE(e.testo.isEmpty());
    QString atteso = Testo(k.sezione, k.chiave);
    // Rows with fattoPer are left out here because their reason is not an argument of the text: it
    // is added after it, further down.
    if (k.motivo && !k.fattoPer)
        atteso = atteso.arg(k.motivo(c));
    // Replaces what was built so far, since the text for a damaged file is put together from the
    // file's path and the outcome together.
    if (!k.file.isEmpty())
        atteso = TestoScarto(c.Percorso(k.file), k.danno);
    if (k.fattoPer) {
        // As the language file writes it, both software names in it (the chosen one's
        // name line, "" when it has none).
        const QString scelto = ecu::images::LeggoIntestazioneS19(c.Percorso(QStringLiteral("SOFTWARE/") + s.software)).value_or(QString());
        // The language file writes the endings in general form; with edition 93 they are F93 and
        // A93. The two names go into a single arg() call, so text brought in by the first is not
        // searched for the second's marker.
        atteso = atteso.replace(QStringLiteral("Fxx"), QStringLiteral("F93"))
                     .replace(QStringLiteral("Axx"), QStringLiteral("A93"))
                     .arg(QLatin1String(k.fattoPer), scelto);
        // Why they do not go together, after it.
        if (k.motivo)
            atteso += u' ' + k.motivo(c);
        // The calibration's refusal is told in capitals, as the programming screen tells it;
        // the maps' as the language file writes it.
        const bool maiuscolo = QLatin1String(k.chiave) == QLatin1String("SEGNALAZIONE_58");
        // Done after the reason has been added, so the capitals cover the reason as well.
        if (maiuscolo)
            atteso = atteso.toUpper();
        // Looks at the case on its own: the calibration's refusal must be all capitals and the
        // maps' must not, so a mistake here is told plainly and not only as two long texts that
        // differ.
        EXPECT_EQ(e.testo == e.testo.toUpper(), maiuscolo) << e.testo.toStdString();
    }
    EXPECT_EQ(e.testo, atteso);
}

// Names each case after its row, so a failure reads "NoFuel" or "MapMissing" instead of an index
// into the table.
INSTANTIATE_TEST_SUITE_P(Tabella, ControlliAvvio, testing::ValuesIn(Controlli),
                         [](const testing::TestParamInfo<Controllo> &i) { return std::string(i.param.nome); });

// When the ECU already runs the chosen software, only the calibration is sent and the range ends
// at 0xE3FF0. Otherwise the software goes too and the range reaches 0xFBFF0. The start, 0xE0000,
// is the same in both.
TEST(ControlloTunnel, TheRangeFollowsTheSoftwareTheEcuRuns)
{
    // One folder serves both turns, so the second also shows that a run works over the download
    // file and the queue entries of the one before.
    Programma c;
    for (const bool stesso : {false, true}) {
        SCOPED_TRACE(stesso ? "same software" : "other software");
        SceltaTunnel s = SceltaValida();
        // Lower case and blanks at both ends: the name read from the ECU must still count as the
        // same software as V93AA024001.
        if (stesso)
            s.softwareEcu = QStringLiteral(" v93aa024001 ");
        const EsitoTunnel e = ControlloTunnel(s);
        ASSERT_TRUE(e.accettato()) << e.chiave.toStdString();
        const CorsaTunnel &k = *e.corsa;
        EXPECT_EQ(k.invioSoftware, !stesso);
        EXPECT_EQ(k.fine, stesso ? 0xE3FF0u : 0xFBFF0u);
        EXPECT_EQ(k.inizio, 0xE0000u);
        // The path is empty exactly when no software is sent; the total below leaves the software
        // out in that same case.
        EXPECT_EQ(k.percorsoSoftware.isEmpty(), stesso);
        EXPECT_TRUE(k.percorsoParametri.endsWith(QStringLiteral("SOFTWARE/FILEULP.ULP"))) << k.percorsoParametri.toStdString();
        EXPECT_TRUE(QFile::exists(k.percorsoParametri));
        EXPECT_EQ(k.softwareDestinazione, Standard("V93AA"));
        EXPECT_TRUE(k.mappeDaScrivere);
        // The total is the size on disk of the files to be sent. The parameter file counts in both
        // turns, the software only when the ECU runs another one.
        const qint64 totale = QFileInfo(k.percorsoParametri).size() + (stesso ? 0 : QFileInfo(k.percorsoSoftware).size());
        EXPECT_EQ(k.totaleDownload, totale);
        // The map's parts A and B on model 93, under 848, not started; no temporary copy left.
        const kline::ListaRichieste &coda = kline::stato().CodaMessaggi;
        // The entries of part A and part B stand one after the other from index 0. The first, the
        // last and the one just past them are checked; -1 there marks the end of the queue.
        EXPECT_EQ(coda.CodiceLista[0], 848);
        EXPECT_EQ(coda.CodiceLista[ecu::images::VociParteA + ecu::images::VociParteB - 1], 848);
        EXPECT_EQ(coda.CodiceLista[ecu::images::VociParteA + ecu::images::VociParteB], -1);
        EXPECT_EQ(QDir(c.ambiente.cartella.path()).entryList({QStringLiteral("AVVIO_*")}), QStringList());
        EXPECT_FALSE(QFile::exists(c.Percorso(QStringLiteral("MAPPA.TMP")))) << "the working map file is not touched";
    }
}

// The download file that cannot be written is told by its name with the system's reason.
TEST(ControlloTunnel, TheDownloadFileNotWrittenIsNamedWithTheReason)
{
    Programma c;
    const QString ulp = c.Percorso(QStringLiteral("SOFTWARE/") + QLatin1String(ecu::images::NomeFileULP));
    // A folder is created under the download file's own name, so opening that name for writing
    // fails on any system without touching permissions.
    ASSERT_TRUE(QDir().mkpath(ulp));
    // With a file inside, the folder can't be cleared away by a plain remove, so the obstacle
    // stays while the checks run.
    c.Scrivo(QStringLiteral("SOFTWARE/") + QLatin1String(ecu::images::NomeFileULP) + QStringLiteral("/x"), "x");
    const EsitoTunnel e = ControlloTunnel(SceltaValida());
    EXPECT_FALSE(e.accettato());
    EXPECT_EQ(e.chiave, QStringLiteral("SEGNALAZIONE.9"));
    // The part from %2 on is cut off, because the reason given by the system differs from one
    // machine to another. What remains is fixed text with the path in it.
    const QString nonScritto = Testo("SEGNALAZIONI", "FILE_NON_SCRITTO").section(QStringLiteral("%2"), 0, 0)
                                   .arg(testsupport::PercorsoMostrato(ulp));
    const QString prima = Testo("InizioTunnel", "SEGNALAZIONE.9").section(QStringLiteral("%1"), 0, 0);
    // The two checks work as a pair: the text must begin with the known part, and must not end
    // there, which leaves room only for a reason after the file's name. The reason's own wording
    // is not checked.
    EXPECT_TRUE(e.testo.startsWith(prima + nonScritto)) << e.testo.toStdString();
    EXPECT_FALSE(e.testo.endsWith(nonScritto)) << "the reason follows the name";
    QDir(ulp).removeRecursively();
}

// A map of another length is refused (the table's MapOneRecordShort), not skipped: the new
// parameters would go over the ECU's old maps. Nothing is queued, no copy is left.
TEST(ControlloTunnel, AMapOfAnotherLengthIsRefusedAndNothingIsQueued)
{
    Programma c;
    std::vector<std::int32_t> r = MappaAvvio(Standard("V93AA"));
    // One record too many; the table has the opposite case, one too few.
    r.push_back(0);
    c.Scrivo(Avvio + ".A93", TestoMappa(r));
    const EsitoTunnel e = ControlloTunnel(SceltaValida());
    ASSERT_FALSE(e.accettato());
    EXPECT_EQ(e.chiave, QStringLiteral("FILE_NON_INVIATO"));
    // Programma stopped the queue before the call, so -1 in the first entry means that the refusal
    // came before anything was put in.
    EXPECT_EQ(kline::stato().CodaMessaggi.CodiceLista[0], -1);
    EXPECT_EQ(QDir(c.ambiente.cartella.path()).entryList({QStringLiteral("AVVIO_*")}), QStringList());
}

// The start map in LF form, with a blank last line or both is taken as its records with CR LF
// ends are: the same writes queued, no copy left.
TEST(ControlloTunnel, AMapInLfFormOrWithABlankLastLine_QueuedAsItsRecords)
{
    Programma c;
    const QByteArray crlf = TestoMappa(MappaAvvio(Standard("V93AA")));
    // The CR LF form runs first and gives the reference that the other forms are compared with.
    c.Scrivo(Avvio + ".A93", crlf);
    ASSERT_TRUE(ControlloTunnel(SceltaValida()).accettato());
    const kline::ListaRichieste &coda = kline::stato().CodaMessaggi;
    // A copy of the entries, since coda refers to the live queue and the runs below write over it.
    const QList<QByteArray> scritture(coda.MessaggioLista.begin(), coda.MessaggioLista.begin() + ecu::images::VociParteA + ecu::images::VociParteB);
    // replace() changes the array it is called on, so it works on a copy: crlf is needed unchanged
    // for the form with a blank last line.
    const QByteArray lf = QByteArray(crlf).replace("\r\n", "\n");
    const QByteArray forme[] = {lf, crlf + "\r\n", lf + "\n"};
    for (const QByteArray &testo : forme) {
        // Puts the queue back to the state the first run started from, so that each form is queued
        // under the same conditions.
        kline::stato().CodaMessaggi.Fermo();
        c.Scrivo(Avvio + ".A93", testo);
        const EsitoTunnel e = ControlloTunnel(SceltaValida());
        ASSERT_TRUE(e.accettato()) << e.chiave.toStdString() << " " << e.testo.toStdString();
        EXPECT_EQ(QList<QByteArray>(coda.MessaggioLista.begin(), coda.MessaggioLista.begin() + ecu::images::VociParteA + ecu::images::VociParteB),
                  scritture);
        EXPECT_EQ(QDir(c.ambiente.cartella.path()).entryList({QStringLiteral("AVVIO_*")}), QStringList());
    }
}

// Editions V93M and TKR queue part A alone, so the end mark already stands where part B would
// begin on model 93.
TEST(ControlloTunnel, PartAOnlyOutsideModel93)
{
    for (const auto &[edizione, famiglia] : {std::pair{"V93M", "V93MA"}, std::pair{"TKR", "TKRAA"}}) {
        SCOPED_TRACE(edizione);
        Programma c(edizione, famiglia);
        SceltaTunnel s = SceltaValida();
        // The fuel has to suit the edition. The name is made a std::string because comparing two
        // const char pointers would compare addresses, not letters.
        s.carburante = std::string(edizione) == "TKR" ? Carburante::IniezioneDiretta : Carburante::Metano;
        // The ECU's software takes the edition's family, for example V93MA020A01; with the V93AA
        // of SceltaValida it would not match the files written for this edition.
        s.softwareEcu = QString::fromLatin1(famiglia) + QStringLiteral("020A01");
        const EsitoTunnel e = ControlloTunnel(s);
        ASSERT_TRUE(e.accettato()) << e.chiave.toStdString();
        const kline::ListaRichieste &coda = kline::stato().CodaMessaggi;
        EXPECT_EQ(coda.CodiceLista[ecu::images::VociParteA - 1], 848);
        EXPECT_EQ(coda.CodiceLista[ecu::images::VociParteA], -1);
    }
}

TEST(CartellaAvvio, FuelSectionAndKeyUnderStartMaps)
{
    // The folders are given as full paths under the program folder, which therefore has to exist.
    Programma c;
    const struct
    {
        Carburante carburante;
        const char *atteso;
    } casi[] = {
        {Carburante::GPL, "START_MAPS/LPG/SEZ/STANDARD/"},
        {Carburante::Metano, "START_MAPS/CNG/SEZ/STANDARD/"},
        {Carburante::Liquid, "START_MAPS/LIQUID/SEZ/STANDARD/"},
        {Carburante::IniezioneDiretta, "START_MAPS/LPG/SEZ/STANDARD/"},
    };
    // Direct injection has no folder of its own: it shares LPG's, so changing that one affects
    // both.
    for (const auto &k : casi)
        EXPECT_EQ(CartellaAvvio(k.carburante, QStringLiteral("SEZ"), QStringLiteral("STANDARD")),
                  c.Percorso(QString::fromLatin1(k.atteso)));
    // The section is the first eight characters of the hardware code: "QN2310020000AB" gives
    // "QN231002". Blanks at the end are dropped, so "AB12    0000AB" gives "AB12", and a code
    // whose characters after the first are 0xFF falls back to QN231002.
    EXPECT_EQ(SezioneProdottoDa(QStringLiteral("QN2310020000AB")), QStringLiteral("QN231002"));
    EXPECT_EQ(SezioneProdottoDa(QStringLiteral("Q") + QString(6, QChar(0xFF)) + QStringLiteral("0000000")),
              QStringLiteral("QN231002")) << "a blank ECU";
    EXPECT_EQ(SezioneProdottoDa(QStringLiteral("AB12    0000AB")), QStringLiteral("AB12"));
    // Both kinds of letter, digits, hyphen and underscore are accepted. The refused ones below are
    // the empty name, either slash, dots alone and a blank inside, since the section is used as a
    // folder name.
    for (const char *s : {"QN231002", "A-b_9"})
        EXPECT_TRUE(SezioneValida(QString::fromLatin1(s))) << s;
    for (const char *s : {"", "QN2/1002", "..", "QN2\\1002", "QN 31002"})
        EXPECT_FALSE(SezioneValida(QString::fromLatin1(s))) << s;
    // The level is read from what follows "CARV93A": leading blanks are skipped and reading stops
    // at the first character that is not a digit, so "  6X" gives 6. With no digit at the start,
    // as in "XX14", the result is 0 and the 14 is not picked up.
    EXPECT_EQ(LivelloCaricatoreAvvioDa(QStringLiteral("CARV93A0013")), 13);
    EXPECT_EQ(LivelloCaricatoreAvvioDa(QStringLiteral("CARV93A  6X")), 6);
    EXPECT_EQ(LivelloCaricatoreAvvioDa(QStringLiteral("CARV93AXX14")), 0);
}

// ---- the screen offscreen ---------------------------------------------------------------------

// The screen loaded with an identified ECU and no line.
const char *FamigliaDi(const char *edizione)
{
    const std::string e(edizione);
    // rfind with position 0 tests only the beginning, so "V93M KPW" and "TKRHVP" get the family of
    // their base edition. Names with neither beginning, such as "93 KPW", take V93AA.
    return e.rfind("TKR", 0) == 0 ? "TKRAA" : e.rfind("V93M", 0) == 0 ? "V93MA" : "V93AA";
}

// A Programma with the first screen open over it. The order matters: files and texts come from the
// base class, then the state of the link, the registered screens and the message box hook, and
// only then is the screen opened, because its load reads them all.
class Schermo : public Programma
{
public:
    explicit Schermo(const char *edizione = "93", const char *caricatore = "CARV93A0014",
                     const char *codice = "QN2310020000AB", bool identificata = true, const char *lingua = "INGLESE")
        : Programma(edizione, FamigliaDi(edizione), lingua)
    {
        // Written straight into the link's state, as if an ECU had answered. With identificata
        // false the data are there but not yet declared received, which is how the waiting at load
        // is tested.
        kline::StatoLink &l = kline::stato();
        l.IdentificazioneECU.CodiceHardware = QString::fromLatin1(codice);
        l.IdentificazioneECU.VersioneCaricatore = QString::fromLatin1(caricatore);
        l.IdentificazioneECU.SoftwareCentralina = QStringLiteral("V93AA020A01");
        l.IdentificazioneRicevuta = identificata;
        l.Collegato = true;
        // The main menu is registered as an empty form, so that leaving the screen has somewhere
        // to go without bringing the whole menu into the test.
        shell::RegistroVideata(QString::fromLatin1(shell::NomeMenuPrincipale),
                               [](QWidget *parent) { return std::make_unique<platform::Form>(parent); });
        screens::RegistroInizioTunnel();
        screens::RegistroFineTunnel();
        // Takes the place of the message box: it keeps the question and answers at once with
        // risposta, so no dialog waits for a user. The members are read at each call, so a test
        // can change the answer after the screen is open.
        shell::prove::ImpostoVisualizzatore([this](const QString &testo, int, const QString &, int) {
            domande << testo;
            return risposta;
        });
        // Set before opening because the caption includes the step; the counter starts from 0, and
        // 0 is shown as step 1.
        shell::stato().ProceduraGuidataAttiva = true;
        shell::stato().PassoGuidato = 0;
        t = dynamic_cast<screens::InizioTunnel *>(shell::AproVideata(QStringLiteral("InizioTunnel")));
        EXPECT_NE(t.data(), nullptr);
        // The window is really shown, since a control reports isVisible() as true only when its
        // parents are shown too.
        t->resize(1000, 700);
        t->show();
    }
    // Runs before Programma's destructor, so the link is already down when the screens are cleared
    // away.
    ~Schermo() { kline::stato().Collegato = false; }

    // Becomes null by itself when the screen is deleted; the tests use this to tell whether the
    // screen was left.
    QPointer<screens::InizioTunnel> t;
    QStringList domande;
    // The answer given to questions: 6 is yes and 7 is no.
    int risposta = 6;
};

// An edition with a single possible fuel has it already selected; the KPW editions offer three and
// select none, so the user must choose. In the table, scelta is both the index of the selected
// option and, when 0 or more, the sign that a standard software is expected.
TEST(InizioTunnelCarico, FuelOptionsByEdition)
{
    const struct
    {
        const char *edizione;
        bool visibili[4];    // LPG, CNG, LIQUID, direct injection
        int scelta;          // 0..2 fuel, 3 direct injection, -1 none
    } casi[] = {
        {"93", {true, false, false, false}, 0},
        {"93 KPW", {true, true, true, false}, -1},
        {"V93M", {false, true, false, false}, 1},
        {"V93M KPW", {true, true, true, false}, -1},
        {"TKR", {false, false, false, true}, 3},
        {"TKRHVP", {false, false, false, true}, 3},
    };
    for (const auto &k : casi) {
        SCOPED_TRACE(k.edizione);
        Schermo s(k.edizione);
        screens::InizioTunnel &t = *s.t;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t.GPLMetano(i).isVisible(), k.visibili[i]) << i;
            EXPECT_EQ(t.GPLMetano(i).isEnabled(), k.visibili[i]) << i;
            EXPECT_EQ(t.GPLMetano(i).Value(), k.scelta == i) << i;
        }
        EXPECT_EQ(t.DirectInj(0).isVisible(), k.visibili[3]);
        EXPECT_EQ(t.DirectInj(0).Value(), k.scelta == 3);
        // A preselected fuel has run its click: the standard software is chosen.
        EXPECT_EQ(t.SoftwareScelto, k.scelta >= 0 ? QStringLiteral("SWSTD.S19") : QString());
        // Software and key go together: either both are set or both are empty.
        EXPECT_EQ(t.ChiaveSoftware, k.scelta >= 0 ? QStringLiteral("STANDARD") : QString());
        EXPECT_EQ(shell::stato().VideataAttiva, shell::CodiceVideata::InizioTunnel);
        EXPECT_EQ(t.Caption(), shell::SostituiscoPasso(Testo("InizioTunnel", "CAPTION")));
        // The start counts the longest run: the installation step chooses the optional steps.
        EXPECT_TRUE(t.Caption().contains(QStringLiteral("STEP 1 OF UP TO 10"))) << t.Caption().toStdString();
        EXPECT_EQ(t.Segnalazione.text(), Testo("InizioTunnel", "SEGNALAZIONE.0"));
        // Only the two bytes from position 3 are compared, leaving out the three in front of them.
        // The second cyclic place must be empty, so this is the one request repeated while the
        // screen is open.
        EXPECT_EQ(kline::stato().MessaggiCiclici[0].mid(3, 2).toHex(), "21a7");
        EXPECT_TRUE(kline::stato().MessaggiCiclici[1].isEmpty());
        // Without a preselected fuel, INVIA must stop at the fuel check, the first row of the
        // table.
        if (k.scelta < 0) {
            t.ClickInviaTar();
            EXPECT_EQ(t.Segnalazione1.text(), Testo("InizioTunnel", "SEGNALAZIONE.8"));
        }
    }
}

// 14 is the lowest level tested that passes: 13 and 6 both give the warning, one beep and a screen
// that can only be left.
TEST(InizioTunnelCarico, LoaderBelow14WarnsAndLeavesOnlyEsci)
{
    for (const char *caricatore : {"CARV93A0006", "CARV93A0013", "CARV93A0014"}) {
        SCOPED_TRACE(caricatore);
        // The beep counter runs on for the whole process, so the difference is taken. It is read
        // before the screen is opened because the beep comes during the load.
        const int beep = platform::beepCount();
        Schermo s("93", caricatore);
        screens::InizioTunnel &t = *s.t;
        const bool pieno = std::string(caricatore) == "CARV93A0014";
        EXPECT_EQ(platform::beepCount() - beep, pieno ? 0 : 1);
        EXPECT_EQ(t.Segnalazione1.text(), pieno ? QString() : Testo("InizioTunnel", "SEGNALAZIONE.11"));
        // The list's type is written out because the three controls may be of different classes,
        // from which a common pointer type can't be deduced.
        for (QWidget *w : std::initializer_list<QWidget *>{&t.InviaTar, &t.BoxTipo, &t.Avanzate})
            EXPECT_EQ(w->isEnabled(), pieno);
        EXPECT_TRUE(t.EsciTar.isEnabled());
    }
}

// The load returns at once with the controls disabled, and the rest of the setup follows when the
// link announces itself. The same announcement can come again later and must not run the setup
// twice, or it would put the standard software back over the user's choice.
TEST(InizioTunnelCarico, WaitsForTheIdentificationWithoutHoldingTheLoad)
{
    Schermo s("93", "CARV93A0014", "QN2310020000AB", false);
    screens::InizioTunnel &t = *s.t;
    EXPECT_EQ(t.Segnalazione.text(), Testo("InizioTunnel", "ATTESAIDENTIFICAZIONE"));
    EXPECT_FALSE(t.InviaTar.isEnabled());
    EXPECT_FALSE(t.BoxTipo.isEnabled());
    EXPECT_FALSE(t.Avanzate.isEnabled());
    EXPECT_TRUE(t.EsciTar.isEnabled());
    EXPECT_FALSE(t.GPLMetano(0).Value());
    // The flag goes up before the signal, since the handler runs inside emit and finds the
    // identification there. The checks that follow rely on that direct call.
    kline::stato().IdentificazioneRicevuta = true;
    emit kline::avvisi().collegamentoStabilito();
    EXPECT_TRUE(t.InviaTar.isEnabled());
    EXPECT_TRUE(t.GPLMetano(0).Value());
    EXPECT_EQ(t.SezioneProdotto, QString::fromLatin1(Sezione));
    EXPECT_EQ(t.Segnalazione.text(), Testo("InizioTunnel", "SEGNALAZIONE.0"));
    // A later link-up changes nothing of the choice.
    t.ClickAvanzate();
    t.TipoSW(1).setValue(true);
    emit kline::avvisi().collegamentoStabilito();
    EXPECT_TRUE(t.TipoSW(1).Value());
}

TEST(InizioTunnelScelta, StandardParticolareAndAnEntryWithoutNameLine)
{
    Schermo s;
    screens::InizioTunnel &t = *s.t;
    // The first two parts carry their own blank at the end, which is why joining them gives "V93AA
    // 024 001" and why the single parts are compared with "024 " and "025 ".
    EXPECT_EQ(t.Versione(0).text() + t.Versione(1).text() + t.Versione(2).text(), QStringLiteral("V93AA 024 001"));
    EXPECT_EQ(t.VersioneS(1).text(), QStringLiteral("024 "));
    EXPECT_EQ(t.ListaSW.ListCount(), 3);
    EXPECT_EQ(t.ListaLab.List(2), QStringLiteral("VERSIONE_3"));
    // While the software box is open, the fuel box and INVIA are disabled, so a run can't start
    // with a choice half made.
    t.ClickAvanzate();
    EXPECT_TRUE(t.BoxSW.isVisible());
    EXPECT_FALSE(t.BoxTipo.isEnabled());
    EXPECT_FALSE(t.InviaTar.isEnabled());
    // Going to the special list empties the previous choice at once; otherwise the standard
    // software would still be sent although no entry had been picked.
    t.TipoSW(1).setValue(true);
    EXPECT_TRUE(t.ListaSW.isVisible());
    EXPECT_EQ(t.SoftwareScelto, QString());
    EXPECT_EQ(t.Versione(0).text(), QString());
    // With no entry selected, OK is refused and the box stays open. Further down, with an entry
    // selected that has no usable file, OK closes the box and the refusal comes from INVIA.
    t.ClickTastoOK();
    EXPECT_EQ(t.Segnalazione2.text(), Testo("InizioTunnel", "SEGNALAZIONE.13"));
    EXPECT_TRUE(t.BoxSW.isVisible());
    t.ListaSW.setListIndex(0);
    EXPECT_EQ(t.SoftwareScelto, QStringLiteral("SW25.S19"));
    EXPECT_EQ(t.ChiaveSoftware, QStringLiteral("VERSIONE_1"));
    EXPECT_EQ(t.Versione(1).text(), QStringLiteral("025 "));
    // An entry whose file has no name line, and one that is not a plain file name.
    for (int i : {1, 2}) {
        t.ListaSW.setListIndex(i);
        EXPECT_EQ(t.SoftwareScelto, QString()) << i;
        EXPECT_EQ(t.ChiaveSoftware, QString()) << i;
        EXPECT_EQ(t.Versione(0).text(), QString()) << i;
    }
    t.ClickTastoOK();
    EXPECT_FALSE(t.BoxSW.isVisible());
    EXPECT_TRUE(t.InviaTar.isEnabled());
    t.ClickInviaTar();
    EXPECT_EQ(t.Segnalazione1.text(), Testo("InizioTunnel", "SEGNALAZIONE.2").arg(Testo("InizioTunnel", "MOTIVO.NESSUNSOFTWARE")));
    EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty());
    // Standard again: the list hidden, the standard software back.
    t.TipoSW(0).setValue(true);
    EXPECT_FALSE(t.ListaSW.isVisible());
    EXPECT_EQ(t.SoftwareScelto, QStringLiteral("SWSTD.S19"));
    t.ClickTastoOK();
    t.ClickInviaTar();
    // The first request of an accepted run waits in the deferred message with code 800. The
    // refusals in these tests are recognised by that same message being empty.
    EXPECT_EQ(kline::stato().MessaggioDifferito.Messaggio.toHex(), "2701");
    EXPECT_EQ(kline::stato().MessaggioDifferito.Codice, 800);
    EXPECT_EQ(t.Segnalazione.text(), Testo("SEGNALAZIONI", "SEGNALAZIONE_82"));
    EXPECT_FALSE(shell::stato().DatiLetti);
    EXPECT_FALSE(shell::stato().MappeLette);
    EXPECT_TRUE(ecu::statoProgrammazione().InvioSoftware);
    // A second INVIA while the run is under way starts nothing.
    kline::stato().MessaggioDifferito = {};
    // A request code already in progress stands for a run under way. The deferred message was
    // emptied just before, so a second start would show up there.
    kline::stato().CodiceRichiesta = 801;
    t.ClickInviaTar();
    EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty());
    // Back to -1, no request in progress, because the link's state outlives this test.
    kline::stato().CodiceRichiesta = -1;
}

TEST(InizioTunnelScelta, AnEcuCodeThatLeavesItsFolderIsRefused)
{
    Schermo s("93", "CARV93A0014", "QN2/10020000AB");
    screens::InizioTunnel &t = *s.t;
    EXPECT_EQ(t.SezioneProdotto, QStringLiteral("QN2/1002"));
    t.ClickInviaTar();
    EXPECT_EQ(t.Segnalazione1.text(), Testo("InizioTunnel", "SEGNALAZIONE.2").arg(Testo("InizioTunnel", "MOTIVO.NESSUNSOFTWARE")))
        << "no software is offered under that section";
    // Set by hand to get past the missing software, so that the second INVIA reaches the check on
    // the folder. This shows that the folder is refused on its own account, even when a software
    // is there.
    t.SoftwareScelto = QStringLiteral("SWSTD.S19");
    t.ChiaveSoftware = QStringLiteral("STANDARD");
    t.ClickInviaTar();
    EXPECT_EQ(t.Segnalazione1.text(), Testo("InizioTunnel", "SEGNALAZIONE.1")
                                          .arg(Testo("InizioTunnel", "MOTIVO.CARTELLA").arg(QStringLiteral("QN2/1002"), QStringLiteral("STANDARD"))));
    EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty());
}

TEST(InizioTunnelScelta, NothingWithoutLinkOrLoaderIdentifier)
{
    Schermo s;
    screens::InizioTunnel &t = *s.t;
    // The click method is called directly, so the test covers its own conditions and not whether
    // the button is enabled. Without a link it returns silently: no message is shown and nothing
    // is sent.
    kline::stato().Collegato = false;
    t.ClickInviaTar();
    EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty());
    EXPECT_EQ(t.Segnalazione1.text(), QString());
    kline::stato().Collegato = true;
    // Blanks alone count as no identifier. It is changed after the load, which had found a good
    // level and left the controls enabled.
    kline::stato().IdentificazioneECU.VersioneCaricatore = QStringLiteral("   ");
    t.ClickInviaTar();
    EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty());
}

TEST(InizioTunnelTasti, EscAsksAndLeavesToTheMenuPageUpSends)
{
    // The answer no comes first: the screen stays, and Page Up can then be tried on it. With yes
    // the screen is gone.
    for (const int risposta : {7, 6}) {
        Schermo s;
        s.risposta = risposta;
        screens::InizioTunnel &t = *s.t;
        int tasto = platform::key::Escape;
        t.KeyDown(tasto, platform::shift::Shift);
        EXPECT_TRUE(s.domande.isEmpty()) << "Shift+Esc does nothing";
        t.KeyDown(tasto, 0);
        ASSERT_EQ(s.domande.size(), 1);
        EXPECT_EQ(s.domande[0], Testo("SEGNALAZIONI", "SEGNALAZIONE_54"));
        // Leaving deletes the screen later, not on the spot; without this the pointer would still
        // be set and the next check would fail even after a yes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(s.t.isNull(), risposta == 6);
        if (risposta == 6) {
            EXPECT_FALSE(shell::stato().ProceduraGuidataAttiva);
            EXPECT_FALSE(shell::stato().DirezioneAvanti);
            EXPECT_NE(shell::MenuCaricato(), nullptr);
            EXPECT_EQ(shell::stato().VideataAttiva, 0);
            // The reference t points to a deleted screen from here on, so this turn must not reach
            // the Page Up part.
            continue;
        }
        tasto = platform::key::PageUp;
        t.KeyDown(tasto, 0);
        EXPECT_EQ(kline::stato().MessaggioDifferito.Codice, 800) << "Page Up is INVIA";
    }
}

TEST(InizioTunnelTasti, EsciIsRefusedFromTheClearingToTheReset)
{
    Schermo s;
    screens::InizioTunnel &t = *s.t;
    kline::StatoLink &l = kline::stato();
    // The refused stretch is not a single range of numbers. Codes 800 and 803 still allow leaving,
    // 804, 820, 822, 825, 840 and 850 don't, and 826, 847 and 891 do again. For 848 the queue
    // decides: at position 5 maps are still being written and leaving is refused, at -1 it is
    // allowed.
    const struct
    {
        int codice;
        int posizioneCoda;
        bool permessa;
    } casi[] = {{-1, -1, true}, {800, -1, true}, {803, -1, true}, {840, -1, false}, {848, 5, false},
                {804, -1, false}, {820, -1, false}, {850, -1, false}, {822, -1, false}, {825, -1, false},
                {826, -1, true}, {847, -1, true}, {848, -1, true}, {891, -1, true}};
    for (const auto &k : casi) {
        SCOPED_TRACE(k.codice);
        l.CodiceRichiesta = k.codice;
        l.CodaMessaggi.PosizioneLista = k.posizioneCoda;
        EXPECT_EQ(t.UscitaPermessa(), k.permessa);
    }
    // Between the check routine's start and its result the code waits in the pending request.
    l.CodiceRichiesta = -1;
    // Only the code has moved: 822 is refused in the table as the current request and must be
    // refused just the same while it waits here, with the current code at -1.
    l.MessaggioDifferito = {QByteArray("\x33\x01", 2), 822, 4000};
    EXPECT_FALSE(t.UscitaPermessa());
    // The button goes through the same condition, and before asking: a question answered yes would
    // otherwise leave in the middle of the programming.
    t.ClickEsciTar();
    EXPECT_TRUE(s.domande.isEmpty()) << "not even asked";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(s.t.isNull());
    // The link's state is shared, so the waiting request and the queue position are cleared for
    // the tests that follow.
    l.MessaggioDifferito = {};
    l.CodaMessaggi.PosizioneLista = -1;
}

TEST(InizioTunnelDisposizione, NoDefectsInBothLanguagesAndWithTheSoftwareBox)
{
    for (const char *lingua : {"INGLESE", "ITALIANO"}) {
        SCOPED_TRACE(lingua);
        // The KPW edition shows three fuels at once, the fullest form of the fuel box, and each
        // language brings texts of different lengths.
        Schermo s("93 KPW", "CARV93A0014", "QN2310020000AB", true, lingua);
        screens::InizioTunnel &t = *s.t;
        EXPECT_EQ(provaschermi::DifettiDisposizione(t), QStringList());
        // This edition has no fuel selected at load, so one is chosen before opening the software
        // box; the layout is then checked a second time with the list showing.
        t.GPLMetano(1).setValue(true);
        t.ClickAvanzate();
        t.TipoSW(1).setValue(true);
        EXPECT_EQ(provaschermi::DifettiDisposizione(t), QStringList());
        EXPECT_TRUE(t.EsciTar.isVisible() && t.InviaTar.isVisible());
    }
}

// ---- the end screen -----------------------------------------------------------------------

TEST(FineTunnel, FineAndEscEndTheGuidedInstallationShiftEscDoesNothing)
{
    struct Caso
    {
        const char *nome;
        int tasto;
        int maiuscole;
        bool fine;
    };
    // A key of 0 means that the FINE button is clicked instead. Esc with Shift or Ctrl must leave
    // the screen open, so the last two rows expect nothing to change.
    const Caso casi[] = {{"Fine", 0, 0, true}, {"Esc", platform::key::Escape, 0, true},
                         {"ShiftEsc", platform::key::Escape, platform::shift::Shift, false},
                         {"CtrlEsc", platform::key::Escape, platform::shift::Ctrl, false}};
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        Programma c;
        shell::RegistroVideata(QString::fromLatin1(shell::NomeMenuPrincipale),
                               [](QWidget *parent) { return std::make_unique<platform::Form>(parent); });
        screens::RegistroFineTunnel();
        shell::StatoShell &s = shell::stato();
        s.ProceduraGuidataAttiva = true;
        s.DirezioneAvanti = true;
        // The step counts from 0, so 6 of 7 is shown as "STEP 7 OF 7". Both are set before
        // opening, when the caption is made.
        s.PassoGuidato = 6;
        s.NumeroPassi = 7;
        // Pretends that a queue was left part way; opening the screen must stop it, which the -1
        // below confirms.
        kline::stato().CodaMessaggi.PosizioneLista = 3;
        QPointer<screens::FineTunnel> f = dynamic_cast<screens::FineTunnel *>(shell::AproVideata(QStringLiteral("FineTunnel")));
        ASSERT_FALSE(f.isNull());
        f->resize(1000, 700);
        f->show();
        EXPECT_EQ(s.VideataAttiva, shell::CodiceVideata::FineTunnel);
        EXPECT_EQ(f->Caption(), shell::SostituiscoPasso(Testo("FineTunnel", "CAPTION")));
        EXPECT_TRUE(f->Caption().contains(QStringLiteral("STEP 7 OF 7: END"))) << f->Caption().toStdString();
        EXPECT_EQ(f->EsciTar.text(), Testo("TASTI", "FINE"));
        EXPECT_EQ(f->Segnalazione.text(), Testo("FineTunnel", "SEGNALAZIONE.0"));
        EXPECT_TRUE(f->EsciTar.isVisible());
        EXPECT_EQ(kline::stato().MessaggiCiclici[0].mid(3, 2).toHex(), "21a7");
        EXPECT_EQ(kline::stato().CodaMessaggi.PosizioneLista, -1);
        EXPECT_EQ(provaschermi::DifettiDisposizione(*f), QStringList());
        if (k.tasto == 0) {
            f->EsciTar.Click();
        } else {
            int tasto = k.tasto;
            f->KeyDown(tasto, k.maiuscole);
        }
        // Delivers the deferred deletion, so that the null pointer below tells whether the screen
        // was really closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(f.isNull(), k.fine);
        // The guided installation and its forward direction end together with the screen; where
        // the key does nothing, both stay set as they were before it opened.
        EXPECT_EQ(s.ProceduraGuidataAttiva, !k.fine);
        EXPECT_EQ(s.DirezioneAvanti, !k.fine);
        if (k.fine) {
            EXPECT_NE(shell::MenuCaricato(), nullptr);
            EXPECT_EQ(s.VideataAttiva, 0);
        }
        // Holds for all four rows: closing the installation, or failing to, puts no request on the
        // line.
        EXPECT_TRUE(kline::stato().MessaggioDifferito.Messaggio.isEmpty()) << "nothing sent";
        EXPECT_EQ(kline::stato().CodiceRichiesta, -1);
    }
}

} // namespace

} // namespace iniziotunneltest
