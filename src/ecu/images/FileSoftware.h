#pragma once
// The software and loader files beside the program ("SOFTWARE\*.S19", "SOFTWARE\LIQUID\*.S19",
// "CARICATORE\*.S19", each opening with its name line), the standard software of an ECU
// hardware code named in the products file, and the working folder of a software update
// ("TEMP\<serial>\"). Nothing here shows a message; deletions are logged.
#include <QLoggingCategory>
#include <QString>

#include <vector>

Q_DECLARE_LOGGING_CATEGORY(logProgrammazione)

namespace ecu::images {

constexpr auto CartellaSoftware = "SOFTWARE";
constexpr auto CartellaSoftwareLiquid = "SOFTWARE\\LIQUID";
constexpr auto CartellaCaricatore = "CARICATORE";
constexpr auto ChiaveStandard = "STANDARD";
// Section of the products file that a never-programmed ECU is looked up under.
constexpr auto SezioneEcuVergine = "QN231002";
constexpr int LunghezzaSezioneBreve = 8;
// Lowest version (characters 6-8 of its name) a standard software may have.
constexpr int VersioneMinimaStandard = 11;

// The "*.S19" files of a folder of the program folder ("SOFTWARE\LIQUID"), in any letter
// case, sorted by name: full paths.
QStringList FileS19(const QString &cartella);

// Deletes the empty "*.S19" files of SOFTWARE\ and then of CARICATORE\, and gives the full
// paths of those that begin with a record instead of a name line: they are never deleted,
// and no list of software or loaders offers them (they have no identifier). Other files and
// subfolders are not looked at; a file that cannot be read or deleted stays.
QStringList ControlloFileSoftware();

// The standard software of an ECU: its path and the 11-character identifier of its name
// line, both empty when there is none; then why, in the installer's words naming the file.
struct SoftwareStandard
{
    QString Percorso;
    QString Identificativo;
    QString Mancante;

    bool trovato() const { return !Percorso.isEmpty(); }
};

// The file named by "STANDARD" in the section of the hardware code (trimmed; the blank-ECU
// section for a never-programmed ECU; retried with its first 8 characters) of the edition's
// products file. Only a plain file name under SOFTWARE\ is taken, and only a software whose
// version is 11 or more. Without one, Mancante says which: the products file naming none for
// the ECU ([SEGNALAZIONI] "STANDARD_NON_INDICATO"), a name that is no file of the SOFTWARE
// folder ("STANDARD_NOME_NON_VALIDO"), the file missing ("FILE_MANCANTE"), or of an older
// version ("STANDARD_VECCHIO").
SoftwareStandard CercoSoftwareStandard(const QString &codiceHardware);

// Removes the working folder of the software update named by the update's serial number,
// with its three backup files and whatever else it holds. Nothing is removed when the serial
// is not a plain name or the folder is not directly under TEMP.
void PuliscoTemp();
void PuliscoTemp(const QString &matricola);

// A software or loader file with a name line, for the information screen.
struct FileConIntestazione
{
    QString file;             // "SOFTWARE\LIQUID\NAME.S19", as it is named on disk
    QString identificativo;
};
// The files of SOFTWARE\, SOFTWARE\LIQUID\ and CARICATORE\, in that order, that have a name
// line.
std::vector<FileConIntestazione> ElencoSoftware();

} // namespace ecu::images
