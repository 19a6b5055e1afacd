#pragma once
// The online transient screen on the real link over a fake line: the simulated ECU's memory
// serving the block reads of the working files and the transient sets at their records, its
// live records 0xA3 and 0xAB, the lambda and installation sets; the writes the screen sends and
// the request codes they went with, and a request the ECU refuses once.
#include "screens/sensors/AmbienteLinea.h"

#include "simulator/ImpiantoSimulato.h"
#include "simulator/LambdaSimulata.h"
#include "simulator/LiveData.h"
#include "simulator/TransitoriSimulati.h"

#include "ecu/lambda/SetLambda.h"
#include "ecu/live/CollegamentoLive.h"
#include "ecu/transients/FileTransitori.h"
#include "ecu/transients/SetTransitori.h"
#include "screens/transients/TranRil.h"
#include "screens/transients/Transitori.h"

#include "kline/Avvisi.h"
#include "shell/Conversioni.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

namespace provatranril {

using namespace screens;
using namespace provasensori;

using Famiglia = ecusim::TransitoriSimulati::Famiglia;

class LineaTranRil : public AmbienteLinea
{
protected:
    void SetUp() override
    {
        AmbienteLinea::SetUp();
        ecu::statoTransitori().reset();
        ecu::CollegoDatiLive();
        ecu::RegistroBracciLambda(ecu::BracciLettura());
        ecu::RegistroBracciTransitori(ecu::BracciLettura());
        RegistroScrittureTranRil();
        RegistroTranRil();
        live.copione = [this](int k) {
            ecusim::ValoriLive v = ecusim::ValoriTransitori(ecusim::ValoriGenerati(k), k);
            v.giri = giri;
            return v;
        };
    }
    void TearDown() override
    {
        delete schermo.data();
        ecu::ImpostoScrittureTranRil({});
        ecu::statoTransitori().reset();
        AmbienteLinea::TearDown();
    }
    std::optional<QByteArray> SetSimulati(const QByteArray &r) override
    {
        if (r.startsWith('\x3B'))
            codiciScritture << kline::stato().CodiceRichiesta;
        if (rifiuto && r == *rifiuto) {
            rifiuto.reset();
            return QByteArray(1, char(0x7F)) + r[0] + char(0x22);
        }
        if (auto risposta = transitori.Rispondo(r))
            return risposta;
        if (auto risposta = impianto.Rispondo(r))
            return risposta;
        if (auto risposta = lambda.Rispondo(r))
            return risposta;
        if (auto risposta = live.Rispondo(r))
            return risposta;
        return AmbienteLinea::SetSimulati(r);
    }
    void Preparo(const char *edizione, Famiglia f, int v)
    {
        Edizione(QString::fromLatin1(edizione));
        versione = v;
        transitori.Profilo(f);
        letta = false;
        LeggoImmagine();
        kline::stato().VersioneSoftware = v;
    }
    QStringList Fatte(int byte = 2) const
    {
        QStringList fatte;
        for (const QByteArray &r : linea->Lette.mid(primaRichiesta))
            if (r != QByteArray("\x3E", 1))
                fatte << QString::fromLatin1(r.left(byte).toHex(' '));
        return fatte;
    }
    int Richieste(const char *inizio) const
    {
        int k = 0;
        for (const QByteArray &r : linea->Lette.mid(primaRichiesta))
            k += r.startsWith(QByteArray(inizio, 2)) ? 1 : 0;
        return k;
    }
    std::string Traccia() const { return Fatte(3).join(QStringLiteral(" | ")).toStdString(); }
    bool Pronto() const { return schermo && schermo->isEnabled() && kline::stato().SequenzaMessaggi.PosizioneLista == -1; }
    // Opened by the menu's way, its reads run and the live records polled a few times.
    void Apro(int polls = 4)
    {
        primaRichiesta = int(linea->Lette.size());
        ASSERT_TRUE(shell::AproVideata(QStringLiteral("TranRil")));
        schermo = TranRilAperto();
        ASSERT_TRUE(schermo);
        schermo->resize(1000, 700);
        ASSERT_TRUE(Avanzo([this, polls] { return Pronto() && Richieste("\x21\xA3") >= polls; })) << Traccia();
    }
    // Opened, shown and active, so that the focus and the keys reach its boxes.
    void AproAttivo()
    {
        Apro();
        schermo->show();
        QApplication::setActiveWindow(schermo);
        ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
    }
    // Runs the link until n writes reached the simulator and the screen is enabled again;
    // true when the link disabled the screen meanwhile.
    bool Attendo(qsizetype n)
    {
        bool disabilitato = false;
        QObject contesto;
        QObject::connect(&kline::avvisi(), &kline::Avvisi::videataAbilitata, &contesto,
                         [&disabilitato](bool abilitata) { disabilitato |= !abilitata; });
        EXPECT_TRUE(Avanzo([&] {
            return transitori.scritture.size() >= n && schermo->isEnabled() && kline::stato().CodiceRichiesta == -1;
        })) << Traccia();
        return disabilitato;
    }
    // A few more polls: nothing else may go out meanwhile.
    void Polls(int n = 3)
    {
        const int prima = Richieste("\x21\xA3");
        EXPECT_TRUE(Avanzo([&] { return Richieste("\x21\xA3") >= prima + n; }));
    }
    // Typed into a box from empty (Space first) and left with Tab.
    void Casella(platform::TextBox &box, const QString &testo)
    {
        box.setFocus();
        ASSERT_TRUE(box.hasFocus());
        QTest::keyClicks(&box, QStringLiteral(" ") + testo);
        QTest::keyClick(&box, Qt::Key_Tab);
    }
    // Words as the ECU takes them, least significant byte first.
    static QByteArray Parole(std::initializer_list<int> parole, int byte = 2)
    {
        QByteArray b;
        for (int p : parole)
            b += shell::ConvertoNumeroInByte(p, byte, 0);
        return b;
    }
    QString Dato(int i) const { return schermo->DatoA5(i).Caption().trimmed(); }

    int versione = 9;
    int giri = 1300;
    ecusim::TransitoriSimulati transitori{memoria, std::nullopt, [this] { return versione; }};
    ecusim::ImpiantoSimulato impianto;
    ecusim::LambdaSimulata lambda{memoria};
    ecusim::DatiLive live;
    QPointer<TranRil> schermo;
    std::optional<QByteArray> rifiuto;
    QList<int> codiciScritture;
    int primaRichiesta = 0;
};

} // namespace provatranril
