#include "MsgBox1.h"

#include "Prove.h"
#include "Stato.h"
#include "Testi.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QFontMetrics>
#include <QPointer>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace shell {

namespace {

prove::Visualizzatore &visualizzatore()
{
    static prove::Visualizzatore v;
    return v;
}

// The boxes being shown (or answered by the visualizzatore) and what waits for them to close.
struct Messaggi
{
    int aperti = 0;
    std::vector<std::function<void()>> dopo;
    std::vector<MsgBox1 *> scatole;
    std::optional<MotivoAttesa> motivoAttesa;
};

Messaggi &messaggi()
{
    static Messaggi m;
    return m;
}

// What waited for the boxes, once the caller of the last one has acted on its answer.
void RiprendoDopoMessaggi()
{
    QTimer::singleShot(0, qApp, [] {
        Messaggi &m = messaggi();
        while (m.aperti == 0 && !m.dopo.empty()) {
            auto passo = std::move(m.dopo.front());
            m.dopo.erase(m.dopo.begin());
            passo();
        }
    });
}

// The words of a reason to wait, from the box's own section.
QString TestoMotivoAttesa(MotivoAttesa motivo)
{
    switch (motivo) {
    case MotivoAttesa::Collegamento:
        return LeggoTesto(QStringLiteral("MsgBox1"), QStringLiteral("ATTESA.COLLEGAMENTO"));
    }
    return TestoSostitutivo(QStringLiteral("MsgBox1"), QStringLiteral("ATTESA"), {QString::number(int(motivo))});
}

// Geometry in twips.
constexpr int Margine = 240;
constexpr int LatoIcona = 480;
constexpr int LarghezzaTasto = 1215;
constexpr int AltezzaTasto = 375;
constexpr int DistanzaTasti = 120;
constexpr int LarghezzaMinimaTesto = 3600;
constexpr int LarghezzaMassimaTesto = 7200;

// The window the box answers for: the active one, else the visible window in front (a box
// asked while no window is active, from a timer or a queued notice).
QWidget *FinestraSotto()
{
    if (QWidget *attiva = QApplication::activeWindow())
        return attiva;
    QWidget *trovata = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType tipo = w->windowType();
        if (!w->isVisible() || tipo == Qt::ToolTip || tipo == Qt::Popup || tipo == Qt::SplashScreen)
            continue;
        // A modal window is in front of the others.
        if (!trovata || w->isModal())
            trovata = w;
    }
    return trovata;
}

} // namespace

std::vector<TastoMessaggio> TastiDelCodice(int codice)
{
    switch (codice & 0x0F) {
    case Tasti::OKAnnulla:
        return {{"OK", Risposta::OK}, {"ANNULLA", Risposta::Annulla}};
    case Tasti::InterrompiRiprovaIgnora:
        return {{"INTERROMPI", Risposta::Interrompi}, {"RIPROVA", Risposta::Riprova}, {"IGNORA", Risposta::Ignora}};
    case Tasti::SiNoAnnulla:
        return {{"SI", Risposta::Si}, {"NO", Risposta::No}, {"ANNULLA", Risposta::Annulla}};
    case Tasti::SiNo:
        return {{"SI", Risposta::Si}, {"NO", Risposta::No}};
    case Tasti::RiprovaAnnulla:
        return {{"RIPROVA", Risposta::Riprova}, {"ANNULLA", Risposta::Annulla}};
    default:
        return {{"OK", Risposta::OK}};
    }
}

MsgBox1::MsgBox1(QWidget *parent) : platform::Form(parent), Icona(this), Messaggio(this)
{
    setObjectName(QStringLiteral("MsgBox1"));
    Messaggio.setWordWrap(true);
    Messaggio.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < 3; ++i) {
        Tasto.Load(i, this).hide();
    }
    Attesa.setParent(this);
    Attesa.setWordWrap(true);
    Attesa.setAlignment(Qt::AlignCenter);
    Attesa.hide();
    messaggi().scatole.push_back(this);
    Tasto.connect(&platform::CommandButton::Click, [this](int i) {
        if (i < int(risposte_.size()))
            endModal(risposte_[std::size_t(i)]);
    });
}

