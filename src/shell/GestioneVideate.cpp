/*
 * Keeps the register of screens by name and tracks those open: one in front, one over it and the
 * menu. Non-modal screens are built by Creo as children of the area and unloaded by
 * ScaricoVideata, which drops the register's pointers to a screen before its deferred deletion.
 * ChiudoVideata adds the way back to the menu or to the guided step. Everything lives in one
 * Registro, so the factories and the area must be set before the first screen opens.
 */
#include "GestioneVideate.h"

#include "Avvio.h"
#include "SequenzaGuidata.h"
#include "Stato.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <map>

namespace shell {

namespace {

// The QPointers turn null by themselves when a screen is destroyed elsewhere, for example with its
// parent, so a plain test tells whether it is still there.
struct Registro
{
    std::map<QString, FabbricaVideata> fabbriche;
    std::map<QString, AperturaModale> modali;
    QPointer<QWidget> area;
    std::function<QRect()> boxMessaggi;
    QPointer<platform::Form> inFronte;
    // Can outlast the screen it names, so NomeVideataInFronte tests inFronte before giving it.
    QString nomeInFronte;
    QPointer<platform::Form> menu;
    QPointer<platform::Form> sopra;
    // Keyed by address and owning nothing: ScaricoVideata erases the entry, or a later screen
    // placed at the same address would inherit the closing steps.
    std::map<const platform::Form *, std::function<void()>> uscite;
};

Registro &registro()
{
    static Registro r;
    return r;
}

std::unique_ptr<platform::Form> Creo(const QString &nome, QWidget *parent)
{
    const auto it = registro().fabbriche.find(nome);
    // An empty function under a name counts as no screen; calling it would throw.
    if (it == registro().fabbriche.end() || !it->second)
        return nullptr;
    std::unique_ptr<platform::Form> videata = it->second(parent);
    // A name the factory gave by itself is kept.
    if (videata && videata->objectName().isEmpty())
        videata->setObjectName(nome);
    return videata;
}

// Shown on top, holding the keyboard from the start: its first control that can take the
// focus, or the screen itself, whose keys then still reach its key handler. When no window
// has the keyboard (a box or a screen closed under no window manager) its window takes it.
platform::Form *Mostro(platform::Form *videata)
{
    videata->show();
    videata->raise();
    if (!platform::focusFirstControl(videata))
        videata->setFocus(Qt::OtherFocusReason);
    const QWidget *attiva = QApplication::activeWindow();
    // A modal widget keeps the keyboard, and an active window that is hidden counts as none.
    if (!QApplication::activeModalWidget() && (!attiva || !attiva->isVisible()))
        videata->window()->activateWindow();
    return videata;
}

} // namespace

void RegistroVideata(const QString &nome, FabbricaVideata fabbrica)
{
    // A second registration under the same name replaces the first.
    registro().fabbriche[nome] = std::move(fabbrica);
}

void RegistroVideataModale(const QString &nome, AperturaModale apertura)
{
    registro().modali[nome] = std::move(apertura);
}

// Answers without building the screen, and accepts a name known either to the factories or to the
// modal openings.
bool VideataRegistrata(const QString &nome)
{
    const auto it = registro().fabbriche.find(nome);
    if (it != registro().fabbriche.end() && it->second)
        return true;
    const auto modale = registro().modali.find(nome);
    return modale != registro().modali.end() && modale->second;
}

void AzzeroRegistroVideate()
{
    Registro &r = registro();
    // Deleted at once and not through deleteLater, so this must not be called from a handler of
    // one of these screens. It comes before the register is replaced, which would lose the
    // pointers; a null one is harmless to delete. Screens must be registered again afterwards.
    delete r.sopra.data();
    delete r.inFronte.data();
    delete r.menu.data();
    r = Registro();
    agganciVideate() = AgganciVideate();
}

void ImpostoAreaVideate(QWidget *area, std::function<QRect()> boxMessaggi)
{
    registro().area = area;
    registro().boxMessaggi = std::move(boxMessaggi);
}

QWidget *AreaVideate()
{
    return registro().area;
}

QRect GeometriaBoxMessaggi()
{
    // Asked anew each time, so the answer follows whatever the function returns at that moment.
    return registro().boxMessaggi ? registro().boxMessaggi() : QRect();
}

QWidget *FinestraPrincipale()
{
    QWidget *area = registro().area;
    return area ? area->window() : nullptr;
}

void AggiornoTitoloPrincipale()
{
    if (QWidget *finestra = FinestraPrincipale())
        finestra->setWindowTitle(TitoloFinestraPrincipale());
}

platform::Form *AproVideata(const QString &nome)
{
    // Built before the old screen is closed, so a name that cannot be opened leaves the present
    // one in place.
    std::unique_ptr<platform::Form> nuova = Creo(nome, registro().area);
    if (!nuova)
        return nullptr;
    // This also closes the screen over the old one and clears nomeInFronte, so the new values are
    // set only after it.
    if (registro().inFronte)
        ScaricoVideata(registro().inFronte);
    platform::Form *videata = nuova.release();   // owned by the client area from now on
    registro().inFronte = videata;
    registro().nomeInFronte = nome;
    return Mostro(videata);
}

platform::Form *AproVideataSopra(const QString &nome)
{
    std::unique_ptr<platform::Form> nuova = Creo(nome, registro().area);
    if (!nuova)
        return nullptr;
    // Replaces only the screen that was over; the one in front stays open beneath.
    if (registro().sopra)
        ScaricoVideata(registro().sopra);
    platform::Form *videata = nuova.release();   // owned by the client area from now on
    registro().sopra = videata;
    return Mostro(videata);
}

platform::Form *VideataSopra()
{
    return registro().sopra;
}

int AproVideataModale(const QString &nome)
{
    // A modal opening registered under the name wins over a factory with the same name.
    const auto modale = registro().modali.find(nome);
    if (modale != registro().modali.end() && modale->second)
        return modale->second(registro().area ? registro().area->window() : nullptr);
    // Without a parent, the unique_ptr is the only owner.
    std::unique_ptr<platform::Form> videata = Creo(nome, nullptr);
    if (!videata)
        return -1;
    // Notices when the screen is deleted during showModal; release() then keeps the unique_ptr
    // from deleting it a second time.
    QPointer<platform::Form> guardia(videata.get());
    const int risposta = videata->showModal(0);
    if (!guardia)
        (void)videata.release();   // deleted while it was shown
    return risposta;
}

platform::Form *VideataInFronte()
{
    return registro().inFronte;
}

QString NomeVideataInFronte()
{
    return registro().inFronte ? registro().nomeInFronte : QString();
}

platform::Form *CaricoMenu()
{
    // Built once and then reused: later calls only show and raise the same menu until it is
    // unloaded.
    if (!registro().menu) {
        std::unique_ptr<platform::Form> menu = Creo(QString::fromLatin1(NomeMenuPrincipale), registro().area);
        if (!menu)
            return nullptr;
        registro().menu = menu.release();
    }
    registro().menu->show();
    registro().menu->raise();
    return registro().menu;
}

void ScaricoMenu()
{
    if (registro().menu)
        ScaricoVideata(registro().menu);
}

platform::Form *MenuCaricato()
{
    return registro().menu;
}

void AproSalvataggio(const QString &labMenu, const QString &opzMenu)
{
    // The cast gives null both when no menu is loaded and when the loaded form is no
    // MenuPrincipale; the call then does nothing.
    if (auto *menu = dynamic_cast<MenuPrincipale *>(MenuCaricato()))
        menu->AproSalvataggio(labMenu, opzMenu);
}

void ScaricoVideata(platform::Form *videata)
{
    if (!videata)
        return;
    Registro &r = registro();
    // inFronte is cleared before the nested call for the screen over it, so that call finds no
    // front screen to unload and goes no deeper.
    if (r.inFronte == videata) {
        r.inFronte = nullptr;
        r.nomeInFronte.clear();
        // What was open over it goes with it.
        if (r.sopra)
            ScaricoVideata(r.sopra);
    }
    if (r.sopra == videata)
        r.sopra = nullptr;
    if (r.menu == videata)
        r.menu = nullptr;
    r.uscite.erase(videata);
    // Hidden now because the deletion waits for the event loop.
    videata->hide();
    // The screen may be closing from one of its own handlers: delete it afterwards.
    videata->deleteLater();
}

AgganciVideate &agganciVideate()
{
    static AgganciVideate a;
    return a;
}

void ChiudoVideata(platform::Form &videata, bool guidata)
{
    if (agganciVideate().ChiudoCatalogo)
        agganciVideate().ChiudoCatalogo();
    // Set before FermoSequenze, so that hook already finds the menu as the active screen.
    stato().VideataAttiva = CodiceVideata::MenuPrincipale;
    if (agganciVideate().FermoSequenze)
        agganciVideate().FermoSequenze();
    ScaricoVideata(&videata);
    // In a guided sequence the step opens in place of the menu, and the caption is not reset here.
    // The step is read after the hooks have run.
    if (guidata) {
        AproPassoGuidato(stato().PassoGuidato);
        return;
    }
    // Back at the menu the main window shows the program's caption again, whichever screen
    // had put its own there.
    if (QWidget *area = AreaVideate())
        area->window()->setWindowTitle(TitoloFinestraPrincipale());
    CaricoMenu();
}

void ImpostoUscitaVideata(platform::Form &videata, std::function<void()> uscita)
{
    registro().uscite[&videata] = std::move(uscita);
}

void ChiudoVideataInFronte()
{
    platform::Form *videata = registro().inFronte;
    if (!videata)
        return;
    const auto uscita = registro().uscite.find(videata);
    if (uscita != registro().uscite.end() && uscita->second) {
        // Copied because the steps may unload the screen, and ScaricoVideata then erases the
        // entry: the function would be destroyed while it runs.
        const std::function<void()> passi = uscita->second;
        passi();
        return;
    }
    ChiudoVideata(*videata, false);
}

void DimensionoVideata(platform::Form &videata, int margine)
{
    const QRect box = GeometriaBoxMessaggi();
    // A box 10000 wide with its top at 6000 and a margin of 200 gives 9920 by 5700.
    videata.Move(0, 0, box.width() - 80, box.top() - 100 - margine);
}

void CreoIndicazioni(platform::Form &videata, platform::ControlArray<platform::Label> &indicazioni,
                     platform::ControlArray<platform::Label> &duePunti,
                     platform::ControlArray<platform::Label> &stati)
{
    // The three arrays share one index: entry i of each makes up one label, its colon and its
    // state. DisponoIndicazioni places these same four entries.
    for (int i = 0; i < 4; ++i) {
        indicazioni.Load(i, &videata);
        duePunti.Load(i, &videata).setCaption(QStringLiteral(": "));
        stati.Load(i, &videata);
    }
}

void DisponoIndicazioni(platform::ControlArray<platform::Label> &indicazioni,
                        platform::ControlArray<platform::Label> &duePunti,
                        platform::ControlArray<platform::Label> &stati, int larghezza)
{
    const int metà = larghezza / 2;
    // The rows lie at y 120 and 420. In each column the colon begins where its label ends: 150 +
    // 2200 = 2350 on the left, metà + 2200 on the right.
    for (int r = 0; r < 2; ++r) {
        // Row r holds the pairs (0, 1) and (2, 3).
        const int sx = r * 2, dx = r * 2 + 1, y = 120 + r * 300;
        indicazioni(sx).Move(150, y, 2200, 280);
        duePunti(sx).Move(2350, y, 120, 280);
        indicazioni(dx).Move(metà, y, 2200, 280);
        duePunti(dx).Move(metà + 2200, y, 120, 280);
    }
    // Read back after the loop has placed the colons. With the left one at 2350 a state starts at
    // 2500 and ends 50 before the middle: larghezza 10000 gives 5000 - 2500 - 50 = 2450. Below
    // larghezza 6300 the minimum of 600 applies.
    const int larghezzaStato = std::max(600, metà - (duePunti(0).Left() + 150) - 50);
    for (int i = 0; i < 4; ++i)
        stati(i).Move(duePunti(i).Left() + 150, duePunti(i).Top(), larghezzaStato, 280);
}

void DimensionoFormIntero(platform::Form &videata)
{
    const QRect box = GeometriaBoxMessaggi();
    // Takes the full width and reaches 250 below the top of the box: a top at 6000 gives a height
    // of 6250.
    videata.Move(0, 0, box.width(), box.top() + 250);
}

bool ChiedoChiusuraVideate()
{
    // The screen in front is asked before the menu, and the first refusal ends the round, so the
    // menu is then not asked.
    for (platform::Form *videata : {registro().inFronte.data(), registro().menu.data()}) {
        if (!videata)
            continue;
        // Starts false for each screen, so one that leaves it alone agrees to close.
        bool annulla = false;
        videata->Unload(annulla);
        if (annulla)
            return false;
    }
    return true;
}

} // namespace shell
