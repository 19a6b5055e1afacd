#include "Programma.h"
#include "kline/Collegamento.h"
#include "platform/SerialPort.h"
#include "screens/shell/MDISeqF.h"
#include "shell/Avvio.h"
#include "shell/MsgBox1.h"
#include "shell/Testi.h"
#include "shell/Stato.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

// The main window with the main menu, on the serial port the link talks through, with the
// link's timers running from the event loop.
screens::MDISeqF *CreoFinestraPrincipale(platform::SerialPort &porta)
{
    auto *finestra = new screens::MDISeqF;
    kline::CollegoPorta(&porta);
    kline::AvvioMotoreTimer();
    finestra->Carico();
    return finestra;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The ECU group plugs its answer handlers into the link and its initialisation into the
    // start-up before the start-up runs.
    PreparoProgramma();
    shell::Avvio avvio = shell::Main(QCoreApplication::applicationDirPath(), shell::TestoEdizioneCompilato());
    if (avvio.esito != shell::EsitoAvvio::Avviato) {
        if (avvio.esito == shell::EsitoAvvio::AltraIstanza)
            QMessageBox::warning(nullptr, QString(), shell::MessaggioAvvio(avvio.esito));
        else
            qWarning("gastool: start refused (program folder unusable or another instance running)");
        return 1;
    }
    // The window deletes itself when the program ends through the menu's exit.
    platform::QtSerialPort porta;
    QPointer<screens::MDISeqF> finestra = CreoFinestraPrincipale(porta);
    finestra->show();
    if (avvio.solaLettura)
        shell::VisualizzoMessaggio(shell::AvvisoSolaLettura(*avvio.solaLettura), shell::Tasti::IconaInformazione,
                                   shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")));
    const int esito = app.exec();
    kline::CollegoPorta(nullptr);
    delete finestra.data();
    return esito;
}
