#include "screens/archive/ArchMappe.h"

#include "files/AlberoCartelle.h"
#include "files/FileTaratura.h"
#include "files/NomiArchivio.h"
#include "files/OperazioniArchivio.h"
#include "files/SetArchivio.h"
#include "screens/archive/VideataUtilita.h"

#include "platform/forms/Pointer.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cmath>

namespace screens {

namespace {

const QString SezioneArchMappe = QStringLiteral("ArchMappe");
constexpr int LarghezzaTastoArchMappe = 1500;
constexpr int AltezzaTastoArchMappe = 375;
constexpr int Cartelle = 0;
constexpr int FileLato = 1;
// The deepest level that takes a new folder under it (a model: the new one is an ECU).
constexpr int UltimoLivelloCrea = 3;

QString TestoArchMappe(const QString &chiave)
{
    return shell::LeggoTesto(SezioneArchMappe, chiave);
}

QString TestoArchMappe(const QString &chiave, const QStringList &valori)
{
    return shell::CompongoTesto(SezioneArchMappe, chiave, valori);
}

int MessaggioArchMappe(const QString &testo, int tasti, int predefinito = 0)
{
    return shell::VisualizzoMessaggio(testo, tasti,
                                      shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")),
                                      predefinito);
}

void Avviso(const char *chiave)
{
    MessaggioArchMappe(TestoArchMappe(QString::fromLatin1(chiave)), shell::Tasti::OK);
}

// A failure the disk gave, told with the system's reason.
void AvvisoConMotivo(const QString &testo, const QString &motivo)
{
    shell::RegistroErroreFile(motivo);
    MessaggioArchMappe(shell::ConMotivoFile(testo), shell::Tasti::OK);
}

void AvvisoConMotivo(const char *chiave, const QString &motivo)
{
    AvvisoConMotivo(TestoArchMappe(QString::fromLatin1(chiave)), motivo);
}

// A question before something is deleted or replaced: No is its default answer.
bool DomandaArchMappe(const QString &testo)
{
    return MessaggioArchMappe(testo, shell::Tasti::SiNo | shell::Tasti::IconaDomanda, 1) == shell::Risposta::Si;
}

// A folder or file of the archive as the questions name it: its path from the archive's root
// folder on, with the platform's separator ("USER_MAPS/LPG/FIAT" on Linux).
QString NomeInArchivio(const QString &percorso)
{
    const QString programma = shell::stato().PercorsoApp + u'\\';
    return shell::PercorsoMostrato(percorso.startsWith(programma) ? percorso.mid(programma.size()) : percorso);
}

// The level of a folder node: the "_" of its key (C1 the root, C1_1 a fuel folder...).
int LivelloArchMappe(const QString &chiave)
{
    return int(chiave.count(u'_'));
}

QString Nativo(const QString &percorso)
{
    return shell::PercorsoNativo(percorso);
}

QString RadiceArchivio()
{
    return shell::PercorsoProgramma(QString::fromLatin1(files::CartellaArchivio));
}

// The folder's parts under the program folder ("USER_MAPS", "LPG", ...).
QStringList Livelli(const QString &cartella)
{
    QString relativa = cartella;
    const QString app = shell::stato().PercorsoApp + u'\\';
    if (relativa.startsWith(app))
        relativa = relativa.mid(app.size());
    return relativa.split(u'\\', Qt::SkipEmptyParts);
}

bool StessaCartellaArchMappe(const QString &a, const QString &b)
{
    return a.trimmed().toUpper() == b.trimmed().toUpper();
}

// The message of a pair by the archive level of the copied folder: the first for a brand,
// the second for a model, none for an ECU folder.
void AvvisoCoppia(int livelloCopiata, const char *brand, const char *modello)
{
    if (livelloCopiata == 2)
        Avviso(brand);
    else if (livelloCopiata == 3)
        Avviso(modello);
}

// A rename to a name not taken: a taken one gets its message (presente), one the disk refuses
// the system's reason.
bool Rinomino(const QString &da, const QString &a, const char *presente)
{
    if (files::EsisteVoce(a)) {
        Avviso(presente);
        return false;
    }
    QString errore;
    if (!files::RinominoVoce(da, a, &errore)) {
        AvvisoConMotivo("SEGNALAZIONE1.10", errore);
        return false;
    }
    return true;
}

// A key not used in the tree: the stem followed by the first free number from 1.
QString ChiaveLibera(const platform::TreeView &albero, const QString &radice)
{
    for (int n = 1;; ++n)
        if (!albero.hasNode(radice + QString::number(n)))
            return radice + QString::number(n);
}

// A calibration file's picture: a page in the edition's colour with the letter of its kind.
QIcon PaginaFile(QColor colore, QChar lettera)
{
    const QSize dimensione = files::DimensioneImmagini();
    QPixmap pagina(dimensione);
    pagina.fill(Qt::transparent);
    QPainter p(&pagina);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colore.darker(), 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 2, dimensione.width() - 12, dimensione.height() - 4));
    p.fillRect(QRectF(7, 3, dimensione.width() - 14, 8), colore);
    QFont carattere = p.font();
    carattere.setBold(true);
    carattere.setPixelSize(14);
    p.setFont(carattere);
    p.setPen(colore.darker());
    p.drawText(QRectF(6, 10, dimensione.width() - 12, dimensione.height() - 12), Qt::AlignCenter, QString(lettera));
    return QIcon(pagina);
}

