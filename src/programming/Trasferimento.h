#pragma once
// The data phase of every flash download: the answer to RequestDownload (0x74) opens the
// run's file and sends its first data line, each answer to TransferData (0x76) sends the next
// line, and the file's end sends the RequestTransferExit (0x37) or the RequestDownload of the
// next file. The status text and the progress bar of the run's screen follow (through
// ecu::VideataProgrammazione).
//
// What goes out is the file as its check read it (ecu::StatoProgrammazione's Dati: the data
// lines as the check made them ready, the lines of an S-record file that stand for no record
// passed over as the record walk passes over them): the file is never opened again, so a file
// rewritten, cut or removed after its check changes nothing that reaches the ECU. The
// progress counts each line read, the lines passed over and the name line with the line sent
// after them, as the check counted them.
//
// Both handlers act only at the step codes of their tables and ignore every other answer
// (the running time-out then decides). A step that sends leaves the answer time-out running;
// a file no check took (nothing to send) ends the run on its screen with nothing sent: time-out
// off, screen enabled, pointer back, sending allowed, code -1. Any other fault (a TransferData
// answer with no file open, or with the file closed by another handler's failure) closes the
// open files and takes the handlers' failure path: code restored, time-out re-armed at 200 ms,
// whose expiry lets the download file go.
#include <QByteArray>

#include <cstdint>

namespace programming {

constexpr std::uint8_t FormatoS19 = 0x00;          // S-record lines
constexpr std::uint8_t FormatoEsadecimale = 0x05;  // hexadecimal lines
constexpr std::uint32_t InizioFlash = 0xE0000;     // the whole flash: parameters and software
constexpr std::uint32_t FineFlash = 0xFBFF0;
constexpr int TimeOutDownload = 5000;              // ms, from each RequestDownload on

// 0x34, the start address in 3 bytes, the format, the end address in 3 bytes (most
// significant bytes first).
QByteArray RichiestaDownload(std::uint32_t inizio, std::uint8_t formato, std::uint32_t fine);

// Stops the answer time-out and waits what is left of the pause between messages, counted from
// the answer in hand (the handler's own work is part of it; the tool's busy pause).
void PausaTraRichieste();

// The handlers (answer payloads, service byte first).
void AvvioTrasferimento(const QByteArray &risposta);
void ProseguoTrasferimento(const QByteArray &risposta);

// Registers both handlers with the link's dispatcher, the download file with the files the
// failure path closes, and its release on the time-out path.
void RegistroTrasferimento();

} // namespace programming
