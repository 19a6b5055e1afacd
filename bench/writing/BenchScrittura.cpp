// Times the save screen's whole write-back, from the security access 0x27 0x01 to the reset
// answer 0x51 0x01: the access and the tester identity, the date, the twelve clearing writes,
// the map image queue (parts A and B), the erase, the download of every line of a parameter
// S-record image, the transfer exit, the check routine and the reset, against the simulated
// ECU pacing its bytes at the baud rate given (38400 when none), with a pause of 20 ms between
// messages. Prints the time beside the least time the same frames, the pauses and the run's
// own waits (the check's 1000 ms send interval) need on the wire, and whether the simulated
// ECU holds the set afterwards.
#include "../EcuSuFilo.h"
#include "../SetDiProva.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/MappaImmagine.h"

#include "ConfrontoSet.h"
#include "ImpiantoSimulato.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/FileLavoro.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "ecu/programming/BracciProgrammazione.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "kline/Richieste.h"
#include "kline/StatoLink.h"
#include "platform/SerialPort.h"
#include "programming/Routine.h"
#include "programming/Trasferimento.h"
#include "shell/Stato.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// An S-record line: type, count, address (2 bytes for S0, 3 for S2), data, checksum.
QByteArray Record(char tipo, std::uint32_t indirizzo, const QByteArray &dati)
{
    QByteArray b;
    const int byteIndirizzo = tipo == '0' ? 2 : 3;
    b.append(char(dati.size() + byteIndirizzo + 1));
    for (int k = byteIndirizzo - 1; k >= 0; --k)
        b.append(char(indirizzo >> (8 * k)));
    b += dati;
    std::uint8_t somma = 0;
    for (char c : b)
        somma = std::uint8_t(somma + std::uint8_t(c));
    b.append(char(~somma));
    return QByteArray("S") + tipo + b.toHex().toUpper();
}

// The bytes of a frame with this payload: format, target, source (and a length byte above 63
// bytes), the payload, the checksum.
int Trama(qsizetype payload)
{
    return int(payload) + 4 + (payload > 63 ? 1 : 0);
}

