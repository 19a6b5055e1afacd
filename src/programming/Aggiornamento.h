#pragma once
// The decisions of the software update that need no screen: which loader files it sends,
// the working-folder name made of the ECU's serial number, what the ECU status words allow,
// the files a run needs before it may start, and whether the calibration stage follows the
// loader stages.
#include "ecu/StatoCentralina.h"
#include "ecu/images/ControlloDownload.h"
#include "ecu/images/MappaImmagine.h"

#include <QString>

#include <optional>

namespace programming {

constexpr int LivelloCaricatore12 = 12;
constexpr int LivelloCaricatoreAttuale = 14;   // from this level the ECU needs no update
constexpr int LunghezzaMatricola = 11;

// The loaders of CARICATORE\ named "JRM93_*.S19" (any letter case) that begin with a name
// line; the level is the number in characters 8-11 of the name. The level-12 loader is the
// last file of level 12, the best loader the first file of the highest level from 14 (files
// in name order); "" when there is none.
struct CaricatoriAggiornamento
{
    QString Caricatore12;
    QString Caricatore14;
};
CaricatoriAggiornamento VersioneCaricatore();

// The name of the working folder: the letters and digits of the serial number, in order, at
// most 11; eleven "0" when none is left (a blank serial, or one of 0xFF bytes or punctuation
// only), so the folder is never TEMP itself.
QString ModificoMatricola(const QString &matricola);

// The conditions the update needs are not met while status word 0 is not 0 and bit 0 of
// status word 1 is set.
bool CondizioniNonSoddisfatte(const ecu::ParoleStato &parole);

// The download files of a run: the level-12 loader (only for an ECU below level 12), the
// best loader and the standard software with its identifier.
struct FileAggiornamento
{
    QString Caricatore12;
    QString Caricatore14;
    QString SoftwareStandard;
    QString SoftwareULP;
    // The standard software's check over the whole flash: corto when its bytes end before the
    // flash does (the run asks before it erases anything).
    ecu::images::EsitoControllo MisuraStandard;
    // The files as their checks read them: what the run sends.
    ecu::images::FileInvio DatiCaricatore12;
    ecu::images::FileInvio DatiCaricatore14;
    ecu::images::FileInvio DatiSoftwareStandard;
};
// The files a run on an ECU of this loader level and hardware code sends, all present and
// passing the download check (the loaders within the loader area, the standard software
// within the flash). File is empty when one is missing (Scartato empty, Mancante saying which,
// in the installer's words naming the folder or file looked in) or fails its check (the file
// and the reason in Scartato and Esito).
struct PreparazioneAggiornamento
{
    std::optional<FileAggiornamento> File;
    QString Scartato;
    ecu::images::EsitoControllo Esito;
    QString Mancante;
};
PreparazioneAggiornamento PreparoFileAggiornamento(int livelloCaricatore, const QString &codiceHardware);

// After the loader stages (reconnection at 1070): the calibration and software stage follows
// when the ECU had a software and its identity number 38, or had no software and a parameter
// backup is in the working folder.
// An ECU whose software reads erased counts as one without software.
bool SeguoStadio4(const QString &softwareCentralina, const QString &numeroIdent38, bool backupParametriPresente);

// The parameter backup of the working folder base (path without extension) exists and is
// whole: it is the parameter image read from the ECU before the erase, so it is held to the
// extent of every parameter image (ControlloImmagineParametri), whatever area the download
// made from it is sent into.
bool BackupParametriValido(const QString &base);

// A backup of the working folder that may not be written back: the file and why.
struct BackupDanneggiato
{
    QString Percorso;
    ecu::images::EsitoControllo Esito;
};
// The backups of the working folder base that are there, checked whole before any erase of the
// run: the parameter image (BackupParametriValido's check) and the map file (its 848 records
// and its own checksum, ControlloMappaIntera). The first that is not whole; nothing when every
// backup there is (none there is no damage). parametri (when given) takes the parameter backup
// as this check read it, for the run to make FILEULP.ULP from (no records when it is not there,
// the esito FileIllegibile, or not whole); mappe (when given) takes the map backup as this check
// read it, for the map restore to queue (not read when it is not there or not whole).
std::optional<BackupDanneggiato> ControlloBackup(const QString &base, ecu::images::ImmagineControllata *parametri = nullptr,
                                                 ecu::images::MappaLetta *mappe = nullptr);

// Whether the ECU read back at the end of a run holds the calibration the run sent: the
// parameter file read back holds the words of the parameter backup as the run's last check of
// the backups read it (ControlloBackup: what FILEULP.ULP was made from), with the software
// identifier written from 0xE0004 as the run sends it, and no other; when mappeRilette is not
// blank, that map file's 848 records are those of the map backup as the same check read it
// (what the map restore queued), word for word. The backups are not read again. False when a
// backup was not read or a file read back is missing or cannot be read; the first difference
// is logged.
bool RiletturaUgualeAlBackup(const ecu::images::ImmagineControllata &parametri, const ecu::images::MappaLetta &mappe,
                             const QString &parametriRiletti, const QString &mappeRilette, const QString &identificativo);

} // namespace programming
