#pragma once
// The diagnostics screen (screen 31, online only): the ECU's fault memory in a grid (code,
// name, type, state with a coloured cell), the context and the repair guide of the code
// selected, the count, and the buttons to read the memory again, clear it, write the
// diagnostic report and leave. It also holds the diagnostic calibration panel BoxCal, opened
// by Calibrazione over the fault view: the list of the codes that apply to the installation,
// checked when enabled, the defaults and all-off actions, and OK, which saves the calibration
// into the working image (TaratureDiagnosi.h) or, answered No, puts back what this opening
// read, in the image too when the panel saved into it meanwhile. The panel sends nothing to
// the ECU: the saved calibration reaches it with the next ECU-image save, which leaving
// opens after a save with changes; until then the message line says so, also at a later
// opening. The panel's two boxes, BoxDati (one code,
// opened by Avanzate) and BoxAggiuntivi (the additional parameters, opened by PAggiuntivi),
// sit inside it: each takes its code from CodiceSelezionato and holds the panel with
// BloccoPannello while it is open.
//
// Its start list reads the installation set (0x21 0xC5, after which the foreseen codes are
// worked out) and the fault list (0x18) at code 700; the list answer asks at once for the
// context of the first code (0x17, 701), or of every code in turn for the report (703); the
// clearing is 0x14 at 702. The answers go to LeggoListaErrori (0x58), LeggoContestoErrore
// (0x57) and GestiscoCancellazioneErrori (0x54), which act only at their own codes.
#include "diagnostics/AccessoCalibrazione.h"
#include "diagnostics/BoxDiagnosi.h"
#include "diagnostics/MemoriaGuasti.h"
#include "diagnostics/TaratureDiagnosi.h"
#include "ecu/Videata.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Grid.h"
#include "screens/AperturaVideata.h"
#include "screens/AvvisoCatalogo.h"
#include "shell/RigaMessaggio.h"
#include "screens/TastieraVideata.h"

#include <QByteArray>

#include <optional>

namespace screens {

class Diagnostica : public platform::Form, public ecu::VideataParametri
{
public:
    explicit Diagnostica(QWidget *parent = nullptr);
    ~Diagnostica() override;

    // The answers, as the dispatcher hands them over (service first).
    void LeggoListaErrori(const QByteArray &risposta);
    void LeggoContestoErrore(const QByteArray &risposta);
    void GestiscoCancellazioneErrori(const QByteArray &risposta);

    // The buttons: MemErrori (the report), Rileggi, Cancella, Esci (also Esc and the shell's
    // closing of the screen).
    void Report();
    void Rileggo();
    void Cancello();
    void Esco();

    // The calibration panel: Calibrazione, a row checked or unchecked, AbilitoDisabilito(0)
    // defaults and (1) all off, TastoOK1; Esc leaves the panel with the calibration in memory
    // as it found it.
    void AproCalibrazione();
    void SpuntoCodice(int riga);
    void AzioneCodici(int indice);
    void ConfermoCalibrazione();
    void LascioCalibrazione();
    // The index in the table of the code of the selected row; -1 when none.
    int CodiceSelezionato() const;
    // A box open over the panel disables its list and buttons and hides OK; closed, gives
    // them back (the list as the software version allows) with the keyboard to the list.
    void BloccoPannello(bool bloccato);

    // The fault-code box (Avanzate): opened for the selected code, OK checks and takes the
    // fields into the tables, Annulla closes; outside the KPW edition it only shows them.
    void AproBoxDati();
    void ConfermoBoxDati();
    // A field the box's check refused, told: the fault code and the field, and its range or
    // the field it must not lie below.
    void RifiutoBoxDati(int campo, const diagnostics::CampiBox &campi);
    void ChiudoBoxDati();
    // The additional-parameters box (PAggiuntivi), the same way.
    void AproBoxAggiuntivi();
    void ConfermoBoxAggiuntivi();
    void ChiudoBoxAggiuntivi();

