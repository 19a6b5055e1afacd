#include "MDISeqF.h"

#include "SeqFasato.h"
#include "OpzioniMenu.h"
#include "VisInf.h"

#include "catalog/Catalogo.h"
#include "ecu/installation/StatoGuidato.h"
#include "ecu/programming/StatoProgrammazione.h"
#include "kline/Avvisi.h"
#include "kline/Collegamento.h"
#include "kline/StatoLink.h"
#include "platform/forms/Pointer.h"
#include "screens/link/ParametriCollegamento.h"
#include "shell/Avvio.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <algorithm>

namespace screens {

namespace {

constexpr int AltezzaBox = 375;          // twips
constexpr int LarghezzaIcona = 1200;
constexpr int DurataSegnalazione = 5000; // ms the error line stays

// The screen in front cannot be left now: it is greyed, or so are its exit controls (a run
// under way). The main window greyed behind the dialog does not count.
bool UscitaBloccata()
{
    const platform::Form *fronte = shell::VideataInFronte();
    return fronte && !fronte->canBeLeft();
}

QPixmap DisegnoIcona(const QString &testo)
{
    QPixmap icona(64, 64);
    icona.fill(Qt::transparent);
    QPainter pittore(&icona);
    pittore.setRenderHint(QPainter::Antialiasing);
    pittore.setBrush(QColor(0, 90, 170));
    pittore.setPen(Qt::NoPen);
    pittore.drawRoundedRect(icona.rect().adjusted(2, 2, -2, -2), 10, 10);
    QFont carattere = pittore.font();
    carattere.setBold(true);
    carattere.setPixelSize(testo.size() > 3 ? 16 : 24);
    pittore.setFont(carattere);
    pittore.setPen(Qt::white);
    pittore.drawText(icona.rect(), Qt::AlignCenter, testo);
    return icona;
}

void ImpostoColoreTesto(QLabel &etichetta, const QColor &colore)
{
    QPalette tavolozza = etichetta.palette();
    tavolozza.setColor(QPalette::WindowText, colore);
    etichetta.setPalette(tavolozza);
}

} // namespace

QString NomeModello()
{
    switch (shell::edizione().modello()) {
    case shell::Modello::V93M:
        return QStringLiteral("V93M");
    case shell::Modello::TKR:
        return QStringLiteral("TKR");
    case shell::Modello::TKRHVP:
        return QStringLiteral("HVP");
    case shell::Modello::M93:
        break;
    }
    return QStringLiteral("93");
}

MDISeqF::MDISeqF(QWidget *parent)
    : platform::Form(parent), Area(this), BoxMessaggi(this), Segnalazione(&BoxMessaggi),
      Segnalazione1(&BoxMessaggi), IconaEdizione(&BoxMessaggi), DurataNeg(this), apertura_(*this)
{
    setObjectName(QStringLiteral("MDISeqF"));
    setAutoFillBackground(true);
    setBackColor(shell::edizione().ColoreSfondo);
    Area.setAutoFillBackground(true);
    Area.setBackColor(shell::edizione().ColoreSfondo);
    BoxMessaggi.setAutoFillBackground(true);
    BoxMessaggi.setBackColor(platform::Rgb(212, 208, 200));
    Segnalazione1.setForeColor(platform::colour::Red);
    for (platform::Label *l : {&Segnalazione, &Segnalazione1}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    IconaEdizione.setAlignment(Qt::AlignCenter);
    IconaEdizione.setCaption(NomeModello());
    setWindowIcon(QIcon(DisegnoIcona(NomeModello())));
    resize(1024, 720);

    shell::ImpostoAreaVideate(&Area, [this] {
        return QRect(BoxMessaggi.Left(), BoxMessaggi.Top(), BoxMessaggi.Width(), BoxMessaggi.Height());
    });

    DurataNeg.setEnabled(false);
    DurataNeg.setInterval(DurataSegnalazione);
    DurataNeg.Tick = [this] {
        DurataNeg.setEnabled(false);
        MostroSegnalazione1(std::nullopt);
    };
    // While an ECU holds no whole calibration the error line says so whenever it has no
    // error of the link to show. Its words name the ECU unless it is the one connected, so
    // they follow the link's coming and going as well.
    const auto nonIntegra = [this] {
        if (!DurataNeg.Enabled())
            MostroSegnalazione1(std::nullopt);
    };
    ecu::OsservoEcuNonIntegra(nonIntegra);

    kline::Avvisi &avvisi = kline::avvisi();
    QObject::connect(&avvisi, &kline::Avvisi::collegamentoStabilito, this, nonIntegra);
    QObject::connect(&avvisi, &kline::Avvisi::collegamentoPerso, this, nonIntegra);
    QObject::connect(&avvisi, &kline::Avvisi::segnalazione, this, [this](const QString &testo, const QColor &colore) {
        Segnalazione.setCaption(testo);
        ImpostoColoreTesto(Segnalazione, colore);
        DispongoSegnalazioni();
    });
    QObject::connect(&avvisi, &kline::Avvisi::segnalazione1, this,
                     [this](const QString &testo, kline::Avvisi::Linea1 tipo) {
                         const bool errore = tipo == kline::Avvisi::Linea1::Errore;
                         DurataNeg.setEnabled(errore);
                         MostroSegnalazione1(errore ? std::optional<QString>(testo) : std::nullopt);
                     });
    QObject::connect(&avvisi, &kline::Avvisi::puntatoreOccupato, this, [](bool occupato) {
        if (occupato)
            platform::showHourglass();
        else
            platform::resetPointer();
    });
    // The link holds the window while it links up: the control with the keyboard gets it back
    // afterwards without its focus events, as the installer never left it.
    // A question open over the window meanwhile is held with it: it says why its buttons
    // are gone until the link is back.
    QObject::connect(&avvisi, &kline::Avvisi::finestraAbilitata, this, [this](bool abilitata) {
        // The link-lost dialog keeps the window disabled while it is shown.
        if (outAgganci_ && abilitata && !isEnabled())
            return;
        if (!abilitata) {
            shell::ImpostoMotivoAttesa(shell::MotivoAttesa::Collegamento);
            platform::disableKeepingFocus(*this, fuocoTenuto_);
            return;
        }
        if (!platform::enableGivingFocusBack(*this, fuocoTenuto_))
            RiprendoFuoco();
        shell::ImpostoMotivoAttesa(std::nullopt);
    });
    QObject::connect(&avvisi, &kline::Avvisi::statoEcu, this, [](int byteStato) {
        if (SeqFasato *menu = MenuPrincipale())
            menu->ColoroDiagnostica(byteStato);
    });
    QObject::connect(&avvisi, &kline::Avvisi::richiestaOutAgganci, this, [this] {
        // One dialog: a further count while it is shown, or about to be, adds none.
        if (outAgganci_)
            return;
        outAgganci_ = true;
        kline::SospendoCollegamento();
        QMetaObject::invokeMethod(this, [this] { MostroOutAgganci(); }, Qt::QueuedConnection);
    });

    QObject::connect(&avvisi, &kline::Avvisi::operazioneInterrotta, this, [this](const QString &testo) {
        avvisiInSospeso_ << testo;
        if (avvisiInSospeso_.size() == 1)
            QMetaObject::invokeMethod(this, [this] { MostroAvvisi(); }, Qt::QueuedConnection);
    });
    // An ECU of another model, found at the identification: told once for that ECU (the
    // link may be rebuilt many times), once the link's event has ended; the options it
    // locks tell it again when pressed.
    QObject::connect(&avvisi, &kline::Avvisi::ecuAltroModello, this, [this] {
        const kline::IdentitaCentralina &id = kline::stato().IdentificazioneECU;
        const QString ecu = id.Matricola + u'|' + id.SoftwareCentralina;
        if (ecu == ecuAltroModelloAvvisata_)
            return;
        ecuAltroModelloAvvisata_ = ecu;
        avvisiInSospeso_ << TestoEcuBloccata();
        if (avvisiInSospeso_.size() == 1)
            QMetaObject::invokeMethod(this, [this] { MostroAvvisi(); }, Qt::QueuedConnection);
    });
    // An ECU whose software needs an update, found at a link-up: the screen in front leaves
    // the way it leaves (its own steps ask about unsaved changes), then the notice, once the
    // link's event has ended.
    QObject::connect(&avvisi, &kline::Avvisi::chiusuraVideata, this, [this](const QString &testo) {
        QMetaObject::invokeMethod(
            this,
            [this, testo] {
                shell::ChiudoVideataInFronte();
                avvisiInSospeso_ << testo;
                if (avvisiInSospeso_.size() == 1)
                    MostroAvvisi();
            },
            Qt::QueuedConnection);
    });

    // An ECU whose loader needs the software update, found at a link-up: the screen in front
    // leaves and the update screen takes its place, once the link's event has ended.
    QObject::connect(&avvisi, &kline::Avvisi::aperturaProgUPG, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [] {
                shell::ChiudoVideataInFronte();
                // As a screen the menu opens: the menu goes, so that its buttons neither show
                // beside the screen nor share its Alt letters (F4 Utilities and Update).
                if (shell::AproVideata(QStringLiteral("ProgUPG")))
                    shell::ScaricoMenu();
                else
                    qWarning() << "the software-update screen is not registered";
            },
            Qt::QueuedConnection);
    });

