// Downloads FILEULP.ULP of a whole parameter image (3123 words in records of 42 words) and
// then a standard software of 800 hexadecimal lines of 126 bytes, as the software update's
// last stage does, into the simulated ECU pacing its bytes at the baud rate given (38400 when
// none), with a pause of 20 ms between messages. Prints the time from the first 0x74 answer to
// the 0x77 answer beside the least time the same bytes and pauses need on the wire.
#include "../EcuSuFilo.h"

#include "ecu/CollegamentoLink.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/ConversioniDownload.h"
#include "ecu/images/FileULP.h"
#include "ecu/images/RecordS19.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "platform/SerialPort.h"
#include "programming/Trasferimento.h"
#include "shell/Stato.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using bench::Scrivo;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int baud = argc > 1 ? QByteArray(argv[1]).toInt() : 38400;
    QTemporaryDir cartella;
    shell::stato().PercorsoApp = cartella.path();
    shell::ImpostoEdizione(QStringLiteral("93"));
    QDir(cartella.path()).mkpath(QStringLiteral("TEMP"));
    QDir(cartella.path()).mkpath(QStringLiteral("SOFTWARE"));

    // The parameter image, its FILEULP.ULP, and a standard software that leaves the 16 KB of
    // the parameter area blank.
    const QByteArray parametri = bench::ParametriInteri();
    bench::ScrivoImmagine(cartella.filePath("IMG.F93"), parametri);
    QByteArray flusso;
    QStringList software{QString::fromLatin1(QByteArray("V93AA012002").toHex().toUpper())};
    for (int i = 0; i < 800; ++i) {
        QByteArray riga(126, char(0xFF));
        if (i * 126 >= 0x4000)
            for (int k = 0; k < riga.size(); ++k)
                riga[k] = char((i + k) & 0x7F);
        flusso += riga;
        software << QString::fromLatin1(riga.toHex().toUpper());
    }
    const QString standard = cartella.filePath("SOFTWARE/STD.S19");
    Scrivo(standard, software);
    const QString ulp = cartella.filePath("TEMP/FILEULP.ULP");
    if (!ecu::images::PreparoFileULP(cartella.filePath("IMG.F93"), standard, ulp, QStringLiteral("V93AA012002"))) {
        std::fprintf(stderr, "FILEULP.ULP not written\n");
        return 1;
    }

    ecusim::EcuSimulata ecu;
    ecu.flash().Cancello(ecusim::FlashEcu::Inizio, ecusim::FlashEcu::Fine);
    bench::EcuSuFilo simulata(ecu);
    if (simulata.percorsoSlave().isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal: %s\n", qPrintable(simulata.errore()));
        return 1;
    }
    const kline::ParametriLink p = bench::PreparoLinea(cartella.path(), simulata.percorsoSlave(), baud);

    platform::QtSerialPort porta;
    kline::CollegoPorta(&porta);
    ecu::CollegoAlLink();
    programming::RegistroTrasferimento();
    // The files as the update's checks read them: what the transfer sends.
    ecu::StatoProgrammazione &corsa = ecu::statoProgrammazione();
    corsa.PercorsoSoftwareStandard = standard;
    corsa.DatiFileULP = ecu::images::LeggoFileDownload(ulp, ecu::images::TipoFileDownload::Parametri).file;
    corsa.DatiSoftwareStandard = ecu::images::LeggoFileDownload(standard, ecu::images::TipoFileDownload::Software).file;
    kline::AvvioMotoreTimer();

    QElapsedTimer orologio;
    qint64 inizio = -1, fine = -1;
    kline::RegistroGestoreServizio(0x74, [&](const QByteArray &risposta) {
        if (inizio < 0) {
            orologio.start();
            inizio = 0;
        }
        programming::AvvioTrasferimento(risposta);
    });
    kline::RegistroGestoreServizio(0x77, [&](const QByteArray &) {
        fine = orologio.nsecsElapsed();
        kline::stato().TimeOutReq.fermo();
        bench::Fine(0);
    });
    bool avviato = false;
    QObject::connect(&kline::avvisi(), &kline::Avvisi::collegamentoStabilito, [&] {
        if (avviato)
            return;
        avviato = true;
        QTimer::singleShot(0, [] {
            ecu::statoLettura().ContatoreAvanzamento = 0;
            kline::InvioRichiesta(programming::RichiestaDownload(programming::InizioFlash, programming::FormatoS19,
                                                                 programming::FineFlash),
                                  1086, programming::TimeOutDownload);
        });
    });
    kline::AvvioCollegamento();
    const int esito = bench::CorroEntro(app, 600000, "the download");
    kline::ChiudoCollegamento();
    kline::CollegoPorta(nullptr);

    if (esito != 0 || fine < 0) {
        std::fprintf(stderr, "the download did not end (link up: %s, code %d)\n", avviato ? "yes" : "no",
                     kline::stato().CodiceRichiesta);
        return 1;
    }
    QByteArray atteso = flusso;
    atteso.replace(0, parametri.size(), parametri);
    QByteArray atteso4 = atteso;
    atteso4.replace(4, 11, "V93AA012002");
    const bool flashGiusta = ecu.flash().Leggo(programming::InizioFlash, int(atteso4.size())) == atteso4;

    // Bytes on the line, both ways, frames of 3 header bytes and a checksum: each data line
    // 0x36 + its bytes answered by 0x76; the second 0x34 answered by 0x74 0xFF; 0x37 by 0x77.
    const std::optional<QStringList> righeUlp = ecu::images::LeggoRighe(ulp);
    int byte = 0, righe = 0;
    for (const QString &riga : *righeUlp) {
        byte += 1 + int(ecu::images::ConvertoRigaS19InByte(riga).size()) + 4 + 5;
        ++righe;
    }
    for (int i = 1; i < software.size(); ++i) {
        byte += 1 + int(ecu::images::ConvertoEsadecimaleInByte(software[i]).size()) + 4 + 5;
        ++righe;
    }
    byte += (8 + 4) + (2 + 4) + (1 + 4) + (1 + 4);
    // Of which the simulated ECU's answers, the only bytes the pseudo-terminal paces.
    const int byteEcu = righe * 5 + (2 + 4) + (1 + 4);
    // A pause before each request after an answer; the simulator's 2 ms before each answer.
    const int risposte = righe + 2;
    const double filoMs = bench::TempoFilo(byte, p.BAUDRATE) + risposte * 2.0;
    const double attese = double(risposte) * p.MsgSuccessivi;
    const double misura = fine / 1e6;
    std::printf("download of FILEULP.ULP (%d lines) and the standard software (800 lines), %d bytes at %d baud: %10.2f ms\n",
                int(righeUlp->size()), byte, p.BAUDRATE, misura);
    std::printf("wire limit: %10.2f ms (bytes %.2f ms + pauses %.0f ms)   ratio %.3f\n", filoMs + attese, filoMs, attese,
                misura / (filoMs + attese));
    const double cadenzatiMs = bench::TempoFilo(byteEcu, p.BAUDRATE) + risposte * 2.0 + attese;
    std::printf("paced limit (the ECU's %d bytes, its 2 ms and the pauses): %10.2f ms   ratio %.3f\n", byteEcu, cadenzatiMs,
                misura / cadenzatiMs);
    std::printf("flash after the download: %s\n", flashGiusta ? "equal to the files" : "DIFFERENT from the files");
    std::printf("(on the pseudo-terminal only the simulated ECU paces its bytes, so a measure may fall below\n"
                " the limit by the requests' wire time)\n");
    return flashGiusta ? 0 : 1;
}
