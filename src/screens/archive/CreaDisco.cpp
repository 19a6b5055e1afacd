/*
 * Copies calibration sets from one ECU folder to a destination chosen by the user. A click in the
 * archive tree reaches ClickNodo, which fills the file list and keeps the folder in
 * cartellaScelta_ when it is deep enough. SalvaClick checks the list, the destination and the
 * selection, CreaDischetto locks the screen, and Copio turns the selected files into sets and
 * copies them one by one. Copio leaves its result in copiati_ and saltati_, which SalvaClick reads
 * for the closing message, and a failure's reason in the shell's file error.
 */
#include "screens/archive/CreaDisco.h"

#include "files/AlberoCartelle.h"
#include "files/FileTaratura.h"
#include "files/NomiArchivio.h"
#include "files/SetArchivio.h"
#include "screens/archive/VideataUtilita.h"

#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace screens {

namespace {

const QString SezioneCreaDisco = QStringLiteral("CreaDisco");
constexpr int AltezzaCasella = 315;
// Levels of an ECU folder's path: USER_MAPS, fuel, brand, model, ECU.
constexpr int LivelliCentralina = 5;

QString TestoCreaDisco(const char *chiave)
{
    return shell::LeggoTesto(SezioneCreaDisco, QString::fromLatin1(chiave));
}

QString TestoCreaDisco(const char *chiave, const QStringList &valori)
{
    return shell::CompongoTesto(SezioneCreaDisco, QString::fromLatin1(chiave), valori);
}

// For fixed texts only; messages that carry values or a failure reason call VisualizzoMessaggio
// directly.
int MessaggioCreaDisco(const char *chiave, int tasti)
{
    return shell::VisualizzoMessaggio(TestoCreaDisco(chiave), tasti, shell::TestoSegnalazioni("TITOLO_1"), 0);
}

// The progress text: its first "xx" replaced by the file's place in the archive.
QString TestoAvanzamento(const QString &file)
{
    // Only the first marker is replaced, and a text without one is shown as it stands. The upper
    // case affects the display alone, never the path used for copying.
    QString testo = TestoCreaDisco("SEGNALAZIONE.5");
    const qsizetype xx = testo.indexOf(QLatin1String("xx"));
    if (xx >= 0)
        testo.replace(xx, 2, file.toUpper());
    return testo;
}

// A destination relative to nothing is taken in the program folder, the working folder.
QString CartellaDestinazioneCreaDisco(const QString &destinazione)
{
    // With PercorsoApp "/opt/app", "copie" becomes "/opt/app/copie", while "/media/usb" is
    // returned unchanged.
    return QDir::isRelativePath(destinazione) ? shell::stato().PercorsoApp + u'/' + destinazione : destinazione;
}

} // namespace

CreaDisco::CreaDisco(QWidget *parent)
    : platform::Form(parent), LMappe(this), ListaFile(this), Destinazione(this), Volumi(this),
      Treefolder1(this),
      Segnalazione(this), Salva(this), Esci(this)
{
    const shell::Edizione &e = shell::edizione();
    setObjectName(QStringLiteral("CreaDisco"));
    PreparoVideataUtilita(*this);
    setCaption(TestoCreaDisco("CAPTION"));
    LabDisco.Load(0, this).setCaption(TestoCreaDisco("LABDISCO.0"));

    // The same fuel list makes the folders and then builds the tree, so the folders exist by the
    // time the tree is loaded.
    const files::Carburanti carburanti = files::CarburantiEdizione();
    files::CreoCartelleCarburanti(QString::fromLatin1(files::CartellaArchivio), carburanti);

    Salva.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("SALVA")));
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));
    for (platform::CommandButton *tasto : {&Salva, &Esci}) {
        tasto->Move(0, 0, 1200, 375);
        tasto->setVisible(false);
    }
    Salva.setEnabled(false);
    ListaFile.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list offers only the edition's three file kinds, so a selection cannot bring any other
    // file into Copio.
    ListaFile.setPattern(u'*' + e.EstMappe + QStringLiteral(";*") + e.EstImmagine + QStringLiteral(";*")
                         + e.EstParametri);
    Segnalazione.Move(MargineUtilita, 0, 0, AltezzaEtichettaUtilita);

    files::PreparoImmagini(LMappe);
    files::CaricoMarchi(LMappe);
    qint32 nessuno = -1;
    files::CreoAlberoCartelle(QString::fromLatin1(files::CartellaArchivio), QString(), carburanti, LMappe, QString(), nessuno);
    cartellaScelta_.clear();

    // The destination picker: the mounted volumes, removable ones first, with their folders.
    Treefolder1.Change = [this] {
        // An empty path is ignored, so a destination already typed is not wiped when the picker
        // has no folder. The handler is set before the picker is prepared, so a change raised
        // while it fills is handled too.
        if (!Treefolder1.Path().isEmpty())
            Destinazione.setText(Treefolder1.Path());
    };
    PreparoSceltaCartella(Volumi, Treefolder1, false);

    ImpostoClickAlbero(LMappe, [this](const QString &chiave) { ClickNodo(chiave); });
    Destinazione.GotFocus = [this] { Destinazione.setText(Destinazione.Text().trimmed()); };
    Destinazione.LostFocus = [this] { Destinazione.setText(Destinazione.Text().trimmed()); };
    // Enter is turned into Tab through the reference, so it moves on instead of acting on the
    // field. The casts give the two different controls one common pointer type for the list.
    for (platform::ControlEvents *c : {static_cast<platform::ControlEvents *>(&Destinazione),
                                       static_cast<platform::ControlEvents *>(&ListaFile)})
        c->KeyPress = [](int &tasto) {
            if (tasto == platform::key::Return)
                tasto = platform::key::Tab;
        };
    Salva.Click = [this] { SalvaClick(); };
    ImpostoUscitaUtilita(*this, Esci);
    setTabOrder(&LMappe, &ListaFile);
    setTabOrder(&ListaFile, &Destinazione);
    setTabOrder(&Destinazione, &Volumi);
    setTabOrder(&Volumi, &Treefolder1);
    setTabOrder(&Treefolder1, &Salva);
    setTabOrder(&Salva, &Esci);
    Resize = [this] { Dispongo(); };
}