void PreparoImmaginiFile(platform::TreeView &lista)
{
    lista.setIconSize(files::DimensioneImmagini());
    const std::pair<int, QColor> edizioni[] = {{ImmagineFile::Modello93, QColor(40, 90, 200)},
                                               {ImmagineFile::V93M, QColor(30, 150, 60)},
                                               {ImmagineFile::TKR, QColor(220, 120, 20)}};
    for (const auto &[base, colore] : edizioni) {
        lista.addImage(QString::number(base), PaginaFile(colore, u'F'));
        lista.addImage(QString::number(base + 1), PaginaFile(colore, u'A'));
    }
}

// The tree takes the focus back once its label editor has closed: a message shown at the end
// of the edit would otherwise leave it with the next control.
void RidoFuoco(platform::TreeView &albero)
{
    QTimer::singleShot(0, &albero, [&albero] { albero.setFocus(Qt::OtherFocusReason); });
}

// True while the installer types a new label: the keys belong to the editor then.
bool ModificoEtichetta(const platform::TreeView &a, const platform::TreeView &b)
{
    QWidget *fuoco = QApplication::focusWidget();
    return qobject_cast<QLineEdit *>(fuoco) && (a.isAncestorOf(fuoco) || b.isAncestorOf(fuoco));
}

} // namespace

