#include "screens/acquisitions/ArchAcq.h"

#include "charts/Disposizione.h"
#include "platform/forms/Pointer.h"
#include "screens/acquisitions/EsportaFile.h"
#include "screens/archive/VideataUtilita.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

namespace screens {

namespace {

using charts::Passo;
using charts::Twip;

constexpr int AltezzaStato = 400;

QString TestoEsporta(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("EsportaFile"), QString::fromLatin1(chiave));
}

QString TestoEsporta(const char *chiave, const QStringList &valori)
{
    return shell::CompongoTesto(QStringLiteral("EsportaFile"), QString::fromLatin1(chiave), valori);
}

QString Titolo()
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1"));
}

// The status of one copy: the first "XXX", in any case, replaced by the source between blanks.
QString TestoCopia(const QString &sorgente)
{
    const QString testo = TestoEsporta("SEGNALAZIONE.2");
    const qsizetype x = testo.indexOf(QLatin1String("XXX"), 0, Qt::CaseInsensitive);
    if (x < 0)
        return testo;
    return testo.left(x).trimmed() + u' ' + sorgente.trimmed() + u' ' + testo.mid(x + 3).trimmed();
}

} // namespace

std::function<void()> &ArchAcq::SceltaCartella()
{
    static std::function<void()> scelta = [] {
        // Over the archive screen, which is the modal window in front.
        QWidget *sopra = QApplication::activeModalWidget();
        if (!sopra && shell::AreaVideate())
            sopra = shell::AreaVideate()->window();
        EsportaFile dialogo(sopra);
        dialogo.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        if (sopra)
            dialogo.CentroSopra(*sopra);
        dialogo.showModal(0);
    };
    return scelta;
}

ArchAcq::ArchAcq(QWidget *parent)
    : VideataScheda(QStringLiteral("ArchAcq"), parent), Segnalazione(this), Esporta(this), Cancella(this)
{
    const platform::Colour sfondo = shell::edizione().ColoreSfondo;
    setAutoFillBackground(true);
    setBackColor(sfondo);
    Scheda.setBackColor(sfondo);
    // This screen stores nothing: the data sheet's store button is not part of it.
    Memorizza.setVisible(false);
    Memorizza.setEnabled(false);
    for (int i = acquisitions::ANNO; i < NumeroBox; ++i)
        Inf_Scheda(i).setLocked(true);
    ElencoEsi.setCheckStyle(true);
    Segnalazione.setForeColor(platform::colour::Red);
    Segnalazione.setAlignment(Qt::AlignCenter);
    Segnalazione.setWordWrap(true);
    Segnalazione.Move(0, 0, 6000, AltezzaStato);
    Esporta.Move(0, 0, Esci.Width(), Esci.Height());
    Cancella.Move(0, 0, Esci.Width(), Esci.Height());
    Esporta.setToolTip(QStringLiteral("F1"));
    Esporta.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESPORTA")));
    Cancella.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("CANCELLA")));
    setTabOrder(&Inf_Scheda(NumeroBox - 1), &Esporta);
    setTabOrder(&Esporta, &Esci);
    setTabOrder(&Esci, &Cancella);
    ElencoEsi.Click = [this] {
        if (ElencoInRiempimento() || !ScelgoScheda())
            return;
        marcaMostrata_ = BoxTrim(acquisitions::MARCA);
        modelloMostrato_ = BoxTrim(acquisitions::MODELLO);
        ImpostoCaptionScheda();
    };
    Esporta.Click = [this] { Esporto(); };
    Cancella.Click = [this] { Cancello(); };
    // The keys act without modifiers while their button is enabled; the focused control
    // gets them as well.
    KeyDown = [this](int &codice, int maiuscole) {
        if (maiuscole != 0)
            return;
        if (codice == platform::key::F1 && Esporta.Enabled())
            Esporta.Click();
        else if (codice == platform::key::Delete && Cancella.Enabled())
            Cancella.Click();
        else if (codice == platform::key::Escape && Esci.Enabled())
            Esci.Click();
    };
    archivioAperto_ = CaricoComune(-250);
    // A modal utility: the edition's icon, the whole client area, a fixed border and no
    // minimise or maximise button.
    screens::PreparoVideataUtilita(*this);
    if (isWindow()) {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        setFixedSize(size());
    }
    Resize = [this] { DispongoArchivio(); };
    DispongoArchivio();
    if (archivioAperto_)
        RicostruiscoElenco();
    else
        Stato(MotivoArchivioChiuso());
}

void ArchAcq::CambioTesto(int i)
{
    if (FiltroAttivo && (i == acquisitions::MARCA || i == acquisitions::MODELLO)) {
        marcaMostrata_.clear();
        modelloMostrato_.clear();
        ImpostoCaptionScheda();
        RicostruiscoElenco();
    }
}

