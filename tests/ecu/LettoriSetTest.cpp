// Every reader of a set from the working files (ORBMAPPA.TMP, MAPPA.TMP and the offline sets'
// members they read the same way) takes a record only when it holds a word: a record written
// "00X000", blank, with a sign no writer writes or cut short refuses the whole read at its
// line, the file and the line recorded for the screen, nothing of the set changed. A sound file
// with every form the writers write is read as before.
#include "ecu/Ambiente.h"
#include "support/TempFolder.h"

#include "ecu/FileLavoro.h"
#include "ecu/adaptivity/SetArricchim.h"
#include "ecu/automapping/FileLight.h"
#include "ecu/changeover/SetCommutazione.h"
#include "ecu/changeover/SetSerbatoio.h"
#include "ecu/installation/SetImpianto.h"
#include "ecu/lambda/FileLambda.h"
#include "ecu/sensors/SetGiri.h"
#include "ecu/sensors/SetPressioni.h"
#include "ecu/sensors/SetTPS.h"
#include "ecu/transients/FileTransitori.h"
#include "shell/File.h"

#include <functional>

namespace {

using namespace ecu;

// Starts each test offline with both working files sound in a temporary folder, so that a refusal
// comes only from the record the test then overwrites.
class LettoriSet : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        // The base class prepares its state first, and the edition and offline mode are then set
        // on top of it.
        AmbienteEcu::SetUp();
        shell::ImpostoEdizione(QStringLiteral("V93M KPW"));
        shell::stato().ModoOffline = true;
        FileSani();
    }
    // Both files sound, every record "000000".
    void FileSani()
    {
        // Both files are written whole, which also repairs any record damaged in an earlier pass
        // of a loop.
        QByteArray parametri, mappe;
        // A record is six characters plus CR LF, so record n begins at byte 8 * (n - 1), and
        // record 166 at byte 1320.
        for (int i = 0; i < FileParametri::NumeroRecord; ++i)
            parametri += "000000\r\n";
        for (int i = 0; i < FileMappe::NumeroRighe; ++i)
            mappe += "000000\r\n";
        cartella.write(QStringLiteral("ORBMAPPA.TMP"), parametri);
        cartella.write(QStringLiteral("MAPPA.TMP"), mappe);
    }
    QString Parametri() const { return cartella.file(QStringLiteral("ORBMAPPA.TMP")); }
    QString Mappe() const { return cartella.file(QStringLiteral("MAPPA.TMP")); }
    // Replaces record n in place. The FileRecord is a temporary that ends with the statement,
    // before a reader is given the file. The texts passed are six characters long, so the records
    // after it do not shift.
    void Scrivo(const QString &file, int n, const QByteArray &sei) const { FileRecord(file).Scrivo(n, sei); }

    testsupport::TempFolder cartella;
};

// A reader, the file it is refused in and a record of the set it reads there.
struct Lettore
{
    const char *nome;
    // True when the record lies in MAPPA.TMP, false for ORBMAPPA.TMP.
    bool mappe;
    int record;
    // Returns true when the set was taken. The readers report this differently, so the rows reduce
    // it to a bool: a non-empty hardware code, an optional that holds a value, or the reader's own
    // result.
    std::function<bool(const QString &parametri, const QString &mappe)> leggo;
};