ArchMappe::ArchMappe(QWidget *parent)
    : platform::Form(parent), LMappe(this), ListaFile(this), Crea(this), Esci(this)
{
    setObjectName(QStringLiteral("ArchMappe"));
    PreparoVideataUtilita(*this);
    setCaption(TestoArchMappe(QStringLiteral("CAPTION")));
    const files::Carburanti carburanti = files::CarburantiEdizione();
    files::CreoCartelleCarburanti(QString::fromLatin1(files::CartellaArchivio), carburanti);

    const auto tasto = [](const char *chiave) {
        return shell::LeggoTesto(QStringLiteral("TASTI"), QString::fromLatin1(chiave));
    };
    for (int lato : {Cartelle, FileLato}) {
        Copia.Load(lato, this).setCaption(tasto("COPIA"));
        Incolla.Load(lato, this).setCaption(tasto("INCOLLA"));
        Cancella.Load(lato, this).setCaption(tasto("CANCELLA"));
        Rinomina.Load(lato, this).setCaption(tasto("RINOMINA"));
        Copia(lato).setToolTip(QStringLiteral("Ctrl+C"));
        Incolla(lato).setToolTip(QStringLiteral("Ctrl+V"));
        Cancella(lato).setToolTip(QStringLiteral("Del/Canc"));
    }
    Crea.setCaption(tasto("CREA"));
    Esci.setCaption(tasto("ESCI"));
    for (platform::CommandButton *b : {&Copia(0), &Copia(1), &Incolla(0), &Incolla(1), &Cancella(0), &Cancella(1),
                                       &Rinomina(0), &Rinomina(1), &Crea, &Esci})
        b->Move(0, 0, LarghezzaTastoArchMappe, AltezzaTastoArchMappe);
    // The folder side's commands at first; the exit waits for the first layout.
    TastiLato(Cartelle);
    Esci.setVisible(false);

    files::PreparoImmagini(LMappe);
    files::CaricoMarchi(LMappe);
    qint32 nessuno = -1;
    files::CreoAlberoCartelle(QString::fromLatin1(files::CartellaArchivio), QString(), carburanti, LMappe, QString(), nessuno);
    PreparoImmaginiFile(ListaFile);
    ListaFile.setRootIsDecorated(false);   // a flat list
    LMappe.setLabelEditManual(true);
    ListaFile.setLabelEditManual(true);

    ImpostoClickAlbero(LMappe, [this](const QString &chiave) { ClickCartella(chiave); });
    ImpostoClickAlbero(ListaFile, [this](const QString &chiave) { ClickFile(chiave); });
    ListaFile.GotFocus = [this] {
        if (!Rinomina(FileLato).Visible())
            TastiLato(FileLato);
    };
    LMappe.GotFocus = [this] {
        if (!Rinomina(Cartelle).Visible() && !Incolla(FileLato).Visible())
            TastiLato(Cartelle);
    };
    LMappe.AfterLabelEdit = [this](const QString &chiave, QString &testo, bool &annulla) {
        FineModificaCartella(chiave, testo, annulla);
    };
    ListaFile.AfterLabelEdit = [this](const QString &chiave, QString &testo, bool &annulla) {
        FineModificaFile(chiave, testo, annulla);
    };
    Copia.connect(&platform::CommandButton::Click, [this](int lato) { CopiaClick(lato); });
    Incolla.connect(&platform::CommandButton::Click, [this](int lato) { IncollaClick(lato); });
    Cancella.connect(&platform::CommandButton::Click, [this](int lato) { CancellaClick(lato); });
    Rinomina.connect(&platform::CommandButton::Click, [this](int lato) { RinominaClick(lato); });
    Crea.Click = [this] { CreaClick(); };
    ImpostoUscitaUtilita(*this, Esci);
    KeyDown = [this](int &tasto, int maiuscole) { Tastiera(tasto, maiuscole); };

    QWidget *ordine[] = {&LMappe, &ListaFile, &Rinomina(0), &Rinomina(1), &Cancella(0), &Cancella(1), &Crea,
                         &Copia(0), &Incolla(0), &Copia(1), &Incolla(1), &Esci};
    for (std::size_t i = 1; i < std::size(ordine); ++i)
        setTabOrder(ordine[i - 1], ordine[i]);
    Resize = [this] { Dispongo(); };
}

void ArchMappe::Tasto(platform::CommandButton &tasto, bool mostrato)
{
    tasto.setVisible(mostrato);
    tasto.setEnabled(mostrato);
}

void ArchMappe::Tasti(int lato, bool mostrati)
{
    Tasto(Copia(lato), mostrati);
    Tasto(Cancella(lato), mostrati);
    Tasto(Rinomina(lato), mostrati);
    Tasto(Incolla(lato), false);
    if (lato == Cartelle)
        Tasto(Crea, mostrati);
}

// One side's commands shown and enabled, its paste hidden; the other side's all hidden.
void ArchMappe::TastiLato(int lato)
{
    Tasti(lato, true);
    Tasti(1 - lato, false);
}

