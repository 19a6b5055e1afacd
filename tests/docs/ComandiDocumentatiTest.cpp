// What docs/simulator.md says a command does to the simulated ECU's memory, played on ecusim as
// the installer starts it: the values the guide gives read back with `record`; and what its
// fault rules do to a request, played on the simulated ECU the program ecusim serves.
#include "Ecusim.h"
#include "EcuSimulata.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace comandidocumentati {

// The bullet of docs/simulator.md that starts with the command's form, its lines joined.
QString VoceGuida(const QString &forma)
{
    QFile file(QStringLiteral(CARTELLA_SORGENTI "/docs/simulator.md"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString testo = QString::fromUtf8(file.readAll());
    const qsizetype inizio = testo.indexOf(QStringLiteral("\n- `") + forma + u'`');
    if (inizio < 0)
        return {};
    const qsizetype fine = testo.indexOf(QRegularExpression(QStringLiteral("\\n(?:- |\\n)")), inizio + 1);
    return testo.mid(inizio, fine - inizio).simplified();
}

// docs/simulator.md as a reader reads it, its lines joined.
QString TestoGuida()
{
    QFile file(QStringLiteral(CARTELLA_SORGENTI "/docs/simulator.md"));
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()).simplified() : QString();
}

// A number as the guide writes it: decimal, or hexadecimal after 0x.
int Numero(const QString &testo)
{
    return testo.startsWith(QStringLiteral("0x")) ? testo.mid(2).toInt(nullptr, 16) : testo.toInt();
}

// The records 162 to 164 as ecusim's `record 162 164` answers them.
QString Installazione(int r162, int r163, int r164)
{
    return QStringLiteral("162=%1 163=%2 164=%3").arg(r162).arg(r163).arg(r164);
}

// The installation records the transient families set, and those ecusim starts with, as the
// guide gives them.
TEST(ComandiDocumentati, TransientsClassicAndFilm_SetTheInstallationRecordsTheGuideNames)
{
    const QString voce = VoceGuida(QStringLiteral("transients classic|film"));
    ASSERT_FALSE(voce.isEmpty());
    const QRegularExpressionMatch m = QRegularExpression(
        QStringLiteral("records 162 \\(RPM signal (\\d+),.*163 \\(classic (0x[0-9A-F]+):.*film (0x[0-9A-F]+):.*164 \\((0x[0-9A-F]+)\\).*"
                       "starts with \\((\\d+), (0x[0-9A-F]+) and (0x[0-9A-F]+)\\)"))
                                              .match(voce);
    ASSERT_TRUE(m.hasMatch()) << voce.toStdString();
    provadocs::Ecusim ecusim;
    ASSERT_TRUE(ecusim.percorso().startsWith(QStringLiteral("/dev/")));
    EXPECT_EQ(ecusim.Comando(QStringLiteral("record 162 164")),
              Installazione(Numero(m.captured(5)), Numero(m.captured(6)), Numero(m.captured(7))));
    // The classic sets are in place at start: the command changes none of their records (the
    // thresholds, flows and exit thresholds, the changeover and the cold start), only 162-164.
    const QStringList classiche{QStringLiteral("record 417 432"), QStringLiteral("record 433 448"), QStringLiteral("record 190 199"),
                                QStringLiteral("record 225 227"), QStringLiteral("record 320 322")};
    QStringList prima;
    for (const QString &c : classiche)
        prima << ecusim.Comando(c);
    const QString film = ecusim.Comando(QStringLiteral("record 184 189"));
    const QString passo = ecusim.Comando(QStringLiteral("record 372"));
    EXPECT_TRUE(ecusim.Comando(QStringLiteral("transients classic")).contains(QStringLiteral("classic")));
    EXPECT_EQ(ecusim.Comando(QStringLiteral("record 162 164")),
              Installazione(Numero(m.captured(1)), Numero(m.captured(2)), Numero(m.captured(4))));
    for (int i = 0; i < classiche.size(); ++i)
        EXPECT_EQ(ecusim.Comando(classiche[i]), prima[i]);
    EXPECT_EQ(ecusim.Comando(QStringLiteral("record 184 189")), film) << "the film-model set is not the classic family's";
    EXPECT_TRUE(voce.contains(QStringLiteral("the film-model set holds the film scalars of `transients film`")));
    // The film family: its set, the window step and the installation records.
    EXPECT_TRUE(ecusim.Comando(QStringLiteral("transients film")).contains(QStringLiteral("film")));
    EXPECT_EQ(ecusim.Comando(QStringLiteral("record 162 164")),
              Installazione(Numero(m.captured(1)), Numero(m.captured(3)), Numero(m.captured(4))));
    EXPECT_EQ(ecusim.Comando(QStringLiteral("record 184 189")), film) << "the film scalars were in place from the start";
    EXPECT_TRUE(voce.contains(QStringLiteral("the film set's record 372 is also the RPM signal's window step")));
    EXPECT_NE(ecusim.Comando(QStringLiteral("record 372")), passo);

    // A software with the film model starts with the film family's open-loop table as well.
    EXPECT_TRUE(voce.contains(QStringLiteral("A profile whose software has the film model (`v93m`) starts with the "
                                             "open-loop table of `transients film` too")));
    provadocs::Ecusim v93m({QStringLiteral("--profile"), QStringLiteral("v93m")});
    const QStringList filmSet{QStringLiteral("record 417 432"), QStringLiteral("record 190 191"), QStringLiteral("record 184 189")};
    QStringList inizio;
    for (const QString &c : filmSet)
        inizio << v93m.Comando(c);
    EXPECT_NE(inizio[0], prima[0]) << "not the classic thresholds";
    EXPECT_TRUE(v93m.Comando(QStringLiteral("transients film")).contains(QStringLiteral("film")));
    for (int i = 0; i < filmSet.size(); ++i)
        EXPECT_EQ(v93m.Comando(filmSet[i]), inizio[i]) << filmSet[i].toStdString();
}

// The diagnostic calibration ecusim starts with is the seeded memory, as the guide says: the
// records it quotes answer as quoted, and the other records of the calibration are no constant
// fill.
TEST(ComandiDocumentati, TheDiagnosticCalibration_IsTheSeededWordsTheGuideQuotes)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("The diagnostic calibration \\(records (\\d+) to (\\d+),.*?is not set up: it holds the seeded "
                                          "words.*?\\(`(record \\d+ \\d+)` answers `([^`]+)`\\)"))
            .match(TestoGuida());
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(1), QStringLiteral("481"));
    EXPECT_EQ(m.captured(2), QStringLiteral("930"));
    provadocs::Ecusim ecusim;
    ASSERT_TRUE(ecusim.percorso().startsWith(QStringLiteral("/dev/")));
    EXPECT_EQ(ecusim.Comando(m.captured(3)), m.captured(4));
    EXPECT_EQ(ecusim.Comando(QStringLiteral("record 485")), QStringLiteral("485=-1"));
    const QStringList soglie = ecusim.Comando(QStringLiteral("record 513 520")).split(u' ');
    ASSERT_EQ(soglie.size(), 8);
    EXPECT_GT(QSet<QString>(soglie.begin(), soglie.end()).size(), 4) << "seeded words, not one value";
}

