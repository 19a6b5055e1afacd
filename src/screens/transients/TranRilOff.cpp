/*
 * Edits the transient values of one calibration set held in the shared ecu::parametri(): Leggo
 * fills those records from the files and shows them, the editors change them in place, and Scrivo
 * puts them back into the parameter file. ControlloDati runs before a save and stops at the first
 * refusal, which ControlloFallito then tells. The validity kept by ImpostoSetValido ties the steps
 * together: the frame, its tabs and the change test follow it, and a refused file or NessunSet
 * turns it off. The constructor builds the controls, clears the records and leaves the frame
 * disabled until a set is read.
 */
#include "screens/transients/TranRilOff.h"

#include "ecu/Parametri.h"
#include "ecu/transients/FileTransitori.h"
#include "ecu/transients/SetTransitori.h"
#include "files/FileTaratura.h"
#include "files/StatoFile.h"
#include "screens/Disposizione.h"
#include "screens/transients/PuntoRipristino.h"
#include "screens/transients/Transitori.h"
#include "screens/transients/VisualizzoTranRil.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace screens {

namespace {

// Geometry (twips): the line of the open set's path.
constexpr int TopRiga = 120;
constexpr int AltezzaRiga = 300;

QString Segnalazioni(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QString::fromLatin1(chiave));
}

// The edition alone chooses the family here; the contents of the opened set have no say in it.
bool Film()
{
    return shell::edizione().EdizioneV93M;
}

} // namespace

void InitTranRil()
{
    ecu::Parametri &p = ecu::parametri();
    for (auto *vettore : {&p.SoglieTransitori, &p.PortateTransitori, &p.SoglieRilasci, &p.PortateRilasci}) {
        for (ecu::ParametroEsteso &r : *vettore)
            r.Valore = r.ValoreSalvato = r.ValoreFile = 0;
    }
    for (ecu::ParametroEsteso &r : p.DatiRitorno)
        r.Valore = r.ValoreSalvato = r.ValoreFile = 0;
    for (ecu::ParametroEsteso &r : p.SoglieTranRil)
        r.Valore = r.ValoreSalvato = 0;
}

TranRilOff::TranRilOff(QWidget *parent)
    : VideataOffline(QStringLiteral("TranRilOff"), parent), TelaioTranRil(*this, QStringLiteral("TranRilOff"), false),
      editori_(*this, *this, {}), freddoRitorno_(*this, {})
{
    // Must come first: ImpostoTesti captions LabOP(0) and Disposizione places DuePunti(1), and
    // both are loaded here.
    CreoControlli();
    ImpostoTesti();
    AvanzateTra.Click = [this] { MostroAvanzate(); };
    AnnullaAltro.Click = [this] { NascondoAvanzate(); };
    ImpostoPuntoRipristino(*this);
    Resize = [this] { Disposizione(); };

    const platform::Colour sfondo = shell::edizione().ColoreSfondo;
    ColoroSfondo(*this, shell::ColoreQt(sfondo));
    ColoroTelaio(sfondo);
    resize(1000, 700);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    GeometriaGriglie();
    ImpostoCartelle(Film());
    InitTranRil();
    // The file name is held outside this object, so one left from an earlier opening is dropped
    // here.
    files::fileOffline().clear();
    // No set yet: nothing to edit, keep or restore.
    BoxTR.setEnabled(false);
    SalvaConf.setEnabled(false);
    Ripristina.setEnabled(false);
    Disposizione();
}

// Reads this screen's own section, whereas Segnalazioni reads the common SEGNALAZIONI section.
QString TranRilOff::Testo(const char *chiave) const
{
    return shell::LeggoTesto(Sezione(), QString::fromLatin1(chiave));
}

void TranRilOff::CreoControlli()
{
    LabOP.Load(0, this);
    DuePunti.Load(1, this).setCaption(QStringLiteral(": "));
    LabGrafico.setParent(this);
    LabGrafico.Move(0, 0, 3600, AltezzaRiga);
    // The lambda chart and its title are the online screen's live view: placed, not shown.
    LabGrafico.setVisible(false);
    Grafico.setVisible(false);
}

