// The frame trace and the link parameters file.
#include "Ambiente.h"

#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "kline/StatoLink.h"
#include "kline/Traccia.h"
#include "kline/Trama.h"
#include "support/CartellaSolaLettura.h"
#include "support/PercorsoMostrato.h"
#include "platform/ProfileFile.h"
#include "platform/Storage.h"
#include "shell/File.h"
#include "shell/Stato.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace kline;
using provalink::Ambiente;

namespace {

// The payload is what goes into the frame, the line what the trace shows for the whole frame,
// header and checksum included.
struct CasoRiga { const char *payload; const char *riga; };

// The first byte is 80H plus the payload length and the last is the sum of all bytes before it,
// modulo 256: 81+91+F1+3E = 241H, so 41. The key's line ends in five XX for four key bytes,
// because the checksum is hidden too: it is computed over the key. The seed request 27 01 carries
// no secret and is shown whole.
const CasoRiga CasiRiga[] = {
    {"3E", "81 91 F1 3E 41"},
    {"27 02 11 22 33 44", "86 91 F1 27 02 XX XX XX XX XX"},
    {"27 01", "82 91 F1 27 01 2C"},
};

} // namespace

TEST(TraccioTrama, WritesUpperCaseHexAndMasksKeyAndSeedBytes)
{
    for (const auto &c : CasiRiga) {
        SCOPED_TRACE(c.payload);
        const QByteArray payload = QByteArray::fromHex(QByteArray(c.payload).replace(' ', ""));
        EXPECT_EQ(RigaTraccia(CreoTrama(payload, 0x91)), QString::fromLatin1(c.riga));
    }
    // The seed travels in the answer, where the two addresses are swapped (F1 before 91), so
    // masking has to work in this direction as well. Again four bytes and the checksum are hidden.
    const QByteArray seme = CreoTramaRisposta(QByteArray::fromHex("6701A1B2C3D4"), 0x91);
    EXPECT_EQ(RigaTraccia(seme), QStringLiteral("86 F1 91 67 01 XX XX XX XX XX"));
}

// Both editions run the same start-up against the simulated control unit for one second of fake
// time; the edition name given to the environment is the one difference between the blocks.
TEST(TraccioTrama, KpwEditionAppendsBothDirectionsOtherEditionsWriteNothing)
{
    {
        Ambiente a(QStringLiteral("93 KPW"));
        ecusim::EcuSimulata ecu;
        provalink::Ponte ponte(a, ecu);
        AvvioCollegamento();
        ponte.avanzo(1000);
        // The trace is closed before the file is read back, so the check does not depend on lines
        // still held by an open file.
        ChiudoTraccia();
        const QStringList righe = QString::fromLatin1(a.cartella.read("MESSAGGI.TXT")).split("\r\n", Qt::SkipEmptyParts);
        // Must stop the test when it fails, since the lines below index into the list.
        ASSERT_GE(righe.size(), 8);
        // The start request and its answer have to be the first two lines in this order; the
        // keep-alive pair may stand anywhere after them.
        EXPECT_EQ(righe[0], QStringLiteral("81 91 F1 81 84"));
        EXPECT_EQ(righe[1], QStringLiteral("83 F1 91 C1 EF 8F 44"));
        EXPECT_TRUE(righe.contains(QStringLiteral("81 91 F1 3E 41")));
        EXPECT_TRUE(righe.contains(QStringLiteral("82 F1 91 7E 00 82")));
    }
    {
        Ambiente a(QStringLiteral("93"));
        ecusim::EcuSimulata ecu;
        provalink::Ponte ponte(a, ecu);
        AvvioCollegamento();
        ponte.avanzo(1000);
        ChiudoTraccia();
        // Shows that frames were really exchanged, so the missing file is due to the edition and
        // not to a silent line.
        EXPECT_TRUE(stato().Collegato);
        EXPECT_FALSE(a.cartella.exists("MESSAGGI.TXT"));
    }
}

namespace {

// The two timings that differ between editions; the other values checked by the test are the same
// for all the cases.
struct CasoPredefiniti { const char *edizione; int distanza; int tempo; };

const CasoPredefiniti CasiPredefiniti[] = {
    {"93", 3000, 2500},
    {"V93M", 500, 400},
    {"TKR", 500, 400},
    {"TKRHVP", 500, 400},
};

} // namespace

