/*
 * Lets the user pick the path of a file set to open or to save, and shares the answer through
 * fileOffline(). ChiedoFileApri and ChiedoFileSalva both go through Chiedo, which asks either an
 * installed function or the modal SalvaOff dialog. In the dialog, Confermo has to accept the
 * folder and name before the form closes. An empty string stands for no choice all along this
 * path.
 */
#include "files/SalvaOff.h"
#include "platform/Paths.h"

#include "files/FileTaratura.h"
#include "shell/File.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QDir>
#include <QFileInfo>

namespace files {

namespace {
const QString Sezione = QStringLiteral("SalvaOff");
SceltaFile &sceltaFile()
{
    // Built on first use and then kept for the whole run, so a function once installed answers
    // every later request until it is replaced.
    static SceltaFile scelta;
    return scelta;
}
} // namespace

SalvaOff::SalvaOff(bool salva, const QString &estensione, QWidget *parent)
    : platform::Form(parent), Cartelle(this), ListaFile(this), NomeFile(this), Apri(this), Annulla(this),
      Avviso(this), salva_(salva)
{
    setCaption(shell::LeggoTesto(Sezione, QStringLiteral("CAPTION")));
    resize(640, 420);
    Cartelle.setGeometry(8, 8, 300, 340);
    ListaFile.setGeometry(316, 8, 316, 300);
    NomeFile.setGeometry(316, 316, 316, 24);
    Avviso.setGeometry(8, 356, 624, 24);
    Apri.setGeometry(400, 388, 110, 26);
    Annulla.setGeometry(520, 388, 110, 26);
    Apri.setCaption(salva ? shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("SALVA")) : shell::LeggoTesto(Sezione, QStringLiteral("APRI")));
    Annulla.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ANNULLA")));
    const QString radice = shell::PercorsoProgramma(QString::fromLatin1(CartellaArchivio));
    // The archive folder is created before the tree is rooted on it, so a first run has a folder
    // to show.
    QDir().mkpath(radice);
    Cartelle.setRoot(radice);
    QStringList modelli;
    // Turns a slash-separated list into wildcards: ".AAA/ .BBB" becomes "*.AAA;*.BBB". Empty parts
    // are dropped and blanks around each part trimmed.
    for (const QString &e : estensione.split(u'/', Qt::SkipEmptyParts))
        modelli << u'*' + e.trimmed();
    ListaFile.setPattern(modelli.join(u';'));
    Cartelle.Change = [this] { ListaFile.setPath(Cartelle.Path()); };
    // Only the last suffix is cut, so "a.b.c" gives "a.b" and dots inside a set's name survive.
    ListaFile.Click = [this] { NomeFile.setText(QFileInfo(ListaFile.FileName()).completeBaseName()); };
    NomeFile.setLocked(!salva);
    // A refusal from Confermo leaves the form open for another try; 1 is the result Chiedo takes
    // as a confirmed choice.
    Apri.Click = [this] {
        if (Confermo())
            endModal(1);
    };
    Annulla.Click = [this] { endModal(0); };
}

// Checks the choice according to the mode and stores it in scelta_ only when every check passes.
// Each refusal shows its message and returns false.
bool SalvaOff::Confermo()
{
    const QString cartella = Cartelle.Path();
    if (cartella.isEmpty()) {
        Avviso.setCaption(shell::LeggoTesto(Sezione, QStringLiteral("SEGNALAZIONE.0")));
        return false;
    }
    const QString percorso = PercorsoSet(cartella, NomeFile.Text());
    if (percorso.isEmpty()) {
        Avviso.setCaption(shell::LeggoTesto(Sezione, QStringLiteral("SEGNALAZIONE.4")));
        NomeFile.setFocus();
        return false;
    }
    const FileTaratura set{percorso};
    if (!salva_) {
        // A set opens only when both its parameter and map files exist; one of them alone is
        // refused.
        if (!QFileInfo::exists(set.Parametri()) || !QFileInfo::exists(set.Mappe())) {
            shell::VisualizzoMessaggio(shell::LeggoTesto(Sezione, QStringLiteral("SEGNALAZIONE.3")),
                                       shell::Tasti::OK, shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")));
            return false;
        }
    } else if (!StessoPercorso(percorso, fileOffline()) && QFileInfo::exists(set.Parametri())) {
        // Saving onto the set already held in fileOffline() asks nothing; the question is for a
        // different set whose parameter file exists. Any answer but Si goes back to the name box.
        const int r = shell::VisualizzoMessaggio(
            shell::LeggoTesto(Sezione, QStringLiteral("SEGNALAZIONE.5")), shell::Tasti::SiNo,
            shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")));
        if (r != shell::Risposta::Si) {
            NomeFile.setFocus();
            return false;
        }
    }
    scelta_ = percorso;
    return true;
}

void ImpostoSceltaFile(SceltaFile scelta)
{
    sceltaFile() = std::move(scelta);
}

namespace {
QString Chiedo(bool salva, const QString &estensione)
{
    QString scelta;
    if (sceltaFile()) {
        // The function's answer does not pass through Confermo, so only the file name test below
        // applies to it.
        scelta = sceltaFile()(salva, estensione);
    } else {
        SalvaOff dialogo(salva, estensione);
        if (dialogo.showModal(0) == 1)
            scelta = dialogo.Scelta();
    }
    // A typed name reaches a path only as a plain file name.
    if (!scelta.isEmpty() && !platform::isPlainFileName(QFileInfo(scelta).fileName()))
        scelta.clear();
    if (!scelta.isEmpty())
        fileOffline() = scelta;
    return scelta;
}
} // namespace

QString ChiedoFileApri(const QString &estensione)
{
    // A cancelled open also forgets the earlier path, since Chiedo leaves fileOffline() untouched
    // when the choice is empty.
    const QString scelta = Chiedo(false, estensione);
    if (scelta.isEmpty())
        fileOffline().clear();
    return scelta;
}

QString ChiedoFileSalva(const QString &estensione)
{
    // Here a cancel keeps the earlier path, so the current set stays selected.
    return Chiedo(true, estensione);
}

} // namespace files
