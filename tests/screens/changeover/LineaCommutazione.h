#pragma once
// The online changeover screen on the real link over a fake line: the simulated ECU's memory
// serving the block reads of the working files and the changeover set at its records (the
// long layout when the test says so); the requests the screen sends with their request codes,
// a request the ECU refuses once and one it leaves unanswered.
#include "screens/sensors/AmbienteLinea.h"

#include "simulator/CommutazioneSimulata.h"

#include "ecu/changeover/BracciCommutazione.h"
#include "ecu/changeover/SetCommutazione.h"
#include "kline/StatoLink.h"
#include "screens/changeover/Commutazione.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <functional>

namespace provacommutazione {

using namespace screens;
using namespace provasensori;

class LineaCommutazione : public AmbienteLinea
{
protected:
    void SetUp() override
    {
        AmbienteLinea::SetUp();
        QLocale::setDefault(QLocale::c());
        shell::stato().SeparatoreDecimale = u'.';
        ecu::commutazione().reset();
        ecu::RegistroBracciCommutazione(ecu::BracciLettura());
        RegistroCommutazione();
    }
    void TearDown() override
    {
        delete schermo.data();
        ecu::commutazione().reset();
        AmbienteLinea::TearDown();
    }
    std::optional<QByteArray> SetSimulati(const QByteArray &r) override
    {
        if (r.startsWith(QByteArray("\x3B\xC3", 2)))
            codici << kline::stato().CodiceRichiesta;
        if (rifiuto && r.startsWith(*rifiuto)) {
            rifiuto.reset();
            return QByteArray(1, char(0x7F)) + r[0] + char(0x22);
        }
        if (auto risposta = commutazione.Rispondo(r, estesa))
            return r == QByteArray("\x21\xC3", 2) && lettura ? lettura(*risposta) : risposta;
        return AmbienteLinea::SetSimulati(r);
    }
    // The working files read from the simulated ECU, then the ECU's set changed where given,
    // so that the file and the ECU differ.
    void Preparo(const char *edizione = "93 KPW", std::initializer_list<std::pair<int, int>> ecu = {})
    {
        Edizione(QString::fromLatin1(edizione));
        letta = false;
        LeggoImmagine();
        for (auto [record, valore] : ecu)
            commutazione.Scrivo(record, valore);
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
    // Keep-alive requests read by the ECU since the screen opened.
    int Vivi() const { return int(linea->Lette.mid(primaRichiesta).count(QByteArray(1, char(0x3E)))); }
    // n more keep-alives: nothing else may go out meanwhile.
    void Polls(int n = 2)
    {
        const int prima = Vivi();
        EXPECT_TRUE(Avanzo([&] { return Vivi() >= prima + n; }));
    }
    std::string Traccia() const { return Fatte().join(QStringLiteral(" | ")).toStdString(); }
    bool Pronto() const
    {
        return schermo && schermo->isEnabled() && kline::stato().SequenzaMessaggi.PosizioneLista == -1
               && kline::stato().CodiceRichiesta == -1;
    }
    bool Chiuso() const { return shell::stato().VideataAttiva != CodiceCommutazione; }
    // Opened by the menu's way, shown and active so that the focus and the keys reach its
    // boxes; unless aspetto is false, its read answered.
    void Apro(bool aspetto = true)
    {
        primaRichiesta = int(linea->Lette.size());
        ASSERT_TRUE(shell::AproVideata(QStringLiteral("Commutazione")));
        schermo = CommutazioneAperta();
        ASSERT_TRUE(schermo);
        schermo->resize(1000, 700);
        schermo->show();
        QApplication::setActiveWindow(schermo);
        ASSERT_TRUE(QTest::qWaitForWindowActive(schermo));
        if (aspetto) {
            ASSERT_TRUE(Avanzo([this] { return Pronto(); })) << Traccia();
        }
    }
    // Typed into a box from empty (Space first) and left with Tab.
    void Casella(int voce, const QString &testo)
    {
        platform::TextBox &box = schermo->DatoComm(voce);
        box.setFocus();
        ASSERT_TRUE(box.hasFocus());
        QTest::keyClicks(&box, QStringLiteral(" ") + testo);
        QTest::keyClick(&box, Qt::Key_Tab);
    }
    // Runs the link until n changeover writes reached the simulator and the screen is ready.
    void Attendo(qsizetype n)
    {
        EXPECT_TRUE(Avanzo([&] { return commutazione.scritture.size() >= n && Pronto(); })) << Traccia();
    }
    // The words of a changeover write, item by item (the long layout's last word at 21).
    static std::vector<int> Parole(const QByteArray &scrittura)
    {
        std::vector<int> w;
        for (qsizetype i = 2; i + 1 < scrittura.size(); i += 2)
            w.push_back(std::int16_t(std::uint8_t(scrittura[i]) | (std::uint8_t(scrittura[i + 1]) << 8)));
        return w;
    }
    QString Testo(int voce) const { return schermo->DatoComm(voce).Text(); }

    ecusim::CommutazioneSimulata commutazione{memoria};
    bool estesa = false;
    QPointer<Commutazione> schermo;
    std::optional<QByteArray> rifiuto;
    std::function<QByteArray(const QByteArray &)> lettura;   // what the line makes of the set's answer
    QList<int> codici;
    int primaRichiesta = 0;
};

} // namespace provacommutazione
