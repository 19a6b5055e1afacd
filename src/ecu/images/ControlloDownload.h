#pragma once
// What of a download file may go to the ECU. The same checks serve twice: before a run
// erases anything (ControlloFileDownload on every file of the run), and on each line as it is
// sent (PreparoRigaDownload), so a file changed or damaged meanwhile never sends a corrupt
// line.
#include "ecu/images/ConversioniDownload.h"

#include <QByteArray>
#include <QString>

namespace programming {

// Bytes of data one TransferData request carries at most (0x36 and 126 bytes: 127).
constexpr int MassimoByteRiga = 126;

// How a data line is sent.
enum class FormaRiga {
    S19,            // an S-record line, sent as it stands (format 0x00)
    Esadecimale,    // a line of hexadecimal digits, byte for byte (format 0x05)
    Caricatore12,   // a scrambled S-record line of the level-12 loader (format 0x00)
};

// The three kinds of download file.
enum class TipoFileDownload {
    Parametri,      // S-record lines from the first (parameter image, FILEULP.ULP)
    Software,       // a name line, then hexadecimal lines (software, loader of level 14 and up)
    Caricatore12,   // a name line, then scrambled S-record lines (loader of level 12)
};

enum class MotivoScarto {
    Nessuno,
    FileIllegibile,         // missing or unreadable
    SenzaDati,              // empty, or no data line after the name line
    SenzaIntestazione,      // the first line is blank or a record, not a name line
    NonEsadecimale,         // a character of a hexadecimal line is not a digit
    TroppoLunga,            // more than MassimoByteRiga bytes
    RecordErrato,           // an S-record line (also unscrambled) fails ControlloRigaS19
    NonDecodificabile,      // a loader line that cannot be unscrambled, or no scheme
};

// The data bytes of one line, or why it may not be sent.
struct RigaPreparata
{
    QByteArray byte;
    MotivoScarto motivo = MotivoScarto::Nessuno;
    bool valida() const { return motivo == MotivoScarto::Nessuno; }
};

// A hexadecimal line may be empty (it goes out as 0x36 alone); an S-record line may not.
// Caricatore12 needs the scheme (nullptr: no scheme, nothing can be unscrambled).
RigaPreparata PreparoRigaDownload(QString riga, FormaRiga forma, const SchemaCaricatore *schema = nullptr);

struct EsitoControllo
{
    int riga = 0;           // the first line refused (from 1), 0 for the file as a whole
    MotivoScarto motivo = MotivoScarto::Nessuno;
    bool valido() const { return motivo == MotivoScarto::Nessuno; }
};

// The check every programming run makes of each of its files before the first erase: OK, or
// the first line that would not go out whole and sound. The level-12 loader is checked with
// the scheme of the settings file.
EsitoControllo ControlloFileDownload(const QString &percorso, TipoFileDownload tipo);

// The refusal in words for the log ("line 12: not hexadecimal").
QString DescrivoEsito(const EsitoControllo &esito);
const char *DescrivoMotivo(MotivoScarto motivo);

} // namespace programming
