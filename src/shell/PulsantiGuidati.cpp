/*
 * Ties a screen's guided buttons and keys to the shared step and to the closing of the screen.
 * Both moves meet in Muovo, which writes direction and step into stato() before leaving through
 * Uscita or, without one, ChiudoVideata. Quitting runs from Esci to Abbandono, which clears the
 * guided flag first. The handlers capture this, so the helper must outlive their use.
 */
#include "PulsantiGuidati.h"

#include "GestioneVideate.h"
#include "SequenzaGuidata.h"
#include "Stato.h"
#include "Testi.h"

namespace shell {

PulsantiGuidati::PulsantiGuidati(platform::Form &videata, platform::CommandButton &avanti,
                                 platform::CommandButton &indietro, platform::CommandButton &esciGuidato,
                                 platform::CommandButton *esci)
    : videata_(videata), passoVideata_(stato().PassoGuidato)
{
    const bool guidata = stato().ProceduraGuidataAttiva;
    const QString tasti = QStringLiteral("TASTI");
    avanti.setCaption(LeggoTesto(tasti, QStringLiteral("AVANTI")));
    indietro.setCaption(LeggoTesto(tasti, QStringLiteral("INDIETRO")));
    esciGuidato.setCaption(LeggoTesto(tasti, QStringLiteral("ESCI")));
    avanti.setVisible(guidata);
    indietro.setVisible(guidata);
    esciGuidato.setVisible(guidata);
    if (esci)
        esci->setVisible(!guidata);
    avanti.Click = [this] { Avanti(); };
    indietro.Click = [this] { Indietro(); };
    videata.addExitControls({&esciGuidato, esci});
    esciGuidato.Click = [this] { Esci(); };
    // A KeyDown set before the helper is built is kept, and key preview is then left as the form
    // has it.
    if (!videata.KeyDown) {
        videata.setKeyPreview(true);
        videata.KeyDown = [this](int &codice, int maiuscole) { GestiscoTasto(codice, maiuscole); };
    }
}

bool PulsantiGuidati::GestiscoTasto(int &codiceTasto, int maiuscole)
{
    if (!stato().ProceduraGuidataAttiva || (maiuscole & platform::shift::Shift))
        return false;
    switch (codiceTasto) {
    case platform::key::PageUp:
        codiceTasto = 0;
        Avanti();
        return true;
    case platform::key::PageDown:
        codiceTasto = 0;
        Indietro();
        return true;
    case platform::key::Escape:
        codiceTasto = 0;
        Esci();
        return true;
    default:
        return false;
    }
}

void PulsantiGuidati::Avanti()
{
    Muovo(true);
}

void PulsantiGuidati::Indietro()
{
    Muovo(false);
}

void PulsantiGuidati::Muovo(bool avanti)
{
    StatoShell &s = stato();
    s.DirezioneAvanti = avanti;
    // Counted from the opening step, not from the current PassoGuidato, so repeated presses do not
    // add up: opened at 4, forward gives 5 and back gives 3.
    s.PassoGuidato = passoVideata_ + (avanti ? 1 : -1);
    if (!Uscita) {
        ChiudoVideata(videata_, s.ProceduraGuidataAttiva);
        return;
    }
    if (!Uscita())
        stato().PassoGuidato = passoVideata_;
}

void PulsantiGuidati::Esci()
{
    if (!ConfermoAbbandonoGuidata())
        return;
    // On true the guided flag stays set and the screen open until Abbandono is called.
    if (PrimaDellAbbandono && PrimaDellAbbandono())
        return;
    Abbandono();
}

void PulsantiGuidati::Abbandono()
{
    StatoShell &s = stato();
    s.ProceduraGuidataAttiva = false;
    s.DirezioneAvanti = false;
    ChiudoVideata(videata_, false);
}

} // namespace shell
