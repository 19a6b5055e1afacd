#pragma once
// The online save screen (screen 21): before the installer leaves the work on the connected
// ECU (another function group, some menu options, the switch to offline, the exit) and at two
// steps of the guided installation, the working image is filed into the user archive as a
// calibration set, in a brand, model and ECU folder picked in the archive tree or typed.
//
// The opener writes the hidden labels LabMenu (the menu code: a function group, 90 the switch
// to offline, 99 the end of the program, "" in the guided installation) and OpzMenu (a tuning
// option to open afterwards, or ""). The ECU status 0x21 0xA7 is polled every 250 ms: SALVA
// and NO are usable only while the ECU allows a save (on model 93 with the engine state below
// 2). SALVA checks the choice, files the set (SalvataggioOnline.h) and then writes it back
// into the ECU: SeInvio locks the choice, the PossoProg tick (200 ms) starts the run under the
// codes 600 to 699 once the link is up and the ECU ready. The run is programming's
// InvioSalvataggio: the screen starts it, shows what it tells (AvvisoInvio) and asks the
// installer; the answer handlers of the programming group carry it and show it here through
// ecu::VideataProgrammazione. A working file that is not whole files nothing and sends
// nothing: Segnalazione1 names the file and what is wrong with it until the next SALVA looks
// again.
//
// A write-back that does not complete (an answer lost, a write refused: the screen names which
// and why) brings the choice buttons back with the set's folder and names kept and locked:
// SALVA files the same set again from the working images, without the overwrite question,
// and writes it back; NO and ANNULLA leave without it. Without the security-access key SALVA
// files and sends nothing and says so on the main message line, which the save gate leaves
// alone.
#include "ecu/AperturaVideata.h"
#include "ecu/Videata.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Timer.h"
#include "platform/forms/TreeView.h"
#include "programming/InvioSalvataggio.h"
#include "screens/archive/SceltaArchivio.h"
#include "shell/RigaMessaggio.h"

#include <QSize>

#include <functional>
#include <memory>

namespace screens {

constexpr auto NomeSalvaORB = "SalvaORB";

class SalvaORB : public platform::Form, public ecu::VideataParametri
{
public:
    explicit SalvaORB(QWidget *parent = nullptr);
    ~SalvaORB() override;

    void SalvaFClick();
    // The menu code of LabMenu read as a number (its leading digits; "" reads 0), and whether
    // OpzMenu holds an option number.
    int CodiceMenu() const;
    bool OpzioneMenu() const;
    bool MappaSalvata() const { return mappaSalvata_ != 0; }
    int PassoCorrente() const { return passoCorrente_; }
    const QString &PercorsoBase() const { return scelta_.PercorsoBase(); }
    SceltaArchivio &Scelta() { return scelta_; }
    // The tree filled again (a reconnection during the choice).
    void RiempioAlbero();
    // The layout for the current size.
    void Disposizione();

    // ecu::VideataParametri: the save gate on every status answer.
    void StatoCentralina(const std::array<std::int16_t, 11> &stato) override;
    void Abilito() override;

    // The phases of the write-back.
    using Fase = programming::FaseInvio;
    Fase FaseCorrente() const { return invio_.FaseCorrente(); }
    // The write-back run of this screen.
    programming::InvioSalvataggio &Invio() { return invio_; }

