/*
 * A modal dialog that lets the installer choose the folder recordings are exported to, by drive,
 * by folder tree or by typing a path. Its answer travels in the string CartellaEsportazione
 * returns, not in the modal result: the constructor reads it to preselect drive and folder,
 * Esporta stores the trimmed path there and AnnullaNF empties it. ArchAcq::Esporto fills that
 * string before showing the dialog and takes an empty one afterwards as a cancel. Drive and tree
 * only write into the DirEsporta box, whose text is what counts in the end.
 */
#include "screens/acquisitions/EsportaFile.h"

#include "screens/archive/VideataUtilita.h"
#include "shell/Testi.h"

#include <QDir>

namespace screens {

namespace {

// Sizes are in twips; Dispongo converts only the form's own size to pixels.
constexpr int Margine = 240;
constexpr int Larghezza = 6000;
constexpr int AltezzaRiga = 315;
constexpr int AltezzaAlbero = 3000;
constexpr int LarghezzaTasto = 1695;
constexpr int AltezzaTasto = 495;

QString Testo(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("EsportaFile"), QString::fromLatin1(chiave));
}

// The folder under the chosen root when one is open, else the root.
QString PercorsoAlbero(const platform::FolderTree &albero)
{
    return albero.Path().isEmpty() ? albero.Root() : albero.Path();
}

} // namespace

// One string for the whole process, handed out by reference: what a caller assigns is what the
// next dialog opens on.
QString &CartellaEsportazione()
{
    static QString cartella;
    return cartella;
}

EsportaFile::EsportaFile(QWidget *parent)
    : platform::Form(parent), DirEsporta(this), DiscoOrigine(this), DirectoryOrigine(this), Esporta(this),
      AnnullaNF(this), Segnalazione(this)
{
    setObjectName(QStringLiteral("EsportaFile"));
    setAutoFillBackground(true);
    setBackColor(platform::Rgb(192, 255, 192));
    setCaption(Testo("CAPTION"));
    // Loaded before Dispongo runs, because that places LabSF(0).
    LabSF.Load(0, this).setCaption(Testo("LABSF.0"));
    Esporta.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESPORTA")));
    Esporta.setToolTip(QStringLiteral("F1"));
    AnnullaNF.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ANNULLA")));
    AnnullaNF.setToolTip(QStringLiteral("ESC"));
    Segnalazione.setWordWrap(true);
    Segnalazione.setForeColor(platform::colour::Red);
    Dispongo();

    screens::PreparoSceltaCartella(DiscoOrigine, DirectoryOrigine, true);
    // The drive holding the remembered folder: the volume with the longest root above it.
    const QString cartella = QDir::cleanPath(CartellaEsportazione());
    int migliore = -1;
    qsizetype lunghezza = -1;
    for (int i = 0; i < DiscoOrigine.ListCount(); ++i) {
        DiscoOrigine.setListIndex(i);
        const QString root = QDir::cleanPath(DirectoryOrigine.Root());
        // The slash added to the root keeps "/media/usb" from matching "/media/usb2"; a root such
        // as "/" already ends with one.
        const bool sopra = cartella == root || cartella.startsWith(root.endsWith(u'/') ? root : root + u'/');
        // For "/media/usb/dati" both "/" (length 1) and "/media/usb" (length 10) match, and the
        // longer one wins whatever the order of the list.
        if (sopra && root.size() > lunghezza) {
            migliore = i;
            lunghezza = root.size();
        }
    }
    if (migliore >= 0)
        DiscoOrigine.setListIndex(migliore);
    DirectoryOrigine.setPath(cartella);
    DirEsporta.setText(CartellaEsportazione());
    rootPrecedente_ = DirectoryOrigine.Root();

    // The handler is wrapped only after the search above, so trying each drive there leaves the
    // remembered path in the box.
    const auto scelta = DiscoOrigine.Click;
    DiscoOrigine.Click = [this, scelta] {
        // Taken before the earlier handler runs, as the root to go back to.
        const QString prima = DirectoryOrigine.Root();
        if (scelta)
            scelta();
        // A drive that cannot be read leaves the folders and the path as they were.
        if (!QDir(DirectoryOrigine.Root()).isReadable()) {
            DirectoryOrigine.setRoot(prima);
            return;
        }
        DirEsporta.setText(PercorsoAlbero(DirectoryOrigine));
    };
    QObject::connect(&DirectoryOrigine, &QTreeWidget::itemActivated, this,
                     [this] { DirEsporta.setText(PercorsoAlbero(DirectoryOrigine)); });
    // Every character of a path goes in as typed (a folder "usb.stick" is that folder, not
    // "usbstick"); Enter exports to the path typed, as Esporta does.
    DirEsporta.KeyPress = [this](int &ascii) {
        if (ascii != platform::key::Return)
            return;
        ascii = 0;
        if (Esporta.Enabled())
            Esporta.Click();
    };
    DirEsporta.GotFocus = [this] { DirEsporta.setText(DirEsporta.Text().trimmed()); };
    DirEsporta.LostFocus = [this] { DirEsporta.setText(DirEsporta.Text().trimmed()); };
    Esporta.Click = [this] {
        // Trimmed again here because F1 and Enter can get here with the focus still in the box,
        // before LostFocus has run.
        const QString t = DirEsporta.Text().trimmed();
        // Without a folder nothing can go: the box to fill is named and takes the keys.
        if (t.isEmpty()) {
            Segnalazione.setCaption(shell::CompongoTesto(QStringLiteral("EsportaFile"), QStringLiteral("PERCORSOMANCANTE"),
                                                         {LabSF(0).Caption()}));
            DirEsporta.setFocus(Qt::OtherFocusReason);
            return;
        }
        Segnalazione.setCaption(QString());
        // Stored before the modal loop ends, since the caller reads it next. Whether the folder
        // exists is not checked here: Esporto creates it or reports why it cannot.
        CartellaEsportazione() = t;
        endModal(1);
    };
    AnnullaNF.Click = [this] {
        // Cancelling also forgets the remembered folder, so the next export starts from the
        // program folder.
        CartellaEsportazione().clear();
        endModal(0);
    };
    // Closing the window is a cancel.
    Unload = [this](bool &annulla) {
        // Refuses the window's own close, so that the dialog ends only through endModal.
        annulla = true;
        AnnullaNF.Click();
    };
    setKeyPreview(true);
    KeyDown = [this](int &codice, int maiuscole) {
        if (maiuscole != 0)
            return;
        if (codice == platform::key::F1 && Esporta.Enabled())
            Esporta.Click();
        else if (codice == platform::key::Escape && AnnullaNF.Enabled())
            AnnullaNF.Click();
    };
}