// Reading has a side effect here: with no file in the folder, the defaults are both written out
// and taken into the link state, and the test checks the two sides.
TEST(LeggoParametri5Baud, MissingFileIsWrittenWithTheModelDefaults)
{
    for (const auto &c : CasiPredefiniti) {
        SCOPED_TRACE(c.edizione);
        Ambiente a(QString::fromLatin1(c.edizione));
        LeggoParametri5Baud();
        ASSERT_TRUE(a.cartella.exists("PARAM5B.INI"));
        const platform::ProfileFile file(a.cartella.file("PARAM5B.INI"));
        // The count catches a key added to or dropped from the written file even when the values
        // read below are still right.
        EXPECT_EQ(file.keys("5_BAUD").size(), 14);
        EXPECT_EQ(file.readString("5_BAUD", "Distanza_TP"), QString::number(c.distanza));
        EXPECT_EQ(file.readString("5_BAUD", "Tempo_TP"), QString::number(c.tempo));
        EXPECT_EQ(file.readString("5_BAUD", "BAUDRATE"), QStringLiteral("38400"));
        // The address is written as hex digits without prefix or suffix: the text 91 stands for
        // 91H, not for ninety-one.
        EXPECT_EQ(file.readString("5_BAUD", "Code_adresse"), QStringLiteral("91"));
        EXPECT_EQ(file.readString("5_BAUD", "MsgSuccessivi"), QStringLiteral("20"));
        EXPECT_EQ(file.readString("5_BAUD", "TempoAcqDati"), QStringLiteral("100"));
        EXPECT_EQ(stato().Parametri.Distanza_TP, c.distanza);
        EXPECT_EQ(stato().Parametri.Porta, QStringLiteral("/dev/ttyUSB0"));
    }
}

TEST(LeggoParametri5Baud, ValuesAreReadAndBadOnesKeepTheirDefault)
{
    Ambiente a;
    // The port is kept in the settings file, apart from the other link parameters, and has to be
    // there before the parameters are read.
    a.cartella.write("VARODEX93.INI", "[SERIALE]\r\nPORTA=/dev/pts/7\r\n");
    // Mixes good and bad values to show that one bad value does not spoil the rest: "abc" is no
    // number and 99999 is out of range, so these two keep 3000 and 2500 while the others are
    // taken.
    a.parametri({"BAUDRATE=19200", "Code_adresse=92", "MsgSuccessivi=5", "Distanza_TP=abc", "Tempo_TP=99999",
                 "TempoAcqDati=250"});
    const auto &p = stato().Parametri;
    EXPECT_EQ(p.BAUDRATE, 19200);
    EXPECT_EQ(p.Code_adresse, 0x92);
    // The file gives milliseconds and the function seconds: 5 becomes 0.005.
    EXPECT_DOUBLE_EQ(PausaTraMessaggi(), 0.005);
    EXPECT_EQ(p.Distanza_TP, 3000);
    EXPECT_EQ(p.Tempo_TP, 2500);
    EXPECT_EQ(p.TempoAcqDati, 250);
    EXPECT_EQ(p.Porta, QStringLiteral("/dev/pts/7"));
    // With no address passed, the frame takes the one just read: 81+92+F1+3E = 242H, hence the
    // checksum 42.
    EXPECT_EQ(TestoEsadecimale(CreoTrama(QByteArray("\x3E"))), QStringLiteral("81 92 F1 3E 42"));
}

namespace {

// Lines put under the link's section, and what the reader must report for them: first the refused
// values with their key and text, then the names of the keys it does not know.
struct CasoScartati
{
    const char *nome;
    QStringList righe;
    ParametriScartati scartati;
    // A key whose damaged name left it to its default.
    const char *predefinita = nullptr;
};

// The two lists are ordered differently. Refused values follow the program's own key order, so
// BAUDRATE comes first although the file has Tempo_TP first; unknown keys follow the file. Unknown
// names are compared without regard to case, so tempoacq is not told again after TempoAcq, and XYZ
// is told even with no value.
const CasoScartati CasiScartati[] = {
    {"every value taken", {"BAUDRATE=19200", "Code_adresse=92", "W5=0"}, {}},
    {"missing or empty keys are no fault", {"BAUDRATE=", "W1=  "}, {}},
    {"keys in another letter case are the link's", {"baudrate=19200", "code_ADRESSE=92"}, {}},
    {"not numbers and out of range, in key order",
     {"Tempo_TP=99999", "Distanza_TP=abc", "BAUDRATE=9600", "Code_adresse=ZZ", "TiniL=0"},
     {{{"BAUDRATE", "9600"}, {"Code_adresse", "ZZ"}, {"Distanza_TP", "abc"}, {"Tempo_TP", "99999"}, {"TiniL", "0"}}, {}}},
    {"an address past its range", {"Adresse_5Baud=256"}, {{{"Adresse_5Baud", "256"}}, {}}},
    {"a damaged key name, named as the file writes it", {"Co?e_adresse=92", "W1=250"}, {{}, {"Co?e_adresse"}}, "Code_adresse"},
    {"unknown keys named once each, in file order",
     {"TempoAcq=250", "W1=250", "tempoacq=300", "Tempo_TP=99999", "XYZ="},
     {{{"Tempo_TP", "99999"}}, {"TempoAcq", "XYZ"}}, "TempoAcqDati"},
};

} // namespace