void ArchMappe::Dispongo()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    Esci.setVisible(true);
    Esci.setEnabled(true);
    const int cima = h - 2 * Esci.Height() - 250;
    if (cima <= 0)
        return;
    Esci.Move(w / 2 - Esci.Width() / 2, cima);
    const int sinistra = MargineUtilita;
    const int destra = w - sinistra - Copia(0).Width();
    const int distanza = destra - sinistra;
    const auto riga = [cima](platform::CommandButton &tasto, int left) {
        tasto.Move(left, cima - int(std::lround(1.2 * tasto.Height())));
    };
    for (int lato : {Cartelle, FileLato}) {
        riga(Rinomina(lato), sinistra);
        riga(Copia(lato), w - sinistra - Copia(lato).Width());
        riga(Incolla(lato), w - sinistra - Incolla(lato).Width());
        riga(Cancella(lato), sinistra + distanza / 3);
    }
    riga(Crea, sinistra + 2 * distanza / 3);
    const int altezza = Rinomina(0).Top() - MargineUtilita - int(std::lround(0.2 * Rinomina(0).Height()));
    if (altezza <= 0)
        return;
    LMappe.Move(MargineUtilita, MargineUtilita, int(std::lround(0.61 * w)), altezza);
    ListaFile.Move(int(std::lround(0.65 * w)), MargineUtilita, int(std::lround(0.33 * w)), altezza);
}

int ArchMappe::ImmagineBase() const
{
    const shell::Edizione &e = shell::edizione();
    if (e.EdizioneTKR || e.EdizioneTKRHVP)
        return ImmagineFile::TKR;
    return e.EdizioneV93M ? ImmagineFile::V93M : ImmagineFile::Modello93;
}

void ArchMappe::ClickCartella(const QString &chiave)
{
    nodoCartella_ = -1;
    LMappe.setLabelEditManual(true);
    nodoCorrente_ = -1;
    cartellaCorrente_.clear();
    fileCorrente_.clear();
    ListaFile.clearNodes();
    if (!LMappe.hasNode(chiave))
        return;
    // The path and the level from the node itself, whatever its ancestors are named.
    cartellaCorrente_ = shell::stato().PercorsoApp + u'\\' + LMappe.fullPath(chiave);
    const int livello = LivelloArchMappe(chiave);
    if (livello == 0)
        return;
    nodoCorrente_ = LMappe.indexOf(chiave);
    if (livello < 2)
        return;   // a fuel folder: no folder commands, no files
    nodoCartella_ = nodoCorrente_;
    if (LMappe.childKeys(chiave).isEmpty())
        ElencoFile(cartellaCorrente_);
}

void ArchMappe::ElencoFile(const QString &cartella)
{
    const shell::Edizione &e = shell::edizione();
    const int base = ImmagineBase();
    ListaFile.clearNodes();
    int n = 1;
    // A parameter-record file is not listed: it follows its image.
    const std::pair<QString, int> tipi[] = {{e.EstImmagine, base}, {e.EstMappe, base + 1}};
    for (const auto &[estensione, immagine] : tipi) {
        for (const QString &nome : files::ListaFile(cartella, estensione)) {
            // The key keeps the extension's letters as the file has them, so that the name
            // rebuilt from it is the file's own.
            ListaFile.addNode(QString(), nome.right(3) + QString::number(n), nome.left(nome.size() - 4),
                              QString::number(immagine));
            ++n;
        }
    }
}

void ArchMappe::ClickFile(const QString &chiave)
{
    ListaFile.setLabelEditManual(true);
    if (!ListaFile.hasNode(chiave))
        return;
    nodoFile_ = ListaFile.indexOf(chiave);
    fileCorrente_ = ListaFile.nodeText(chiave) + u'.' + chiave.left(3);
}

void ArchMappe::CopiaClick(int lato)
{
    if (lato == Cartelle) {
        if (nodoCartella_ < 0)
            return;
        cartellaCopiata_ = cartellaCorrente_;
    } else {
        if (fileCorrente_.isEmpty() || cartellaCorrente_.isEmpty())
            return;
        cartellaCopiata_ = cartellaCorrente_;
        fileCopiato_ = fileCorrente_.trimmed();
    }
    Tasto(Incolla(lato), true);
    Tasto(Copia(lato), false);
    Rinomina(lato).setEnabled(false);
    Cancella(lato).setEnabled(false);
    (lato == Cartelle ? LMappe : ListaFile).setFocus(Qt::OtherFocusReason);
}

