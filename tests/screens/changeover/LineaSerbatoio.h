#pragma once
// The online tank screen on the real link over a fake line: the simulated ECU's memory
// serving the block reads of the working files and the tank set at its records (LID 0xB6),
// its live level 0x37 from the test's script and its status answer 0xA7; the writes the
// screen sends with the request codes they went with.
#include "screens/sensors/AmbienteLinea.h"

#include "simulator/CommutazioneSimulata.h"
#include "simulator/LiveData.h"

#include "ecu/changeover/BracciCommutazione.h"
#include "ecu/live/CollegamentoLive.h"
#include "kline/Avvisi.h"
#include "screens/changeover/Serbatoio.h"
#include "shell/Conversioni.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

namespace provaserbatoio {

using namespace screens;
using namespace provasensori;

class LineaSerbatoio : public AmbienteLinea
{
protected:
    void SetUp() override
    {
        AmbienteLinea::SetUp();
        ecu::CollegoDatiLive();
        ecu::RegistroBracciCommutazione(ecu::BracciLettura());
        RegistroSerbatoio();
        live.copione = [this](int k) {
            ecusim::ValoriLive v = ecusim::ValoriGenerati(k);
            v.livello = livello;
            return v;
        };
        // An LPG installation (full tank 80 %) with the resistive sensor.
        Installazione(0x00, 0x19, 0x22);
    }
    void TearDown() override
    {
        delete schermo.data();
        AmbienteLinea::TearDown();
    }
    std::optional<QByteArray> SetSimulati(const QByteArray &r) override
    {
        if (r.startsWith('\x3B'))
            codiciScritture << kline::stato().CodiceRichiesta;
        if (rifiuto && r.startsWith(*rifiuto)) {
            rifiuto.reset();
            return QByteArray(1, char(0x7F)) + r[0] + char(0x22);
        }
        if (livelloBreve && r == QByteArray("\x21\x37", 2))
            return QByteArray("\x61\x37\x05", 3);
        if (auto risposta = serbatoio.Rispondo(r, false))
            return risposta;
        if (auto risposta = live.Rispondo(r))
            return risposta;
        return AmbienteLinea::SetSimulati(r);
    }
    // The copies of the installation records 161, 163 and 164 in the ECU's image.
    void Installazione(int tipoImpianto, int abilSensori, int configSensori)
    {
        serbatoio.Scrivo(161, tipoImpianto);
        serbatoio.Scrivo(163, abilSensori);
        serbatoio.Scrivo(164, configSensori);
    }
    // The edition, then the working files block-read from the ECU.
    void Preparo(const char *edizione = "93")
    {
        Edizione(QString::fromLatin1(edizione));
        letta = false;
        LeggoImmagine();
    }
    int Richieste(const char *inizio) const
    {
        int k = 0;
        for (const QByteArray &r : linea->Lette.mid(primaRichiesta))
            k += r.startsWith(QByteArray(inizio, 2)) ? 1 : 0;
        return k;
    }
    std::string Traccia() const
    {
        QStringList fatte;
        for (const QByteArray &r : linea->Lette.mid(primaRichiesta))
            if (r != QByteArray("\x3E", 1))
                fatte << QString::fromLatin1(r.left(3).toHex(' '));
        return fatte.join(QStringLiteral(" | ")).toStdString();
    }
    bool Pronto() const { return schermo && schermo->isEnabled() && kline::stato().SequenzaMessaggi.PosizioneLista == -1; }
    bool Chiuso() const { return shell::stato().VideataAttiva != shell::CodiceVideata::Serbatoio; }
    // Opened by the menu's way, without running the link.
    void Avvio()
    {
        primaRichiesta = int(linea->Lette.size());
        ASSERT_TRUE(shell::AproVideata(QStringLiteral("Serbatoio")));
        schermo = SerbatoioAperto();
        ASSERT_TRUE(schermo);
        schermo->resize(1000, 700);
    }
    // Opened, read, and the live level and the status polled a few times.
    void Apro(int polls = 2)
    {
        Avvio();
        ASSERT_TRUE(Avanzo([this, polls] {
            return Pronto() && Richieste("\x21\x37") >= polls && Richieste("\x21\xA7") >= polls;
        })) << Traccia();
    }
    // Opened, shown and active, so that the focus and the keys reach its boxes.
    void AproAttivo()
    {
        Apro();
        schermo->show();
        QApplication::setActiveWindow(schermo);
        ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
    }
    // Runs the link until n writes reached the simulator and the screen is enabled again.
    void Attendo(qsizetype n)
    {
        EXPECT_TRUE(Avanzo([&] {
            return serbatoio.scritture.size() >= n && schermo->isEnabled() && kline::stato().CodiceRichiesta == -1;
        })) << Traccia();
    }
    // A few more polls: nothing else may go out meanwhile.
    void Polls(int n = 3)
    {
        const int prima = Richieste("\x21\x37");
        EXPECT_TRUE(Avanzo([&] { return Richieste("\x21\x37") >= prima + n; }));
    }
    // A box edited as the installer does it: it gets the focus, its text replaced, it is left.
    void Digito(platform::TextBox &box, const QString &testo)
    {
        box.GotFocus();
        box.setText(testo);
        bool annullo = false;
        box.Validate(annullo);
        if (!annullo)
            box.LostFocus();
    }
    QString Casella(int i) const { return schermo->Livello(i).Text().trimmed(); }
    // The stored words of the ECU's tank set: empty and full mV, levels 1..5 in percent, time.
    std::vector<int> SetEcu() const
    {
        std::vector<int> v;
        for (int r : ecusim::CommutazioneSimulata::RecordSerbatoio)
            v.push_back(serbatoio.Record(r));
        return v;
    }
    // The 0xB6 write of those words and the copies of 163 and 164.
    static QByteArray Scrittura(std::initializer_list<int> parole, int abil = 0x19, int config = 0x22)
    {
        QByteArray b("\x3B\xB6", 2);
        for (int p : parole)
            b += shell::ConvertoNumeroInByte(shell::ConvertoSenzaSegno16(p), 2, 0);
        return b + char(abil) + char(config);
    }

    ecusim::CommutazioneSimulata serbatoio{memoria};
    ecusim::DatiLive live;
    int livello = 55;
    bool livelloBreve = false;   // the live level answered one byte short
    QPointer<Serbatoio> schermo;
    std::optional<QByteArray> rifiuto;
    QList<int> codiciScritture;
    int primaRichiesta = 0;
};

} // namespace provaserbatoio
