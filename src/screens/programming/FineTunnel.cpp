/*
 * Shows the closing message of the guided installation and ends it when the installer leaves. The
 * constructor builds the screen once, with its texts, the status polling and the handlers, then
 * lays it out. The button, a plain Esc and the window's close all meet in ClickEsciTar, which
 * clears the guided state before it closes the screen.
 */
#include "screens/programming/FineTunnel.h"

#include "screens/programming/MisureProgrammazione.h"
#include "screens/programming/StatoPeriodico.h"
#include "screens/Disposizione.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

namespace screens {

namespace {

constexpr int MargineFineTunnel = 300;

} // namespace

FineTunnel::FineTunnel(QWidget *parent) : platform::Form(parent), EsciTar(this), Segnalazione(this)
{
    setObjectName(QStringLiteral("FineTunnel"));
    EsciTar.setObjectName(QStringLiteral("EsciTar"));
    Segnalazione.setObjectName(QStringLiteral("Segnalazione"));
    Segnalazione.setWordWrap(true);
    Segnalazione.setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // Hidden until Disposizione has given it a place and shows it.
    EsciTar.setVisible(false);
    screens::ColoroSfondo(*this, shell::ColoreQt(shell::edizione().ColoreSfondo));
    shell::stato().VideataAttiva = shell::CodiceVideata::FineTunnel;
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);

    setCaption(shell::SostituiscoPasso(shell::LeggoTesto(QStringLiteral("FineTunnel"), QStringLiteral("CAPTION"))));
    if (window() != this)
        window()->setWindowTitle(Caption());
    EsciTar.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("FINE")));
    Segnalazione.setCaption(shell::LeggoTesto(QStringLiteral("FineTunnel"), QStringLiteral("SEGNALAZIONE.0")));

    ImpostoStatoPeriodico();

    addExitControls({&EsciTar});
    EsciTar.Click = [this] { ClickEsciTar(); };
    Resize = [this] { Disposizione(); };
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        if (tasto == platform::key::Escape && maiuscole == 0 && EsciTar.isEnabled()) {
            tasto = 0;
            ClickEsciTar();
        }
    };
    Unload = [this](bool &annulla) {
        // The window's close is FINE.
        annulla = true;
        ClickEsciTar();
    };
    // Any sizing done above came before Resize was assigned, so the first layout has to be asked
    // for here.
    Disposizione();
}

FineTunnel::~FineTunnel() = default;

void FineTunnel::ClickEsciTar()
{
    shell::StatoShell &s = shell::stato();
    // Both flags are cleared before the close, so that whatever opens next finds no guided
    // installation under way.
    s.ProceduraGuidataAttiva = false;
    s.DirezioneAvanti = false;
    shell::ChiudoVideata(*this, false);
    shell::AggiornoTitoloPrincipale();
}

void FineTunnel::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    EsciTar.Move((w - LarghezzaTasto) / 2, h - int(1.2 * AltezzaTasto), LarghezzaTasto, AltezzaTasto);
    EsciTar.setVisible(true);
    EsciTar.setEnabled(true);
    const int altezza = 1200;
    // The text sits on the bottom of its label, just above mid-height: with h = 6000 the label
    // runs from 1800 to 3000. Under a height of 2400 it stays at 0 instead of leaving the top.
    Segnalazione.Move(MargineFineTunnel, std::max(0, h / 2 - altezza), std::max(1000, w - 2 * MargineFineTunnel), altezza);
}

void RegistroFineTunnel()
{
    shell::RegistroVideata(QStringLiteral("FineTunnel"),
                           [](QWidget *parent) { return std::make_unique<FineTunnel>(parent); });
}

} // namespace screens