// Several rows name the same reader with different records, so the reported line has to follow the
// damaged record and cannot be a fixed one. The list is built on the first call and lives until
// the program ends, so the reference stays valid.
const std::vector<Lettore> &Lettori()
{
    static const std::vector<Lettore> lettori = {
        {"installation, record 166", false, 166, [](const QString &p, const QString &m) { return PrendoDatiFileImpianto(p, m, {}); }},
        {"installation, record 161", false, 161, [](const QString &p, const QString &m) { return PrendoDatiFileImpianto(p, m, {}); }},
        {"installation, injector 240", false, 240, [](const QString &p, const QString &m) { return PrendoDatiFileImpianto(p, m, {}); }},
        {"installation, Phi", false, 308, [](const QString &p, const QString &m) { return PrendoDatiFileImpianto(p, m, {}); }},
        {"installation, map line 47", true, 47, [](const QString &p, const QString &m) { return PrendoDatiFileImpianto(p, m, {}); }},
        {"hardware code", false, 161, [](const QString &p, const QString &) { return !LeggoCodiceHardware(p, QStringLiteral("ABC")).isEmpty(); }},
        {"MAP sensor", false, 161, [](const QString &p, const QString &) { return PrendoDatiFile(SensorePressione::MAP, p); }},
        {"petrol pressure", false, 163, [](const QString &p, const QString &) { return PrendoDatiFile(SensorePressione::PressBenz, p); }},
        {"throttle", false, 138, [](const QString &p, const QString &) { return PrendoDatiFileTPS(p, true); }},
        {"throttle, fault enable", false, 481, [](const QString &p, const QString &) { return PrendoDatiFileTPS(p, true); }},
        {"engine speed", false, 372, [](const QString &p, const QString &) { return PrendoDatiFileGiri(p, true); }},
        {"engine speed, fault enable", false, 483, [](const QString &p, const QString &) { return PrendoDatiFileGiri(p, true); }},
        {"lambda", false, 262, [](const QString &p, const QString &) { return PrendoDatiFileLambda(p, {true, true}); }},
        {"deformation", false, 1027, [](const QString &p, const QString &) { return PrendoDatiFileDeformazione(p); }},
        {"changeover", false, 205, [](const QString &p, const QString &) { return LeggoParametriCommutazione(p); }},
        {"changeover, extended DC", false, RecordPercentualeDC, [](const QString &p, const QString &) { return LeggoParametriCommutazione(p); }},
        {"tank level", false, 367, [](const QString &p, const QString &) { return LeggoParametriSerbatoio(p); }},
        {"auto-mapping", false, 166, [](const QString &p, const QString &m) { return LeggoParametriLight(p, m); }},
        {"self-adaptivity maps, a cell", true, FileMappe::RigaCella(2, 3, 4), [](const QString &, const QString &m) { return LeggoMappeArricchim(m).has_value(); }},
        {"self-adaptivity maps, enable", true, FileMappe::RigaAbilitazione, [](const QString &, const QString &m) { return LeggoMappeArricchim(m).has_value(); }},
        {"self-adaptivity, RPM signal", false, 162, [](const QString &p, const QString &) { return LeggoGiriTPS(p).has_value(); }},
        {"transients", false, 162, [](const QString &p, const QString &m) { return PrendoDatiFileTranRil(p, m, [](const QString &) { return QString(); }); }},
        {"transients, map line 31", true, 31, [](const QString &p, const QString &m) { return PrendoDatiFileTranRil(p, m, [](const QString &) { return QString(); }); }},
    };
    return lettori;
}

TEST_F(LettoriSet, RecordThatHoldsNoWord_RefusedByEveryReaderAtItsLine_NothingTaken)
{
    // Each text is six characters: a letter, blanks, a plus sign, a doubled minus, a decimal
    // point, numbers outside the range of a word (99999 and -40000), and a line break that leaves
    // the record cut short.
    const char *danni[] = {"00X000", "      ", "00 123", "+00123", "--0012", "0012.5", "099999", "-40000", "\r\n0000"};
    for (const Lettore &l : Lettori())
        for (const char *danno : danni) {
            // Without fresh files the damage of the previous reader would remain, and the refusal
            // could come from that line.
            FileSani();
            const QString file = l.mappe ? Mappe() : Parametri();
            // The sound records hold 0, so a reader that stored values before meeting the bad
            // record could replace 4321 in these two fields.
            parametri().CilindrataMotore.Valore = 4321;
            parametri().ParametriCommutazione[4].Valore = 4321;
            Scrivo(file, l.record, danno);
            // Clears the recorded error, so the cause read below belongs to this read and not to
            // the previous pass.
            shell::AzzeroErroreFile();
            EXPECT_FALSE(l.leggo(Parametri(), Mappe())) << l.nome << " / " << danno;
            const std::optional<shell::CausaFile> causa = shell::UltimaCausaFile();
            // An ASSERT because the lines below dereference the optional. If it fails, the whole
            // test ends and the remaining readers are not tried.
            ASSERT_TRUE(causa.has_value()) << l.nome << " / " << danno;
            EXPECT_EQ(causa->tipo, shell::CausaFile::Tipo::NonParola) << l.nome << " / " << danno;
            EXPECT_EQ(causa->riga, l.record) << l.nome << " / " << danno;
            // The text is recorded just as it stands in the file, with its blanks and line break,
            // and is not trimmed.
            EXPECT_EQ(causa->testo, QString::fromLatin1(danno)) << l.nome << " / " << danno;
            EXPECT_EQ(causa->percorso, shell::PercorsoNativo(file)) << l.nome;
            EXPECT_TRUE(shell::UltimoErroreFile().contains(QString::number(l.record))) << l.nome;
            EXPECT_EQ(parametri().CilindrataMotore.Valore, 4321) << l.nome << ": nothing of the set taken";
            EXPECT_EQ(parametri().ParametriCommutazione[4].Valore, 4321) << l.nome << ": nothing of the set taken";
        }
}

