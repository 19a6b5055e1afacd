/*
 * Places, enables and drives the exit buttons the calibration screens share, and fills their
 * indications. The flag ProceduraGuidataAttiva in the shared state splits the buttons into two
 * sets: esci outside the guided installation, the other three inside it. It is read afresh on each
 * call, so after a change of mode both the placing and the enabling have to be run again.
 */
#include "screens/Disposizione.h"

#include "ecu/FileLavoro.h"
#include "shell/PulsantiGuidati.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QApplication>
#include <QDir>
#include <QPalette>

#include <algorithm>

namespace screens {

void DisponoTastiUscita(platform::CommandButton &esci, platform::CommandButton &esciTar,
                        platform::CommandButton &indietroTar, platform::CommandButton &avantiTar, int larghezza,
                        int altezza)
{
    const int larghezzaTasto = 1500, altezzaTasto = 450;
    // With a width of 9000 and a height of 6000, esci goes to left 3750 and top 5460 (6000 - 540),
    // which leaves 90 below it.
    esci.Move((larghezza - larghezzaTasto) / 2, int(altezza - 1.2 * altezzaTasto), larghezzaTasto, altezzaTasto);
    // The other buttons take their place from esci, so it has to be moved first. The step of 1800
    // leaves a gap of 300 between neighbours: 1950, 3750 and 5550 in the same example.
    esciTar.Move(esci.Left(), esci.Top(), larghezzaTasto, altezzaTasto);
    indietroTar.Move(esci.Left() - int(1.2 * larghezzaTasto), esci.Top(), larghezzaTasto, altezzaTasto);
    avantiTar.Move(esci.Left() + int(1.2 * larghezzaTasto), esci.Top(), larghezzaTasto, altezzaTasto);
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    esci.setVisible(!guidata);
    for (auto *b : {&esciTar, &avantiTar, &indietroTar})
        b->setVisible(guidata);
}

// Leaves visibility alone, which DisponoTastiUscita sets; Esc looks at both states, the page keys
// at the enabled one only.
void AbilitoTastiUscita(platform::CommandButton &esci, platform::CommandButton &esciTar,
                        platform::CommandButton &indietroTar, platform::CommandButton &avantiTar)
{
    const bool guidata = shell::stato().ProceduraGuidataAttiva;
    esci.setEnabled(!guidata);
    for (auto *b : {&esciTar, &avantiTar, &indietroTar})
        b->setEnabled(guidata);
}

void PremoDaTastiera(platform::CommandButton &tasto)
{
    // Remembered before the focus moves, because only the comparison afterwards shows that a box
    // held on to it. With no earlier focus, or with it already on the button, the click goes
    // ahead.
    QWidget *prima = QApplication::focusWidget();
    tasto.setFocus(Qt::OtherFocusReason);
    // The box's check kept the focus: the button is not pressed.
    if (prima && prima != &tasto && QApplication::focusWidget() == prima)
        return;
    tasto.Click();
}

void GestiscoTastiUscita(int &tasto, int maiuscole, platform::CommandButton &esci, platform::CommandButton &esciTar,
                         platform::CommandButton &avantiTar, platform::CommandButton &indietroTar)
{
    if (maiuscole != 0)
        return;
    if (tasto == platform::key::Escape) {
        // Cleared even when neither button can be pressed, so the key goes no further as Esc.
        tasto = 0;
        if (esci.Enabled() && esci.Visible())
            esci.Click();
        else if (esciTar.Enabled() && esciTar.Visible())
            esciTar.Click();
    } else if (tasto == platform::key::PageUp || tasto == platform::key::PageDown) {
        // Chosen before tasto is cleared, since the choice reads it.
        platform::CommandButton &tastoGuidato = tasto == platform::key::PageUp ? avantiTar : indietroTar;
        tasto = 0;
        if (shell::stato().ProceduraGuidataAttiva && tastoGuidato.Enabled())
            tastoGuidato.Click();
    }
}

void ImpostoIndicazioniTaratura(platform::ControlArray<platform::Label> &indicazioni,
                                platform::ControlArray<platform::Label> &stati)
{
    // Walks the indexes the array really has, so gaps in it do no harm.
    for (int i : indicazioni.indexes())
        indicazioni(i).setCaption(shell::LeggoTesto(QStringLiteral("INDICAZIONI"),
                                                    QStringLiteral("INDICAZIONI.") + QString::number(i)));
    shell::VisualizzoIndicazioneMotore(1, stati(0));
    shell::VisualizzoIndicazioneCommutatore(0, stati(1));
    shell::VisualizzoIndicazioneChiave(1, stati(2));
    shell::VisualizzoIndicazioneMarcia(0, stati(3));
}

std::unique_ptr<shell::PulsantiGuidati> CreoTastiUscita(platform::Form &videata, platform::CommandButton &esci,
                                                        platform::CommandButton &esciTar,
                                                        platform::CommandButton &avantiTar,
                                                        platform::CommandButton &indietroTar,
                                                        std::function<bool()> uscita)
{
    // Qt hides a widget when its parent changes, so DisponoTastiUscita has to come after this to
    // show the right set.
    for (auto *b : {&esci, &esciTar, &avantiTar, &indietroTar})
        b->setParent(&videata);
    avantiTar.setToolTip(QStringLiteral("PgUp"));
    indietroTar.setToolTip(QStringLiteral("PgDn"));
    esciTar.setToolTip(QStringLiteral("ESC"));
    auto guidati = std::make_unique<shell::PulsantiGuidati>(videata, avantiTar, indietroTar, esciTar, &esci);
    guidati->Uscita = std::move(uscita);
    return guidati;
}

void ColoroSfondo(QWidget &w, const QColor &colore)
{
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, colore);
    w.setPalette(pal);
    // Without this a child widget would not paint its own Window colour.
    w.setAutoFillBackground(true);
}

QString FileParametriLavoro()
{
    return ecu::FileParametri::PercorsoLavoro();
}

} // namespace screens
