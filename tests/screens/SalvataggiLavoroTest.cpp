// Every save of a screen's set into the working parameter file that fails tells the file and
// the reason, the same way for all, and leaves the file as it was.
#include "screens/installation/AmbienteImpianto.h"

#include "ecu/changeover/SetCommutazione.h"
#include "ecu/automapping/FileLight.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/automapping/StatoLight.h"
#include "ecu/changeover/SetSerbatoio.h"
#include "ecu/Parametri.h"
#include "ecu/lambda/FileLambda.h"
#include "ecu/transients/FileTransitori.h"
#include "files/CausaLettura.h"
#include "files/FileTaratura.h"
#include "screens/GuastiSalvataggio.h"
#include "screens/installation/Impianto.h"
#include "screens/lambda/Lambda.h"
#include "screens/sensors/Giri.h"
#include "screens/sensors/Pressioni.h"
#include "screens/sensors/TPS.h"
#include "screens/transients/Transitori.h"
#include "shell/File.h"
#include "support/PercorsoMostrato.h"

#include <QDir>

#include <functional>

using namespace screens;

namespace {

class SalvataggiLavoro : public provaimpianto::AmbienteImpianto
{
};

// One save as the tests call it: given the path of the parameter file, it returns whether the set
// was written. The std::function lets plain functions and lambdas that fix further arguments stand
// in the same table.
struct Salvataggio
{
    const char *nome;
    std::function<bool(const QString &)> salvo;
    // A missing parameter file refuses the save (the light run saves into whichever of its two
    // files is there).
    bool senzaFileRifiuta = true;
};

// Saves that take more than the path are wrapped so that the loop can call them all alike. A new
// entry needs senzaFileRifiuta set to false if it can succeed without the parameter file, or the
// second half of the test fails for it.
const Salvataggio Salvataggi[] = {
    {"throttle sensor", &SalvoTaratureTPS},
    {"RPM signal", &SalvoParametriGiri},
    {"MAP sensor", [](const QString &f) { return SalvoTarature(SensorePressione::MAP, f, true); }},
    {"petrol pressure", &SalvoTaraturePressBenz},
    {"lambda probes", &SalvoTaratureLambda},
    {"deformation maps", &ecu::SalvoTaratureDeformazione},
    {"transients", &ecu::SalvoTaratureTranRil},
    {"changeover", &ecu::SalvoParametriCommutazione},
    {"tank", &ecu::SalvoParametriSerbatoio},
    {"installation", [](const QString &f) { return SalvoParametriImpianto(f, ecu::FileMappe::PercorsoLavoro()); }},
    {"light auto-mapping",
     [](const QString &f) { return ecu::SalvoParametriLight(f, ecu::FileMappe::PercorsoLavoro(), false); }, false},
};

// Each save goes through three states of the disk in turn: sound files, where it must succeed; a
// blocked working copy, where it must fail and change nothing; and no parameter file, where it
// must fail without making one.
TEST_F(SalvataggiLavoro, AFailedSave_NamesTheWorkingFileAndTheReason_AndLeavesItAsItWas)
{
    const QString mostrato = testsupport::PercorsoMostrato(Parametri());
    for (const Salvataggio &s : Salvataggi) {
        SCOPED_TRACE(s.nome);
        // Sound files take the set: the cases below fail by the disk alone.
        provaimpianto::CreoFileLavoro(cartella);
        // This success shows that the values in memory are acceptable, so a later refusal can only
        // come from the disk. The bytes to compare with are read after it, because the save itself
        // may change the file.
        ASSERT_TRUE(s.salvo(Parametri()));
        const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));

        {
            // The place of its working copy is taken by a folder that cannot be removed.
            const provasalvataggio::GuastoSuFile guasto(provasalvataggio::Guasto::CartellaBloccata, Parametri());
            // A reason is planted beforehand: a save that failed without recording its own would
            // leave this one in the message, and the check for "old" below would catch it.
            shell::RegistroErroreFile(QStringLiteral("an old reason"));
            EXPECT_FALSE(s.salvo(Parametri()));
            const QString messaggio = shell::ConMotivoFile(QStringLiteral("not saved"));
            EXPECT_TRUE(messaggio.contains(provasalvataggio::Motivo(provasalvataggio::Guasto::CartellaBloccata, Parametri())))
                << messaggio.toStdString();
            EXPECT_FALSE(messaggio.contains(QStringLiteral("old"))) << messaggio.toStdString();
            EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
        }

        if (!s.senzaFileRifiuta)
            continue;
        // The fault object has gone out of scope here, and its destructor has removed the blocking
        // folder and written the file back, so there is a file to remove.
        ASSERT_TRUE(QFile::remove(Parametri()));
        EXPECT_FALSE(s.salvo(Parametri()));
        const QString messaggio = shell::ConMotivoFile(QStringLiteral("not saved"));
        EXPECT_TRUE(messaggio.contains(shell::TestoSegnalazioni("FILE_MANCANTE").arg(mostrato))) << messaggio.toStdString();
        // A refused save must not leave a new, partial parameter file behind.
        EXPECT_FALSE(QFile::exists(Parametri()));
    }
}