void TranRilOff::ImpostoTesti()
{
    setCaption(Testo("CAPTION"));
    ImpostoTestiTelaio();
    // The film-model captions and the transient types are the online screen's texts.
    const QString online = QStringLiteral("TranRil");
    // The array index completes the key, so label 3 takes LABTRM.3 from the online screen's
    // section.
    LabtrM.forEach([&](int i, platform::Label &l) {
        l.setCaption(shell::LeggoTesto(online, QStringLiteral("LABTRM.") + QString::number(i)));
    });
    TipoTrans.forEach([&](int i, platform::OptionButton &o) {
        o.setCaption(shell::LeggoTesto(online, QStringLiteral("TIPOTRANS.") + QString::number(i)));
    });
    LabOP(0).setCaption(Testo("LABOP.0"));
    LabGrafico.setCaption(Testo("LABGRAFICO"));
}

void TranRilOff::Disposizione()
{
    // Any failure leaves the places reached. Only places: what is enabled follows the set.
    try {
        const int w = ScaleWidth(), h = ScaleHeight();
        DisponoNomeFile(LabOP(0), DuePunti(1), w,
                        {.sinistra = TopRiga, .alto = TopRiga, .etichetta = 1800, .duePunti = 200,
                         .altezza = AltezzaRiga, .altezzaNome = AltezzaRiga});
        DisponoTastiFile(w, h);
        // Outside the KPW edition the set opened at load is the only one.
        TastoFile.setVisible(shell::edizione().EdizioneKPW);
        // BoxTR is centred before anything below is placed: the chart's right edge and the two
        // restore-point buttons are measured from its new Left, and their heights from where
        // DisponoTastiFile has put Esci.
        BoxTR.setLeft((w - BoxTR.Width()) / 2);
        const int destra = BoxTR.Left() + Cartelle.Left() + Cartelle.Width();
        Grafico.Move(destra - Grafico.Width(), Esci.Top() + Esci.Height() - Grafico.Height());
        LabGrafico.Move(Grafico.Left(), Grafico.Top() - LabGrafico.Height());
        const int sinistra = BoxTR.Left() + Cartelle.Left();
        Ripristina.Move(sinistra, Esci.Top());
        // Six fifths of the height leave a gap of one fifth between the two buttons: at a height
        // of 300 the top goes 360 higher, 60 clear of Ripristina.
        SalvaConf.Move(sinistra, Ripristina.Top() - SalvaConf.Height() * 6 / 5);
    } catch (const std::exception &) {
    }
}

void TranRilOff::PrendoCasellaAttiva()
{
    // The focus does not move: the box that holds it is found by address and its LostFocus handler
    // is run by hand, so text still being typed reaches the record before the caller goes on.
    // Disabled boxes and boxes without a handler are passed over, and a null focus widget matches
    // none.
    QWidget *attiva = focusWidget();
    auto lascio = [attiva](platform::ControlArray<platform::TextBox> &caselle) {
        caselle.forEach([attiva](int, platform::TextBox &b) {
            if (&b == attiva && b.Enabled() && b.LostFocus)
                b.LostFocus();
        });
    };
    lascio(Soglia);
    lascio(DatoRComm);
    lascio(DatoFreddo);
    lascio(DatoTR);
}

// ---- the file cycle --------------------------------------------------------------------------

bool TranRilOff::ControlloDati()
{
    // Clears the reason of an earlier check, so that the one ControlloFallito shows belongs to
    // this run.
    DimenticoRifiuto();
    const ecu::Parametri &p = ecu::parametri();
    if (Film()) {
        if (!editori_.ControlloDatiTransitori())
            return false;
    } else if (std::llround(p.AbilSensoriTranRil.Valore) != 0 && !editori_.ControlloDatiGriglie()) {
        return false;
    }
    // Outside signal 1 the changeover values are not checked, so a bad value there cannot stop the
    // save; the cold start below is checked whatever the signal.
    if (p.SegnaleGiriTranRil.Valore == 1.0 && !freddoRitorno_.ControlloDatiRitorno())
        return false;
    return freddoRitorno_.ControlloDatiFreddo();
}

