#include "screens/changeover/CommutazioneOff.h"

#include "ecu/Parametri.h"
#include "files/FileTaratura.h"
#include "files/StatoFile.h"
#include "screens/Disposizione.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QApplication>

namespace screens {

namespace {

const QString Sezione = QStringLiteral("CommutazioneOff");

} // namespace

CommutazioneOff::CommutazioneOff(QWidget *parent) : VideataOffline(Sezione, parent), TelaioCommutazione(*this, Sezione)
{
    LabOP.Load(0, this);
    DuePuntiFile.Load(1, this).setCaption(QStringLiteral(": "));
    PreparoNomeFile();

    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    ColoroSfondo(*this, sfondo);
    ColoroTelaio(sfondo);
    setCaption(Testo(QStringLiteral("CAPTION")));
    LabOP(0).setCaption(Testo(QStringLiteral("LABOP.0")));
    ImpostoTestiTelaio();
    Resize = [this] { Disposizione(); };
    resize(1000, 700);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);

    InitCommutazione();
    files::fileOffline().clear();
    // No set yet: the pages wait for one.
    BoxCom(0).setEnabled(false);
    Avanzate.setEnabled(false);
    Disposizione();
}

void CommutazioneOff::InitCommutazione()
{
    for (auto &r : ecu::parametri().ParametriCommutazione) {
        r.Valore = 0;
        r.ValoreSalvato = 0;
    }
    ecu::commutazione().Letti = {};
}

void CommutazioneOff::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoNomeFile(LabOP(0), DuePuntiFile(1), w);
    DisponoTastiFile(w, h);
    DispongoPagine(w, NomeFileSelezionato.Top() + int(1.1 * NomeFileSelezionato.Height()));
}

void CommutazioneOff::Avviso(const char *chiave) const
{
    Segnalo(Testo(QString::fromLatin1(chiave)));
}

// ---- the boxes and the pages ---------------------------------------------------------------

void CommutazioneOff::Lasciata(int voce)
{
    // Offline a box left is only reformatted: nothing is checked or sent.
    FormattoVoce(voce);
}

void CommutazioneOff::PrendoCasellaAttiva()
{
    QWidget *fuoco = QApplication::focusWidget();
    DatoComm.forEach([this, fuoco](int i, platform::TextBox &casella) {
        if (&casella == fuoco)
            FormattoVoce(i);
    });
}

void CommutazioneOff::AvanzataMostrata()
{
    Esci.setEnabled(false);
    TastoFile.setEnabled(false);
    TastoSalva.setEnabled(false);
}

void CommutazioneOff::PrincipaleMostrata()
{
    Esci.setEnabled(true);
    AbilitoTastiFile();
}

// ---- the file cycle --------------------------------------------------------------------------

bool CommutazioneOff::ControlloDati()
{
    return ControlloDatiCommutazione();
}

void CommutazioneOff::ControlloFallito()
{
    // SALVA pressed marks the bad box only; the save a question offered says why it stays.
    if (std::exchange(dopoDomanda_, false))
        Avviso("SEGNALAZIONE.1");
}

bool CommutazioneOff::Cambiamenti() const
{
    return SetValido() && ecu::ControlloCambiamentiCommutazione();
}

QString CommutazioneOff::TestoRifiuto() const
{
    return Testo(QStringLiteral("SEGNALAZIONE.2"));
}

void CommutazioneOff::Leggo(const QString &percorso)
{
    const files::FileTaratura set = files::FileTaratura::Aperto(percorso);
    ImpostoSetValido(ecu::LeggoParametriCommutazione(set.Parametri()));
    // A set that could not be read is told, naming the file and why.
    if (!SetValido())
        Segnalo(TestoRifiuto() + u'\n' + MotivoNonLetto(percorso, set.copiaParametri));
    NomeFileSelezionato.setCaption(percorso);
    ecu::VisualizzoParametriCommutazione(*this);
    DatoComm.forEach([](int, platform::TextBox &casella) { casella.setBackColor(platform::colour::White); });
    BoxCom(0).setEnabled(SetValido());
    Avanzate.setEnabled(SetValido());
    AbilitoTastiFile();
}

void CommutazioneOff::NessunSet()
{
    ImpostoSetValido(false);
    Avanzate.setEnabled(false);
    BoxCom(0).setEnabled(false);
    AbilitoTastiFile();
}

bool CommutazioneOff::Scrivo(const files::FileTaratura &set)
{
    if (!ecu::SalvoParametriCommutazione(set.Parametri()))
        return false;
    // The boxes show what the file now holds, each value as its word stands for it.
    ecu::ValoriDelleParole(ecu::parametri(), ecu::commutazione(), shell::edizione().modello93(), true, true);
    ecu::VisualizzoParametriCommutazione(*this);
    return true;
}

std::function<void()> CommutazioneOff::ConservoCopie()
{
    // The check has passed: what follows is the save itself.
    dopoDomanda_ = false;
    return [voci = ecu::parametri().ParametriCommutazione, stato = ecu::commutazione()] {
        ecu::parametri().ParametriCommutazione = voci;
        ecu::commutazione() = stato;
    };
}

void CommutazioneOff::SalvataggioFallito()
{
    // With the file and the reason the save recorded.
    Segnalo(shell::ConMotivoFile(Testo(QStringLiteral("SEGNALAZIONE.0"))));
}

int CommutazioneOff::Chiedo(files::Domanda domanda)
{
    // FILE and ESCI both ask whether the set is to be saved.
    const int risposta = VideataOffline::Chiedo(domanda);
    dopoDomanda_ = risposta == shell::Risposta::Si;
    return risposta;
}

void RegistroCommutazioneOff()
{
    shell::RegistroVideata(Sezione, [](QWidget *parent) { return std::make_unique<CommutazioneOff>(parent); });
}

} // namespace screens