// What the guide's table says of the fault kinds: every kind but negative carries the request
// out and changes only its answer, so a silenced write is stored; a refused one is not. Played
// with the maps' enable-byte write 0x3B 0xBC 0x40, which the simulated ECU stores into the low
// byte of the map area's record 2.
TEST(ComandiDocumentati, EveryFaultKindButNegative_CarriesTheRequestOut_ASilencedWriteIsStored)
{
    const QString guida = TestoGuida();
    EXPECT_TRUE(guida.contains(QStringLiteral("| `silence` | None; the request is carried out all the same, so a silenced write is stored. |")));
    EXPECT_TRUE(guida.contains(QStringLiteral("| `dead` | None, and none to anything else until the next initialisation; the request itself is "
                                              "carried out. |")));
    EXPECT_TRUE(guida.contains(QStringLiteral("the request is not carried out, so a refused write stores nothing.")));
    EXPECT_TRUE(guida.contains(QStringLiteral("Every kind but `negative` changes only the answer: the ECU carries the request out as it "
                                              "would without the rule. A silenced write is stored all the same")));
    struct Caso
    {
        const char *nome;
        ecusim::TipoGuasto tipo;
        int parametro;
        bool risposta;
        bool memorizzata;
    };
    const Caso casi[] = {{"silence", ecusim::TipoGuasto::Silenzio, 0, false, true},
                         {"dead", ecusim::TipoGuasto::LineaMorta, 0, false, true},
                         {"late", ecusim::TipoGuasto::Ritardo, 400, true, true},
                         {"checksum", ecusim::TipoGuasto::ChecksumErrato, 0, true, true},
                         {"negative", ecusim::TipoGuasto::Negativa, 0x22, true, false}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        ecusim::EcuSimulata ecu;
        const auto trama = [&ecu](const QByteArray &payload) { return ecusim::Incornicio(payload, ecu.indirizzo(), ecusim::Tester); };
        ASSERT_FALSE(ecu.ricevo(trama(QByteArray(1, char(0x81)))).empty());
        const std::uint8_t prima = ecu.memoria().Abilitazione();
        ASSERT_NE(prima, 0x05);
        ecusim::RegolaGuasto regola;
        regola.servizio = 0x3B;
        regola.lid = 0xBC;
        regola.tipo = c.tipo;
        regola.parametro = c.parametro;
        regola.volte = -1;
        ecu.aggiungoRegola(regola);
        const std::vector<ecusim::Consegna> uscita = ecu.ricevo(trama(QByteArray::fromHex("3BBC4005")));
        EXPECT_EQ(!uscita.empty(), c.risposta);
        EXPECT_EQ(ecu.memoria().Abilitazione(), c.memorizzata ? 0x05 : prima);
        if (c.tipo == ecusim::TipoGuasto::Negativa) {
            ASSERT_EQ(uscita.size(), 1u);
            EXPECT_EQ(uscita[0].byte.mid(3, 3), QByteArray::fromHex("7F3B22"));
        }
    }
}

