#pragma once
// The whole program on the simulated ECU: a program folder with the delivered texts and
// catalogue and the demonstration delivery installed by the data update, every subsystem
// wired as the program's main wires it, the main window with its menu, and the simulated ECU
// of the main profile (as ecusim serves it) on the tests' fake line, the fake clock driving the
// link and the screens' own timers. The installer's hands are the keyboard: keys go to the
// control that has the focus, as typed.
#include "Ambiente.h"

#include "EcuSimulata.h"
#include "ImpiantoSimulato.h"
#include "LiveData.h"
#include "platform/forms/Form.h"
#include "platform/forms/Timer.h"
#include "screens/shell/MDISeqF.h"
#include "shell/Avvio.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace screens {
class MappaLight;
}

namespace provaguidata {

class BancoGuidato
{
public:
    // The program in the language given (the INI's LINGUA, its language file delivered).
    explicit BancoGuidato(const QString &lingua = QStringLiteral("INGLESE"));
    ~BancoGuidato();

    // The fake clock on by 10 ms: the link's timers, the bytes on the line, the screens' form
    // timers due, the posted events.
    void Passo();
    // Steps until fine holds or ms have passed; whether it holds.
    bool Avanzo(int ms, const std::function<bool()> &fine = [] { return false; });
    // A key typed (press and release) into the control that has the focus, or the active
    // window when none has it; then the events it posted.
    void Tasto(Qt::Key tasto, Qt::KeyboardModifiers modificatori = Qt::NoModifier);
    // Text typed into the control that has the focus.
    void Scrivo(const QString &testo);
    // A button pressed from the keyboard: Tab until it has the focus, then Space (the test
    // platform gives the buttons' Alt letters no shortcut).
    void Premo(QWidget &tasto);
    // The link brought up and the ECU's image read into the working files (F2, Shift+F1): true
    // once the installation screen the read opens is in front, enabled, the link free.
    bool LeggoImmagine();

    // The installer moves the car's changeover switch (ecusim's "light switch"): on the road of
    // an auto-mapping run the car goes to gas (1) or petrol (0) with it.
    void Commutatore(int posizione);
    // On the road of an auto-mapping run, on the light map in front: the car driven on to the
    // next stop (the fuel as the switch left it), true once the screen shows it; START of the
    // point the run waits for (attesa), once the error shown has settled on gas, true once the
    // run has reached dopo. Outside the guided installation the first START's map question is
    // answered with the current map.
    bool ProssimaTappa();
    bool PuntoLight(screens::MappaLight &light, int attesa, int dopo);

    // The screen in front and its registered name ("" for none).
    platform::Form *Fronte() const;
    QString NomeFronte() const;
    // The main window's caption.
    QString Titolo() const;
    // Seconds of the fake clock since the bench started.
    double Secondi() const;

    // What the questions answer: by default Yes to everything; each question is recorded, with
    // its default button.
    // RispondoDalBanco puts the bench's answers back after a test answered the program's own
    // boxes (provabox::RispostaBox).
    void RispondoDalBanco();
    std::function<int(const QString &testo)> risposta;
    QStringList domande;
    // The button each question had as its default (0 the first), in the order asked.
    QList<int> predefiniti;

    // The live run of the simulated ECU as a test sets it: the engine held at idle (ECU status
    // word 0 = 1), and from a moment on the throttle self-learning, the lambda threshold run
    // or the road of the on-road auto-mapping.
    std::optional<double> inizioTPS;
    std::optional<double> inizioLambda;
    ecusim::CorsaLambda corsaLambda;
    bool motoreAlMinimo = true;
    // The RPM signal's pulses over 30 injections when a test holds them (ecusim's "pulses");
    // otherwise the simulated ECU's own.
    std::optional<int> impulsi;
    // The play of the throttle pedal once pressed (ecusim's throttle learning): its rest that many
    // counts below the idle taken.
    int giocoTPS = 0;

    provalink::Ambiente ambiente;
    ecusim::EcuSimulata ecu;
    ecusim::ImpiantoSimulato impianto;
    provalink::Ponte ponte;
    shell::Avvio avvio;
    std::unique_ptr<screens::MDISeqF> finestra;
    QString consegna;   // the demonstration delivery's folder

private:
    void TimerForm();
    ecusim::ValoriLive Campione(int k);

    std::map<platform::Timer *, int> trascorsi_;
    double inizio_ = 0;
};

} // namespace provaguidata
