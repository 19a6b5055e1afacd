#pragma once
// The installation frame both installation screens carry, online and offline: the choice
// rows in two columns, the displacement field, the breakpoint box and the injector box that
// open over the frame, and the message line under it. Both screens show the same things
// with the same words; what differs (the choices' effects, the enabling rules, the texts'
// section, which injector fields are typed) is the screen's own.
//
// The frame owns the editing of its fields: a typed value outside what its record and its
// word allow is refused when the field is left (beep, red, the focus kept, the allowed range
// on the message line); the boxes' OK buttons check their fields before anything is stored;
// ControlloDati checks the whole set before a save.
#include "ecu/Parametri.h"
#include "platform/forms/Forms.h"
#include "screens/AvvisoCatalogo.h"
#include "screens/installation/Impianto.h"
#include "screens/installation/VisualizzoImpianto.h"
#include "shell/RigaMessaggio.h"

#include <QString>

#include <optional>
#include <vector>

namespace screens {

// The geometric fill of a breakpoint row's middle fields between its first and its last:
// the steps grow by q (1.15 for engine speed, 1.05 for pressure and throttle), each field
// built on the rounded one before; nothing when an end does not read as a number.
constexpr double RapportoLimitiGiri = 1.15;
constexpr double RapportoLimitiPressione = 1.05;
void CalcoloLimiti(platform::ControlArray<platform::TextBox> &riga, double q);

class TelaioImpianto : public VistaImpianto
{
public:
    // The rows are made on the form: with conGiri (online) the RPM-signal row is row 13 and
    // the petrol-pressure and PWM-pump rows 14 and 15, without it 13 and 14.
    TelaioImpianto(platform::Form &form, bool conGiri);
    ~TelaioImpianto() override;

    // Box numbers of StatoAbilVideata.
    static constexpr int BoxNumeroLimiti = 0;
    static constexpr int BoxNumeroIniettori = 1;

    // False: the screen's choices and buttons disabled and the box shown; True: restored by
    // the screen's rules and the box hidden.
    virtual void StatoAbilVideata(bool stato, int box) = 0;

    // The checks before a save, in the order of the installation's rules: the first bad value
    // is marked (its box opened, beep, red, focus) and told on the message line; false then.
    bool ControlloDati();
    // The message of the last refusal ("" when none), for a screen that tells it in a box.
    const QString &UltimoErrore() const { return ultimoErrore_; }

    // What the message line shows: a value refused (Avviso, taken away by PulisoAvviso), the
    // installation locked by the ECU, the missing engine-speed signal.
    enum class Messaggio { Rifiuto, Blocco, MappaGiri };

    // Breakpoint box: opened filled from the records, the first field focused; OK wants a
    // number in every field shown, fills and stores the rows as they stand (ControlloDati
    // refuses a row out of range or not rising); Annulla closes storing nothing. Both give
    // the focus back to AvanzateImpianto.
    void AproLimiti();
    bool ConfermoLimiti();
    void ChiudoLimiti();
    // Injector box: opened filled from the record, the first field that can be typed
    // focused; OK checks and stores the typed fields and realigns the injector list; closing
    // gives the focus to the injector list.
    void AproIniettori();
    bool ConfermoIniettore();
    void ChiudoIniettori();

    // VisualizzoDatiImpianto on this frame. Its quiet selections disable and enable the
    // lists in turn, which would move the focus along them: the focus is taken off first and
    // the control that had it gets it back.
    void VisualizzoTelaio(const QString &codiceHardware);
    // Lays the visible rows out in two columns (no empty row) and sizes the frame, each
    // list at least as wide as its longest item.
    void DispongoTelaio();
    // The captions of the frame, its boxes and their buttons from the screen's section.
    void ImpostoTestiTelaio(const QString &sezione);
    // The controls of the frame, then those given, in the order the Tab key visits them.
    void OrdinoTabulazione(std::initializer_list<QWidget *> seguenti);

    // A refused field: beep (unless told not to), red background, the focus.
    static void SegnoCampo(QWidget &campo, bool beep = true);
    // A field left empty that must be filled: beep, the field named on the message line (a
    // list: choose an item; the displacement: its range) and the focus on it; false.
    bool CampoMancante(ControlloImpianto campo);
    // A catalogue lookup of this opening that failed (the lists it fills stay empty, nothing
    // is taken from it) is told once, naming the file and the reason; the screen calls it
    // after its lookups.
    void SegnaloCatalogo() { catalogo_.Segnalo(); }

    // The message line.
    void Avviso(const QString &testo);
    // A field taken after a refusal: the refusal's message goes from the line.
    void PulisoAvviso();

