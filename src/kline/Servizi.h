#pragma once
// The KWP2000 services the tool sends, by name, and the builders of their requests: every
// request payload starts here. The callers name the local identifier (ecu::Lid... where the
// ECU's records are named) and the data; the service byte and its sub-function come from here.
#include <QByteArray>

#include <cstdint>

namespace kline {

// The services, by the first byte of their request.
constexpr std::uint8_t ServizioAvvioComunicazione = 0x81;        // startCommunication
constexpr std::uint8_t ServizioAvvioSessione = 0x10;             // startDiagnosticSession
constexpr std::uint8_t ServizioReset = 0x11;                     // ecuReset
constexpr std::uint8_t ServizioCancellazioneDiagnosi = 0x14;     // clearDiagnosticInformation
constexpr std::uint8_t ServizioStatoCodiciGuasto = 0x17;         // readStatusOfDiagnosticTroubleCodes
constexpr std::uint8_t ServizioCodiciGuastoPerStato = 0x18;      // readDiagnosticTroubleCodesByStatus
constexpr std::uint8_t ServizioIdentificazione = 0x1A;           // readEcuIdentification
constexpr std::uint8_t ServizioLettura = 0x21;                   // readDataByLocalIdentifier
constexpr std::uint8_t ServizioAccessoSicuro = 0x27;             // securityAccess
constexpr std::uint8_t ServizioControlloIngressiUscite = 0x30;   // inputOutputControlByLocalIdentifier
constexpr std::uint8_t ServizioAvvioRoutine = 0x31;              // startRoutineByLocalIdentifier
constexpr std::uint8_t ServizioRisultatiRoutine = 0x33;          // requestRoutineResultsByLocalIdentifier
constexpr std::uint8_t ServizioDownload = 0x34;                  // requestDownload
constexpr std::uint8_t ServizioTrasferimentoDati = 0x36;         // transferData
constexpr std::uint8_t ServizioUscitaTrasferimento = 0x37;       // requestTransferExit
constexpr std::uint8_t ServizioScrittura = 0x3B;                 // writeDataByLocalIdentifier
constexpr std::uint8_t ServizioMantenimento = 0x3E;              // testerPresent

// The security access's sub-functions: the seed asked for (answered by 0x67 0x01 and the
// seed, the request every programming run opens with) and the key sent (answered by 0x67 0x02).
constexpr std::uint8_t SottofunzioneSeme = 0x01;
constexpr std::uint8_t SottofunzioneChiave = 0x02;
// The reset's mode: power on.
constexpr std::uint8_t ResetAccensione = 0x01;

// Reading a record: 0x21 and its local identifier; the sets by row or probe (and the block
// reads) add the byte after it, the sub-identifier.
QByteArray RichiestaLettura(std::uint8_t lid);
QByteArray RichiestaLettura(std::uint8_t lid, std::uint8_t sottoId);

// Writing a record: 0x3B, its local identifier and the data; the sets by row or probe add
// their sub-identifier after the identifier (and a one-byte command its byte), then the data.
QByteArray RichiestaScrittura(std::uint8_t lid, const QByteArray &dati = {});
QByteArray RichiestaScrittura(std::uint8_t lid, std::uint8_t sottoId, const QByteArray &dati = {});

// The security access: the seed request (0x27 0x01) and the key (0x27 0x02 and its bytes).
QByteArray RichiestaSeme();
QByteArray RichiestaChiave(const QByteArray &chiave);

// The fault memory: every stored code with its status (0x18 0x00 0xFF 0x00), the status of
// one code (0x17 and the code's two bytes, high byte first) and the memory cleared (0x14 0xFF
// 0x00). The whole memory is the group 0xFF00 of the codes.
QByteArray RichiestaCodiciGuasto();
QByteArray RichiestaStatoCodiceGuasto(std::uint8_t alto, std::uint8_t basso);
QByteArray RichiestaCancellazioneDiagnosi();

// An input or output driven: 0x30, its identifier and the control byte.
QByteArray RichiestaControlloIngressiUscite(std::uint8_t identificatore, std::uint8_t controllo);

// A routine started (0x31, the routine and its arguments) and its results asked for (0x33 and
// the routine).
QByteArray RichiestaAvvioRoutine(std::uint8_t routine, const QByteArray &argomenti = {});
QByteArray RichiestaRisultatiRoutine(std::uint8_t routine);

// A download's data (0x36 and the bytes) and its end (0x37).
QByteArray RichiestaTrasferimentoDati(const QByteArray &dati);
QByteArray RichiestaUscitaTrasferimento();

// Payloads of the link's own requests.
QByteArray RichiestaAvvioComunicazione();   // 0x81
QByteArray RichiestaAvvioSessione();        // 0x10 0x81
QByteArray RichiestaCambioBaud(int baud);   // 0x10 0x86 b (1: 10400, 2: 19200, 3: 38400)
QByteArray RichiestaMantenimento();         // 0x3E
QByteArray RichiestaReset();                // 0x11 0x01

} // namespace kline