void ArchAcq::ImpostoCaptionScheda()
{
    CaptionScheda(marcaMostrata_, modelloMostrato_);
}

void ArchAcq::RicostruiscoElenco()
{
    // The ticks go with their sheets through the rebuild, also while the filter hides them.
    QStringList spuntate = std::exchange(spuntateNascoste_, {});
    for (const Linea &l : LineeSpuntate())
        spuntate << ChiaveSpunta(l);
    const QString marca = acquisitions::MaiuscoloAscii(BoxTrim(acquisitions::MARCA)).left(50);
    const QString modello = acquisitions::MaiuscoloAscii(BoxTrim(acquisitions::MODELLO)).left(50);
    const acquisitions::EsitoArchivio esito = RiempioElenco(marca, modello, [&](const acquisitions::SchedaArchivio &s) {
        return acquisitions::MaiuscoloAscii(s.testi[acquisitions::MARCA].trimmed().left(50)).startsWith(marca)
               && acquisitions::MaiuscoloAscii(s.testi[acquisitions::MODELLO].trimmed().left(50)).startsWith(modello);
    });
    for (int n = 0; n < ElencoEsi.ListCount() && n < NomeEsi.ListCount(); ++n) {
        const ChiaveElenco &chiave = ChiaveRiga(n);
        if (spuntate.removeAll(ChiaveSpunta({chiave.marca, chiave.modello, NomeEsi.List(n)})) > 0)
            ElencoEsi.setChecked(n, true);
    }
    spuntateNascoste_ = spuntate;
    // A list short of what the archive holds is never shown for the whole of it.
    if (!esito.ok)
        Stato(Testo(QStringLiteral("ELENCOFALLITO"), {shell::PercorsoMostrato(acquisitions::UltimaAperturaArchivio().file), esito.motivo}));
}

QString ArchAcq::ChiaveSpunta(const Linea &l)
{
    return l.marca + u'\n' + l.modello + u'\n' + l.file;
}

std::vector<ArchAcq::Linea> ArchAcq::LineeSpuntate() const
{
    std::vector<Linea> linee;
    for (int n = 0; n < ElencoEsi.ListCount() && n < NomeEsi.ListCount(); ++n)
        if (ElencoEsi.Checked(n)) {
            const ChiaveElenco &chiave = ChiaveRiga(n);
            linee.push_back({chiave.marca, chiave.modello, NomeEsi.List(n)});
        }
    return linee;
}

QString ArchAcq::DomandaCancellazione(const std::vector<Linea> &linee) const
{
    constexpr std::size_t MassimoNomi = 10;
    QString testo = Testo(QStringLiteral("SEGNALAZIONE.2"));
    for (std::size_t i = 0; i < linee.size() && i < MassimoNomi; ++i)
        testo += u'\n' + linee[i].marca.trimmed() + u' ' + linee[i].modello.trimmed() + u' ' + linee[i].file.trimmed();
    if (linee.size() > MassimoNomi)
        testo += u'\n' + Testo(QStringLiteral("ALTRE"), {QString::number(linee.size() - MassimoNomi)});
    return testo;
}

void ArchAcq::Cancello()
{
    if (RifiutoSolaLettura())
        return;
    const std::vector<Linea> linee = LineeSpuntate();
    if (linee.empty()) {
        shell::VisualizzoMessaggio(Testo(QStringLiteral("SEGNALAZIONE.0")), shell::Tasti::OK, Titolo(), 0);
        return;
    }
    // The question names the sheets that go, and No is the default: an Enter answered without
    // reading deletes nothing.
    if (shell::VisualizzoMessaggio(DomandaCancellazione(linee), shell::Tasti::SiNo | shell::Tasti::IconaDomanda, Titolo(), 1)
        != shell::Risposta::Si)
        return;
    bool tutte = true;
    for (const Linea &l : linee) {
        const QString identificativo = acquisitions::MaiuscoloAscii(l.file.trimmed());
        const QString nome = l.marca.trimmed() + u' ' + l.modello.trimmed() + u' ' + identificativo + QStringLiteral(": ");
        // The sheet and its recording go together or stay together.
        const acquisitions::EsitoCancellazione esito = acquisitions::CancelloSchedaERegistrazione(l.marca, l.modello, identificativo);
        switch (esito.stato) {
        case acquisitions::EsitoCancellazione::Stato::Cancellata:
            break;
        case acquisitions::EsitoCancellazione::Stato::SchedaResta:
            tutte = false;
            platform::beep();
            shell::VisualizzoMessaggio(Testo(QStringLiteral("RIGARESTA"), {nome.chopped(2), esito.motivo}), shell::Tasti::OK, Titolo(), 0);
            continue;
        case acquisitions::EsitoCancellazione::Stato::RegistrazioneResta:
            tutte = false;
            platform::beep();
            shell::VisualizzoMessaggio(shell::CompongoTesto(QStringLiteral("ArchAcq"), QStringLiteral("REGISTRAZIONERESTA"),
                                                            {nome.chopped(2), shell::PercorsoMostrato(esito.file),
                                                             QString::fromLocal8Bit(std::strerror(esito.errore))}),
                                       shell::Tasti::OK, Titolo(), 0);
            continue;
        }
        // A row naming no folder of the archive (edited outside the tool) touches no file.
        if (const std::optional<acquisitions::PercorsoDati> percorso = acquisitions::RisolvoPercorso(l.marca, l.modello, identificativo))
            CancelloDir(*percorso);
    }
    FiltroAttivo = false;
    for (int i = 0; i < NumeroBox; ++i)
        Inf_Scheda(i).setText(QString());
    // The frame names no sheet once the boxes are empty.
    marcaMostrata_.clear();
    modelloMostrato_.clear();
    ImpostoCaptionScheda();
    FiltroAttivo = true;
    // The ticks were the sheets to delete: the list is shown again without them.
    for (int n = 0; n < ElencoEsi.ListCount(); ++n)
        ElencoEsi.setChecked(n, false);
    spuntateNascoste_.clear();
    RicostruiscoElenco();
    if (tutte) {
        platform::beep();
        shell::VisualizzoMessaggio(Testo(QStringLiteral("SEGNALAZIONE.1")), shell::Tasti::OK, Titolo(), 0);
    }
}

