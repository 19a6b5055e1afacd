/*
 * Runs an offline editor of calibration files: its three buttons drive the cycle in ciclo_, which
 * decides whether opening, saving or leaving goes ahead. Each button's handler calls
 * PrendoCasellaAttiva before it asks the cycle. The file choice starts by itself at the first
 * show. The button, Esc, the registered exit and an unload from outside all leave through
 * EsciClick, and chiusura_ keeps that exit from running twice.
 */
#include "screens/VideataOffline.h"

#include "ecu/Parametri.h"
#include "files/CausaLettura.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QTimer>

#include <algorithm>

namespace screens {

namespace {
constexpr int LarghezzaTasto = 1650;   // twips
constexpr int AltezzaTasto = 420;
} // namespace

VideataOffline::VideataOffline(const QString &nome, QWidget *parent)
    : platform::Form(parent), Esci(this), TastoFile(this), TastoSalva(this), NomeFileSelezionato(this)
{
    setObjectName(nome);
    shell::stato().ModoOffline = true;
    const QString tasti = QStringLiteral("TASTI");
    Esci.setCaption(shell::LeggoTesto(tasti, QStringLiteral("ESCI")));
    TastoFile.setCaption(shell::LeggoTesto(tasti, QStringLiteral("FILE")));
    TastoSalva.setCaption(shell::LeggoTesto(tasti, QStringLiteral("SALVA")));
    addExitControls({&Esci});
    Esci.Click = [this] { EsciClick(); };
    TastoFile.Click = [this] { TastoFileClick(); };
    TastoSalva.Click = [this] { TastoSalvaClick(); };
    for (platform::CommandButton *b : {&Esci, &TastoFile, &TastoSalva}) {
        b->setWidth(LarghezzaTasto);
        b->setHeight(AltezzaTasto);
    }
    // Disabled until AbilitoTastiFile finds a valid set.
    TastoSalva.setEnabled(false);
    TastoSalva.setVisible(shell::edizione().EdizioneKPW);

    setKeyPreview(true);
    // Esc presses ESCI when it is enabled; it never reaches the box under the focus.
    KeyDown = [this](int &tasto, int shift) {
        if (tasto != platform::key::Escape || shift != 0)
            return;
        // Cleared before Esci is tested, so the key is swallowed even while the button is
        // disabled.
        tasto = 0;
        if (Esci.Enabled())
            EsciClick();
    };
    // Closed from outside (the main window closing, the screen in front asked to go): the
    // editor's own exit first.
    Unload = [this](bool &annulla) {
        // EsciClick sets chiusura_ before it closes the screen, so an unload that follows passes
        // straight through. From outside, a refused exit cancels the unload.
        if (!chiusura_)
            annulla = !EsciClick();
    };
    shell::ImpostoUscitaVideata(*this, [this] { EsciClick(); });
}

VideataOffline::~VideataOffline()
{
    // The exit registered for the screen in front goes with the editor.
    shell::ImpostoUscitaVideata(*this, {});
}

void VideataOffline::showEvent(QShowEvent *event)
{
    platform::Form::showEvent(event);
    if (!filePremuto_) {
        filePremuto_ = true;
        // The zero timer lets the show event finish before the file choice opens; with this as
        // context, the call is dropped if the editor is destroyed first.
        QTimer::singleShot(0, this, [this] { TastoFileClick(); });
    }
}

void VideataOffline::PreparoNomeFile()
{
    NomeFileSelezionato.setWordWrap(true);
    NomeFileSelezionato.setFrameStyle(QFrame::Box | QFrame::Plain);
    NomeFileSelezionato.setAutoFillBackground(true);
    NomeFileSelezionato.setBackColor(platform::colour::White);
}

void VideataOffline::DisponoNomeFile(platform::Label &etichetta, platform::Label &duePunti, int w, const RigaNomeFile &riga)
{
    etichetta.Move(riga.sinistra, riga.alto, riga.etichetta, riga.altezza);
    duePunti.Move(etichetta.Left() + etichetta.Width(), riga.alto, riga.duePunti, riga.altezza);
    const int x = duePunti.Left() + duePunti.Width();
    // The name box runs to 99% of the width but never below 600: with w 10000 and x 3000 it gets
    // 6900, with x 9500 it gets 600 instead of 400.
    NomeFileSelezionato.Move(x, riga.alto, std::max(600, int(0.99 * w) - x), riga.altezzaNome);
}

void VideataOffline::DisponoTastiFile(int w, int h)
{
    const int l = Esci.Width(), a = Esci.Height();
    // Esci is centred and the other two stand 1.2 widths to either side. With w 12000, h 8000 and
    // buttons of 1650 by 420, y is 7496 and the left edges are 3195, 5175 and 7155.
    const int x = w / 2 - l / 2, y = h - int(1.2 * a);
    Esci.Move(x, y);
    TastoFile.Move(x - int(1.2 * TastoFile.Width()), y);
    TastoSalva.Move(x + int(1.2 * l), y);
    TastoSalva.setVisible(shell::edizione().EdizioneKPW);
}

files::CicloOffline::EsitoFile VideataOffline::TastoFileClick()
{
    PrendoCasellaAttiva();
    return ciclo_.File();
}

bool VideataOffline::TastoSalvaClick()
{
    PrendoCasellaAttiva();
    return ciclo_.Salva();
}

bool VideataOffline::EsciClick()
{
    PrendoCasellaAttiva();
    if (!ciclo_.Esci())
        return false;   // the edits stay until saved or dropped
    Chiudo();
    shell::stato().ModoOffline = true;
    // Has to be set before ChiudoVideata, or the Unload handler would start the exit again.
    chiusura_ = true;
    shell::ChiudoVideata(*this, false);
    return true;
}

void VideataOffline::AbilitoTastiFile()
{
    TastoFile.setEnabled(true);
    TastoSalva.setEnabled(setValido_ && shell::edizione().EdizioneKPW);
}

void VideataOffline::Segnalo(const QString &testo)
{
    shell::VisualizzoMessaggio(testo, shell::Tasti::IconaInformazione,
                               shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 0);
}

QString VideataOffline::MotivoNonLetto(const QString &scelto, const files::FileTaratura &set)
{
    const std::optional<shell::CausaFile> causa = shell::UltimaCausaFile();
    // A recorded cause, related to the chosen file, comes before the plain error text. Both are
    // read before the error is cleared, and an empty result falls back to the unreadable-file
    // text.
    const QString motivo = causa ? shell::TestoCausaFile(files::CausaDelScelto(*causa, set, scelto)) : shell::UltimoErroreFile();
    shell::AzzeroErroreFile();
    return motivo.isEmpty() ? shell::TestoCausaFile(shell::CausaFile::FileIlleggibile(scelto)) : motivo;
}

QString VideataOffline::MotivoNonLetto(const QString &scelto, const QString &copia)
{
    files::FileTaratura set = files::FileTaratura::DaPercorso(scelto);
    set.copiaParametri = copia;
    return MotivoNonLetto(scelto, set);
}

int VideataOffline::Chiedo(files::Domanda)
{
    // The question passed in is ignored: every case asks CambiamentiFile.
    return files::EditorOffline::Chiedo(files::Domanda::CambiamentiFile);
}

std::function<void()> VideataOffline::ConservoCopie()
{
    // The parameters are copied now, into the returned function; calling it puts them back,
    // dropping it leaves the current ones.
    return [parametri = ecu::parametri()] { ecu::parametri() = parametri; };
}

QString VideataOffline::PercorsoMostrato() const
{
    // The label's caption is itself the stored path, so what MostroPercorso sets is what is read
    // here.
    return NomeFileSelezionato.Caption();
}

void VideataOffline::MostroPercorso(const QString &percorso)
{
    NomeFileSelezionato.setCaption(percorso);
}

} // namespace screens
