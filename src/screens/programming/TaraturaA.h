#pragma once
// The programming screen: the installer picks, from the calibration archive's tree, a
// parameter image and a map file of one leaf folder, and a software file suggested from the
// products file for the connected ECU (or another usable one), and says with three check
// boxes what goes to the ECU. The ECU box is usable only with a loader of level 14 or more;
// the loader box lies over it. The screen's timer CosaFaccio is the only place where its
// operations start; leaving goes through it too.
//
// Check boxes follow the screens' rule: a box's click behaviour runs only while the box is
// enabled, and the screen sets a box from code with the box disabled for the moment.
#include "ecu/programming/VideataProgrammazione.h"
#include "kline/Identificazione.h"
#include "platform/forms/FileControls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Timer.h"
#include "platform/forms/TreeView.h"
#include "screens/AperturaVideata.h"
#include "screens/AvanzamentoCorsa.h"

#include <memory>
#include <utility>
#include <vector>

namespace ecu::images {
struct IdentificativoNonScritto;
}

namespace screens {

// What the timer CosaFaccio is asked to do (Operazione).
namespace OperazioneTaratura {
constexpr int Nessuna = -1;
constexpr int ProgrammoCentralina = 1;
constexpr int ProgrammoCaricatore = 10;
constexpr int Esco = 99;
} // namespace OperazioneTaratura

// Loader level from which the ECU box may be used.
constexpr int LivelloCaricatoreMinimo = 14;
constexpr int IntervalloCosaFaccio = 150;

class TaraturaA : public platform::Form
{
public:
    explicit TaraturaA(QWidget *parent = nullptr);
    ~TaraturaA() override;

    // A node of the tree clicked (or Enter on the selected one).
    void ClickNodo(const QString &chiave);
    // A parameter file or a map file chosen with a double click or Enter. A parameter file
    // suggested no software because its blank identifier could not be replaced has the reason
    // on the status line.
    void SceltaParametri();
    void SceltaMappe();
    // The click behaviours of the three check boxes (nothing while a box is disabled).
    void ClickP_Software();
    void ClickP_Mappatura();
    void ClickProgCentralina();
    // The other usable software: the list shown, an entry taken, the list closed.
    void ClickAvanzate();
    void SceltaElencoSw();
    void ChiudoElencoSw();
    void AvvisoSenzaNome(const QStringList &percorsi);
    // The family, version and variant of the chosen software's name line.
    void VisualizzoVersione();
    // Esci, Esc and the window's close: leaving asked of the timer when nothing else is.
    // Refused while a programming run is in progress, with a beep and the reason on the
    // status line.
    void ChiedoUscita();
    // Programma and the loader box's ProgrammaC: the operation asked of the timer.
    void ClickProgramma();
    void ClickProgrammaC();
    // The loader box opened with the newest loader file of the model, and closed.
    void ClickAggCaricatore();
    void ClickAnnullaCar();
    // One tick of CosaFaccio.
    void EseguoOperazione();
    // The link's steps with this screen in front: a late answer, a failed connection
    // attempt, the session up again, and a negative answer of the band 100-199 given up.
    void TimeOutCollegamento(int codice);
    void TentativoFallito(int codice);
    void RipresaCollegamento(int codice);
    void RinunciaCorsa(int codice);
    // A programming run of this screen is under way: a request of the band in flight or
    // pending (the check routine's result is pending with no code in flight).
    bool CorsaInCorso() const;
    // The choice locked for a run: the tree, the file lists, the check boxes, Advanced and
    // its list, Programma, the loader buttons; the names keep showing the run's files. Given
    // back as it was once no run is in progress (the timer's tick looks).
    void BloccoScelta(bool bloccata);
    // The keys given to the Exit shown when no enabled control of the screen has them.
    void TengoTasti();
    bool SceltaBloccata() const { return !sbloccati_.empty() || bloccata_; }

