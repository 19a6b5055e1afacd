#pragma once
// Surroundings of the pressure-sensor tests: a program folder with the working parameter
// file and the English texts, the parameter model and the live catalogue reset, the write
// queue on a stand-in of the link, and the message box answered by the test.
#include "ecu/Ambiente.h"
#include "screens/installation/AmbienteImpianto.h"
#include "support/TempFolder.h"

#include "ecu/live/DatiLive.h"
#include "kline/Avvisi.h"
#include "screens/CodaScritture.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "screens/Prove.h"
#include "shell/Prove.h"

#include <QCoreApplication>
#include <QFile>

#include <functional>
#include <vector>

namespace provasensori {

using provaimpianto::LeggoRecord;
using provaimpianto::ScrivoRecord;

class AmbienteSensori : public ecutest::AmbienteEcu
{
protected:
    void SetUp() override
    {
        AmbienteEcu::SetUp();
        kline::stato().reset();
        Edizione(QStringLiteral("93"));
        ecu::statoLive().reset();
        ecu::InizializzoCanali();
        shell::stato().PercorsoApp = cartella.path();
        provaimpianto::CreoFileLavoro(cartella);
        QFile::copy(QStringLiteral(CARTELLA_DATI "/INGLESE.L93"), cartella.file(QStringLiteral("INGLESE.L93")));
        shell::stato().Lingua = QStringLiteral("INGLESE");
        screens::codaMessaggi().Svuoto();
        screens::prove::ImpostoServiziCoda(&coda);
        Rispondo(shell::Risposta::Si);
        // The notices the link and the screens hand to the main window (writes not taken).
        avvisoInterrotto = QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta,
                                            [this](const QString &t) { avvisi << t; });
    }
    void TearDown() override
    {
        QObject::disconnect(avvisoInterrotto);
        shell::prove::ImpostoVisualizzatore({});
        screens::prove::ImpostoServiziCoda(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kline::stato().reset();
        AmbienteEcu::TearDown();
    }
    void Edizione(const QString &testo)
    {
        shell::ImpostoEdizione(testo);
        ecu::parametri().reset();
        ecu::ImpostoLimiti(ecu::parametri(), shell::edizione().modello93());
    }
    // The message box answers this and keeps what it was asked; mentre runs while the box
    // waits for the answer (what the link does meanwhile).
    void Rispondo(int risposta, std::function<void()> mentre = {})
    {
        shell::prove::ImpostoVisualizzatore([this, risposta, mentre](const QString &testo, int codice, const QString &titolo,
                                                              int predefinito) {
            domande.push_back({testo, codice, titolo, predefinito});
            if (mentre)
                mentre();
            return risposta;
        });
    }
    QString Parametri() const { return cartella.file(QStringLiteral("ORBMAPPA.TMP")); }
    void Record(int n, double valore) const { ScrivoRecord(Parametri(), n, valore); }
    QByteArray Record(int n) const { return LeggoRecord(Parametri(), n); }
    // The first 6 characters of every record of the working parameter file, record n at n - 1.
    QList<QByteArray> Records() const
    {
        QList<QByteArray> r;
        const QByteArray testo = cartella.read(QStringLiteral("ORBMAPPA.TMP"));
        for (qsizetype i = 0; i < testo.size(); i += ecu::LunghezzaRecord)
            r << testo.mid(i, ecu::LunghezzaValore);
        return r;
    }
    static QString Testo(const char *sezione, const char *chiave)
    {
        return shell::LeggoTesto(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
    }

    struct Domanda
    {
        QString testo;
        int codice;
        QString titolo;
        int predefinito = 0;   // the button with the focus
    };
    std::vector<Domanda> domande;
    QStringList avvisi;
    QMetaObject::Connection avvisoInterrotto;
    testsupport::TempFolder cartella;
    provaimpianto::CodaFinta coda;
    ecu::Parametri &p = ecu::parametri();
};

} // namespace provasensori
