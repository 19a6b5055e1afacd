/*
 * Gives the utilities screens their shared behaviour: placement over the main area, button and
 * message layout, tree clicks, leaving, the cyclic status request and the choice of a volume. The
 * handlers installed here capture the controls by reference, so the controls must live as long as
 * the handlers can run. A test's volume list, once set, replaces the mounted volumes in later
 * calls.
 */
#include "screens/archive/VideataUtilita.h"
#include "screens/archive/Prove.h"

#include "ecu/StatoCentralina.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"

#include "platform/forms/Forms.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace screens {

namespace {

prove::ElencoVolumi &elencoVolumi()
{
    static prove::ElencoVolumi elenco;
    return elenco;
}

} // namespace

void PreparoVideataUtilita(platform::Form &videata)
{
    videata.setAutoFillBackground(true);
    videata.setBackColor(shell::edizione().ColoreSfondo);
    QWidget *area = shell::AreaVideate();
    if (!area)
        return;   // no main window (tests): the screen keeps the size it is given
    videata.setWindowIcon(area->window()->windowIcon());
    shell::DimensionoFormIntero(videata);
    if (videata.isWindow())
        videata.move(area->mapToGlobal(QPoint(0, 0)));
}

int DispongoTastiUtilita(platform::Form &videata, platform::CommandButton &esci, platform::CommandButton &altro,
                         platform::Label &segnalazione)
{
    const int w = videata.ScaleWidth(), h = videata.ScaleHeight();
    const int larghezza = esci.Width(), altezza = esci.Height();
    const int cima = h - 2 * altezza - 250;
    const int rigaCima = cima - segnalazione.Height() - int(std::lround(0.2 * altezza));
    const int rigaLarghezza = w - 3 * segnalazione.Left();
    esci.setVisible(true);
    esci.setEnabled(true);
    altro.setVisible(true);
    if (rigaCima <= 0 || rigaLarghezza <= 0)
        return -1;
    esci.Move((w - larghezza) / 2, cima);
    altro.Move(esci.Left() + int(std::lround(1.2 * larghezza)), cima);
    segnalazione.Move(segnalazione.Left(), rigaCima, rigaLarghezza);
    return rigaCima;
}

void ImpostoClickAlbero(platform::TreeView &albero, std::function<void(const QString &chiave)> click)
{
    albero.NodeClick = click;
    albero.KeyPress = [&albero, click](int &tasto) {
        if (tasto != platform::key::Return)
            return;
        // Return is consumed even with no node selected.
        tasto = 0;
        if (!albero.selectedKey().isEmpty())
            click(albero.selectedKey());
    };
}

void ImpostoUscitaUtilita(platform::Form &videata, platform::CommandButton &esci)
{
    esci.setToolTip(QStringLiteral("ESC"));
    videata.addExitControls({&esci});
    esci.Click = [&videata] { videata.close(); };
    videata.setKeyPreview(true);
    videata.KeyDown = [&videata, &esci](int &tasto, int maiuscole) {
        if (tasto != platform::key::Escape || maiuscole != 0 || !esci.Enabled() || !videata.isEnabled())
            return;
        tasto = 0;
        // Goes through the button's handler as it is at that moment, so a screen that replaces
        // Click later changes Esc too.
        esci.Click();
    };
    // Closing by other routes obeys the same condition as Esc: a disabled Esci or form keeps the
    // screen open.
    videata.Unload = [&videata, &esci](bool &annulla) {
        if (!esci.Enabled() || !videata.isEnabled())
            annulla = true;
    };
}

void ImpostoLetturaStato(int timeOutMs)
{
    constexpr int IntervalloStato = 250;
    kline::StatoLink &s = kline::stato();
    s.PosCiclico = 0;
    // Emptied before slot 0 is filled, so the status request is the sole cyclic message left.
    s.MessaggiCiclici.fill({});
    s.MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaLettura(ecu::LidStatoCentralina));
    s.IntervalloCiclico = IntervalloStato;
    s.TimeOutCiclico = timeOutMs;
    s.SequenzaMessaggi.Fermo();
    s.CodaMessaggi.Fermo();
}

void prove::ImpostoElencoVolumi(ElencoVolumi elenco)
{
    elencoVolumi() = std::move(elenco);
}

void PreparoSceltaCartella(platform::ComboBox &volumi, platform::FolderTree &albero, bool fileSystem)
{
    std::vector<platform::Volume> elenco =
        platform::orderVolumes(elencoVolumi() ? elencoVolumi()() : platform::mountedVolumes());
    const QString radice = QStringLiteral("/");
    // Added last, so "/" is preselected only when no other volume is listed.
    if (fileSystem && std::none_of(elenco.begin(), elenco.end(), [&](const platform::Volume &v) { return v.root == radice; }))
        elenco.push_back({radice, radice, false});
    for (const platform::Volume &v : elenco)
        volumi.AddItem(v.name.isEmpty() || v.name == v.root ? v.root : v.name + QStringLiteral(" (") + v.root + u')');
    // The handler keeps its own copy of the list, whose order must match the rows: the box has to
    // come in empty and unsorted.
    volumi.Click = [&volumi, &albero, elenco] {
        if (volumi.ListIndex() >= 0 && std::size_t(volumi.ListIndex()) < elenco.size())
            albero.setRoot(elenco[std::size_t(volumi.ListIndex())].root);
    };
    if (!elenco.empty())
        volumi.setListIndex(0);
}

} // namespace screens