    platform::TreeView LMappe;
    platform::TextBox NomeMarca, NomeModello, NomeCentralina, NomeOrbMod;
    platform::Label LabEste;
    platform::ListBox ListaOVQ1;
    platform::ControlArray<platform::Label> LabSF{QStringLiteral("LabSF")}, DuePunti{QStringLiteral("DuePunti")};
    platform::Label Segnalazione, Segnalazione1;
    platform::ProgressBar BarraPercentuale;
    platform::CommandButton SalvaF, NoF, EsciF, Esci, TastoOK, AvantiTar, IndietroTar;
    platform::Timer PossoProg;
    platform::Label LabMenu, OpzMenu;

private:
    void CreoControlli();
    void Apertura();
    void ImpostoTesti();
    void ImpostoCicloStato();
    void EsciFClick();
    // The checked choice; false with its message shown when it is incomplete or a name
    // cannot be used.
    bool ControlloScelta(SceltaArchivio::Scelta &scelta);
    // The set filed after the overwrite question; false when it stays in the choice.
    bool ScrivoSet(const QString &base);
    // The working image filed at base (sostituisco: as a confirmed overwrite); false, with
    // its message shown, when it stays in the choice.
    bool ArchivioSet(const QString &base, bool sostituisco);
    // The sets whose ECU values the working files may not hold, named and asked about before
    // anything is filed or sent (No by default); true when the save goes on.
    bool ConfermoIncerti();
    // The security-access key missing: said on the message line the save gate leaves alone.
    void ChiaveMancante();
    void SeInvio();
    void EsciClick();
    void NoFClick();
    void TastoOKClick();
    void AvantiTarClick();
    void IndietroTarClick();
    // What the write-back tells, shown.
    void MostroInvio(const programming::AvvisoInvio &avviso);
    // The run's end back to the menu group: the end's text and OK.
    void FineMenu(const programming::AvvisoInvio &avviso);
    // The buttons of the end hidden, the screen enabled.
    void NascondoTastiFine();
    // The run's line emptied, its bar reset and hidden.
    void SvuotoCorsa();
    // The menu behind the screen shown again; enabled again when asked, or unless the program
    // ends or a tuning option follows.
    void RidoMenu(bool menuAbilitato = false);
    // The screen unloaded, the menu given back (RidoMenu).
    void Scarico(bool menuAbilitato = false);
    // The guided installation's question before leaving it; true when it is left.
    bool LascioGuidata();
    // The choice buttons back after a failed run (the tree and the names stay locked).
    void TastiScelta();
    // The status line of the run; from the date's confirmation on (the clearing writes
    // change the ECU) the way out is locked until the run ends.
    void TestoCorsa(const QString &testo);
    platform::CommandButton &TastoUscita() { return guidata_ ? EsciF : Esci; }

    // What Segnalazione1 tells in the choice, by what ends it.
    enum class Motivo {
        Nessuno,
        Suggerimento,   // the choice not complete: gone once the four names are filled in
        Carburante,     // no fuel folder chosen: gone once one is
        Stato,          // the engine running (the save gate): gone once the ECU allows the save
        Scelta,         // the folder or a name cannot be used: gone once the installer changes the choice
        Ecu,            // the ECU refused what No asked: gone at the next Save or No
        Lavoro,         // a working file not whole, nothing filed: gone at the next Save, which checks it again
    };
    struct TestoMotivo
    {
        QString testo;
        Motivo tipo = Motivo::Nessuno;
    };
    void MostroMotivo(const QString &testo, Motivo tipo);
    // The kind of what Segnalazione1 shows (Nessuno once another text took its place).
    Motivo MotivoMostrato() const;
    void TolgoMotivo();
    // The installer changed the folder or a name: a reason about them is over.
    void SceltaCambiata();

    class Vista;
    friend class Vista;
    std::unique_ptr<Vista> vista_;
    SceltaArchivio scelta_;
    qint16 mappaSalvata_ = 0;
    TestoMotivo motivo_;
    // The messages of Segnalazione a later click decides on.
    enum class Avviso { ChiaveMancante };
    shell::RigaMessaggio<Avviso> riga_{Segnalazione};
    shell::RigaMessaggio<Motivo> riga1_{Segnalazione1};
    // The reason the save gate's engine text covers, shown again once the ECU allows.
    TestoMotivo motivoSospeso_;
    // A set of this showing was filed and handed to the write-back (the choice locked since):
    // SALVA after a failed run writes that set again.
    bool setArchiviato_ = false;
    int passoCorrente_ = 0;
    bool guidata_ = false;
    programming::InvioSalvataggio invio_;
    // Last: made once the members above are, gone before them.
    ecu::AperturaVideata<SalvaORB> apertura_;
};

// The screen in front when it is SalvaORB; nullptr otherwise.
SalvaORB *SalvaORBAperto();

// Where the screen leaves to; the menu layer sets them. Without them leaving only closes the
// screen.
struct UsciteSalvaORB
{
    std::function<void(int gruppo)> AproGruppo;     // a main-menu group
    std::function<void(int opzione)> AproOpzione;   // a tuning option online
    std::function<void()> PassoOffline;             // the link dropped, the program offline
};
void ImpostoUsciteSalvaORB(UsciteSalvaORB uscite);

// Registers the screen under "SalvaORB" and its link steps (the tree filled again after a
// reconnection in the choice phase).
void RegistroSalvaORB();

} // namespace screens