TEST(LeggoParametri5Baud, ValuesFallenBackToTheirDefault_AreGivenWithTheirKeyAndText)
{
    for (const CasoScartati &c : CasiScartati) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        // The extra section at the end holds a key the link does not know; it must not be
        // reported, because only the link's own section counts.
        a.cartella.write("PARAM5B.INI", ("[5_BAUD]\r\n" + c.righe.join("\r\n") + "\r\n[ALTRO]\r\nY=1\r\n").toLatin1());
        EXPECT_EQ(LeggoParametri5Baud(), c.scartati);
        // The keys that fell back hold the defaults of the model.
        for (const ValoreScartato &v : c.scartati.valori)
            EXPECT_EQ(ValoreParametro(stato().Parametri, v.chiave.toLatin1().constData()),
                      ValoreParametro(ParametriPredefiniti(), v.chiave.toLatin1().constData()));
        // A damaged name gives no refused value to loop over, so the key that was meant is named
        // by the case and checked here against its default.
        if (c.predefinita) {
            EXPECT_EQ(ValoreParametro(stato().Parametri, c.predefinita), ValoreParametro(ParametriPredefiniti(), c.predefinita));
        }
    }
}

// What was not taken is told once, naming the file, the values with their keys and the keys
// the link does not know; the words of a text the language file lacks name it with the values.
TEST(LeggoParametri5Baud, WhatWasNotTakenIsToldWithTheFileTheValuesAndTheUnknownKeys)
{
    // The language texts take the file as %1 and the list as %2. Both sentences are given so that
    // their joining can be checked: values first, then keys, with one space between.
    Ambiente a;
    a.cartella.write("INGLESE.L93", "[SEGNALAZIONI]\r\nPARAMETRI_SCARTATI=%1: values %2.\r\n"
                                    "PARAMETRI_SCONOSCIUTI=%1: keys %2.\r\n");
    a.cartella.write("PARAM5B.INI", "[5_BAUD]\r\nCo?e_adresse=92\r\nTempo_TP=99999\r\nW?=3\r\n");
    const QString file = testsupport::PercorsoMostrato(a.cartella.file("PARAM5B.INI"));
    const ParametriScartati scartati = LeggoParametri5Baud();
    EXPECT_EQ(TestoParametriScartati(scartati),
              file + QStringLiteral(": values Tempo_TP=99999. ") + file + QStringLiteral(": keys Co?e_adresse, W?."));
    EXPECT_EQ(TestoParametriScartati({{}, {QStringLiteral("W?")}}), file + QStringLiteral(": keys W?."));
    // Nothing refused gives an empty text, which lets a caller tell that there is nothing to show.
    EXPECT_EQ(TestoParametriScartati({}), QString());
    // A text that is present but empty counts as lacking: the message then falls back to the
    // section and key of the text, followed by the file and the names, so the information is not
    // lost.
    a.cartella.write("INGLESE.L93", "[SEGNALAZIONI]\r\nPARAMETRI_SCONOSCIUTI=\r\n");
    EXPECT_EQ(TestoParametriScartati({{}, {QStringLiteral("W?")}}),
              QStringLiteral("[SEGNALAZIONI] PARAMETRI_SCONOSCIUTI: ") + file + QStringLiteral(", W?"));
}