void ArchAcq::CancelloDir(const acquisitions::PercorsoDati &percorso)
{
    // The model's folder, then the brand's: each only when empty and under DIR_DATI.
    const QString modello = percorso.cartella;
    const QString marca = QFileInfo(modello).path();
    for (const QString &cartella : {modello, marca})
        if (acquisitions::SottoRadiceDati(cartella) && QDir(cartella).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            QDir().rmdir(cartella);
}

void ArchAcq::Stato(const QString &testo, bool errore)
{
    Segnalazione.setForeColor(errore ? platform::colour::Red : platform::colour::Black);
    Segnalazione.setCaption(testo);
}

void ArchAcq::StatoErrore(int errore, const QString &percorso, bool cartella)
{
    Stato(TestoErroreFile(errore, percorso, cartella, TestoEsporta("SEGNALAZIONE.3")));
}

std::vector<QString> ArchAcq::NomiEsportazione(const std::vector<Linea> &linee)
{
    // The identifier names the copy; identifiers that two checked sheets share take their
    // brand and model in front, and a number after should that still not set them apart.
    const auto chiave = [](const QString &nome) { return nome.toUpper(); };
    std::map<QString, int> quanti;
    for (const Linea &l : linee)
        ++quanti[chiave(l.file.trimmed())];
    std::vector<QString> nomi;
    std::map<QString, int> usati;
    for (const Linea &l : linee) {
        QString nome = l.file.trimmed();
        if (quanti[chiave(nome)] > 1) {
            nome = l.marca.trimmed() + u'_' + l.modello.trimmed() + u'_' + nome;
            nome.replace(u' ', u'_');
        }
        const int volta = ++usati[chiave(nome)];
        if (volta > 1)
            nome += u'_' + QString::number(volta);
        nomi.push_back(nome + QLatin1String(acquisitions::EstensioneDati));
    }
    return nomi;
}

void ArchAcq::Esporto()
{
    const std::vector<Linea> linee = LineeSpuntate();
    // Nothing ticked exports nothing: said, in place of what the last export ended with.
    if (linee.empty()) {
        platform::beep();
        Stato(TestoEsporta("NESSUNASPUNTA"));
        return;
    }
    Stato(QString());
    QString &cartella = CartellaEsportazione();
    if (cartella.trimmed().isEmpty())
        cartella = shell::stato().PercorsoApp;
    // A remembered folder gone since the last export (a stick pulled out): told, and the
    // dialog opens at the program folder.
    if (!QFileInfo(cartella.trimmed()).isDir()) {
        StatoErrore(ENOTDIR, cartella.trimmed(), true);
        cartella = shell::stato().PercorsoApp;
    }
    if (SceltaCartella())
        SceltaCartella()();
    const QString destinazione = QDir::cleanPath(cartella.trimmed());
    if (destinazione.isEmpty())
        return;
    Stato(QString());
    // Inside the archive a copy could replace another sheet's recording.
    if (acquisitions::InRadiceDati(destinazione)) {
        Stato(TestoEsporta("SEGNALAZIONE.4"));
        return;
    }
    std::error_code creata;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(destinazione).toStdString()), creata);
    if (creata || !QFileInfo(destinazione).isDir()) {
        const int errore = creata ? creata.value() : ENOTDIR;
        Stato(shell::CompongoTesto(QStringLiteral("ERRORI_GENERICI"), QStringLiteral("CON_FILE"),
                  {TestoEsporta("SEGNALAZIONE.1"), shell::PercorsoMostrato(destinazione),
                       QString::fromLocal8Bit(std::strerror(errore))}));
        return;
    }
    // Disabling the screen takes the focus away; it goes back where it was.
    const QPointer<QWidget> fuoco = QApplication::focusWidget();
    setEnabled(false);
    platform::showHourglass();
    const std::vector<QString> nomi = NomiEsportazione(linee);
    ContoEsportazione conto;
    bool finita = true;
    for (std::size_t i = 0; i < linee.size(); ++i)
        if (!EsportoLinea(linee[i], destinazione + u'/' + nomi[i], conto)) {
            finita = false;
            break;
        }
    if (finita) {
        QString fine = TestoEsporta(
            "SEGNALAZIONE.6",
            {QString::number(conto.copiate), QString::number(conto.sostituite), QString::number(conto.senzaFile + conto.stessoFile)});
        if (conto.senzaFile > 0)
            fine += u' ' + TestoEsporta("SEGNALAZIONE.7", {QString::number(conto.senzaFile)});
        if (conto.stessoFile > 0)
            fine += u' ' + TestoEsporta("SEGNALAZIONE.8", {QString::number(conto.stessoFile)});
        Stato(fine, false);
    }
    platform::resetPointer();
    setEnabled(true);
    if (fuoco && isAncestorOf(fuoco))
        fuoco->setFocus();
}