MsgBox1::~MsgBox1()
{
    auto &scatole = messaggi().scatole;
    scatole.erase(std::remove(scatole.begin(), scatole.end(), this), scatole.end());
}

void MsgBox1::changeEvent(QEvent *event)
{
    platform::Form::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        MostroAttesa();
}

void MsgBox1::MostroAttesa()
{
    const std::optional<MotivoAttesa> motivo = messaggi().motivoAttesa;
    const bool attesa = !isEnabled() && motivo.has_value();
    Attesa.setCaption(motivo ? TestoMotivoAttesa(*motivo) : QString());
    Attesa.setVisible(attesa);
    for (int i = 0; i < int(risposte_.size()); ++i)
        Tasto[i].setVisible(!attesa);
    // The buttons back: the default one has the keys again, as when the box opened.
    const QWidget *fuoco = focusWidget();
    if (attesa || (fuoco && fuoco->isVisible() && fuoco->isEnabled()))
        return;
    for (int i = 0; i < int(risposte_.size()); ++i)
        if (Tasto[i].isDefault()) {
            const platform::FocusMuted quieto;
            Tasto[i].setFocus(Qt::OtherFocusReason);
        }
}

bool ChiudoConEsc(platform::Form &box, QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    event->accept();
    box.endModal(Risposta::Chiuso);
    return true;
}

void MsgBox1::takeKey(QKeyEvent *event)
{
    if (!ChiudoConEsc(*this, event))
        platform::Form::takeKey(event);
}

void CentroSopra(QWidget &box, const QWidget *sopra)
{
    QRect area;
    if (sopra)
        area = sopra->frameGeometry();
    else if (const QScreen *schermo = QGuiApplication::primaryScreen())
        area = schermo->availableGeometry();
    if (area.isValid())
        box.move(area.center() - box.rect().center());
}

QString TitoloDelCodice(int codice, const QString &titolo)
{
    // A box that asks (the question icon, or more than one button and no information icon)
    // is titled as a question, any other as information; the caller's title stands where
    // the language file has no such text.
    const bool domanda = (codice & Tasti::IconaDomanda)
                         || (!(codice & Tasti::IconaInformazione) && TastiDelCodice(codice).size() > 1);
    const QString chiave = domanda ? QStringLiteral("TITOLO.DOMANDA") : QStringLiteral("TITOLO.INFORMAZIONE");
    return EsisteTesto(QStringLiteral("MsgBox1"), chiave) ? LeggoTesto(QStringLiteral("MsgBox1"), chiave) : titolo;
}