TEST(SalvoParametri5Baud, SavesEveryKeyKeepsOtherLinesAndWritesThePort)
{
    Ambiente a;
    // The comment line and the foreign section stand for what a user may have added; a save that
    // rebuilt the file from the parameters alone would lose them.
    a.cartella.write("PARAM5B.INI", "; link settings\r\n[5_BAUD]\r\nBAUDRATE=38400\r\n[ALTRO]\r\nX=1\r\n");
    ParametriLink p = ParametriPredefiniti(false);
    p.BAUDRATE = 10400;
    p.W1 = 250;
    p.Porta = QStringLiteral("/dev/ttyS1");
    ASSERT_TRUE(SalvoParametri5Baud(p));
    const QString testo = QString::fromLatin1(a.cartella.read("PARAM5B.INI"));
    EXPECT_TRUE(testo.startsWith("; link settings\r\n"));
    EXPECT_TRUE(testo.contains("[ALTRO]\r\nX=1"));
    // The new contents are prepared in a copy with this ending, which must be gone once it has
    // taken the file's place.
    EXPECT_FALSE(a.cartella.exists("PARAM5B.INI.new"));
    // Reading back proves the round trip through the files, since the save was given its own copy
    // of the parameters. W1 was not in the file before, so the save must also add missing keys.
    LeggoParametri5Baud();
    EXPECT_EQ(stato().Parametri.BAUDRATE, 10400);
    EXPECT_EQ(stato().Parametri.W1, 250);
    EXPECT_EQ(stato().Parametri.Porta, QStringLiteral("/dev/ttyS1"));
}

namespace {

// A save one of whose two files cannot be written: the place of the parameters' copy, or the
// settings file itself, taken by a folder that cannot be removed.
struct CasoSalvataggio
{
    const char *nome;
    const char *bloccato;   // the folder laid in the way
    // The reason names the file the user knows, even when it is the temporary copy that was
    // blocked.
    const char *nominato;   // the file the reason names
};

// One case for each file of the save, because a failure on either must leave the other as it was.
const CasoSalvataggio CasiSalvataggio[] = {
    {"the parameters' copy", "PARAM5B.INI.new", "PARAM5B.INI"},
    {"the settings file", "VARODEX93.INI", "VARODEX93.INI"},
};

// The texts of a failed save, the parameters' file before it, and the values it saves.
const char TestiSalvataggio[] = "[SEGNALAZIONI]\r\nFILE_NON_SCRITTO=%1 cannot be written (%2).\r\n"
                                "FILE_NON_SCRITTO_SOLO=%1 cannot be written.\r\n"
                                "FILE_NON_RIMESSO=%1 holds the new values (%2).\r\n";
// These values differ from the ones the tests save (38400 against 10400, 300 against 250, and
// another port), so a write that went through by mistake shows up in the comparison.
const char ParametriPrima[] = "[5_BAUD]\r\nBAUDRATE=38400\r\nW1=300\r\n";
const char ImpostazioniPrima[] = "[SERIALE]\r\nPORTA=/dev/ttyS0\r\n";

// The texts and both files as they stand before the save (the settings file when asked).
void PreparoSalvataggio(Ambiente &a, bool impostazioni)
{
    a.cartella.write("INGLESE.L93", TestiSalvataggio);
    a.cartella.write("PARAM5B.INI", ParametriPrima);
    if (impostazioni)
        a.cartella.write("VARODEX93.INI", ImpostazioniPrima);
}

// The port belongs to the settings file and the rest to the parameters' file, so saving these
// values has to touch both.
ParametriLink ParametriNuovi()
{
    ParametriLink p = ParametriPredefiniti(false);
    p.BAUDRATE = 10400;
    p.W1 = 250;
    p.Porta = QStringLiteral("/dev/ttyS1");
    return p;
}

} // namespace