void TranRilOff::ControlloFallito()
{
    // The save refused, with the value that stops it.
    const QString motivo = UltimoRifiuto();
    Segnalo(motivo.isEmpty() ? Testo("SEGNALAZIONE.1") : Testo("SEGNALAZIONE.1") + QStringLiteral("\n\n") + motivo);
}

bool TranRilOff::Cambiamenti() const
{
    // Without a valid set the comparison is not even run, so zeroed or left-over records do not
    // count as changes.
    return SetValido() && ecu::ControlloCambiamentiTranRil();
}

QString TranRilOff::TestoRifiuto() const
{
    return Testo("SEGNALAZIONE.1");
}

void TranRilOff::Leggo(const QString &percorso)
{
    const files::FileTaratura set = files::FileTaratura::Aperto(percorso);
    // Reading comes before the display because VisualizzoDatiTranRil takes its values from the
    // shared records, not from the files. On a refusal the display is skipped and the boxes keep
    // what they showed, under the new path.
    ImpostoSetValido(PrendoDatiFileTranRil(set.Parametri(), set.Mappe()));
    NomeFileSelezionato.setCaption(percorso);
    if (SetValido()) {
        VisualizzoDatiTranRil(*this);
        // Up to software 8 the throttle maximum is not written: its box is read-only.
        Soglia(10).setEnabled(ecu::SogliaTPSScrivibile());
    } else {
        Segnalo(TestoRifiuto() + u'\n' + MotivoNonLetto(percorso, set.copiaParametri));
    }
    SalvaConf.setEnabled(true);
    // Has to follow the display above, which leaves Ripristina disabled.
    Ripristina.setEnabled(true);
    AbilitoTastiFile();
    BoxTR.setEnabled(SetValido());
    // Set here for every file because the classic display leaves Cartelle's own state alone when
    // there is neither throttle sensor nor changeover signal.
    Cartelle.setEnabled(SetValido());
}

void TranRilOff::NessunSet()
{
    // What the screen showed stays in view, not usable.
    ImpostoSetValido(false);
    BoxTR.setEnabled(false);
    AbilitoTastiFile();
    SalvaConf.setEnabled(false);
    Ripristina.setEnabled(false);
}

bool TranRilOff::Scrivo(const files::FileTaratura &set)
{
    // Only the parameter file is handed over; the map file serves for reading.
    return ecu::SalvoTaratureTranRil(set.Parametri());
}

std::function<void()> TranRilOff::ConservoCopie()
{
    // Both copies are taken now, by value, and put back when the returned function is called. The
    // transient state is added to what the base class's copy restores, so that records and state
    // go back together.
    return [parametri = VideataOffline::ConservoCopie(), stato = ecu::statoTransitori()] {
        parametri();
        ecu::statoTransitori() = stato;
    };
}

void TranRilOff::SalvataggioFallito()
{
    Segnalo(shell::ConMotivoFile(Testo("SEGNALAZIONE.2")));
}

int TranRilOff::Chiedo(files::Domanda domanda)
{
    const bool file = domanda == files::Domanda::CambiamentiFile;
    return shell::VisualizzoMessaggio(Segnalazioni("SEGNALAZIONE_57"),
                                      shell::Tasti::SiNoAnnulla | shell::Tasti::IconaDomanda,
                                      Segnalazioni(file ? "TITOLO_1" : "TITOLO_2"), 0);
}

void RegistroTranRilOff()
{
    // Only a factory is handed over, so no editor is built, and no record zeroed, until it is
    // called.
    shell::RegistroVideata(QStringLiteral("TranRilOff"), [](QWidget *parent) { return std::make_unique<TranRilOff>(parent); });
}

} // namespace screens
