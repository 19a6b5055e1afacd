/*
 * Keeps the outcome of reading a working file, tells a refusal with its reason and ends the guided
 * procedure through the shared shell state.
 */
#include "screens/RifiutoFileLavoro.h"

#include "shell/File.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

namespace screens {

void RifiutoFileLavoro::Prendo(bool letto)
{
    rifiutato_ = !letto;
    // Copied now because a later file error would replace the last one; an accepted file clears
    // the reason.
    motivo_ = rifiutato_ ? shell::UltimoErroreFile() : QString();
}

void RifiutoFileLavoro::Dico() const
{
    if (rifiutato_)
        shell::VisualizzoMessaggio(Testo(motivo_), shell::Tasti::IconaInformazione,
                                   shell::TestoSegnalazioni("TITOLO_1"), 0);
}

void RifiutoFileLavoro::FineGuidata()
{
    shell::StatoShell &s = shell::stato();
    s.ProceduraGuidataAttiva = false;
    s.DirezioneAvanti = false;
}

QString RifiutoFileLavoro::Testo(const QString &motivo)
{
    return shell::TestoSegnalazioni("FILE_LAVORO_RIFIUTATO", {motivo});
}

} // namespace screens