// The payload length of the ECU's positive answer to a request of the run.
int Risposta(const QByteArray &r)
{
    switch (std::uint8_t(r[0])) {
    case 0x27: return r[1] == 0x01 ? 6 : 2;      // seed, or access granted
    case 0x31:
    case 0x33: return 3;                          // routine, number, status
    case 0x34:
    case 0x36:
    case 0x37: return 1;
    default: return 2;                            // 0x7B LID, 0x51 0x01
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int baud = argc > 1 ? QByteArray(argv[1]).toInt() : 38400;
    QTemporaryDir cartella;
    bench::ProgrammaSalvataggio(cartella.path());

    // The set: a map image of varied values and a parameter image over the ECU's area.
    const QString mappa = cartella.filePath(QStringLiteral("SET.A93"));
    const QString immagine = cartella.filePath(QStringLiteral("SET.F93"));
    int righe = 0;
    bench::ScrivoMappaDiProva(mappa);
    {
        QFile s19(immagine);
        s19.open(QIODevice::WriteOnly);
        s19.write(Record('0', 0, "IMAGE") + "\r\n");
        for (int i = 0; i < ecusim::MemoriaEcu::ByteParametri; i += 32, ++righe) {
            QByteArray dati;
            for (int k = i; k < std::min(i + 32, ecusim::MemoriaEcu::ByteParametri); ++k)
                dati.append(char((k * 13 + 5) & 0xFF));
            s19.write(Record('2', 0xE0000 + std::uint32_t(i), dati) + "\r\n");
        }
        s19.write("S804000000FB\r\n");
        righe += 2;
    }

    ecusim::EcuSimulata ecu;
    ecusim::ImpiantoSimulato impianto;
    ecu.aggiungoServizio(0x3B, 0xB4, [&impianto](ecusim::EcuSimulata &, const QByteArray &r) { return impianto.Rispondo(r); });
    bench::EcuSuFilo simulata(ecu);
    platform::QtSerialPort porta;
    const std::optional<kline::ParametriLink> p = bench::AproLinea(simulata, cartella.path(), porta, baud);
    if (!p)
        return 1;
    {
        // The security key the simulated ECU expects.
        QFile impostazioni(cartella.filePath(QStringLiteral("VARODEX93.INI")));
        impostazioni.open(QIODevice::Append);
        impostazioni.write("CHIAVEACCESSO=" + QByteArray::number(ecu.chiaveAccesso, 16).toUpper() + "\r\n");
    }
    ecu::RegistroBracciProgrammazione();
    ecu::images::RegistroInvioMappa();
    programming::RegistroTrasferimento();
    programming::RegistroRoutine();
    kline::AvvioMotoreTimer();

    QElapsedTimer orologio;
    qint64 fine = -1;
    qsizetype inizio = 0;
    // The reset answer ends the measure (its restart wait and the reconnection are not timed).
    bench::FineAllaRisposta(0x51, orologio, fine);
    bool avviato = false;
    bench::AlPrimoCollegamento(avviato, [&] {
        ecu::StatoProgrammazione &s = ecu::statoProgrammazione();
        s.MappeDaScrivere = ecu::images::PreparoInvioMappa(mappa, 650, true, true, 0, false);
        if (!s.MappeDaScrivere) {
            std::fprintf(stderr, "the map image was not taken\n");
            bench::Fine(1);
            return;
        }
        s.PercorsoParametri = immagine;
        // The image as the write-back's check reads it: what the transfer sends.
        s.DatiParametri = ecu::images::LeggoImmagineControllata(immagine, ecu::images::InizioImmagineParametri,
                                                                ecu::images::FineImmagineParametri).invio;
        s.InvioSoftware = false;
        ecu::StatoLettura &l = ecu::statoLettura();
        l.InizioArea = 0xE0000;
        l.FineArea = 0xE3FF0;
        l.TotaleDownload = s.DatiParametri.lunghezza;
        l.ContatoreAvanzamento = 0;
        inizio = ecu.richieste.size();
        orologio.start();
        kline::InvioRichiesta(QByteArray("\x27\x01", 2), 600, 2000);
    });
    const int esito = bench::CorroFinoAllaFine(app, 600000, "the write-back");

    if (esito != 0 || fine < 0) {
        std::fprintf(stderr, "the run did not reach the reset answer (link up: %s, code %d)\n", avviato ? "yes" : "no",
                     kline::stato().CodiceRichiesta);
        return 1;
    }
    // The requests of the run, the keep-alive and the status polls left out.
    int byte = 0, byteEcu = 0, richieste = 0, linee = 0;
    for (const QByteArray &r : ecu.richieste.mid(inizio)) {
        if (r.isEmpty() || r[0] == char(0x3E) || r[0] == char(0x21))
            continue;
        ++richieste;
        linee += r[0] == char(0x36) ? 1 : 0;
        byte += Trama(r.size()) + Trama(Risposta(r));
        byteEcu += Trama(Risposta(r));
    }
    const double attese = double(richieste - 1) * p->MsgSuccessivi + programming::IntervalloControllo;
    const double filoMs = bench::TempoFilo(byte, p->BAUDRATE) + richieste * 2.0;
    const double misura = fine / 1e6;
    std::printf("write-back 0x27 0x01 .. 0x51 0x01: %d requests (%d download lines of %d), %d bytes at %d baud: %10.2f ms\n",
                richieste, linee, righe, byte, p->BAUDRATE, misura);
    std::printf("the pauses: %d x %d ms between messages + the check's %d ms send interval\n", richieste - 1,
                p->MsgSuccessivi, programming::IntervalloControllo);
    bench::StampoLimiteFilo(misura, filoMs, attese);
    const double cadenzatiMs = bench::TempoFilo(byteEcu, p->BAUDRATE) + richieste * 2.0 + attese;
    std::printf("paced limit (the ECU's %d bytes, its 2 ms and the pauses): %10.2f ms   ratio %.3f\n", byteEcu, cadenzatiMs,
                misura / cadenzatiMs);
    const QString differenza = ecusim::ConfrontoSet(ecu, immagine, mappa);
    std::printf("the simulated ECU afterwards: %s\n", differenza.isEmpty() ? "holds the set" : qPrintable(differenza));
    return differenza.isEmpty() && linee == righe ? 0 : 1;
}