void MsgBox1::Preparo(const QString &testo, int codice, const QString &titolo, int predefinito)
{
    setCaption(TitoloDelCodice(codice, titolo));
    Messaggio.setCaption(testo);
    const std::vector<TastoMessaggio> tasti = TastiDelCodice(codice);
    risposte_.clear();

    QStyle::StandardPixmap icona = QStyle::SP_CustomBase;
    if (codice & Tasti::IconaInformazione)
        icona = QStyle::SP_MessageBoxInformation;
    else if (codice & Tasti::IconaDomanda)
        icona = QStyle::SP_MessageBoxQuestion;
    const bool conIcona = icona != QStyle::SP_CustomBase;
    Icona.setVisible(conIcona);
    if (conIcona)
        Icona.setPixmap(style()->standardIcon(icona).pixmap(platform::twipsToPixels(LatoIcona)));

    const int sinistraTesto = Margine + (conIcona ? LatoIcona + Margine : 0);
    const int larghezzaTasti = int(tasti.size()) * LarghezzaTasto + (int(tasti.size()) - 1) * DistanzaTasti;
    const QFontMetrics metrica(Messaggio.font());
    const int larghezzaNaturale = platform::pixelsToTwips(metrica.horizontalAdvance(testo) + 8);
    const int larghezzaTesto = std::clamp(larghezzaNaturale, LarghezzaMinimaTesto, LarghezzaMassimaTesto);
    const QRect ingombro = metrica.boundingRect(QRect(0, 0, platform::twipsToPixels(larghezzaTesto), 10000),
                                                Qt::TextWordWrap, testo);
    const int altezzaTesto = std::max(LatoIcona, platform::pixelsToTwips(ingombro.height()) + 60);
    const int larghezza = std::max(sinistraTesto + larghezzaTesto + Margine, larghezzaTasti + 2 * Margine);

    Icona.Move(Margine, Margine, LatoIcona, LatoIcona);
    Messaggio.Move(sinistraTesto, Margine, larghezzaTesto, altezzaTesto);
    const int cimaTasti = Margine + altezzaTesto + Margine;
    int sinistra = (larghezza - larghezzaTasti) / 2;
    for (int i = 0; i < 3; ++i) {
        platform::CommandButton &tasto = Tasto[i];
        const bool usato = i < int(tasti.size());
        tasto.setVisible(usato);
        if (!usato)
            continue;
        tasto.setCaption(LeggoTesto(QStringLiteral("TASTI"), QLatin1String(tasti[std::size_t(i)].chiave)));
        tasto.Move(sinistra, cimaTasti, LarghezzaTasto, AltezzaTasto);
        risposte_.push_back(tasti[std::size_t(i)].risposta);
        sinistra += LarghezzaTasto + DistanzaTasti;
    }
    const int scelto = predefinito >= 0 && predefinito < int(tasti.size()) ? predefinito : 0;
    for (int i = 0; i < int(tasti.size()); ++i)
        Tasto[i].setDefault(i == scelto);
    Tasto[scelto].setFocus(Qt::OtherFocusReason);
    Attesa.Move(Margine, cimaTasti - Margine / 2, larghezza - 2 * Margine, AltezzaTasto + Margine);
    MostroAttesa();
    setFixedSize(platform::twipsToPixels(larghezza), platform::twipsToPixels(cimaTasti + AltezzaTasto + Margine));
}

int MsgBox1::Mostro()
{
    // The focus goes to the default button once the window is up.
    for (int i = 0; i < int(risposte_.size()); ++i)
        if (Tasto[i].isDefault())
            QMetaObject::invokeMethod(&Tasto[i], [b = &Tasto[i]] { b->setFocus(Qt::OtherFocusReason); },
                                      Qt::QueuedConnection);
    return showModal(Risposta::Chiuso);
}

int VisualizzoMessaggio(const QString &testo, int codice, const QString &titolo, int predefinito)
{
    stato().RispostaMessaggio = Risposta::Chiuso;
    int risposta = Risposta::Chiuso;
    ++messaggi().aperti;
    if (visualizzatore()) {
        risposta = visualizzatore()(testo, codice, titolo, predefinito);
    } else {
        QPointer<QWidget> sopra = FinestraSotto();
        // A box made inside a disabled window would be disabled with it (a screen that
        // disables itself while it works and asks meanwhile): it is then a window of its own,
        // kept above that one.
        const bool figlio = sopra && sopra->isEnabled();
        MsgBox1 box(figlio ? sopra.data() : nullptr);
        box.setWindowFlag(Qt::Window, true);
        box.Preparo(testo, codice, titolo, predefinito);
        if (sopra && !figlio) {
            box.winId();
            if (box.windowHandle() && sopra->windowHandle())
                box.windowHandle()->setTransientParent(sopra->windowHandle());
        }
        CentroSopra(box, sopra.data());
        risposta = box.Mostro();
        // The keys go back to a box still open under this one, or to the window below.
        platform::giveKeyboardBack(sopra);
    }
    if (--messaggi().aperti == 0 && !messaggi().dopo.empty())
        RiprendoDopoMessaggi();
    stato().RispostaMessaggio = risposta;
    return risposta;
}

void DopoMessaggi(std::function<void()> passo)
{
    if (messaggi().aperti == 0) {
        passo();
        return;
    }
    messaggi().dopo.push_back(std::move(passo));
}

void ImpostoMotivoAttesa(std::optional<MotivoAttesa> motivo)
{
    messaggi().motivoAttesa = motivo;
    for (MsgBox1 *scatola : messaggi().scatole)
        scatola->MostroAttesa();
}

void prove::ImpostoVisualizzatore(Visualizzatore v)
{
    visualizzatore() = std::move(v);
}

} // namespace shell