void CreaDisco::Dispongo()
{
    const int cimaRiga = DispongoTastiUtilita(*this, Esci, Salva, Segnalazione);
    // Done before the early returns, so the button follows the chosen folder even when there is no
    // room to lay out the rest.
    Salva.setEnabled(!cartellaScelta_.isEmpty());
    if (cimaRiga < 0)
        return;
    const int w = ScaleWidth();
    // What is left once the fixed rows and three margins are taken out. Half goes to LMappe;
    // Treefolder1 gets the rest less one more margin: with 4000 free, 2000 and 2000 -
    // MargineUtilita.
    const int spazio = cimaRiga - 3 * MargineUtilita - AltezzaEtichettaUtilita - AltezzaCasella - Volumi.Height();
    const int altezzaAlbero = int(std::lround(0.5 * spazio));
    if (altezzaAlbero <= 0)
        return;
    LMappe.Move(MargineUtilita, MargineUtilita, int(std::lround(0.61 * w)), altezzaAlbero);
    // With a width of 10000 the list runs from 6500 to 9800; Destinazione below stretches to that
    // same right edge.
    ListaFile.Move(int(std::lround(0.65 * w)), MargineUtilita, int(std::lround(0.33 * w)), LMappe.Height());
    int y = LMappe.Top() + LMappe.Height() + MargineUtilita;
    LabDisco(0).Move(LMappe.Left(), y, LMappe.Width(), AltezzaEtichettaUtilita);
    y += AltezzaEtichettaUtilita;
    Destinazione.Move(LMappe.Left(), y, ListaFile.Left() + ListaFile.Width() - LMappe.Left(), AltezzaCasella);
    y += AltezzaCasella + MargineUtilita / 2;
    Volumi.Move(LMappe.Left(), y, LMappe.Width());
    y += Volumi.Height() + MargineUtilita / 2;
    Treefolder1.Move(LMappe.Left(), y, LMappe.Width(), std::max(0, cimaRiga - MargineUtilita - y));
}

void CreaDisco::ClickNodo(const QString &chiave)
{
    // The old choice is dropped first, so a click on a brand or model cannot leave Save acting on
    // the ECU folder chosen before.
    cartellaScelta_.clear();
    Salva.setEnabled(false);
    const QString percorso = LMappe.fullPath(chiave).trimmed();
    ListaFile.setPath(shell::PercorsoProgramma(percorso));
    // An ECU folder has five levels; they are counted as the path's parts.
    if (percorso.split(u'\\', Qt::SkipEmptyParts).size() == LivelliCentralina) {
        cartellaScelta_ = percorso;
        Salva.setEnabled(true);
    }
}

