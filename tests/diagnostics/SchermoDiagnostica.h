#pragma once
// The diagnostics screen on the real link over a fake line to the simulated ECU (its frames,
// its installation set and its fault memory), with the delivered texts and diagnostics
// database, the fake clock and a working image of zero records. Offscreen.
#include "AmbienteDiagnostica.h"

#include "ImpiantoSimulato.h"

#include "diagnostics/Preparazione.h"
#include "diagnostics/Stato.h"
#include "screens/diagnostics/Diagnostica.h"
#include "ecu/CollegamentoLink.h"
#include "ecu/FileLavoro.h"
#include "ecu/Interprete.h"
#include "ecu/Parametri.h"
#include "ecu/Videata.h"
#include "ecu/installation/Installazione.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "screens/shell/SeqFasato.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Prove.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

namespace provadiagnostica {

class SchermoDiagnostica : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ambiente = std::make_unique<provalink::Ambiente>(QStringLiteral("93"));
        testsupport::TempFolder &c = ambiente->cartella;
        for (const char *file : {"INGLESE.L93", "INGLESE.D93"}) {
            QFile::remove(c.file(QLatin1String(file)));
            ASSERT_TRUE(QFile::copy(QStringLiteral(CARTELLA_DATI "/") + QLatin1String(file), c.file(QLatin1String(file))));
        }
        QDir().mkpath(c.file(QStringLiteral("SENSORI")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CARTELLA_SENSORI_FORNITI "/DIAGNOSTICA_93.MDB"),
                                c.file(QStringLiteral("SENSORI/DIAGNOSTICA_93.MDB"))));
        QByteArray immagine;
        for (int n = 1; n <= ecu::FileParametri::NumeroRecord; ++n)
            immagine += "000000\r\n";
        c.write(QStringLiteral("ORBMAPPA.TMP"), immagine);
        shell::stato().SeparatoreDecimale = u'.';
        QLocale::setDefault(QLocale::c());
        diagnostics::stato().reset();
        ecu::parametri().reset();
        ecu::ImpostoLimiti(ecu::parametri(), shell::edizione().modello93());
        ambiente->parametri({"Distanza_TP=300", "Tempo_TP=400", "W5=0"});

        ecu::AzzeroBracci();
        ecu::CollegoAlLink();
        ecu::RegistroBracciImpianto(ecu::BracciLettura());
        diagnostics::PreparoDiagnostica();
        screens::RegistroDiagnostica();
        ecusim::InstalloImpianto(ecu, impianto);
        ecu.guasti().Esempio();
        ponte = std::make_unique<provalink::Ponte>(*ambiente, ecu);
        shell::prove::ImpostoVisualizzatore([this](const QString &testo, int, const QString &, int) {
            domande << testo;
            return risposta;
        });
        kline::AvvioCollegamento();
        ponte->avanzo(1500);
        ASSERT_TRUE(kline::stato().Collegato);
    }
    void TearDown() override
    {
        delete schermo.data();
        shell::AzzeroRegistroVideate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::prove::ImpostoVisualizzatore({});
        ponte.reset();
        ecu::AzzeroBracci();
        kline::CancelloGestori();
        diagnostics::stato().reset();
        QLocale::setDefault(QLocale::system());
        ambiente.reset();
    }

    // A stand-in of the save screen: its two menu labels, and the screen in front taken at its
    // opening and given up at its closing, as the save screen does.
    class SalvataggioFinto : public platform::Form, public ecu::VideataParametri
    {
    public:
        explicit SalvataggioFinto(QWidget *parent) : platform::Form(parent)
        {
            for (const char *etichetta : {"LabMenu", "OpzMenu"})
                (new platform::Label(this))->setObjectName(QLatin1String(etichetta));
            ecu::ImpostoVideataInFronte(this);
        }
        ~SalvataggioFinto() override { ecu::LiberoVideataInFronte(this); }
    };

    // The main menu, and the stand-in of the save screen.
    static void RegistroMenuESalvataggio()
    {
        shell::RegistroVideata(QStringLiteral("SeqFasato"),
                               [](QWidget *parent) { return std::make_unique<screens::SeqFasato>(parent); });
        shell::RegistroVideata(QStringLiteral("SalvaORB"),
                               [](QWidget *parent) { return std::make_unique<SalvataggioFinto>(parent); });
    }

    bool Inattivo() const { return kline::stato().PossoInviare && kline::stato().CodiceRichiesta == -1; }
    // Steps of 20 ms until fine() holds (at most 10 s of the fake clock).
    bool Avanzo(const std::function<bool()> &fine)
    {
        for (int i = 0; i < 500; ++i) {
            if (fine())
                return true;
            ponte->avanzo(20);
        }
        return fine();
    }
    // Opened, the list read and, when it holds a code, the first context shown.
    void Apro()
    {
        da = ecu.richieste.size();
        schermo = new screens::Diagnostica;
        schermo->resize(900, 650);
        ASSERT_TRUE(Avanzo([this] {
            return Inattivo() && Richieste(0x18) >= 1 && (Richieste(0x17) >= 1 || schermo->MappaErrori.Rows() == 1);
        })) << Traccia();
    }
    // The requests of the ECU since the screen opened, keep-alives apart.
    QList<QByteArray> Lette() const
    {
        QList<QByteArray> r;
        for (qsizetype i = da; i < ecu.richieste.size(); ++i)
            if (ecu.richieste[i] != QByteArray(1, char(0x3E)))
                r << ecu.richieste[i];
        return r;
    }
    int Richieste(int servizio) const
    {
        int n = 0;
        for (qsizetype i = da; i < ecu.richieste.size(); ++i)
            n += ecu.richieste[i].startsWith(char(servizio)) ? 1 : 0;
        return n;
    }
    std::string Traccia() const { return QByteArrayList(Lette()).join(" | ").toHex(' ').toStdString(); }
    static QString D93(const char *chiave)
    {
        return shell::LeggoTesto(QStringLiteral("Diagnostica"), QLatin1String(chiave), QStringLiteral(".D93"));
    }
    QByteArray Report() const
    {
        QFile f(diagnostics::PercorsoReport());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray B(std::initializer_list<int> byte) const
    {
        QByteArray b;
        for (int x : byte)
            b += char(x);
        return b;
    }

    std::unique_ptr<provalink::Ambiente> ambiente;
    ecusim::EcuSimulata ecu;
    ecusim::ImpiantoSimulato impianto;
    std::unique_ptr<provalink::Ponte> ponte;
    QPointer<screens::Diagnostica> schermo;
    QStringList domande;
    int risposta = shell::Risposta::Si;
    qsizetype da = 0;
};

} // namespace provadiagnostica
