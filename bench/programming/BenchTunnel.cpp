// Times the guided installation's start calibration from INVIA to the installation step:
// security access, identity and date, the twelve clearing writes, the start map's writes
// (parts A and B), the erase, FILEULP.ULP and the software, the check routine, the reset, the
// reconnection and the read-back of the parameter area and the maps, against the simulated ECU
// pacing its bytes at the baud rate given (38400 when none), with a pause of 20 ms between
// messages. Prints the time beside the wire time of the frames plus the run's own waits.
//
// bench_tunnel [baud [rifiuto]]: with rifiuto the simulated ECU refuses the start map's row
// writes (0x7F 0x3B 0x22), so that the run stops on its screen: the benchmark then prints the
// screen's reason and ends with 1.
#include "../Corsa.h"
#include "../EcuSuFilo.h"

#include "ImpiantoSimulato.h"
#include "ecu/FileLavoro.h"
#include "ecu/Interprete.h"
#include "ecu/images/MappaImmagine.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "programming/Routine.h"
#include "programming/Trasferimento.h"
#include "screens/programming/InizioTunnel.h"
#include "shell/GestioneVideate.h"
#include "shell/SequenzaGuidata.h"
#include "shell/Stato.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr auto Identificativo = "V93AA024001";

QString Record(std::uint32_t indirizzo, const QByteArray &dati)
{
    QByteArray corpo;
    corpo.append(char(dati.size() + 4)).append(char(indirizzo >> 16)).append(char(indirizzo >> 8)).append(char(indirizzo));
    corpo += dati;
    std::uint8_t somma = 0;
    for (char c : corpo)
        somma = std::uint8_t(somma + std::uint8_t(c));
    corpo.append(char(0xFF - somma));
    return QStringLiteral("S2") + QString::fromLatin1(corpo.toHex().toUpper());
}

void Scrivo(const QString &percorso, const QStringList &righe)
{
    QDir().mkpath(QFileInfo(percorso).path());
    QFile f(percorso);
    f.open(QIODevice::WriteOnly);
    for (const QString &r : righe)
        f.write(r.toLatin1() + "\r\n");
}

// The start files of the main profile's section, its standard software and the products file.
void PreparoCartella(const QString &radice)
{
    QByteArray parametri = QByteArray("\x12\x34\x56\x78", 4) + Identificativo + QByteArray(1, '\0');
    while (parametri.size() < 0x1866)
        parametri.append(char((parametri.size() * 7 + 3) & 0xFF));
    QStringList immagine{QStringLiteral("S00600004844521B")};
    for (int i = 0; i < parametri.size(); i += 84)
        immagine << Record(0xE0000 + std::uint32_t(i), parametri.mid(i, 84));
    immagine << QStringLiteral("S804000000FB");
    const QString cartella = radice + QStringLiteral("/START_MAPS/LPG/QN231002/STANDARD/");
    Scrivo(cartella + QStringLiteral("START.F93"), immagine);
    std::vector<std::int32_t> valori;
    const QByteArray nome = QByteArray(Identificativo) + ' ';
    for (int n = 1; n <= ecu::images::RecordFileMappa; ++n) {
        int v = n < ecu::FileMappe::PrimaRigaStati ? (n * 37) % 3000 - 500 : n % 8;
        if (n == ecu::FileMappe::RigaTipo)
            v = 0;
        if (n >= ecu::FileMappe::PrimaRigaNome && n < ecu::FileMappe::PrimaRigaNome + 6) {
            const int i = 2 * (n - ecu::FileMappe::PrimaRigaNome);
            v = std::uint8_t(nome[i]) * 256 + std::uint8_t(nome[i + 1]);
        }
        valori.push_back(v);
    }
    // Line 1 holds the checksum of the records, as every map file the tool takes.
    valori[std::size_t(ecu::FileMappe::RigaChecksum - 1)] = std::int32_t(ecu::images::ChecksumMappa(valori));
    QStringList mappa;
    for (const std::int32_t v : valori)
        mappa << QString::fromLatin1(ecu::FormaStandard(v));
    Scrivo(cartella + QStringLiteral("START.A93"), mappa);
    QStringList software{QString::fromLatin1(QByteArray(Identificativo).toHex().toUpper()) + QStringLiteral("0000")};
    QByteArray codice(0x4000, char(0xFF));
    // The simulator reports the 11 bytes at 0xE4000 as the loader after the reset.
    codice += QByteArray("CARV93A0014") + QByteArray(2037, char(0x5A));
    for (int i = 0; i < codice.size(); i += 126)
        software << QString::fromLatin1(codice.mid(i, 126).toHex().toUpper());
    Scrivo(radice + QStringLiteral("/SOFTWARE/SWSTD.S19"), software);
    Scrivo(radice + QStringLiteral("/PRODOTTI_93.INI"), {QStringLiteral("[QN231002]"), QStringLiteral("STANDARD=SWSTD.S19")});
}