void CreaDisco::SalvaClick()
{
    if (ListaFile.ListCount() == 0) {
        MessaggioCreaDisco("SEGNALAZIONE.0", shell::Tasti::IconaInformazione);
        return;
    }
    QString destinazione = Destinazione.Text().trimmed();
    // An empty destination ends the save without a message.
    if (destinazione.isEmpty())
        return;
    bool scelti = false;
    for (int i = 0; i < ListaFile.ListCount() && !scelti; ++i)
        scelti = ListaFile.Selected(i);
    if (!scelti) {
        MessaggioCreaDisco("SEGNALAZIONE.1", shell::Tasti::IconaInformazione);
        return;
    }
    if (destinazione.size() > 1 && (destinazione.endsWith(u'/') || destinazione.endsWith(u'\\')))
        destinazione.chop(1);
    // The counters are sets, not files, and are read only after the copy has filled them.
    if (CreaDischetto(destinazione))
        shell::VisualizzoMessaggio(TestoCreaDisco("SEGNALAZIONE.2", {QString::number(copiati_), QString::number(saltati_)}),
                                   shell::Tasti::IconaInformazione, shell::TestoSegnalazioni("TITOLO_1"), 0);
    else
        shell::VisualizzoMessaggio(shell::ConMotivoFile(TestoCreaDisco("SEGNALAZIONE.3")), shell::Tasti::IconaInformazione,
                                   shell::TestoSegnalazioni("TITOLO_1"), 0);
}

bool CreaDisco::CreaDischetto(const QString &destinazione)
{
    // Copio lets events run between sets; with the form disabled, the selection and the chosen
    // folder stay as they were when Save was pressed.
    setEnabled(false);
    platform::showHourglass();
    const bool copiati = Copio(destinazione);
    platform::resetPointer();
    Segnalazione.setCaption(QString());
    setEnabled(true);
    return copiati;
}

bool CreaDisco::Copio(const QString &destinazione)
{
    // Cleared first, so a reason shown after a failure belongs to this copy and not to an earlier
    // one.
    shell::AzzeroErroreFile();
    copiati_ = saltati_ = 0;
    const QStringList livelli = cartellaScelta_.split(u'\\', Qt::SkipEmptyParts);
    // Checked again because CreaDischetto is public and can be called with no ECU folder chosen.
    if (livelli.size() != LivelliCentralina)
        return false;
    // "/media/usb" and the ECU1 folder above give "/media/usb/USER_MAPS/LPG/FIAT/PUNTO/ECU1/".
    const QString cartella = CartellaDestinazioneCreaDisco(destinazione) + u'/' + livelli.join(u'/') + u'/';
    if (!shell::CreoPercorso(cartella))
        return false;
    const QString arrivo = shell::PercorsoNativo(cartella);
    // A file selected stands for its set: the sets of the selection in the list's order, each
    // once, all its members together.
    QStringList basi;
    for (int i = 0; i < ListaFile.ListCount(); ++i)
        if (ListaFile.Selected(i) && !basi.contains(files::BaseMembro(ListaFile.List(i))))
            basi << files::BaseMembro(ListaFile.List(i));
    for (const QString &base : std::as_const(basi)) {
        const QStringList membri = files::MembriSet(ListaFile.Path(), base);
        // A set with no members found is passed over and enters neither counter.
        if (membri.isEmpty())
            continue;
        Segnalazione.setCaption(TestoAvanzamento(livelli.join(u'/') + u'/' + base));
        // The line shows while the screen stays disabled; nothing the installer does gets in.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Replacing loses the set at the destination: one question names it and each of its
        // files, No the default answer.
        const QStringList presenti = files::MembriIncontrati(arrivo, membri, base);
        // With nothing to replace no question is asked. Any answer other than Si skips this set
        // alone, and the loop goes on with the next.
        if (!presenti.isEmpty()
            && shell::VisualizzoMessaggio(
                   TestoCreaDisco("SEGNALAZIONE.6",
                                  {shell::PercorsoMostrato(QDir(arrivo).filePath(base)), presenti.join(QStringLiteral(", "))}),
                   shell::Tasti::SiNo | shell::Tasti::IconaDomanda, shell::TestoSegnalazioni("TITOLO_1"), 1)
                != shell::Risposta::Si) {
            ++saltati_;
            continue;
        }
        QString errore;
        if (!files::CopioSetArchivio(ListaFile.Path(), membri, arrivo, base, &errore)) {
            // Recorded for the message SalvaClick builds. The first failure stops the loop: later
            // sets are not tried, and copiati_ keeps the count of those already done.
            shell::RegistroErroreFile(errore);
            return false;
        }
        ++copiati_;
    }
    // Declined sets are not a failure: of three sets with one refused, the result is true with
    // copiati_ 2 and saltati_ 1.
    return true;
}

void RegistroCreaDisco()
{
    // Only the factory is stored here; a screen is built when the factory is called, with the
    // parent given then.
    shell::RegistroVideata(QStringLiteral("CreaDisco"),
                           [](QWidget *parent) { return std::make_unique<CreaDisco>(parent); });
}

} // namespace screens