    platform::TreeView LMappe;
    platform::FileListBox ListaOVQ, ListaMappature, ElencoCaricatori;
    platform::TextBox NomeOVQ, NomeMappature, NomeOVQSw;
    platform::CheckBox P_Software, P_Mappatura, ProgCentralina;
    platform::CommandButton Avanzate, Programma, AggCaricatore, ProgrammaC, AnnullaCar, Esci;
    platform::ListBox ElencoSw;
    platform::ControlArray<platform::Label> Versione{QStringLiteral("Versione")};
    platform::ControlArray<platform::Frame> BoxProg{QStringLiteral("BoxProg")};
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::Label Segnalazione1, SegnalazioneCar;
    platform::ListBox CosaProgrammo;
    platform::ProgressBar BarraPercentuale;
    platform::Timer CosaFaccio;
    // The run's status lines and its bar, readable and on screen for the whole run.
    screens::AvanzamentoCorsa Avanzamento;

    // The chosen leaf folder (relative to the program folder, "" unless a leaf is chosen), the
    // upper-case root of the chosen node, the software subfolder ("LIQUID\" or "").
    QString CartellaScelta;
    QString RadiceScelta;
    QString SottocartellaSoftware;
    // The hardware code the software was looked up by.
    QString CodiceCentralina;
    int Operazione = OperazioneTaratura::Nessuna;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CreoControlli();
    void ImpostoGestori();
    void ImpostoTesti();
    void Disposizione();
    void Apertura();
    // The tree filled with the last programming's folder, that folder's node chosen.
    void RiempioAlbero();
    // Both file lists at a folder under the program folder ("" for the program folder).
    void PuntoListe(const QString &cartella);
    // The names, the software list and the three boxes emptied, the lists at the program folder.
    void AzzeroScelta();
    // Whether the identified ECU is not the one met at the load (or at the last change), or
    // not the one a run was started for.
    bool AltraCentralina() const;
    bool AltraCentralina(const kline::IdentitaMemorizzata &prima) const;
    // Algorithm of the ECU programming's start and of the loader's.
    void AvvioProgrammazione();
    void AvvioCaricatore();
    // The refusal of the model-93 engine condition, told for the run the installer asked for.
    enum class CorsaRifiutata { Centralina, Caricatore };
    void RifiutoMotore(CorsaRifiutata corsa);
    // After the reconnection of a run another ECU answered: the run ends and the choice is
    // cleared as after any reconnection with another ECU.
    void CorsaAltraCentralina(const kline::CentralinaDiversa &altra);
    // After a reconnection with another ECU: the choice cleared, the tree filled again.
    void NuovaCentralina();
    void FuocoSu(int fuoco);

    // After the programming's reset, the ECU back or given up: the screen usable, then the
    // text that the programming is complete.
    void FineProgrammazione();
    // The refusal of leaving while a run is in progress.
    void RifiutoUscita();
    // The last Programma's refusal taken off the status line once another choice is made.
    void TolgoRifiuto();
    // The parameter file nome of the chosen folder is suggested no software, its blank
    // identifier not replaced: the reason on the status line, naming the file.
    void SoftwareNonSuggerito(const QString &nome, const ecu::images::IdentificativoNonScritto &rifiuto);

    // The ECU a run was started for.
    kline::IdentitaMemorizzata identitaCorsa_;
    // The controls the lock of a run disabled, with the state they had.
    std::vector<std::pair<QWidget *, bool>> sbloccati_;
    bool bloccata_ = false;
    bool rifiuto_ = false;   // Segnalazione1 shows the refusal of the checks

    // What the programming runs show on this screen.
    class Vista;
    std::unique_ptr<Vista> vista_;
    // Last: made once the members above are, gone before them.
    screens::AperturaVideata<TaraturaA> apertura_;
};

// Registers the screen under "TaraturaA" for the programming option 0 and its resumption
// step (screen 20).
void RegistroTaraturaA();

// The screen when it is loaded.
TaraturaA *TaraturaAAperta();

} // namespace screens