// Bytes of the answer the simulated ECU gives to a request (payload and frame).
int ByteRisposta(const QByteArray &r)
{
    const auto s = std::uint8_t(r[0]);
    int n = 2;
    if (s == 0x21 && r.size() >= 2) {
        const auto lid = std::uint8_t(r[1]);
        n = lid == 0xF0 ? 2 + 2 * std::uint8_t(r.back()) : lid == 0xB7 ? 2 + 16 : lid == 0xBC ? 3 + 32 : 2 + 12;
    } else if (s == 0x1A) {
        n = 88;
    } else if (s == 0x27 && r.size() >= 2 && r[1] == 0x01) {
        n = 6;
    } else if (s == 0x31 || s == 0x33 || s == 0x81) {
        n = 3;
    } else if (s == 0x36 || s == 0x37) {
        n = 1;
    }
    return n + 4;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int baud = argc > 1 ? QByteArray(argv[1]).toInt() : 38400;
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    shell::ImpostoEdizione(QStringLiteral("93"));
    PreparoCartella(cartella.path());
    // The program's texts, when the program folder of the build is beside the benchmarks.
    if (QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../../program/INGLESE.L93"),
                    cartella.filePath(QStringLiteral("INGLESE.L93"))))
        shell::stato().Lingua = QStringLiteral("INGLESE");

    ecusim::EcuSimulata ecu;
    ecusim::ImpiantoSimulato impianto;
    ecu.aggiungoServizio(0x3B, 0xB4, [&impianto](ecusim::EcuSimulata &, const QByteArray &r) { return impianto.Rispondo(r); });
    if (argc > 2 && QByteArray(argv[2]) == "rifiuto")
        for (const std::uint8_t lid : {ecu::images::LidRigheMappa, ecu::images::LidMappe})
            ecu.aggiungoRegola({.servizio = 0x3B, .lid = lid, .tipo = ecusim::TipoGuasto::Negativa, .parametro = 0x22,
                                .salta = 0, .volte = -1, .valore = 0});
    bench::EcuSuFilo simulata(ecu);
    platform::QtSerialPort porta;
    const std::optional<kline::ParametriLink> p = bench::AproLinea(simulata, cartella.path(), porta, baud);
    if (!p)
        return 1;
    bench::ScrivoImpostazioniLinea(cartella.path(), simulata.percorsoSlave(),
                                   "BAUDRATE=" + QByteArray::number(baud)
                                       + "\r\nMsgSuccessivi=20\r\nDistanza_TP=3000\r\nTempo_TP=2500\r\n");
    {
        QFile impostazioni(cartella.filePath(QStringLiteral("VARODEX93.INI")));
        impostazioni.open(QIODevice::Append);
        impostazioni.write("CHIAVEACCESSO=12345678\r\n");
    }
    ecu::RegistroBracciProgrammazione();
    ecu::RegistroBracciBlocchi();
    ecu::images::RegistroInvioMappa();
    programming::RegistroTrasferimento();
    programming::RegistroRoutine();
    for (const char *nome : {shell::NomeMenuPrincipale, "T_Impianto"})
        shell::RegistroVideata(QString::fromLatin1(nome), [](QWidget *parent) { return std::make_unique<platform::Form>(parent); });
    screens::RegistroInizioTunnel();
    kline::AvvioMotoreTimer();

    QElapsedTimer orologio;
    qint64 fine = -1;
    qsizetype prima = 0;
    bool avviato = false;
    QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoStabilito, [&] {
        if (avviato)
            return;
        avviato = true;
        QTimer::singleShot(200, [&] {
            shell::AvvioProceduraGuidata();
            screens::InizioTunnel *t = screens::InizioTunnelAperta();
            if (!t) {
                std::fprintf(stderr, "the start calibration screen did not open\n");
                bench::Fine(1);
                return;
            }
            prima = ecu.richieste.size();
            orologio.start();
            t->ClickInviaTar();
        });
    });
    QTimer controllo;
    qsizetype visti = 0;
    qint64 ultimaRichiesta = 0;
    QObject::connect(&controllo, &QTimer::timeout, [&] {
        if (shell::NomeVideataInFronte() == QLatin1String("T_Impianto")) {
            fine = orologio.nsecsElapsed();
            bench::Fine(0);
            return;
        }
        // A run that stopped on its screen (nothing but the polling for 8 s): its text says why.
        while (visti < ecu.richieste.size()) {
            const QByteArray &r = ecu.richieste[visti++];
            if (r != QByteArray("\x21\xA7", 2) && r != QByteArray(1, char(0x3E)))
                ultimaRichiesta = orologio.isValid() ? orologio.elapsed() : 0;
        }
        screens::InizioTunnel *t = screens::InizioTunnelAperta();
        if (t && orologio.isValid() && orologio.elapsed() - ultimaRichiesta > 8000) {
            std::fprintf(stderr, "the run stopped: %s\n", qPrintable(t->Segnalazione1.text()));
            bench::Fine(1);
        }
    });
    controllo.start(5);
    kline::AvvioCollegamento();
    const int esito = bench::CorroEntro(app, 600000, "the start calibration");
    controllo.stop();
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);

    if (esito != 0 || fine < 0) {
        std::fprintf(stderr, "the run did not reach the installation step (code %d)\n", kline::stato().CodiceRichiesta);
        return 1;
    }
    int byte = 0, byteEcu = 0, risposte = 0;
    for (qsizetype i = prima; i < ecu.richieste.size(); ++i) {
        const QByteArray &r = ecu.richieste[i];
        byte += int(r.size()) + 4;
        if (r.size() > 1 || std::uint8_t(r[0]) != 0x81) {
            byte += ByteRisposta(r);
            byteEcu += ByteRisposta(r);
            ++risposte;
        }
    }
    // A pause before each request that follows an answer; the reset wait, the TesterPresent
    // time-out that rebuilds the link, the check result's interval and the send intervals.
    const double attese = double(risposte) * p->MsgSuccessivi + 2000 + p->Tempo_TP + 1000 + 100 + 100 + 50;
    const double filoMs = bench::TempoFilo(byte, p->BAUDRATE) + risposte * 2.0;
    const double misura = fine / 1e6;
    std::printf("start calibration with software and read-back: %d requests, %d bytes at %d baud: %10.2f ms\n",
                int(ecu.richieste.size() - prima), byte, p->BAUDRATE, misura);
    bench::StampoLimiteFilo(misura, filoMs, attese);
    const double cadenzatiMs = bench::TempoFilo(byteEcu, p->BAUDRATE) + risposte * 2.0 + attese;
    std::printf("paced limit (the ECU's %d bytes, its 2 ms and the waits): %10.2f ms   ratio %.3f\n", byteEcu, cadenzatiMs,
                misura / cadenzatiMs);
    return 0;
}
