/*
 * Loads the light line of a chosen file set into the shared ecu::parametri(), shows it on the
 * frame common with the online screen and writes it to a set on request. Leggo records whether the
 * set was read, and the display, the corrections and the check for changes follow from that. Since
 * the line edited is shared state, ConservoCopie hands out a way to put it back.
 */
#include "screens/automapping/ModiLightOff.h"

#include "ecu/Parametri.h"
#include "ecu/automapping/FileLight.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/automapping/StatoLight.h"
#include "files/FileTaratura.h"
#include "files/StatoFile.h"
#include "platform/forms/NumberFormat.h"
#include "screens/Disposizione.h"
#include "screens/automapping/ComandiModiLight.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

namespace screens {

namespace {

const QString SezioneOff = QStringLiteral("ModiLightOff");

bool KPW()
{
    return shell::edizione().EdizioneKPW;
}

} // namespace

ModiLightOff::ModiLightOff(QWidget *parent) : VideataOffline(SezioneOff, parent), TelaioModiLight(*this, SezioneOff, true)
{
    LabOP.Load(0, this);
    DuePuntiFile.Load(0, this).setCaption(QStringLiteral(": "));
    PreparoNomeFile();
    TastoFile.setCaption(QStringLiteral("&FILE"));

    ColoroTelaio(shell::ColoreQt(SfondoModiLightOff));
    setCaption(Testo(QStringLiteral("CAPTION.0")));
    if (QWidget *area = shell::AreaVideate())
        area->window()->setWindowTitle(Caption());
    LabOP(0).setCaption(Testo(QStringLiteral("LABOP.0")));
    ImpostoTestiTelaio();
    Resize = [this] { Disposizione(); };
    resize(1000, 700);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);

    ecu::parametri().AbilArricchimento[0].Valore = 0;
    CambiamentiAbilitati = true;
    files::fileOffline().clear();
    // Nothing is open yet: the corrections stay off until Leggo accepts a set.
    NessunSet();
    Disposizione();
}

QString ModiLightOff::EstensioneApri() const
{
    return KPW() ? shell::edizione().EstParametri : shell::edizione().EstImmagine;
}

// Saving uses one extension on every edition, even where opening lists images.
QString ModiLightOff::EstensioneSalva() const
{
    return shell::edizione().EstParametri;
}

void ModiLightOff::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    DisponoNomeFile(LabOP(0), DuePuntiFile(0), w);
    DisponoTelaio(w, h, NomeFileSelezionato.Top() + NomeFileSelezionato.Height() + 150, 0.15);
    DisponoTastiFile(w, h);
    // Every layout pass takes SALVA away until the next FILE that reads a set.
    TastoSalva.setEnabled(false);
}

// The sliders are not moved: their present positions are copied to the two captions, and the texts
// are taken only after the QD has been worked out.
void ModiLightOff::VisualizzoParametri()
{
    DatoDC(0).setCaption(QString::number(ModiM.Value()));
    DatoDC(3).setCaption(QString::number(ModiQD.Value()));
    // The values read are the references of the sliders' present positions.
    QDDaLineaModiLight(ModiQD.Value(), true);
    const TestiLinea t = TestiCorrentiModiLight();
    MostroLineaTelaio(t.QDMinimo, t.M, t.Q, t.TonMin);
}

// Without a valid set the comparison is skipped and the answer is no.
bool ModiLightOff::Cambiamenti() const
{
    return SetValido() && ControlloCambiamentiModiLight();
}

QString ModiLightOff::TestoRifiuto() const
{
    return Testo(QStringLiteral("SEGNALAZIONE.1"));
}

void ModiLightOff::Leggo(const QString &percorso)
{
    const files::FileTaratura set = files::FileTaratura::Aperto(percorso);
    // The validity goes in first, because the branch and the corrections below read it. A set that
    // fails still shows its path, with the reason in the message.
    ImpostoSetValido(ecu::LeggoParametriLight(set.Parametri(), set.Mappe()));
    NomeFileSelezionato.setCaption(percorso);
    if (SetValido())
        VisualizzoParametri();
    else
        Segnalo(Testo(QStringLiteral("SEGNALAZIONE.1")) + u'\n' + MotivoNonLetto(percorso, set));
    AbilitoCorrezioni(SetValido());
    AbilitoTastiFile();
}

void ModiLightOff::NessunSet()
{
    ImpostoSetValido(false);
    AbilitoCorrezioni(false);
    AbilitoTastiFile();
}

bool ModiLightOff::Scrivo(const files::FileTaratura &set)
{
    return ecu::SalvoParametriLight(set.Parametri(), set.Mappe(), false);
}

std::function<void()> ModiLightOff::ConservoCopie()
{
    // The capture copies the whole line at this call; running the returned function overwrites
    // whatever ParametriLight holds by then with that copy.
    return [linea = ecu::parametri().ParametriLight] { ecu::parametri().ParametriLight = linea; };
}

void ModiLightOff::SalvataggioFallito()
{
    // With the file and the reason the save recorded.
    Segnalo(shell::ConMotivoFile(Testo(QStringLiteral("SEGNALAZIONE.2"))));
}

void RegistroModiLightOff()
{
    shell::RegistroVideata(SezioneOff, [](QWidget *parent) { return std::make_unique<ModiLightOff>(parent); });
}

} // namespace screens
