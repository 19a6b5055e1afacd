#pragma once
// Reading the parameter images and the software files: the ECU code, the software
// identifier and the map checksum word of a parameter image (its bytes from 0xE0000), the
// name line of a software or loader file, the comparisons of identifiers, and the copy of a
// record file without its comment lines.
//
// Every operation works on a whole file and keeps nothing between calls. A missing, empty or
// unreadable file gives nothing (std::nullopt, or false); nothing is shown to the user.
// Paths may be written with "\" and in any letter case.
//
// The parameter images are read through ScorroRecordS19 and by numeric address (ByteAllIndirizzo):
// the bytes wherever the data records carry them, S1, S2 or S3, of any length, in either
// letter case. A record line that is not sound refuses the file (nothing), never
// read for what its digits would give; motivo, when given, then names the file and the line
// (or the file that cannot be read). A byte no record carries gives nothing too;
// for the code and the identifier motivo then names the file and what it lacks
// ([SEGNALAZIONI] "CODICE_MANCANTE", "IDENTIFICATIVO_MANCANTE").
#include "ecu/images/RecordS19.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace ecu::images {

// Layout of the start of the parameter area in a parameter image.
namespace ImmagineS19 {
constexpr std::uint32_t IndirizzoCodice = 0xE0000;          // 4 bytes: the ECU code
constexpr std::uint32_t IndirizzoSoftware = 0xE0004;        // 11 bytes: the software identifier
constexpr std::uint32_t IndirizzoParola = 0xE0010;          // 16 bits, high byte first
constexpr int ByteCodice = 4;
} // namespace ImmagineS19

// Characters of a software or loader identifier: family 1-5, version 6-8, variant 9-11.
constexpr int LunghezzaIdentificativo = 11;

// The 4 bytes at 0xE0000 as 8 upper-case hexadecimal digits; nothing when they are not all there.
std::optional<QString> LeggoCodiceS19(const QString &percorso, QString *motivo = nullptr);

// The 11 characters (one per byte) at 0xE0004; nothing when they are not all there.
std::optional<QString> LeggoSoftwareS19(const QString &percorso, QString *motivo = nullptr);

// The same two on an image already read into its records, in the order of its file
// (LeggoImmagineControllata): the file is not read again; percorso names it in motivo.
std::optional<QString> LeggoCodiceS19(const std::vector<RecordDelFile> &record, const QString &percorso,
                                      QString *motivo = nullptr);
std::optional<QString> LeggoSoftwareS19(const std::vector<RecordDelFile> &record, const QString &percorso,
                                        QString *motivo = nullptr);

// The word at 0xE0010 (high byte first); nothing when it is not there.
std::optional<std::uint16_t> LeggoParolaS19(const QString &percorso, QString *motivo = nullptr);

// The same word from an image already read into its records; when a byte of it is in no
// record motivo names the file and what it lacks ([SEGNALAZIONI] "PAROLA_MANCANTE").
std::optional<std::uint16_t> LeggoParolaS19(const std::vector<RecordDelFile> &record, const QString &percorso,
                                            QString *motivo = nullptr);

// Whether the first line of a software or loader file is its name line: any line that is
// neither blank (RigaVuota: a line that names nothing is no name) nor one that begins with an
// upper-case "S" (a file whose first line begins with "S" has no name line). A first line that
// opens with a lower-case "s" is a name line here; the record walk (ScorroRecord) refuses it as
// a record that is not sound.
bool RigaNome(QStringView primaRiga);

// The identifier written in the name line of a software or loader file (its first 22
// characters, 11 pairs of hexadecimal digits; a missing pair is the character 0); nothing
// when the file cannot be read or its first line is no name line (RigaNome). The answer
// time-out is held off while the file is read.
std::optional<QString> LeggoIntestazioneS19(const QString &percorso);
// The same of a first line already read (nothing for no line).
std::optional<QString> IntestazioneS19(const std::optional<QString> &primaRiga);

// True when A and B (trimmed, upper-cased) are 11 characters each, of the same family and
// variant, with a version number in characters 6-8, and A's version is not newer than B's.
bool ConfrontoVersioni(const QString &a, const QString &b);

// The same comparison with the reason of a refusal, in this order: either identifier not 11
// characters with a version number, another family (characters 1-5), another variant
// (characters 9-11), A's version newer than B's.
enum class EsitoVersioni { Adatte, Illeggibile, AltraFamiglia, AltraVariante, PiuRecente };
EsitoVersioni ConfrontoVersioniMotivato(const QString &a, const QString &b);

// The identifier of a software file, trimmed, when it suits the hardware code; nothing when it
// names no software (blank or erased flash, as the ECU identification reads it:
// kline::SoftwareCancellato), when characters 9-10 of the identifier differ from characters
// 6-7 of the code, or when the code's character 8 is "1" and the identifier's character 11 is
// not. Every check of a software against the ECU makes this one call.
std::optional<QString> VerificoCompatibilita(const QString &identificativo, const QString &codiceHardware);

// Copies the source to the destination without its comment lines; every other line must be a
// whole record of a member, read by the one reader of the record files
// (ecu::RegoleRecord::MembroConNote: six characters holding a 16-bit word, a blank line
// refused where a record was lost). True when the
// whole source was copied; the destination is replaced only then, and is left as it was on
// false, with motivo (when given) saying why in the installer's words, naming the file: the
// source unreadable (ecu::MotivoNonLetto), its first line that holds no number
// ([SEGNALAZIONI] "RIGA_NON_PAROLA"), or the destination not written (ecu::MotivoNonScritto).
bool TolgoCommenti(const QString &sorgente, const QString &destinazione, QString *motivo = nullptr);

} // namespace ecu::images