TEST(SalvoParametri5Baud, AFileThatCannotBeWritten_NothingChangesAndTheReasonNamesIt)
{
    for (const CasoSalvataggio &c : CasiSalvataggio) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        // The settings file is left out when a folder is to take its name.
        PreparoSalvataggio(a, std::strcmp(c.bloccato, "VARODEX93.INI") != 0);
        const QByteArray parametri = ParametriPrima;
        const QByteArray impostazioni = a.cartella.read("VARODEX93.INI");
        // A file already at that name would keep mkpath from making the folder.
        QFile::remove(a.cartella.file(QString::fromLatin1(c.bloccato)));
        ASSERT_TRUE(QDir().mkpath(a.cartella.file(QString::fromLatin1(c.bloccato))));
        // A file inside keeps the folder from being removed or replaced as an empty one could be,
        // so the obstacle lasts through the save.
        a.cartella.write(QString::fromLatin1(c.bloccato) + QStringLiteral("/x"), "x");

        ParametriNonSalvati rifiuto;
        EXPECT_FALSE(SalvoParametri5Baud(ParametriNuovi(), &rifiuto));
        EXPECT_EQ(rifiuto.causa.tipo, shell::CausaFile::Tipo::NonScritto);
        const QString motivo = TestoParametriNonSalvati(rifiuto);
        EXPECT_TRUE(motivo.contains(QLatin1String(c.nominato))) << motivo.toStdString();
        // Holds in the second case too, where the parameters could have been written but the
        // settings could not: the save is all or nothing.
        EXPECT_EQ(a.cartella.read("PARAM5B.INI"), parametri);
        // Each branch looks for a leftover copy of the file that was not blocked. The blocked name
        // itself cannot be checked this way, as the test's own folder stands there.
        if (std::strcmp(c.bloccato, "VARODEX93.INI") != 0) {
            EXPECT_EQ(a.cartella.read("VARODEX93.INI"), impostazioni);
            EXPECT_FALSE(a.cartella.exists("VARODEX93.INI.new"));
        } else {
            EXPECT_FALSE(a.cartella.exists("PARAM5B.INI.new"));
        }
    }
}

// A program folder that takes no new file, with both files there: the save is refused with
// the system's own reason for the call that failed ("Permission denied"), never one left from
// an earlier call, and both files stay as they were.
TEST(SalvoParametri5Baud, AFolderThatRefusesTheWrite_IsToldWithTheSystemsReason)
{
    Ambiente a;
    PreparoSalvataggio(a, true);
    const QByteArray impostazioni = a.cartella.read("VARODEX93.INI");
    // A failure left behind by an earlier call.
    shell::RegistroErroreFile(QString::fromLocal8Bit(std::strerror(ENOENT)));
    // The stale reason is planted in both places it could be picked up from, the program's own
    // record and errno. ENOENT reads differently from the expected EACCES, so using either
    // leftover fails the comparison below.
    errno = ENOENT;
    ParametriNonSalvati rifiuto;
    // Starts as true so that the check after the block passes only if the save ran and returned
    // false.
    bool salvato = true;
    {
        // The guard lives in a block of its own so that the folder is locked for the save alone
        // and not for the checks that read the files afterwards.
        const testsupport::CartellaSolaLettura bloccata(a.cartella.path());
        // Permission bits do not stop the superuser, so without another user to run as the write
        // would succeed and the test would prove nothing.
        if (!bloccata.Attiva())
            GTEST_SKIP() << "the superuser cannot lend itself another user here";
        salvato = SalvoParametri5Baud(ParametriNuovi(), &rifiuto);
    }
    EXPECT_FALSE(salvato);
    const QString motivo = TestoParametriNonSalvati(rifiuto);
    // The whole sentence is compared, not just a part, so a wrong file, a wrong reason or an added
    // second sentence would all show.
    EXPECT_EQ(motivo, testsupport::PercorsoMostrato(a.cartella.file("PARAM5B.INI")) + QStringLiteral(" cannot be written (")
                          + QString::fromLocal8Bit(std::strerror(EACCES)) + QStringLiteral(")."));
    EXPECT_EQ(a.cartella.read("PARAM5B.INI"), QByteArray(ParametriPrima));
    EXPECT_EQ(a.cartella.read("VARODEX93.INI"), impostazioni);
}

namespace {

// The settings file refused by the disk once the parameters' file took its new place; the
// put-back of the parameters' file refused too, or not.
struct CasoRimessa
{
    const char *nome;
    // When true, the old parameters cannot be restored and the message must own up to it.
    bool rimessaRifiutata;
};

const CasoRimessa CasiRimessa[] = {
    {"put back", false},
    {"put-back refused", true},
};

} // namespace