// The command `silent`, unlike a silence rule, takes nothing in: a write sent meanwhile is not
// stored, and after `answer` the ECU answers again.
TEST(ComandiDocumentati, Silent_WhatComesInMeanwhileIsNotCarriedOut)
{
    EXPECT_TRUE(TestoGuida().contains(QStringLiteral("- `silent` / `answer`: stop answering anything, initialisations included (what "
                                                     "comes in meanwhile is not carried out); answer again.")));
    ecusim::EcuSimulata ecu;
    const auto trama = [&ecu](const QByteArray &payload) { return ecusim::Incornicio(payload, ecu.indirizzo(), ecusim::Tester); };
    ASSERT_FALSE(ecu.ricevo(trama(QByteArray(1, char(0x81)))).empty());
    const std::uint8_t prima = ecu.memoria().Abilitazione();
    ASSERT_NE(prima, 0x05);
    ecu.muta = true;   // what `silent` sets
    EXPECT_TRUE(ecu.ricevo(trama(QByteArray(1, char(0x81)))).empty());
    EXPECT_TRUE(ecu.ricevo(trama(QByteArray::fromHex("3BBC4005"))).empty());
    EXPECT_EQ(ecu.memoria().Abilitazione(), prima);
    ecu.muta = false;   // what `answer` sets
    EXPECT_FALSE(ecu.ricevo(trama(QByteArray::fromHex("3BBC4005"))).empty());
    EXPECT_EQ(ecu.memoria().Abilitazione(), 0x05);
}

