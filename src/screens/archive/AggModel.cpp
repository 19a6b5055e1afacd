/*
 * Runs the data update screen: lays out a folder picker beside its instructions, then copies the
 * chosen folder's data into the program folder. A press of the update button passes the picker's
 * path to AggiornoDa, which locks the controls and hands over to Aggiorno for the checks and the
 * copy. Progress, refusals and the final outcome all share one message line, each replacing the
 * one before. The aggiornando_ flag spans the whole run, because events are still processed during
 * it.
 */
#include "screens/archive/AggModel.h"

#include "files/AggiornamentoDati.h"

#include "platform/forms/Pointer.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace screens {

namespace {

const QString SezioneAggModel = QStringLiteral("AggModel");
// The picker's width when the screen has room for it, and the least left for the label.
constexpr int LarghezzaAlbero = 10000;
constexpr int LarghezzaEtichettaMinima = 2000;

QString TestoAggModel(const char *chiave)
{
    return shell::LeggoTesto(SezioneAggModel, QString::fromLatin1(chiave));
}

} // namespace

AggModel::AggModel(QWidget *parent)
    : platform::Form(parent), Volumi(this), Treefolder1(this), Segnalazione(this), Aggiorna(this), Esci(this)
{
    setObjectName(QStringLiteral("AggModel"));
    PreparoVideataUtilita(*this);
    setCaption(TestoAggModel("CAPTION"));
    // The label is created here, before the Resize handler is set, since Dispongo uses LabAggio(0)
    // without loading it.
    platform::Label &etichetta = LabAggio.Load(0, this);
    etichetta.setCaption(TestoAggModel("LABAGGIO.0"));
    etichetta.setWordWrap(true);
    etichetta.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Segnalazione.setWordWrap(true);

    Aggiorna.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("AGGIORNA")));
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));
    for (platform::CommandButton *tasto : {&Aggiorna, &Esci}) {
        tasto->Move(0, 0, 1200, 375);
        tasto->setVisible(false);
    }
    Segnalazione.Move(MargineUtilita, 0, 0, 2 * AltezzaEtichettaUtilita);

    PreparoSceltaCartella(Volumi, Treefolder1, true);
    Aggiorna.Click = [this] { AggiornaClick(); };
    ImpostoUscitaUtilita(*this, Esci);
    setTabOrder(&Volumi, &Treefolder1);
    setTabOrder(&Treefolder1, &Aggiorna);
    setTabOrder(&Aggiorna, &Esci);
    Resize = [this] { Dispongo(); };
}

void AggModel::Dispongo()
{
    const int cimaRiga = DispongoTastiUtilita(*this, Esci, Aggiorna, Segnalazione);
    // Taken from the flag at each layout, so a resize handled in the middle of an update leaves
    // both buttons disabled.
    Aggiorna.setEnabled(!aggiornando_);
    Esci.setEnabled(!aggiornando_);
    if (cimaRiga < 0)
        return;
    const int w = ScaleWidth();
    // What remains for the label is w - 3 * MargineUtilita - larghezza, so never under 2000. If w
    // less the three margins is 9000, the picker gets 7000 and the label 2000; if it is 15000,
    // they get 10000 and 5000.
    const int larghezza = std::min(LarghezzaAlbero, w - 3 * MargineUtilita - LarghezzaEtichettaMinima);
    if (larghezza <= 0)
        return;
    const int sinistra = w - MargineUtilita - larghezza;
    Volumi.Move(sinistra, MargineUtilita, larghezza);
    const int cima = Volumi.Top() + Volumi.Height() + MargineUtilita / 2;
    // The tree ends above the message line by a tenth of its own height.
    const int altezza = int(std::lround((cimaRiga - cima) / 1.1));
    if (altezza <= 0)
        return;
    Treefolder1.Move(sinistra, cima, larghezza, altezza);
    // The label starts one margin down, so this height makes its bottom edge level with the
    // tree's.
    LabAggio(0).Move(MargineUtilita, MargineUtilita, sinistra - 2 * MargineUtilita, cima + altezza - MargineUtilita);
}

void AggModel::Abilito(bool abilitati)
{
    const std::initializer_list<QWidget *> controlli{&Volumi, &Treefolder1, &Aggiorna, &Esci};
    if (abilitati)
        platform::enableGivingFocusBack(controlli, fuoco_);
    else
        platform::disableKeepingFocus(controlli, fuoco_);
}

void AggModel::AggiornaClick()
{
    AggiornoDa(Treefolder1.Path());
}

void AggModel::AggiornoDa(const QString &scelta)
{
    // Progress messages let events through during the copy, so a second call can arrive before the
    // first has ended; it is dropped.
    if (aggiornando_)
        return;
    aggiornando_ = true;
    Abilito(false);
    platform::showHourglass();
    Segnalazione.setCaption(QString());
    // The old message is cleared before this call, as Aggiorno writes its progress to the same
    // line.
    const QString esito = Aggiorno(files::CartellaScelta(scelta));
    platform::beep();
    Segnalazione.setCaption(esito);
    Abilito(true);
    platform::resetPointer();
    aggiornando_ = false;
}

QString AggModel::Aggiorno(const QString &percorsoOr)
{
    // Returns the text to show, already in the installer's language, not its key. The checks run
    // in order and the first that fails gives the answer, before any step of the copy.
    const QString percorsoDest = shell::stato().PercorsoApp.trimmed();
    if (files::StessaCartella(percorsoOr, percorsoDest))
        return TestoAggModel("SEGNALAZIONE.0");
    if (files::ControlloInversione(percorsoOr))
        return TestoAggModel("SEGNALAZIONE.7");
    if (percorsoOr.isEmpty() || !files::ControlloEsistenzaFile(percorsoOr))
        return TestoAggModel("SEGNALAZIONE.1");

    files::AscoltoAggiornamento ascolto;
    ascolto.avanzamento = [this](const QString &testo) {
        Segnalazione.setCaption(testo);
        // The line repaints while the controls stay disabled; nothing the installer does gets in.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    ascolto.chiedoSostituzione = [] {
        // The normal pointer is back while the question waits for an answer; the hourglass returns
        // because the copy is still running.
        platform::resetPointer();
        const int risposta = shell::VisualizzoMessaggio(
            TestoAggModel("SEGNALAZIONE.6"), shell::Tasti::SiNoAnnulla | shell::Tasti::IconaDomanda,
            shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 1);
        platform::showHourglass();
        return risposta;
    };
    shell::AzzeroErroreFile();
    try {
        // Every result other than Fatto gets the same text; a failure arrives as an exception
        // instead and is told with its reason.
        return files::EseguoPassi(percorsoOr, percorsoDest, ascolto) == files::EsitoAggiornamento::Fatto ? TestoAggModel("SEGNALAZIONE.3")
                                                                                            : TestoAggModel("SEGNALAZIONE.2");
    } catch (const files::ErroreAggiornamento &errore) {
        // Cleared again so that the reason told is the one the exception carries, not one recorded
        // during the copy.
        shell::AzzeroErroreFile();
        shell::RegistroErroreFile(errore.motivo);
        return shell::ConMotivoFile(TestoAggModel("SEGNALAZIONE.5"));
    }
}

void RegistroAggModel()
{
    shell::RegistroVideata(QStringLiteral("AggModel"),
                           [](QWidget *parent) { return std::make_unique<AggModel>(parent); });
}

} // namespace screens