    // Closing the window asks the screens first.
    Unload = [](bool &annulla) {
        if (!shell::ChiedoChiusuraVideate()) {
            annulla = true;
            return;
        }
        ecu::AvvisoEcuNonIntegra();
    };
    Resize = [this] { Dispongo(); };
    Dispongo();
}

MDISeqF::~MDISeqF()
{
    ecu::OsservoEcuNonIntegra({});
    shell::ImpostoAreaVideate(nullptr, {});
}

void MDISeqF::RiprendoFuoco()
{
    QWidget *fuoco = focusWidget();
    if (fuoco && fuoco->isEnabled() && fuoco->isVisible())
        return;
    // The keyboard given back, not moved by the installer.
    const platform::FocusMuted quieto;
    if (platform::Form *fronte = shell::VideataInFronte(); fronte && fronte->isVisible())
        fronte->setFocus(Qt::OtherFocusReason);
    else if (SeqFasato *menu = MenuPrincipale(); menu && menu->isVisible())
        menu->setFocus(Qt::OtherFocusReason);
}

void MDISeqF::takeKey(QKeyEvent *event)
{
    event->ignore();
    if (inoltro_)
        return;
    QWidget *dove = nullptr;
    if (platform::Form *fronte = shell::VideataInFronte(); fronte && fronte->isVisible() && fronte->isEnabled())
        dove = fronte;
    else if (SeqFasato *menu = MenuPrincipale(); menu && menu->isVisible() && menu->isEnabled())
        dove = menu;
    if (!dove)
        return;
    // A key a control of the screen ignored (Shift pressed alone, a key it has no use for)
    // leaves the focus where it is.
    if (QWidget *fuoco = QApplication::focusWidget(); fuoco && fuoco != this && fuoco->isVisible() && fuoco->isEnabled()
                                                      && (fuoco == dove || dove->isAncestorOf(fuoco)))
        return;
    if (!platform::focusFirstControl(dove))
        dove->setFocus(Qt::OtherFocusReason);
    QWidget *fuoco = QApplication::focusWidget();
    if (!fuoco || (fuoco != dove && !dove->isAncestorOf(fuoco)))
        return;
    inoltro_ = true;
    QKeyEvent copia(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                    ushort(event->count()));
    QCoreApplication::sendEvent(fuoco, &copia);
    inoltro_ = false;
    event->setAccepted(copia.isAccepted());
}