void ArchMappe::EscoIncolla(int lato)
{
    Tasto(Copia(lato), true);
    Tasto(Incolla(lato), false);
    Rinomina(lato).setEnabled(true);
    Cancella(lato).setEnabled(true);
    platform::TreeView &albero = lato == Cartelle ? LMappe : ListaFile;
    if (albero.labelEditManual())
        albero.setFocus(Qt::OtherFocusReason);
}

void ArchMappe::IncollaClick(int lato)
{
    // The fuel folders are made again when they went missing.
    files::CreoCartelleCarburanti(QString::fromLatin1(files::CartellaArchivio), files::CarburantiEdizione());
    if (lato == Cartelle)
        IncollaCartella();
    else
        IncollaUnita();
}

void ArchMappe::IncollaUnita()
{
    const QString copiata = cartellaCopiata_.trimmed(), file = fileCopiato_.trimmed();
    if (copiata.isEmpty() || file.isEmpty() || cartellaCorrente_.trimmed().isEmpty())
        return;
    const QStringList membri = files::MembriUnita(copiata, file);
    if (membri.isEmpty())
        return;   // the copied file is gone: the paste mode stays
    const QString base = files::BaseMembro(file);
    QString nuovaBase = base;
    QStringList prima;
    if (StessaCartellaArchMappe(copiata, cartellaCorrente_)) {
        nuovaBase = files::BaseLiberaUnita(cartellaCorrente_, file, base);
    } else {
        // What the copy replaces there goes, and nothing else: the question names it and what
        // takes its place, No the default.
        prima = files::UnitaIncontrata(cartellaCorrente_, file, base);
        if (!prima.isEmpty()
            && !DomandaArchMappe(TestoArchMappe(QStringLiteral("SEGNALAZIONE1.15"),
                                                {NomeInArchivio(cartellaCorrente_), prima.join(QStringLiteral(", ")),
                                                 membri.join(QStringLiteral(", "))}))) {
            EscoIncolla(FileLato);
            return;
        }
    }
    QString errore;
    if (!files::CopioUnitaArchivio(copiata, membri, cartellaCorrente_, nuovaBase, &errore)) {
        AvvisoConMotivo("SEGNALAZIONE1.11", errore);
        return;
    }
    AggiornoNodiUnita(prima, files::MembriUnita(cartellaCorrente_, files::MembroCon(file, nuovaBase)), files::MembroCon(file, nuovaBase));
    EscoIncolla(FileLato);
}

int ArchMappe::ImmagineMembro(const QString &nome) const
{
    const shell::Edizione &e = shell::edizione();
    const QString estensione = nome.mid(nome.lastIndexOf(u'.'));
    return estensione.compare(e.EstImmagine, Qt::CaseInsensitive) == 0 ? ImmagineBase() : ImmagineBase() + 1;
}

bool ArchMappe::Elencato(const QString &nome)
{
    const shell::Edizione &e = shell::edizione();
    const QString estensione = nome.mid(nome.lastIndexOf(u'.'));
    return estensione.compare(e.EstImmagine, Qt::CaseInsensitive) == 0 || estensione.compare(e.EstMappe, Qt::CaseInsensitive) == 0;
}

void ArchMappe::AggiornoNodiUnita(const QStringList &prima, const QStringList &dopo, const QString &scelto)
{
    const auto nome = [this](const QString &chiave) { return ListaFile.nodeText(chiave) + u'.' + chiave.left(3); };
    QStringList elencati;
    for (const QString &chiave : ListaFile.rootKeys()) {
        if (prima.contains(nome(chiave)) && !dopo.contains(nome(chiave)))
            ListaFile.removeNode(chiave);
        else
            elencati << nome(chiave);
    }
    // The list shows images and map files; a parameter-record file follows its image unseen.
    QString daScegliere;
    for (const QString &membro : dopo) {
        if (elencati.contains(membro) || !Elencato(membro))
            continue;
        const QString chiave = ChiaveLibera(ListaFile, membro.right(3));
        ListaFile.addNode(QString(), chiave, files::BaseMembro(membro), QString::number(ImmagineMembro(membro)));
        if (membro == scelto)
            daScegliere = chiave;
    }
    // A file replaced in place keeps the list's choice; a new one is chosen.
    if (daScegliere.isEmpty())
        return;
    ListaFile.selectNode(daScegliere);
    ClickFile(daScegliere);
}