// A value that does not fit its record or its ECU field: the save names the file, the line and
// the range the field takes (never a disk fault), and leaves the file as it was.
TEST_F(SalvataggiLavoro, AValueOutsideItsField_NamesTheFileTheLineAndTheRange_AndLeavesItAsItWas)
{
    // The value and its two limits are kept as text because they are compared with the message as
    // it is shown; riga is the line of the file that the message must name.
    struct Caso
    {
        const char *nome;
        std::function<bool(const QString &)> salvo;
        int riga;
        const char *valore, *minimo, *massimo;
    };
    // Each lambda first puts one bad value into the shared state and then runs the real save. The
    // limits follow the field: a record of six characters takes -99999 to 999999, so 1234567 with
    // its seven digits is refused; a byte takes 0 to 255, so 300 and -1 are refused.
    const Caso casi[] = {
        {"a record past its six characters",
         [](const QString &f) { return ecu::SalvoInCopia(f, [](ecu::FileRecord &r) { r.ScrivoValore(161, 1234567); }); },
         161, "1234567", "-99999", "999999"},
        {"a throttle sensor word",
         [](const QString &f) {
             // This word is signed, so its upper end is 32767 and 70000 is refused.
             ecu::parametri().OffsetTPS.Valore = 70000;
             return SalvoTaratureTPS(f);
         },
         137, "70000", "-32768", "32767"},
        {"a lambda-probe byte",
         [](const QString &f) {
             ecu::parametri().AbilSensoriLambda.Valore = 300;
             return SalvoTaratureLambda(f);
         },
         163, "300", "0", "255"},
        {"a lambda-probe level of the second probe",
         [](const QString &f) {
             ecu::parametri().SondaLambda[1].LambdaMax.Valore = 40000;
             return SalvoTaratureLambda(f);
         },
         268, "40000", "-32768", "32767"},
        {"a deformation configuration",
         [](const QString &f) {
             ecu::parametri().DeformazioneSonda[1].Config.Valore = -1;
             return ecu::SalvoTaratureDeformazione(f);
         },
         266, "-1", "0", "255"},
        {"a deformation cell",
         [](const QString &f) {
             // A map cell takes the signed and the unsigned reading of 16 bits, -32768 to 65535.
             // The value must pass 65535 to be refused: 40000, refused for the changeover word
             // below, would fit here.
             ecu::parametri().DeformazioneSonda[0].MappaRit[2][3].Valore = 70000;
             return ecu::SalvoTaratureDeformazione(f);
         },
         1318, "70000", "-32768", "65535"},
        {"a changeover word",
         [](const QString &f) {
             ecu::parametri().ParametriCommutazione[0].Valore = 40000;
             return ecu::SalvoParametriCommutazione(f);
         },
         201, "40000", "-32768", "32767"},
        {"a light sample past its six characters",
         [](const QString &f) {
             ecu::statoLight().AcquisizioniBenzina.MAP[1] = 1234567;
             return ecu::SalvoParametriLight(f, ecu::FileMappe::PercorsoLavoro(), true);
         },
         292, "1234567", "-99999", "999999"},
        {"the light line's TON minimum",
         [](const QString &f) {
             ecu::ParametroLight(ecu::SlotLight::TonMin).Valore = 70000;
             return ecu::SalvoParametriLight(f, ecu::FileMappe::PercorsoLavoro(), false);
         },
         ecu::RecordLight::TonMin, "70000", "-32768", "65535"},
        {"the light line's displacement",
         [](const QString &f) {
             // This case goes past the lower end, -32768, where the TON minimum above goes past
             // the upper one of the same range.
             ecu::ParametroLight(ecu::SlotLight::Cilindrata).Valore = -40000;
             return ecu::SalvoParametriLight(f, ecu::FileMappe::PercorsoLavoro(), false);
         },
         ecu::RecordLight::Cilindrata, "-40000", "-32768", "65535"},
        {"the light line's copy of a sensor byte",
         [](const QString &f) {
             ecu::ParametroLight(ecu::SlotLight::AbilSensori).Valore = 300;
             return ecu::SalvoParametriLight(f, ecu::FileMappe::PercorsoLavoro(), false);
         },
         ecu::RecordLight::AbilSensori, "300", "0", "255"},
        {"the light line's copy of the sensor configuration",
         [](const QString &f) {
             ecu::ParametroLight(ecu::SlotLight::ConfigSensori).Valore = -1;
             return ecu::SalvoParametriLight(f, ecu::FileMappe::PercorsoLavoro(), false);
         },
         ecu::RecordLight::ConfigSensori, "-1", "0", "255"},
        {"an installation record past its six characters",
         [](const QString &f) {
             // The expected line is taken from the screen's own table, so it follows a renumbered
             // record, but entry 5 must remain the engine displacement.
             ecu::parametri().CilindrataMotore.Valore = 1234567;
             return SalvoParametriImpianto(f, ecu::FileMappe::PercorsoLavoro());
         },
         VociImpianto()[5].numeroRecord, "1234567", "-99999", "999999"},
    };
    const QString mostrato = testsupport::PercorsoMostrato(Parametri());
    const ecu::Parametri parametri = ecu::parametri();
    const ecu::StatoLight light = ecu::statoLight();
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ecu::parametri() = parametri;
        ecu::statoLight() = light;
        provaimpianto::CreoFileLavoro(cartella);
        // The map file is kept too, because the light and installation saves are also given its
        // path and must leave it alone when they refuse.
        const QByteArray mappe = cartella.read(QStringLiteral("MAPPA.TMP"));
        const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
        shell::RegistroErroreFile(QStringLiteral("an old reason"));
        EXPECT_FALSE(c.salvo(Parametri()));
        const QString messaggio = shell::ConMotivoFile(QStringLiteral("not saved"));
        // The whole sentence is compared, with file, line, value and both limits filled in, so a
        // message with the right file but another field's range fails.
        EXPECT_TRUE(messaggio.contains(shell::TestoSegnalazioni("VALORE_FUORI_RECORD")
                                           .arg(mostrato, QString::number(c.riga), QLatin1String(c.valore),
                                                QLatin1String(c.minimo), QLatin1String(c.massimo))))
            << messaggio.toStdString();
        // A value that does not fit must not be told as a file that could not be written, which
        // would send the installer looking at the disk.
        EXPECT_FALSE(messaggio.contains(shell::TestoSegnalazioni("FILE_NON_SCRITTO_SOLO").arg(mostrato)))
            << messaggio.toStdString();
        EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
        EXPECT_EQ(cartella.read(QStringLiteral("MAPPA.TMP")), mappe);
    }
}

