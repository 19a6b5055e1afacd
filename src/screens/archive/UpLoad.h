#pragma once
// The image upload (screen 30, option 4 of the utilities, online with the link up): the whole
// calibration image of the connected ECU read afresh and filed in the user archive as a
// calibration set, in a brand, model and ECU folder picked in the archive tree or typed, under
// a typed set name.
//
// SALVA checks the choice (every name plain, the folder inside the archive), asks before a
// set of that name is replaced, makes the ECU folder and starts the read: on model 93 at once
// (refused while the engine state is not 0 and bit 0 of the second status word is set), on
// the other models once the ECU confirms the changeover command 0x3B 0xCE 0x00. The block
// reads (ecu/reading) fill the working files, parameter area first, then the maps; 200 ms
// after their end the timer Converto files them as the set's members and the working files
// go, so the tuning screens read the ECU again. A working file that is not whole is not filed:
// the screen names it and what is wrong with it.
//
// While the read runs the choice and SALVA are disabled (a second SALVA would restart it into
// the same files); EXIT stays usable and stops the read, saying that nothing was filed (EXIT
// again leaves): the request in flight is forgotten, so a late answer finds no read to go on
// with and is dropped. A missing or a negative answer ends the read with its reason (the
// ECU's refusal with its code) and the archive untouched; the read is not resumed after the
// link is rebuilt. A set that is not filed leaves the last save's folder and name as they
// were, for the save screens to propose, and the choice on the screen as the installer made
// it (a set name typed stays through the clicks on the tree too); a set filed empties it.
#include "ecu/AperturaVideata.h"
#include "ecu/reading/LetturaBlocchi.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Timer.h"
#include "platform/forms/TreeView.h"
#include "screens/archive/SceltaArchivio.h"

#include <utility>

namespace screens {

constexpr auto NomeUpLoad = "UpLoad";
constexpr int IntervalloConverto = 200;   // ms from the end of the read to the filing

class UpLoad : public platform::Form, public ecu::VideataLettura
{
public:
    explicit UpLoad(QWidget *parent = nullptr);
    ~UpLoad() override;

    void SalvaClick();
    // Esci, and Esc without Shift, Ctrl or Alt while Esci is enabled: during the read it
    // stops the read, otherwise it leaves.
    void EsciClick();
    // Converto's tick: the read image filed.
    void ConvertoTick();
    // The read ended by a late answer (the link is rebuilt next) or by a negative answer.
    void LetturaScaduta();
    void LetturaRifiutata();

    // From SALVA starting the read to the end of its filing or its failure.
    bool LetturaInCorso() const { return inLettura_; }
    const QString &PercorsoBase() const { return scelta_.PercorsoBase(); }
    const QString &PercorsoFileUpLoad() const { return percorsoFileUpLoad_; }
    SceltaArchivio &Scelta() { return scelta_; }
    void Disposizione();

    // ecu::VideataLettura: what the block reads show and the end of the map read.
    void Avanzamento(int valore, int massimo) override;
    void Messaggio(const QString &testo) override;
    void Abilito() override;
    void FineMappe(int codice) override;

    platform::TreeView LMappe;
    platform::TextBox NomeMarca, NomeModello, NomeCentralina, NomeOrbMod;
    platform::Label LabEste;
    platform::ListBox ListaOVQ1;
    platform::CommandButton Salva, Esci;
    platform::ProgressBar BarraPercentuale;
    platform::Label Segnalazione1;
    platform::ControlArray<platform::Label> Indicazioni{QStringLiteral("Indicazioni")};
    platform::ControlArray<platform::Label> StatiMacchina{QStringLiteral("StatiMacchina")};
    platform::ControlArray<platform::Label> LabSF{QStringLiteral("LabSF")};
    platform::ControlArray<platform::Label> DuePunti{QStringLiteral("DuePunti")};
    platform::Timer Converto;

private:
    void CreoControlli();
    void ImpostoTesti();
    void Apertura();
    // The tree filled, selecting the folder given ("" none) into the index.
    void RiempioAlbero(const QString &daSelezionare, qint32 &indice);
    // The choice (tree, boxes, list) and SALVA usable or not.
    void AbilitoScelta(bool abilitata);
    // The read under way: the choice locked, the read flags cleared (the working files are
    // about to be replaced).
    void InizioLettura();
    // The end of a read that filed nothing: the choice back, the bar off.
    void FineLettura();
    // The read stopped here, its answers dropped.
    void FermoLettura();
    // The screen closed, a read under way stopped first.
    void Lascio();
    // Nothing filed: the last save's folder and name back to the ones before SALVA.
    void NienteArchiviato();

    // What the message line shows; the hint is the archive choice's, through its share.
    enum class TipoRiga { Suggerimento, Scelta, Corsa, Esito };
    shell::RigaMessaggio<TipoRiga> riga1_{Segnalazione1};
    SceltaArchivio scelta_;
    QString percorsoFileUpLoad_;
    QString cartellaScelta_;   // the set's folder relative to the program folder, as SALVA took it
    bool inLettura_ = false;
    std::pair<QString, QString> salvataggioPrima_;   // the last save's folder and name before SALVA
    // Last: made once the members above are, gone before them.
    ecu::AperturaVideata<UpLoad> apertura_;
};

// The screen when it is loaded; nullptr otherwise.
UpLoad *UpLoadAperto();

// Registers the screen under "UpLoad", its time-out step (screen 30) and the negative band
// 900..949 of its read.
void RegistroUpLoad();

} // namespace screens