void ArchMappe::IncollaCartella()
{
    if (nodoCorrente_ < 0 || cartellaCopiata_.trimmed().isEmpty() || cartellaCorrente_.trimmed().isEmpty())
        return;
    const QStringList copiata = Livelli(cartellaCopiata_), corrente = Livelli(cartellaCorrente_);
    const int livello = int(copiata.size()) - 1;
    // Only into the level of the copied folder's parent; another one can still be chosen.
    if (copiata.size() != corrente.size() + 1) {
        AvvisoCoppia(livello, "SEGNALAZIONE1.4", "SEGNALAZIONE1.5");
        return;
    }
    const QString bersaglio = Nativo(cartellaCorrente_ + u'\\' + copiata.last());
    if (files::EsisteVoce(bersaglio)) {
        AvvisoCoppia(livello, "SEGNALAZIONE1.6", "SEGNALAZIONE1.7");
        EscoIncolla(Cartelle);
        return;
    }
    setEnabled(false);
    platform::showHourglass();
    QString errore;
    const bool copiato = files::CopioCartella(Nativo(cartellaCopiata_), bersaglio, &errore);
    platform::resetPointer();
    setEnabled(true);
    if (!copiato) {
        AvvisoConMotivo("SEGNALAZIONE1.11", errore);
        return;
    }
    RicreoAlbero();
    cartellaCopiata_.clear();
    EscoIncolla(Cartelle);
}

// Nothing chosen in the tree: the folder state and the file list as at load.
void ArchMappe::AzzeroCartella()
{
    cartellaCorrente_.clear();
    nodoCorrente_ = -1;
    nodoCartella_ = -1;
    fileCorrente_.clear();
    ListaFile.clearNodes();
    LMappe.selectNode(QString());
}

void ArchMappe::RicreoAlbero()
{
    qint32 nessuno = -1;
    files::CreoAlberoCartelle(QString::fromLatin1(files::CartellaArchivio), QString(), files::CarburantiEdizione(), LMappe, QString(),
                       nessuno);
    AzzeroCartella();
}

void ArchMappe::CancellaClick(int lato)
{
    if (lato == Cartelle) {
        if (nodoCartella_ < 0 || cartellaCorrente_.trimmed().isEmpty())
            return;
        const QFileInfo cartella(Nativo(cartellaCorrente_));
        if (!cartella.isDir() || cartella.isSymLink())
            return;
        const QString chiave = LMappe.keyAt(nodoCartella_);
        if (DomandaArchMappe(TestoArchMappe(QStringLiteral("SEGNALAZIONE1.0"), {NomeInArchivio(cartellaCorrente_)}))) {
            if (shell::CancelloCartella(cartella.filePath())) {
                LMappe.removeNode(chiave);
                AzzeroCartella();
                Avviso("SEGNALAZIONE1.2");
            } else {
                Avviso("SEGNALAZIONE1.3");
            }
        }
        nodoCartella_ = -1;
        return;
    }
    if (nodoFile_ < 0 || cartellaCorrente_.trimmed().isEmpty() || fileCorrente_.trimmed().isEmpty())
        return;
    CancelloUnita();
}