bool ArchAcq::EsportoLinea(const Linea &l, const QString &destinazione, ContoEsportazione &conto)
{
    const std::optional<acquisitions::PercorsoDati> percorso = acquisitions::RisolvoPercorso(l.marca, l.modello, l.file.trimmed());
    if (!percorso) {
        Stato(TestoEsporta("SEGNALAZIONE.3"));
        return false;
    }
    const QString sorgente = percorso->file;
    Stato(TestoCopia(sorgente), false);
    QCoreApplication::processEvents();
    // A sheet without its recording is passed over.
    if (!QFileInfo(sorgente).isFile()) {
        ++conto.senzaFile;
        return true;
    }
    if (acquisitions::StessoFile(sorgente, destinazione)) {
        ++conto.stessoFile;
        return true;
    }
    const QFileInfo esistente(destinazione);
    if (esistente.exists() && (!esistente.isFile() || !esistente.isWritable()
                               || !(esistente.permissions() & QFileDevice::WriteOwner))) {
        StatoErrore(EACCES, destinazione);
        return false;
    }
    const bool sostituita = esistente.exists();
    if (const int e = acquisitions::CopioFile(sorgente, destinazione)) {
        StatoErrore(e, destinazione);
        return false;
    }
    ++(sostituita ? conto.sostituite : conto.copiate);
    return true;
}

void ArchAcq::Esco()
{
    ChiudoArchivio();
    if (isModalShown())
        endModal(0);
    else
        hide();
}

void ArchAcq::DispongoArchivio()
{
    // The data sheet's layout, then this screen's: the buttons lower, the status line
    // between the sheet and the buttons.
    Dispongo();
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    Passo([&] { ElencoEsi.Move(Twip(W / 2 - ElencoEsi.Width() / 2.0), ElencoEsi.Top()); });
    Passo([&] { Scheda.Move(Twip(W / 2 - Scheda.Width() / 2.0), Scheda.Top()); });
    Passo([&] { Esci.Move(Twip(W / 2 - Esci.Width() / 2.0), Twip(H - 2 * Esci.Height() - 250)); });
    Passo([&] {
        Cancella.Move(Twip(Esci.Left() + 1.2 * Esci.Width()), Esci.Top());
        Esporta.Move(Twip(Esci.Left() - 1.2 * Esci.Width()), Esci.Top());
    });
    Passo([&] {
        for (platform::CommandButton *t : {&Esporta, &Esci, &Cancella}) {
            t->setVisible(true);
            t->setEnabled(t == &Esci || archivioAperto_);
        }
    });
    Passo([&] {
        Scheda.Move(Scheda.Left(), Twip(Esci.Top() - Scheda.Height() - 3.5 * AltezzaStato));
        const int altezza = Twip(Scheda.Top() - ElencoEsi.Top() - 50);
        if (altezza <= 0)
            throw std::out_of_range("no room for the list");
        ElencoEsi.Move(Scheda.Left(), ElencoEsi.Top(), Scheda.Width(), altezza);
    });
    Passo([&] {
        // The status line takes the room between the sheet and the buttons: a message of a few
        // lines (a file's path and its reason) is read whole.
        const int alto = Scheda.Top() + Scheda.Height() + 60;
        Segnalazione.Move(Scheda.Left(), alto, Scheda.Width(), std::max(AltezzaStato, Esci.Top() - 60 - alto));
    });
}

} // namespace screens