TEST_F(LettoriSet, SoundFileInEveryWrittenForm_TakenByEveryReader)
{
    // The minus may come first or after the padding zeros, so "0000-5" is -5. 65535 and -32768 are
    // the ends of the accepted range, which covers both the unsigned and the signed word, and
    // "-00000" is plain zero.
    const char *forme[] = {"000000", "000123", "-00123", "0000-5", "065535", "-32768", "-00000"};
    for (const Lettore &l : Lettori())
        for (const char *forma : forme) {
            FileSani();
            Scrivo(l.mappe ? Mappe() : Parametri(), l.record, forma);
            // On a failure the message adds the last recorded file error, which tells which line
            // the reader refused.
            EXPECT_TRUE(l.leggo(Parametri(), Mappe())) << l.nome << " / " << forma << ": "
                                                      << shell::UltimoErroreFile().toStdString();
        }
}

TEST_F(LettoriSet, InstallationRecordsWrittenNotANumber_EachRefusedAtItsLine)
{
    // Walks the installation table itself, so a record added there is covered without a change
    // here.
    for (const VoceImpianto &v : VociImpianto()) {
        FileSani();
        Scrivo(Parametri(), v.numeroRecord, "00X000");
        EXPECT_FALSE(PrendoDatiFileImpianto(Parametri(), Mappe(), {})) << v.numeroRecord;
        // Stops the test when no cause was recorded, since the next line dereferences it.
        ASSERT_TRUE(shell::UltimaCausaFile().has_value());
        EXPECT_EQ(shell::UltimaCausaFile()->riga, v.numeroRecord);
    }
}

TEST(ValoreRichiesto, TheValueAsWrittenOrTheLineRefused)
{
    testsupport::TempFolder cartella;
    // Six records counted from 1. The fifth holds a letter, and the sixth has only four characters
    // and no line end.
    cartella.write(QStringLiteral("R.TMP"), "000123\r\n-00123\r\n0000-5\r\n065535\r\n00X000\r\n0001");
    FileRecord file(cartella.file(QStringLiteral("R.TMP")), FileRecord::Apertura::Lettura);
    EXPECT_EQ(file.ValoreRichiesto(1), 123);
    EXPECT_EQ(file.ValoreRichiesto(2), -123);
    EXPECT_EQ(file.ValoreRichiesto(3), -5);
    EXPECT_EQ(file.ValoreRichiesto(4), 65535);
    for (int n : {5, 6}) {
        try {
            // The call has to throw. Reaching the next line means a value was returned for a
            // record that holds none, and that is reported as a failure.
            file.ValoreRichiesto(n);
            ADD_FAILURE() << n;
        } catch (const ErroreFile &e) {
            ASSERT_TRUE(e.causa().has_value());
            EXPECT_EQ(e.causa()->tipo, shell::CausaFile::Tipo::NonParola);
            // The refused line is the record number itself, 5 and then 6, because there is one
            // record to a line.
            EXPECT_EQ(e.causa()->riga, n);
        }
    }
}

} // namespace
