#include "ecu/CollegamentoLink.h"
#include "shell/Avvio.h"
#include "shell/Stato.h"
#include "shell/Videate.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include <memory>

namespace {

// The main window. For now a plain frame with the edition's caption and background; the
// frame with the menus and screens takes its place here.
std::unique_ptr<QMainWindow> CreoFinestraPrincipale()
{
    auto finestra = std::make_unique<QMainWindow>();
    QPalette tavolozza = finestra->palette();
    tavolozza.setColor(QPalette::Window, shell::ColoreQt(shell::edizione().ColoreSfondo));
    finestra->setPalette(tavolozza);
    finestra->resize(800, 600);
    shell::CaricoFinestraPrincipale();
    finestra->setWindowTitle(shell::TitoloFinestraPrincipale());
    return finestra;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The ECU group plugs its answer handlers into the link and its initialisation into the
    // start-up before the start-up runs.
    ecu::PreparoEcu();
    shell::Avvio avvio = shell::Main(QCoreApplication::applicationDirPath(), shell::TestoEdizioneCompilato());
    if (avvio.esito != shell::EsitoAvvio::Avviato) {
        if (!avvio.messaggio.isEmpty())
            QMessageBox::warning(nullptr, QString(), avvio.messaggio);
        else
            qWarning("gastool: start refused (program folder unusable or another instance running)");
        return 1;
    }
    const std::unique_ptr<QMainWindow> finestra = CreoFinestraPrincipale();
    finestra->show();
    return app.exec();
}
