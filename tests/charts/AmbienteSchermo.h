#pragma once
// Surroundings of the chart screen: the main window with its menu over a fresh program folder
// with the English texts, the live state emptied, the ECU group's handlers on the real link,
// the fake clock, and the chart screen registered as the program registers it.
#include "screens/shell/AmbienteMenu.h"

#include "charts/StatoGrafici.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/Stato.h"
#include "ecu/live/CampioneGrafico.h"
#include "ecu/live/CollegamentoLive.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/InterpretoDatiTempoReale.h"
#include "kline/Collegamento.h"
#include "kline/Richieste.h"
#include "kline/Traccia.h"
#include "kline/Trama.h"
#include "platform/Clock.h"
#include "screens/charts/Grafici.h"
#include "shell/File.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QPointer>

namespace charttests {

class AmbienteSchermo : public AmbienteMenu
{
protected:
    void SetUp() override
    {
        AmbienteMenu::SetUp();
        ecu::statoLive().reset();
        ecu::stato().reset();
        ecu::ImpostoTempoAcqDati({});
        ecu::AzzeroBracciDatiTempoReale();
        ecu::ImpostoScrittoriAcquisizione({});
        kline::CancelloGestori();
        kline::agganci().reset();
        platform::setClock(&orologio);
        ecu::CollegoAlLink();
        ecu::CollegoDatiLive();
        charts::statoGrafici().reset();
        screens::PreparoGrafici();
    }
    void TearDown() override
    {
        finestra.reset();
        shell::AzzeroRegistroVideate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kline::ChiudoTraccia();
        kline::CollegoPorta(nullptr);
        kline::CancelloGestori();
        kline::agganci().reset();
        platform::setClock(nullptr);
        ecu::ImpostoTempoAcqDati({});
        ecu::statoLive().reset();
        ecu::stato().reset();
        charts::statoGrafici().reset();
        AmbienteMenu::TearDown();
    }

    // The edition, as the start-up sets it up.
    static void Edizione(const char *testo) { shell::ImpostoEdizione(QString::fromLatin1(testo)); }

    // The main window with its menu, linked; then F3 and Shift+F3 as the installer types them.
    screens::Grafici *Apro()
    {
        if (!finestra)
            AproFinestra();
        kline::stato().Collegato = true;
        screens::SeqFasato *menu = screens::MenuPrincipale();
        if (!menu)
            return nullptr;
        int f3 = platform::key::F1 + 2;
        menu->KeyDown(f3, 0);
        f3 = platform::key::F1 + 2;
        menu->KeyDown(f3, platform::shift::Shift);
        return Schermo();
    }
    // The recording file of a data sheet: its folder made under the recordings' folder and its
    // path in [MEMORIZZAZIONE] "FileMemor" of the settings, as the data sheet leaves them. The
    // chart screen takes it when it opens.
    QString DatiRegistrazione(const QString &relativo = QStringLiteral("FIAT\\PANDA\\AB123CD.ACQ"))
    {
        const QString percorso = shell::stato().PercorsoApp + QStringLiteral("\\ARCHIVI\\DIR_DATI\\") + relativo;
        QDir().mkpath(QFileInfo(shell::PercorsoNativo(percorso)).path());
        shell::ScrivoProfilo(shell::PercorsoProgramma(QStringLiteral("VARODEX93.INI")), QStringLiteral("MEMORIZZAZIONE"),
                             QStringLiteral("FileMemor"), percorso);
        return shell::PercorsoNativo(percorso);
    }
    static QByteArray Contenuto(const QString &percorso)
    {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static screens::Grafici *Schermo() { return dynamic_cast<screens::Grafici *>(shell::VideataInFronte()); }
    static QByteArray Periodica(int i) { return kline::stato().MessaggiCiclici[std::size_t(i)]; }
    static QByteArray Trama(const char *payload, int n)
    {
        return kline::CreoTrama(QByteArray(payload, n));
    }

    platform::FakeClock orologio;
};

} // namespace charttests
