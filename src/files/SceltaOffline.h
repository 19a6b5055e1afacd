#pragma once
// The offline editors' choice of a member to open or to save, without the dialog that asks for
// it: the questions the editors ask (ChiedoFileApri, ChiedoFileSalva), the open of a picked
// member by its kind (AproMembro), and who answers them: a function a test sets in the dialog's
// place (files/Prove.h), else the dialog its screens' library sets (ImpostoDialogoFile).
#include "files/FileTaratura.h"

#include <QString>

#include <functional>
#include <optional>

namespace files {

// A member's kind is told by the last characters of its path: the dot and three letters.
constexpr int LunghezzaEstensione = 4;

// How a picked member was opened.
enum class EsitoApertura { Aperto, Fallito, Ignorato };
// Opens a member by the last four characters of its full path (any edition's extensions), as
// the dialog's Open does, writing nothing into the set: an image is converted into the set's
// working copy of its parameter member (CopiaParametri); a parameter member is read as it is,
// or, when it holds comment lines, through a working copy of its records alone, each a whole
// record of a member (ecu::RegoleRecord::MembroConNote: a line that is none, a blank line
// included, refuses the open at the member's own line); a map member must
// exist (a working copy of its set is dropped). Whichever member is picked, the set's map
// member that holds other lines among its records (comment lines, LF ends) is read
// through a copy of its records alone (CopiaMappe). Fallito when the member is missing, the
// image cannot be converted or a copy cannot be made; motivo then holds the file and the reason
// (Mancante, Illeggibile, NonParola, ImmagineNonIntera with the line and the reason the
// conversion refuses, CopiaNonScritta),
// which the dialog's "SEGNALAZIONE.3" tells (TestoDanno).
EsitoApertura AproMembro(const QString &percorso, std::optional<DannoSet> *motivo = nullptr);
// True when the member, by the last four characters of its path (any letter case), is an image
// of any model: the member the open makes the parameter file from.
bool MembroImmagine(const QString &percorso);

// A member picked that does not open: its full path and why (AproMembro's motivo).
struct MembroNonAperto
{
    QString percorso;
    DannoSet danno;
};

// ChiedoFileApri: the dialog in open mode (ModoApriSalva, ModoSfoglia); the full path of
// the opened member, "" when cancelled. A member that a function answering in the dialog's
// place picks and that does not open gives "" too, and, unless no file of its name exists
// (which the dialog never gives either), nonAperto (when given) takes it with why: the caller
// refuses it, never taking it for a cancel (the dialog tells its own and asks again). ChiedoFileSalva: the dialog in save mode (ModoSfoglia kept); the full path to
// write, "" when cancelled. Both leave their answer in FileOffline, which the dialog empties
// when it loads.
QString ChiedoFileApri(const QString &estensione, qint16 sfoglia = 0, qint16 modo = 0,
                       std::optional<MembroNonAperto> *nonAperto = nullptr);
QString ChiedoFileSalva(const QString &estensione, qint16 ignorato = 0, qint16 modo = -1);

// The open/save dialog shown modally for the extension, in the mode of ModoApriSalva; it
// leaves its answer in FileOffline. Set by the library of the dialog when the program is wired
// (RegistroSalvaOff); while none is set, a question is answered as a cancel.
using DialogoFile = std::function<void(const QString &estensione)>;
void ImpostoDialogoFile(DialogoFile dialogo);

} // namespace files
