#pragma once
// The on-road auto-mapping screen (screen 18): tuning option 10 online and step 7 of the
// guided installation. At opening it shows the light line of the working files, reads the
// self-adaptivity enable byte and the light set (code 272) and then polls the two
// light-mapping live records 0x21 0xA8 / 0x21 0xA9 every 250 ms; the acquisition engine runs
// on the 0xA8 answers and drives the point frames, the messages and the run buttons through
// the screen's view (VisteLight.h). The run controls' decisions are headless
// (ComandiLight.h); this form applies them to its controls.
//
// Each write of the run and of the leaving is followed to its outcome (ScrittureVideata.h): a
// line the ECU refuses or does not answer (given up after the link's attempts) is told at once
// and M and Q marked in the line box while they differ from the ECU's. Leaving with M or Q
// changed asks: Yes writes the line (273) and, once the ECU has answered, saves the run into
// the working files with the line the ECU holds, telling what it did not take; No puts the ECU
// back to the line read at this opening, the working files untouched, and a restore the ECU
// does not take keeps the screen open with its message; a MAP sensor declared for the run is
// taken back first through the removal box. The screen closes on the confirmation of the last
// exit write, then asks for the ECU-image save outside the guided installation.
#include "platform/forms/Forms.h"
#include "screens/RifiutoFileLavoro.h"
#include "screens/ScrittureVideata.h"
#include "screens/AperturaVideata.h"
#include "screens/TastieraVideata.h"
#include "screens/automapping/VisteLight.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace shell {
class PulsantiGuidati;
}

namespace screens {

// A point lamp: a round indicator filled with its colour (0x00BBGGRR).
class PallinoLight : public platform::Control<QWidget>
{
public:
    explicit PallinoLight(QWidget *parent = nullptr);
    std::uint32_t Colore() const { return colore_; }
    void setColore(std::uint32_t colore);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::uint32_t colore_ = 0xFFFFFF;
};

class MappaLight : public platform::Form, public VistaMappaLight
{
public:
    explicit MappaLight(QWidget *parent = nullptr);
    ~MappaLight() override;

    // ---- VistaMappaLight ----
    void MostroApertura(ecu::AperturaMappaLight apertura) override;
    void MostroPassoFase(const ecu::PassoFase &passo) override;
    void ImpostoPulsantiA(bool guidata) override;
    void ChiudoUscita(bool guidata, bool chiedoSalvataggio) override;
    void MostroDatiA8(const DatiA8MappaLight &dati) override;
    bool AttendoSensoreMAP() const override;
    void ChiudoBoxNoMappa() override;
    void MostroDatiA9(const DatiA9Light &dati) override;
    void MostroCellaCommutatore(int cella) override;
    void MostroPunto(FramePunti frame, int punto, const QString &conteggio,
                     std::optional<std::uint32_t> colore) override;
    void MostroDatoG(int indice, const QString &testo) override;
    void MostroCorrezione(const QString &testo) override;
    void MostroErrore(const QString &testo, std::uint32_t sfondo) override;
    void MostroIndicazioneCommutatore(int n) override;
    void MostroSegnalazione(const QString &chiave) override;
    void MostroSegnalazione1(const QString &chiave) override;
    void MostroCompletamento(const QString &chiave) override;
    void AbilitoPulsante(PulsanteLight pulsante, bool abilitato) override;
    void MostroPulsante(PulsanteLight pulsante, bool visibile) override;
    QString TestoCilindrata() const override;
    int PosizionePercErr() const override;
    QString TestoErrore() const override;

    // ---- ecu::VideataParametri ----
    // VisualizzoDatiMappaLight: M and Q in the line box, the displacement in DatoCil(2).
    void VisualizzoDati() override;
    void Abilito() override;
    void Chiudo(bool guidata) override;
    void TornoAlMenuPrincipale() override;

    // True when M or Q differs from its saved copy.
    bool ControlloCambiamenti() const;
    // True while a run has started and not ended: leaving loses the points it has taken.
    static bool CorsaInCorso();
    // Asked before leaving in the middle of a run, naming how many points go, No the default;
    // true when the installer leaves (or no run is in progress).
    bool ConfermoUscitaCorsa();
    // The Esci sequence (also after AVANTI and INDIETRO); false when the installer cancelled
    // and the screen stays as it was.
    bool Uscita();
    // The last step of leaving: closed, or the removal box of a MAP sensor declared for the run.
    void EscoMappaLight();

    // Link steps: a late answer with the screen in front, a negative answer of codes 270..279.
    void TimeOutRichiesta(int codice);
    void RinunciaNegativa(int codice);

