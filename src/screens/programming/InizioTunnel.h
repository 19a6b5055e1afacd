#pragma once
// The first step of the guided installation: the installer chooses the kind of installation
// (LPG, CNG or LIQUID, or the direct injection of the TKR models) and the ECU software (the
// standard one of this ECU, or another from the products file), and INVIA writes the factory
// start calibration into the ECU, with its software when the ECU runs another one. The run
// goes under the codes 800 to 899 through the link's answer handlers: security access, tester
// identity and date, twelve clearing writes, the start map's writes, the erase and the
// download, the check routine, the reset; after the reconnection the whole parameter area and
// the maps are read back into the working files, and the next guided step opens.
//
// The screen opens at once: until the ECU's identification has arrived its choice and INVIA
// wait, with a text that says so; ESCI works throughout, except from the first clearing write
// to the reset answer, while the ECU must not be left half programmed.
//
// The identity of the ECU is kept when the run starts: a reconnection to another ECU ends the
// run with nothing more written or read back.
#include "programming/AvvioTaratura.h"

#include "kline/Identificazione.h"
#include "platform/forms/Forms.h"
#include "screens/AperturaVideata.h"
#include "screens/AvanzamentoCorsa.h"
#include "screens/TastieraVideata.h"

#include <memory>

namespace screens {

class InizioTunnel : public platform::Form
{
public:
    explicit InizioTunnel(QWidget *parent = nullptr);
    ~InizioTunnel() override;

    // The rest of the load, once the identification is known: the products section, the
    // fuel options by edition, the loader check.
    void Identificazione();

    // The clicks.
    void ClickCarburante(int indice);
    void ClickDirectInj();
    void ClickTipoSW(int indice);
    void ClickListaSW();
    void ClickAvanzate();
    void ClickTastoOK();
    void ClickInviaTar();
    void ClickEsciTar();

    // Whether ESCI may leave now: not while the ECU is between its first clearing write and
    // the reset answer.
    bool UscitaPermessa() const;
    // The fuel chosen (Nessuno when no option is).
    programming::Carburante CarburanteScelto() const;

    // The link's steps with this screen in front.
    void TimeOutCollegamento(int codice);
    void RipresaCollegamento(int codice);
    void RinunciaCorsa(int codice);
    // The end of the map read-back: the next guided step.
    void FineLettura();

    platform::Frame BoxTipo, BoxSW;
    platform::ControlArray<platform::OptionButton> GPLMetano{QStringLiteral("GPLMetano")};
    platform::ControlArray<platform::OptionButton> DirectInj{QStringLiteral("DirectInj")};
    platform::ControlArray<platform::OptionButton> TipoSW{QStringLiteral("TipoSW")};
    platform::ListBox ListaSW, ListaLab;
    platform::ControlArray<platform::Label> VersioneS{QStringLiteral("VersioneS")};
    platform::ControlArray<platform::Label> Versione{QStringLiteral("Versione")};
    platform::Label Segnalazione2;
    platform::CommandButton TastoOK, Avanzate, InviaTar, EsciTar;
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::Label Segnalazione, Segnalazione1;
    platform::ProgressBar BarraLettura;
    // The run's texts and its bar, readable and on screen from the security access to the
    // end of the read-back.
    screens::AvanzamentoCorsa Avanzamento;

    // The screen's state: the product section and file, the software folder, file and key chosen.
    QString SezioneProdotto;
    QString FileProdottiScelto;
    QString CartellaSoftware;
    QString SoftwareScelto;
    QString ChiaveSoftware;

private:
    void CreoControlli();
    void ImpostoTesti();
    void Disposizione();
    void AggiornoTitolo();
    // The six name labels from a software file's name line; false (labels cleared) when it
    // has none.
    bool MostroNome(const QString &nomeFile);
    void PuliscoNomi();
    void NascondoBarra();
    // The keyboard on the choice: the fuel option chosen, else the first one offered, else the
    // buttons.
    void FuocoScelta();
    // A run given up on this screen: the download file closed, the write queue stopped, the
    // texts, the bar hidden, the screen and ESCI enabled.
    void FineCorsa(const QString &testo1);

    class Vista;
    class VistaLettura;
    std::unique_ptr<Vista> vista_;
    std::unique_ptr<VistaLettura> vistaLettura_;
    screens::TastieraVideata tastiera_;
    bool identificata_ = false;
    kline::IdentitaMemorizzata identitaAvvio_;
    // Last: made once the members above are, gone before them.
    screens::AperturaVideata<InizioTunnel> apertura_;
};

// Registers the screen under "InizioTunnel" with its link steps (screen 24), the give-up of
// the codes 800 to 899 and the end of its read-back.
void RegistroInizioTunnel();

// The screen when it is loaded.
InizioTunnel *InizioTunnelAperta();

} // namespace screens