TEST(SalvoParametri5Baud, TheSettingsFileRefusedAfterTheParametersReplaced_TheReasonNamesEveryFileLeftChanged)
{
    for (const CasoRimessa &c : CasiRimessa) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        PreparoSalvataggio(a, true);
        const QByteArray parametri = ParametriPrima, impostazioni = ImpostazioniPrima;
        // The parameters' file is asked once to take its place and once to go back.
        int richiestePARAM5B = 0;
        // The refusal is decided by path and by count. The settings file is refused each time. The
        // parameters' file passes at the first request, and the second, the put-back, is refused
        // only if the case says so.
        platform::setWriteRefusal([&](const QString &percorso) -> std::optional<platform::WriteRefusal> {
            if (percorso.endsWith(QLatin1String("VARODEX93.INI")))
                return platform::WriteRefusal{EROFS, QStringLiteral("Read-only file system")};
            // The order of the conditions matters: the counter goes up before the flag is tested,
            // so it reaches 2 in both cases. With the flag first, the case without refusal would
            // leave it at 0.
            if (percorso.endsWith(QLatin1String("PARAM5B.INI")) && ++richiestePARAM5B > 1 && c.rimessaRifiutata)
                return platform::WriteRefusal{EIO, QStringLiteral("Input/output error")};
            return std::nullopt;
        });

        ParametriNonSalvati rifiuto;
        EXPECT_FALSE(SalvoParametri5Baud(ParametriNuovi(), &rifiuto));
        EXPECT_EQ(rifiuto.causa.tipo, shell::CausaFile::Tipo::NonScritto);
        const QString motivo = TestoParametriNonSalvati(rifiuto);
        // The hook refers to variables of this loop pass and must be removed before they go. That
        // is why no ASSERT, which would return early, stands between setting it and here.
        platform::setWriteRefusal({});

        // Two requests prove that the parameters' file was really replaced and then put back,
        // rather than left alone from the start.
        EXPECT_EQ(richiestePARAM5B, 2);
        EXPECT_TRUE(motivo.contains(QLatin1String("VARODEX93.INI cannot be written (Read-only file system)")))
            << motivo.toStdString();
        EXPECT_EQ(a.cartella.read("VARODEX93.INI"), impostazioni);
        EXPECT_FALSE(a.cartella.exists("VARODEX93.INI.new"));
        EXPECT_FALSE(a.cartella.exists("PARAM5B.INI.new"));
        if (c.rimessaRifiutata) {
            EXPECT_TRUE(motivo.contains(QLatin1String("PARAM5B.INI holds the new values (Input/output error)")))
                << motivo.toStdString();
            EXPECT_NE(a.cartella.read("PARAM5B.INI"), parametri) << "the file is told as holding the new values";
        } else {
            // A file that is back to its old contents is not worth a warning, so the message
            // speaks of the settings file alone.
            EXPECT_FALSE(motivo.contains(QLatin1String("PARAM5B.INI"))) << motivo.toStdString();
            EXPECT_EQ(a.cartella.read("PARAM5B.INI"), parametri);
        }
    }
}

namespace {

// The expected number counts only for a valid text; the refused cases carry a 0 that is not
// compared.
struct CasoTesto { const char *chiave; const char *testo; bool valido; int valore; };

// The key decides how the text is read: 91 is hex for the address, and FF is good hex yet outside
// the range allowed. Blanks around a number are ignored. An empty text is refused here, although
// an empty key in the file is not reported as a fault.
const CasoTesto CasiTesto[] = {
    {"BAUDRATE", "19200", true, 19200},
    {"BAUDRATE", "9600", false, 0},
    {"Code_adresse", "91", true, 0x91},
    {"Code_adresse", "G1", false, 0},
    {"Code_adresse", "FF", false, 0},
    {"Distanza_TP", " 500 ", true, 500},
    {"Distanza_TP", "50", false, 0},
    {"TipoInit", "2", false, 0},
    {"MsgSuccessivi", "", false, 0},
};

} // namespace

TEST(LeggoTestoParametro, AcceptsNumbersOfTheRightKindWithinTheirRange)
{
    for (const auto &c : CasiTesto) {
        SCOPED_TRACE(std::string(c.chiave) + "=" + c.testo);
        // The reader takes the key's whole entry and not its name, so the entry is looked up
        // first, by exact name including letter case.
        const auto it = std::find_if(ChiaviParametri.begin(), ChiaviParametri.end(),
                                     [&](const ChiaveParametro &k) { return std::strcmp(k.nome, c.chiave) == 0; });
        // Guards the dereference below: a misspelt key in the table stops the test instead of
        // reading past the end.
        ASSERT_NE(it, ChiaviParametri.end());
        int valore = 0;
        EXPECT_EQ(LeggoTestoParametro(*it, QString::fromLatin1(c.testo), valore), c.valido);
        if (c.valido) {
            EXPECT_EQ(valore, c.valore);
        }
    }
}