void MDISeqF::MostroAvvisi()
{
    // Never over another box (a question being answered): after it, with every notice that
    // came meanwhile.
    shell::DopoMessaggi([finestra = QPointer<MDISeqF>(this)] {
        if (!finestra)
            return;
        const QString testo = finestra->avvisiInSospeso_.join(QStringLiteral("\n\n"));
        finestra->avvisiInSospeso_.clear();
        if (!testo.isEmpty())
            shell::VisualizzoMessaggio(testo, shell::Tasti::IconaInformazione,
                                       shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")),
                                       0);
    });
}

void MDISeqF::MostroOutAgganci()
{
    shell::ImpostoMotivoAttesa(shell::MotivoAttesa::Collegamento);
    setEnabled(false);
    shell::AproVideataModale(QString::fromLatin1(NomeOutAgganci));
    setEnabled(true);
    shell::ImpostoMotivoAttesa(std::nullopt);
    outAgganci_ = false;
    RiprendoFuoco();
    kline::RiprendoCollegamento();
}

void MDISeqF::Carico()
{
    shell::CaricoFinestraPrincipale();
    PreparoVideateShell();
    AggiornoTitolo();
    shell::CaricoMenu();
}

void MDISeqF::AggiornoTitolo()
{
    setCaption(shell::TitoloFinestraPrincipale());
}

void MDISeqF::Dispongo()
{
    const int larghezza = ScaleWidth();
    const int cimaBox = ScaleHeight() - AltezzaBox;
    Area.Move(0, 0, larghezza, cimaBox);
    BoxMessaggi.Move(0, cimaBox, larghezza, AltezzaBox);
    IconaEdizione.Move(larghezza - LarghezzaIcona - 60, 30, LarghezzaIcona, AltezzaBox - 60);
    DispongoSegnalazioni();
    if (platform::Form *menu = shell::MenuCaricato())
        shell::DimensionoFormIntero(*menu);
}

