#pragma once
// The offline installation editor: the installation, breakpoint and injector values of a
// calibration file set on disk, with the readers, writers, change test and display routine
// of the online screen (ModoOffline selects the file set). FILE opens a set, SALVA saves it
// under a chosen name (KPW edition only), ESCI leaves asking first when there are changes:
// the offline editors' file cycle, with this editor's check, change test, reader and writer.
#include "screens/installation/VisualizzoImpianto.h"
#include "ecu/Parametri.h"
#include "files/CicloOffline.h"

#include "platform/forms/Forms.h"

#include <map>

namespace screens {

class ImpiantoOff : public platform::Form, public VistaImpianto, private files::EditorOffline
{
public:
    explicit ImpiantoOff(QWidget *parent = nullptr);

    // True when every value passes; the first bad one is marked (beep, red, focus).
    bool ControlloDati() override;
    // FILE: picks and reads a set.
    void TastoFileClick();
    // SALVA: true when the set was written.
    bool TastoSalvaClick();
    // ESCI: true when the editor closes.
    bool EsciClick();
    // Box 0 breakpoints, 1 injector, 2 none.
    void StatoAbilVideata(bool abilita, int box);
    void AproLimiti();
    void AproIniettore();
    void OKLimiti();
    void OkIniettore();
    bool FileCaricato() const { return fileCaricato_; }

    // VistaImpianto
    QStringList Voci(ControlloImpianto lista) const override;
    QList<int> DatiVoci(ControlloImpianto lista) const override;
    void ImpostoVoci(ControlloImpianto lista, const QStringList &voci) override;
    void Seleziono(ControlloImpianto lista, int posizione) override;
    void ImpostoTesto(ControlloImpianto casella, const QString &testo) override;
    void Abilito(ControlloImpianto controllo, bool abilitato) override;
    void Mostro(ControlloImpianto controllo, bool visibile) override;
    void Blocco(ControlloImpianto lista) override;

    // EditorOffline
    void Leggo(const QString &percorso) override;
    void NessunSet() override;
    void ControlloFallito() override;
    bool Cambiamenti() const override;
    files::MembriScritti Membri() const override { return {true, true}; }
    bool Scrivo(const files::FileTaratura &set) override;
    std::function<void()> ConservoCopie() override;
    QString PercorsoMostrato() const override;
    void MostroPercorso(const QString &percorso) override;
    void SalvataggioFallito() override;

    platform::CommandButton Esci, TastoFile, TastoSalva;
    platform::Label LabOP0, NomeFileSelezionato;
    platform::Frame BoxImpianto, BoxLimiti, BoxPInj;
    platform::CommandButton AvanzateImpianto, AvanzateIniettore;   // on BoxImpianto
    platform::ComboBox GPLMetano, IniezioneDiretta, TurboAsp, VarodexSemi, NCilindri, ListaIniettori, Pressostato,
        ListaSensMAP, ListaSensAcqua, ListaCommutatori, SegnaleTPS, SegnaleLambda1, SegnaleLambda2, PressBenzina,
        PWMPompa;
    platform::TextBox Cilindrata;
    platform::ControlArray<platform::Label> LTarImpianto{QStringLiteral("LTarImpianto")}, LabInj{QStringLiteral("LabInj")};
    platform::ControlArray<platform::TextBox> LimGiri{QStringLiteral("LimGiri")}, LimMAP{QStringLiteral("LimMAP")},
        LimTPS{QStringLiteral("LimTPS")}, ParInj{QStringLiteral("ParInj")};
    platform::CommandButton OKLimitiTasto, AnnullaLimiti, OkIniettoreTasto, AnnullaIniettore;

private:
    platform::ComboBox *Lista(ControlloImpianto c) const;
    void Dispongo();
    void Segno(QWidget &w);
    void Bit(ecu::ParametroCentralina &p, int bit, bool acceso);
    void ImpostoGestori();
    void ImpostoGestoriCaselle();
    // The pressure-switch row (caption and list) shown and enabled, or hidden and disabled.
    void MostroPressostato(bool visibile);
    // After an installer's fuel choice: the fuel's injectors and gas-pressure conditioning.
    void RicaricoPerCarburante();
    // An injector box's text: "#0.0" for 17, 18, 20; "#0.000" for 0 and 1 outside the 93
    // model; "#0" otherwise; right-aligned to the box's length.
    QString TestoIniettore(int campo, double valore) const;
    // CalcoloLimGiri, CalcoloLimMAP, CalcoloLimTPS: row 0, 1, 2.
    void CalcoloLimiti(int riga);

    static constexpr int LunghezzaLimite = 4, LunghezzaIniettore = 8;
    // The caption of the pressure-switch row among LTarImpianto.
    static constexpr int EtichettaPressostato = 6;

    std::map<ControlloImpianto, platform::ComboBox *> liste_;
    bool fileCaricato_ = false;
    files::CicloOffline ciclo_{*this};
};

// Registers the editor as the tuning option 0 offline.
void RegistroImpiantoOff();

} // namespace screens
