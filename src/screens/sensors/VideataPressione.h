#pragma once
// The form both online pressure-sensor calibration screens are built on: T_MAP for the
// manifold-pressure sensor and T_PressBenz for the petrol-pressure sensor. At opening it
// shows the set of the working file, reads it from the ECU and polls the calibration live
// record (0x21 0xC7 every 300 ms). The installer takes the live electrical value of each
// point (engine at idle, engine off) with Acquisisci and types its physical value; leaving
// computes the coefficients, saves the set into the working file and writes it to the ECU,
// whose confirmation closes the screen.
//
// What differs between the two screens is in their DescrizionePressione.
#include "ecu/Risposta.h"
#include "ecu/Videata.h"
#include "platform/forms/Forms.h"
#include "screens/AperturaVideata.h"
#include "screens/RifiutoFileLavoro.h"
#include "screens/ScrittureVideata.h"
#include "screens/sensors/Pressioni.h"
#include "shell/GestioneVideate.h"

#include <array>
#include <memory>
#include <optional>

namespace shell {
class PulsantiGuidati;
}

namespace screens {

struct DescrizionePressione
{
    SensorePressione sensore;
    const char *nome;           // the form's name and its language section
    const char *nomeLab;        // names of the caption, engine-speed caption and engine-speed
    const char *nomeLabTar;     // value arrays of the form
    const char *nomeDatiTar;
    const char *chiaveLab;      // language keys of their members, + index
    const char *chiaveLabTar;
    int grandezzaElettrica;     // the live quantity Acquisisci takes (ecu::Grandezza)
    bool rifiutoPuntiUguali;    // a point equal to the other one is refused
    bool puntiDaStatoMotore;    // the live engine state enables the frames
};

class VideataPressione : public platform::Form, public ecu::VideataParametri, public VistaTaratura
{
public:
    VideataPressione(const DescrizionePressione &descrizione, QWidget *parent);
    ~VideataPressione() override;

    SensorePressione Sensore() const { return descrizione_.sensore; }
    const DescrizionePressione &Descrizione() const { return descrizione_; }

    // True when both physical values are whole numbers a signed 16-bit word holds (0 to
    // 32767); otherwise the first bad box beeps, takes the focus with its value selected and
    // is told by its name with the range.
    bool ControlloDati();
    // The leaving sequence of Esci (also after AVANTI and INDIETRO); false when the screen
    // stays with nothing sent.
    bool Uscita();
    // Acquisisci of a point (Punto::Minimo, Punto::Spento).
    void AcquisiscoPunto(int punto);

    // The calibration live answer (0x61 0xC7) on this screen.
    void DatiTaratura(const ecu::Risposta &risposta);

    // Link steps: a late answer and a negative answer (a lost exit write goes again through
    // the link itself).
    void TimeOutRichiesta(int codice);
    void RinunciaNegativa(int codice);

    // VistaTaratura
    void MostroElettrico(int punto, const QString &testo) override;
    void MostroFisico(int punto, const QString &testo) override;
    void AbilitoPunto(int punto, bool abilitato) override;
    // The reason of greyed points on the screen's status line ([screen] "PUNTISPENTI.SENSORE",
    // "PUNTISPENTI.CATALOGO"); taken away again once the points may be used.
    void MostroPuntiSpenti(std::optional<MotivoPuntiSpenti> motivo) override;

    // ecu::VideataParametri
    void VisualizzoDati() override;
    void Abilito() override;
    void Chiudo(bool guidata) override;
    void TornoAlMenuPrincipale() override;

    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::ControlArray<platform::Label> Lab, LabTar, DatiTar;
    platform::Frame BoxMinimo, BoxSpento;
    platform::ControlArray<platform::Label> DatoEl{QStringLiteral("DatoEl")};
    platform::ControlArray<platform::Label> Mis{QStringLiteral("Mis")};
    platform::ControlArray<platform::Label> Legenda{QStringLiteral("Legenda")};
    platform::ControlArray<platform::CommandButton> Acquisisci{QStringLiteral("Acquisisci")};
    platform::ControlArray<platform::TextBox> DatoFis{QStringLiteral("DatoFis")};
    platform::Label Segnalazione_Minimo, Segnalazione_Spento, Segnalazione;
    platform::CommandButton Esci, EsciTar, AvantiTar, IndietroTar;

private:

    void CreoControlli();
    void ImpostoGestori();
    void ImpostoTesti();
    void Apertura();
    void Disposizione();
    // The coefficients computed and the set written; the file saved once the ECU has answered
    // (FineUscita), with what it took.
    bool SalvoEScrivo();
    bool InvioScrittura();
    void FineUscita(ScrittureVideata::EsitoUscita esito);
    platform::Frame &Box(int punto) { return punto == Punto::Minimo ? BoxMinimo : BoxSpento; }
    platform::Label &SegnalazionePunto(int punto)
    {
        return punto == Punto::Minimo ? Segnalazione_Minimo : Segnalazione_Spento;
    }
    QString Testo(const QString &chiave) const;
    QString Testo(const QString &chiave, const QStringList &valori) const;
    // A point's pressure in the installer's words: its caption and its frame's.
    QString NomeFisico(int punto) const;
    // A key typed in a point's physical box.
    void TastoFisico(int punto, int &tasto);
    // The refusal of a physical value in the installer's words, if the one rule of a typed value
    // refuses it (0 to 32767 in the sensor's unit, no minus sign, whole; with tasti the keys left
    // out of the box), or, for the MAP sensor, an idle pressure above the engine-off one.
    std::optional<QString> RifiutoFisico(int punto, bool tasti) const;

    DescrizionePressione descrizione_;
    // Per point: a key typed in its physical box was left out; that key was a minus sign.
    std::array<bool, 2> scartato_{false, false}, menoScartato_{false, false};
    std::unique_ptr<shell::PulsantiGuidati> guidati_;
    // The outcome of the set's write.
    // The working file refused at the opening: nothing is written to the ECU or the files.
    RifiutoFileLavoro rifiuto_;
    ScrittureVideata scritture_;
    // What the message line shows: the screen's own messages, and the line of the settings
    // not taken that SegnoSuRiga writes through its share.
    enum class Messaggio { PuntiSpenti, NonPresi };
    shell::RigaMessaggio<Messaggio> riga_{Segnalazione};
    // The focus has gone to the first value box the opening's read enabled.
    bool fuocoDato_ = false;
    // Last: made once the members above are, gone before them.
    AperturaVideata<VideataPressione> apertura_{*this};
};

// The pressure screen in front with that screen code, or nullptr.
VideataPressione *VideataPressioneAperta(int videata);

// Registers a pressure screen: its factory under its form name (the menu's tuning option and
// the guided step find it there), its link steps, the give-up of negative answers to its read
// and write, and its body of the calibration live answer.
void RegistroVideataPressione(const DescrizionePressione &descrizione, shell::FabbricaVideata fabbrica);

} // namespace screens
