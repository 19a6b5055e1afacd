/*
 * Shows the modal dialog in which an archive set is picked offline, either to be opened or to be
 * saved under a name. The constructor lays out the controls and fills the folder tree, Attivo then
 * selects the starting folder, and the dialog is shown modally. Both the open and the save button
 * go through PrendoScelta, which checks the choice and remembers it for the next time. The outcome
 * travels through files::stato(): FileOffline holds the full path after a confirmed choice and is
 * empty after a cancel. Saving here only settles the path; no calibration data is written by the
 * dialog.
 */
#include "screens/archive/SalvaOff.h"

#include "files/AlberoCartelle.h"
#include "files/FileTaratura.h"
#include "files/NomiArchivio.h"
#include "files/SceltaOffline.h"
#include "files/SetArchivio.h"
#include "files/StatoFile.h"

#include "shell/File.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <algorithm>

namespace screens {

namespace {

const QString SezioneSalvaOff = QStringLiteral("SalvaOff");
constexpr int Esc = 27;

QString TestoSalvaOff(const char *chiave)
{
    return shell::LeggoTesto(SezioneSalvaOff, QString::fromLatin1(chiave));
}

QString TestoSalvaOff(const char *chiave, const QStringList &valori)
{
    return shell::CompongoTesto(SezioneSalvaOff, QString::fromLatin1(chiave), valori);
}

// The lambdas read the dialog and files::stato() when they are called, not when the options are
// built. This matters because the options are built inside the dialog's own initialiser list,
// before the extension label has been given its caption.
SceltaArchivio::Opzioni OpzioniDialogo(SalvaOff &d, shell::ParteRiga suggerimento)
{
    SceltaArchivio::Opzioni o;
    o.segnalazione = suggerimento;
    o.suggerimento = TestoSalvaOff("SEGNALAZIONE.0");
    // From the node: the files with the dialog's extension; from the ECU box: the parameter
    // files, whatever the dialog's extension.
    o.elenco = [&d](const QString &cartella, bool daNodo) {
        return files::ListaFile(cartella, daNodo ? d.LabEste.Caption().trimmed().toUpper() : shell::edizione().EstParametri);
    };
    o.ultimaCartella = [] { return files::stato().PercorsoSalvaOffline; };
    // The extension is cut by length, without looking for a dot. The std::min keeps the count
    // within the string, as chopped requires: with an extension length of 4, "SET.ABC" gives
    // "SET", while an empty name stays empty.
    o.ultimoNome = [] { return files::stato().FileSalvaOffline.chopped(std::min<qsizetype>(files::LunghezzaEstensione, files::stato().FileSalvaOffline.size())); };
    o.nomeDaVoce = [](const QString &voce) { return voce.chopped(std::min<qsizetype>(files::LunghezzaEstensione, voce.size())); };
    // A name typed or chosen stays through a click on another folder, as on the save and
    // upload screens.
    o.tengoNomeDigitato = true;
    return o;
}

} // namespace

// riga_ is used here to initialise scelta_, and scelta_ also takes the tree, the boxes and the
// list, so all of these have to be declared before scelta_ in the class.
SalvaOff::SalvaOff(QWidget *parent)
    : platform::Form(parent), LMappeS(this), NomeMarcaS(this), NomeModelloS(this), NomeCentralinaS(this),
      NomeOrbModS(this), LabEste(this), SegnalazioneS(this), ListaOVQ(this), ApriFile(this), TastoSalvaS(this),
      TastoAnnullaS(this),
      scelta_({LMappeS, NomeMarcaS, NomeModelloS, NomeCentralinaS, NomeOrbModS, ListaOVQ}, OpzioniDialogo(*this, riga_.Parte(TipoRiga::Suggerimento)))
{
    files::StatoFile &s = files::stato();
    const shell::Edizione &e = shell::edizione();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(720, 540);
    setCaption(TestoSalvaOff("CAPTION"));

    LMappeS.setGeometry(8, 8, 320, 460);
    LMappeS.setLabelEditManual(true);
    platform::TextBox *caselle[] = {&NomeMarcaS, &NomeModelloS, &NomeCentralinaS, &NomeOrbModS};
    // Rows are 30 pixels apart, starting at 8. The last one (i = 3) sits at 98 and its box is 196
    // wide instead of 252, ending at 656, which leaves room on the same row for the extension
    // label at 660. The list follows at 128, where a fifth row would start.
    for (int i = 0; i < 4; ++i) {
        auto &etichetta = LabSF.Load(i, this);
        etichetta.setCaption(shell::LeggoTesto(SezioneSalvaOff, QStringLiteral("LABSF.%1").arg(i)));
        etichetta.setGeometry(340, 8 + 30 * i, 108, 22);
        auto &punti = DuePunti.Load(i, this);
        punti.setCaption(QStringLiteral(":"));
        punti.setGeometry(448, 8 + 30 * i, 8, 22);
        caselle[i]->setGeometry(460, 8 + 30 * i, i == 3 ? 196 : 252, 22);
    }
    LabEste.setGeometry(660, 98, 52, 22);
    ListaOVQ.setGeometry(340, 128, 372, 340);
    ListaOVQ.setSortingEnabled(true);
    SegnalazioneS.setGeometry(8, 474, 704, 22);
    SegnalazioneS.setForeColor(platform::colour::Red);
    ApriFile.setGeometry(372, 504, 110, 28);
    TastoSalvaS.setGeometry(486, 504, 110, 28);
    TastoAnnullaS.setGeometry(600, 504, 110, 28);
    ApriFile.setCaption(shell::TestoTasto("APRI"));
    TastoSalvaS.setCaption(shell::TestoTasto("SALVA"));
    TastoAnnullaS.setCaption(shell::TestoTasto("ANNULLA"));
    TastoAnnullaS.setToolTip(QStringLiteral("ESC"));
    TastoAnnullaS.setCausesValidation(false);
    // The mode leaves just one of the two confirming buttons enabled, and the tab order below ends
    // on that same button.
    const bool salva = s.ModoApriSalva == files::ModoDialogo::Salva;
    TastoSalvaS.setEnabled(salva);
    ApriFile.setEnabled(!salva);
    setTabOrder(&LMappeS, &NomeMarcaS);
    setTabOrder(&NomeMarcaS, &NomeModelloS);
    setTabOrder(&NomeModelloS, &NomeCentralinaS);
    setTabOrder(&NomeCentralinaS, &NomeOrbModS);
    setTabOrder(&NomeOrbModS, &ListaOVQ);
    setTabOrder(&ListaOVQ, salva ? static_cast<QWidget *>(&TastoSalvaS) : &ApriFile);

    ApriFile.Click = [this] { ApriFileClick(); };
    TastoSalvaS.Click = [this] { TastoSalvaSClick(); };
    TastoAnnullaS.Click = [this] { TastoAnnullaSClick(); };
    setKeyPreview(true);
    // Only a plain ESC counts, and only while the cancel button is enabled. The key is zeroed
    // through the reference, so the code that called the handler no longer sees it, and the cancel
    // runs the same path as a click.
    KeyDown = [this](int &tasto, int shift) {
        if (tasto != Esc || shift != 0 || !TastoAnnullaS.Enabled())
            return;
        tasto = 0;
        TastoAnnullaSClick();
    };

    // The fuel folders are made again before the tree is filled.
    for (const QString &radice : {QString::fromLatin1(files::CartellaArchivio), e.CartellaMappe})
        for (const char *carburante : {files::CartellaLPG, files::CartellaCNG})
            shell::CreoPercorso(shell::PercorsoProgramma(radice + u'\\' + QLatin1String(carburante) + u'\\'));
    // The previous path is kept for the save, which compares the chosen set with it. FileOffline
    // is emptied at once, so closing the dialog without confirming leaves no path behind; the
    // dialog does not put the old one back.
    fileAperto_ = s.FileOffline;
    s.FileOffline.clear();
    files::PreparoImmagini(LMappeS);
    files::CaricoMarchi(LMappeS);
    if (e.EdizioneKPW)
        files::CreoAlberoCartelle(e.CartellaMappe, QString::fromLatin1(files::CartellaArchivio), files::CarburantiEdizione(), LMappeS,
                           s.PercorsoSalvaOffline, nodoIniziale_);
    else
        files::CreoAlberoCartelle(QString::fromLatin1(files::CartellaArchivio), QString(), files::CarburantiEdizione(), LMappeS,
                           s.PercorsoSalvaOffline, nodoIniziale_);
}

// Selecting the node is followed by an explicit ClickNodo, which brings the choice in line with
// the tree. The test for -1 comes first so that keyAt is not asked for a node that does not exist,
// and a node without a key is selected but not clicked.
void SalvaOff::Attivo()
{
    files::SelezionoNodo(LMappeS, nodoIniziale_);
    if (nodoIniziale_ != -1 && !LMappeS.keyAt(nodoIniziale_).isEmpty())
        scelta_.ClickNodo(LMappeS.keyAt(nodoIniziale_));
    LMappeS.setFocus();
}

// Returns true only for a complete, usable choice; on false the dialog stays open with the reason
// shown and the remembered folder and name untouched.
bool SalvaOff::PrendoScelta(SceltaArchivio::Scelta &scelta)
{
    riga_.Pulisco();
    scelta = scelta_.Verifico();
    switch (scelta.esito) {
    case SceltaArchivio::Esito::Scelta:
        break;
    case SceltaArchivio::Esito::Incompleta:
        // The hint, said again: it goes as the hint does.
        riga_.Scrivo(TestoSalvaOff("SEGNALAZIONE.0"), TipoRiga::Suggerimento);
        return false;
    case SceltaArchivio::Esito::NomeNonValido:
    case SceltaArchivio::Esito::FuoriArchivio:
        // The box named, with the name typed in it or the folder it gives.
        shell::VisualizzoMessaggio(scelta_.TestoRifiuto(scelta, SezioneSalvaOff, "SEGNALAZIONE.4", "SEGNALAZIONE.2"),
                                   shell::Tasti::OK, shell::TestoSegnalazioni("TITOLO_1"));
        // Both refusals rely on Verifico having set campo to the box at fault; the focus goes
        // there once the message is closed.
        scelta.campo->setFocus();
        return false;
    }
    // The choice is remembered before the caller acts on it, so it stays stored even if the file
    // then fails to open or the overwrite is declined. The name is stored with its extension,
    // which the ultimoNome option cuts off again.
    files::StatoFile &s = files::stato();
    s.PercorsoSalvaOffline = scelta.cartella;
    s.FileSalvaOffline = scelta.nome + Estensione();
    const QString impostazioni = shell::FileImpostazioni().path();
    shell::ScrivoProfilo(impostazioni, QStringLiteral("ULTIMI_PERCORSI"), QStringLiteral("SALVAOFFLINE"),
                         s.PercorsoSalvaOffline.trimmed());
    shell::ScrivoProfilo(impostazioni, QStringLiteral("ULTIMI_PERCORSI"), QStringLiteral("SALVAFILEOFFLINE"),
                         s.FileSalvaOffline.trimmed());
    return true;
}

void SalvaOff::ApriFileClick()
{
    SceltaArchivio::Scelta scelta;
    if (!PrendoScelta(scelta))
        return;
    // An open looks the file up in any letter case, as the folders are.
    const QString percorso = shell::PercorsoProgramma(scelta.cartella + u'\\' + scelta.nome + Estensione());
    std::optional<files::DannoSet> motivo;
    // FileOffline is set only once the file has opened. A failure shows its reason, or an empty
    // one if none was given, and an ignored open says nothing; in both cases the dialog stays open
    // for another choice.
    switch (files::AproMembro(percorso, &motivo)) {
    case files::EsitoApertura::Aperto:
        files::stato().FileOffline = percorso;
        endModal(1);
        break;
    case files::EsitoApertura::Fallito:
        // The file and the reason, as the start calibration tells them.
        shell::VisualizzoMessaggio(TestoSalvaOff("SEGNALAZIONE.3", {motivo ? files::TestoDanno(*motivo) : QString()}), shell::Tasti::OK,
                                   shell::TestoSegnalazioni("TITOLO_1"));
        break;
    case files::EsitoApertura::Ignorato:
        break;
    }
}

// No question is asked when the chosen set is the one that was open at the start, since saving
// over it is expected, or when no file exists under the name.
void SalvaOff::TastoSalvaSClick()
{
    SceltaArchivio::Scelta scelta;
    if (!PrendoScelta(scelta))
        return;
    // The typed name stands as written: "set" beside "SET" is another set.
    const QString percorso = shell::PercorsoProgramma(scelta.cartella) + u'/' + scelta.nome + Estensione();
    // Any member of another set under the name, of any kind, is a set the save replaces whole:
    // the question names it and each of its files; No is the default, so that Enter keeps them.
    if (const QStringList presenti = files::StessoSet(percorso, fileAperto_) ? QStringList() : files::SetPresente(files::Base(percorso));
        !presenti.isEmpty() && !files::ConfermoSostituzioneSet(files::Base(percorso), presenti)) {
        // Declining keeps the dialog open with FileOffline still empty, and the focus returns to
        // the name so that another can be typed.
        platform::beep();
        NomeOrbModS.setFocus();
        return;
    }
    files::stato().FileOffline = percorso;
    endModal(1);
}

void SalvaOff::TastoAnnullaSClick()
{
    files::stato().FileOffline.clear();
    endModal(0);
}

// A new dialog is built for each request and destroyed on return, so the caller learns the result
// from files::stato() alone; the value of showModal is not passed on. The extension has to be set
// before Attivo, whose click on the starting folder can list files by it.
void RegistroSalvaOff()
{
    files::ImpostoDialogoFile([](const QString &estensione) {
        SalvaOff dialogo;
        dialogo.LabEste.setCaption(estensione);
        dialogo.Attivo();
        dialogo.showModal(0);
    });
}

} // namespace screens