// A write the ECU took that is shorter than its words: the working file does not follow it,
// and the reason says so with the file and both lengths.
TEST_F(SalvataggiLavoro, ATransientWriteShorterThanItsWords_TheFileIsNotChangedAndTheReasonSaysWhy)
{
    provaimpianto::CreoFileLavoro(cartella);
    const QByteArray prima = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
    shell::AzzeroErroreFile();
    // It starts as true so that the false expected after the call can only have been set by the
    // call.
    bool cambiato = true;
    EXPECT_FALSE(ecu::RiportoScritturaTransitori(Parametri(), QByteArray("\x3B\xB0\x01", 3), cambiato));
    EXPECT_FALSE(cambiato);
    // The template is cut before %3, the length expected, which this test does not fix. The two
    // arg calls fill the lowest marker left each time: the file first, then the 3 bytes received.
    const QString testo = shell::TestoSegnalazioni("SCRITTURA_CORTA");
    EXPECT_TRUE(shell::UltimoErroreFile().startsWith(
        testo.left(testo.indexOf(QLatin1String("%3"))).arg(testsupport::PercorsoMostrato(Parametri())).arg(3)))
        << shell::UltimoErroreFile().toStdString();
    EXPECT_EQ(cartella.read(QStringLiteral("ORBMAPPA.TMP")), prima);
}

// The short write is recorded as a cause with both lengths: a save that works on a stand-in of
// the set the installer chose (the offline save's hidden copy) names the chosen file, in the
// same words.
TEST_F(SalvataggiLavoro, ATransientWriteShorterThanItsWords_IsACauseThatNamesTheChosenFileOfAStandIn)
{
    provaimpianto::CreoFileLavoro(cartella);
    shell::AzzeroErroreFile();
    bool cambiato = true;
    EXPECT_FALSE(ecu::RiportoScritturaTransitori(Parametri(), QByteArray("\x3B\xB0\x01", 3), cambiato));
    const std::optional<shell::CausaFile> causa = shell::UltimaCausaFile();
    ASSERT_TRUE(causa) << shell::UltimoErroreFile().toStdString();
    EXPECT_EQ(causa->tipo, shell::CausaFile::Tipo::ScritturaCorta);
    EXPECT_EQ(causa->presenti, 3);
    // Only the lower bound is checked: the length needed depends on the transient set, but it must
    // be more than the 3 bytes given.
    EXPECT_GT(causa->attesi, 3);
    // The recorded text must be the one built from the cause, so that the cause can later be
    // worded again for another file without losing anything.
    EXPECT_EQ(shell::UltimoErroreFile(), shell::TestoCausaFile(*causa));

    const QString scelto = cartella.file(QStringLiteral("USER_MAPS/SET.F93"));
    files::FileTaratura set = files::FileTaratura::DaPercorso(scelto);
    set.copiaParametri = Parametri();
    const QString testo = shell::TestoCausaFile(files::CausaDelScelto(*causa, set, scelto));
    EXPECT_EQ(testo, shell::TestoSegnalazioni("SCRITTURA_CORTA", {testsupport::PercorsoMostrato(scelto), QStringLiteral("3"),
                                                                   QString::number(causa->attesi)}));
    EXPECT_FALSE(testo.contains(testsupport::PercorsoMostrato(Parametri()))) << testo.toStdString();
}

} // namespace
