#include "SceltaMappa.h"

#include "MsgBox1.h"
#include "Stato.h"
#include "Testi.h"

#include <QApplication>
#include <QPointer>

namespace shell {

SceltaMappa::SceltaMappa(QWidget *parent) : platform::Form(parent), Segnalazione(this)
{
    setObjectName(QStringLiteral("SceltaMappa"));
    const QString sezione = QStringLiteral("SceltaMappa");
    // A dialog without a close box: the answer comes from one of the two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setCaption(LeggoTesto(sezione, QStringLiteral("CAPTION")));
    Segnalazione.setWordWrap(true);
    Segnalazione.setCaption(LeggoTesto(sezione, QStringLiteral("SEGNALAZIONE.0")));
    Segnalazione.Move(240, 240, 5400, 720);
    for (int i = 0; i < 2; ++i) {
        platform::CommandButton &tasto = TastoSINO.Load(i, this);
        tasto.setCaption(LeggoTesto(sezione, QStringLiteral("TASTOSINO.") + QString::number(i)));
        tasto.Move(240 + i * 2760, 1080, 2640, 495);
    }
    TastoSINO.connect(&platform::CommandButton::Click, [this](int i) {
        stato().RispostaMessaggio = i == 0 ? Risposta::Si : Risposta::No;
        endModal(stato().RispostaMessaggio);
    });
    setFixedSize(platform::twipsToPixels(5880), platform::twipsToPixels(1815));
}

void SceltaMappa::takeKey(QKeyEvent *event)
{
    if (!ChiudoConEsc(*this, event))
        platform::Form::takeKey(event);
}

int MostroSceltaMappa()
{
    stato().RispostaMessaggio = Risposta::Chiuso;
    const QPointer<QWidget> sopra = QApplication::activeWindow();
    {
        SceltaMappa dialogo(sopra.data());
        dialogo.setWindowFlag(Qt::Window, true);
        CentroSopra(dialogo, sopra.data());
        dialogo.showModal(Risposta::Chiuso);
    }
    // The window it was asked over takes the keys again, as after the message box: without a
    // window manager nothing else gives them back.
    if (sopra)
        sopra->activateWindow();
    return stato().RispostaMessaggio;
}

} // namespace shell