void MDISeqF::MostroSegnalazione1(const std::optional<QString> &errore)
{
    if (errore)
        Segnalazione1.setCaption(*errore);
    else
        Segnalazione1.setCaption(ecu::statoProgrammazione().EcuNonIntegra ? ecu::TestoEcuNonIntegra() : QString());
    DispongoSegnalazioni();
}

void MDISeqF::DispongoSegnalazioni()
{
    // The link's state takes the room its text needs (within 1/5 and 2/5 of the line), the
    // second line the rest; a text too long for its room goes on two lines in a smaller
    // type, so that it is read whole (its tool tip holds it too).
    const int spazio = ScaleWidth() - LarghezzaIcona - 120;
    const int altezza = AltezzaBox - 60;
    const int naturale = platform::pixelsToTwips(QFontMetrics(font()).horizontalAdvance(Segnalazione.Caption()) + 12);
    const int larghezzaStato = std::clamp(naturale, spazio / 5, spazio * 2 / 5);
    Segnalazione.Move(60, 30, larghezzaStato, altezza);
    Segnalazione1.Move(120 + larghezzaStato, 30, std::max(0, spazio - larghezzaStato - 120), altezza);
    for (platform::Label *l : {&Segnalazione, &Segnalazione1}) {
        QFont carattere = font();
        const QRect spazioTesto(0, 0, l->width(), l->height());
        constexpr qreal minimo = 6;
        while (carattere.pointSizeF() > minimo
               && QFontMetrics(carattere).boundingRect(spazioTesto, Qt::TextWordWrap, l->Caption()).height() > l->height())
            carattere.setPointSizeF(std::max(minimo, carattere.pointSizeF() - 0.5));
        l->setFont(carattere);
        l->setToolTip(l->Caption());
    }
}

MDISeqF *FinestraPrincipale()
{
    return AperturaVideata<MDISeqF>::Aperta();
}

void AggiornoTitoloPrincipale()
{
    if (MDISeqF *f = FinestraPrincipale())
        f->AggiornoTitolo();
}

void ScaricoFinestraPrincipale()
{
    if (MDISeqF *f = FinestraPrincipale()) {
        f->Unload = platform::Event<bool &>::Handler();
        f->hide();
        f->deleteLater();
    }
}

QString TestoOutAgganci()
{
    const QString sezione = QString::fromLatin1(NomeOutAgganci);
    // A port that did not open is the cause, not the ECU: its device and the system's reason.
    if (const auto &porta = kline::stato().PortaFallita)
        return shell::CompongoTesto(sezione, QStringLiteral("PORTANONAPERTA"), {porta->porta, porta->motivo});
    // No leaving to advise while the screen in front cannot be left.
    return shell::LeggoTesto(sezione, UscitaBloccata() ? QStringLiteral("SEGNALAZIONE.1") : QStringLiteral("SEGNALAZIONE.0"));
}

void PreparoVideateShell()
{
    shell::agganciVideate().ChiudoCatalogo = [] { catalog::ChiudoDBSensori(); };
    shell::ImpostoLettoreParole(ecu::ParoleDaFileLavoro);
    if (!shell::VideataRegistrata(QString::fromLatin1(shell::NomeMenuPrincipale)))
        shell::RegistroVideata(QString::fromLatin1(shell::NomeMenuPrincipale),
                               [](QWidget *parent) { return std::make_unique<SeqFasato>(parent); });
    if (!shell::VideataRegistrata(QStringLiteral("VisInf")))
        shell::RegistroVideata(QStringLiteral("VisInf"), [](QWidget *parent) { return std::make_unique<VisInf>(parent); });
    // The link-lost dialog: its text and OK in the program's own message box; OK and the
    // close box alike close it.
    if (!shell::VideataRegistrata(QString::fromLatin1(NomeOutAgganci)))
        shell::RegistroVideataModale(QString::fromLatin1(NomeOutAgganci), [](QWidget *) {
            return shell::VisualizzoMessaggio(TestoOutAgganci(), shell::Tasti::OK,
                                              shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")));
        });
    if (!shell::VideataRegistrata(QString::fromLatin1(NomeParametriCollegamento)))
        shell::RegistroVideataModale(QString::fromLatin1(NomeParametriCollegamento), [](QWidget *parent) {
            screens::ParametriCollegamento dialogo(parent);
            return dialogo.exec();
        });
}

} // namespace screens
