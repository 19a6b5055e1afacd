#pragma once
// A calibration file set: the S-record image, the parameter file and the map file of one
// base name, in one folder of the calibration archive ("USER_MAPS" under the program
// folder). The set is named by its image path (FileOffline); the siblings are found by
// replacing the extension, never by cutting characters.
#include "ecu/FileLavoro.h"
#include "ecu/images/ControlloDownload.h"
#include "files/StatoFile.h"

#include <QString>

#include <optional>

namespace files {

// Folder of the calibration archive under the program folder.
constexpr auto CartellaArchivio = "USER_MAPS";

// The path with its extension (the part after the last "." of the file name) replaced by
// the given one (".M93"); a name without extension gains it.
QString CambioEstensione(const QString &percorso, const QString &estensione);

struct FileTaratura
{
    QString immagine;   // full path of the image (EstImmagine)
    // The working copy of the parameter member the open made (FileAperto); "" when the set's
    // own member is read as it is.
    QString copiaParametri = {};
    // The copy of the map member's records alone the open made (CopiaMappe), when the member
    // holds other lines among them; "" when the set's own member is read as it is.
    QString copiaMappe = {};

    static FileTaratura DaPercorso(const QString &percorso);   // any member of the set
    // The set as an offline editor reads it: its working copies of the parameter and the map
    // member when the open made them (CopiaParametri, CopiaMappe exist), its own members
    // otherwise.
    static FileTaratura Aperto(const QString &percorso);
    bool vuoto() const { return immagine.trimmed().isEmpty(); }
    QString Immagine() const { return immagine; }
    // The parameter file read and written: the working copy when there is one, else the
    // EstParametri sibling.
    QString Parametri() const;
    QString MembroParametri() const;    // EstParametri sibling
    // The map file read: the copy of its records when there is one, else the EstMappe sibling.
    QString Mappe() const;
    QString MembroMappe() const;        // EstMappe sibling
};

// Where the open of a set puts the parameter file it makes, so that opening never writes into
// the set: a file named as the set's parameter member, under the program folder's
// "TEMP\OFFLINE\" in a folder of its own for each set (the set's full path hashed).
QString CopiaParametri(const FileTaratura &set);
// Where the open of a set puts the copy of its map member's records when the member holds
// other lines among them (comment lines, LF ends), so that the editors reach every
// record at its number: beside CopiaParametri, named as the map member.
QString CopiaMappe(const FileTaratura &set);
// Drops the set's working copies and their folder (nothing when there is none).
void TolgoCopiaParametri(const FileTaratura &set);

// Copies a whole file: written to a temporary beside the target, flushed to its medium and
// renamed into place, the rename flushed too, so that a target is never left half written
// and a medium pulled afterwards holds the whole file. False, with the system's reason in
// errore, when the source cannot be read or the target cannot be written.
bool CopioFile(const QString &da, const QString &a, QString *errore = nullptr);

// Copies the members of da that exist (its parameter file the one it reads, Parametri) to the
// names of a, in place of the set a held: each is written whole to a hidden temporary beside
// its target, then the set at a is replaced whole by them in one step (SostituiscoSet), so that
// a holds da's set and no member of the set it held. False, with the system's reason and a as
// it was, when a member of da that exists cannot be copied or the replacement fails.
bool CopioSet(const FileTaratura &da, const FileTaratura &a, QString *errore = nullptr);

// Where and why the medium refuses a set: the folder that cannot be made or take a new file,
// or the member it holds that cannot be replaced, with the system's reason.
struct SetNonScrivibile
{
    QString percorso;
    QString motivo;
};

// Why a set cannot be written where it is named: its folder cannot be made, or the medium
// refuses a new file there or the replacement of a member it holds (platform::writeRefusal);
// nullopt when the set can be written. Makes nothing: a folder that is missing is asked of
// the nearest folder of its path that is there (shell::MotivoPercorsoNonCreabile), and made
// only by the save that writes the set.
std::optional<SetNonScrivibile> MotivoNonScrivibile(const FileTaratura &set);

// What makes a member of a set unfit to open, and where.
struct DannoSet
{
    enum class Tipo {
        Mancante,       // the file does not exist
        Illeggibile,    // it exists and cannot be read (motivo: the system's reason)
        Lunghezza,      // it holds presenti records instead of attesi (fewer: too short, more: too long)
        NonParola,      // record is not a whole number of a 16-bit word (testo: the line)
        FuoriLimiti,    // record holds valore, outside minimo..massimo
        MappaNonIntera, // a map file whose records fail its own checksum (intera: the check's outcome)
        ImmagineNonIntera,      // an image whose records are not whole (intera: the check's outcome)
        ParametriNonConvertiti, // a whole parameter file whose records make no image
        CopiaNonScritta,        // the working copy file cannot be written (motivo: the system's reason)
        FuoriNumero             // record (a line) keeps the records after it off their numbers (fuori)
    };
    Tipo tipo = Tipo::Lunghezza;
    QString file;       // the file named to the installer
    int record = 0;     // the line at fault (from 1); 0 when the whole file is
    int presenti = 0;
    int attesi = 0;
    QByteArray testo;
    QString motivo;
    double valore = 0.0, minimo = 0.0, massimo = 0.0;
    ecu::images::EsitoControllo intera = {};
    ecu::FuoriNumero fuori = ecu::FuoriNumero::Nota;
};
// A fault of the one reader of the record files (ecu::LeggoFileRecord) as the damage of the
// member at percorso.
DannoSet DannoDeiRecord(const QString &percorso, const ecu::DifettoRecord &difetto);

// A member is taken only whole: a file of exactly attesi records of 8 bytes, each six
// characters holding a whole number of a 16-bit word by the reading rule (ecu::ParolaDelTesto,
// -32768..65535) followed by CR LF, and no other line (ecu::RegoleRecord::Membro). Reads only;
// nullopt when the file is fit, its first fault otherwise: the first line that is no such
// record, with what is wrong with it, then the count.
std::optional<DannoSet> ControlloMembro(const QString &percorso, int attesi);
// The same for a member of minimi to massimi records; a count outside them names the bound
// it misses (attesi): a file too short, or too long.
std::optional<DannoSet> ControlloMembro(const QString &percorso, int minimi, int massimi);
// Where a parameter file comes from, which sets how many records it holds.
enum class OrigineParametri {
    LetturaEcu, // a read of the ECU (the working copy "ORBMAPPA.TMP"): FileParametri::NumeroRecord, always
    Immagine,   // a member made from an image: one record a word of the image, to the image's extent
};
// The parameter file (its count by its origin: the image's extent as
// ecu::images::ControlloEstensioneImmagine holds it, or the words of the parameter area) and
// the map file (FileMappe::NumeroRighe lines) at any path. The map file is whole only when its
// records also agree with its line 1 (ecu::images::ControlloMappaIntera): a value changed on
// disk is refused before anything reads it, sends it or saves a fresh checksum over it; a
// line that keeps its records off their numbers is refused at that line.
std::optional<DannoSet> ControlloParametri(const QString &percorso, OrigineParametri origine = OrigineParametri::Immagine);
std::optional<DannoSet> ControlloMappe(const QString &percorso);
// An image as the parameters are made from it, taken only whole and of the extent the
// programming runs take (ecu::images::ControlloImmagineParametri): blank lines skipped, S1 and S2 records one
// after another without gap or overlap to the end of the parameter area, no S3 record, the end
// record last. A file cut at a line end, with a record lost, out of its place or after the end
// record is refused with the line where it shows. Reads only; nullopt when whole.
std::optional<DannoSet> ControlloImmagineIntera(const QString &percorso);
// Both members of a set, the parameter file first.
std::optional<DannoSet> ControlloSet(const FileTaratura &set);

// The sentence that names the file and the line of a fault, from [SEGNALAZIONI]
// ("FILE_MANCANTE", "FILE_ILLEGGIBILE", "FILE_CORTO", "FILE_LUNGO", "RIGA_NON_PAROLA", "RIGA_FUORI_LIMITI",
// "MAPPA_NON_INTERA", "IMMAGINE_DANNEGGIATA", "PARAMETRI_NON_CONVERTITI",
// "COPIA_NON_SCRITTA"). For the screen that tells it: whether a
// member is refused is the DannoSet, never this text.
QString TestoDanno(const DannoSet &danno);

// True when both paths (trimmed) name the same file: their canonical paths, links and "."
// resolved, when both exist; the paths as written otherwise. "set.F93" and "SET.F93" are two
// files wherever the file system tells them apart.
bool StessoPercorso(const QString &a, const QString &b);

// The path without the extension of its file name (the base of a set's members).
QString Base(const QString &percorso);

// True when both paths (any members) name one set: their images are the same file
// (StessoPercorso). Never for an empty path.
bool StessoSet(const QString &a, const QString &b);

} // namespace files
