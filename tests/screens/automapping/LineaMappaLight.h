#pragma once
// The on-road auto-mapping screen on the real link over a fake line: the simulated ECU's
// memory serving the enable byte and the light set, its two light-mapping live records
// following the road of a run (StradaLight) and the line and factor the tool writes; the
// screen opened by its name as the menu opens it, with the English texts, the map question and
// the message box answered by the test.
#include "LineaLight.h"
#include "screens/DifettiDisposizione.h"

#include "ecu/FileLavoro.h"
#include "ecu/live/CollegamentoLive.h"
#include "ecu/live/DatiLive.h"
#include "screens/automapping/MappaLight.h"
#include "screens/shell/SeqFasato.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Testi.h"
#include "shell/Prove.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <memory>

namespace provalight {

class LineaMappaLight : public LineaLight
{
protected:
    void SetUp() override
    {
        LineaLight::SetUp();
        ecu::statoLive().reset();
        ecu::InizializzoCanali();
        ecu::CollegoDatiLive();
        provaschermi::Lingua(cartella, QStringLiteral("INGLESE"));
        screens::RegistroMappaLight();
        shell::RegistroVideataModale(QStringLiteral("SceltaMappa"), [this](QWidget *) {
            ++domandeMappa;
            shell::stato().RispostaMessaggio = sceltaMappa;
            return sceltaMappa;
        });
        shell::prove::ImpostoVisualizzatore([this](const QString &testo, int codice, const QString &, int) {
            messaggi << testo;
            codici << codice;
            return risposta;
        });
        // The worked sample's installation bytes, which the live records report from the image:
        // petrol injection, the three sensors of byte 163 and a MAP sensor (bit 1 of byte 164)
        // fitted; the line of the road's engine.
        memoria.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(161), 0x00);
        memoria.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(163), 0x38);
        memoria.ScrivoParola(ecusim::MemoriaEcu::IndirizzoRecord(164), 0x22);
        light.ImpostoLinea(2048, -1000, 350);
        light.strada.Avvio();
        live.copione = [this](int) { return light.Applico(ecusim::ValoriLight()); };
        shell::stato().VideataAttiva = 0;
        // Opened straight from the menu after another tuning screen: OpzioneScelta is stale.
        shell::stato().OpzioneScelta = 0;
    }
    void TearDown() override
    {
        shell::prove::ImpostoVisualizzatore({});
        delete schermo.data();
        shell::AzzeroRegistroVideate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LineaLight::TearDown();
    }

    // The request codes of the writes, and the one request the test has the ECU refuse.
    std::optional<QByteArray> RispostaEcu(const QByteArray &r) override
    {
        if (r.startsWith('\x3B'))
            codiciScritture << kline::stato().CodiceRichiesta;
        if (rifiuto && r.startsWith(*rifiuto)) {
            rifiuto.reset();
            return QByteArray(1, char(0x7F)) + r[0] + char(0x22);
        }
        return LineaLight::RispostaEcu(r);
    }
    bool Avanzo(const std::function<bool()> &fine, int passi = 1500) { return LineaLight::Avanzo(fine, passi); }
    // Opened by its name as the menu's option opens it, resized, its start reads done and the
    // live records polled a few times.
    void Apro(int polls = 3)
    {
        primaRichiesta = int(linea->Lette.size());
        ASSERT_TRUE(shell::AproVideata(QStringLiteral("MappaLight")));
        schermo = screens::MappaLightAperta();
        ASSERT_TRUE(schermo);
        schermo->resize(1000, 700);
        ASSERT_TRUE(Avanzo([this, polls] {
            return schermo->isEnabled() && kline::stato().SequenzaMessaggi.PosizioneLista == -1
                   && Richieste("\x21\xA8") >= polls;
        })) << Ultime();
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
    std::string Ultime() const { return Fatte(3).join(QStringLiteral(" | ")).right(900).toStdString(); }
    QList<QByteArray> Scritte() const
    {
        QList<QByteArray> w;
        for (const QByteArray &r : linea->Lette.mid(primaRichiesta))
            if (r.startsWith('\x3B'))
                w << r;
        return w;
    }
    bool Chiusa() const { return shell::stato().VideataAttiva != shell::CodiceVideata::MappaLight; }
    // The main menu and a save screen that shows its menu label, as the program has them.
    static void RegistroMenuESalvataggio()
    {
        shell::RegistroVideata(QStringLiteral("SeqFasato"),
                               [](QWidget *parent) { return std::make_unique<screens::SeqFasato>(parent); });
        shell::RegistroVideata(QStringLiteral("SalvaORB"), [](QWidget *parent) {
            auto v = std::make_unique<platform::Form>(parent);
            for (const char *etichetta : {"LabMenu", "OpzMenu"})
                (new platform::Label(v.get()))->setObjectName(QLatin1String(etichetta));
            return v;
        });
    }
    static QString TestoLight(const char *chiave)
    {
        return shell::LeggoTesto(QStringLiteral("MappaLight"), QString::fromLatin1(chiave));
    }
    // A few more polls of the first live record.
    void Polls(int n = 3)
    {
        const int prima = Richieste("\x21\xA8");
        EXPECT_TRUE(Avanzo([&] { return Richieste("\x21\xA8") >= prima + n; })) << Ultime();
    }

    // The car at the stop, the run waiting there (on gas with the loop settled within the
    // maximum error), then START on the screen; true once the point is complete.
    bool Punto(int attesa, int dopo)
    {
        if (!Avanzo([&] {
                return s.FaseLight == attesa && schermo->TastoStart.isEnabled()
                       && (attesa < 100
                           || (!schermo->DatoDC(7).Caption().isEmpty()
                               && std::abs(schermo->DatoDC(7).Caption().toDouble()) <= 5));
            }, 5000))
            return false;
        schermo->TastoStart.Click();
        return Avanzo([&] { return s.FaseLight == dopo; }, 5000);
    }
    // The whole run on the screen from the petrol idle point; the installer switches to gas
    // with the screen's changeover button where the model has one.
    bool Corsa()
    {
        if (!Punto(1, 5))
            return false;
        Prossima();
        if (!Punto(5, 8))
            return false;
        Prossima();
        if (!Punto(8, 90) || !Avanzo([this] { return s.FaseLight == 100; }, 5000))
            return false;
        light.Rispondo(QByteArray::fromHex("3bce01"));
        Prossima();
        if (!Punto(100, 110))
            return false;
        Prossima();
        if (!Punto(110, 120))
            return false;
        Prossima();
        return Punto(120, 0);
    }
    // The car at the next stop, and the screen showing it.
    void Prossima()
    {
        light.strada.Prossima();
        Polls(2);
    }
    // The link run for that many steps whatever happens.
    void Attendo(int passi) { Avanzo([] { return false; }, passi); }

    QPointer<screens::MappaLight> schermo;
    int risposta = shell::Risposta::Si;
    int sceltaMappa = shell::Risposta::Si;   // 6: the current map
    int domandeMappa = 0;
    QStringList messaggi;
    QList<int> codici;
    QList<int> codiciScritture;
    std::optional<QByteArray> rifiuto;      // the next request starting so is refused
    int primaRichiesta = 0;
};

} // namespace provalight