void ArchMappe::CancelloUnita()
{
    // The file goes with what is one with it (an image's parameter-record file), each named
    // in the question; the other files of its set stay. A file already gone from the disk is
    // still taken off the list.
    QStringList membri = files::MembriUnita(cartellaCorrente_, fileCorrente_);
    if (membri.isEmpty())
        membri << fileCorrente_;
    if (!DomandaArchMappe(TestoArchMappe(QStringLiteral("SEGNALAZIONE1.13"),
                                         {NomeInArchivio(cartellaCorrente_), membri.join(QStringLiteral(", "))})))
        return;
    // One step: a file the disk refuses leaves every file in place, on the disk and on the
    // list, and is named.
    QString errore, rifiutato;
    if (!files::CancelloSetArchivio(cartellaCorrente_, membri, &errore, &rifiutato)) {
        AvvisoConMotivo(TestoArchMappe(QStringLiteral("SEGNALAZIONE1.14"), {rifiutato}), errore);
        return;
    }
    for (const QString &membro : std::as_const(membri))
        for (const QString &chiave : ListaFile.rootKeys())
            if (ListaFile.nodeText(chiave) + u'.' + chiave.left(3) == membro)
                ListaFile.removeNode(chiave);
    nodoFile_ = -1;
    fileCorrente_.clear();
    Avviso("SEGNALAZIONE1.2");
}

void ArchMappe::RinominaClick(int lato)
{
    const QString chiave = lato == Cartelle ? (nodoCartella_ < 0 ? QString() : LMappe.keyAt(nodoCartella_))
                                            : (fileCorrente_.trimmed().isEmpty() ? QString() : ListaFile.keyAt(nodoFile_));
    if (chiave.isEmpty())
        return;
    platform::TreeView &albero = lato == Cartelle ? LMappe : ListaFile;
    albero.setLabelEditManual(false);
    albero.startLabelEdit(chiave);
}

void ArchMappe::FineModificaCartella(const QString &chiave, QString &testo, bool &annulla)
{
    RidoFuoco(LMappe);
    const QString nome = testo.trimmed();
    const qsizetype barra = cartellaCorrente_.lastIndexOf(u'\\');
    const QString genitore = barra < 0 ? QString() : cartellaCorrente_.left(barra);
    const QFileInfo vecchia(Nativo(cartellaCorrente_));
    // Nothing to rename (no name, another node, a folder gone from the disk): the old label
    // comes back.
    annulla = true;
    if (genitore.isEmpty() || nome.isEmpty() || nodoCartella_ < 0 || chiave != LMappe.keyAt(nodoCartella_)
        || !vecchia.isDir() || vecchia.isSymLink())
        return;
    LMappe.setLabelEditManual(true);
    if (nome == cartellaCorrente_.mid(barra + 1)) {
        annulla = false;
        testo = nome;
        return;
    }
    const QString nuova = Nativo(genitore + u'\\' + nome);
    if (!files::NomeCartellaValido(nome) || !files::CartellaNellaRadice(RadiceArchivio(), nuova)) {
        Avviso("SEGNALAZIONE1.9");
        return;
    }
    if (!Rinomino(vecchia.filePath(), nuova, "SEGNALAZIONE1.1"))
        return;
    annulla = false;
    testo = nome;
    const QString immagine = nome.toUpper();
    LMappe.setNodeImage(chiave, LMappe.hasImage(immagine) ? immagine : QString::fromLatin1(files::ImmagineCartella));
    cartellaCorrente_ = genitore + u'\\' + nome;
}

void ArchMappe::FineModificaFile(const QString &chiave, QString &testo, bool &annulla)
{
    RidoFuoco(ListaFile);
    const QString nome = testo.trimmed();
    annulla = true;
    if (fileCorrente_.trimmed().isEmpty() || nome.isEmpty() || nodoFile_ < 0 || chiave != ListaFile.keyAt(nodoFile_))
        return;
    const QFileInfo vecchio(Nativo(cartellaCorrente_ + u'\\' + fileCorrente_));
    if (!files::EsisteVoce(vecchio.filePath()) || vecchio.isDir())
        return;
    ListaFile.setLabelEditManual(true);
    // The installer types the name only: the file keeps its extension, and an image's
    // parameter-record file takes the new name with it.
    const QString base = files::BaseMembro(fileCorrente_);
    if (nome == base) {
        annulla = false;
        testo = nome;
        return;
    }
    if (!files::NomeSetValido(nome)) {
        Avviso("SEGNALAZIONE1.9");
        return;
    }
    // A name taken by a file of the same kind: it is replaced only when the installer says so,
    // after a question naming it, No the default.
    const QStringList membri = files::MembriUnita(cartellaCorrente_, fileCorrente_);
    const QStringList presi = files::UnitaIncontrata(cartellaCorrente_, fileCorrente_, nome, membri);
    if (!presi.isEmpty()
        && !DomandaArchMappe(TestoArchMappe(QStringLiteral("SEGNALAZIONE1.8"),
                                            {presi.join(QStringLiteral(", ")), membri.join(QStringLiteral(", "))})))
        return;
    QString errore;
    if (!files::RinominoUnita(cartellaCorrente_, membri, nome, presi, &errore)) {
        AvvisoConMotivo("SEGNALAZIONE1.10", errore);
        return;
    }
    annulla = false;
    testo = nome;
    fileCorrente_ = files::MembroCon(fileCorrente_, nome);
    // The files replaced leave the list.
    for (const QString &altro : ListaFile.rootKeys())
        if (altro != chiave && presi.contains(ListaFile.nodeText(altro) + u'.' + altro.left(3)))
            ListaFile.removeNode(altro);
    nodoFile_ = ListaFile.indexOf(chiave);
}

