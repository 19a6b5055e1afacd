#pragma once
// The online actuator test (screen 7): one actuator of the kit driven at a time through the
// ECU (0x30 start 0x07, stop 0x00, state request 0x01 polled during the test, answers 0x70),
// and the injector switching settings (0x21 / 0x3B 0xCD: the injectors that take part and the
// delay between two of them), read at opening, written on every edit, and put back as they
// were read when the screen is left. The ECU status record 0xA7 is polled all along: status
// word 0 allows a start, word 5 lights the injector lamps.
//
// A stop whose answer is lost goes again once the link is up, up to kline::TentativiScrittura
// attempts. A stop the ECU refuses or never answers, and a start it does not answer, leave the
// actuator shown as driven with the stop offered again, told at once. Leaving with a driven actuator
// sends the stop first; after a stop the ECU did not confirm it asks first: the stop again,
// closing anyway, or staying. The screen never closes on an actuator it may have left driven
// without that choice. A poll lost while a test runs leaves the actuator shown driven, the stop
// offered, and the stop goes once the link is up; closing the main window during a test runs the
// leaving (its stop first) instead of closing the screen at once. A restore of the settings the
// ECU does not take keeps the screen open, told in its own words (its leaving asks nothing):
// refused, the screen shows the settings the ECU holds; never answered, what the ECU holds is
// not known. Leaving again sends it again.
#include "ecu/Videata.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Timer.h"
#include "screens/AperturaVideata.h"
#include "screens/ScrittureVideata.h"
#include "screens/TastieraVideata.h"
#include "screens/actuators/TabellaAttuatori.h"
#include "shell/Stato.h"

#include <QByteArray>

namespace screens {

class TestAttuatori : public platform::Form, public ecu::VideataParametri
{
public:
    explicit TestAttuatori(QWidget *parent = nullptr);
    ~TestAttuatori() override;

    // Start (F1) and stop (F5) of the chosen actuator.
    void Avvio();
    void Arresto();
    // Every answer 0x70 while the screen is in front.
    void GestiscoTestAttuatore(const QByteArray &payload);
    // Leaving asked (Esci, Esc, the close box): acted on by CosaFaccio.
    void ChiedoUscita();

    bool TestInCorso() { return !StartStop(0).Enabled(); }
    int AttuatoreScelto() const { return attuatoreScelto_; }
    int AzionePendente() const { return azionePendente_; }

    // Link steps.
    void TimeOutRichiesta(int codice);
    void RipresaCollegamento();
    void RinunciaNegativa(int codice);
    // A start or stop the ECU did not confirm left the actuator possibly driven.
    bool ForseAttivo() const { return forseAttivo_; }

    // ecu::VideataParametri
    void SetLetto(int lid) override;
    void StatoCentralina(const std::array<std::int16_t, 11> &stato) override;
    void Abilito() override;
    void TornoAlMenuPrincipale() override;

    platform::ControlArray<platform::Frame> BoxAttuatori{QStringLiteral("BoxAttuatori")};
    platform::ControlArray<platform::OptionButton> TestAttua{QStringLiteral("TestAttua")};
    platform::ControlArray<platform::CommandButton> StartStop{QStringLiteral("StartStop")};
    platform::Label StatoComm, ValRit, Segnalazione;
    platform::ControlArray<platform::CheckBox> Iniettore{QStringLiteral("Iniettore")};
    platform::ControlArray<platform::Label> LabInj{QStringLiteral("LabInj")};
    platform::ControlArray<platform::Label> Cilindro{QStringLiteral("Cilindro")};
    platform::ScrollBar ValRitardo;
    platform::CommandButton Esci;
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::Timer CosaFaccio;

protected:
    void closeEvent(QCloseEvent *evento) override;

private:
    void CreoControlli();
    void ImpostoGestori();
    void ImpostoTesti();
    void Apertura();
    void Disposizione();
    void SceltaAttuatore(int opzione);
    void Istruzioni(int motore, int commutatore);
    void ModificaImpostazioni(int iniettore);
    void InvioControllo(std::uint8_t controllo, int codice);
    bool MandoTestAttuatori(bool iniziali, int codice, int posizione);
    void EseguoAzione();
    void FineTest();
    void TornoAlMenu();
    QString Testo(const QString &chiave) const;
    QString Testo(const QString &chiave, const QStringList &valori) const;
    // A start or stop the ECU did not confirm: the actuator shown driven, the stop offered
    // again, the installer told (chiave with the reason).
    void MostroForseAttivo(const QString &chiave, const QString &motivo);
    // The chosen actuator in the installer's words.
    QString NomeAttuatore() const;
    // The stop that leaving sends first, under the exit code.
    void InvioStopUscita();
    // The settings put back as read; their confirmation closes the screen.
    void RipristinoImpostazioni();

    int attuatoreScelto_ = -1;
    int azionePendente_ = -1;
    // No status answer since the opening: a start is refused until the ECU tells its state.
    bool statoNoto_ = false;
    // The screen's own closing: the unload is not a leaving request.
    bool chiusura_ = false;
    // Settings at the time-out, kept over the re-read after the rebuild.
    int mascheraSalvata_ = -1, ritardoSalvato_ = -1, mascheraInizialeSalvata_ = -1, ritardoInizialeSalvato_ = -1;
    bool ripristino_ = false;
    // A stop (or start) the ECU did not confirm: the actuator may be driven.
    bool forseAttivo_ = false;
    // The leaving's stop is in flight.
    bool stopUscita_ = false;
    // The last leaving's restore of the settings was not taken (refused, or never answered):
    // the next leaving asks first, so that an ECU refusing it for good never holds the screen.
    bool ripristinoNonPreso_ = false;
    // The pending actions the timer runs once the link can send: leaving, a stop.
    static constexpr int AzioneUscita = 99, AzioneStop = 5;
    // Answers to the stop lost in a row, and the action that sends it again once the link is up.
    int stopPersi_ = 0;
    int stopDaRipetere_ = -1;
    // A request in flight keeps the screen disabled until its answer has been handled.
    TastieraVideata tastiera_{*this};
    // The outcome of the settings' writes.
    ScrittureVideata scritture_;
    // What the message line shows: the screen's own messages, and the line of the settings
    // not taken that SegnoSuRiga writes through its share.
    enum class Messaggio { StatoMotore, TestInCorso, NonPresi };
    shell::RigaMessaggio<Messaggio> riga_{Segnalazione};
    // Last: made once the members above are, gone before them.
    AperturaVideata<TestAttuatori> apertura_{*this};
};

constexpr int CodiceTestAttuatori = shell::CodiceVideata::TestAttuatori;

// The screen in front, or nullptr.
TestAttuatori *TestAttuatoriAperto();

// Registers the screen under "TestAttuatori" (diagnostics option 1) with its link steps and
// its answer handler 0x70.
void RegistroTestAttuatori();

} // namespace screens