    // Link steps of the band 700-709.
    void TimeOutRichiesta(int codice);
    void RinunciaNegativa(int codice);

    // ecu::VideataParametri
    void Abilito() override;
    void TornoAlMenuPrincipale() override;

    // The ECU software version (characters 6 to 8 of the software identifier), worked out at
    // the load.
    int VersioneSoftware() const { return versioneSoftware_; }
    // Set by the calibration when it was changed and not discarded: leaving opens the save
    // screen.
    bool CalibrazioneCambiata = false;

    platform::Grid MappaErrori;
    platform::ControlArray<platform::Label> LabDia{QStringLiteral("LabDia")};
    platform::Label NErrori;
    platform::TextArea GuidaDiagnosi, ContestoAss;
    platform::Label Segnalazione1;
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::CommandButton Cancella, Rileggi, Esci, Calibrazione, MemErrori;
    // The calibration panel and its two boxes, hidden until the calibration opens.
    platform::Frame BoxCal, BoxDati, BoxAggiuntivi;
    platform::ControlArray<platform::Label> LabCal{QStringLiteral("LabCal")};
    platform::ListBox CalibraErrori;
    platform::ControlArray<platform::CommandButton> AbilitoDisabilito{QStringLiteral("AbilitoDisabilito")};
    platform::CommandButton Avanzate, PAggiuntivi, TastoOK1;
    platform::Label Segnalazione;
    // The fault-code box: fields 0..7 the characteristics, 8..12 the code's parameter slots.
    platform::Panel PicDis;
    platform::ControlArray<platform::Label> LabDati{QStringLiteral("LabDati")};
    platform::ControlArray<platform::Label> LabAgg{QStringLiteral("LabAgg")};
    platform::ControlArray<platform::Label> Umi{QStringLiteral("Umi")};
    platform::ControlArray<platform::Label> UmiT{QStringLiteral("UmiT")};
    platform::ControlArray<platform::TextBox> DatiDia{QStringLiteral("DatiDia")};
    platform::Label TempoRicErrore;
    platform::CheckBox AttivaBuzzer, AttivaRicommutazione, SpiaCheck;
    platform::CommandButton TastoOK, TastoAnnulla;
    // The additional-parameters box, one row per parameter index 1..34.
    platform::ControlArray<platform::Label> LabAggiuntivi{QStringLiteral("LabAggiuntivi")};
    platform::ControlArray<platform::Label> DuePuntiAgg{QStringLiteral("DuePuntiAgg")};
    platform::ControlArray<platform::Label> UmiAgg{QStringLiteral("UmiAgg")};
    platform::ControlArray<platform::TextBox> DatoAgg{QStringLiteral("DatoAgg")};
    platform::CommandButton TastoOKA, TastoAnnullaA;

private:
    void CreoControlli();
    void ImpostoGestori();
    void ImpostoTesti();
    void Apertura();
    void Disposizione();
    // The count at the right of its label, as wide as its text.
    void DispongoConteggio();
    void CambioRiga();
    void RestringoSelezione();
    void InvioContesto(int indice, int codice);
    void FineScambio();
    void FineReport(const QString &messaggio);
    // The report written, with its file; not written, with its file and the system's reason
    // of its error number.
    QString TestoReportScritto() const;
    QString TestoReportNonScritto(const diagnostics::ReportNonScritto &nonScritto) const;
    // While the fault list is read the message line says so, until the list is in (or its
    // request is given up).
    void AvvisoLettura();
    bool InLettura() const;
    // The list read again (avviso: with the reading notice on the line).
    void LeggoLista(bool avviso);
    // The message line: the lasting message of the opening (why the calibration cannot be
    // read, or that a saved calibration waits for the ECU), over which an exchange tells its
    // outcome until what it reports is over: a later read of the list ends it (a clearing
    // left unanswered lasts through the read it announces), a context answered ends the one
    // that asked for a context.
    enum class FineAvviso { Lettura, DopoRilettura, Contesto };
    // The messages of Segnalazione1 a later answer decides on.
    enum class Messaggio { Lettura };
    QString MessaggioFisso() const;
    void AvvisoScambio(const QString &testo, FineAvviso fine = FineAvviso::Lettura,
                       std::optional<Messaggio> tipo = std::nullopt);
    void MostroMessaggioFisso();
    void FineAvvisoScambio(bool lettura);
    void FuocoGriglia();
    QString Testo(const QString &chiave) const;
    void CreoPannello();
    void DisponoPannello();
    void SpunteDaTabella();
    bool SalvoCalibrazione();
    // The outcome of a save or restore of the working image: true when it went, otherwise
    // told in the panel.
    bool EsitoImmagine(const diagnostics::EsitoSalvataggio &esito);
    void ChiudoCalibrazione();
    bool PannelloAbilitato() const;
    void CreoBox();
    void ImpostoGestoriBox();
    void ImpostoTestiBox();
    void TastoCampo(int &tasto, platform::TextBox &campo, double minimo, double massimo, bool meno);
    void MostroTempo(bool ricalcolo);
    void MostroBox(platform::Frame &box, platform::CommandButton &ok, platform::CommandButton &annulla, int larghezza,
                   int alto);