// Uses the dialog's current size, so it is called after the constructor has laid the form out.
void EsportaFile::CentroSopra(const QWidget &sopra)
{
    const QRect finestra = sopra.window()->frameGeometry();
    move(finestra.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

void EsportaFile::Dispongo()
{
    int y = Margine;
    LabSF(0).Move(Margine, y, Larghezza, AltezzaRiga);
    y += AltezzaRiga;
    DirEsporta.Move(Margine, y, Larghezza, AltezzaRiga);
    y += AltezzaRiga + Margine / 2;
    DiscoOrigine.Move(Margine, y, Larghezza);
    y += DiscoOrigine.Height() + Margine / 2;
    DirectoryOrigine.Move(Margine, y, Larghezza, AltezzaAlbero);
    y += AltezzaAlbero + Margine;
    // The two buttons leave one Margine between them around the middle, 3240: Esporta spans 1425
    // to 3120 and AnnullaNF starts at 3360.
    Esporta.Move(Margine + Larghezza / 2 - LarghezzaTasto - Margine / 2, y, LarghezzaTasto, AltezzaTasto);
    AnnullaNF.Move(Margine + Larghezza / 2 + Margine / 2, y, LarghezzaTasto, AltezzaTasto);
    y += AltezzaTasto + Margine / 2;
    Segnalazione.Move(Margine, y, Larghezza, 2 * AltezzaRiga);
    // AltezzaTasto is taken off here and added back in h, so the form ends one Margine below the
    // message label.
    y += 2 * AltezzaRiga - AltezzaTasto;
    const int w = platform::twipsToPixels(Larghezza + 2 * Margine);
    const int h = platform::twipsToPixels(y + AltezzaTasto + Margine);
    setFixedSize(w, h);
}

} // namespace screens