void ArchMappe::CreaClick()
{
    if (nodoCorrente_ < 0)
        return;
    const QString padre = LMappe.keyAt(nodoCorrente_);
    const int livello = LivelloArchMappe(padre);
    if (padre.isEmpty() || livello > UltimoLivelloCrea)
        return;
    // The default name is a language text: it passes the name check like a typed one.
    QString nome = TestoArchMappe(QStringLiteral("LIVELLI_") + QString::number(livello)).trimmed();
    const QString cartella = Nativo(cartellaCorrente_);
    if (!files::NomeCartellaValido(nome) || !files::CartellaNellaRadice(RadiceArchivio(), cartella)) {
        Avviso("SEGNALAZIONE1.9");
        return;
    }
    if (files::EsisteVoce(Nativo(cartellaCorrente_ + u'\\' + nome)))
        nome = files::NomeLibero(cartella, nome, QString());
    // The folder first: a node stands only for a folder that exists.
    QString errore;
    if (!files::CreoCartellaArchivio(cartella + u'/' + nome, &errore)) {
        AvvisoConMotivo("SEGNALAZIONE1.12", errore);
        return;
    }
    const QString chiave = ChiaveLibera(LMappe, padre + u'_');
    LMappe.addNode(padre, chiave, nome, QString::fromLatin1(files::ImmagineCartella));
    LMappe.setSorted(padre, true);
    LMappe.selectNode(chiave);
    ClickCartella(chiave);
    LMappe.setLabelEditManual(false);
    LMappe.startLabelEdit(chiave);
}

void ArchMappe::Tastiera(int &tasto, int maiuscole)
{
    if (ModificoEtichetta(LMappe, ListaFile))
        return;
    const auto primo = [](platform::ControlArray<platform::CommandButton> &tasti, auto azione) {
        if (tasti(Cartelle).Enabled())
            azione(Cartelle);
        else if (tasti(FileLato).Enabled())
            azione(FileLato);
    };
    if (maiuscole == platform::shift::Ctrl && tasto == 'C') {
        primo(Copia, [this](int lato) { CopiaClick(lato); });
    } else if (maiuscole == platform::shift::Ctrl && tasto == 'V') {
        primo(Incolla, [this](int lato) { IncollaClick(lato); });
    } else if (maiuscole == 0 && tasto == platform::key::Delete) {
        primo(Cancella, [this](int lato) { CancellaClick(lato); });
    } else if (maiuscole == 0 && tasto == platform::key::Escape) {
        if (Incolla(Cartelle).Enabled())
            EscoIncolla(Cartelle);
        else if (Incolla(FileLato).Enabled())
            EscoIncolla(FileLato);
        else if (Esci.Enabled())
            Esci.Click();
    } else {
        return;
    }
    tasto = 0;
}

void RegistroArchMappe()
{
    shell::RegistroVideata(QStringLiteral("ArchMappe"),
                           [](QWidget *parent) { return std::make_unique<ArchMappe>(parent); });
}

} // namespace screens