    // VistaImpianto
    QStringList Voci(ControlloImpianto lista) const override;
    QList<int> DatiVoci(ControlloImpianto lista) const override;
    void ImpostoVoci(ControlloImpianto lista, const QStringList &voci) override;
    void Seleziono(ControlloImpianto lista, int posizione) override;
    void ImpostoTesto(ControlloImpianto casella, const QString &testo) override;
    void Abilito(ControlloImpianto controllo, bool abilitato) override;
    void Mostro(ControlloImpianto controllo, bool visibile) override;
    void Blocco(ControlloImpianto lista) override;

    platform::Frame BoxImpianto;
    platform::ComboBox GPLMetano, IniezioneDiretta, TurboAsp, VarodexSemi, NCilindri, ListaIniettori,
        ListaSensMAP, ListaSensAcqua, ListaCommutatori, ListaGiri, SegnaleTPS, SegnaleLambda1, SegnaleLambda2,
        Pressostato, PressBenzina, PWMPompa;
    platform::TextBox Cilindrata;
    platform::ControlArray<platform::Label> LTarImpianto{QStringLiteral("LTarImpianto")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> UMis{QStringLiteral("UMis")};
    platform::CommandButton AvanzateImpianto, AvanzateIniettore;
    platform::Label Segnalazione;

    platform::Frame BoxLimiti;
    platform::ControlArray<platform::Label> LabLG{QStringLiteral("LabLG")}, LabLM{QStringLiteral("LabLM")},
        LabLT{QStringLiteral("LabLT")};
    platform::ControlArray<platform::TextBox> LimGiri{QStringLiteral("LimGiri")}, LimMAP{QStringLiteral("LimMAP")},
        LimTPS{QStringLiteral("LimTPS")};
    platform::CommandButton OKLimiti, AnnullaLimiti;

    platform::Frame BoxPInj;
    platform::ControlArray<platform::Label> LabInj{QStringLiteral("LabInj")}, MisInj{QStringLiteral("MisInj")};
    platform::ControlArray<platform::TextBox> ParInj{QStringLiteral("ParInj")};
    platform::Label EspInj;
    platform::CommandButton OkIniettore, AnnullaIniettore;

    // Index of the colon label of LTarImpianto label i.
    static int IndiceDuePunti(int etichetta) { return 28 + etichetta; }
    // The caption index of a row's control (-1 when the frame has no such row).
    int EtichettaDi(ControlloImpianto controllo) const;

    static constexpr int LunghezzaLimite = 4;
    static constexpr int LunghezzaIniettore = 8;

protected:
    // The message line, written through its kinds.
    shell::RigaMessaggio<Messaggio> &RigaAvvisi() { return riga_; }
    // Which injector fields the installer may type (the others are shown disabled).
    virtual bool CampoIniettoreModificabile(int campo) const = 0;
    // After an accepted injector OK, before the box closes (the online screen's mark).
    virtual void IniettoreConfermato() {}
    // An injector field's text: its value in its display format, right-aligned in the box.
    QString TestoIniettore(int campo, double valore) const;
    platform::ComboBox *Lista(ControlloImpianto c);
    const platform::ComboBox *Lista(ControlloImpianto c) const;
    // The displacement as its box shows it, whole; nothing while the box holds no number.
    std::optional<double> CilindrataCasella() const;

    platform::Form &form_;

private:
    struct Riga
    {
        int etichetta;
        std::vector<QWidget *> controlli;   // the row is shown while one of them is
    };
    void CreoRighe();
    void CreoLimiti();
    void CreoIniettori();
    void ImpostoGestoriCampi();
    platform::ControlArray<platform::TextBox> &RigaLimiti(int riga);
    // What the fields of a breakpoint row may hold.
    Intervallo IntervalloLimite(int riga, int indice) const;
    QString NomeLimite(int riga, int indice) const;
    // Marks breakpoint i of a row: outside the KPW edition a middle one marks the first.
    void SegnoLimite(int riga, int indice, bool beep = true);
    // How a refused field is marked: by a check (beep, red, focus), while the focus leaves
    // it (beep and red; the focus goes on, the field stays marked), or after it left (red only).
    enum class Segno { Controllo, Validazione, Uscita };
    // Refuses a number outside the interval: mark, the allowed range on the message line;
    // false then.
    bool AccettoValore(QWidget &campo, const QString &nome, double valore, const Intervallo &ammesso,
                       const QString &formato, Segno segno = Segno::Controllo);
    void AvvisoFuoriIntervallo(const QString &nome, const Intervallo &ammesso, const QString &formato);
    void AvvisoCrescente(const QString &nome);

    bool conGiri_;
    AvvisoCatalogo catalogo_{"CATALOGO_ILLEGGIBILE"};
    QString sezione_;
    QString ultimoErrore_;
    shell::RigaMessaggio<Messaggio> riga_{Segnalazione};
    // The field the message line names as empty, while it does.
    const QWidget *campoAvviso_ = nullptr;
    std::vector<Riga> righe_;
};

} // namespace screens