// The serial number the identification answer carries (bytes 61-71 of its payload), asked on
// the pseudo-terminal ecusim serves as the tool asks it: the initialisation, then 0x1A 0x80.
QString MatricolaIdentificata(const QString &percorso)
{
    const int fd = ::open(percorso.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return QStringLiteral("cannot open ") + percorso;
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    QByteArray uscita = ecusim::Incornicio(QByteArray("\x81", 1), 0x91, ecusim::Tester)
                        + ecusim::Incornicio(QByteArray("\x1A\x80", 2), 0x91, ecusim::Tester);
    (void)::write(fd, uscita.constData(), size_t(uscita.size()));
    QByteArray letto;
    QElapsedTimer tempo;
    tempo.start();
    qsizetype inizio = -1;
    while (tempo.elapsed() < 3000) {
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            letto.append(buf, int(n));
        else
            QThread::msleep(10);
        inizio = letto.indexOf(QByteArray("\x5A\x80", 2));
        if (inizio >= 0 && letto.size() >= inizio + 71)
            break;
    }
    ::close(fd);
    if (inizio < 0 || letto.size() < inizio + 71)
        return QStringLiteral("no identification answer");
    return QString::fromLatin1(letto.mid(inizio + 60, 11));
}

// The guide's --serial row: the ECU started with the serial number it gives answers it in its
// identification, the default one when it is not given, after a profile change too; the
// serial command changes it while ecusim runs; a number that is not 11 characters is refused.
TEST(ComandiDocumentati, SerialOption_TheIdentificationAnswersTheSerialNumberTheGuideGives)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\| `--serial <number>` \\| The serial number the identification answers \\(11 "
                                          "characters, default `(\\w+)`\\), whatever profile is played.*?`ecusim (--serial "
                                          "(\\w+))`\\. The `(serial <number>)` command changes it while ecusim runs\\. \\|"))
            .match(TestoGuida());
    ASSERT_TRUE(m.hasMatch());
    {
        provadocs::Ecusim principale;
        ASSERT_TRUE(principale.percorso().startsWith(QStringLiteral("/dev/")));
        EXPECT_EQ(MatricolaIdentificata(principale.percorso()), m.captured(1));
    }
    const QString seconda = m.captured(3);
    ASSERT_NE(seconda, m.captured(1));
    provadocs::Ecusim ecusim(m.captured(2).split(u' '));
    ASSERT_TRUE(ecusim.percorso().startsWith(QStringLiteral("/dev/")));
    EXPECT_EQ(MatricolaIdentificata(ecusim.percorso()), seconda);
    EXPECT_EQ(ecusim.Comando(QStringLiteral("profile cancellata")), QStringLiteral("profile cancellata"));
    EXPECT_EQ(MatricolaIdentificata(ecusim.percorso()), seconda) << "a profile change keeps the serial number given";
    EXPECT_EQ(ecusim.Comando(QStringLiteral("serial SN000000777")), QStringLiteral("serial SN000000777"));
    EXPECT_EQ(MatricolaIdentificata(ecusim.percorso()), QStringLiteral("SN000000777"));
    for (const char *sbagliata : {"SN00000077", "SN0000007777", "SN0000000\xC3\xA8" "7"})
        EXPECT_EQ(ecusim.Comando(QStringLiteral("serial ") + QString::fromUtf8(sbagliata)),
                  QStringLiteral("bad serial number: 11 characters"))
            << sbagliata;
    EXPECT_EQ(MatricolaIdentificata(ecusim.percorso()), QStringLiteral("SN000000777")) << "a refused number changes nothing";

    QProcess rifiutata;
    rifiutata.start(QStringLiteral(ECUSIM), {QStringLiteral("--serial"), QStringLiteral("SN42")});
    ASSERT_TRUE(rifiutata.waitForFinished(5000));
    EXPECT_EQ(rifiutata.exitCode(), 2);
    EXPECT_TRUE(rifiutata.readAllStandardError().contains("bad serial number"));
}

} // namespace comandidocumentati