    int versioneSoftware_ = 0;
    bool primaDisposizione_ = true;
    bool chiusura_ = false;
    // A request of the screen keeps it disabled until its answer has been handled; the
    // control that had the keyboard then gets it back (the grid asks for nothing then).
    screens::TastieraVideata tastiera_{*this};
    // The grid given the keyboard by the screen itself, after the context it would ask for.
    bool fuocoSenzaContesto_ = false;
    // Context requests in a row that the ECU never answered (since the installer last asked).
    int contestiSenzaRisposta_ = 0;
    // The exchange message on the line, and when it goes.
    std::optional<FineAvviso> avviso_;
    shell::RigaMessaggio<Messaggio> riga1_{Segnalazione1};
    // Cancella's enabled state when the panel opened, given back when it closes.
    bool StatoTastoCancella = false;
    // The code of the open fault-code box, and the fuel column both boxes took at opening.
    int codiceBox_ = -1;
    int carburanteBox_ = 0;
    // The working image's diagnosis area as this opening read it, whether it then held a
    // calibration saved and not yet written back to the ECU (DiagnosiModificata), and whether
    // the panel has saved into it since: the answer No puts the area back as it was read.
    std::optional<diagnostics::AreaDiagnosi> areaLetta_;
    bool diagnosiModificataLetta_ = false;
    // Why the calibration could not be read from the working file (its file and line), "" when
    // it was read or the file is not to blame.
    QString calibrazioneNonLetta_;
    bool salvataInApertura_ = false;
    // The calibration in memory when the panel last opened.
    std::optional<diagnostics::CalibrazioneInMemoria> apertaCon_;
    // Why the calibration stays closed on this ECU, when the screen can tell (the catalogue
    // that says whether it may be changed does not open).
    std::optional<diagnostics::CalibrazioneChiusa> chiusa_;
    // The sensor codes' values come from the sensor catalogue: one that does not open is told,
    // once an opening.
    screens::AvvisoCatalogo catalogo_{"CATALOGO_ILLEGGIBILE_DIAGNOSI"};
    // Last: made once the members above are, gone before them.
    screens::AperturaVideata<Diagnostica> apertura_{*this, {screens::PostoUscita(*this, [this] { Esco(); })}};
};

constexpr int CodiceDiagnostica = 31;

// The screen in front, or nullptr.
Diagnostica *DiagnosticaAperta();

// Registers the screen under "Diagnostica" (diagnostics option 3) with its link steps and
// its answer handlers 0x58, 0x57 and 0x54.
void RegistroDiagnostica();

} // namespace screens
