#pragma once
// The main window: the edition's caption ("OFF" offline), the back colour of the edition,
// the client area where the main menu and the screens open one at a time, and the status
// bar BoxMessaggi with the link state (Segnalazione), the error line (Segnalazione1, cleared
// 5 s after it was written; between errors it says that the ECU holds no whole calibration
// while that is so) and the edition's mark. It follows the link's notices: the busy
// pointer, disabled while a connection attempt runs, the status byte on the menu, the
// notices of exchanges given up, each in a message box that waits for the installer, and the
// link-lost dialog OutAgganci.
#include "screens/AperturaVideata.h"

#include "platform/forms/Forms.h"

#include <QPointer>
#include <QStringList>

#include <optional>

namespace screens {

class MDISeqF : public platform::Form
{
public:
    explicit MDISeqF(QWidget *parent = nullptr);
    ~MDISeqF() override;

    // The window's load: the default settings and the load steps of the start-up, the
    // caption, the shell's screens registered where nothing else took their names, the main
    // menu shown.
    void Carico();
    // The caption for the edition and the mode.
    void AggiornoTitolo();

    platform::Panel Area;
    platform::Panel BoxMessaggi;
    platform::Label Segnalazione;
    platform::Label Segnalazione1;
    platform::Label IconaEdizione;
    platform::Timer DurataNeg;

protected:
    // A key that reaches the window itself: no control has the focus (the one that had it was
    // disabled or hidden with its frame). The screen in front, or the menu, takes the focus
    // back and the key goes to it, so that its keys keep working. A key a control of that
    // screen had and ignored (Shift alone before a capital) moves nothing.
    void takeKey(QKeyEvent *event) override;

private:
    void Dispongo();
    // The error line: the link's error, for 5 s, whatever its text; without one (nullopt),
    // that the ECU holds no whole calibration while it is so, until a run completes.
    void MostroSegnalazione1(const std::optional<QString> &errore);
    // The two status texts laid out on the status line, each read whole.
    void DispongoSegnalazioni();
    // A window disabled while the link was being built loses its keyboard focus; the screen
    // in front (or the menu) takes it back so that its keys work again.
    void RiprendoFuoco();
    // The notices of exchanges given up, shown once the event that gave them up is over.
    void MostroAvvisi();
    // The link-lost dialog, once the link's event that asked for it is over: the window
    // disabled and the link's attempts held while it is shown; closing it starts them again.
    void MostroOutAgganci();
    bool outAgganci_ = false;   // the link-lost dialog is shown, or about to be
    QStringList avvisiInSospeso_;
    bool inoltro_ = false;   // a key on its way to the screen in front
    QString ecuAltroModelloAvvisata_;   // the ECU of another model already told of
    // The control that had the keyboard when the link disabled the window.
    QPointer<QWidget> fuocoTenuto_;
    // Last: made once the members above are, gone before them.
    AperturaVideata<MDISeqF> apertura_;
};

// The main window in use; null when none.
MDISeqF *FinestraPrincipale();
void AggiornoTitoloPrincipale();
// Unloads the main window (the screens were asked before).
void ScaricoFinestraPrincipale();

// Registers the screens of the shell (the main menu, the information screen, the
// link-parameters dialog, the link-lost dialog) under the names nobody else registered.
void PreparoVideateShell();

// The name the link-lost dialog is registered under.
constexpr auto NomeOutAgganci = "OutAgganci";
// The link-lost dialog's text: the port and the system's reason when the last attempt could
// not open the port; else the silent ECU, with the advice to leave the screen only when the
// screen in front can be left.
QString TestoOutAgganci();

// The mark of the edition: the model's name drawn on the window icon and the status bar.
QString NomeModello();

} // namespace screens
