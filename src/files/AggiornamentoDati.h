#pragma once
// The data update on disk: a delivery folder picked by the installer is checked (no file of
// another product model, something the update takes) and its data files are copied into the
// program folder step by step: the products lists, the language and diagnostic texts, the
// loader and software files, the catalogues, the calibration files of the three maps trees
// and the brand bitmaps.
//
// Names are matched without regard to case, in the delivery and in the program folder (a file
// there keeps its own spelling when it is replaced). A symbolic link in the delivery is no
// part of it: it is neither followed nor copied, nor counted by the checks. Only plain names
// are taken, so every copy lands in its own folder. Each replacement is written to a
// temporary beside its target and renamed over it, keeping its source's time and ending
// writable: a copy that fails part-way leaves the old file whole. A file-system failure ends
// the update (ErroreAggiornamento); what was copied before stays.
#include "shell/Stato.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace files {

// What the copy steps ask of their screen: the progress line (the window repaints before
// the copy goes on) and the replace question of a newer destination file, answered with
// shell::Risposta.
struct AscoltoAggiornamento
{
    std::function<void(const QString &testo)> avanzamento;
    std::function<int()> chiedoSostituzione;
};

// A failure of the file system in a copy step (file in use, disk full, unreadable source);
// motivo is the system's reason.
class ErroreAggiornamento : public std::runtime_error
{
public:
    explicit ErroreAggiornamento(const QString &motivo);
    QString motivo;
};

// A destination file counts as newer than its source only when it is later by more than
// this: FAT media keep times to 2 s.
constexpr qint64 TolleranzaDataMs = 2000;

// True when the folder holds any file or folder of another product model; false otherwise
// and when the folder cannot be read.
bool ControlloInversione(const QString &perco);
// True when the folder holds at least one item that the update takes ("MARK" does not
// count); false otherwise and when the folder cannot be read.
bool ControlloEsistenzaFile(const QString &perco);

// Copies one file set: the files of percorsoOr[\dire] matching file (a name, or a pattern
// when it begins with "*") to percorsoDest[\dire]; with controlloData a newer destination
// file is replaced only on Yes. False only on Cancel. dire is written with "\" between folders.
bool Aggiorno(const QString &dire, const QString &file, const QString &percorsoOr, const QString &percorsoDest,
              bool controlloData, const AscoltoAggiornamento &ascolto);
// Copies the calibration files of the tree dire, level by level, making every folder of it in
// the destination; the question always asked for a newer file. False on Cancel or when a
// destination folder cannot be made.
bool Aggiorno1(const QString &dire, const QString &percorsoOr, const QString &percorsoDest,
               const AscoltoAggiornamento &ascolto);

// One copy step of the update.
struct PassoAggiornamento
{
    enum class Tipo { FileSet, Albero };
    Tipo tipo = Tipo::FileSet;
    QString dire;              // subfolder, "\" between folders; the tree's root for a tree
    QString file;              // name or pattern of a file set
    QString cartellaPrima;     // folder made in the destination before the step ("\SENSORI\"), or ""
    bool controlloData = true; // ask before a newer file is replaced
    bool catalogo = false;     // the catalogue's databases: their connections are closed first
};

// The steps of the edition, in order, those of other editions left out.
std::vector<PassoAggiornamento> PassiAggiornamento(const shell::Edizione &e);

enum class EsitoAggiornamento { Fatto, Annullato };

// Runs the steps in order while each returns True; the failure of one ends them
// (ErroreAggiornamento).
EsitoAggiornamento EseguoPassi(const QString &percorsoOr, const QString &percorsoDest,
                               const AscoltoAggiornamento &ascolto);

// The folder chosen, trimmed and without one trailing separator (the file system's root
// stays "/").
QString CartellaScelta(const QString &percorso);
// True when both name the same folder, links resolved, whatever their spelling.
bool StessaCartella(const QString &a, const QString &b);

} // namespace files