    // ---- controls ----
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> Labdc{QStringLiteral("Labdc")};
    platform::ControlArray<platform::Label> DatoDC{QStringLiteral("DatoDC")};
    platform::ControlArray<platform::Frame> BoxMappa{QStringLiteral("BoxMappa")};
    platform::ControlArray<platform::Label> LabAcq{QStringLiteral("LabAcq")};
    platform::ControlArray<platform::OptionButton> SelezionoB{QStringLiteral("SelezionoB")};
    platform::ControlArray<platform::OptionButton> SelezionoG{QStringLiteral("SelezionoG")};
    platform::ControlArray<PallinoLight> PallinoB{QStringLiteral("PallinoB")};
    platform::ControlArray<PallinoLight> PallinoG{QStringLiteral("PallinoG")};
    platform::ControlArray<platform::Label> NAcqB{QStringLiteral("NAcqB")};
    platform::ControlArray<platform::Label> NAcqG{QStringLiteral("NAcqG")};
    platform::Label Segnalazione, Segnalazione1;
    platform::Panel BoxTasti;
    platform::CommandButton TastoStart, Restart, TastoStop, Precedente;
    platform::ControlArray<platform::Label> LabTT{QStringLiteral("LabTT")};
    platform::ControlArray<platform::TextBox> DatoCil{QStringLiteral("DatoCil")};
    platform::ControlArray<platform::Label> UMis{QStringLiteral("UMis")};
    platform::CommandButton Commutatore;
    platform::PictureClip SequenzaComm, SequenzaCommHVP;
    platform::CommandButton Avanzate;
    platform::Frame BoxMolt;
    platform::ControlArray<platform::Label> DatoTT2{QStringLiteral("DatoTT2")};
    platform::ControlArray<platform::ProgressBar> BarraTT2{QStringLiteral("BarraTT2")};
    platform::ScrollBar ErrMax, DeltaPIni, PercErr;
    platform::Label DatoErrMax, PortataIni, LabPerc;
    platform::CommandButton OKErr, AnnullaErr;
    platform::Frame BoxRetta;
    platform::ControlArray<platform::Label> DatiG{QStringLiteral("DatiG")};
    platform::ControlArray<platform::Label> LabRetta{QStringLiteral("LabRetta")};
    platform::Label Datoig;
    platform::TextBox TOnInt;
    // Member controls come after the member frame that holds them, so they go first.
    platform::Frame BoxNoMappa;
    platform::Label Segnalazione2;
    platform::CommandButton OKCollegato, OKScollegato;
    platform::CommandButton Esci, EsciTar, AvantiTar, IndietroTar;

    // ---- form variables ----
    int PassoIniziale = 0;
    int FaseScelta = 1;
    bool SalvataggioScelto = false;

private:
    // TelaioMappaLight.cpp: the controls, their captions and the layout.
    void CreoControlli();
    void CreoBoxMolt();
    void CreoStrisceCommutatore();
    void ImpostoTesti();
    void Disposizione();
    void DisponoBoxMolt();

    // MappaLight.cpp
    void ImpostoGestori();
    void Apertura();
    void ClickStart();
    void ClickStop();
    void ClickPrecedente();
    void ClickRestart();
    void ClickSeleziono(bool gas, int indice);
    void ClickCommutatore();
    void ClickAvanzate();
    void ClickOKErr();
    void ClickAnnullaErr();
    void ClickOKCollegato();
    void ClickOKScollegato();
    void ClickEsciTar();
    void ClickAvantiTar();
    void ClickIndietroTar();
    // The removal box of a declared MAP sensor; Commutatore kept enabled per model on AVANTI.
    void MostroBoxRimozione(bool commutatoreAbilitato);
    // The option buttons disabled, hidden and cleared.
    void RitiroOpzioni();
    // The lamps and counters of the points AzzeroAcquisizioniLight clears.
    void AzzeroPunti(int primoBenzina, int ultimoGas);
    // The numeric boxes: trimmed on entry, filtered keys, reformatted when left.
    void GestoriCasella(platform::TextBox &casella, bool decimali, const char *formato, bool bianco);
    platform::CommandButton &Pulsante(PulsanteLight pulsante);
    QString Testo(const QString &chiave) const;
    QString Testo(const QString &chiave, const QStringList &valori) const;
    bool ModelloCommutatore() const;
    // The exit writes sent by invio (the line kept with Yes, or no correction and the line
    // read at this opening with No); once answered, the run saved with the line the ECU holds
    // (TermineUscita). False when a value does not fit (told, nothing sent).
    bool InvioUscita(const std::function<void()> &invio);
    void TermineUscita(ScrittureVideata::EsitoUscita esito);

    std::unique_ptr<shell::PulsantiGuidati> guidati_;
    TastieraVideata tastiera_{*this};
    // The working file refused at the opening: nothing is written to the ECU or the files.
    RifiutoFileLavoro rifiuto_;
    ScrittureVideata scritture_;
    bool chiusa_ = false;
    // Last: made once the members above are, gone before them.
    AperturaVideata<MappaLight> apertura_;
};

// The switch picture strips of the light screens, four cells each (lever on petrol, off,
// changing, on gas), and cell cella of a strip shown on the changeover button.
void CreoStrisceCommutatoreLight(platform::PictureClip &comm, platform::PictureClip &hvp);
void MostroCellaStrisciaLight(platform::CommandButton &commutatore, const platform::PictureClip &striscia, int cella);

// What an 0xA9 answer shows in the changeover values DatoTT2(0..4) and bars BarraTT2(0..1)
// of a light screen.
void MostroDatiA9Light(platform::ControlArray<platform::Label> &dato, platform::ControlArray<platform::ProgressBar> &barra,
                       const DatiA9Light &dati);

// Registers the screen under "MappaLight" (tuning option 10 online, guided step 7), its link
// steps (time-out of screen 18, negative answers of codes 270..279) and the map question
// "SceltaMappa" as a modal dialog.
void RegistroMappaLight();

// The screen in front, when it is this one.
MappaLight *MappaLightAperta();

} // namespace screens
